/*
 * Draws small pictures pixel by pixel or with a painter and serves them by name. The named
 * pictures are built together on the first request and kept in a map, while an instrument's own
 * set is made from a drawing function it passes in. Masks and pictures are separate images of
 * matching layout, which the masked drawing combines through the mask's alpha.
 */
#include "platforms/InstrumentPictures.h"

#include "mapobjects/NamedColors.h"

#include <QPainter>

#include <map>
#include <string>

namespace {

const QColor Black(0, 0, 0);

// An icon of the lists: the picture shrunk onto a white 18 x 18 square.
QImage ListIconOf(const QImage& picture)
{
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The aspect ratio is kept, so a 36 x 18 picture becomes 18 x 9 and is drawn 4 pixels down,
    // with white above and below.
    const QImage small = picture.scaled(18, 18, Qt::KeepAspectRatio, Qt::FastTransformation);
    p.drawImage((18 - small.width()) / 2, (18 - small.height()) / 2, small);
    return image;
}

// A vertical axis with a curve bending away from it with height: the profile plot's sign.
QImage ProfileSymbol()
{
    QImage image = BlankPicture(24, 31);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Black);
    p.drawLine(12, 0, 12, 30);
    p.drawLine(12, 30, 23, 30);
    p.setPen(Red);
    const int xs[] = {13, 14, 15, 17, 19, 21, 22};
    // Six segments, each 4 pixels high, lead from (13, 28) up to (22, 4).
    for (int i = 0; i + 1 < 7; ++i)
        p.drawLine(xs[i], 28 - i * 4, xs[i + 1], 24 - i * 4);
    return image;
}

// The mark of a location: a ring with a dot.
QImage Location(bool mask)
{
    QImage image = BlankPicture(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(mask ? Black : Red);
    // The mask's ring is filled, so the ground inside the ring counts as part of the picture
    // although the symbol leaves it transparent.
    p.setBrush(mask ? Black : Qt::transparent);
    p.drawEllipse(4, 4, 11, 11);
    p.setBrush(mask ? Black : Red);
    p.drawRect(9, 9, 2, 2);
    return image;
}

// The transparent comparator std::less<> lets a string_view be looked up without building a
// std::string.
std::map<std::string, QImage, std::less<>> MakePictures()
{
    std::map<std::string, QImage, std::less<>> pictures;
    pictures["PROFILESYMBOL"] = ProfileSymbol();
    pictures["LOCNSYMBOL"] = Location(false);
    pictures["LOCNMASK"] = Location(true);
    return pictures;
}

} // namespace

QImage BlankPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

TInstrumentPictures MakeInstrumentPictures(QImage (*draw)(bool mask))
{
    const QImage symbol = draw(false);
    return TInstrumentPictures{draw(true), symbol, ListIconOf(symbol)};
}

const QImage& InstrumentPicture(std::string_view name)
{
    // Static storage keeps the returned references valid after the call, for unknown names as
    // well.
    static const std::map<std::string, QImage, std::less<>> pictures = MakePictures();
    static const QImage none;
    const auto found = pictures.find(name);
    return found != pictures.end() ? found->second : none;
}

void DrawMaskedPicture(QPainter* canvas, int x, int y, const QImage& mask, const QImage& picture)
{
    if (canvas == nullptr || picture.isNull())
        return;
    // The mask's opaque pixels carry the picture; the others leave the ground.
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    // The loops stop at the smaller of the two images, so picture pixels beyond the mask's edge
    // stay as they are. A mask pixel hides the picture at alpha 0; a partly transparent one does
    // not.
    for (int j = 0; j < shown.height() && j < mask.height(); ++j)
        for (int i = 0; i < shown.width() && i < mask.width(); ++i)
            if (qAlpha(mask.pixel(i, j)) == 0)
                shown.setPixel(i, j, 0);
    canvas->drawImage(x, y, shown);
}

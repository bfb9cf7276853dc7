#include "platforms/InstrumentPictures.h"

#include "mapobjects/NamedColors.h"

#include <QPainter>

#include <map>
#include <string>

namespace {

const QColor Black(0, 0, 0);

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A lorry seen from the side: a box body, a cab on the right with a window, two wheels.
QImage Truck(bool mask, int scale100 = 100)
{
    const int w = 32 * scale100 / 100;
    const int h = 18 * scale100 / 100;
    QImage image = Blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto sx = [&](int v) { return v * scale100 / 100; };
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? Black : QColor(255, 255, 255));
    p.drawRect(sx(0), sx(1), sx(21), sx(12));
    p.setBrush(mask ? Black : Red);
    p.drawRect(sx(21), sx(5), sx(10), sx(8));
    p.setBrush(mask ? Black : QColor(128, 200, 255));
    p.drawRect(sx(24), sx(6), sx(5), sx(3));
    p.setBrush(Black);
    p.drawEllipse(sx(3), sx(11), sx(6), sx(6));
    p.drawEllipse(sx(22), sx(11), sx(6), sx(6));
    if (!mask) {
        p.setPen(Black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(sx(0), sx(1), sx(21) - 1, sx(12) - 1);
    }
    return image;
}

// A balloon with a line down to the instrument box it carries.
QImage Sonde(bool mask, int scale100 = 100)
{
    const auto sx = [&](int v) { return v * scale100 / 100; };
    QImage image = Blank(sx(20), sx(30));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? Black : QColor(255, 255, 255));
    p.drawEllipse(sx(2), sx(0), sx(16), sx(18));
    p.setPen(Black);
    p.drawLine(sx(10), sx(18), sx(10), sx(24));
    p.setPen(Qt::NoPen);
    p.setBrush(mask ? Black : Red);
    p.drawRect(sx(7), sx(24), sx(7), sx(6));
    if (!mask) {
        p.setPen(Black);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(sx(2), sx(0), sx(16) - 1, sx(18) - 1);
    }
    return image;
}

// An icon of the lists: the picture shrunk onto a white 18 x 18 square.
QImage Icon(const QImage& picture)
{
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QImage small = picture.scaled(18, 18, Qt::KeepAspectRatio, Qt::FastTransformation);
    p.drawImage((18 - small.width()) / 2, (18 - small.height()) / 2, small);
    return image;
}

// A vertical axis with a curve bending away from it with height: the profile plot's sign.
QImage ProfileSymbol()
{
    QImage image = Blank(24, 31);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Black);
    p.drawLine(12, 0, 12, 30);
    p.drawLine(12, 30, 23, 30);
    p.setPen(Red);
    const int xs[] = {13, 14, 15, 17, 19, 21, 22};
    for (int i = 0; i + 1 < 7; ++i)
        p.drawLine(xs[i], 28 - i * 4, xs[i + 1], 24 - i * 4);
    return image;
}

// The mark of a location: a ring with a dot.
QImage Location(bool mask)
{
    QImage image = Blank(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(mask ? Black : Red);
    p.setBrush(mask ? Black : Qt::transparent);
    p.drawEllipse(4, 4, 11, 11);
    p.setBrush(mask ? Black : Red);
    p.drawRect(9, 9, 2, 2);
    return image;
}

std::map<std::string, QImage, std::less<>> MakePictures()
{
    std::map<std::string, QImage, std::less<>> pictures;
    pictures["TRUCKMASK"] = Truck(true);
    pictures["TRUCKSYMBOL"] = Truck(false);
    pictures["TRUCKICON"] = Icon(Truck(false));
    pictures["SONDEMASK"] = Sonde(true);
    pictures["SONDESYMBOL"] = Sonde(false);
    pictures["SONDEICON"] = Icon(Sonde(false));
    pictures["PROFILESYMBOL"] = ProfileSymbol();
    pictures["LOCNSYMBOL"] = Location(false);
    pictures["LOCNMASK"] = Location(true);
    return pictures;
}

} // namespace

const QImage& InstrumentPicture(std::string_view name)
{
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
    for (int j = 0; j < shown.height() && j < mask.height(); ++j)
        for (int i = 0; i < shown.width() && i < mask.width(); ++i)
            if (qAlpha(mask.pixel(i, j)) == 0)
                shown.setPixel(i, j, 0);
    canvas->drawImage(x, y, shown);
}

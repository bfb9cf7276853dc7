// The kinds placed at a press can be told apart on the map and in the object list: walking the kinds of
// the registry, each object placed by its tool (a data device, an instrument platform, a plot, a point
// source, a label) draws a map symbol and a list icon of its own. A new kind is checked without anyone
// listing it.
#include "MapObjectFixtures.h"
#include "RecordObjects.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMoveableMapObject.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace vortisan::test {
namespace {

class KindSymbolsTest : public ProjectFixture
{
protected:
    // What the object draws on white into an image of the size given, the painter moved by `origin`: the
    // part within the bounds of what was drawn, so that one picture drawn in two places or sizes of box
    // is one.
    static QByteArray Drawn(int width, int height, TPoint origin, const std::function<void(QPainter&)>& draw)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(-origin.x, -origin.y);
            draw(painter);
        }
        QRect drawn;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.pixel(x, y) != QColor(Qt::white).rgba())
                    drawn |= QRect(x, y, 1, 1);
        const QImage part = image.copy(drawn);
        return QByteArray::number(part.width()) + 'x' + QByteArray::number(part.height()) + ':' +
            QByteArray(reinterpret_cast<const char*>(part.constBits()), static_cast<qsizetype>(part.sizeInBytes()));
    }
};

TEST_F(KindSymbolsTest, EveryKindPlacedAtAPressDrawsAMapSymbolAndAListIconOfItsOwn)
{
    const std::vector<const TKindRecord*> records = RecordsPlacedAtPress();
    ASSERT_GE(records.size(), 15u);
    std::map<QByteArray, std::string> symbols;
    std::map<QByteArray, std::string> icons;
    int place = 0;
    for (const TKindRecord* record : records) {
        auto* placed = dynamic_cast<TMoveableMapObject*>(
            PlaceAtPress(*record, Project.get(), TPoint{60 + 70 * (place % 8), 80 + 120 * (place / 8)}));
        ++place;
        ASSERT_NE(placed, nullptr) << record->ClassName;
        // The symbol with a margin of four pixels, where a frame or a connector may stand.
        const TRect rect = placed->GetRect();
        const QByteArray symbol = Drawn(rect.Width() + 8, rect.Height() + 8, TPoint{rect.left - 4, rect.top - 4},
                                        [placed](QPainter& painter) { placed->Draw(&painter); });
        const auto [seen, added] = symbols.emplace(symbol, record->ClassName);
        EXPECT_TRUE(added) << record->ClassName << " draws the map symbol of " << seen->second;
        const QByteArray icon = Drawn(16, 16, TPoint{0, 0}, [placed](QPainter& painter) {
            placed->DrawIcon(&painter, TRect{0, 0, 16, 16});
        });
        const auto [known, addedIcon] = icons.emplace(icon, record->ClassName);
        EXPECT_TRUE(addedIcon) << record->ClassName << " draws the list icon of " << known->second;
    }
}

} // namespace
} // namespace vortisan::test

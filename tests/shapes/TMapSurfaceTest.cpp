// The map surface as the map's background: a redraw covers the whole map bitmap in the surface's
// colour (stored as 0x00BBGGRR), under the grid and every other object.
#include "shapes/TMapSurface.h"

#include "mapobjects/MapObjectFixtures.h"
#include "project/TProject.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

const QRgb Red = qRgb(255, 0, 0);

// A 10 x 10 red square of the default layer -1, which lies before the map surface in the list.
class TSquare : public TTestObject
{
public:
    TSquare(TProject* project, TPoint at) : TTestObject(project, at, "Square") {}
    void Draw(QPainter* painter) override
    {
        if (painter != nullptr)
            painter->fillRect(Position.x, Position.y, 10, 10, QColor(Red));
    }
};

class TMapSurfaceTest : public ProjectFixture
{
};

TEST_F(TMapSurfaceTest, TheRedrawPaintsTheWholeMapInTheSurfaceColour)
{
    ASSERT_NE(Project->MapSurface, nullptr);
    const int w = Project->MapWidth;
    const int h = Project->MapHeight;
    struct Case
    {
        uint32_t Stored; // 0x00BBGGRR
        QRgb Shown;
    };
    const Case cases[] = {
        {0xD0FFFF, qRgb(255, 255, 208)}, // the default base map colour
        {0x00C0B0A0, qRgb(0xA0, 0xB0, 0xC0)},
    };
    for (const Case& c : cases) {
        Project->MapSurface->SetColor(c.Stored);
        Project->RedrawMap();
        const QImage& map = Project->MapBitmap;
        ASSERT_EQ(map.size(), QSize(w, h));
        // Off the grid lines (multiples of 20) and away from the icons at the top left; the far
        // corner shows that the right and bottom edges are covered too.
        for (const QPoint p : {QPoint(w / 2 + 1, h / 2 + 3), QPoint(w - 1, h - 1), QPoint(w - 3, 1)})
            EXPECT_EQ(map.pixel(p), c.Shown) << p.x() << "," << p.y();
    }
    // The grid is drawn over the surface: its dot at a crossing keeps the grid colour.
    EXPECT_EQ(Project->MapBitmap.pixel(400, 400), qRgb(192, 192, 192));
}

TEST_F(TMapSurfaceTest, ObjectsBeforeTheSurfaceInTheListStayVisible)
{
    auto* square = new TSquare(Project.get(), TPoint{300, 200});
    ASSERT_EQ(square->Layer, -1);
    Project->RedrawMap();
    EXPECT_EQ(Project->MapBitmap.pixel(305, 205), Red);
    EXPECT_EQ(Project->MapBitmap.pixel(311, 205), qRgb(255, 255, 208));
    // A clipped repaint keeps the same order.
    Project->RepaintRect(TRect{295, 195, 315, 215});
    EXPECT_EQ(Project->MapBitmap.pixel(305, 205), Red);
    EXPECT_EQ(Project->MapBitmap.pixel(311, 205), qRgb(255, 255, 208));
}

} // namespace

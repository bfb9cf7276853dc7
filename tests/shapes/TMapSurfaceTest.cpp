// The map surface as the map's background: a redraw covers the whole map bitmap in the surface's
// colour (stored as 0x00BBGGRR), under the grid and every other object.
#include "shapes/Tmapsurface.h"

#include "mapobjects/MapObjectFixtures.h"
#include "project/Tproject.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using vortisan::test::ProjectFixture;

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

} // namespace

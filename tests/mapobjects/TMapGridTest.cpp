// The map grid: scale values, conversions between map pixels and map coordinates for several
// spacings, units and origins, calibration, snapping of the origin, key moves by one spacing, the
// origin's name under the pointer, the drawn lines and marker, the summary, and save and open.
#include "mapobjects/TMapGrid.h"

#include "MapObjectFixtures.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "RecordRoundTrip.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

using vortisan::test::ProjectFixture;

const QRgb Silver = qRgb(192, 192, 192);

class TMapGridTest : public ProjectFixture
{
protected:
    TMapGrid& Grid() { return *Project->MapGrid; }
    void PlaceOrigin(int x, int y) { Grid().SetPosition(x, y); }
};

TEST_F(TMapGridTest, DefaultScaleAndAUnitChange)
{
    TMapGrid& grid = Grid();
    EXPECT_EQ(grid.Kind, 9);
    EXPECT_EQ(grid.Layer, 5);
    EXPECT_FALSE(grid.Deletable);
    EXPECT_EQ(grid.GridSpacingPixels, 20);
    EXPECT_EQ(grid.GetUnitName(), "m");
    EXPECT_DOUBLE_EQ(grid.GetUnitsPerPixel(), 0.1);
    EXPECT_DOUBLE_EQ(grid.GetMetresPerPixel(), 0.1);
    EXPECT_NEAR(grid.GetAreaPerPixel(), 0.01, 1e-15);
    EXPECT_EQ(grid.ExtentWidth, Project->MapWidth);
    EXPECT_EQ(CurrentMapGrid(), &grid);

    grid.SetDistanceUnit(4);
    EXPECT_EQ(grid.GetUnitName(), "ft.");
    EXPECT_DOUBLE_EQ(grid.GetUnitsPerPixel(), 0.1);
    EXPECT_NEAR(grid.GetMetresPerPixel(), 0.03048, 1e-15);
    EXPECT_NEAR(grid.GetAreaPerPixel(), 0.03048 * 0.03048, 1e-15);
    EXPECT_EQ(View.GridScale, "Grid: 2.0 ft.");
    EXPECT_EQ(View.TapeUnit, 4);

    grid.SetGridSpacing(2.5);
    EXPECT_EQ(View.GridScale, "Grid: 2.5 ft.");
    EXPECT_DOUBLE_EQ(grid.GetUnitsPerPixel(), 0.125);
    EXPECT_NEAR(grid.GetMetresPerPixel(), 0.125 * 0.3048, 1e-15);
}

TEST_F(TMapGridTest, PixelsAndMapCoordinatesConvertBothWays)
{
    struct Case
    {
        TPoint Origin;
        int Pixels;
        double Scale;
        int Unit;
        TDoublePoint Pixel;
        TDoublePoint Map; // worked out by hand: ((x - ox), (oy - y)) x scale / pixels
    };
    const std::array<Case, 5> cases{{
        {{80, 340}, 20, 2.0, 1, {100.0, 300.0}, {2.0, 4.0}},
        {{100, 100}, 25, 5.0, 2, {50.0, 160.0}, {-10.0, -12.0}},
        {{40, 500}, 10, 1.0, 4, {41.5, 480.25}, {0.15, 1.975}},
        {{200, 200}, 30, 3.0, 8, {200.0, 200.0}, {0.0, 0.0}},
        {{60, 60}, 40, 0.5, 0, {460.0, 20.0}, {5.0, 0.5}},
    }};
    for (const Case& c : cases) {
        TMapGrid& grid = Grid();
        grid.SetGridSpacingPixels(c.Pixels);
        grid.SetGridSpacing(c.Scale);
        grid.SetDistanceUnit(c.Unit);
        PlaceOrigin(c.Origin.x, c.Origin.y);
        const TDoublePoint map = grid.PixelToMap(c.Pixel);
        EXPECT_NEAR(map.x, c.Map.x, 1e-9) << c.Origin.x;
        EXPECT_NEAR(map.y, c.Map.y, 1e-9) << c.Origin.x;
        const TDoublePoint back = grid.MapToPixel(c.Map.x, c.Map.y);
        EXPECT_NEAR(back.x, c.Pixel.x, 1e-9) << c.Origin.x;
        EXPECT_NEAR(back.y, c.Pixel.y, 1e-9) << c.Origin.x;
    }
    PlaceOrigin(80, 340);
    Grid().SetGridSpacingPixels(20);
    Grid().SetGridSpacing(2.0);
    const TDoublePoint integer = Grid().PointToMap(TPoint{100, 300});
    EXPECT_NEAR(integer.x, 2.0, 1e-12);
    EXPECT_NEAR(integer.y, 4.0, 1e-12);
}

TEST_F(TMapGridTest, DistancesAndCalibration)
{
    TMapGrid& grid = Grid();
    // 30-40-50 triangle at 0.1 units per pixel.
    EXPECT_NEAR(grid.MapDistance(TPoint{10, 10}, TPoint{40, 50}), 5.0, 1e-12);
    // 10 units over those 50 pixels: 0.2 units per pixel, 4 units per grid spacing.
    grid.CalibrateSpacing(10.0, TPoint{10, 10}, TPoint{40, 50});
    EXPECT_NEAR(grid.GridSpacing, 4.0, 1e-12);
    EXPECT_NEAR(grid.GetUnitsPerPixel(), 0.2, 1e-12);
    // Two points on top of each other calibrate nothing.
    grid.CalibrateSpacing(99.0, TPoint{5, 5}, TPoint{5, 5});
    EXPECT_NEAR(grid.GridSpacing, 4.0, 1e-12);
}

TEST_F(TMapGridTest, TheOriginSnapsToGridLinesInsideTheMap)
{
    struct Case
    {
        TPoint Pointer;
        TPoint Expected;
    };
    // Map 800 x 600, spacing 20: the origin stays within [20, 780] x [20, 580] on multiples of 20.
    const std::array<Case, 4> cases{{
        {{37, 52}, {40, 60}},
        {{3, 3}, {20, 20}},
        {{5000, 5000}, {780, 580}},
        {{-40, 299}, {20, 300}},
    }};
    TMapGrid& grid = Grid();
    grid.DragOffset = TDoublePoint{0.0, 0.0};
    for (const Case& c : cases) {
        grid.SnapOrigin(c.Pointer);
        EXPECT_EQ(grid.GetOrigin(), c.Expected) << c.Pointer.x << "," << c.Pointer.y;
        EXPECT_EQ(grid.ExactPosition, ToDoublePoint(c.Expected));
    }
}

TEST_F(TMapGridTest, ANewSpacingSnapsTheOriginAgain)
{
    PlaceOrigin(80, 340);
    Grid().SetGridSpacingPixels(25);
    EXPECT_EQ(Grid().GetOrigin(), (TPoint{75, 350}));
    EXPECT_DOUBLE_EQ(Grid().GetUnitsPerPixel(), 2.0 / 25.0);
}

TEST_F(TMapGridTest, ArrowKeysMoveTheSelectedOriginByOneSpacing)
{
    TMapGrid& grid = Grid();
    PlaceOrigin(80, 340);
    Project->MapTool = ToolCode(TMapTool::MapGrid);
    grid.UpdateVisibility();
    ASSERT_TRUE(grid.Selected);

    TMessage right;
    right.Msg = WM_KEYDOWN;
    right.WParam = VK_RIGHT;
    grid.OnKeyDown(right);
    EXPECT_EQ(grid.GetOrigin(), (TPoint{100, 340}));
    grid.OnKeyDown(right);
    EXPECT_EQ(grid.GetOrigin(), (TPoint{120, 340}));
    TMessage up = right;
    up.WParam = VK_UP;
    grid.OnKeyDown(up);
    EXPECT_EQ(grid.GetOrigin(), (TPoint{120, 320}));
    right.Msg = WM_KEYUP;
    grid.OnKeyUp(right);
    EXPECT_FALSE(grid.Moved);
    EXPECT_EQ(Project->MapTool, ToolCode(TMapTool::MapGrid)) << "a key's release keeps the grid tool";

    // Not selected: keys do nothing.
    grid.SetSelected(false);
    right.Msg = WM_KEYDOWN;
    grid.OnKeyDown(right);
    EXPECT_EQ(grid.GetOrigin(), (TPoint{120, 320}));
}

TEST_F(TMapGridTest, TheNameFollowsThePointersDistanceFromTheOrigin)
{
    TMapGrid& grid = Grid();
    PlaceOrigin(200, 200);
    // Not selected: within a radius under 8 pixels.
    EXPECT_FALSE(grid.HitTest(205, 205)) << "outside the map grid tool the grid takes no hits";
    EXPECT_EQ(grid.Name, "Map Origin");
    grid.HitTest(206, 206);
    EXPECT_EQ(grid.Name, "Map Grid");
    // In the map grid tool the grid is selected, takes every hit, and the box around the origin counts.
    Project->MapTool = ToolCode(TMapTool::MapGrid);
    grid.UpdateVisibility();
    EXPECT_TRUE(grid.HitTest(500, 500));
    EXPECT_EQ(grid.Name, "Map Grid");
    EXPECT_TRUE(grid.HitTest(216, 185));
    EXPECT_EQ(grid.Name, "Map Origin");
    grid.HitTest(217, 200);
    EXPECT_EQ(grid.Name, "Map Grid");
}

TEST_F(TMapGridTest, OnlyAPointerNearTheOriginNamesItHoweverFarThePointerIs)
{
    // Near means dx^2 + dy^2 < 64. The far points are a file's grid at the bound of stored positions
    // and the far corner of the largest map, or the opposite bound: their squares pass the range of an
    // int.
    struct TCase
    {
        TPoint Origin;
        TPoint Pointer;
        const char* Name;
    };
    const TCase cases[] = {
        {{200, 200}, {207, 200}, "Map Origin"}, // dx 7
        {{200, 200}, {208, 200}, "Map Grid"}, // dx 8: 64
        {{200, 200}, {192, 200}, "Map Grid"}, // dx -8
        {{200, 200}, {195, 195}, "Map Origin"}, // 25 + 25 = 50
        {{-24000, -24000}, {11999, 11999}, "Map Grid"}, // dx = dy = 35999
        {{-24000, -24000}, {24000, 24000}, "Map Grid"}, // dx = dy = 48000
        {{24000, 24000}, {-24000, -24000}, "Map Grid"},
        {{-24000, -24000}, {-24000, -24000}, "Map Origin"},
    };
    TMapGrid& grid = Grid();
    for (const TCase& c : cases) {
        grid.Position = c.Origin;
        grid.HitTest(c.Pointer.x, c.Pointer.y);
        EXPECT_EQ(grid.Name, c.Name) << c.Origin.x << "," << c.Origin.y << " / " << c.Pointer.x << ","
                                     << c.Pointer.y;
    }
}

TEST_F(TMapGridTest, DottedLinesAndTheOriginMarkerAreDrawn)
{
    PlaceOrigin(200, 200);
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        Grid().Draw(&painter);
    }
    const QRgb black = qRgb(0, 0, 0);
    // Grid lines every 20 pixels, every other pixel set.
    EXPECT_EQ(image.pixel(260, 260), Silver);
    EXPECT_EQ(image.pixel(260, 261), black);
    EXPECT_EQ(image.pixel(261, 260), black);
    EXPECT_EQ(image.pixel(260, 262), Silver);
    EXPECT_EQ(image.pixel(250, 250), black);
    // The marker: a solid cross from x - 14 to x + 14 and a circle of radius 7.
    EXPECT_EQ(image.pixel(186, 200), Silver);
    EXPECT_EQ(image.pixel(213, 200), Silver) << "solid, not dotted";
    EXPECT_EQ(image.pixel(215, 200), black);
    EXPECT_EQ(image.pixel(200, 213), Silver);
    EXPECT_EQ(image.pixel(193, 200), Silver);
    EXPECT_EQ(image.pixel(203, 203), black);
}

TEST_F(TMapGridTest, TheSummaryHasTheScaleAndSpacing)
{
    TStringList list;
    Grid().WriteSummary(list);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Text(0), " Map Grid: ");
    EXPECT_EQ(list[0].Tag, HeadingLineTag);
    EXPECT_EQ(list.Text(1), "     Scale (m): 2.0 ");
    EXPECT_EQ(list.Text(2), "     Spacing (pixels): 20");
    EXPECT_EQ(list[2].Tag, PlainLineTag);
}

TEST_F(TMapGridTest, SurvivesSaveAndOpenAndCoversALargerMap)
{
    TMapGrid& grid = Grid();
    grid.SetGridSpacingPixels(25);
    grid.SetDistanceUnit(2);
    grid.SetGridSpacing(0.75);
    PlaceOrigin(150, 275);
    grid.SetExtent(100, 100);
    const std::string record = vortisan::test::WriteRecord(Project.get(), grid);

    Project->MapWidth = 1200; // a project saved with a smaller map than the current one
    bool loadOK = false;
    TMapGrid* back = vortisan::test::ReadRecord<TMapGrid>(Project.get(), record, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(CurrentMapGrid(), back);
    EXPECT_EQ(back->GridSpacingPixels, 25);
    EXPECT_EQ(back->GetUnitName(), "km");
    EXPECT_DOUBLE_EQ(back->GridSpacing, 0.75);
    EXPECT_DOUBLE_EQ(back->GetUnitsPerPixel(), 0.03);
    EXPECT_DOUBLE_EQ(back->GetMetresPerPixel(), 30.0);
    EXPECT_DOUBLE_EQ(back->GetAreaPerPixel(), 900.0);
    EXPECT_EQ(back->GetOrigin(), (TPoint{150, 275}));
    EXPECT_EQ(back->ExactPosition, (TDoublePoint{150.0, 275.0}));
    EXPECT_EQ(back->ExtentWidth, 1200) << "grid lines over the whole current map";
    EXPECT_EQ(back->ExtentHeight, Project->MapHeight);
    EXPECT_EQ(View.GridScale, "Grid: 0.75 km");
    EXPECT_EQ(View.TapeUnit, 2);
}

TEST_F(TMapGridTest, ADamagedSpacingNeitherCrashesNorHangs)
{
    TMapGrid& grid = Grid();
    grid.GridSpacingPixels = 0;
    grid.ExtentWidth = 2000000000;
    grid.DragOffset = TDoublePoint{0.0, 0.0};
    grid.SnapOrigin(TPoint{40, 40});
    EXPECT_EQ(grid.GetOrigin(), (TPoint{55, 55})) << "snapped as for a spacing of one pixel";
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    grid.Draw(&painter);
    EXPECT_EQ(image.pixel(10, 0), Silver);
}

} // namespace

// The map surface as the map's background: a redraw covers the whole map bitmap in the surface's
// colour (stored as 0x00BBGGRR), under the grid and every other object.
#include "shapes/TMapSurface.h"

#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/PixelColours.h"
#include "mapobjects/RecordRoundTrip.h"
#include "project/TProject.h"

#include <QImage>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::Red;
using vortisan::test::TTestObject;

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
{};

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
        TMapSurface::OfProject(Project.get())->SetColor(c.Stored);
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

// ---- Roughness, temperature, elevation ----------------------------------------------------------------

namespace {

class TMapSurfaceSettingsTest : public ProjectFixture
{
protected:
    TMapSurface& Surface() { return *TMapSurface::OfProject(Project.get()); }
};

TEST_F(TMapSurfaceSettingsTest, ZoAboveFifteenCentimetresNeedsTheOverrideAndAboveOneMetreIsAnError)
{
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.01);
    EXPECT_EQ(Surface().Name, "Map Surface (Bare Soil)");
    EXPECT_FALSE(Surface().SetZo(0.2));
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.01);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Maximum Zo is 15 cm unless you override the limit.");
    Surface().SetOverrideMaxZo(true);
    EXPECT_TRUE(Surface().SetZo(0.2));
    EXPECT_FALSE(Surface().ErrorCodes.Has(36));
    EXPECT_TRUE(Surface().SetZo(1.5));
    EXPECT_FALSE(Surface().ErrorCodes.Has(36));
    Surface().SetOverrideMaxZo(false);
    EXPECT_TRUE(Surface().ErrorCodes.Has(36));
    TStringList errors;
    Surface().AppendErrorMessages(errors);
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Text(0), Surface().Name + ": Zo is outside the allowed range.");
    // Zero and negative values are ignored; the unit converts typed values (cm by default).
    EXPECT_FALSE(Surface().SetZo(0.0));
    EXPECT_FALSE(Surface().SetZo(-0.1));
    Surface().SetZoInUnits(3.0);
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.03);
    EXPECT_DOUBLE_EQ(Surface().GetZoInUnits(), 3.0);
}

TEST_F(TMapSurfaceSettingsTest, TheNearestSurfaceTypeIsFoundOnTheLogarithmicScale)
{
    // |1 - sqrt(Zo / Zo_i)|: 0.05 m lies at 0.39 from Alfalfa (0.026) and 0.29 from Tall Grass (0.1);
    // 3 m at 0.225 from Low Forest (2) and 0.225 + 0.0007 from Tall Forest (5).
    struct Case
    {
        double Zo;
        const char* Description;
    };
    const Case cases[] = {{0.01, "Bare Soil"}, {0.12, "Mustard"},    {0.05, "Tall Grass"}, {0.00001, "Firm Snow"},
                          {3.0, "Low Forest"}, {4.0, "Tall Forest"}, {0.0004, "Sand"}};
    for (const Case& c : cases)
        EXPECT_EQ(TSurfaceType::Table()[static_cast<std::size_t>(NearestSurfaceType(c.Zo))].Description, c.Description)
            << c.Zo;
    EXPECT_EQ(NearestSurfaceType(std::nan("")), 0);
    // Ice is reached only by choosing it; the limit does not apply to a chosen type.
    Surface().SetSurfaceType(0);
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.00001);
    EXPECT_EQ(Surface().Name, "Map Surface (Ice)");
    Surface().SetSurfaceType(14);
    EXPECT_DOUBLE_EQ(Surface().Zo, 1.3);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(TMapSurfaceSettingsTest, TemperatureAndElevationAreHeldToTheirRanges)
{
    struct Case
    {
        double Given;
        double Stored;
        bool Warning;
    };
    const Case cases[] = {{-300.0, -270.0, true}, {0.000001, 0.0, false}, {120.0, 120.0, true}, {25.0, 25.0, false}};
    for (const Case& c : cases) {
        Surface().SetTemperature(c.Given);
        EXPECT_DOUBLE_EQ(Surface().Temperature, c.Stored) << c.Given;
        EXPECT_EQ(Surface().WarningCodes.Has(51), c.Warning) << c.Given;
    }
    Surface().SetTemperature(120.0);
    TStringList warnings;
    Surface().AppendWarningMessages(warnings);
    ASSERT_EQ(warnings.Count(), 1u);
    EXPECT_EQ(warnings.Text(0), Surface().Name + ": temperature is high.");
    for (double elevation : {-500.0, 9000.0}) {
        Surface().SetElevation(elevation);
        EXPECT_TRUE(Surface().ErrorCodes.Has(97)) << elevation;
    }
    Surface().SetElevationUnits(1); // ft.
    Surface().SetElevationInUnits(1000.0);
    EXPECT_DOUBLE_EQ(Surface().Elevation, 304.8);
    EXPECT_FALSE(Surface().ErrorCodes.Has(97));
}

TEST_F(TMapSurfaceSettingsTest, TheSurfaceSurvivesSaveAndOpen)
{
    Surface().SetOverrideMaxZo(true);
    Surface().SetZo(0.4);
    Surface().SetZoUnits(3);
    Surface().SetTemperature(12.5);
    Surface().SetElevation(250.0);
    bool loadOK = false;
    std::unique_ptr<TMapSurface> copy(vortisan::test::RoundTrip<TMapSurface>(Project.get(), Surface(), loadOK));
    ASSERT_TRUE(loadOK);
    EXPECT_DOUBLE_EQ(copy->Zo, 0.4);
    EXPECT_EQ(copy->ZoUnit, 3);
    EXPECT_TRUE(copy->ZoOverride);
    EXPECT_DOUBLE_EQ(copy->Temperature, 12.5);
    EXPECT_DOUBLE_EQ(copy->Elevation, 250.0);
    EXPECT_EQ(copy->Color, Surface().Color);
    EXPECT_EQ(copy->GetDataBus().Count(), 3);
}

} // namespace

// Colour keys measure their areas on a bitmap of the whole map: every shape of a colour counts its
// uncovered pixels, later shapes cover earlier ones, disabled shapes paint grey and surfaces take no
// part.
#include "ShapeFixtures.h"

#include "shapes/TEllipse.h"
#include "shapes/TRectangle.h"
#include "shapes/TSurfaceColor.h"

#include <cmath>

namespace {

using namespace vortisan::test;

class TProjectColorTest : public ShapeFixture
{
protected:
    // The key's pixel count after a measurement.
    int32_t Measure(uint32_t color)
    {
        TSourceColor* source = SourceOf(color);
        EXPECT_NE(source, nullptr);
        if (source == nullptr)
            return -1;
        source->MeasureAreas();
        EXPECT_TRUE(source->AreaValid);
        return source->PixelCount;
    }
};

TEST_F(TProjectColorTest, ARectangleOfAHundredByFiftyPixelsAtHalfAMetreCoversTwelveHundredFiftySquareMetres)
{
    SetScale(0.5);
    Box(Olive, 100, 100, 200, 150);
    TSourceColor* source = SourceOf(Olive);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->AreaValid) << "not measured on its own initiative";
    // 100 x 50 pixels of 0.5 m x 0.5 m = 0.25 m^2: 5,000 pixels, 1,250 m^2; in hectares 0.125.
    EXPECT_EQ(Measure(Olive), 5000);
    EXPECT_DOUBLE_EQ(source->Area, 1250.0);
    source->SetAreaUnits(3); // "/Ha"
    EXPECT_DOUBLE_EQ(source->GetAreaInUnits(), 0.125);
}

TEST_F(TProjectColorTest, ALaterDisabledShapeGreysWhatItCoversAndThosePixelsCountForNobody)
{
    Box(Olive, 100, 100, 200, 150);
    TRectangle* green = Box(Green, 150, 100, 250, 150);
    green->SetEnabled(false);
    const QImage mask = PaintAreaMask(Project.get());
    EXPECT_EQ(TProjectStream::ColorToFile(QColor(mask.pixel(175, 125))), DisabledShapeColor);
    EXPECT_EQ(TProjectStream::ColorToFile(QColor(mask.pixel(120, 125))), Olive);
    // The olive half that the green shape covers (50 x 50) is lost to the olive source, and grey to both.
    EXPECT_EQ(Measure(Olive), 2500);
    EXPECT_EQ(Measure(Green), 0);
    EXPECT_DOUBLE_EQ(SourceOf(Green)->Area, 0.0);
}

TEST_F(TProjectColorTest, AnEllipseMeasuresItsAreaPiABWithinAFewTenthsOfAPercent)
{
    Paint(Olive);
    new TEllipse(Project.get(), nullptr, 500, 300, 300, 200);
    // Semi-axes a = 100 and b = 50 pixels: pi a b = 15,707.96 pixels.
    const double expected = Pi * 100.0 * 50.0;
    EXPECT_NEAR(Measure(Olive), expected, 0.003 * expected);
}

TEST_F(TProjectColorTest, ASurfaceShapeOnTopOfASourceChangesNothingAModelReads)
{
    Box(Olive, 100, 100, 200, 150);
    const QImage before = PaintAreaMask(Project.get());
    Box(Navy, 80, 90, 220, 170, ColorClass::Surface);
    ASSERT_EQ(All<TSurfaceColor>().size(), 1u);
    EXPECT_EQ(PaintAreaMask(Project.get()), before);
    EXPECT_EQ(Measure(Olive), 5000);
    // On the map itself the surface is drawn, hatched.
    Project->RedrawMap();
    EXPECT_NE(Project->MapBitmap.copy(80, 90, 140, 80), before.copy(80, 90, 140, 80));
}

TEST_F(TProjectColorTest, TheWholeMapIsMeasuredWhateverTheWindowShows)
{
    // A shape in the far corner, and one reaching past the map's right edge (800 x 600 pixels).
    Project->SetZoom(4.0f);
    Box(Olive, 700, 500, 800, 600);
    Box(Green, 760, 100, 860, 120);
    EXPECT_EQ(Measure(Olive), 100 * 100);
    EXPECT_EQ(Measure(Green), 40 * 20) << "only the part on the map counts";
}

TEST_F(TProjectColorTest, ChangesOfAnyShapeOrOfTheGridLeaveEveryAreaToBeMeasuredAgain)
{
    Box(Olive, 100, 100, 200, 150);
    TRectangle* green = Box(Green, 300, 100, 350, 150);
    TSourceColor* olive = SourceOf(Olive);
    olive->MeasureAreas();
    green->SetPosition(310.0, 100.0);
    EXPECT_FALSE(olive->AreaValid);
    olive->MeasureAreas();
    Project->MapGrid->SetGridSpacing(5.0);
    EXPECT_FALSE(olive->AreaValid);
}

TEST_F(TProjectColorTest, AKeyComesWithItsFirstShapeAndGoesWithItsLast)
{
    TRectangle* first = Box(Olive, 100, 100, 200, 150);
    TRectangle* second = Box(Olive, 300, 100, 350, 150);
    ASSERT_EQ(All<TSourceColor>().size(), 1u);
    TSourceColor* source = SourceOf(Olive);
    EXPECT_EQ(source->GetShapes().size(), 2u);
    EXPECT_EQ(source->Name, "Olive Area Source");
    EXPECT_EQ(Measure(Olive), 5000 + 2500);
    Project->DeleteObject(first, false);
    EXPECT_EQ(source->GetShapes().size(), 1u);
    Project->DeleteObject(second, false);
    EXPECT_TRUE(All<TSourceColor>().empty());
    // The base map key stays, without shapes.
    EXPECT_NE(Project->MapSurface, nullptr);
}

TEST_F(TProjectColorTest, TheFirstAreaSourceBringsTheBackwardModel)
{
    EXPECT_EQ(CountOfKind(11), 0);
    Box(Olive, 100, 100, 200, 150);
    EXPECT_EQ(CountOfKind(11), 1);
    Box(Green, 300, 100, 350, 150);
    EXPECT_EQ(CountOfKind(11), 1);
}

TEST_F(TProjectColorTest, TheKeyColourTable)
{
    struct Case
    {
        uint32_t Color;
        int Index;
    };
    const Case cases[] = {{0x008080, 0}, {0xFF00FF, 9}, {0xD0FFFF, 10}, {0x123456, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TProjectColor::IndexOfColor(c.Color), c.Index) << std::hex << c.Color;
    EXPECT_EQ(TProjectColor::KeyColorName(6), "Lime");
    EXPECT_EQ(TProjectColor::DeviceColor(0x008080), 0x008080u);
    Session().Program.BaseMapKeyColor = 0xC0FFC0;
    EXPECT_EQ(TProjectColor::IndexOfColor(0xD0FFFF), -1);
    EXPECT_EQ(TProjectColor::IndexOfColor(0xC0FFC0), 10);
}

} // namespace

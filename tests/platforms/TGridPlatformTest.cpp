// The grid platforms: the grid size, where the contour and section grids put their points, the cell
// geometry of a section, the grid layout of the data file, and their file records.
#include "devices/DeviceFixtures.h"

#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TSectionPlatform.h"
#include "project/LegacyProjectBytes.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TLSConcentrationSensor.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vortisan::test {
namespace {

class TGridPlatformTest : public DeviceFixture
{
protected:
    void SetScale(double metresPerPixel)
    {
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(100);
        Project->MapGrid->SetGridSpacing(100.0 * metresPerPixel);
        ASSERT_DOUBLE_EQ(Project->MapGrid->GetMetresPerPixel(), metresPerPixel);
    }
    // A contour plot over (x, y)-(x + w, y + h).
    TContourPlot* NewContour(int x, int y, int w, int h) { return new TContourPlot(Project.get(), x + w, y + h, x, y); }
    TCrossSectionPlot* NewSection(TPoint start, TPoint end)
    {
        return new TCrossSectionPlot(Project.get(), start, end);
    }
    static void ExpectAt(const TSensorPlatform& platform, int index, double x, double y)
    {
        const TSensorLocation* location = platform.GetLocationByIndex(index);
        ASSERT_NE(location, nullptr) << index;
        EXPECT_NEAR(location->x, x, 1e-9) << index;
        EXPECT_NEAR(location->y, y, 1e-9) << index;
    }
};

TEST_F(TGridPlatformTest, GridSizesAreClampedToTwoToAHundred)
{
    TContourPlatform* platform = NewContour(0, 0, 100, 100)->GetPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetLocationCount(), 400) << "20 x 20 when made";
    platform->SetGridSize(1, 500);
    EXPECT_EQ(platform->XSubdivisions, 2);
    EXPECT_EQ(platform->YSubdivisions, 100);
    EXPECT_EQ(platform->GetLocationCount(), 200);
    EXPECT_EQ(platform->LocationIndexOf(nullptr, 1, 99), 199) << "i x ny + j";
    EXPECT_EQ(platform->GetLocation(nullptr, 2, 0), nullptr) << "no column 2";
}

// 200 x 100 px with 3 x 3 points: columns 100 px apart, rows 50 px apart, corners included. Turned by
// pi/2 the first side runs down the map: point (2, 0), 200 px along it, lies at P0 + (0, 200).
TEST_F(TGridPlatformTest, AContourGridCoversItsRectangleAndTurnsAboutItsOriginCorner)
{
    TContourPlot* plot = NewContour(50, 20, 200, 100);
    TContourPlatform* platform = plot->GetPlatform();
    platform->SetGridSize(3, 3);
    const double expected[9][2] = {{50, 20},  {50, 70},  {50, 120},  {150, 20}, {150, 70},
                                   {150, 120}, {250, 20}, {250, 70}, {250, 120}};
    for (int k = 0; k < 9; ++k)
        ExpectAt(*platform, k, expected[k][0], expected[k][1]);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(4)->z, 1.5) << "a new grid stands 1.5 m high";
    plot->Cosine = std::cos(std::numbers::pi / 2);
    plot->Sine = std::sin(std::numbers::pi / 2);
    platform->UpdateLocations();
    ExpectAt(*platform, platform->LocationIndexOf(nullptr, 2, 0), 50.0, 220.0);
    ExpectAt(*platform, platform->LocationIndexOf(nullptr, 0, 2), -50.0, 20.0);
}

TEST_F(TGridPlatformTest, AContourHeightGoesToEveryPointAndANonPositiveOneIsAnError)
{
    TContourPlatform* platform = NewContour(0, 0, 100, 100)->GetPlatform();
    platform->SetHeightInUnits(3.0);
    for (int k = 0; k < platform->GetLocationCount(); k += 57)
        EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(k)->z, 3.0);
    EXPECT_FALSE(platform->ErrorCodes.Has(TSensorPlatform::HeightError));
    platform->SetHeight(0.0);
    EXPECT_TRUE(platform->ErrorCodes.Has(TSensorPlatform::HeightError));
}

// Rows from the end height (row 0) down to the start height: 10 rows from 1 to 10 m are 1 m apart.
// Along 100 px at 1 m/px with 11 columns the cells are 10 m wide: 10 m^2, and the bottom cell reaching
// to the ground (1 m + half a cell) is 1.5 m x 10 m = 15 m^2.
TEST_F(TGridPlatformTest, ASectionStandsItsRowsTopFirstAndKnowsItsCells)
{
    SetScale(1.0);
    TSectionPlatform* platform = NewSection({0, 0}, {100, 0})->GetPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->YSubdivisions, 10);
    platform->SetGridSize(11, 10);
    for (int j = 0; j < 10; ++j)
        EXPECT_DOUBLE_EQ(platform->GetLocation(nullptr, 4, j)->z, 10.0 - j) << j;
    ExpectAt(*platform, platform->LocationIndexOf(nullptr, 10, 3), 100.0, 0.0);
    ExpectAt(*platform, platform->LocationIndexOf(nullptr, 3, 3), 30.0, 0.0);
    EXPECT_DOUBLE_EQ(platform->CellWidth, 10.0);
    EXPECT_DOUBLE_EQ(platform->CellHeight, 1.0);
    EXPECT_DOUBLE_EQ(platform->CellArea, 10.0);
    EXPECT_DOUBLE_EQ(platform->BottomCellArea, 15.0);
    // A spacing of 2 m from 1 m over 9 steps ends at 19 m.
    platform->SetVerticalSpacingInUnits(2.0);
    EXPECT_DOUBLE_EQ(platform->EndHeight, 19.0);
    EXPECT_DOUBLE_EQ(platform->GetSpacingInUnits(), 2.0);
    EXPECT_DOUBLE_EQ(platform->GetLocation(nullptr, 0, 0)->z, 19.0);
}

TEST_F(TGridPlatformTest, SectionHeightsAtOrBelowZeroAreErrorsNamedByTheirPlot)
{
    TCrossSectionPlot* plot = NewSection({0, 0}, {100, 0});
    TSectionPlatform* platform = plot->GetPlatform();
    platform->SetStartHeightInUnits(0.0);
    platform->SetEndHeightInUnits(-1.0);
    TStringList list;
    platform->AppendErrorMessages(list);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Text(0), plot->Name + ": start measurement height is zero or negative.");
    EXPECT_EQ(list.Text(1), plot->Name + ": end measurement height is zero or negative.");
    platform->SetStartHeightInUnits(2.0);
    EXPECT_FALSE(platform->ErrorCodes.Has(TSensorPlatform::HeightError));
}

// A 3 x 3 contour grid with one sensor and one chosen channel: the header (name, date), then per step
// the channel's name line and three rows of three values; nothing is computed without sources.
TEST_F(TGridPlatformTest, AGridDataFileOfTwoStepsByteForByte)
{
    MakeInput(WriteFile("count.txt", "1\n2\n"), 1);
    const std::string path = PathOf("grid.dat");
    TContourPlatform* platform = NewContour(0, 0, 100, 100)->GetPlatform();
    platform->SetGridSize(3, 3);
    TSensor* sensor = CreateSensorOfKind(SensorKindIndex::Concentration, platform, 0);
    ASSERT_NE(sensor, nullptr);
    int chosen = -1;
    for (int i = 1; i < sensor->GetDataBus().Count() && chosen < 0; ++i)
        if (sensor->IsChannelActive(i))
            chosen = i;
    ASSERT_GT(chosen, 0);
    platform->SelectData(sensor->GetDataBus().GetChannel(chosen), true);
    platform->SetSaveDataEachStep(1);
    platform->SetDataFileName(path);
    Run();
    ASSERT_EQ(Steps(), 2);
    std::string expected = "Contour Plot 1 sensor data\r\n\r\nDate: 12/14/2025 4:39:00 PM\r\n\r\n";
    for (int step = 1; step <= 2; ++step)
        expected += "\r\nStep " + std::to_string(step) + ": \r\n\r\n" + sensor->GetDisplayName() + ": " +
                    sensor->GetDataBus().GetChannel(chosen)->Label +
                    ": \r\n\r\n0.0,0.0,0.0\r\n0.0,0.0,0.0\r\n0.0,0.0,0.0\r\n\r\n";
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(TGridPlatformTest, GridPlatformsSurviveSaveAndOpen)
{
    TContourPlatform* contour = NewContour(0, 0, 100, 100)->GetPlatform();
    contour->SetGridSize(7, 9);
    contour->SetPointMarkers(TContourPlatform::LargeMarkers);
    contour->FileIndex = 12;
    bool ok = false;
    auto* contourCopy = RoundTrip<TContourPlatform>(Project.get(), *contour, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(contourCopy->XSubdivisions, 7);
    EXPECT_EQ(contourCopy->YSubdivisions, 9);
    EXPECT_EQ(contourCopy->GetLocationCount(), 63);
    EXPECT_EQ(contourCopy->PointMarkers, TContourPlatform::LargeMarkers);
    EXPECT_EQ(contourCopy->FileIndex, 12);
    EXPECT_EQ(contourCopy->FilePrefix, "Plot_out_");

    TSectionPlatform* section = NewSection({0, 0}, {100, 0})->GetPlatform();
    section->SetStartHeightInUnits(2.0);
    section->SetEndHeightInUnits(20.0);
    auto* sectionCopy = RoundTrip<TSectionPlatform>(Project.get(), *section, ok);
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(sectionCopy->StartHeight, 2.0);
    EXPECT_DOUBLE_EQ(sectionCopy->EndHeight, 20.0);
    sectionCopy->ResolveLinks();
    EXPECT_DOUBLE_EQ(sectionCopy->GetLocation(nullptr, 0, 9)->z, 2.0) << "its grid made again on load";
}

// Each size must lie in 2..100 in a file; a larger one would be a grid nobody made.
TEST_F(TGridPlatformTest, AStoredGridSizeOutsideTwoToAHundredFailsTheLoad)
{
    TContourPlatform* contour = NewContour(0, 0, 100, 100)->GetPlatform();
    for (const auto& [nx, ny] : {std::pair{1, 20}, std::pair{20, 101}, std::pair{-5, 20}, std::pair{100000, 100000}}) {
        contour->XSubdivisions = nx;
        contour->YSubdivisions = ny;
        bool ok = true;
        auto* copy = RoundTrip<TContourPlatform>(Project.get(), *contour, ok);
        EXPECT_FALSE(ok) << nx << " x " << ny;
        if (copy != nullptr) {
            EXPECT_LE(copy->GetLocationCount(), 100 * 100);
        }
    }
}

// An old file's contour platform: the platform base, then the grid size, then the marker option.
TEST_F(TGridPlatformTest, AnOldContourPlatformRecordReadsItsGridAndMarkers)
{
    TLegacyBytes w;
    w.Object(KindCode(TKind::ContourPlatform), 41, "Sensor Platform 7", TPoint{0, 0}, {});
    w.Bytes.resize(w.Bytes.size() - 59); // a platform has no moveable part
    w.Value(uint8_t{0}); // dialog open
    w.Value(int32_t{12}); // carrier id
    w.Value(int32_t{12}); // location count
    w.Value(uint8_t{3}); // layout: contour
    w.Value(uint8_t{2}); // height unit m
    w.Value(2.5); // height
    w.Value(int32_t{4}); // nx
    w.Value(int32_t{3}); // ny
    w.Value(int32_t{2}); // large markers
    w.Value(uint8_t{0xEE});
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(Project.get(), bytes);
    auto* platform = dynamic_cast<TContourPlatform*>(ReadLegacyObject(Project.get(), legacy));
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(legacy.Ok);
    EXPECT_EQ(bytes.get(), 0xEE);
    EXPECT_EQ(platform->XSubdivisions, 4);
    EXPECT_EQ(platform->YSubdivisions, 3);
    EXPECT_EQ(platform->PointMarkers, 2);
    EXPECT_EQ(platform->FilePrefix, "Plot_out_");
}

} // namespace
} // namespace vortisan::test

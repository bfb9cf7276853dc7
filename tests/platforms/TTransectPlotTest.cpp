// The transect platform and plot: where the locations lie, the sample range and the channels over it,
// the transect output file, the per-step tables and images of a run without a window, and the records.
#include "devices/DeviceFixtures.h"

#include "mapobjects/GeometryFixtures.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TMapTools.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace vortisan::test {
namespace {

class TTransectPlotTest : public DeviceFixture
{
protected:
    TTransectPlot* NewPlot(bool arc = false, TPoint start = TPoint{100, 200}, TPoint end = TPoint{400, 200})
    {
        return new TTransectPlot(Project.get(), arc, start, end);
    }
    static std::vector<double> Heights(const TSensorPlatform& platform)
    {
        std::vector<double> heights;
        for (int i = 0; i < platform.GetLocationCount(); ++i)
            heights.push_back(platform.GetLocationByIndex(i)->z);
        return heights;
    }
    static int FieldCount(const std::string& text, char delimiter)
    {
        return static_cast<int>(std::count(text.begin(), text.end(), delimiter)) + 1;
    }
    RecordingResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

TEST_F(TTransectPlotTest, ANewTransectHasThirtyLocationsAtOneAndAHalfMetres)
{
    TTransectPlatform* platform = NewPlot()->GetPlatform();
    EXPECT_EQ(Heights(*platform), std::vector<double>(30, 1.5));
    EXPECT_EQ(platform->GetPlatformKind(), PlatformLayout::Transect);
    EXPECT_EQ(platform->FirstSample, 0);
    EXPECT_EQ(platform->LastSample, 29);
    EXPECT_EQ(platform->FilePrefix, "TransectPlot_out_");
}

// Heights are the centres of n equal intervals: 0 + (i + 0.5) * 10/5.
TEST_F(TTransectPlotTest, HeightsFromZeroToTenOverFiveLocationsAreTheIntervalCentres)
{
    TTransectPlatform* platform = NewPlot()->GetPlatform();
    platform->SetLocationCount(5);
    platform->SetEndHeightInUnits(10.0);
    platform->SetStartHeightInUnits(0.0);
    EXPECT_EQ(Heights(*platform), (std::vector<double>{1, 3, 5, 7, 9}));
}

// An arc over a 100-pixel line: the middle location stands on the perpendicular through the midpoint,
// half the line away (50 px), so sqrt(50^2 + 50^2) = 70.71 px from the start; the grid's 0.1 m a pixel
// makes that 7.071 m.
TEST_F(TTransectPlotTest, AnArcOfThreeLocationsPutsTheMiddleOneOnTheHalfCircle)
{
    TTransectPlot* plot = NewPlot(true, TPoint{100, 200}, TPoint{200, 200});
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetLocationCount(3);
    const TSensorLocation* middle = platform->GetLocationByIndex(1);
    EXPECT_NEAR(middle->x, 150.0, 1e-9);
    EXPECT_NEAR(middle->y, 150.0, 1e-9);
    EXPECT_NEAR(platform->GetLocationByIndex(2)->x, 200.0, 1e-9);
    ASSERT_DOUBLE_EQ(Project->MapGrid->GetMetresPerPixel(), 0.1);
    EXPECT_NEAR(platform->GetLocationDistance(1), 7.0711, 1e-4);
    EXPECT_EQ(plot->DrawLocations, 1) << "an arc starts with its locations marked";
    EXPECT_EQ(NewPlot()->DrawLocations, 0);
}

TEST_F(TTransectPlotTest, TheSampleRangeFollowsTheCountAndCoincidentEndsHaveAMinimalLength)
{
    TTransectPlot* plot = NewPlot();
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetFirstSample(5);
    platform->SetLastSample(9);
    platform->SetLocationCount(12);
    EXPECT_EQ(platform->FirstSample, 0);
    EXPECT_EQ(platform->LastSample, 11);
    // A stored range beyond the locations is lowered on opening.
    platform->LastSample = 40;
    bool ok = false;
    auto* copy = ReadRecord<TTransectPlatform>(Project.get(), WriteRecord(Project.get(), *platform), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->LastSample, 11);
    // 300 px at 0.1 m = 30 m; ends on one point with equal heights: 0.0001 m, not 0.
    EXPECT_DOUBLE_EQ(platform->GetLength(), 30.0);
    EXPECT_DOUBLE_EQ(NewPlot(false, TPoint{250, 250}, TPoint{250, 250})->GetPlatform()->GetLength(), 0.0001);
}

// A range of 5..9: five values a channel and a value count of five, so that a logger's legend, column
// numbers and step line agree.
TEST_F(TTransectPlotTest, ASampleRangeOfFiveToNineGivesFiveValuesAChannel)
{
    TTransectPlot* plot = NewPlot();
    CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetFirstSample(5);
    platform->SetLastSample(9);
    const TDataBus& bus = plot->GetDataBus();
    ASSERT_GE(bus.Count(), 3);
    EXPECT_EQ(bus.GetChannel(1)->Label, "Distance from start (m)");
    for (int c = 0; c < bus.Count(); ++c) {
        EXPECT_EQ(bus.GetChannel(c)->ValueCount, 5) << c;
        const std::string text = plot->GetChannelText(bus.GetChannel(c), nullptr);
        EXPECT_EQ(FieldCount(text, ','), 5) << text;
        EXPECT_NE(text.back(), ',') << text;
    }
    // Locations 5..9 of 30 over 30 m lie at 30 * i / 29 m from the start.
    EXPECT_EQ(plot->GetChannelText(bus.GetChannel(1), nullptr),
              JoinPlotValues({150.0 / 29, 180.0 / 29, 210.0 / 29, 240.0 / 29, 270.0 / 29}, ','));
    EXPECT_EQ(plot->GetChannelText(nullptr, nullptr), "-9999,-9999,-9999,-9999,-9999");
}

TEST_F(TTransectPlotTest, TheTransectFileHeadsItsColumnsWithTheDistanceAndListsEveryLocation)
{
    TTransectPlot* plot = NewPlot();
    TSensor* thermometer = dynamic_cast<TSensor*>(
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1));
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetLocationCount(4);
    platform->SetFirstSample(1);
    platform->SetLastSample(2);
    platform->SetSaveDataEachStep(1);
    platform->SetDataFileName(PathOf("transect.dat"));
    platform->SelectData(thermometer->GetDataBus().GetChannel(1), true);
    MakeInput(WriteFile("steps.txt", "1\n"), 1);
    Run();
    const std::string text = ReadFile(PathOf("transect.dat"));
    const std::string head = plot->Name + " sensor data\r\n\r\nDate: 12/14/2025 4:39:00 PM\r\n\r\n"
                                          "Start height (m): 1.5\r\nEnd height (m): 1.5\r\n\r\n"
                                          "Column Legend:\r\n     1: Distance along transect (m)\r\n"
                                          "     2: " + thermometer->GetDisplayName() + ": " +
        thermometer->GetDataBus().GetChannel(1)->Label + "  (calculated)\r\n\r\nStep 1: \r\n\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    // Four rows, whatever the sample range: distances 0, 10, 20, 30 m along the 30 m line, and the
    // atmosphere's 20 degrees that a computed thermometer reads.
    EXPECT_EQ(text.substr(head.size()), "0.0,20.0\r\n10.0,20.0\r\n20.0,20.0\r\n30.0,20.0\r\n");
}

// A run without a window still writes each step's table; numbers advance by one a step.
TEST_F(TTransectPlotTest, AHeadlessRunSavesEachStepsTableWithoutAWindow)
{
    TTransectPlot* plot = NewPlot();
    CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetLocationCount(2);
    platform->SetDelimiter(';');
    platform->DataFolder = Folder.path().toStdString() + "/";
    platform->SetSaveDataEachStep(1);
    MakeInput(WriteFile("steps.txt", "1\n2\n"), 1);
    Run();
    ASSERT_GE(Steps(), 2);
    EXPECT_EQ(plot->GetWindow(), nullptr);
    EXPECT_TRUE(Windows.Calls().empty());
    const std::string first = ReadFile(platform->DataFolder + "TransectPlot_out_0.dat");
    EXPECT_TRUE(Exists(platform->DataFolder + "TransectPlot_out_1.dat"));
    EXPECT_EQ(platform->FileIndex, Steps());
    // The date, an empty line, the headings and one row per location: X and Y in map units (the new
    // grid's origin lies at (80, 340) px, 0.1 m a pixel, so (100, 200) px is (2, 14) and (400, 200) px is
    // (32, 14)), the height, then the thermometer's 20 degrees and its "Enabled", which has no value at a
    // location.
    ASSERT_EQ(Project->MapGrid->PixelToMap(TDoublePoint{100, 200}), (TDoublePoint{2.0, 14.0}));
    EXPECT_EQ(first, "12/14/2025 4:39:00 PM\r\n\r\nX;Y;Height;Temperature;Enabled\r\n"
                     "2.0;14.0;1.5;20.0;-9999\r\n32.0;14.0;1.5;20.0;-9999\r\n");
}

TEST_F(TTransectPlotTest, WithImagesOnTheTableAndTheImageOfAStepShareTheirNumber)
{
    TTransectPlot* plot = NewPlot();
    CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
    TTransectPlatform* platform = plot->GetPlatform();
    platform->DataFolder = platform->ImageFolder = Folder.path().toStdString() + "/";
    platform->SetSaveDataEachStep(1);
    platform->SaveImagesEachStep = 1;
    MakeInput(WriteFile("steps.txt", "1\n2\n"), 1);
    Run();
    const auto images = Windows.CallsOf("SaveImage");
    ASSERT_EQ(static_cast<int>(images.size()), Steps());
    for (int i = 0; i < Steps(); ++i) {
        const std::string number = std::to_string(i);
        EXPECT_EQ(images[static_cast<std::size_t>(i)].Argument, platform->ImageFolder + "TransectPlot_out_" + number + ".jpg");
        EXPECT_TRUE(Exists(platform->DataFolder + "TransectPlot_out_" + number + ".dat")) << number;
    }
    EXPECT_TRUE(Windows.CallsOf("Show").empty()) << "the image is drawn with no window shown";
    // An image that cannot be written halts the run with the plot's message.
    Windows.FailImageSaves(true);
    Run();
    EXPECT_EQ(Steps(), 1);
    ASSERT_FALSE(Prompts.Messages().empty());
    // The message names the file and the reason.
    EXPECT_EQ(Prompts.Messages().back().Text, plot->Name + ": unable to save plot image to file '" +
                                                  Windows.CallsOf("SaveImage").back().Argument +
                                                  "' (No space left on device).");
}

TEST_F(TTransectPlotTest, RecordsSurviveSaveAndOpenAndAMissingPlatformFailsTheLoad)
{
    TTransectPlot* plot = NewPlot(true);
    TTransectPlatform* platform = plot->GetPlatform();
    platform->SetShowLabels(1);
    platform->LengthUnit = 3;
    for (TMapObject* object : {static_cast<TMapObject*>(plot), static_cast<TMapObject*>(platform)}) {
        const std::string bytes = WriteRecord(Project.get(), *object);
        bool ok = false;
        TMapObject* copy = object == plot ? static_cast<TMapObject*>(ReadRecord<TTransectPlot>(Project.get(), bytes, ok))
                                          : ReadRecord<TTransectPlatform>(Project.get(), bytes, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(WriteRecord(Project.get(), *copy), bytes);
    }
    bool ok = false;
    auto* copy = ReadRecord<TTransectPlot>(Project.get(), WriteRecord(Project.get(), *plot), ok);
    Project->LoadOK = true;
    copy->PlatformId = 999;
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
    // Without fields 5 and 12 of its own class: metres, and no data file name.
    const std::string bare = WriteRecord(Project.get(), *platform);
    TTransectPlatform* read = nullptr;
    {
        std::string cut = bare;
        for (int field : {5, 12}) {
            const std::uint16_t key = TProjectStream::MakeKey(TTransectPlatform::ClassID, field);
            const std::size_t at = cut.find(std::string{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8)});
            ASSERT_NE(at, std::string::npos);
            cut[at + 1] = static_cast<char>(0xFF); // another class's field: this one is absent
            cut[at + 2] = static_cast<char>(0x7F);
        }
        read = ReadRecord<TTransectPlatform>(Project.get(), cut, ok);
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LengthUnit, 2);
    EXPECT_EQ(read->DataFileName, "");
}

// Selected alone with the pointer tool, the plot shows its length (300 px at 0.1 m = 30 m).
TEST_F(TTransectPlotTest, SelectedAloneThePlotShowsItsLengthInTheMainWindow)
{
    TTransectPlot* plot = NewPlot();
    Project->SetMapTool(ToolCode(TMapTool::Pointer));
    plot->SelectObject(true, true);
    EXPECT_EQ(View.MeasuredObject, plot);
    EXPECT_TRUE(View.MeasurementShown);
    EXPECT_DOUBLE_EQ(View.MeasureValues[TMeasureField::PathLength], 30.0);
    plot->SelectObject(false, false);
    EXPECT_FALSE(View.MeasurementShown);
}

// What an arc transect's selection outline inverts beyond a straight one's with the same ends (100, 200)
// and (200, 200): the full circle of radius 50 about the midpoint (150, 200), and a diagonal cross of
// nine pixels each way over the midpoint, whose centre pixel is inverted twice and so left as it was.
TEST_F(TTransectPlotTest, AnArcTransectsOutlineAddsItsFullCircleAndACrossAtTheCentre)
{
    Project->SetMapTool(ToolCode(TMapTool::Pointer));
    const auto marks = [this](bool arc) {
        TTransectPlot* plot = NewPlot(arc, TPoint{100, 200}, TPoint{200, 200});
        plot->SetDrawLocations(0);
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        Project->RedrawMap();
        const QImage before = Project->MapBitmap.copy();
        plot->SetSelected(true);
        Project->ProcessMessages();
        Project->RedrawMap();
        const auto inverted = InvertedBetween(before, Project->MapBitmap.copy());
        plot->SetSelected(false);
        Project->DeleteObject(plot, true);
        return inverted;
    };
    const auto straight = marks(false);
    const auto arc = marks(true);
    ASSERT_FALSE(straight.empty());
    std::set<std::pair<int, int>> added;
    std::set_symmetric_difference(arc.begin(), arc.end(), straight.begin(), straight.end(),
                                  std::inserter(added, added.end()));

    std::set<std::pair<int, int>> cross;
    for (int d = -4; d <= 4; ++d)
        if (d != 0) {
            cross.insert({150 + d, 200 + d});
            cross.insert({150 + d, 200 - d});
        }
    for (const auto& p : cross)
        EXPECT_TRUE(added.count(p)) << "cross pixel " << p.first << "," << p.second;
    for (const auto& [x, y] : added)
        if (!cross.count({x, y})) {
            EXPECT_NEAR(std::hypot(x - 150.0, y - 200.0), 50.0, 1.5) << "stray pixel " << x << "," << y;
        }
    // The circle goes all the way round, below the line as well as above it.
    for (int degrees = 30; degrees < 360; degrees += 30) {
        if (degrees == 180)
            continue; // the start's frames cover the circle there
        const double a = degrees * 3.14159265358979 / 180.0;
        const double px = 150.0 + 50.0 * std::cos(a);
        const double py = 200.0 + 50.0 * std::sin(a);
        const bool reached = std::any_of(added.begin(), added.end(), [&](const std::pair<int, int>& p) {
            return std::hypot(p.first - px, p.second - py) <= 1.5;
        });
        EXPECT_TRUE(reached) << degrees << " degrees";
    }
}

TEST_F(TTransectPlotTest, TheirToolsPlaceStraightAndArcTransects)
{
    TPlacement placement;
    placement.Project = Project.get();
    placement.First = TPoint{100, 100};
    placement.Second = TPoint{300, 100};
    placement.Tool = ToolCode(TMapTool::TransectPlot);
    auto* straight = dynamic_cast<TTransectPlot*>(TKindRegistry::Instance().Place(placement));
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->GetPlatform()->Arc, 0);
    placement.Tool = ToolCode(TMapTool::CurvedPlot);
    auto* arc = dynamic_cast<TTransectPlot*>(TKindRegistry::Instance().Place(placement));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetPlatform()->Arc, 1);
}

} // namespace
} // namespace vortisan::test

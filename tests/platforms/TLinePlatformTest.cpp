// The line concentration sensor and its line platform: where the measuring points lie, the path length
// and its summary, the channels, the file records (both formats) and what a copy or a deletion does.
#include "PathSensorFixtures.h"

#include "project/LegacyProjectBytes.h"

#include <cmath>

namespace vortisan::test {
namespace {

class TLinePlatformTest : public PathSensorFixture
{
protected:
    TLaser* NewLine(TPoint start, TPoint end) { return new TLaser(Project.get(), 1, start, end); }
};

TEST_F(TLinePlatformTest, ANewLineSensorOwnsALinePlatformWithOneConcentrationSensor)
{
    TLaser* line = NewLine({10, 50}, {310, 50});
    TLinePlatform* platform = line->GetPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->Carrier, line);
    EXPECT_EQ(platform->GetPlatformKind(), PlatformLayout::Linear);
    ASSERT_EQ(platform->GetSensorCount(), 1);
    TLSConcentrationSensor* sensor = FirstSensor(platform);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetDisplayName(), line->Name) << "the sensor goes by its line's name";
    const int32_t platformId = platform->ObjectId;
    const int32_t sensorId = sensor->ObjectId;
    Delete(line);
    EXPECT_EQ(FindMapObjectById(platformId), nullptr);
    EXPECT_EQ(FindMapObjectById(sensorId), nullptr);
}

// 30 locations on a 300-pixel line are the midpoints of 10-pixel pieces: 5 px inside each end.
TEST_F(TLinePlatformTest, ThirtyLocationsOnA300PixelLineLieFivePixelsInsideTheEnds)
{
    TLinePlatform* platform = NewLine({10, 50}, {310, 50})->GetPlatform();
    ASSERT_EQ(platform->GetLocationCount(), 30);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(0)->x, 15.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(29)->x, 305.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(29)->y, 50.0);
    // Heights spread between the two: midpoints of 30 equal steps from 1 m to 4 m.
    platform->SetEndHeightInUnits(4.0);
    platform->SetStartHeightInUnits(1.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(0)->z, 1.05);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(29)->z, 3.95);
    // Moving the end rebuilds the points.
    platform->SetEndPoint(TDoublePoint{10.0, 350.0});
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(0)->x, 10.0);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(0)->y, 55.0);
}

// (0, 0)-(300, 400) px is 500 px, 250 m at 0.5 m/px; with heights 1 and 3 m the slant length is
// sqrt(250^2 + 2^2) = 250.00800 m.
TEST_F(TLinePlatformTest, ThePathLengthCountsTheSlantAndTheWayBack)
{
    SetScale(0.5);
    TLaser* line = NewLine({0, 0}, {300, 400});
    TLinePlatform* platform = line->GetPlatform();
    platform->SetStartHeightInUnits(1.0);
    platform->SetEndHeightInUnits(3.0);
    EXPECT_NEAR(platform->GetPathLength(), 250.008, 5e-4);
    EXPECT_TRUE(platform->WarningCodes.Has(TLinePlatform::HeightsDifferWarning));
    TStringList summary;
    platform->WriteSummary(summary);
    const std::vector<std::string> lines = Lines(summary);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Path length (m): 250.008 "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Subdivisions: 30"), lines.end());
    platform->SetTwoWayPath(1);
    EXPECT_NEAR(platform->GetPathLength(), 500.016, 1e-3);
    platform->SetLengthUnits(3); // km
    EXPECT_NEAR(platform->GetPathLengthInUnits(), 0.500016, 1e-6);
}

TEST_F(TLinePlatformTest, HeightsWithinOneCentimetreGiveNoWarningAndCoincidentEndsHaveAMinimalLength)
{
    struct TCase
    {
        double Start, End;
        bool Warned;
    };
    TLinePlatform* platform = NewLine({40, 40}, {40, 40})->GetPlatform();
    for (const TCase& c : {TCase{1.50, 1.51, false}, TCase{1.5, 1.6, true}, TCase{2.0, 2.0, false}}) {
        platform->SetStartHeightInUnits(c.Start);
        platform->SetEndHeightInUnits(c.End);
        EXPECT_EQ(platform->WarningCodes.Has(TLinePlatform::HeightsDifferWarning), c.Warned) << c.Start << " " << c.End;
    }
    EXPECT_DOUBLE_EQ(platform->GetPathLength(), 0.0001);
    platform->SetTwoWayPath(1);
    EXPECT_DOUBLE_EQ(platform->GetPathLength(), 0.0002);
}

TEST_F(TLinePlatformTest, ChannelWritesSetHeightsAndEndsAndRefuseBadText)
{
    SetScale(1.0);
    TLinePlatform* platform = NewLine({0, 0}, {100, 0})->GetPlatform();
    const auto channel = [platform](int i) { return platform->GetDataBus().GetChannel(i); };
    EXPECT_EQ(Labels(*platform),
              (std::vector<std::string>{"Start Height (m)", "End Height (m)", "Start X Coordinate (m)",
                                        "Start Y Coordinate  (m)", "End X Coordinate (m)", "End Y Coordinate (m)"}));
    EXPECT_TRUE(platform->WriteChannel(channel(1), "2.5"));
    EXPECT_DOUBLE_EQ(platform->EndHeight, 2.5);
    // Text that is no number makes the height -9999: error 13, not accepted.
    EXPECT_FALSE(platform->WriteChannel(channel(0), "abc"));
    EXPECT_DOUBLE_EQ(platform->StartHeight, -9999.0);
    EXPECT_TRUE(platform->ErrorCodes.Has(TSensorPlatform::HeightError));
    // The end's x in map units: the grid's origin is the reference.
    const TDoublePoint origin = Project->MapGrid->MapToPixel(0.0, 0.0);
    EXPECT_TRUE(platform->WriteChannel(channel(4), "40"));
    EXPECT_DOUBLE_EQ(platform->GetEndPoint().x, origin.x + 40.0);
    EXPECT_EQ(platform->GetChannelText(channel(4), nullptr), "40");
    // A height unit change relabels the height channels.
    platform->SetHeightUnits(1);
    EXPECT_EQ(channel(0)->Label, "Start Height (cm)");
}

// A write to a channel the platform does not own, during runs without a person, is said once per run.
TEST_F(TLinePlatformTest, AReadOnlyWriteIsSaidThroughThePrompterOncePerRunWhenUnattended)
{
    HeadlessPrompter prompter;
    PrompterScope scope(prompter);
    TLinePlatform* platform = NewLine({0, 0}, {100, 0})->GetPlatform();
    TDataChannel* foreign = FirstSensor(platform)->GetDataBus().GetChannel(0);
    EXPECT_FALSE(platform->WriteChannel(foreign, "1"));
    EXPECT_FALSE(platform->WriteChannel(foreign, "1"));
    ASSERT_EQ(prompter.Messages().size(), 2u) << "a person is told every time";
    EXPECT_EQ(prompter.Messages()[0].Text, "Attempt to write data to read-only channel.");
    View.BatchModeOn = true;
    platform->OnRunEvent(RunEvent::Initialised, 0);
    platform->WriteChannel(foreign, "1");
    platform->WriteChannel(foreign, "1");
    EXPECT_EQ(prompter.Messages().size(), 3u);
    platform->OnRunEvent(RunEvent::Initialised, 0);
    platform->WriteChannel(foreign, "1");
    EXPECT_EQ(prompter.Messages().size(), 4u);
}

TEST_F(TLinePlatformTest, TheListNameNamesTheMeasuredGases)
{
    TLaser* line = NewLine({0, 0}, {100, 0});
    TLSConcentrationSensor* sensor = FirstSensor(line->GetPlatform());
    for (int species = 0; species < TracerCount; ++species)
        sensor->RemoveSpecies(species);
    EXPECT_EQ(line->GetListName(), line->Name + " ()");
    sensor->AddSpecies(Species("CO2"), 0, 0.0, 0);
    sensor->AddSpecies(Species("CH4"), 0, 0.0, 0);
    EXPECT_EQ(line->GetListName(), line->Name + " (CH4, CO2)");
}

TEST_F(TLinePlatformTest, SelectingTheLineAloneShowsItsPathLength)
{
    SetScale(0.5);
    TLaser* line = NewLine({0, 0}, {300, 400});
    line->SetSelected(true);
    ASSERT_EQ(Project->GetSelectionCount(), 1);
    EXPECT_EQ(View.MeasuredObject, line);
    EXPECT_TRUE(View.MeasurementShown);
    EXPECT_DOUBLE_EQ(View.MeasureValues[TMeasureField::PathLength], 250.0);
}

TEST_F(TLinePlatformTest, ACopyGetsItsOwnEmptyPlatform)
{
    TLaser* line = NewLine({0, 0}, {100, 0});
    auto* copy = dynamic_cast<TLaser*>(line->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetPlatform(), nullptr);
    EXPECT_NE(copy->GetPlatform(), line->GetPlatform());
    EXPECT_EQ(copy->GetPlatform()->GetSensorCount(), 0);
    Delete(line);
    EXPECT_EQ(copy->GetPlatform()->Carrier, copy);
}

TEST_F(TLinePlatformTest, TheLineAndItsPlatformSurviveSaveAndOpen)
{
    TLaser* line = NewLine({0, 0}, {100, 0});
    TLinePlatform* platform = line->GetPlatform();
    platform->SetTwoWayPath(1);
    platform->SetLengthUnits(3);
    platform->SetEndHeightInUnits(2.0);
    bool ok = false;
    auto* platformCopy = Load<TLinePlatform>(Save(*platform), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(platformCopy->TwoWayPath, 1);
    EXPECT_EQ(platformCopy->LengthUnit, 3);
    EXPECT_DOUBLE_EQ(platformCopy->EndHeight, 2.0);
    EXPECT_TRUE(platformCopy->WarningCodes.Has(TLinePlatform::HeightsDifferWarning));
    auto* lineCopy = Load<TLaser>(Save(*line), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(lineCopy->PlatformId, platform->ObjectId);
    EXPECT_EQ(lineCopy->UserLine, 1);
    lineCopy->ResolveLinks();
    EXPECT_TRUE(Project->LoadOK);
    EXPECT_EQ(lineCopy->GetPlatform(), platform);
}

TEST_F(TLinePlatformTest, ALineWhosePlatformIsMissingFailsTheLoad)
{
    TLaser* line = NewLine({0, 0}, {100, 0});
    bool ok = false;
    auto* copy = Load<TLaser>(Save(*line), ok);
    ASSERT_NE(copy, nullptr);
    copy->PlatformId = 987654; // no such object in the project
    Project->LoadOK = true;
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

// An old file's line platform: the platform base, the one-dimensional part, then the path option and the
// length unit; the way back is never set.
TEST_F(TLinePlatformTest, AnOldLinePlatformRecordReadsItsPathSettings)
{
    TLegacyBytes w;
    w.Object(KindCode(TKind::LinePlatform), 41, "Sensor Platform 7", TPoint{0, 0}, {});
    w.Bytes.resize(w.Bytes.size() - 59); // a platform has no moveable part
    w.Value(uint8_t{0}); // dialog open
    w.Value(int32_t{12}); // carrier id
    w.Value(int32_t{30}); // location count
    w.Value(uint8_t{1}); // layout: linear
    w.Value(uint8_t{2}); // height unit m
    w.Value(100.0); // height
    w.Value(uint8_t{0}); // reserved
    w.Value(1.5); // start height
    w.Value(2.5); // end height
    w.Value(uint8_t{1}); // path
    w.Value(uint8_t{3}); // km
    w.Value(uint8_t{0xEE});
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(Project.get(), bytes);
    auto* platform = dynamic_cast<TLinePlatform*>(ReadLegacyObject(Project.get(), legacy));
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(legacy.Ok);
    EXPECT_EQ(bytes.get(), 0xEE);
    EXPECT_EQ(platform->CarrierId, 12);
    EXPECT_DOUBLE_EQ(platform->EndHeight, 2.5);
    EXPECT_EQ(platform->LengthUnit, 3);
    EXPECT_EQ(platform->TwoWayPath, 0);
    EXPECT_TRUE(platform->WarningCodes.Has(TLinePlatform::HeightsDifferWarning));
}

// An old file's line sensor: the two-point part, four bytes ignored, the platform's id. Its remembered
// dialog page 1 was the Measurement page, which is page 2 now that the Species page stands before it.
TEST_F(TLinePlatformTest, AnOldLineSensorRecordFindsItsPlatformAndMovesItsMeasurementPage)
{
    int32_t id = 50;
    for (const auto& [stored, expected] : {std::pair{1, 2}, std::pair{0, 0}, std::pair{2, 2}}) {
        TLegacyBytes w;
        w.DialogPage = stored;
        w.Object(KindCode(TKind::Laser), ++id, "Line Sensor", TPoint{10, 20}, {});
        w.Value(TDoublePoint{10.0, 20.0}); // reference position
        w.Value(TDoublePoint{10.0, 20.0}); // previous position
        for (double value : {0.0, 1.0, 0.0, 1.0}) // angle, scale and their references
            w.Value(value);
        w.Value(int32_t{7}); // handle size
        w.Value(100.0); // length
        w.Value(TPoint{110, 20}); // end point
        for (int i = 0; i < 4; ++i) // exact, previous and reference end, end drag offset
            w.Value(i < 3 ? TDoublePoint{110.0, 20.0} : TDoublePoint{0.0, 0.0});
        w.Value(int32_t{0}); // ignored
        w.Value(int32_t{77}); // platform id
        w.Value(uint8_t{0xEE});
        std::stringstream bytes(w.Bytes);
        TLegacyStream legacy(Project.get(), bytes);
        auto* line = dynamic_cast<TLaser*>(ReadLegacyObject(Project.get(), legacy));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(legacy.Ok);
        EXPECT_EQ(bytes.get(), 0xEE);
        EXPECT_EQ(line->PlatformId, 77);
        EXPECT_EQ(line->UserLine, 1);
        EXPECT_DOUBLE_EQ(line->GetEndPoint().x, 110.0);
        EXPECT_EQ(line->DialogPage, expected) << "stored " << stored;
    }
}

} // namespace
} // namespace vortisan::test

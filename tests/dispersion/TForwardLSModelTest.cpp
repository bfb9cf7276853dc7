#include "dispersion/TForwardLSModel.h"

#include "dispersion/TLSClassState.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "platform/EventPump.h"
#include "project/TClock.h"
#include "shapes/KeyColours.h"
#include "shapes/TRectangle.h"
#include "mapobjects/TProjectStream.h"
#include "sensors/SensorFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

// A platform of the linear layout with fixed locations, standing in for the line platforms.
class TLinearTestPlatform : public TSensorPlatformInterface
{
public:
    explicit TLinearTestPlatform(std::vector<TSensorLocation> locations) : Locations(std::move(locations)) {}
    TMapObject* AsMapObject() override { return nullptr; }
    TMapObject* GetCarrier() const override { return nullptr; }
    uint8_t GetPlatformKind() const override { return PlatformLayout::Linear; }
    bool CanAddSensor(uint8_t, bool) override { return true; }
    void AttachSensor(TSensor*) override {}
    void DetachSensor(TSensor*) override {}
    void AddSensor(TSensor*) override {}
    void RemoveSensor(TSensor*) override {}
    TSensorLocation* GetLocationAt(const TSensor*, int i) override
    {
        return i >= 0 && i < GetLocationCount() ? &Locations[static_cast<std::size_t>(i)] : nullptr;
    }
    TSensorLocation* GetLocation(const TSensor* sensor, int j, int) override { return GetLocationAt(sensor, j); }
    int LocationIndexOf(const TSensor*, int j, int) const override { return j; }
    int GetLocationCount() const override { return static_cast<int>(Locations.size()); }
    double GetMaxHeight() const override { return 2.0; }
    double GetMinHeight() const override { return 1.0; }

    std::vector<TSensorLocation> Locations;
};

class TForwardLSModelTest : public SensorFixture
{
protected:
    void SetUp() override
    {
        SensorFixture::SetUp();
        Project->MapGrid->MetresPerPixel = 1.0;
        Project->Compass->SetAngle(0.0);
        TMOSurfaceLayerModel& wind = *Atmosphere().SurfaceLayerModel;
        wind.Calculate(0.0f);
        wind.Direction = 1.5 * Pi; // from the west
    }
    TForwardLSModel& Model()
    {
        auto* model = dynamic_cast<TForwardLSModel*>(Concentration().ForwardModel);
        EXPECT_NE(model, nullptr);
        return *model;
    }
    TPointSource* NewSource(TPoint at, double height = 1.0)
    {
        auto* source = new TPointSource(Project.get(), at, 0);
        source->SetHeight(height);
        return source;
    }
    // Runs the model as pass 29 of a step does.
    void Run(TForwardLSModel& model)
    {
        Project->Clock->PassEventsOn = true;
        model.Calculate(0.0f);
        Project->Clock->PassEventsOn = false;
    }
    static std::vector<TGroupValues> Ratios(const TConcentrationSensor& sensor, int record = 0)
    {
        return sensor.GetRecord(record)->PointSourceRatios;
    }
    // Outlives the sensors on it: the fixture's members go after the project.
    std::unique_ptr<TLinearTestPlatform> Line;
};

// ---- Frame and collection volumes ----------------------------------------------------------------------

// Scale 1 m/px, compass 0, wind from the west (3 pi/2): theta = 2 pi, so a sensor 20 px east of the source
// stands 20 m downwind on the plume's axis.
TEST_F(TForwardLSModelTest, ASensorEastOfTheSourceStandsDownwindOnTheAxisInAWestWind)
{
    const TVolumeCentre c = ToWindFrame(20.0, 0.0, 1.5, 1.5 * Pi + 0.0 + Pi / 2.0, 1.0);
    EXPECT_NEAR(c.X, 20.0, 1e-12);
    EXPECT_LT(std::fabs(c.Y), 1e-12);
    // North of the source (y decreases upwards on the map) lies to the left of the wind, at Y = +10 m
    // with 0.5 m/px.
    const TVolumeCentre north = ToWindFrame(0.0, -20.0, 1.5, 2.0 * Pi, 0.5);
    EXPECT_NEAR(north.X, 0.0, 1e-12);
    EXPECT_NEAR(north.Y, 10.0, 1e-12);

    TInstrumentTower* tower = NewTower(TPoint{320, 300});
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    ASSERT_NE(sensor, nullptr);
    TPointSource* source = NewSource(TPoint{300, 300});
    TForwardLSModel& model = Model();
    const TSensorLocation at = sensor->GetLocation(0);
    model.BuildCollectionVolumes(source);
    ASSERT_EQ(model.Volumes.size(), static_cast<std::size_t>(sensor->GetRecordCount()));
    EXPECT_NEAR(model.Volumes[0]->X, at.x - source->GetMapPosition().x, 1e-9);
    EXPECT_LT(std::fabs(model.Volumes[0]->Y), 1e-12);
    EXPECT_EQ(model.Volumes[0]->Z, at.z);
    EXPECT_EQ(model.Volumes[0]->Record, sensor->GetRecord(0));
    EXPECT_DOUBLE_EQ(model.XMin, model.Volumes[0]->X - 20.0);
    model.ClearCollectionVolumes();
    EXPECT_TRUE(model.Volumes.empty());
    EXPECT_EQ(model.XMin, 1e18);
}

TEST_F(TForwardLSModelTest, TheTrackingDistanceIsTheFarthestSensorAndWarnsFromOneKilometre)
{
    TInstrumentTower* tower = NewTower(TPoint{300, 300});
    NewSensor(tower->GetPlatform());
    TPointSource* source = NewSource(TPoint{300, 400});
    TForwardLSModel& model = Model();
    EXPECT_DOUBLE_EQ(model.TrackingDistance, 100.0);
    EXPECT_FALSE(model.WarningCodes.Has(TLSModel::TrackingDistanceWarning));
    Project->MapGrid->MetresPerPixel = 10.0;
    model.ComputeTrackingDistance();
    EXPECT_DOUBLE_EQ(model.TrackingDistance, 1000.0);
    EXPECT_TRUE(model.WarningCodes.Has(TLSModel::TrackingDistanceWarning));
    source->SetPosition(300, 399);
    EXPECT_DOUBLE_EQ(model.TrackingDistance, 990.0);
    EXPECT_FALSE(model.WarningCodes.Has(TLSModel::TrackingDistanceWarning));
}

// ---- Results into the sensors ---------------------------------------------------------------------------

// On a linear platform of four locations only record 0 takes the mean of the four volumes (1, 2, 3, 6
// give 3); on another platform each record takes its own volume's value.
TEST_F(TForwardLSModelTest, ALinearPlatformGetsTheMeanOfItsLocationsInRecordZeroOnly)
{
    NewSource(TPoint{100, 300});
    TPointSource* source = NewSource(TPoint{120, 300});
    TInstrumentTower* tower = NewTower(TPoint{400, 300});
    TLSConcentrationSensor* single = NewSensor(tower->GetPlatform());
    Line = std::make_unique<TLinearTestPlatform>(
        std::vector<TSensorLocation>{TSensorLocation(1.0, 400.0, 300.0), TSensorLocation(1.0, 410.0, 300.0),
                                     TSensorLocation(1.0, 420.0, 300.0), TSensorLocation(1.0, 430.0, 300.0)});
    TLSConcentrationSensor* line = NewSensor(Line.get());
    ASSERT_EQ(line->GetRecordCount(), 4);
    ASSERT_EQ(line->GetRecord(0)->PointSourceRatios.size(), 2u);

    TForwardLSModel& model = Model();
    model.CurrentSource = source;
    model.BuildCollectionVolumes(source);
    const std::size_t m = model.Volumes.size();
    ASSERT_EQ(m, 5u); // the tower's one record, then the line's four
    model.Accumulators.assign(model.GroupNumber * m, 0.0);
    const double values[] = {7.0, 1.0, 2.0, 3.0, 6.0};
    for (std::size_t i = 0; i < m; ++i) {
        model.Accumulators[i] = values[i];
        model.Accumulators[9 * m + i] = 10.0 * values[i];
    }
    model.StoreResults();
    EXPECT_EQ(Ratios(*single)[1][0], 7.0);
    EXPECT_EQ(Ratios(*line)[1][0], 3.0);
    EXPECT_EQ(Ratios(*line)[1][9], 30.0);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(Ratios(*line, r)[1][0], 0.0) << r;
    EXPECT_EQ(Ratios(*line)[0][0], 0.0); // the other source is not touched
}

// A sensor placed before its sources has records sized while each source was joining: the source gets
// its room when its results are stored, and nothing is written past a record's end.
TEST_F(TForwardLSModelTest, ARecordWithoutRoomForTheSourceIsRemadeForTheEnabledSources)
{
    TInstrumentTower* tower = NewTower(TPoint{400, 300});
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    TPointSource* first = NewSource(TPoint{100, 300});
    TPointSource* second = NewSource(TPoint{120, 300});
    TForwardLSModel& model = Model();
    sensor->GetRecord(0)->PointSourceRatios.resize(1);
    model.CurrentSource = second;
    model.BuildCollectionVolumes(second);
    model.Accumulators.assign(model.GroupNumber * model.Volumes.size(), 1.5);
    model.StoreResults();
    ASSERT_EQ(Ratios(*sensor).size(), 2u);
    EXPECT_EQ(Ratios(*sensor)[1][0], 1.5);
    EXPECT_EQ(sensor->GetRecord(0)->PointSourceCount, 2);
    // A table made for more sources than are enabled is remade to the enabled ones as well.
    sensor->GetRecord(0)->PointSourceRatios.resize(3);
    model.StoreResults();
    EXPECT_EQ(Ratios(*sensor).size(), 2u);
    EXPECT_EQ(sensor->GetRecord(0)->PointSourceCount, 2);
    // A sensor placed before the sources has room for both as they join.
    TLSConcentrationSensor* early = NewSensor(NewTower(TPoint{400, 350})->GetPlatform());
    new TPointSource(Project.get(), TPoint{140, 300}, 0);
    EXPECT_EQ(Ratios(*early).size(), 3u);
    EXPECT_EQ(early->GetRecord(0)->PointSourceCount, 3);
    (void)first;
}

// ---- Trajectories on the map ---------------------------------------------------------------------------

// Wind from the west, compass 0: theta = 2 pi, 1 m/px, so a step's end (x', y') lies on
//   px = sx + x' cos(theta) + y' sin(theta) = sx + x',  py = sy + x' sin(theta) - y' cos(theta) = sy - y'
// rounded. From the source at (100, 100), (10.25, 0.25) is (110, 100) and (10.25, -5.25) is (110, 105):
// the first line inverts (100..109, 100), the second (110, 100..104); each leaves out its last pixel.
TEST_F(TForwardLSModelTest, ATrajectoryInvertsItsPathAndDrawnTwiceIsGone)
{
    const std::vector<TForwardPathPoint> path{{10.25, 0.25}, {10.25, -5.25}};
    NewSource(TPoint{400, 400}); // the forward model comes with the first point source
    Project->RedrawMap();
    const QImage before = Project->MapBitmap.copy();
    TForwardLSModel& model = Model();
    model.DrawTrajectory(path, TPoint{100, 100});
    const QImage& once = Project->MapBitmap;
    const auto inverted = [&](int x, int y) { return before.pixel(x, y) ^ 0x00FFFFFFu; };
    EXPECT_EQ(once.pixel(100, 100), inverted(100, 100));
    EXPECT_EQ(once.pixel(105, 100), inverted(105, 100));
    EXPECT_EQ(once.pixel(110, 100), inverted(110, 100));
    EXPECT_EQ(once.pixel(110, 104), inverted(110, 104));
    EXPECT_EQ(once.pixel(110, 105), before.pixel(110, 105)) << "the last point is left out";
    EXPECT_EQ(once.pixel(105, 101), before.pixel(105, 101));
    EXPECT_EQ(once.pixel(99, 100), before.pixel(99, 100));
    model.DrawTrajectory(path, TPoint{100, 100});
    EXPECT_EQ(Project->MapBitmap, before);
}

// At zoom 2 the window shows map pixel (105, 100) at (210..211, 200..201): the path appears at the
// zoomed points, as wide as the zoom.
TEST_F(TForwardLSModelTest, TheZoomedWindowShowsTheTrajectoryAtTheZoomedPoints)
{
    NewSource(TPoint{400, 400});
    Project->SetZoom(2.0f);
    const QImage plain = Project->ComposeScreen();
    Model().DrawTrajectory(std::vector<TForwardPathPoint>{{10.25, 0.25}}, TPoint{100, 100});
    const QImage shown = Project->ComposeScreen();
    for (const auto& [x, y] : {std::pair{210, 200}, std::pair{211, 201}, std::pair{200, 200}})
        EXPECT_EQ(shown.pixel(x, y), plain.pixel(x, y) ^ 0x00FFFFFFu) << x << ", " << y;
    EXPECT_EQ(shown.pixel(210, 202), plain.pixel(210, 202));
    EXPECT_EQ(shown.pixel(220, 200), plain.pixel(220, 200));
}

// ---- Whole runs ----------------------------------------------------------------------------------------

class TForwardRunTest : public TForwardLSModelTest
{
protected:
    void SetUp() override
    {
        TForwardLSModelTest::SetUp();
        Tower = NewTower(TPoint{330, 300});
        Sensor = NewSensor(Tower->GetPlatform());
        Source = NewSource(TPoint{300, 302}, 1.0);
        TForwardLSModel& model = Model();
        model.SetParticleNumber(3000);
        model.SetHalfBoxWidth(2.0);
        model.SetHalfBoxHeight(0.2);
        ASSERT_TRUE(Atmosphere().WindModel->IsValid());
    }
    std::vector<TGroupValues> RunWithThreads(int threads)
    {
        TForwardLSModel& model = Model();
        model.ThreadCount = threads;
        model.SetRunState(TLSModel::FullRecalculation);
        Run(model);
        EXPECT_TRUE(model.IsValid());
        return Ratios(*Sensor);
    }
    TInstrumentTower* Tower = nullptr;
    TLSConcentrationSensor* Sensor = nullptr;
    TPointSource* Source = nullptr;
};

TEST_F(TForwardRunTest, ResultsAreTheSameForOneAndEightThreadsAndForTwoRuns)
{
    const auto one = RunWithThreads(1);
    double total = 0.0;
    for (double value : one[0])
        total += value;
    EXPECT_GT(total, 0.0);
    EXPECT_EQ(RunWithThreads(8), one);
    EXPECT_EQ(RunWithThreads(0), one);
    EXPECT_EQ(Model().RecalculationState, TLSModel::UpToDate);
    EXPECT_EQ(Source->Tracked, 1);
}

// With "Precalculated" the deviates come from the shared table by indices of the blocks' own streams:
// the results, too, are the same on any number of threads.
TEST_F(TForwardRunTest, ThePrecalculatedTableGivesResultsIndependentOfTheThreads)
{
    TForwardLSModel& model = Model();
    model.SetPrecalculatedRandom(true);
    LSClassState().AvailableMemory = [] { return int64_t{1} << 32; };
    TLSModel::CheckRandomTable();
    ASSERT_TRUE(LSClassState().Table.Exists());
    const auto one = RunWithThreads(1);
    double total = 0.0;
    for (double value : one[0]) {
        EXPECT_TRUE(std::isfinite(value));
        total += value;
    }
    EXPECT_GT(total, 0.0);
    EXPECT_EQ(RunWithThreads(0), one);
}

TEST_F(TForwardRunTest, MovingASourceTracksOnlyThatSourceAgain)
{
    TPointSource* other = NewSource(TPoint{300, 298}, 1.0);
    RunWithThreads(0);
    ASSERT_EQ(Source->Tracked, 1);
    ASSERT_EQ(other->Tracked, 1);
    TForwardLSModel& model = Model();
    other->SetPosition(301, 298);
    EXPECT_EQ(model.RecalculationState, TLSModel::PartialRecalculation);
    EXPECT_FALSE(model.IsValid());
    EXPECT_EQ(Source->Tracked, 1);
    EXPECT_EQ(other->Tracked, 0);
    const auto before = Ratios(*Sensor)[0];
    Run(model);
    EXPECT_EQ(other->Tracked, 1);
    EXPECT_EQ(Ratios(*Sensor)[0], before); // not tracked again: the same numbers, not new ones
}

// Adding a source remakes the sensors' records for the new set: every source is tracked again, so none
// is left with zeros.
TEST_F(TForwardRunTest, AddingASourceTracksEverySourceAgain)
{
    RunWithThreads(0);
    TPointSource* added = NewSource(TPoint{300, 298}, 1.0);
    TForwardLSModel& model = Model();
    EXPECT_EQ(model.RecalculationState, TLSModel::FullRecalculation);
    Run(model);
    EXPECT_EQ(Source->Tracked, 1);
    EXPECT_EQ(added->Tracked, 1);
    ASSERT_EQ(Ratios(*Sensor).size(), 2u);
    // The ratios are kept: a range over a member of the returned table would outlive it.
    const auto ratios = Ratios(*Sensor);
    double first = 0.0;
    for (double value : ratios[0])
        first += value;
    EXPECT_GT(first, 0.0);
}

// What the window shows of the model's progress: every position of the bar, and each start and reset of
// the elapsed-time clock.
class TProgressRecordingView : public HeadlessShellView
{
public:
    void SetProgress(int position) override { Positions.push_back(position); }
    void StartSimulationClock() override { Events.push_back("start"); }
    void ResetSimulationClock() override { Events.push_back("reset"); }
    std::vector<int> Positions;
    std::vector<std::string> Events;
};

// Three sources in a step: the bar fills once, never going back, and the clock runs from the first
// source to the last.
TEST_F(TForwardRunTest, TheProgressRunsOnceOverAllTheSourcesOfAStep)
{
    NewSource(TPoint{300, 298}, 1.0);
    NewSource(TPoint{300, 306}, 1.0);
    TProgressRecordingView view;
    ShellViewScope scope(view);
    RunWithThreads(0);
    ASSERT_GE(view.Positions.size(), 4u);
    EXPECT_EQ(view.Positions.front(), 0);
    EXPECT_EQ(view.Positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(view.Positions.begin(), view.Positions.end()))
        << ::testing::PrintToString(view.Positions);
    EXPECT_EQ(view.Events, (std::vector<std::string>{"start", "reset"}));
}

TEST_F(TForwardRunTest, AStopDuringTrackingLeavesTheResultsAndClearsTheTrackedFlags)
{
    const auto before = Ratios(*Sensor);
    TForwardLSModel& model = Model();
    Project->Clock->PassEventsOn = false; // the step was cancelled
    model.Calculate(0.0f);
    EXPECT_FALSE(model.IsValid());
    EXPECT_EQ(Source->Tracked, 0);
    EXPECT_EQ(Ratios(*Sensor), before);
    EXPECT_NE(model.RecalculationState, TLSModel::UpToDate);
}

// Turbulence statistics that would make the trajectories NaN are refused with a message; nothing runs.
TEST_F(TForwardRunTest, TurbulenceThatAllowsNoShearStressIsRefused)
{
    Atmosphere().SurfaceLayerModel->SigmaURatio = 0.5; // 0.5 x 1.25 < 1
    Atmosphere().SurfaceLayerModel->PublishSurfaceLayer(); // as a calculation that came to it does
    const auto before = Ratios(*Sensor);
    TForwardLSModel& model = Model();
    Run(model);
    EXPECT_EQ(model.LastStepCount, 0);
    EXPECT_EQ(Ratios(*Sensor), before);
    EXPECT_EQ(Source->Tracked, 0);
    EXPECT_NE(GetLastProjectErrorText().find("sigma_u sigma_w must exceed u*^2"), std::string::npos);
}

// ---- Settings, warnings, file --------------------------------------------------------------------------

TEST_F(TForwardLSModelTest, CollectionVolumeWarningsFollowTheirRules)
{
    NewSource(TPoint{100, 100});
    TForwardLSModel& model = Model();
    EXPECT_FALSE(model.WarningCodes.Has(13));
    EXPECT_FALSE(model.WarningCodes.Has(16));
    model.SetHalfBoxHeight(0.3);
    EXPECT_TRUE(model.WarningCodes.Has(13));
    TStringList lines;
    model.AppendWarningMessages(lines);
    ASSERT_GT(lines.Count(), 0u);
    EXPECT_EQ(lines.Text(lines.Count() - 1), model.GetQualifiedName() + ": large fixed collection height specified");
    model.SetFixedCollectionVolume(false); // rho_h 0.05 is fine
    EXPECT_FALSE(model.WarningCodes.Has(13));

    // w = 3 m: no warning after loading (0.5 .. 5), a warning on switching to fixed (0.5 .. 2.5).
    model.HalfBoxWidth = 3.0;
    model.SetFixedCollectionVolume(true);
    EXPECT_TRUE(model.WarningCodes.Has(16));
    model.SetHalfBoxHeight(0.1);
    model.SetHalfBoxWidth(0.3); // the setter allows 0.25 .. 2.5
    EXPECT_FALSE(model.WarningCodes.Has(16));
    bool loadOK = false;
    TForwardLSModel* copy = Load<TForwardLSModel>(Save(model), loadOK);
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(copy->WarningCodes.Has(16)); // loaded: 0.5 .. 5
    EXPECT_DOUBLE_EQ(copy->HalfBoxWidth, 0.3);
    EXPECT_TRUE(copy->FixedCollectionVolume);
    Delete(copy);
}

TEST_F(TForwardLSModelTest, AModelSurvivesSaveAndOpen)
{
    NewSource(TPoint{100, 100});
    TForwardLSModel& model = Model();
    model.SetFixedCollectionVolume(false);
    model.SetHalfHeightRatio(0.07);
    model.SetHalfWidthRatio(0.03);
    model.SetParticleNumber(20000);
    model.SpareFlag2 = 1;
    model.Spare500 = 321.0;
    bool loadOK = false;
    TForwardLSModel* copy = Load<TForwardLSModel>(Save(model), loadOK);
    ASSERT_TRUE(loadOK);
    EXPECT_FALSE(copy->FixedCollectionVolume);
    EXPECT_DOUBLE_EQ(copy->HalfHeightRatio, 0.07);
    EXPECT_DOUBLE_EQ(copy->HalfWidthRatio, 0.03);
    EXPECT_EQ(copy->ParticleNumber, 20000);
    EXPECT_EQ(copy->SpareFlag2, 1);
    EXPECT_DOUBLE_EQ(copy->Spare500, 321.0);
    EXPECT_EQ(copy->Kind, KindCode(TKind::ForwardLSModel));
    // Writing made these the defaults of new models.
    EXPECT_FALSE(Session().Program.Defaults.ForwardLSModel.FixedCollectionVolume);
    EXPECT_DOUBLE_EQ(Session().Program.Defaults.ForwardLSModel.HalfWidthRatio, 0.03);
    Delete(copy);
}

// With "Particle Tra&jectories" ticked, a run draws every 100th particle's path from the source into the
// map bitmap: the same picture on one thread as on eight. Unticked, the map stays as it was.
TEST_F(TForwardRunTest, ATickedRunDrawsTheTrajectoriesTheSameOnAnyNumberOfThreads)
{
    CurrentEventPump().ProcessMessages();
    Project->RedrawMap();
    const QImage before = Project->MapBitmap.copy();
    View.SetMenuItemChecked("VTMI", false);
    RunWithThreads(1);
    EXPECT_EQ(Project->MapBitmap, before);

    View.SetMenuItemChecked("VTMI", true);
    std::vector<QImage> drawn;
    for (const int threads : {1, 8}) {
        Project->RedrawMap();
        RunWithThreads(threads);
        drawn.push_back(Project->MapBitmap.copy());
    }
    EXPECT_NE(drawn[0], before);
    EXPECT_EQ(drawn[1], drawn[0]);
}


// In a step, a forward model whose concentration field also has a backward model with results still
// to compute says it waits for it; once the backward model is up to date the line goes.
TEST_F(TForwardLSModelTest, InAStepTheSummaryAwaitsTheBackwardModelWhileItIsNotUpToDate)
{
    NewSensor(NewTower(TPoint{330, 300})->GetPlatform());
    NewSource(TPoint{300, 302});
    Project->SetDrawingColor(TProjectStream::ColorFromFile(Olive));
    Project->ColorMode = ColorClass::Source;
    new TRectangle(Project.get(), nullptr, 250, 320, 200, 280);
    auto* backward = dynamic_cast<TLSModel*>(Concentration().BackwardModel);
    ASSERT_NE(backward, nullptr);
    TForwardLSModel& model = Model();
    const auto awaits = [&model] {
        TStringList summary;
        model.WriteSummary(summary);
        int count = 0;
        for (const TTextLine& line : summary)
            count += line.Text == " Awaiting completion of backward LS model." ? 1 : 0;
        return count;
    };
    EXPECT_EQ(awaits(), 0) << "no step in progress";
    Session().Project.SimulationRunning = true;
    model.SetRunState(TLSModel::FullRecalculation);
    backward->RecalculationState = TLSModel::PartialRecalculation;
    EXPECT_EQ(awaits(), 1);
    backward->RecalculationState = TLSModel::UpToDate;
    EXPECT_EQ(awaits(), 0);
    Session().Project.SimulationRunning = false;
}

} // namespace

// The backward LS model: its shared settings and their warnings, its file fields, and its run, which
// places catalogs of touchdowns on the mask of the area sources and stores the ratios of concentration to
// emission rate in the LS concentration sensors' records.
#include "dispersion/CatalogFixtures.h"
#include "sensors/SensorFixtures.h"

#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TLSClassState.h"
#include "dispersion/TTouchdownDisplay.h"
#include "dispersion/TTouchdownGenerator.h"
#include "dispersion/TouchdownPlacement.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platform/EventPump.h"
#include "project/TClock.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"
#include "mapobjects/Units.h"
#include "shapes/KeyColours.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>

namespace vortisan::test {
namespace {

namespace fs = std::filesystem;

class TBackwardLSModelTest : public SensorFixture
{
protected:
    void SetUp() override
    {
        SensorFixture::SetUp();
        Project->MapGrid->SetDistanceUnit(1); // m
        Project->MapGrid->SetGridSpacingPixels(20);
        Project->MapGrid->SetGridSpacing(20.0); // 1 m per pixel
        fs::create_directories(Scratch.Path / "local");
        Manager = std::make_unique<TCatalogManager>(Local(), std::string(), true);
    }
    void TearDown() override
    {
        Manager.reset();
        SensorFixture::TearDown();
    }
    std::string Local() const { return Scratch.Folder() + "local/"; }

    // An olive area source over pixels x 200..249, y 280..319, and a sensor at 1.5 m on a tower at
    // (300, 300); the wind from 270 degrees (theta = pi) lays a touchdown (x, 0) on px = 300 - x - 0.5
    // rounded, so x = 60..99 m falls into the source.
    void MakeScene()
    {
        Project->SetDrawingColor(TProjectStream::ColorFromFile(Olive));
        Project->ColorMode = ColorClass::Source;
        Shape = new TRectangle(Project.get(), nullptr, 250, 320, 200, 280);
        Sensor = NewSensor(NewTower(TPoint{300, 300})->GetPlatform());
        ASSERT_NE(Sensor, nullptr);
        Bls = dynamic_cast<TBackwardLSModel*>(Concentration().BackwardModel);
        ASSERT_NE(Bls, nullptr);
        Bls->SetParticleNumber(100);
        Bls->Threads = 1;
        Wind(270.0, 0.4, 100000.0);
        Project->Clock->PassEventsOn = true; // as in a step
    }
    void Wind(double fromDegrees, double uStar, double moLength)
    {
        Model().SetDirection(fromDegrees * Pi / 180.0);
        Model().SetUStar(uStar);
        Model().SetMOLength(moLength);
        Model().Calculate(0.0f);
        Model().SetValid(true);
    }
    // A catalog file for height z with the parameters the model asks for now.
    std::string PutCatalog(double z, const std::vector<TTouchdown>& records, const std::string& name)
    {
        Bls->PrepareCatalogSpecifier(z);
        WriteFile(Local() + name, CatalogBytes(Bls->Specifier, records));
        Manager->ScanCatalogFolders();
        return Local() + name;
    }
    void Run()
    {
        Bls->SetRunState(TLSModel::FullRecalculation);
        Bls->Calculate(0.0f);
    }
    const TGroupValues& Ratios(TLSConcentrationSensor* sensor = nullptr)
    {
        return (sensor != nullptr ? sensor : Sensor)->GetRecord(0)->AreaSourceRatios.at(0);
    }

    TScratchFolder Scratch;
    std::unique_ptr<TCatalogManager> Manager;
    TRectangle* Shape = nullptr;
    TLSConcentrationSensor* Sensor = nullptr;
    TBackwardLSModel* Bls = nullptr;
};

TEST_F(TBackwardLSModelTest, TolerancesChangeOnlyBeyondOneHundredMillionth)
{
    MakeScene();
    Bls->SetRunState(TLSModel::UpToDate);
    Bls->ChangeCodes.Clear();
    Bls->SetZcTolerance(0.05 + 5e-9);
    EXPECT_EQ(Bls->GetZcTolerance(), 0.05);
    EXPECT_EQ(Bls->RecalculationState, TLSModel::UpToDate);
    EXPECT_FALSE(Bls->ChangeCodes.Has(TLSModel::ModelSettingChanged));
    Bls->SetZcTolerance(0.05 + 2e-8);
    EXPECT_EQ(Bls->GetZcTolerance(), 0.05 + 2e-8);
    EXPECT_EQ(Bls->RecalculationState, TLSModel::FullRecalculation);
    EXPECT_TRUE(Bls->ChangeCodes.Has(TLSModel::ModelSettingChanged));
}

// Every setter of a shared setting: its present value changes nothing; another value is stored and marks
// the setting's change code, and every setting but the user's tracking distance asks for a full run.
TEST_F(TBackwardLSModelTest, EachSharedSettingMarksItsChangeOnlyWhenItsValueChanges)
{
    struct TSetterCase
    {
        const char* Name;
        std::function<void(TBackwardLSModel&, bool)> Set; // false: the present value, true: another one
        std::function<bool(const TBackwardLSModel&)> Changed;
        uint8_t Code;
        bool FullRecalculation;
    };
    const auto tolerance = [](void (TBackwardLSModel::*set)(double), double (TBackwardLSModel::*get)() const) {
        return TSetterCase{"", [=](TBackwardLSModel& m, bool other) { (m.*set)((m.*get)() + (other ? 0.125 : 0.0)); },
                           nullptr, TLSModel::ModelSettingChanged, true};
    };
    std::vector<TSetterCase> cases = {
        {"UseCatalogs", [](TBackwardLSModel& m, bool o) { m.SetUseCatalogs(m.GetUseCatalogs() != o); },
         [](const TBackwardLSModel& m) { return !m.GetUseCatalogs(); }, TBackwardLSModel::CatalogUseChanged, true},
        {"StandardCatalogs", [](TBackwardLSModel& m, bool o) { m.SetStandardCatalogs(m.GetStandardCatalogs() != o); },
         [](const TBackwardLSModel& m) { return m.GetStandardCatalogs(); }, TBackwardLSModel::StandardCatalogsChanged,
         true},
        {"UserTrackingDistance",
         [](TBackwardLSModel& m, bool o) { m.SetUserTrackingDistance(m.GetUserTrackingDistance() != o); },
         [](const TBackwardLSModel& m) { return m.GetUserTrackingDistance(); }, TLSModel::ModelSettingChanged, false},
        {"PlaceAsRequired", [](TBackwardLSModel& m, bool o) { m.SetPlaceAsRequired(m.GetPlaceAsRequired() != o); },
         [](const TBackwardLSModel& m) { return !m.GetPlaceAsRequired(); }, TLSModel::ModelSettingChanged, true},
        {"TrackingDistanceUnit",
         [](TBackwardLSModel& m, bool o) { m.SetTrackingDistanceUnit(o ? 2 : m.GetTrackingDistanceUnit()); },
         [](const TBackwardLSModel& m) { return m.GetTrackingDistanceUnit() == 2; }, TLSModel::ModelSettingChanged,
         true},
        {"TrackingDistance",
         [](TBackwardLSModel& m, bool o) { m.SetTrackingDistance(m.GetTrackingDistance() + (o ? 25.0 : 0.0)); },
         nullptr, TLSModel::ModelSettingChanged, true},
    };
    const std::pair<const char*, TSetterCase> tolerances[] = {
        {"ZcTolerance", tolerance(&TBackwardLSModel::SetZcTolerance, &TBackwardLSModel::GetZcTolerance)},
        {"ZoTolerance", tolerance(&TBackwardLSModel::SetZoTolerance, &TBackwardLSModel::GetZoTolerance)},
        {"LTolerance", tolerance(&TBackwardLSModel::SetLTolerance, &TBackwardLSModel::GetLTolerance)},
        {"SuTolerance", tolerance(&TBackwardLSModel::SetSuTolerance, &TBackwardLSModel::GetSuTolerance)},
        {"SvTolerance", tolerance(&TBackwardLSModel::SetSvTolerance, &TBackwardLSModel::GetSvTolerance)},
        {"SwTolerance", tolerance(&TBackwardLSModel::SetSwTolerance, &TBackwardLSModel::GetSwTolerance)},
    };
    for (const auto& [name, c] : tolerances) {
        cases.push_back(c);
        cases.back().Name = name;
    }
    MakeScene();
    Bls->SetUseCatalogs(true);
    Bls->SetStandardCatalogs(false);
    Bls->SetUserTrackingDistance(false);
    Bls->SetPlaceAsRequired(true);
    Bls->SetTrackingDistanceUnit(0);
    for (const TSetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bls->SetRunState(TLSModel::UpToDate);
        Bls->ChangeCodes.Clear();
        const std::string before = Save(*Bls);
        c.Set(*Bls, false);
        EXPECT_EQ(Save(*Bls), before);
        EXPECT_EQ(Bls->RecalculationState, TLSModel::UpToDate);
        EXPECT_FALSE(Bls->ChangeCodes.Has(c.Code));
        c.Set(*Bls, true);
        EXPECT_NE(Save(*Bls), before);
        EXPECT_TRUE(!c.Changed || c.Changed(*Bls));
        EXPECT_TRUE(Bls->ChangeCodes.Has(c.Code));
        EXPECT_TRUE(!c.FullRecalculation || Bls->RecalculationState == TLSModel::FullRecalculation);
    }
    // A unit beyond the four names is refused without a trace.
    Bls->SetRunState(TLSModel::UpToDate);
    Bls->ChangeCodes.Clear();
    Bls->SetTrackingDistanceUnit(4);
    EXPECT_EQ(Bls->GetTrackingDistanceUnit(), 2);
    EXPECT_EQ(Bls->RecalculationState, TLSModel::UpToDate);
    EXPECT_TRUE(Bls->ChangeCodes.Empty());
}

TEST_F(TBackwardLSModelTest, WithoutStoredCatalogsStandardCatalogsAndTheUserDistanceGoOff)
{
    Session().Program.Defaults.BackwardLSModel.UseStandardCatalogs = true;
    MakeScene();
    Bls->SetStandardCatalogs(false);
    Bls->SetUseCatalogs(false);
    EXPECT_TRUE(Bls->WarningCodes.Has(TBackwardLSModel::NoCatalogStorageWarning));
    EXPECT_FALSE(Bls->GetStandardCatalogs());
    EXPECT_FALSE(Bls->GetUserTrackingDistance());
    TStringList warnings;
    Bls->AppendWarningMessages(warnings);
    EXPECT_EQ(warnings.Text(warnings.Count() - 1),
              "Backward LS Model: using only exact touchdown catalogs; not storing catalogs.");
    // On again: both come from their configured defaults, not from the values before.
    Bls->SetUseCatalogs(true);
    EXPECT_FALSE(Bls->WarningCodes.Has(TBackwardLSModel::NoCatalogStorageWarning));
    EXPECT_TRUE(Bls->GetStandardCatalogs());
    EXPECT_TRUE(Bls->WarningCodes.Has(TBackwardLSModel::StandardCatalogsWarning));
    EXPECT_TRUE(Bls->GetUserTrackingDistance());
}

TEST_F(TBackwardLSModelTest, TheSharedSettingsTravelWithTheProjectFile)
{
    MakeScene();
    Bls->SetZoTolerance(0.2);
    Bls->SetPlaceAsRequired(false);
    Bls->SetTrackingDistanceUnit(1);
    const std::string bytes = Save(*Bls);
    Bls->SetZoTolerance(0.05);
    Bls->SetPlaceAsRequired(true);
    Bls->SetTrackingDistanceUnit(0);
    bool loadOK = false;
    Load<TBackwardLSModel>(bytes, loadOK);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(TBackwardLSModel::Shared().ZoTolerance, 0.2);
    EXPECT_FALSE(TBackwardLSModel::Shared().PlaceAsRequired);
    EXPECT_EQ(TBackwardLSModel::Shared().TrackingDistanceUnit, 1);
}

// With the unit "km" a horizontal tracking distance of 1500 m reads 1.5 km.
TEST_F(TBackwardLSModelTest, TheTrackingDistanceShowsInItsUnit)
{
    MakeScene();
    Bls->SetTrackingDistanceUnit(1);
    Bls->SetTrackingDistance(1500.0);
    EXPECT_EQ(Bls->HorizontalTrackingDistance, 1500.0);
    EXPECT_TRUE(Bls->WarningCodes.Has(TLSModel::TrackingDistanceWarning));
    TStringList summary;
    Bls->WriteSummary(summary);
    bool found = false;
    for (const TTextLine& line : summary)
        found = found || line.Text == " HTD = 1.5 km";
    EXPECT_TRUE(found);
}

// The panel names the model once and says its state once, at rest and after a run: never the
// models' common heading and state under its own.
TEST_F(TBackwardLSModelTest, ThePanelNamesTheModelOnceAndItsStateOnce)
{
    MakeScene();
    const auto panel = [this] {
        TStringList summary;
        Bls->WriteSummary(summary);
        int headings = 0;
        std::vector<std::string> states;
        for (const TTextLine& line : summary) {
            headings += line.Tag == HeadingLineTag ? 1 : 0;
            if (line.Text.find("completed.") != std::string::npos || line.Text.rfind(" Model ", 0) == 0)
                states.push_back(line.Text);
        }
        EXPECT_EQ(headings, 1) << "one heading";
        return states;
    };
    const std::vector<std::string> atRest = panel();
    ASSERT_EQ(atRest.size(), 1u);
    EXPECT_TRUE(atRest[0] == " Model is ready." || atRest[0] == " Model is not ready.") << atRest[0];
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    Run();
    Session().Project.SimulationDone = true; // the run has completed
    EXPECT_EQ(panel(), std::vector<std::string>{" Run completed."});
    Session().Project.SimulationDone = false;
}

// One touchdown (80 m, 0) of particle 1 with w0 = 0.5 lands on pixel 220 of the source; with N = 100
// in ten groups group 0 holds (2 / 10) x 1 / 0.5 = 0.4. Particle 95 (group 9) with w0 = 0.25 at (90, 5)
// (pixel (210, 305)) adds 0.2 x 4 = 0.8 to group 9; (10, 0) lands on the base map.
TEST_F(TBackwardLSModelTest, ARunStoresTheGroupRatiosOfTheSource)
{
    MakeScene();
    ASSERT_FALSE(Bls->ErrorCodes.Has(TLSModel::NoSensorsError)) << "the sensor added after the model counts";
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}, {2, 10.0f, 0.0f, 0.5f}, {95, 90.0f, 5.0f, 0.25f}}, "a.tdc");
    Run();
    EXPECT_TRUE(Bls->IsValid());
    EXPECT_EQ(Bls->RecalculationState, TLSModel::UpToDate);
    EXPECT_TRUE(Sensor->GetRecord(0)->Calculated) << "the results stand after the run";
    EXPECT_TRUE(Sensor->Calculated);
    EXPECT_NEAR(Ratios()[0], 0.4, 1e-12);
    EXPECT_NEAR(Ratios()[9], 0.8, 1e-12);
    EXPECT_EQ(Ratios()[5], 0.0);
    auto* source = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().at(0));
    EXPECT_EQ(source->TouchedPixels, 2);
    EXPECT_TRUE(Bls->Touchdowns.empty()) << "touchdowns live only during a run";
    EXPECT_EQ(Manager->GeneratedCount(), 0u);
}

// Doubling u* changes neither L nor the sigma ratios: the same catalog serves, and the stored ratios stay.
// Turning the wind by a and the compass by -a leaves every touchdown on its pixel.
TEST_F(TBackwardLSModelTest, TheSameSurfaceLayerShapeAndWindAxisGiveTheSameRatios)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}, {40, 95.0f, -3.0f, 0.3f}, {95, 90.0f, 5.0f, 0.25f}}, "a.tdc");
    Run();
    const TGroupValues before = Ratios();
    Wind(270.0, 0.8, 100000.0);
    Run();
    EXPECT_EQ(Ratios(), before);
    EXPECT_EQ(Manager->GeneratedCount(), 0u);
    Wind(270.0 + 30.0, 0.8, 100000.0);
    if (Project->Compass == nullptr)
        new TCompass(Project.get(), TPoint{20, 20});
    Project->Compass->SetAngle(-30.0 * Pi / 180.0);
    Run();
    EXPECT_EQ(Ratios(), before);
}

// Heights 1.5, 1.55 and 2.5 m with a Zc tolerance of 0.05: |1.55 - 1.5| / 1.55 < 0.05, so the 1.5 m
// catalog serves both; 2.5 m has its own.
TEST_F(TBackwardLSModelTest, PointsWithinTheHeightToleranceShareACatalog)
{
    MakeScene();
    TLSConcentrationSensor* second = NewSensor(NewTower(TPoint{300, 300})->GetPlatform());
    TLSConcentrationSensor* third = NewSensor(NewTower(TPoint{300, 300})->GetPlatform());
    second->SetHeightInUnits(1.55);
    third->SetHeightInUnits(2.5);
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "low.tdc");
    PutCatalog(2.5, {{1, 80.0f, 0.0f, 0.25f}}, "high.tdc");
    Run();
    EXPECT_EQ(Manager->GeneratedCount(), 0u);
    EXPECT_NEAR(Ratios()[0], 0.4, 1e-12);
    EXPECT_NEAR(Ratios(second)[0], 0.4, 1e-12);
    EXPECT_NEAR(Ratios(third)[0], 0.8, 1e-12);
}

TEST_F(TBackwardLSModelTest, AMissingCatalogIsGenerated)
{
    MakeScene();
    Bls->SetParticleNumber(20);
    Run();
    ASSERT_EQ(Manager->GeneratedCount(), 1u);
    EXPECT_TRUE(fs::exists(Manager->GeneratedCatalog(0).GetFileName()));
    EXPECT_TRUE(Bls->IsValid());
    EXPECT_TRUE(Sensor->GetRecord(0)->Calculated);
    // The next run finds the catalog made now.
    Run();
    EXPECT_EQ(Manager->GeneratedCount(), 1u);
}

// The simulation log names the catalog each step takes for each height and where it came from: one stored
// in the folder before (an earlier run's), one made in the step, and the same one found again in the
// next run of the program's session; the extra catalog folder's is found on the catalog disc.
TEST_F(TBackwardLSModelTest, TheLogNamesEachCatalogAStepUsesAndWhereItCameFrom)
{
    MakeScene();
    Bls->SetParticleNumber(20);
    TLSConcentrationSensor* high = NewSensor(NewTower(TPoint{300, 300})->GetPlatform());
    high->SetHeightInUnits(2.5);
    const std::string stored = PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "stored.tdc");
    const auto told = [this](const std::string& path, const char* height, const char* origin) {
        const std::string line = Bls->GetQualifiedName() + ": touchdown catalog \"" + path + "\" for " + height +
            ", " + origin + ".";
        return std::count(View.Log.begin(), View.Log.end(), line);
    };
    View.Log.clear();
    Run();
    ASSERT_EQ(Manager->GeneratedCount(), 1u);
    const std::string made = Manager->GeneratedCatalog(0).GetFileName();
    EXPECT_EQ(told(stored, "1.50m", "found in the catalog folder"), 1);
    EXPECT_EQ(told(made, "2.50m", "made now"), 1);

    View.Log.clear();
    Project->Clock->PassEventsOn = true;
    Run();
    EXPECT_EQ(told(stored, "1.50m", "found in the catalog folder"), 1);
    EXPECT_EQ(told(made, "2.50m", "made earlier in this program's run"), 1);

    // The same catalog in the extra catalog folder, the local one empty.
    const std::string disc = Scratch.Folder() + "disc/";
    fs::create_directories(disc);
    fs::copy_file(stored, disc + "stored.tdc");
    Manager.reset();
    fs::remove_all(Local());
    fs::create_directories(Local());
    Manager = std::make_unique<TCatalogManager>(Local(), disc, true);
    ASSERT_EQ(Manager->DiscCount(), 1u);
    high->SetHeightInUnits(1.5);
    View.Log.clear();
    Project->Clock->PassEventsOn = true;
    Run();
    EXPECT_EQ(told(disc + "stored.tdc", "1.50m", "found on the catalog disc"), 1) << "both heights share it";
}

// A pump that pauses the run as soon as a point's placement has begun and records, at each wait, how far
// that placement had come and whether the point was stored; then it goes on, or stops the run.
class TPlacementPausingPump : public EventPump
{
public:
    TPlacementPausingPump(TBackwardLSModel*& model, TProject& project, bool stop)
        : Model(model), Project(project), StopAtPause(stop)
    {}
    void ProcessMessages() override
    {
        if (Model != nullptr && Waits.empty() && Model->PlacedShare > 0.0 && Model->PlacedShare < 1.0)
            Session().Project.SimulationPaused = true;
    }
    bool WaitAndProcess() override
    {
        Waits.push_back(Model->PlacedShare);
        Session().Project.SimulationPaused = false;
        if (StopAtPause)
            Project.Clock->PassEventsOn = false; // Stop pressed while paused
        return true;
    }
    std::vector<double> Waits;

private:
    TBackwardLSModel*& Model;
    TProject& Project;
    bool StopAtPause;
};

// Pause holds a point's placement part-way (a catalog of four blocks of touchdowns, one thread): the
// point is stored only after the pause; Stop there ends the placement and leaves the point for the next
// run, which places it whole.
TEST_F(TBackwardLSModelTest, PauseAndStopHoldAPointWithinItsPlacement)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "paused");
        SensorFixture::TearDown();
        SensorFixture::SetUp();
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(20);
        Project->MapGrid->SetGridSpacing(20.0);
        Manager = std::make_unique<TCatalogManager>(Local(), std::string(), true);
        MakeScene();
        Bls->SetParticleNumber(50000);
        std::vector<TTouchdown> records;
        const int count = 3 * static_cast<int>(PlacementBlockSize) + 10;
        for (int i = 0; i < count; ++i)
            records.emplace_back(1 + i, 80.0f, 0.0f, 0.5f); // all in the source
        PutCatalog(1.5, records, stop ? "s.tdc" : "p.tdc");
        TBackwardLSModel* model = Bls;
        TPlacementPausingPump pump(model, *Project, stop);
        SetCurrentEventPump(&pump);
        Run();
        SetCurrentEventPump(nullptr);
        ASSERT_EQ(pump.Waits.size(), 1u) << "one pause, within the placement";
        EXPECT_GT(pump.Waits[0], 0.0);
        EXPECT_LT(pump.Waits[0], 1.0);
        EXPECT_EQ(Sensor->GetRecord(0)->Calculated, !stop);
        EXPECT_EQ(Bls->IsValid(), !stop);
        if (!stop) {
            // Every touchdown counted once: (2 / (N/G)) x count / w0 over the groups they fall in.
            double total = 0.0;
            for (int g = 0; g < 10; ++g)
                total += Ratios()[g];
            EXPECT_NEAR(total, 2.0 * 10 / 50000.0 * count / 0.5, 1e-9);
        } else {
            Project->Clock->PassEventsOn = true;
            Run();
            EXPECT_TRUE(Sensor->GetRecord(0)->Calculated) << "the next run places the point";
        }
    }
}

// While a catalog is generated the estimated time fills in: every fourth batch, the elapsed seconds
// times 100 over the percentage of particles done.
TEST_F(TBackwardLSModelTest, TheEstimatedTimeFillsInWhileACatalogIsGenerated)
{
    MakeScene();
    Bls->SetParticleNumber(1000);
    View.ElapsedSeconds = 30;
    std::vector<std::string> estimates;
    std::vector<std::string> expected;
    int batches = 0;
    Manager->TouchdownsGenerated = [&](TMapObject*, std::span<const TTouchdown> batch, int32_t) {
        if (batch.empty())
            return;
        if (++batches % 4 == 0) {
            // The particle index of the batch's last touchdown over the 1000 particles, in percent.
            const double percent = 100.0 * batch.back().ParticleIndex / 1000.0;
            expected.push_back(FormatDuration(RoundHalfAway(30.0 * 100.0 / percent)));
            estimates.push_back(View.RunTexts[TRunText::EstimatedTime]);
        }
    };
    View.InfoVisible = true;
    View.InfoObject = Bls;
    View.InfoUpdates = 0;
    Run();
    ASSERT_TRUE(Bls->IsValid());
    ASSERT_GE(batches, 4);
    EXPECT_EQ(estimates, expected);
    EXPECT_GE(View.InfoUpdates, 1) << "the panel showing the model said it generates a catalog";
    EXPECT_EQ(View.RunTexts[TRunText::EstimatedTime], " ") << "placing, the estimate is blank";
}

// A catalog that cannot be made leaves the point not calculated, stops the step with an error and keeps
// the model invalid; the previous touchdowns are not placed again.
TEST_F(TBackwardLSModelTest, ACatalogThatCannotBeMadeStopsTheStep)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    Run();
    ASSERT_TRUE(Bls->IsValid());
    Manager = std::make_unique<TCatalogManager>(std::string(), std::string(), true); // no folder at all
    Project->Clock->PassEventsOn = true;
    Sensor->SetCalculated(false);
    Run();
    EXPECT_FALSE(Bls->IsValid());
    EXPECT_FALSE(Sensor->GetRecord(0)->Calculated);
    EXPECT_FALSE(Sensor->Calculated);
    EXPECT_TRUE(Project->Clock->CancelStep);
    EXPECT_TRUE(Project->Clock->CancelForError);
    EXPECT_NE(Bls->RecalculationState, TLSModel::UpToDate);
}

// "Precalculated" random numbers make the missing catalog from the table: its name carries the "p". With
// the table gone the same choice falls back to random numbers drawn just in time.
TEST_F(TBackwardLSModelTest, APrecalculatedChoiceMakesTheCatalogFromTheTable)
{
    MakeScene();
    Bls->SetParticleNumber(20);
    Bls->SetPrecalculatedRandom(true);
    LSClassState().AvailableMemory = [] { return int64_t{1} << 32; };
    TLSModel::CheckRandomTable(); // as every run start does
    ASSERT_TRUE(LSClassState().Table.Exists());
    Run();
    ASSERT_EQ(Manager->GeneratedCount(), 1u);
    EXPECT_TRUE(Manager->GeneratedCatalog(0).FileName.ends_with("p.tdc")) << Manager->GeneratedCatalog(0).FileName;
    EXPECT_TRUE(Bls->IsValid());

    LSClassState().Table.Release();
    fs::create_directories(Scratch.Path / "other");
    Manager = std::make_unique<TCatalogManager>(Scratch.Folder() + "other/", std::string(), true);
    Run();
    ASSERT_EQ(Manager->GeneratedCount(), 1u);
    EXPECT_FALSE(Manager->GeneratedCatalog(0).FileName.ends_with("p.tdc")) << Manager->GeneratedCatalog(0).FileName;
    EXPECT_TRUE(Bls->IsValid());
}

// The two kernels make different records of the same surface layer, and the same statistics. A
// particle's touchdowns are independent of every other particle's, so per particle the number of
// touchdowns within 8 m and beyond 8 m (out to the tracking distance of 30 m) are independent samples;
// their means differ between the catalogs by less than 4 standard errors of the difference,
// sqrt(s_a^2/N + s_b^2/N) with the sample variances s^2 of each catalog.
TEST_F(TBackwardLSModelTest, TheTableKernelGivesOtherRecordsWithTheSameStatistics)
{
    MakeScene();
    LSClassState().AvailableMemory = [] { return int64_t{1} << 32; };
    Bls->SetPrecalculatedRandom(true);
    TLSModel::CheckRandomTable();
    ASSERT_TRUE(LSClassState().Table.Exists());
    constexpr int32_t N = 3000;
    TCatalogSpecifier specifier = DefaultSpecifier(N, -20.0);
    specifier.TrackingDistance = 30.0;
    specifier.Zc = 0.5;
    specifier.Folder = Local();
    const auto generate = [&](bool precalculated) {
        Bls->SetPrecalculatedRandom(precalculated);
        TTouchdownGenerator generator(nullptr, nullptr);
        TCatalogSpecifier made;
        generator.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) { made = s; };
        EXPECT_EQ(generator.GenerateTouchdowns(specifier, 50), TTouchdownGenerator::Outcome::Completed);
        return made;
    };
    const TCatalogSpecifier table = generate(true);
    const TCatalogSpecifier drawn = generate(false);
    EXPECT_TRUE(table.FileName.ends_with("p.tdc")) << table.FileName;
    EXPECT_FALSE(drawn.FileName.ends_with("p.tdc")) << drawn.FileName;

    std::vector<TTouchdown> a, b;
    TCatalogSpecifier header;
    ASSERT_EQ(ReadCatalogFile(table.GetFileName(), header, &a), TCatalogFileStatus::Valid);
    ASSERT_EQ(ReadCatalogFile(drawn.GetFileName(), header, &b), TCatalogFileStatus::Valid);
    ASSERT_GT(a.size(), 500u);
    ASSERT_GT(b.size(), 500u);
    EXPECT_NE(a, b);

    struct Moments
    {
        double Mean = 0.0, Variance = 0.0;
    };
    // Per particle: the touchdowns nearer than 8 m (near) or not (far).
    const auto perParticle = [](const std::vector<TTouchdown>& records, bool nearField) {
        std::vector<double> counts(N, 0.0);
        for (const TTouchdown& r : records)
            if ((r.X < 8.0f) == nearField)
                counts[static_cast<std::size_t>(r.ParticleIndex)] += 1.0;
        Moments m;
        for (double c : counts)
            m.Mean += c / N;
        for (double c : counts)
            m.Variance += (c - m.Mean) * (c - m.Mean) / (N - 1);
        return m;
    };
    for (const bool nearField : {true, false}) {
        const Moments x = perParticle(a, nearField), y = perParticle(b, nearField);
        const double standardError = std::sqrt(x.Variance / N + y.Variance / N);
        EXPECT_GT(x.Mean, 0.1);
        EXPECT_LT(std::fabs(x.Mean - y.Mean), 4.0 * standardError)
            << (nearField ? "near" : "far") << ": " << x.Mean << " against " << y.Mean << ", SE " << standardError;
    }
    LSClassState().Table.Release();
}

// The ways a catalog listed in a trusted "list.dat" can be damaged on disc, with the reason its reading
// gives. Offsets: the touchdown count at 85, records of 16 bytes from 89, x at 4 within a record.
struct TDiscDamage
{
    const char* Name;
    void (*Apply)(std::string& bytes);
    const char* Reason;
};
const TDiscDamage DiscDamages[] = {
    {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 8); },
     "the file length does not fit its touchdown count (an interrupted or foreign file)."},
    {"a huge count",
     [](std::string& bytes) {
         const int32_t huge = 0x7fffffff;
         std::memcpy(bytes.data() + 85, &huge, 4);
     },
     "the file length does not fit its touchdown count (an interrupted or foreign file)."},
    {"a NaN record",
     [](std::string& bytes) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         std::memcpy(bytes.data() + 89 + 16 + 4, &nan, 4);
     },
     "a touchdown record is not valid."},
    // A valid catalog of other physics (L at 29) put under the listed name.
    {"another catalog under its name",
     [](std::string& bytes) {
         const double moLength = -20.0;
         std::memcpy(bytes.data() + 29, &moLength, 8);
     },
     "its header differs from its entry in the catalog list (another catalog under the listed name)."},
    {"records cut with the count lowered to match",
     [](std::string& bytes) {
         int32_t count = 0;
         std::memcpy(&count, bytes.data() + 85, 4);
         count -= 3;
         std::memcpy(bytes.data() + 85, &count, 4);
         bytes.resize(89 + 16 * static_cast<std::size_t>(count));
     },
     "its header differs from its entry in the catalog list (another catalog under the listed name)."},
};

// A catalog that "list.dat" names and trusts, damaged on disc: the step that reads it drops it from the
// list and the disc, says so in the simulation log with the file and the reason, and generates a new one
// in the same step, so the point gets its ratios.
TEST_F(TBackwardLSModelTest, AListedCatalogDamagedOnDiscIsDroppedAndReplacedInTheSameStep)
{
    MakeScene();
    Bls->SetParticleNumber(20);
    for (const TDiscDamage& damage : DiscDamages) {
        SCOPED_TRACE(damage.Name);
        const std::string path = PutCatalog(1.5, SomeRecords(12), "a.tdc");
        Manager.reset(); // writes "list.dat"
        std::string bytes = ReadFile(path);
        damage.Apply(bytes);
        WriteFile(path, bytes);
        Manager = std::make_unique<TCatalogManager>(Local(), std::string(), true);
        ASSERT_EQ(Manager->StoredCount(), 1u) << "the list is trusted without a look at the file";
        View.Log.clear();
        Project->Clock->PassEventsOn = true;
        Sensor->SetCalculated(false);
        Run();
        const std::string told = "\"" + path + "\" is not used: " + damage.Reason + " It was deleted.";
        EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), TCatalogManager::LogPrefix + told), 1);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_EQ(Manager->GeneratedCount(), 1u) << "a new catalog in the same step";
        ASSERT_EQ(Manager->StoredCount(), 1u);
        EXPECT_EQ(Manager->StoredCatalog(0).FileName, Manager->GeneratedCatalog(0).FileName);
        EXPECT_TRUE(Bls->IsValid());
        EXPECT_TRUE(Sensor->GetRecord(0)->Calculated);
        EXPECT_FALSE(Project->Clock->CancelStep);
        // The next case starts from an empty folder.
        Manager.reset();
        fs::remove_all(Local());
        fs::create_directories(Local());
        Manager = std::make_unique<TCatalogManager>(Local(), std::string(), true);
    }
}

// A damaged catalog of the extra catalog folder leaves its list but stays on disc; when no new catalog can
// be made either, the step fails, and the project's last error (which the output files repeat) names the
// model and the reason.
TEST_F(TBackwardLSModelTest, AStepThatStillFailsNamesTheModelAndTheReason)
{
    MakeScene();
    Bls->SetParticleNumber(20);
    const std::string disc = Scratch.Folder() + "disc/";
    fs::create_directories(disc);
    Bls->PrepareCatalogSpecifier(1.5);
    std::string bytes = CatalogBytes(Bls->Specifier, SomeRecords(12));
    DiscDamages[0].Apply(bytes);
    WriteFile(disc + "a.tdc", bytes);
    {
        // A list that names the catalog, as the manager writes it.
        TCatalogSpecifier listed = Bls->Specifier;
        listed.TouchdownCount = 12;
        listed.FileName = "a.tdc";
        std::vector<uint8_t> list = {'S', 1, 0, 0, 0, 'F', 'S'};
        listed.WriteHeader(list, true);
        list.push_back('F');
        WriteFile(disc + "list.dat", std::string(list.begin(), list.end()));
    }
    // The local folder is gone: nothing can be generated.
    Manager = std::make_unique<TCatalogManager>(Scratch.Folder() + "gone/", disc, true);
    ASSERT_EQ(Manager->DiscCount(), 1u);
    View.Log.clear();
    Project->Clock->PassEventsOn = true;
    Run();
    EXPECT_EQ(Manager->DiscCount(), 0u);
    EXPECT_TRUE(fs::exists(disc + "a.tdc")) << "the extra folder is only read";
    const std::string told = TCatalogManager::LogPrefix + "\"" + disc + "a.tdc\" is not used: " + DiscDamages[0].Reason;
    EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), told), 1);
    EXPECT_FALSE(Bls->IsValid());
    EXPECT_TRUE(Project->Clock->CancelForError);
    EXPECT_EQ(GetLastProjectErrorText(),
              "Backward LS Model: the touchdown catalog could not be generated (the catalog "
              "file cannot be created in " +
                  Scratch.Folder() + "gone/: No such file or directory).");
}

// Without stored catalogs a catalog is searched exactly; one the user kept from an earlier session that
// matches exactly serves, and stays.
TEST_F(TBackwardLSModelTest, OnlyCatalogsMadeInThisSessionAreDeleted)
{
    MakeScene();
    const std::string kept = PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "kept.tdc");
    Bls->SetUseCatalogs(false);
    Run();
    EXPECT_TRUE(Bls->IsValid());
    EXPECT_NEAR(Ratios()[0], 0.4, 1e-12);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(Manager->StoredCount(), 1u);
}

// A table made for another set of sources is remade for the sources of the run, which takes its ratios:
// the run's results are stored, not dropped.
TEST_F(TBackwardLSModelTest, ARecordSizedForOtherSourcesIsRemadeAndTakesTheRatios)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    for (const std::size_t stale : {0, 3}) {
        Sensor->GetRecord(0)->AreaSourceRatios.assign(stale, TGroupValues{});
        Sensor->GetRecord(0)->AreaSourceCount = static_cast<int32_t>(stale);
        Run();
        EXPECT_TRUE(Sensor->GetRecord(0)->Calculated) << stale;
        EXPECT_TRUE(Sensor->Calculated) << stale;
        ASSERT_EQ(Sensor->GetRecord(0)->AreaSourceRatios.size(), 1u) << stale;
        EXPECT_EQ(Sensor->GetRecord(0)->AreaSourceCount, 1) << stale;
        EXPECT_NEAR(Ratios()[0], 0.4, 1e-12) << stale;
    }
}

// A sensor placed before the source it sees has a table entry for the source as soon as the source is
// drawn: the source is in the list of enabled sources when it announces itself, before it joins the
// object list. Switching the source off and on, and deleting it, resize the table with the list.
TEST_F(TBackwardLSModelTest, ASensorPlacedBeforeItsSourceGetsATableEntryWhenTheSourceIsDrawn)
{
    Sensor = NewSensor(NewTower(TPoint{300, 300})->GetPlatform());
    ASSERT_NE(Sensor, nullptr);
    EXPECT_EQ(Sensor->GetRecord(0)->AreaSourceCount, 0);
    Project->SetDrawingColor(TProjectStream::ColorFromFile(Olive));
    Project->ColorMode = ColorClass::Source;
    Shape = new TRectangle(Project.get(), nullptr, 250, 320, 200, 280);
    const auto entries = [this] { return Sensor->GetRecord(0)->AreaSourceRatios.size(); };
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(Sensor->GetRecord(0)->AreaSourceCount, 1);
    auto* source = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().at(0));
    source->SetEnabled(false);
    EXPECT_EQ(entries(), 0u);
    source->SetEnabled(true);
    EXPECT_EQ(entries(), 1u);
    Project->DeleteObject(Shape, true);
    EXPECT_TRUE(TSourceColor::AllSources().empty());
    EXPECT_EQ(entries(), 0u);
}

TEST_F(TBackwardLSModelTest, TheThreadCountChangesNoRatio)
{
    MakeScene();
    std::vector<TTouchdown> records;
    for (int i = 0; i < 60000; ++i)
        records.emplace_back(1 + i % 100, 50.0f + static_cast<float>(i % 61), static_cast<float>(i % 41) - 20.0f,
                             0.05f + static_cast<float>(i % 13) * 0.1f);
    PutCatalog(1.5, records, "a.tdc");
    Run();
    const TGroupValues one = Ratios();
    EXPECT_GT(one[0], 0.0);
    Bls->Threads = 4;
    Run();
    EXPECT_EQ(Ratios(), one);
}

// A project with one sensor and one area source runs three steps headless; each step places the catalog.
TEST_F(TBackwardLSModelTest, AProjectRunsSeveralStepsHeadless)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    Project->Clock->PassEventsOn = false;
    for (int step = 0; step < 3; ++step) {
        Bls->SetRunState(TLSModel::FullRecalculation);
        Project->Clock->Step();
        EXPECT_TRUE(Bls->IsValid()) << "step " << step;
        EXPECT_NEAR(Ratios()[0], 0.4, 1e-12) << "step " << step;
    }
}

// A line sensor from (280, 300) to (380, 300) with 10 points at 1.5 m: they lie at x = 285, 295, ..., 375.
// A touchdown 80 m upwind lands on x - 80.5 rounded, inside the source (200..249) for x = 285..325: 5 of
// the 10 points see the ratio 0.4 of the point sensor, the others none. All at one height, one wind speed:
// the path's ratio is the plain mean 0.4 * 5 / 10 = 0.2.
TEST_F(TBackwardLSModelTest, AHeadlessRunGivesALineSensorThePathAverageOfItsPoints)
{
    MakeScene();
    auto* line = new TLaser(Project.get(), 1, TPoint{280, 300}, TPoint{380, 300});
    TLinePlatform* platform = line->GetPlatform();
    platform->SetLocationCount(10);
    platform->SetStartHeightInUnits(1.5);
    platform->SetEndHeightInUnits(1.5);
    auto* pathSensor = dynamic_cast<TLSConcentrationSensor*>(platform->GetSensor(0));
    ASSERT_NE(pathSensor, nullptr);
    ASSERT_EQ(pathSensor->GetRecordCount(), 10);
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    Project->Clock->PassEventsOn = false;
    Bls->SetRunState(TLSModel::FullRecalculation);
    Project->Clock->Step();
    EXPECT_TRUE(Bls->IsValid());
    EXPECT_TRUE(pathSensor->Calculated);
    EXPECT_NEAR(Ratios(pathSensor)[0], 0.2, 1e-12);
    EXPECT_NEAR(Ratios()[0], 0.4, 1e-12) << "the point sensor beside it";
}

// A source switched off or on changes the list that indexes every ratio table: everything is placed
// again. A sensor moved up has only its own results out of date.
TEST_F(TBackwardLSModelTest, ChangedSourcesAndSensorsMakeTheirResultsOutOfDate)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    PutCatalog(2.0, {{1, 80.0f, 0.0f, 0.25f}}, "b.tdc");
    Run();
    ASSERT_TRUE(Bls->IsValid());
    Sensor->SetHeightInUnits(2.0);
    EXPECT_FALSE(Sensor->Calculated);
    EXPECT_FALSE(Bls->IsValid());
    Bls->Calculate(0.0f);
    EXPECT_TRUE(Bls->IsValid());
    EXPECT_NEAR(Ratios()[0], 0.8, 1e-12);
    // A second source keeps the model on the map when the first is switched off.
    Project->SetDrawingColor(TProjectStream::ColorFromFile(0x008000));
    new TRectangle(Project.get(), nullptr, 450, 320, 400, 280);
    CurrentEventPump().ProcessMessages();
    Bls->Calculate(0.0f);
    ASSERT_TRUE(Bls->IsValid());
    auto* source = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().at(0));
    source->SetEnabled(false);
    CurrentEventPump().ProcessMessages();
    ASSERT_EQ(Concentration().BackwardModel, Bls);
    EXPECT_EQ(Bls->RecalculationState, TLSModel::FullRecalculation);
    EXPECT_FALSE(Bls->IsValid());
    EXPECT_FALSE(Sensor->Calculated);
}

// Each period brings its own wind: the surface layer recalculated for new data makes every sensor's
// ratios out of date, so the touchdowns are laid out again in the new direction. The touchdown (80, 0)
// lies in the source (200..249 x 280..319) with the wind from 270 degrees; from 0 degrees it lands
// 80 m north of the sensor, on (300 - 0.5, 220 - 0.5) rounded, outside it, and the ratio is 0.
TEST_F(TBackwardLSModelTest, AWindFromANewDirectionLaysTheTouchdownsOutAgain)
{
    MakeScene();
    PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}}, "a.tdc");
    Run();
    ASSERT_TRUE(Bls->IsValid());
    ASSERT_GT(Ratios()[0], 0.0);
    // The next step: new data make the surface layer invalid until it has been recalculated.
    Model().SetValid(false);
    Wind(0.0, 0.4, 100000.0);
    EXPECT_EQ(Bls->RecalculationState, TLSModel::FullRecalculation);
    EXPECT_FALSE(Sensor->Calculated);
    Bls->Calculate(0.0f);
    ASSERT_TRUE(Bls->IsValid());
    EXPECT_EQ(Ratios()[0], 0.0);
}

// ---- Touchdowns on the map ----------------------------------------------------------------------------

// With the wind from 270 degrees (theta = pi) a touchdown (x, y) for the point at (300, 300) lands on
//   px = RoundHalfAway(300 - x - 0.5),  py = RoundHalfAway(300 + x sin(pi) + y - 0.5)  (sin(pi) ~ 1e-16):
// (80, 0) on (220, 300) inside the olive source (200..249 x 280..319), (45, 5) on (255, 305) on the base
// map (off the grid's silver lines every 20 px), (150, 0) on (150, 300), where a location label's marker
// (146..154 x 296..304) lies.
class TTouchdownDrawingTest : public TBackwardLSModelTest
{
protected:
    static constexpr QRgb Red = TTouchdownDisplay::ReceivedColor;
    static constexpr QRgb Grey = TTouchdownDisplay::OtherColor;

    void SetUpScene(bool ticked)
    {
        MakeScene();
        new TLocationLabel(Project.get(), TPoint{150, 300});
        PutCatalog(1.5, {{1, 80.0f, 0.0f, 0.5f}, {2, 45.0f, 5.0f, 0.5f}, {3, 150.0f, 0.0f, 0.5f}}, "a.tdc");
        View.SetMenuItemChecked("VTDMI", ticked);
        CurrentEventPump().ProcessMessages();
        Project->RedrawMap();
        Before = Project->MapBitmap.copy();
    }
    QImage Before;
};

TEST_F(TTouchdownDrawingTest, ARunShowsTouchdownsRedInASourceAndGreyOutsideButNoneUnderAnObject)
{
    SetUpScene(true);
    ASSERT_NE(Before.pixel(220, 300), Red);
    ASSERT_NE(Before.pixel(255, 305), Grey);
    Run();
    ASSERT_TRUE(Bls->IsValid());
    const QImage& after = Project->MapBitmap;
    EXPECT_EQ(after.pixel(220, 300), Red);
    EXPECT_EQ(after.pixel(255, 305), Grey);
    EXPECT_EQ(after.pixel(150, 300), Before.pixel(150, 300)) << "the label covers it";
    EXPECT_EQ(after.pixel(221, 300), Before.pixel(221, 300));
    const QImage shown = Project->ComposeScreen();
    EXPECT_EQ(shown.pixel(220, 300), Red) << "the window shows it too";
    EXPECT_EQ(shown.pixel(255, 305), Grey);
    EXPECT_NEAR(Ratios()[0], 0.4, 1e-12) << "drawing changes no result";
}

TEST_F(TTouchdownDrawingTest, AnUntickedItemShowsNoTouchdown)
{
    SetUpScene(false);
    Run();
    ASSERT_TRUE(Bls->IsValid());
    EXPECT_EQ(Project->MapBitmap, Before);
    EXPECT_EQ(Project->ComposeScreen().pixel(220, 300), Before.pixel(220, 300));
}

// At zoom 1.5 the window shows map pixel (220, 300) at (330, 450) and (255, 305) at (RoundHalfAway(382.5),
// RoundHalfAway(457.5)) = (383, 458): only that window pixel takes the colour; the bitmap, which holds the
// map unzoomed, keeps its own.
TEST_F(TTouchdownDrawingTest, AtAnotherZoomOnlyTheWindowShowsTheZoomedPoint)
{
    SetUpScene(true);
    Project->SetZoom(1.5f);
    Before = Project->MapBitmap.copy();
    Run();
    ASSERT_TRUE(Bls->IsValid());
    EXPECT_EQ(Project->MapBitmap, Before);
    const QImage shown = Project->ComposeScreen();
    EXPECT_EQ(shown.pixel(330, 450), Red);
    EXPECT_EQ(shown.pixel(383, 458), Grey);
    EXPECT_EQ(shown.pixel(331, 451), Before.pixel(220, 300)) << "the rest of the map pixel's block is the map";
}

// While a catalog is generated for the point, its touchdowns are shown batch by batch, laid out as they
// will be placed; the batches reach the window's hook after the model drew them.
TEST_F(TTouchdownDrawingTest, TouchdownsShowWhileTheirCatalogIsGenerated)
{
    MakeScene();
    View.SetMenuItemChecked("VTDMI", true);
    Bls->SetParticleNumber(20);
    CurrentEventPump().ProcessMessages();
    Project->RedrawMap();
    Before = Project->MapBitmap.copy();
    QImage seen;
    Manager->TouchdownsGenerated = [&](TMapObject*, std::span<const TTouchdown>, int32_t) {
        seen = Project->MapBitmap.copy();
    };
    Run();
    ASSERT_EQ(Manager->GeneratedCount(), 1u);
    ASSERT_FALSE(seen.isNull()) << "the window's hook still hears the batches";
    int marked = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixel(x, y) != Before.pixel(x, y)) {
                EXPECT_TRUE(seen.pixel(x, y) == Red || seen.pixel(x, y) == Grey) << x << ", " << y;
                ++marked;
            }
    EXPECT_GT(marked, 0);
}

} // namespace
} // namespace vortisan::test

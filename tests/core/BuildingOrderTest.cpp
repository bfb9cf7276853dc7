// A project gives the same emission rates whatever the order its objects were made in: sensors placed
// before or after the area and point sources they see, a source joining, switched off and on, or deleted
// between two runs. Each state is compared with the same project saved and opened again, which builds
// every ratio table afresh from the file. A step whose solution is refused, or whose fit leaves a reading
// far off, says so in the simulation log.
#include "devices/DeviceFixtures.h"
#include "dispersion/CatalogFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TLSConcentrationSensor.h"
#include "shapes/KeyColours.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <numbers>

namespace vortisan::test {
namespace {

// The rates of every source after a run, by name, and the engine's solution status of the tracer.
struct TRates
{
    std::map<std::string, double> Rates;
    uint8_t Status = 0;
    std::string Refusal; // why the engine refused the solution, if it did
};

class BuildingOrderTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        std::filesystem::create_directories(Scratch.Path / "local");
        Manager = std::make_unique<TCatalogManager>(Scratch.Folder() + "local/", std::string(), true);
        Project->SetRandomSeed(20260101);
        // 1 m per pixel; a westerly wind of u* 0.4 m/s in neutral air, as the user gives it.
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(20);
        Project->MapGrid->SetGridSpacing(20.0);
        TMOSurfaceLayerModel& wind = Wind();
        wind.SetDirection(1.5 * std::numbers::pi);
        wind.SetUStar(0.4);
        wind.SetMOLength(100000.0);
        wind.Calculate(0.0f);
        MakeInput(WriteFile("periods.dat", "1\n"), 1);
    }
    void TearDown() override
    {
        DeviceFixture::TearDown();
        Manager.reset();
    }
    TMOSurfaceLayerModel& Wind() const { return *Project->Atmosphere->SurfaceLayerModel; }
    TConcentrationField& Field() const { return *Project->Atmosphere->ConcentrationField; }

    // A measuring LS sensor of the generic tracer at 1.5 m on a tower of its own, measuring c kg/m^3.
    void Sensor(TPoint at, double c)
    {
        auto* tower = new TInstrumentTower(Project.get(), at);
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 0));
        ASSERT_NE(sensor, nullptr);
        sensor->SetHeight(1.5);
        sensor->SetConcentration(0, c);
    }
    // An area source of unknown rate drawn as a 50 m x 40 m rectangle of the key colour; its name.
    std::string Area(uint32_t colour, int left, int top)
    {
        Project->SetDrawingColor(TProjectStream::ColorFromFile(colour));
        Project->ColorMode = ColorClass::Source;
        const auto* shape = new TRectangle(Project.get(), nullptr, left + 50, top + 40, left, top);
        for (TMapObject* object : TSourceColor::AllSources())
            if (auto* source = dynamic_cast<TSourceColor*>(object); source->GetShapes().front() == shape) {
                source->SetGivenMode(1);
                return source->Name;
            }
        ADD_FAILURE() << "no area source for the shape";
        return {};
    }
    // A point source of unknown rate at the sensors' height; its name.
    std::string Point(TPoint at)
    {
        auto* source = new TPointSource(Project.get(), at, 1);
        source->SetHeight(1.5);
        return source->Name;
    }
    static TMapObject* Named(const std::string& name)
    {
        for (TMapObject* object : MapObjectList().Items())
            if (object->Name == name)
                return object;
        return nullptr;
    }
    static void Enable(const std::string& name, bool on)
    {
        TMapObject* object = Named(name);
        ASSERT_NE(object, nullptr) << name;
        object->SetEnabled(on);
    }

    // One period. The backward model finds its catalog for 1.5 m: in each of the ten groups of 100
    // particles one touchdown (particle 10g + 1, w0 = 0.5) 60 + 3g m upwind of a sensor, and in group 9 one
    // more (particle 95, w0 = 0.25) 90 m upwind and 5 m aside, all inside a source drawn 50 to 100 m west of
    // the sensor. Each touchdown adds 2 G / N = 0.2 times 1 / w0: 0.4 in groups 0 to 8, 0.4 + 0.8 = 1.2 in
    // group 9, a mean ratio of 0.48.
    TRates RunAndRead()
    {
        if (auto* bls = dynamic_cast<TBackwardLSModel*>(Field().BackwardModel)) {
            bls->SetParticleNumber(100);
            if (Manager->StoredCount() == 0) {
                bls->PrepareCatalogSpecifier(1.5);
                std::vector<TTouchdown> records;
                for (int g = 0; g < 10; ++g)
                    records.emplace_back(10 * g + 1, 60.0f + 3.0f * static_cast<float>(g), 0.0f, 0.5f);
                records.emplace_back(95, 90.0f, 5.0f, 0.25f);
                vortisan::test::WriteFile(Scratch.Folder() + "local/a.tdc", CatalogBytes(bls->Specifier, records));
                Manager->ScanCatalogFolders();
            }
        }
        if (auto* fls = dynamic_cast<TForwardLSModel*>(Field().ForwardModel)) {
            fls->SetParticleNumber(3000);
            fls->SetHalfBoxWidth(2.0);
            fls->SetHalfBoxHeight(0.2);
        }
        Run();
        EXPECT_EQ(Steps(), 1);
        TRates rates;
        for (TMapObject* object : MapObjectList().Items()) {
            if (const auto* area = dynamic_cast<const TSourceColor*>(object))
                rates.Rates[area->Name] = area->GetEmissionRate(0);
            if (const auto* point = dynamic_cast<const TPointSource*>(object))
                rates.Rates[point->Name] = point->GetEmissionRate(0);
        }
        if (const auto* engine = dynamic_cast<const TLSAlgebraEngine*>(Field().AlgebraEngine)) {
            rates.Status = engine->GetSolutionState(0);
            rates.Refusal = engine->NoResultsReason();
        }
        return rates;
    }
    // The same project written to a file, opened and run.
    TRates SavedAndReopened(const std::string& name)
    {
        const std::string path = PathOf(name);
        EXPECT_TRUE(SaveProjectFile(*Project, path));
        std::string error;
        // The old project and its objects go before the file's are read.
        Project.reset();
        Project = OpenProjectFile(path, &error);
        EXPECT_NE(Project, nullptr) << error;
        if (Project == nullptr)
            return {};
        Project->ProjectStatus->SimulationReady = true;
        return RunAndRead();
    }
    // Runs the project as it stands and compares it with itself saved and reopened, which carries on from
    // there.
    TRates Checked(const std::string& stage)
    {
        const TRates built = RunAndRead();
        const TRates reopened = SavedAndReopened(stage + ".vsx");
        EXPECT_EQ(built.Status, TLSAlgebraEngine::Solved) << stage << ": " << built.Refusal;
        EXPECT_EQ(reopened.Status, built.Status) << stage << ": " << reopened.Refusal;
        EXPECT_EQ(reopened.Rates.size(), built.Rates.size()) << stage;
        for (const auto& [name, rate] : built.Rates) {
            const auto found = reopened.Rates.find(name);
            EXPECT_NE(found, reopened.Rates.end()) << stage << ": " << name;
            EXPECT_DOUBLE_EQ(found != reopened.Rates.end() ? found->second : -1.0, rate) << stage << ": " << name;
        }
        // At rest again, as the user leaves it to change it.
        if (Project != nullptr)
            Project->RewindSimulation();
        return built;
    }

    TScratchFolder Scratch;
    std::unique_ptr<TCatalogManager> Manager;
};

class AreaSourceOrderTest : public BuildingOrderTest, public ::testing::WithParamInterface<bool>
{};

// One unknown area source 50..100 m west of a sensor measuring 1e-6 kg/m^3: C = Q R / U with the mean
// ratio R = 0.48 (see RunAndRead) and U the wind speed at the sensor's 1.5 m, so Q = 1e-6 U / 0.48,
// whether the source is drawn before the sensor is placed or after.
TEST_P(AreaSourceOrderTest, AnAreaSourceDrawnBeforeOrAfterItsSensorGetsItsRate)
{
    const bool sourceFirst = GetParam();
    if (sourceFirst)
        Area(Olive, 200, 280);
    Sensor(TPoint{300, 300}, 1e-6);
    if (!sourceFirst)
        Area(Olive, 200, 280);
    const TRates rates = Checked("one source");
    const double u = Wind().GetWindSpeed(1.5);
    ASSERT_GT(u, 0.0);
    EXPECT_NEAR(rates.Rates.at("Olive Area Source"), 1e-6 * u / 0.48, 1e-12 * u);
}

INSTANTIATE_TEST_SUITE_P(SourceFirstOrLast, AreaSourceOrderTest, ::testing::Bool());

// Two sensors 100 m apart, each downwind of its own source: each equation holds one source, so each rate
// is that of the single-source case with its sensor's concentration. The second source joins after a
// run, is switched off (its sensor then sees nothing it can be asked about), on again, and the first is
// deleted.
TEST_F(BuildingOrderTest, AreaSourcesJoiningSwitchedAndDeletedBetweenRunsGiveTheRatesOfTheSavedProject)
{
    Sensor(TPoint{300, 300}, 1e-6);
    Sensor(TPoint{300, 400}, 2e-6);
    const std::string olive = Area(Olive, 200, 280);
    Checked("olive");
    const std::string green = Area(Green, 200, 380);
    const TRates both = Checked("olive and green");
    const double u = Wind().GetWindSpeed(1.5);
    EXPECT_NEAR(both.Rates.at(olive), 1e-6 * u / 0.48, 1e-12 * u);
    EXPECT_NEAR(both.Rates.at(green), 2e-6 * u / 0.48, 1e-12 * u);
    Enable(green, false);
    Checked("green off");
    Enable(green, true);
    Checked("green on again");
    auto* oliveSource = dynamic_cast<TSourceColor*>(Named(olive));
    ASSERT_NE(oliveSource, nullptr);
    const std::vector<TMapShape*> shapes = oliveSource->GetShapes();
    for (TMapShape* shape : shapes)
        Project->DeleteObject(shape, true);
    ASSERT_EQ(Named(olive), nullptr);
    const TRates left = Checked("olive deleted");
    EXPECT_NEAR(left.Rates.at(green), 2e-6 * u / 0.48, 1e-12 * u);
}

class PointSourceOrderTest : public BuildingOrderTest, public ::testing::WithParamInterface<bool>
{};

// The forward model's ratios come from particles; the rate is whatever the sensor's concentration over
// their mean gives, and the same for a source placed before or after its sensor, joining, switched and
// deleted.
TEST_P(PointSourceOrderTest, PointSourcesPlacedBeforeOrAfterTheirSensorsGiveTheRatesOfTheSavedProject)
{
    const bool sourceFirst = GetParam();
    std::string first;
    if (sourceFirst)
        first = Point(TPoint{270, 302});
    Sensor(TPoint{300, 300}, 1e-6);
    Sensor(TPoint{300, 330}, 2e-6);
    if (!sourceFirst)
        first = Point(TPoint{270, 302});
    Checked("first source");
    const std::string second = Point(TPoint{270, 332});
    Checked("second source");
    Enable(second, false);
    Checked("second off");
    Enable(second, true);
    Checked("second on again");
    ASSERT_NE(Named(first), nullptr);
    Project->DeleteObject(Named(first), true);
    ASSERT_EQ(Named(first), nullptr);
    Checked("first deleted");
}

INSTANTIATE_TEST_SUITE_P(SourceFirstOrLast, PointSourceOrderTest, ::testing::Bool());

// A source drawn downwind of the only sensor, where no touchdown lands: no solution, and the step's line
// in the simulation log says why, naming the source.
TEST_F(BuildingOrderTest, AStepWhoseSolutionIsRefusedSaysWhyInTheSimulationLog)
{
    Sensor(TPoint{300, 300}, 1e-6);
    Area(Olive, 350, 280);
    const TRates rates = RunAndRead();
    EXPECT_EQ(rates.Status, TLSAlgebraEngine::Inconsistent);
    EXPECT_TRUE(LogHas("Step 1 produced no results: Algebra Engine has no valid results. Tracer solution is "
                       "inconsistent; Olive Area Source was not intercepted by any Tracer sensors."));
}

// The site of a new project, whose background is given as 0: a sensor west of the area source (its
// touchdowns land 60 to 90 m further west, outside it) reading 1.2e-6 kg/m^3, and one downwind reading
// 1.39e-6 with the mean ratio 0.48 (see RunAndRead). The fit takes the rate from the downwind sensor alone,
// Q = 1.39e-6 U / 0.48, and leaves the upwind reading 1.2e-6 kg/m^3 = 1200 ug/m^3 above it, where only the
// reading's own 3 % could explain a difference: the rate stands, and the step's line in the simulation log
// names the sensor and the misfit.
TEST_F(BuildingOrderTest, AStepWhoseFitLeavesAReadingFarOffSaysSoInTheSimulationLog)
{
    Sensor(TPoint{100, 300}, 1.2e-6);
    Sensor(TPoint{300, 300}, 1.39e-6);
    const std::string olive = Area(Olive, 200, 280);
    const TRates rates = RunAndRead();
    ASSERT_EQ(rates.Status, TLSAlgebraEngine::Solved) << rates.Refusal;
    const double u = Wind().GetWindSpeed(1.5);
    EXPECT_NEAR(rates.Rates.at(olive), 1.39e-6 * u / 0.48, 1e-12 * u);
    const std::string line = "Tracer system is over-determined; least-squares solution; Concentration Sensor 1 reads "
                             "1.20e3 ug/m^3 above the fit, far outside the models' scatter: the given background or "
                             "that sensor does not fit.";
    EXPECT_TRUE(LogHas("Algebra Engine: " + line)) << ::testing::PrintToString(View.Log);
    // The status window's line after the run says the same.
    const auto* engine = dynamic_cast<const TLSAlgebraEngine*>(Field().AlgebraEngine);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->TracerMessage(0), line);
}

} // namespace
} // namespace vortisan::test

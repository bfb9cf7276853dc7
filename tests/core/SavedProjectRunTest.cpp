// A saved project that is opened and run gives the same numbers every time: the seed of its random streams
// is saved with it, and the forward model's particles come from streams of that seed whatever the number
// of threads they run on.
#include "devices/DeviceFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <sstream>

namespace vortisan::test {
namespace {

constexpr int SavedRunCH4 = 1;

class SavedProjectRunTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Every project made or opened takes another seed, as it would from the clock.
        TProject::SetSeedSource([this] { return NextSeed++; });
    }
    void TearDown() override
    {
        TProject::SetSeedSource({});
        DeviceFixture::TearDown();
    }

    // Three periods of a westerly wind; a point source of CH4 (1 kg/s at 1 m) 30 m west of an LS
    // concentration sensor at 1 m in Unknown mode, whose prediction and its spread over the particle
    // groups the logger writes.
    void BuildProject()
    {
        Project->SetRandomSeed(20261215);
        Project->MapGrid->SetDistanceUnit(1); // m
        Project->MapGrid->SetGridSpacingPixels(20);
        Project->MapGrid->SetGridSpacing(20.0); // 1 m per pixel
        TMOSurfaceLayerModel& wind = *Project->Atmosphere->SurfaceLayerModel;
        wind.SetDirection(1.5 * std::numbers::pi); // from the west
        wind.SetUStar(0.3);
        auto* input = MakeInput(WriteFile("periods.dat", "1\n2\n3\n"), 1);

        auto* tower = new TInstrumentTower(Project.get(), TPoint{330, 300});
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 1));
        ASSERT_NE(sensor, nullptr);
        sensor->SetHeight(1.0);
        sensor->AddSpecies(SavedRunCH4, 1, 0.0, 4); // ug/m^3
        auto* source = new TPointSource(Project.get(), TPoint{300, 302}, 0);
        source->SetHeight(1.0);
        source->AddTracer(SavedRunCH4, 4, 1, 1.0); // kg/s
        auto* background =
            dynamic_cast<TBGConcentrationSensor*>(Project->Atmosphere->ConcentrationField->BackgroundSensor);
        ASSERT_NE(background, nullptr);
        background->AddSpecies(SavedRunCH4, 1, false, 0.0, 4);
        auto* forward = dynamic_cast<TForwardLSModel*>(Project->Atmosphere->ConcentrationField->ForwardModel);
        ASSERT_NE(forward, nullptr);
        forward->SetParticleNumber(3000);
        forward->SetHalfBoxWidth(2.0);
        forward->SetHalfBoxHeight(0.2);

        std::vector<TDataChannel*> columns{input->GetDataBus().GetChannel(0)};
        for (TDataChannel* channel : sensor->GetDataBus().GetChannels())
            if (channel->Label.starts_with("CH4 Concentration (") || channel->Label == "CH4 Standard Deviation")
                columns.push_back(channel);
        ASSERT_EQ(columns.size(), 3u);
        MakeLogger(PathOf("out.dat"), columns);
    }

    // What a run leaves: the output file's bytes and the sensor's forward ratios per group (s/m^3), in
    // full precision.
    struct TRunResult
    {
        std::string Output;
        std::vector<TGroupValues> Ratios;
    };
    // Opens the saved project and runs it on the threads.
    TRunResult OpenAndRun(const std::string& path, int threads)
    {
        TRunResult result;
        Project.reset();
        std::string error;
        Project = OpenProjectFile(path, &error);
        EXPECT_NE(Project, nullptr) << error;
        if (Project == nullptr || !Project->LoadOK)
            return result;
        Project->ProjectStatus->SimulationReady = true;
        auto* forward = dynamic_cast<TForwardLSModel*>(Project->Atmosphere->ConcentrationField->ForwardModel);
        EXPECT_NE(forward, nullptr);
        if (forward != nullptr)
            forward->ThreadCount = threads;
        Run();
        EXPECT_EQ(Steps(), 3);
        for (TMapObject* object : MapObjectList().Items())
            if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object); sensor != nullptr)
                result.Ratios = sensor->GetRecord(0)->PointSourceRatios;
        Project.reset(); // the logger closes its file
        result.Output = ReadFile(PathOf("out.dat"));
        std::remove(PathOf("out.dat").c_str());
        return result;
    }

    // The concentrations of the step lines, which follow the line of column numbers.
    static std::vector<double> Concentrations(const std::string& output)
    {
        std::vector<double> values;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line) && line.rfind("1 2 3", 0) != 0) {
        }
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            double period = 0.0, concentration = 0.0, deviation = 0.0;
            std::string rest;
            if (fields >> period >> concentration >> deviation && !(fields >> rest))
                values.push_back(concentration);
        }
        return values;
    }

    uint32_t NextSeed = 1000;
};

TEST_F(SavedProjectRunTest, ASavedProjectGivesTheSameOutputBytesEachTimeItIsOpenedAndRunOnAnyThreads)
{
    BuildProject();
    const uint32_t seed = Project->GetRandomSeed();
    const std::string path = PathOf("forward.vsx");
    ASSERT_TRUE(SaveProjectFile(*Project, path));

    const TRunResult first = OpenAndRun(path, 1);
    const TRunResult second = OpenAndRun(path, 8);
    const TRunResult third = OpenAndRun(path, 0);
    EXPECT_EQ(Project, nullptr);
    ASSERT_FALSE(first.Output.empty());
    EXPECT_TRUE(first.Output == second.Output) << first.Output << "\n---\n" << second.Output;
    EXPECT_TRUE(first.Output == third.Output);
    const std::vector<double> concentrations = Concentrations(first.Output);
    ASSERT_EQ(concentrations.size(), 3u) << first.Output;
    EXPECT_GT(concentrations[0], 0.0) << first.Output;
    ASSERT_EQ(first.Ratios.size(), 1u);
    EXPECT_GT(first.Ratios[0][9], 0.0) << "the last group has its particles";
    EXPECT_EQ(first.Ratios, second.Ratios);
    EXPECT_EQ(first.Ratios, third.Ratios);

    // The opened project runs with the saved seed, not with the ones its openings took.
    Project = OpenProjectFile(path);
    ASSERT_NE(Project, nullptr);
    EXPECT_EQ(Project->GetRandomSeed(), seed);
    EXPECT_EQ(NextSeed, 1004u) << "each opening took a seed of its own, which the saved one replaced";
}

} // namespace
} // namespace vortisan::test

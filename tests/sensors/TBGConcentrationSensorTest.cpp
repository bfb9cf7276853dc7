/*
 * Checks that the background concentration sensor keeps its species list in step with the LS
 * sensors and the emitting sources, and that its values, modes and records hold up. The tests work
 * on the sensor the project's concentration field already owns, reached through Background(), and
 * change other objects around it. Those changes reach the background through the project's change
 * notices, so the tests read it straight after each step. Species 0 is what it falls back to when
 * nobody uses a gas.
 */
#include "SensorFixtures.h"

#include "devices/TDataLogger.h"
#include "dispersion/TPointSource.h"
#include "project/TracerIndices.h"

using namespace vortisan::test;

namespace {

class TBGConcentrationSensorTest : public SensorFixture
{};

// Walks the indices upward, so expected lists must be written in ascending tracer order, as {CH4,
// CO2, N2O} is.
std::vector<int> Measured(const TConcentrationSensor& sensor)
{
    std::vector<int> species;
    for (int i = 0; i < TracerCount; ++i)
        if (sensor.MeasuresSpecies(i))
            species.push_back(i);
    return species;
}

TEST_F(TBGConcentrationSensorTest, FollowsTheSpeciesOfTheLSSensorsAndTheSources)
{
    TBGConcentrationSensor& background = Background();
    EXPECT_EQ(Measured(background), std::vector<int>{0});

    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    sensor->AddSpecies(CH4, 1, 0.0, 4);
    EXPECT_EQ(Measured(background), std::vector<int>{CH4}) << "the tracer is used by nobody now";

    auto* area = new TTestEmitter(Project.get(), TKind::SourceColor, {CO2});
    EXPECT_EQ(Measured(background), (std::vector<int>{CH4, CO2}));
    // This emitter starts with no species, so N2O can reach the background only through the change
    // that SetEmits raises, not through the emitter's arrival.
    auto* point = new TTestEmitter(Project.get(), TKind::PointSource, {});
    point->SetEmits(N2O, true);
    EXPECT_EQ(Measured(background), (std::vector<int>{CH4, CO2, N2O}));
    auto* group = new TTestEmitter(Project.get(), TKind::PointSourceGroup, {});
    // Erasing straight from the set raises no change. The group never emitted N2O, but its
    // SetEmits call still raises one, and the recount that follows finds N2O gone from the point
    // source too.
    point->Species.erase(N2O);
    group->SetEmits(N2O, false); // a group's change makes the background count again
    EXPECT_EQ(Measured(background), (std::vector<int>{CH4, CO2}));

    Delete(area);
    EXPECT_EQ(Measured(background), std::vector<int>{CH4});
    sensor->RemoveSpecies(CH4);
    EXPECT_EQ(Measured(background), std::vector<int>{0}) << "the background always measures something";
    // The background's own fallback to species 0 does not count as a use, or the count would be 1
    // here.
    EXPECT_EQ(CountSpeciesUsers(0), 0) << "the LS sensor measures nothing now";
}

// Without a pressure sensor the field estimates p(z) = 101325 exp(-z / H), H = 8.314 * 288.15 /
// (0.028964 * 9.806) = 8434.87 m; at 10 m p = 101204.94 Pa. 2 ppmv CH4 at 20 C there:
// 2e-6 * 101204.94 * 16.0431 / (1000 * 8.314 * 293.15) = 1.332355e-6 kg/m^3; at 0 C 1.429910e-6.
TEST_F(TBGConcentrationSensorTest, ARealPointSourceBringsItsGas)
{
    auto* source = new TPointSource(Project.get(), TPoint{200, 200}, 0);
    source->AddTracer(N2O, 1, 1, 1.0);
    EXPECT_TRUE(Background().MeasuresSpecies(N2O));
    source->RemoveTracer(N2O);
    EXPECT_FALSE(Background().MeasuresSpecies(N2O));
    Delete(source);
    EXPECT_EQ(Measured(Background()), std::vector<int>{0});
}

TEST_F(TBGConcentrationSensorTest, AGasInPpmvConvertsAtTheHeightTheCallerGives)
{
    TBGConcentrationSensor& background = Background();
    // The third argument is the unknown flag: false makes 2.0 a given value.
    background.AddSpecies(CH4, ConcentrationUnit::Ppmv, false, 2.0, 4);
    EXPECT_DOUBLE_EQ(background.GivenPpmv[CH4], 2.0);
    EXPECT_NEAR(background.GetBackgroundConcentration(CH4, 10.0), 1.332355e-6, 1e-12);
    // Only the air temperature changes between the two reads, so the conversion has to happen at
    // the call. Colder air is denser: 1.332355e-6 * 293.15 / 273.15 = 1.429910e-6.
    Temperature().AirTemperature = 0.0;
    EXPECT_NEAR(background.GetBackgroundConcentration(CH4, 10.0), 1.429910e-6, 1e-12);
}

TEST_F(TBGConcentrationSensorTest, AnUnknownGasDeliversNothingUntilTheEngineSolvesIt)
{
    TBGConcentrationSensor& background = Background();
    background.SetSpeciesUnknown(0, true);
    // The background has no height channel in front, so species i has its concentration at 4 * i,
    // one lower than on an LS sensor. The same channel object is used in both modes below.
    TDataChannel* channel = background.GetDataBus().GetChannel(0);
    EXPECT_TRUE(channel->IsCalculated());
    EXPECT_EQ(background.GetChannelText(channel, nullptr), "-9999");
    EXPECT_FALSE(background.WriteChannel(channel, "5"));
    background.SetSpeciesUnknown(0, false);
    EXPECT_TRUE(background.WriteChannel(channel, "5"));
    EXPECT_DOUBLE_EQ(background.GetDisplayConcentration(0), 5.0);
}

TEST_F(TBGConcentrationSensorTest, SurvivesSaveAndOpenByteForByte)
{
    TBGConcentrationSensor& background = Background();
    background.AddSpecies(CO2, 1, true, 0.0, 4);
    const std::string bytes = Save(background);
    bool loadOK = false;
    auto* copy = Load<TBGConcentrationSensor>(bytes, loadOK);
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(copy->IsSpeciesUnknown(CO2));
    const std::string again = Save(*copy);
    // Finds the offset of the first difference, which says more on failure than two binary
    // strings. The sizes are compared as well, because the loop also stops when one record is
    // merely the beginning of the other.
    std::size_t at = 0;
    while (at < bytes.size() && at < again.size() && bytes[at] == again[at])
        ++at;
    EXPECT_EQ(again.size(), bytes.size());
    EXPECT_EQ(at, bytes.size()) << "the first byte that differs";
    Delete(copy);
}

// A background made measured solves nothing more: the data logger's columns that took its solved values
// go, as they did, and the user is told which ones, by the logger's name and the column's.
TEST_F(TBGConcentrationSensorTest, MadeMeasuredItNamesTheInputsThatLostItsSolvedValues)
{
    TBGConcentrationSensor& background = Background();
    background.AddSpecies(CH4, 1, true, 0.0, 4);
    auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
    logger->InsertColumn(0)->ConnectFrom(background.GetDataBus().GetChannel(4 * CH4));
    logger->InsertColumn(1)->ConnectFrom(background.GetDataBus().GetChannel(4 * CH4 + 1));
    ASSERT_EQ(logger->ChannelCount, 2);
    Prompts.Clear();
    background.SetSpeciesUnknown(CH4, false);
    EXPECT_EQ(logger->ChannelCount, 0) << "the columns without a source go";
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    // Both columns are listed in one prompt, under the numbers they had before they were removed.
    EXPECT_EQ(Prompts.Messages()[0].Text,
              background.GetDisplayName() +
                  ": the CH4 background is now measured, so it is no longer solved for; its solved values were "
                  "disconnected from:\n     " +
                  logger->GetDisplayName() + ": Column 1\n     " + logger->GetDisplayName() + ": Column 2");
    // Unknown again and measured with nothing taking its values: nothing to tell.
    background.SetSpeciesUnknown(CH4, true);
    background.SetSpeciesUnknown(CH4, false);
    EXPECT_EQ(Prompts.Messages().size(), 1u);
}

} // namespace

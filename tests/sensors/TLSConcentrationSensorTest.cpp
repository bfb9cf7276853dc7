/*
 * Checks the LS concentration sensor from its placing on a platform through units, channels, modes
 * and class-wide lists to its saved record. Most tests make a sensor with NewSensor, where mode 0
 * is measured and mode 1 is unknown, and then drive it through its setters or its data channels.
 * Concentrations are held in kg/m^3 and converted for display, so several tests set a value in one
 * unit and read it in another. The static sensor lists, the session's running flag and the
 * recorded prompts lie outside the sensor, and tests that use them depend on the order of their
 * steps.
 */
#include "SensorFixtures.h"

#include "devices/TDataLogger.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"

#include <cmath>

using namespace vortisan::test;

namespace {

class TLSConcentrationSensorTest : public SensorFixture
{};

TEST_F(TLSConcentrationSensorTest, StandsOnAPlatformAtTheHeightOfItsLocation)
{
    TInstrumentTower* tower = NewTower();
    // The same checks run on the atmosphere's platform and on a tower's. The casts give both
    // pointers the one element type that the braced list needs.
    for (TSensorPlatformInterface* platform : {static_cast<TSensorPlatformInterface*>(AtmospherePlatform()),
                                               static_cast<TSensorPlatformInterface*>(tower->GetPlatform())}) {
        TLSConcentrationSensor* sensor = NewSensor(platform);
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->Platform, platform);
        // A new location stands 1.5 m above the ground at the carrier's position.
        EXPECT_DOUBLE_EQ(sensor->GetHeight(), 1.5);
        sensor->SetHeightInUnits(300.0);
        EXPECT_DOUBLE_EQ(sensor->GetHeight(), 300.0);
        // A new unit changes only how the height is shown: 300 m reads as 30000 cm, while the
        // location on the platform stays at z = 300.
        sensor->SetHeightUnits(1); // cm
        EXPECT_DOUBLE_EQ(sensor->GetHeightInUnits(), 30000.0);
        EXPECT_EQ(sensor->GetHeightChannel()->Label, "Sensor Height (cm)");
        EXPECT_DOUBLE_EQ(platform->GetLocationAt(sensor, 0)->z, 300.0);
        // Zero keeps the height.
        sensor->SetHeight(0.0);
        EXPECT_DOUBLE_EQ(sensor->GetHeight(), 300.0);
        EXPECT_FALSE(sensor->ErrorCodes.Has(TSensor::HeightError));
    }
    EXPECT_EQ(tower->GetPlatform()->GetLocationByIndex(0)->x, tower->GetMapPosition().x);
}

TEST_F(TLSConcentrationSensorTest, OffsetsChangeOnlyBeyondTheTolerance)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    // Drops the codes that placing the sensor may have raised, so that Moved can come only from
    // the offset setters below.
    sensor->ChangeCodes.Clear();
    sensor->SetOffsetDistance(5e-9);
    sensor->SetOffsetAngle(5e-9);
    EXPECT_FALSE(sensor->ChangeCodes.Has(ChangeCode::Moved));
    sensor->SetOffsetDistance(2.5);
    sensor->SetOffsetAngle(0.75);
    // Either setter could have raised the code, so the two values are checked separately as well.
    EXPECT_TRUE(sensor->ChangeCodes.Has(ChangeCode::Moved));
    EXPECT_DOUBLE_EQ(sensor->GetOffsetDistance(), 2.5);
    EXPECT_DOUBLE_EQ(sensor->GetOffsetAngle(), 0.75);
}

// CH4 (16.0431 g/mol) at the sensor's 1.5 m, 20 C (293.15 K), and the field's estimated pressure
// p = 101325 exp(-1.5 / H), H = 8.314 * 288.15 / (0.028964 * 9.806) = 8434.87 m, so p = 101306.98 Pa.
// One ppbv is 1e-9 * 101306.98 * 16.0431 / (1000 * 8.314 * 293.15) = 6.668494e-10 kg/m^3: 2000 ppbv is
// 1.333699e-6 kg/m^3 = 1333.699 ug/m^3, and 1000 ug/m^3 is 1499.589 ppbv = 1.499589 ppmv.
TEST_F(TLSConcentrationSensorTest, MethaneConvertsBetweenMassAndMixingRatioWithTheAirOfTheFields)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    sensor->AddSpecies(CH4, ConcentrationUnit::Ppbv, 2000.0, 4);
    EXPECT_FALSE(sensor->MeasuresSpecies(0)) << "the generic tracer gives way to a named gas";
    // The mass is derived from the mixing ratio, while the display gives back the number as it was
    // entered.
    EXPECT_NEAR(sensor->GetConcentration(CH4), 1.333699e-6, 1e-12);
    EXPECT_DOUBLE_EQ(sensor->GetDisplayConcentration(CH4), 2000.0);

    // The mass stays as it is when the unit changes: 1.333699e-6 kg/m^3 times 1e9 is 1333.699
    // ug/m^3.
    sensor->SetConcentrationUnits(CH4, 1); // ug, per m^3
    EXPECT_NEAR(sensor->GetDisplayConcentration(CH4), 1333.699, 1e-3);
    sensor->SetConcentrationInUnits(CH4, 1000.0);
    EXPECT_NEAR(sensor->GetConcentration(CH4), 1e-6, 1e-18);

    sensor->SetConcentrationUnits(CH4, ConcentrationUnit::Ppbv);
    sensor->RefreshUnits(CH4, false);
    // Both ratios now follow from the 1000 ug/m^3 set last, not from the 2000 ppbv entered first,
    // and they stay a factor of 1000 apart.
    EXPECT_NEAR(sensor->GivenPpbv[CH4], 1499.589, 1e-3);
    EXPECT_NEAR(sensor->GivenPpmv[CH4], 1.499589, 1e-6);
    EXPECT_DOUBLE_EQ(sensor->GetDisplayConcentration(CH4), sensor->GivenPpbv[CH4]);
}

TEST_F(TLSConcentrationSensorTest, ChannelsCarryTheSpeciesNamesAndUnits)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    const auto labels = Labels(*sensor);
    // One height channel, four channels for each of 52 species and the Enabled channel: 1 + 4 * 52
    // + 1 = 210. Species i has its concentration at 4 * i + 1, so CH4, with index 1, begins at
    // channel 5.
    ASSERT_EQ(labels.size(), 210u);
    EXPECT_EQ(labels[0], "Sensor Height (m)");
    EXPECT_EQ(labels[1], "Tracer Concentration (ug/m^3)");
    EXPECT_EQ(labels[4 * CH4 + 1], "CH4 Concentration (ug/m^3)");
    EXPECT_EQ(labels[4 * CH4 + 2], "CH4 Confidence Interval");
    EXPECT_EQ(labels[4 * CH4 + 3], "CH4 Standard Deviation");
    EXPECT_EQ(labels[4 * CH4 + 4], "CH4 Standard Deviation / Mean");
    EXPECT_EQ(labels[209], "Enabled");
    sensor->SetConcentrationUnits(0, 2);
    EXPECT_EQ(sensor->GetDataBus().GetChannel(1)->Label, "Concentration (mg/m^3)") << "species 0 loses its prefix";
    // The sensor does not measure CH4 here, yet the label of that channel follows the unit. A
    // mixing ratio has no volume part, so "/m^3" goes.
    sensor->SetConcentrationUnits(CH4, ConcentrationUnit::Ppmv);
    EXPECT_EQ(sensor->GetDataBus().GetChannel(5)->Label, "CH4 Concentration (ppmv)");
    // The list name still calls species 0 Tracer, although its channel label has dropped that
    // word.
    EXPECT_EQ(sensor->GetListName(), sensor->Name + " (Tracer)");
}

TEST_F(TLSConcentrationSensorTest, TheEnabledChannelTakesWordsAndNumbers)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    TDataChannel* enabled = sensor->GetEnabledChannel();
    struct TCase
    {
        const char* Text;
        bool Accepted;
        bool Enabled;
    };
    // The cases run on one sensor, so their order matters: "yes" is refused and leaves the sensor
    // off, as "1e-9" set it. That number is accepted but is too close to zero to switch the sensor
    // on, while 0.5 does.
    for (const TCase& c : {TCase{"False", true, false}, TCase{"TRUE", true, true}, TCase{"off", true, false},
                           TCase{"0.5", true, true}, TCase{"1e-9", true, false}, TCase{"yes", false, false}}) {
        EXPECT_EQ(sensor->WriteChannel(enabled, c.Text), c.Accepted) << c.Text;
        EXPECT_EQ(sensor->Enabled, c.Enabled) << c.Text;
    }
}

TEST_F(TLSConcentrationSensorTest, ClassListsFollowEnablingModesAndDeletion)
{
    TInstrumentTower* tower = NewTower();
    TPointPlatform* platform = AtmospherePlatform();
    TLSConcentrationSensor* a = NewSensor(tower->GetPlatform(), 0);
    TLSConcentrationSensor* b = NewSensor(platform, 0);
    TLSConcentrationSensor* c = NewSensor(platform, 1);
    // All three need CH4, because the counts below are taken per species.
    for (auto* s : {a, b, c})
        s->AddSpecies(CH4, 1, 1.0, 4);
    EXPECT_EQ(TLSConcentrationSensor::AllSensors().size(), 3u);
    EXPECT_EQ(TLSConcentrationSensor::CountMeasuredSensors(CH4), 2);
    EXPECT_EQ(TLSConcentrationSensor::CountUnknownSensors(CH4), 1);
    // The index runs over the measured sensors of the gas only: a is 0 and b is 1. The unknown c
    // is left out, so index 2 gives null.
    EXPECT_EQ(TLSConcentrationSensor::GetMeasuredSensor(CH4, 1), b);
    EXPECT_EQ(TLSConcentrationSensor::GetMeasuredSensor(CH4, 2), nullptr);
    EXPECT_EQ(TLSConcentrationSensor::CountEnabledRecords(), 3);

    // A disabled sensor stays in the list of all sensors but leaves the enabled and measured ones,
    // and its one record is no longer counted.
    a->SetEnabled(false);
    EXPECT_EQ(TLSConcentrationSensor::AllSensors().size(), 3u);
    EXPECT_EQ(TLSConcentrationSensor::EnabledSensors().size(), 2u);
    EXPECT_EQ(TLSConcentrationSensor::CountMeasuredSensors(CH4), 1);
    EXPECT_EQ(TLSConcentrationSensor::CountEnabledRecords(), 2);
    // With a disabled, b and c are now the measured sensors, and none is left unknown.
    c->SetGivenMode(0);
    EXPECT_EQ(TLSConcentrationSensor::CountMeasuredSensors(CH4), 2);
    EXPECT_EQ(TLSConcentrationSensor::CountUnknownSensors(CH4), 0);

    // The lists belong to the class, so a deleted sensor has to leave them or they would hold a
    // dangling pointer. With b gone and a disabled, c moves up to index 0.
    Delete(b);
    EXPECT_EQ(TLSConcentrationSensor::AllSensors().size(), 2u);
    EXPECT_EQ(TLSConcentrationSensor::GetMeasuredSensor(CH4, 0), c);
}

TEST_F(TLSConcentrationSensorTest, UnknownModeShowsValuesOnlyWithASolution)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform(), 1);
    // Written straight into the record in kg/m^3: 2e-9 is 2 ug/m^3, the value expected once a
    // solution exists.
    sensor->GetRecord(0)->Concentration[0] = 2e-9;
    EXPECT_EQ(sensor->GetConcentrationInUnits(0, 0), -9999.0) << "no engine yet";
    auto* engine = dynamic_cast<TLSAlgebraEngine*>(Concentration().AlgebraEngine);
    ASSERT_NE(engine, nullptr) << "the first LS sensor brings the engine";
    // Setting this flag by hand takes the place of a solver run. Nothing else changes between the
    // -9999 above and the 2.0 below.
    engine->Tracers[0].SensorCoverage = true;
    EXPECT_DOUBLE_EQ(sensor->GetConcentrationInUnits(0, 0), 2.0);
    EXPECT_EQ(sensor->GetConcentrationInUnits(0, 5), -9999.0) << "a record that does not exist";
    EXPECT_DOUBLE_EQ(sensor->GetValueRatio(0, 0), 0.0);
    EXPECT_EQ(sensor->GetChannelTextDefault(sensor->GetDataBus().GetChannel(1)), "-9999")
        << "no results while the simulation rests";
}

// A sensor made measured from unknown has no solved values any more: the data logger's columns that took
// them go, and the user is told which ones, as for the background.
TEST_F(TLSConcentrationSensorTest, MadeMeasuredItNamesTheColumnsThatLostItsSolvedValues)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform(), 1);
    auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
    // Channel 1 is the concentration of species 0, since channel 0 is the height.
    logger->InsertColumn(0)->ConnectFrom(sensor->GetDataBus().GetChannel(1));
    ASSERT_EQ(logger->ChannelCount, 1);
    Prompts.Clear();
    sensor->SetGivenMode(0);
    EXPECT_EQ(logger->ChannelCount, 0) << "the column without a source goes";
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    // Unlike the background's message this one names no gas, because the mode set here belongs to
    // the whole sensor.
    EXPECT_EQ(Prompts.Messages()[0].Text,
              sensor->GetDisplayName() +
                  ": is now measured, so it is no longer solved for; its solved values were disconnected from:\n     " +
                  logger->GetDisplayName() + ": Column 1");
    // Unknown again and measured with nothing taking its values: nothing to tell.
    sensor->SetGivenMode(1);
    sensor->SetGivenMode(0);
    EXPECT_EQ(Prompts.Messages().size(), 1u);
}

TEST_F(TLSConcentrationSensorTest, SurvivesSaveAndOpenByteForByte)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    // One gas in a mixing ratio and one in mass units put both kinds of given value into the
    // record. Species 0 gave way to them, so the copy must count two species, not three.
    sensor->AddSpecies(CH4, ConcentrationUnit::Ppbv, 1850.0, 4);
    sensor->AddSpecies(4, 1, 700000.0, 4);
    sensor->SetOffsetDistance(3.0);
    const std::string bytes = Save(*sensor);
    bool loadOK = false;
    auto* copy = Load<TLSConcentrationSensor>(bytes, loadOK);
    ASSERT_TRUE(loadOK);
    EXPECT_EQ(Save(*copy), bytes);
    EXPECT_EQ(copy->GetSpeciesCount(), 2);
    EXPECT_DOUBLE_EQ(copy->GivenPpbv[CH4], 1850.0);
}

// A record count or a source count beyond what any project holds fails the load before anything is
// made for it.
TEST_F(TLSConcentrationSensorTest, DamagedCountsFailTheLoadWithoutALargeAllocation)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    const std::string bytes = Save(*sensor);
    // Returns a copy of the good record with one 4-byte field overwritten. The field is found by
    // its header: an asterisk, the key with its low byte first, and a byte 4. Everything else
    // stays intact, so a failed load can be put down to that one count.
    const auto damaged = [&](std::uint16_t key, int32_t value) {
        std::string copy = bytes;
        const std::string header{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8), '\x04'};
        const std::size_t at = copy.find(header);
        EXPECT_NE(at, std::string::npos);
        std::memcpy(copy.data() + at + header.size(), &value, 4);
        return copy;
    };
    const std::uint16_t recordCount = TProjectStream::MakeKey(ClassIDs::TConcentrationSensor, 7);
    const std::uint16_t areaSources = TProjectStream::MakeKey(ClassIDs::TConcentrationData, 0);
    const std::uint16_t pointSources = TProjectStream::MakeKey(ClassIDs::TConcentrationData, 1);
    // Besides negative counts and the largest int, 1 << 20 = 1048576 is tried: a positive number
    // that a check for the extremes alone would let through.
    for (const auto& [key, value] : {std::pair{recordCount, int32_t{-1}}, std::pair{recordCount, int32_t{0x7FFFFFFF}},
                                     std::pair{areaSources, int32_t{0x7FFFFFFF}}, std::pair{pointSources, int32_t{-5}},
                                     std::pair{areaSources, int32_t{1 << 20}}}) {
        // Starts as true, so the load itself has to report the failure.
        bool loadOK = true;
        Load<TLSConcentrationSensor>(damaged(key, value), loadOK);
        EXPECT_FALSE(loadOK) << key << " " << value;
    }
}

} // namespace

namespace {

// A refused value is reported each time at rest, but once per sensor and run while a run goes on, so
// that a run without a person is not held up at every step.
TEST_F(TLSConcentrationSensorTest, ARefusedValueIsReportedOncePerRun)
{
    TLSConcentrationSensor* sensor = NewSensor(NewTower()->GetPlatform());
    TDataChannel* deviation = sensor->GetDataBus().GetChannel(3);
    // Counts the refusals among all prompts since the test began. The prompts are not cleared in
    // between, so the expected numbers add up: 2 at rest, then 3 and 4.
    const auto refusals = [&] {
        int n = 0;
        for (const auto& message : Prompts.Messages())
            n += message.Text == TConcentrationSensor::NonValidChannelText ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(sensor->WriteChannel(deviation, "1"));
    EXPECT_FALSE(sensor->WriteChannel(deviation, "1"));
    EXPECT_EQ(refusals(), 2);
    Session().Project.SimulationRunning = true;
    // This event starts a run for the sensor and makes it ready to report once more. Of the five
    // refused writes that follow only the first prompts, though each still returns false.
    sensor->OnRunEvent(0, 0);
    for (int step = 0; step < 5; ++step)
        EXPECT_FALSE(sensor->WriteChannel(deviation, "1"));
    EXPECT_EQ(refusals(), 3);
    sensor->OnRunEvent(0, 0);
    EXPECT_FALSE(sensor->WriteChannel(deviation, "1"));
    EXPECT_EQ(refusals(), 4) << "a new run reports it again";
    // The flag belongs to the session, not to the sensor, so it is put back to rest before the
    // fixture is torn down.
    Session().Project.SimulationRunning = false;
}

} // namespace

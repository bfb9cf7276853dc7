#include "OldSensorBytes.h"
#include "SensorFixtures.h"

#include "mapobjects/Strings.h"
#include "project/TSession.h"

#include <sstream>

using namespace vortisan::test;

namespace {

// An LS concentration sensor as an old (format 10) file holds it, byte by byte: the root's part with
// its five channels, the sensor's part, then one species' settings and `records` records.
struct TLegacySensorBytes : TOldSensorBytes
{

    void Root(int32_t id)
    {
        Value('V');
        // Deletable, selectable, not-enabled notice, (unused), mode switch, enabled, dialog open, (unused),
        // modified, valid
        for (bool flag : {true, false, true, false, true, true, false, false, false, true})
            Value(static_cast<uint8_t>(flag));
        for (int32_t number : {0, 0, 0, 1, 500, id, 0}) // counts, dialog page 1, id counter, id, unused
            Value(number);
        Value(uint8_t{24}); // kind
        Value(uint8_t{1}); // family
        Value(int8_t{8}); // layer
        Value(uint8_t{0}); // Measured
        Bytes.append(4 * 9, '\0');
        Value(TPoint{100, 100});
        Text("Concentration Sensor ");
        Text("Old Sensor");
        const std::vector<std::string> labels = {"Sensor Height (m)", "Concentration (ug/m^3)", "Confidence Interval",
                                                 "Standard Deviation", "Standard Deviation / Mean"};
        Value(static_cast<int32_t>(labels.size()));
        int32_t channelId = 300;
        for (const std::string& label : labels) {
            Value(int32_t{400});
            Value(channelId++);
            Value(uint8_t{1});
            Value(uint8_t{0});
            // The height receives, the concentration receives or delivers, the statistics deliver.
            const int mode = label.rfind("Sensor", 0) == 0 ? 0 : label.rfind("Conc", 0) == 0 ? 1 : 3;
            Value(static_cast<uint8_t>(mode));
            Text(label);
        }
    }
    void Sensor(int32_t platformId)
    {
        Value(uint8_t{2}); // sensor kind
        Value(uint8_t{0}); // layout
        Value(uint8_t{2}); // height unit
        Value(0.0); // offset distance
        Value(0.0); // offset angle
        Value(platformId);
    }
    void Concentration(uint8_t code, double weight, int32_t records, double firstValue)
    {
        Value(code);
        Value(weight);
        Value(uint8_t{1}); // calculated: ignored
        Value(uint8_t{2}); // mg
        Value(uint8_t{4}); // per m^3
        Value(int32_t{0});
        Value(int32_t{0});
        Value(records);
        for (int32_t r = 0; r < records; ++r) {
            Value(uint8_t{1});
            Value(r == 0 ? firstValue : 1e-6);
            Value(1e-7); // standard deviation: not kept
            Value(int32_t{2}); // area sources
            Value(int32_t{1}); // point sources
            for (int i = 0; i < 2 * 2 + 2 * 1; ++i)
                Value(0.5);
        }
        Value(int32_t{0}); // the LS sensor's own ignored value
    }
};

class TConcentrationSensorLegacyTest : public SensorFixture
{
protected:
    TLSConcentrationSensor* Read(const std::string& bytes)
    {
        std::istringstream in(bytes);
        TLegacyStream legacy(Project.get(), in);
        Project->LoadOK = true;
        auto* sensor = new TLSConcentrationSensor(Project.get(), legacy);
        LoadOK = Project->LoadOK && legacy.Ok;
        return sensor;
    }
    bool LoadOK = false;
};

// Legacy species code 11 is Gas1 (tracer 37); the record's 1e60 is no concentration and reads as 0.
TEST_F(TConcentrationSensorLegacyTest, AnOldRecordBecomesASensorOfItsOneSpecies)
{
    TLegacySensorBytes w;
    w.Root(77);
    w.Sensor(AtmospherePlatform()->ObjectId);
    w.Concentration(11, 42.5, 2, 1e60);
    TLSConcentrationSensor* sensor = Read(w.Bytes);
    ASSERT_TRUE(LoadOK);
    EXPECT_EQ(sensor->GetFirstSpecies(), 37);
    EXPECT_EQ(sensor->GetSpeciesCount(), 1);
    EXPECT_DOUBLE_EQ(MolecularWeights()[37], 42.5);
    EXPECT_EQ(sensor->GetConcentrationUnits(37), 2);
    EXPECT_EQ(sensor->GetConcentrationUnits(1), 1) << "others start in ug per m^3";
    EXPECT_EQ(sensor->GetVolumeUnits(1), 4);
    ASSERT_EQ(sensor->GetRecordCount(), 2);
    EXPECT_EQ(sensor->GetRecord(0)->Concentration[37], 0.0);
    EXPECT_EQ(sensor->GetRecord(1)->Concentration[37], 1e-6);
    EXPECT_FALSE(sensor->Valid);

    // The upgrade: the four old channels, with their ids, take Gas1's place in a full new set.
    sensor->ResolveLinks();
    sensor->FinishLoading();
    const auto& bus = sensor->GetDataBus();
    ASSERT_EQ(bus.Count(), 210);
    EXPECT_EQ(bus.GetChannel(0)->Id, 300);
    EXPECT_EQ(bus.GetChannel(4 * 37 + 1)->Id, 301);
    EXPECT_EQ(bus.GetChannel(4 * 37 + 1)->Label, "Gas1 Concentration (mg/m^3)");
    EXPECT_EQ(bus.GetChannel(4 * 37 + 4)->Id, 304);
    EXPECT_EQ(bus.GetChannel(4 * 37 + 4)->Label, "Gas1 Standard Deviation / Mean");
    EXPECT_EQ(bus.GetChannel(209)->Label, "Enabled");
    EXPECT_EQ(sensor->DialogPage, 2);
}

// A record count or per-record source counts that cannot fit into the bytes left fail the load at once.
TEST_F(TConcentrationSensorLegacyTest, DamagedCountsFailTheLoadWithoutALargeAllocation)
{
    for (int32_t records : {-7, 5000000, 1000000}) {
        TLegacySensorBytes w;
        w.Root(78);
        w.Sensor(AtmospherePlatform()->ObjectId);
        w.Concentration(1, 16.0431, 1, 1e-6);
        // Overwrite the stored record count (it stands 4 + 4 bytes before the first record).
        const std::size_t countAt = w.Bytes.size() - 4 - (1 + 8 + 8 + 4 + 4 + 6 * 8) - 4;
        std::memcpy(w.Bytes.data() + countAt, &records, 4);
        Read(w.Bytes);
        EXPECT_FALSE(LoadOK) << records;
    }
    TLegacySensorBytes w;
    w.Root(79);
    w.Sensor(AtmospherePlatform()->ObjectId);
    w.Concentration(1, 16.0431, 1, 1e-6);
    const int32_t sources = 0x7FFFFFFF;
    std::memcpy(w.Bytes.data() + w.Bytes.size() - 4 - 6 * 8 - 8, &sources, 4);
    Read(w.Bytes);
    EXPECT_FALSE(LoadOK);
}

} // namespace

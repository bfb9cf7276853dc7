#include "OldSensorBytes.h"
#include "SensorFixtures.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "sensors/TStabilitySensor.h"
#include "sensors/TStandardAnemometer.h"
#include "sensors/TWindVane.h"

#include <sstream>

using namespace vortisan::test;

namespace {

class TWindSensorsLegacyTest : public SensorFixture
{
protected:
    template <class T> T* Read(const std::string& bytes, int version)
    {
        std::istringstream in(bytes);
        TLegacyStream legacy(Project.get(), in);
        Project->LoadOK = true;
        auto* sensor = new T(Project.get(), legacy);
        sensor->FinishLegacyRead(legacy, version);
        sensor->ResolveLinks();
        LoadOK = Project->LoadOK && legacy.Ok;
        return sensor;
    }
    // The surface-layer model converts itself as after reading an old file, then the deferred deletions run.
    void ConvertModel(int version)
    {
        Project->Version = version;
        Model().SetUpDone = false;
        Model().FinishLoading();
        Project->ProcessMessages();
    }
    static int CountOfKind(TKind kind)
    {
        int count = 0;
        for (const TMapObject* object : MapObjectList().Items())
            count += object->Kind == kind ? 1 : 0;
        return count;
    }
    bool LoadOK = false;
};

// An old stability sensor (format 12) hands its settings and its channel to the model and goes.
TEST_F(TWindSensorsLegacyTest, AnOldStabilitySensorIsTakenOverByTheModel)
{
    TOldSensorBytes w;
    w.Root(77, KindCode(TKind::StabilitySensor), "Stability Sensor",
           {{300, "Sensor Height (m)"}, {301, "Stability (PG class)"}});
    w.Sensor(SensorKindIndex::Stability, AtmospherePlatform()->ObjectId);
    w.Value(uint8_t{2}); // stability mode: PG class
    for (uint8_t choice : {1, 4, 5}) // conditions, general and PG classes
        w.Value(choice);
    w.Value(0.04); // stability value
    w.Value(7.5); // further values
    w.Value(650.0);
    w.Value(uint8_t{1}); // Richardson number limited
    w.Value(-50.0); // L
    w.Value(2.0); // reference height
    auto* sensor = Read<TStabilitySensor>(w.Bytes, 12);
    ASSERT_TRUE(LoadOK);
    ASSERT_EQ(sensor->GetDataBus().Count(), 1) << "no height channel";
    EXPECT_EQ(sensor->GetDataBus().GetChannel(0)->Id, 301);

    ConvertModel(12);
    EXPECT_EQ(CountOfKind(TKind::StabilitySensor), 0);
    EXPECT_EQ(Model().GetStabilityMode(), 2);
    EXPECT_EQ(Model().GetPGClass(), 5);
    EXPECT_EQ(Model().GetMOLength(), -50.0);
    ASSERT_NE(Model().GetModelChannel(1), nullptr);
    EXPECT_EQ(Model().GetModelChannel(1)->Id, 301);
}

// An old anemometer (format 30) that carried u* gives the model its u* and speed channel, and a new wind
// vane on its tower its direction and direction channel.
TEST_F(TWindSensorsLegacyTest, AnOldFrictionVelocityAnemometerBecomesTheModelsUStarAndAWindVane)
{
    TInstrumentTower* tower = NewTower();
    TOldSensorBytes w;
    w.Root(
        78, KindCode(TKind::StandardAnemometer), "Main Anemometer",
        {{310, "Sensor Height (m)"}, {311, "Wind speed (m/s)"}, {312, "Wind direction (degrees)"}, {313, "Enabled"}});
    w.Sensor(SensorKindIndex::StandardAnemometer, tower->GetPlatform()->ObjectId);
    w.Value(uint8_t{2}); // m/s
    w.Value(4.0); // speed
    w.Value(0.5); // direction, radians
    w.Value(int32_t{0});
    w.Value('V');
    w.Value(uint8_t{1}); // u* mode
    w.Value(0.42); // u*
    w.Value('V');
    auto* anemometer = Read<TStandardAnemometer>(w.Bytes, 30);
    ASSERT_TRUE(LoadOK);
    ASSERT_TRUE(anemometer->IsFrictionVelocityMode());
    anemometer->FinishLoading();
    EXPECT_EQ(anemometer->Name, "Anemometer 1");

    ConvertModel(30);
    EXPECT_EQ(CountOfKind(TKind::StandardAnemometer), 0);
    EXPECT_EQ(Model().UStar, 0.42);
    ASSERT_NE(Model().GetModelChannel(0), nullptr);
    EXPECT_EQ(Model().GetModelChannel(0)->Id, 311);
    EXPECT_EQ(Model().GetModelChannel(0)->Label, "U* (m/s)");
    ASSERT_EQ(CountOfKind(TKind::WindVane), 1);
    const TWindVane* vane = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == TKind::WindVane)
            vane = dynamic_cast<const TWindVane*>(object);
    ASSERT_NE(vane, nullptr);
    EXPECT_EQ(vane->ApparentDirection, 0.5);
    EXPECT_EQ(vane->GetDataBus().GetChannel(1)->Id, 312);
    EXPECT_EQ(vane->GetCarrier(), tower);

    // Saved and opened again, the vane drops its own unused direction channel.
    bool loadOK = false;
    auto* reloaded = Load<TWindVane>(Save(*vane), loadOK);
    reloaded->ResolveLinks();
    EXPECT_EQ(reloaded->GetDataBus().Count(), 3);
    EXPECT_EQ(reloaded->GetDataBus().GetChannel(1)->Label, "Direction angle (degrees)");
}

} // namespace

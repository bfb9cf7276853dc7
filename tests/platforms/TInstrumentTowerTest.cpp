/*
 * Exercises the instrument tower together with the point platform and profile that come with it.
 * The tests make a tower through the fixture, put sensors on its platform, then read names,
 * labels, heights and object counts back through the tower, the platform or the project's list.
 * Deletion is followed until the message queue has been processed, since a busy object goes late.
 * The record tests turn objects into bytes and back, once intact and once with a damaged count.
 */
#include "sensors/SensorFixtures.h"

#include "../mapobjects/RecordObjects.h"
#include "atmosphere/TProfile.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "platforms/TInstrumentTruck.h"
#include "project/TMapTools.h"
#include "sensors/SensorFactory.h"

#include <algorithm>

using namespace vortisan::test;

namespace {

// Adds nothing to the fixture; the separate type gives these tests their own suite name.
// GoogleTest builds a new fixture object for each test, so members set in one test do not reach
// the next.
class TInstrumentTowerTest : public SensorFixture
{};

TEST_F(TInstrumentTowerTest, ANewTowerHasItsPlatformAndProfile)
{
    TInstrumentTower* tower = NewTower();
    ASSERT_NE(tower->GetPlatform(), nullptr);
    EXPECT_EQ(tower->GetPlatform()->Carrier, tower);
    ASSERT_NE(tower->Profile, nullptr);
    EXPECT_EQ(tower->Profile->Kind, KindCode(TKind::Profile));
    // The expected 1 presumes that no tower was numbered before this one, so making another tower
    // earlier in the test would break it.
    EXPECT_EQ(tower->Name, "Instrument Tower 1");
}

// The tower tool places a tower at the press point; the concentration sensor tool puts a sensor in the
// output mode on the platform of the tower under the press point, and places nothing elsewhere.
TEST_F(TInstrumentTowerTest, TheirToolsPlaceATowerAndASensorOnIt)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    TPlacement placement;
    placement.Project = Project.get();
    placement.Tool = ToolCode(TMapTool::InstrumentTower);
    placement.First = TPoint{200, 150};
    auto* tower = dynamic_cast<TInstrumentTower*>(registry.Place(placement));
    // The cast gives null both when nothing was placed and when the object is of another kind, so
    // this one check covers both.
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->ScreenPosition, (TPoint{200, 150}));

    placement.Tool = ToolCode(TMapTool::ConcentrationSensor);
    placement.OutputMode = 1;
    // Tool and mode are already set and the carrier is not. The same placement succeeds once
    // Carrier is filled in, which shows that the carrier alone made the difference.
    EXPECT_EQ(registry.Place(placement), nullptr) << "no carrier under the press point";
    placement.Carrier = tower;
    auto* sensor = dynamic_cast<TLSConcentrationSensor*>(registry.Place(placement));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetPlatform(), tower->GetPlatform());
    EXPECT_EQ(sensor->GivenMode, 1);
}

// A new sensor stands where its carrier can hold it: a kind whose usual height lies above the top of the
// mast (a cup anemometer's 10 m on a 5 m tower, on the truck's 5 m mast) stands at the top, one below it
// keeps its own. Every kind the program makes, as "Add Sensor" makes it and as its tool places it; on a
// tower of the usual 100 m every kind keeps its usual height.
TEST_F(TInstrumentTowerTest, ANewSensorStandsNoHigherThanTheTopOfItsMast)
{
    const std::vector<const TKindRecord*> records = MadeSensorRecords();
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(records.empty());
    for (const TKindRecord* record : records) {
        // The reference height is taken on a tower whose height was left alone, separately for
        // each kind, so no table of expected heights is needed here.
        TSensor* usual = CreateSensorOfKind(record->Sensor.Index, NewTower()->GetPlatform(), 0);
        ASSERT_NE(usual, nullptr) << record->ClassName;
        const double usualHeight = usual->GetHeight();
        ASSERT_GT(usualHeight, 0.0) << record->ClassName;

        // A kind with a usual height of 10 must give 5 and then 1; one with a usual height of 2
        // must give 2 and then 1.
        for (const double top : {5.0, 1.0}) {
            TInstrumentTower* tower = NewTower();
            // The mast is lowered before the sensor is made, because the limit is checked on the
            // height a sensor gets at its creation.
            tower->GetPlatform()->SetHeight(top);
            // "Add Sensor", a tool on the tower, a tool on a truck.
            TSensor* added = CreateSensorOfKind(record->Sensor.Index, tower->GetPlatform(), 0);
            ASSERT_NE(added, nullptr) << record->ClassName;
            EXPECT_DOUBLE_EQ(added->GetHeight(), std::min(usualHeight, top)) << record->ClassName << " on " << top;
            // A kind without a tool cannot be placed through the registry, so for it the check
            // ends with the sensor made directly.
            if (record->Tools.empty())
                continue;
            TPlacement placement;
            placement.Project = Project.get();
            placement.Tool = static_cast<uint8_t>(record->Tools.front().Tool);
            placement.Carrier = tower;
            auto* placed = dynamic_cast<TSensor*>(TKindRegistry::Instance().Place(placement));
            ASSERT_NE(placed, nullptr) << record->ClassName;
            EXPECT_DOUBLE_EQ(placed->GetHeight(), std::min(usualHeight, top)) << record->ClassName << " placed on " << top;
            auto* truck = new TInstrumentTruck(Project.get(), TPoint{200, 200});
            // A new truck's mast has its own height, so it is set to the same top and the expected
            // value stays the same as on the tower.
            truck->GetPlatform()->SetHeight(top);
            placement.Carrier = truck;
            placed = dynamic_cast<TSensor*>(TKindRegistry::Instance().Place(placement));
            ASSERT_NE(placed, nullptr) << record->ClassName;
            EXPECT_DOUBLE_EQ(placed->GetHeight(), std::min(usualHeight, top)) << record->ClassName << " on a truck";
        }
    }
}

TEST_F(TInstrumentTowerTest, TheConcentrationGlyphCountsMeasuredAndComputedSensors)
{
    TInstrumentTower* tower = NewTower();
    TPointPlatform* platform = dynamic_cast<TPointPlatform*>(tower->GetPlatform());
    NewSensor(platform, 0);
    NewSensor(platform, 0);
    TLSConcentrationSensor* computed = NewSensor(platform, 1);
    // The two sensors in mode 0 are counted as "C (2)", while the one in mode 1 adds "C?" without
    // a number. The tower's symbol label has a space before the bracket; the platform's label and
    // LabelText do not.
    EXPECT_EQ(tower->SymbolLabel(SensorKindIndex::Concentration), "C (2), C?");
    EXPECT_EQ(platform->GetSensorLabel(), "C(2),C?");
    EXPECT_EQ(tower->LabelText, "C(2),C?");
    // Switching the third sensor to mode 0 moves it into the count, 2 + 1 = 3, and the "C?" part
    // goes. The trailing space is part of the expected text.
    computed->SetGivenMode(0);
    EXPECT_EQ(tower->SymbolLabel(SensorKindIndex::Concentration), "C (3) ");
    EXPECT_NE(tower->GlyphRects[5], TInstrumentTower::AbsentRect);
    EXPECT_EQ(tower->GlyphRects[6], TInstrumentTower::AbsentRect) << "no thermometer";
}

TEST_F(TInstrumentTowerTest, OneSensorGivesTheTowerItsNameAndAnotherOfTheKindIsWelcome)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* first = NewSensor(tower->GetPlatform());
    EXPECT_EQ(tower->GetDisplayName(), first->Name);
    // For a tower "T" with a sensor "S" this is "T (S (Tracer))": the inner brackets hold the gas,
    // the outer ones the whole sensor.
    EXPECT_EQ(tower->GetListName(), tower->Name + " (" + first->Name + " (Tracer))");
    TLSConcentrationSensor* second = NewSensor(tower->GetPlatform());
    ASSERT_NE(second, nullptr) << "a point platform takes any number of one kind";
    // With two sensors neither can stand for the tower, so the display name falls back to the
    // tower's own.
    EXPECT_EQ(tower->GetDisplayName(), tower->Name);
}

// Sensors and locations are matched by index, so a removal has to shift both together. Here c goes
// from index 2 to index 1 and must bring its height of 9 along.
TEST_F(TInstrumentTowerTest, RemovingAMiddleSensorMovesTheNextWithItsLocation)
{
    TInstrumentTower* tower = NewTower();
    TSensorPlatform* platform = tower->GetPlatform();
    TLSConcentrationSensor* a = NewSensor(platform);
    TLSConcentrationSensor* b = NewSensor(platform);
    TLSConcentrationSensor* c = NewSensor(platform);
    // The three heights differ, so a location left with the wrong sensor shows up: index 1 would
    // still read 5 after b has gone.
    a->SetHeight(2.0);
    b->SetHeight(5.0);
    c->SetHeight(9.0);
    Delete(b);
    EXPECT_EQ(platform->GetSensorCount(), 2);
    EXPECT_EQ(platform->GetSensor(1), c);
    EXPECT_DOUBLE_EQ(platform->GetLocationByIndex(1)->z, 9.0);
    EXPECT_DOUBLE_EQ(c->GetHeight(), 9.0);
    EXPECT_DOUBLE_EQ(platform->GetMinHeight(), 2.0);
}

TEST_F(TInstrumentTowerTest, DeletingATowerDeletesItsSensorsWithoutHanging)
{
    TInstrumentTower* tower = NewTower();
    TSensorPlatform* platform = tower->GetPlatform();
    NewSensor(platform);
    TLSConcentrationSensor* busy = NewSensor(platform);
    NewSensor(platform, 1);
    // Counted after the last sensor is made, so that the difference at the end comes from the
    // deletion alone.
    const int before = List().Count();
    {
        // One sensor is on the stack (its dialog is open): its deletion waits, the rest go at once.
        TMapObject::TBusy guard(*busy);
        Delete(tower);
        // Reading the sensor after the tower's deletion works because the guard is still holding
        // it; outside this block the pointer must not be used.
        EXPECT_EQ(busy->Platform, nullptr) << "the link is cut before the platform goes";
        EXPECT_EQ(CountOfKind(KindCode(TKind::LSConcentrationSensor)), 1);
    }
    // The guard has ended, so processing the queue can now finish the deletion that was waiting.
    Project->ProcessMessages();
    EXPECT_EQ(CountOfKind(KindCode(TKind::LSConcentrationSensor)), 0);
    EXPECT_EQ(CountOfKind(KindCode(TKind::InstrumentTower)), 0);
    EXPECT_EQ(CountOfKind(KindCode(TKind::PointPlatform)), 1) << "the atmosphere's stays";
    EXPECT_EQ(CountOfKind(KindCode(TKind::Profile)), 0);
    // The tower, its platform and profile, three sensors, and the algebra engine the first sensor brought.
    EXPECT_EQ(List().Count(), before - 7);
    EXPECT_TRUE(TLSConcentrationSensor::AllSensors().empty());
}

TEST_F(TInstrumentTowerTest, TowerPlatformAndProfileSurviveSaveAndOpenByteForByte)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    sensor->SetHeight(4.0);
    // The casts give the list elements one common type, without which the loop could not deduce
    // its list.
    for (TMapObject* object :
         {static_cast<TMapObject*>(tower), static_cast<TMapObject*>(tower->GetPlatform()), tower->Profile}) {
        const std::string bytes = Save(*object);
        bool loadOK = false;
        TMapObject* copy = nullptr;
        // Load needs the class at compile time, so the kind found at run time is mapped to a type
        // here. An object added to the list above needs its own case, or it would be loaded as a
        // profile.
        switch (object->Kind) {
        case KindCode(TKind::InstrumentTower): copy = Load<TInstrumentTower>(bytes, loadOK); break;
        case KindCode(TKind::PointPlatform): copy = Load<TPointPlatform>(bytes, loadOK); break;
        default: copy = Load<TProfile>(bytes, loadOK); break;
        }
        ASSERT_TRUE(loadOK) << int(object->Kind);
        // Comparing the bytes of a second save covers each field the record holds without naming
        // it. A field that is never written would go unnoticed.
        EXPECT_EQ(Save(*copy), bytes) << int(object->Kind);
        Delete(copy);
    }
}

TEST_F(TInstrumentTowerTest, ALocationCountBeyondTheRecordsPresentIsDamageThatFailsTheLoad)
{
    TInstrumentTower* tower = NewTower();
    NewSensor(tower->GetPlatform());
    const std::string bytes = Save(*tower->GetPlatform());
    const std::uint16_t key = TProjectStream::MakeKey(TPointPlatform::ClassID, 0);
    // The key is stored low byte first: a key of 0x1234 would appear as 0x34, then 0x12.
    const std::string header{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8), '\x04'};
    // The platform has one sensor, so 2 is just one too many; the others are the largest 32-bit
    // value and a negative count.
    for (int32_t value : {2, 0x7FFFFFFF, -1}) {
        std::string copy = bytes;
        const std::size_t at = copy.find(header);
        // Without a match the offset below would be meaningless and the write would land outside
        // the intended field.
        ASSERT_NE(at, std::string::npos);
        std::memcpy(copy.data() + at + header.size(), &value, 4);
        // Starts as true, so a load that never touches the flag fails the test.
        bool loadOK = true;
        TMapObject* made = Load<TPointPlatform>(copy, loadOK);
        EXPECT_FALSE(loadOK) << value;
        Project->DeleteObject(made, true);
    }
}

} // namespace

#include "KindChecklist.h"
#include "MapObjectFixtures.h"
#include "RecordObjects.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "project/TMapTools.h"
#include "sensors/SensorFixtures.h"
#include "sensors/SensorKinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

using vortisan::test::CoreRecordLacks;
using vortisan::test::DescribeLacks;
using vortisan::test::MadeSensorRecords;
using vortisan::test::MakeSensorOf;
using vortisan::test::ProjectFixture;
using vortisan::test::SensorFixture;
using vortisan::test::SharedFormLacks;
using vortisan::test::TTestObject;

namespace {

class TKindRegistryTest : public ProjectFixture
{};

// Every registered kind brings what the checklist asks (KindChecklist.h); a lack is reported by the
// kind's class name.
TEST_F(TKindRegistryTest, EveryRegisteredKindHasWhatTheChecklistAsks)
{
    const std::vector<const TKindRecord*> records = TKindRegistry::Instance().Records();
    ASSERT_GE(records.size(), 70u);
    for (const TKindRecord* record : records) {
        const std::vector<std::string> lacks = CoreRecordLacks(*record, records);
        EXPECT_TRUE(lacks.empty()) << DescribeLacks(record->ClassName, lacks);
    }
}

// The checklist itself: a record that lacks things is told what, by name.
TEST_F(TKindRegistryTest, TheChecklistNamesWhatAnIncompleteKindLacks)
{
    TKindRecord probe;
    probe.Kind = static_cast<TKind>(TTestObject::TestKind);
    probe.ClassName = "TProbeDevice";
    probe.Type = &typeid(TTestObject);
    probe.ClassId = 300;
    probe.Family = FamilyCode::Sensor;
    probe.Legacy = [](TProject*, TLegacyStream&) -> TMapObject* { return nullptr; };
    probe.With({TKindTrait::DataFeeder});
    probe.Steps.Delivers = [] { return false; };
    probe.PlacedBy(static_cast<TMapTool>(250), [](const TPlacement&) -> TMapObject* { return nullptr; });
    probe.OwnClockEvent = true;
    probe.InClockPasses({ClockPassCount});
    const std::vector<std::string> lacks = CoreRecordLacks(probe, {&probe});
    const std::vector<std::string> expected{
        "the class name of the class it makes (vortisan::test::TTestObject)",
        "a creator for current files",
        "no legacy creator: legacy files never hold its kind",
        "a placing kind the map's mouse handlers know for its tool 250",
        "the form name of its property dialog",
        "the data-device family (it has the traits of a data device)",
        "its sensor kind (Senses: index, name, quantity, symbol, maker)",
        "the clock passes its OnClockEvent acts in (InClockPasses)",
        "clock passes within a step (0 to 37)",
        "an answer whether it could drive a step (its step source's Usable)",
    };
    EXPECT_EQ(lacks, expected);
    EXPECT_EQ(DescribeLacks("TProbeDevice", {"a class name", "a form"}), "TProbeDevice lacks a class name; a form");
}

// A sensor kind's half of the checklist: a sensor placed on a carrier without a maker, an index and a
// slot of "Add Sensor" that another kind has, no names, no caption.
TEST_F(TKindRegistryTest, TheChecklistNamesWhatAnIncompleteSensorKindLacks)
{
    TKindRecord thermometer;
    thermometer.ClassName = "TThermometer";
    thermometer.Senses({4, "Thermometer", "Mean temperature", "T", {}}).InAddSensor(6, "&Temperature sensor");
    TKindRecord probe;
    probe.Kind = static_cast<TKind>(TTestObject::TestKind);
    probe.ClassName = "TProbeSensor";
    probe.ClassId = 300;
    probe.Tagged = [](TProject*, TProjectStream&) -> TMapObject* { return nullptr; };
    probe.Family = FamilyCode::Sensor;
    probe.OpensForm("TSensorDataForm");
    probe.PlacedBy(TMapTool::Thermometer, [](const TPlacement&) -> TMapObject* { return nullptr; });
    probe.Tools.back().How = TPlacingKind::Sensor;
    probe.Senses({4, "", "Mean temperature", "T", {}}).InAddSensor(6, "");
    EXPECT_EQ(CoreRecordLacks(probe, {&probe, &thermometer}),
              (std::vector<std::string>{
                  "the name, quantity and map symbol of its sensor kind",
                  "the maker of its sensor class (SensorOf<TClass>)",
                  "the caption of its choice in \"Add Sensor\"",
                  "a sensor kind index of its own (4 is also TThermometer's)",
                  "a slot of its own in \"Add Sensor\" (6 is also TThermometer's)",
                  "a map symbol of its own (\"T\" is also TThermometer's)",
              }));
    // An index beyond the next free one would leave a gap in the files' bytes and the platforms' counts.
    std::vector<const TKindRecord*> all = TKindRegistry::Instance().Records();
    const int nextFree = SensorKindCount();
    probe.Sensor.Index = static_cast<uint8_t>(nextFree + 1);
    all.push_back(&probe);
    EXPECT_EQ(CoreRecordLacks(probe, all).front(),
              "a sensor kind index at most " + std::to_string(nextFree) + ", the next free one");
    probe.Sensor.Index = static_cast<uint8_t>(nextFree);
    for (const std::string& lack : CoreRecordLacks(probe, all))
        EXPECT_EQ(lack.find("next free"), std::string::npos) << lack;
}

// A new sensor kind that repeats what the user tells the kinds apart by is told so: a map symbol another
// kind's sensors show on the platform's label, an accelerator letter (either case) another choice of "Add
// Sensor" has. A "&&" shows an ampersand and is no accelerator; a kind off "Add Sensor" has none.
TEST_F(TKindRegistryTest, ASensorKindRepeatingAnotherKindsSymbolOrAcceleratorIsToldSo)
{
    std::vector<const TKindRecord*> all = TKindRegistry::Instance().Records();
    int nextSlot = 0;
    for (const TKindRecord* record : all)
        nextSlot = std::max(nextSlot, record->Sensor.AddSlot + 1);
    TKindRecord probe;
    probe.Kind = static_cast<TKind>(TTestObject::TestKind);
    probe.ClassName = "TProbeSensor";
    probe.ClassId = 300;
    probe.Tagged = [](TProject*, TProjectStream&) -> TMapObject* { return nullptr; };
    probe.Family = FamilyCode::Sensor;
    probe.OpensForm("TSensorDataForm");
    probe.Senses({static_cast<uint8_t>(SensorKindCount()), "Radiometer", "Global radiation", "T",
                  [](TProject*, TSensorPlatformInterface*, uint8_t) -> TMapObject* { return nullptr; }})
        .InAddSensor(nextSlot, "&temperature-free radiometer");
    all.push_back(&probe);
    EXPECT_EQ(CoreRecordLacks(probe, all),
              (std::vector<std::string>{
                  "a map symbol of its own (\"T\" is also TThermometer's)",
                  "an accelerator letter of its own in \"Add Sensor\" ('t' is also TThermometer's \"&Temperature "
                  "sensor\")",
              }));
    probe.Sensor.Symbol = "Rg";
    probe.Sensor.AddCaption = "R&&D &radiometer";
    EXPECT_TRUE(CoreRecordLacks(probe, all).empty()) << DescribeLacks("TProbeSensor", CoreRecordLacks(probe, all));
    probe.Sensor.AddCaption = "R&&D radiometer";
    EXPECT_TRUE(CoreRecordLacks(probe, all).empty()) << "no accelerator: the ampersand is shown";
    EXPECT_EQ(vortisan::test::AcceleratorOf("C&up anemometer"), 'u');
    EXPECT_EQ(vortisan::test::AcceleratorOf("R&&D &Radiometer"), 'r');
}

// The sensor kinds' records answer for the sensors' indices and the placing tools: an index without a
// record (fast anemometer, condition number) and a tool that places no sensor find none.
class TKindChecklistSensorTest : public SensorFixture
{};

// The shared sensor dialog's half of the checklist, over every sensor kind the program makes: each made
// through its record's maker.
TEST_F(TKindChecklistSensorTest, EverySensorPlacedForTheSharedDialogDescribesItsOneQuantity)
{
    TInstrumentTower* tower = NewTower();
    const std::vector<const TKindRecord*> records = MadeSensorRecords();
    ASSERT_GE(records.size(), 10u);
    for (const TKindRecord* record : records) {
        TSensor* sensor = MakeSensorOf(*record, Project.get(), tower->GetPlatform());
        ASSERT_NE(sensor, nullptr) << record->ClassName;
        const std::vector<std::string> lacks = SharedFormLacks(*record, *sensor);
        EXPECT_TRUE(lacks.empty()) << DescribeLacks(record->ClassName, lacks);
    }
}

// A sensor placed with a tool whose record opens the shared dialog but whose class describes no quantity
// (the scalar-flux sensor's class stands in) is told so; unplaced, it may share the dialog for its mode.
TEST_F(TKindChecklistSensorTest, ASensorPlacedForTheSharedDialogWithoutAQuantityIsToldWhatItLacks)
{
    TInstrumentTower* tower = NewTower();
    TKindRecord probe;
    probe.ClassName = "TProbeSensor";
    probe.Senses({SensorKindIndex::ScalarFlux, "Probe", "Probe", "Pr", {}});
    probe.OpensForm("TSensorDataForm");
    const TSensor& sensor = *CreateSensorOfKind(SensorKindIndex::ScalarFlux, tower->GetPlatform(), 0);
    EXPECT_TRUE(SharedFormLacks(probe, sensor).empty());
    probe.PlacedBy(TMapTool::Thermometer, "Probe", {TPlacingKind::Sensor, 0, {}});
    EXPECT_EQ(SharedFormLacks(probe, sensor),
              std::vector<std::string>{"the description of its one quantity for the shared sensor dialog (TScalarSensor)"});
}

TEST_F(TKindRegistryTest, SensorIndicesAndToolsFindTheirRecords)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    EXPECT_STREQ(registry.FindSensor(SensorKindIndex::Thermometer)->ClassName, "TThermometer");
    EXPECT_STREQ(registry.FindSensor(SensorKindIndex::Stability)->ClassName, "TStabilitySensor");
    for (uint8_t index : {SensorKindIndex::FastAnemometer, SensorKindIndex::ConditionNumber, SensorKindIndex::None})
        EXPECT_EQ(registry.FindSensor(index), nullptr) << int(index);
    EXPECT_EQ(SensorKindForTool(ToolCode(TMapTool::CupAnemometer)), SensorKindIndex::CupAnemometer);
    EXPECT_EQ(SensorKindForTool(ToolCode(TMapTool::LaserSensor)), -1) << "a sensor, but not a point sensor's kind";
    EXPECT_EQ(SensorKindForTool(ToolCode(TMapTool::Pointer)), -1);
    EXPECT_EQ(SensorKindSymbol(SensorKindIndex::BackgroundConcentration), "C(BG)");
    EXPECT_EQ(SensorKindSymbol(-1), "");
}

TEST_F(TKindRegistryTest, TheRecordsFindTheirOwnKinds)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    for (const TKindRecord* record : registry.Records())
        EXPECT_EQ(registry.Find(record->Kind), record) << record->ClassName;
    // Spot checks of codes that files hold.
    EXPECT_STREQ(registry.Find(TKind::CerexDataFile)->ClassName, "TCerexDataFile");
    EXPECT_STREQ(registry.Find(TKind::StabilitySensor)->ClassName, "TStabilitySensor");
    EXPECT_STREQ(registry.Find(TKind::MultiPointSensor)->ClassName, "TMultiPointSensor");
}

TEST_F(TKindRegistryTest, OnlyRegisteredKindsAreMadeAndEveryOtherCodeIsRefused)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    for (int code = 0; code <= 255; ++code) {
        const auto kind = static_cast<uint8_t>(code);
        const TKindRecord* record = registry.Find(kind);
        EXPECT_EQ(registry.CanCreateTagged(kind), record != nullptr && record->Tagged) << code;
        EXPECT_EQ(registry.CanCreateLegacy(kind), record != nullptr && record->Legacy) << code;
    }
    // The codes the program builds no kind of: none is found, nor made from either format.
    std::set<int> used;
    for (const TKindRecord* record : registry.ProductionRecords())
        used.insert(KindCode(record->Kind));
    int unused = 0;
    for (int code = 0; code <= 255; ++code)
        if (!used.contains(code)) {
            ++unused;
            EXPECT_EQ(registry.Find(static_cast<uint8_t>(code)), nullptr) << code;
            EXPECT_FALSE(registry.CanCreateTagged(static_cast<uint8_t>(code)) ||
                         registry.CanCreateLegacy(static_cast<uint8_t>(code)))
                << code;
        }
    EXPECT_GE(unused, 6) << "the gaps 0, 1, 23, 32, 53, 67 and the codes above the last kind";
}

TEST_F(TKindRegistryTest, TheOwnedObjectsOfANewProjectHaveTheirRecordsFamilyAndClass)
{
    int checked = 0;
    for (TMapObject* object : MapObjectList().Items()) {
        const TKindRecord* record = TKindRegistry::Instance().Find(object->Kind);
        ASSERT_NE(record, nullptr) << object->Name;
        EXPECT_EQ(object->Family, record->Family) << record->ClassName;
        ++checked;
    }
    EXPECT_GE(checked, 15); // seven owned objects, the atmosphere's fields, platform, sensor and wind model
}

TEST_F(TKindRegistryTest, AKindWithoutClassIsRefusedAndFailsTheLoad)
{
    std::stringstream empty;
    TProjectStream stream(Project.get(), empty);
    // Codes without a record, and the stability sensor, which only the legacy format holds.
    std::vector<uint8_t> refused{KindCode(TKind::StabilitySensor)};
    for (int code = 0; code <= 255 && refused.size() < 4; ++code)
        if (TKindRegistry::Instance().Find(static_cast<uint8_t>(code)) == nullptr)
            refused.push_back(static_cast<uint8_t>(code));
    for (uint8_t kind : refused) {
        Project->LoadOK = true;
        EXPECT_EQ(CreateObjectOfKind(Project.get(), stream, kind), nullptr) << int(kind);
        EXPECT_FALSE(Project->LoadOK) << int(kind);
    }
}

TEST_F(TKindRegistryTest, TheLegacyLoaderRefusesUnknownCodesWithoutFailingTheLoad)
{
    std::stringstream bytes(std::string("\x11", 1)); // 17: a chart recorder never came from legacy files
    TLegacyStream legacy(Project.get(), bytes);
    EXPECT_EQ(ReadLegacyObject(Project.get(), legacy), nullptr);
    EXPECT_TRUE(Project->LoadOK);
}

TEST_F(TKindRegistryTest, TheEndMarkMustBeV)
{
    std::stringstream bytes("VX");
    TLegacyStream legacy(Project.get(), bytes);
    EXPECT_TRUE(ReadObjectEndMark(legacy));
    EXPECT_TRUE(Project->LoadOK);
    EXPECT_FALSE(ReadObjectEndMark(legacy));
    EXPECT_FALSE(Project->LoadOK);
}

TEST_F(TKindRegistryTest, TestKindsTakePrecedenceUntilRemoved)
{
    auto* original = new TTestObject(Project.get(), TPoint{5, 6}, "Probe");
    std::stringstream file;
    {
        TProjectStream out(Project.get(), file);
        out.BeginObject(original->Kind);
        original->Write(out);
    }
    TKindRegistry& factory = TKindRegistry::Instance();
    factory.RegisterTestKind(TTestObject::TestKind, TKindRegistry::Tagged<TTestObject>);
    EXPECT_TRUE(factory.CanCreateTagged(TTestObject::TestKind));

    // Read the record back as a second object, behind a signature byte.
    TMapObject* created = nullptr;
    std::stringstream whole(std::string("@") + file.str());
    TProjectStream reader(Project.get(), whole);
    bool loadOK = true;
    reader.ReadProject(
        [&](TProjectStream& s, uint8_t kind) {
            created = CreateObjectOfKind(s.Project, s, kind);
            return created != nullptr;
        },
        loadOK);
    factory.RemoveTestKind(TTestObject::TestKind);
    EXPECT_FALSE(factory.CanCreateTagged(TTestObject::TestKind));
    ASSERT_TRUE(loadOK);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Name, "Probe 1");
    EXPECT_EQ(created->ObjectId, original->ObjectId);
    EXPECT_EQ(created->ScreenPosition, (TPoint{5, 6}));
    EXPECT_EQ(created->GetChannelCount(), 2);
    EXPECT_EQ(created->GetChannel(0)->Label, "Input (m/s)");
    EXPECT_EQ(created->GetChannel(0)->Id, original->GetChannel(0)->Id);
}

// The class IDs are the blocks of field keys in project files: a record's ID must stay the number that
// files hold. The table is the file format's for the kinds that files hold today, written out here so
// that a changed constant fails; a new kind's ID is checked by the next test and its own round trip.
TEST(TKindClassIdTest, EveryKindKeepsTheClassIdItsFilesHold)
{
    const std::map<TKind, int> stored{
        {TKind::ProjectStatus, 69},
        {TKind::Clock, 67},
        {TKind::MapSurface, 48},
        {TKind::RotationPoint, 74},
        {TKind::MOSurfaceLayerModel, 52},
        {TKind::MapGrid, 45},
        {TKind::Compass, 13},
        {TKind::BackwardLSModel, 6},
        {TKind::ForwardLSModel, 29},
        {TKind::LSAlgebraEngine, 42},
        {TKind::Connector, 23},
        {TKind::InstrumentTower, 37},
        {TKind::InstrumentTruck, 38},
        {TKind::InstrumentSonde, 36},
        {TKind::LSConcentrationSensor, 43},
        {TKind::StandardAnemometer, 83},
        {TKind::CupAnemometer, 22},
        {TKind::WindVane, 96},
        {TKind::SonicAnemometer, 79},
        {TKind::WindStatisticsSensor, 95},
        {TKind::StabilitySensor, 0},
        {TKind::Thermometer, 89},
        {TKind::HeatFluxSensor, 30},
        {TKind::PressureSensor, 64},
        {TKind::PSFluxSensor, 70},
        {TKind::BGConcentrationSensor, 8},
        {TKind::PointPlatform, 59},
        {TKind::ProfilePlatform, 65},
        {TKind::ProfilePlot, 66},
        {TKind::TransectPlatform, 99},
        {TKind::TransectPlot, 98},
        {TKind::LinePlatform, 39},
        {TKind::MultiPathPlatform, 105},
        {TKind::MultiPointPlatform, 105},
        {TKind::Laser, 40},
        {TKind::MultiPathSensor, 101},
        {TKind::MultiPointSensor, 104},
        {TKind::ContourPlatform, 19},
        {TKind::SectionPlatform, 75},
        {TKind::ContourPlot, 20},
        {TKind::CrossSectionPlot, 21},
        {TKind::ConditionNumberPlot, 17},
        {TKind::ConditionNumberTower, 12},
        {TKind::IHFSensor, 32},
        {TKind::LocationLabel, 41},
        {TKind::TextBox, 88},
        {TKind::PointSource, 60},
        {TKind::PointSourceGroup, 61},
        {TKind::InputDataFile, 34},
        {TKind::DataLogger, 25},
        {TKind::CerexDataFile, 97},
        {TKind::RealTimeAutomationServer, 72},
        {TKind::SignalGenerator, 78},
        {TKind::ChartRecorder, 10},
        {TKind::MultiMeter, 54},
        {TKind::Camera, 9},
        {TKind::Atmosphere, 5},
        {TKind::ConcentrationField, 14},
        {TKind::MoistureField, 51},
        {TKind::PressureField, 63},
        {TKind::RadiationField, 71},
        {TKind::SoundField, 80},
        {TKind::TemperatureField, 86},
        {TKind::WindField, 93},
        {TKind::Profile, 52},
        {TKind::SourceColor, 81},
        {TKind::SurfaceColor, 84},
        {TKind::MapShape, 47},
        {TKind::ImportedImage, 33},
        {TKind::MergeShape, 1},
    };
    for (const auto& [kind, id] : stored) {
        const TKindRecord* record = TKindRegistry::Instance().Find(kind);
        ASSERT_NE(record, nullptr) << "kind " << int(KindCode(kind)) << " is held by files and has no record";
        EXPECT_EQ(record->ClassId, id) << record->ClassName;
    }
}

// Two kinds share a class ID only where their records never meet (the wind model and a sensor's profile)
// or one base level writes it for both (the multi-segment platform, the merge group's 2-D map object);
// a kind of the closed legacy format alone has none.
TEST(TKindClassIdTest, NoTwoKindsShareAClassIdButThoseTheFormatShares)
{
    const std::set<std::set<std::string>> shared{{"TMOSurfaceLayerModel", "TProfile"},
                                                 {"TMultiPathPlatform", "TMultiPointPlatform"}};
    std::map<int, std::set<std::string>> byId;
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords())
        if (record->ClassId != 0)
            byId[record->ClassId].insert(record->ClassName);
    for (const auto& [id, classes] : byId)
        if (classes.size() > 1) {
            EXPECT_TRUE(shared.contains(classes))
                << "class ID " << id << " is shared by " << *classes.begin() << " and " << *classes.rbegin();
        }
    EXPECT_EQ(TKindRegistry::Instance().Find(TKind::StabilitySensor)->ClassId, 0);
}

// A kind's own class ID is none of the class levels that several kinds write (ClassIDs): a kind deriving
// the level would write two fields under one key, and one that does not would read another class's
// fields as its own. Only a kind whose record ends with the level itself takes the level's ID.
TEST(TKindClassIdTest, NoKindTakesTheClassIdOfAClassLevelButOneItsRecordEndsWith)
{
    const std::set<std::pair<std::string, std::string>> endsWithLevel{{"TMergeShape", "T2DMapObject"},
                                                                      {"TMultiPathPlatform", "TMultiSegmentPlatform"},
                                                                      {"TMultiPointPlatform", "TMultiSegmentPlatform"}};
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords()) {
        if (record->ClassId == 0)
            continue;
        for (const ClassIDs::TLevel& level : ClassIDs::Levels)
            if (level.Id == record->ClassId) {
                EXPECT_TRUE(endsWithLevel.contains({record->ClassName, level.Name}))
                    << record->ClassName << "'s class ID " << record->ClassId << " is the class level "
                    << level.Name << "'s";
            }
    }
}

} // namespace

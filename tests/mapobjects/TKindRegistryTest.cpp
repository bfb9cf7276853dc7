#include "MapObjectFixtures.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"

#include <set>
#include <sstream>

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

namespace {

class TKindRegistryTest : public ProjectFixture
{};

// The kinds of map objects: code, class, whether current (tagged) files and legacy files may hold it.
struct TKindRow
{
    int Code;
    const char* ClassName;
    bool Tagged;
    bool Legacy;
};
constexpr TKindRow KindTable[] = {
    {2, "TProjectStatus", true, true},
    {3, "TClock", true, true},
    {4, "TSourceColor", true, true},
    {5, "TSurfaceColor", true, true},
    {6, "TMapSurface", true, true},
    {7, "TRotationPoint", true, true},
    {8, "TMOSurfaceLayerModel", true, true},
    {9, "TMapGrid", true, true},
    {10, "TCompass", true, true},
    {11, "TBackwardLSModel", true, true},
    {12, "TForwardLSModel", true, true},
    {13, "TLSAlgebraEngine", true, true},
    {14, "TInputDataFile", true, true},
    {15, "TDataLogger", true, true},
    {16, "TMultiMeter", true, true},
    {17, "TChartRecorder", true, false},
    {18, "TConnector", true, true},
    {19, "TInstrumentTower", true, true},
    {20, "TInstrumentTruck", true, true},
    {21, "TInstrumentSonde", true, true},
    {22, "TStandardAnemometer", true, true},
    {24, "TLSConcentrationSensor", true, true},
    {25, "TBGConcentrationSensor", true, true},
    {26, "TPSFluxSensor", true, true},
    {27, "TThermometer", true, true},
    {28, "THeatFluxSensor", true, true},
    {29, "TStabilitySensor", false, true},
    {30, "TPressureSensor", true, true},
    {31, "TLaser", true, true},
    {33, "TPointPlatform", true, true},
    {34, "TProfilePlatform", true, true},
    {35, "TLinePlatform", true, true},
    {36, "TContourPlatform", true, true},
    {37, "TSectionPlatform", true, true},
    {38, "TPointSource", true, true},
    {39, "TMapShape", true, true},
    {40, "TImportedImage", true, true},
    {41, "TMergeShape", true, true},
    {42, "TProfilePlot", true, true},
    {43, "TContourPlot", true, true},
    {44, "TCrossSectionPlot", true, true},
    {45, "TConditionNumberPlot", true, true},
    {46, "TConditionNumberTower", true, true},
    {47, "TLocationLabel", true, true},
    {48, "TIHFSensor", true, true},
    {49, "TWindStatisticsSensor", true, true},
    {50, "TCamera", true, true},
    {51, "TTextBox", true, true},
    {52, "TRealTimeAutomationServer", true, true},
    {54, "TSonicAnemometer", true, false},
    {55, "TWindVane", true, false},
    {56, "TCupAnemometer", true, false},
    {57, "TPointSourceGroup", true, true},
    {58, "TSignalGenerator", true, false},
    {59, "TAtmosphere", true, false},
    {60, "TConcentrationField", true, false},
    {61, "TMoistureField", true, false},
    {62, "TPressureField", true, false},
    {63, "TRadiationField", true, false},
    {64, "TSoundField", true, false},
    {65, "TTemperatureField", true, false},
    {66, "TWindField", true, false},
    {68, "TProfile", true, false},
    {69, "TCerexDataFile", true, false},
    {70, "TTransectPlot", true, false},
    {71, "TTransectPlatform", true, false},
    {72, "TMultiPathPlatform", true, false},
    {73, "TMultiPathSensor", true, false},
    {74, "TMultiPointPlatform", true, false},
    {75, "TMultiPointSensor", true, false},
};

// Codes whose class or stand-in exists in this build: each has a record.
const std::set<int> Built{ 2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                          20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39,
                          40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 56, 57, 58, 59,
                          60, 61, 62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 73, 74, 75};

const TKindRow* FindRow(int code)
{
    for (const TKindRow& row : KindTable)
        if (row.Code == code)
            return &row;
    return nullptr;
}

TEST_F(TKindRegistryTest, EveryRecordIsAKindOfTheTableWithItsClassAndFormats)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    ASSERT_FALSE(registry.Records().empty());
    for (const TKindRecord* record : registry.Records()) {
        const int code = KindCode(record->Kind);
        const TKindRow* row = FindRow(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_STREQ(record->ClassName, row->ClassName) << code;
        // A built class reads every format its kind may come from, and no other.
        EXPECT_EQ(static_cast<bool>(record->Tagged), row->Tagged) << row->ClassName;
        EXPECT_EQ(static_cast<bool>(record->Legacy), row->Legacy) << row->ClassName;
    }
}

TEST_F(TKindRegistryTest, ExactlyTheBuiltKindsHaveRecords)
{
    std::set<int> registered;
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        registered.insert(KindCode(record->Kind));
    EXPECT_EQ(registered, Built);
}

TEST_F(TKindRegistryTest, OnlyRegisteredKindsAreMadeAndEveryOtherCodeIsRefused)
{
    const TKindRegistry& registry = TKindRegistry::Instance();
    for (int code = 0; code <= 255; ++code) {
        const auto kind = static_cast<uint8_t>(code);
        const TKindRecord* record = registry.Find(kind);
        EXPECT_EQ(record != nullptr, Built.contains(code)) << code;
        EXPECT_EQ(registry.CanCreateTagged(kind), record != nullptr && record->Tagged) << code;
        EXPECT_EQ(registry.CanCreateLegacy(kind), record != nullptr && record->Legacy) << code;
        if (FindRow(code) == nullptr) {
            EXPECT_EQ(record, nullptr) << code;
        }
    }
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
    for (uint8_t kind : {uint8_t{67}, uint8_t{29}, uint8_t{53}, uint8_t{200}}) {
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

} // namespace

#include "sensors/SensorFixtures.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TThermometer.h"

using namespace vortisan::test;

namespace {

class TSensorPlatformTest : public SensorFixture
{};

// A sensor kind is its record: one registered beyond the last index raises the number of kinds, and the
// platforms count its sensors and show them on their label by its symbol, after the kinds before it. The
// background sensor's kind stays off the label, as its record says.
TEST_F(TSensorPlatformTest, ANewSensorKindIsCountedAndLabelledByItsRecord)
{
    const int index = SensorKindCount();
    TKindRecord humidity;
    humidity.Kind = static_cast<TKind>(TTestObject::TestKind);
    humidity.ClassName = "THumidityProbe";
    humidity.Senses({static_cast<uint8_t>(index), "Humidity sensor", "Relative humidity", "RH",
                     [index](TProject* project, TSensorPlatformInterface* platform, uint8_t mode) -> TMapObject* {
                         auto* sensor = new TThermometer(project, platform, mode);
                         sensor->SensorKind = static_cast<uint8_t>(index);
                         return sensor;
                     }});
    TKindRegistry::Instance().RegisterTestRecord(humidity);
    EXPECT_EQ(SensorKindCount(), index + 1);
    TInstrumentTower* tower = NewTower();
    TSensorPlatform* platform = tower->GetPlatform();
    NewSensor(platform);
    // The probe's kind is set after its thermometer's class counted it: the platform counts again as the
    // next sensor joins. A point platform takes one sensor of a kind through the factory: the second is
    // made directly.
    ASSERT_NE(CreateSensorOfKind(index, platform, 0), nullptr);
    humidity.Sensor.Make(Project.get(), platform, 1);
    NewSensor(platform);
    const int counted = platform->GetKindCount(index);
    const int measured = platform->GetMeasuredKindCount(index);
    const std::string label = platform->GetSensorLabel();
    TKindRegistry::Instance().RemoveTestRecord(TTestObject::TestKind);
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(label, "C(2),RH,RH?") << "one measured, one computed";
    EXPECT_EQ(SensorKindCount(), index);
    EXPECT_FALSE(TKindRegistry::Instance().FindSensor(SensorKindIndex::BackgroundConcentration)->Sensor.Labelled);
}

// The atmosphere does not delete its point platform: a platform whose carrier goes first stops following
// it (no link to the freed object) and still writes the carrier's id.
TEST_F(TSensorPlatformTest, APlatformOutlivingItsCarrierDropsTheLinkAndKeepsTheId)
{
    auto* carrier = new TTestEmitter(Project.get(), TKind::PointSource, {});
    const int32_t carrierId = carrier->ObjectId;
    auto* platform = new TPointPlatform(Project.get(), carrier);
    ASSERT_EQ(platform->GetCarrier(), carrier);
    Delete(carrier);
    EXPECT_EQ(platform->GetCarrier(), nullptr);
    EXPECT_EQ(platform->GetPosition(), platform->ScreenPosition);

    bool loadOK = true;
    auto* copy = Load<TPointPlatform>(Save(*platform), loadOK);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(copy->CarrierId, carrierId);
}

// A record written without the data and image folders (fields 13 and 17 of the platform's class) gives
// the folders last used for output and images, not an empty folder (the program's own folder); the
// fields written are read as they are.
TEST_F(TSensorPlatformTest, MissingFolderFieldsTakeTheLastOutputAndImageFolders)
{
    auto* carrier = new TTestEmitter(Project.get(), TKind::PointSource, {});
    auto* platform = new TPointPlatform(Project.get(), carrier);
    platform->DataFolder = "/written/data/";
    platform->ImageFolder = "/written/images/";
    const std::string written = Save(*platform);
    Session().Program.Folders.DataOutputFolder = "/last/output/";
    Session().Program.Folders.ImageOutputFolder = "/last/images/";

    // Field 13 or 17 of class 77 renamed to an unused number of the class: the field is missing.
    const auto withoutField = [&written](int field) {
        const auto key = [](int number) { return static_cast<uint16_t>(77 * TProjectStream::FieldKeyMultiplier + number); };
        const std::string header{static_cast<char>(TProjectStream::ShortFieldMarker),
                                 static_cast<char>(key(field) & 0xFF), static_cast<char>(key(field) >> 8)};
        std::string bytes = written;
        const std::size_t at = bytes.find(header);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(bytes.find(header, at + 1), std::string::npos) << "the field's header is found once";
        if (at != std::string::npos) {
            bytes[at + 1] = static_cast<char>(key(198) & 0xFF);
            bytes[at + 2] = static_cast<char>(key(198) >> 8);
        }
        return bytes;
    };
    struct TCase
    {
        int Field;
        std::string Data;
        std::string Images;
    };
    for (const TCase& c : {TCase{13, "/last/output/", "/written/images/"}, TCase{17, "/written/data/", "/last/images/"}}) {
        bool loadOK = true;
        auto* copy = Load<TPointPlatform>(withoutField(c.Field), loadOK);
        ASSERT_NE(copy, nullptr) << c.Field;
        EXPECT_EQ(copy->DataFolder, c.Data) << c.Field;
        EXPECT_EQ(copy->ImageFolder, c.Images) << c.Field;
    }
}

} // namespace

#include "sensors/SensorFixtures.h"

#include "mapobjects/RecordObjects.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TProfilePlot.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TThermometer.h"
#include "sensors/TWindVane.h"

#include <sstream>

using namespace vortisan::test;

namespace {

class TSensorPlatformTest : public SensorFixture
{
protected:
    // The project written whole and opened again in its place.
    void SaveAndOpen()
    {
        std::stringstream file;
        ASSERT_TRUE(WriteProjectToStream(*Project, file));
        Project.reset();
        file.seekg(0);
        Project = ReadProjectFromStream(file);
        ASSERT_NE(Project, nullptr);
        ASSERT_TRUE(Project->LoadOK) << ProjectLoadProblem(Project.get());
    }
    static int IndexOf(const TMapObject* object) { return MapObjectList().IndexOf(object); }
    static TMapObject* At(int index) { return MapObjectList().At(index); }
    // Whether every chosen channel is one of an attached sensor's (found by its address alone: a channel
    // freed meanwhile is not read).
    static bool OnlyAttachedSensorsChannels(const TSensorPlatform& platform)
    {
        for (const TDataChannel* chosen : platform.GetSelectedData()) {
            bool found = false;
            for (const TSensor* sensor : platform.GetSensors())
                for (const TDataChannel* channel : sensor->GetDataBus().GetChannels())
                    found = found || channel == chosen;
            if (!found)
                return false;
        }
        return true;
    }
};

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

// A platform's data selection is stored as channel ids, and a damaged file may name any object's channel,
// once or more. Every platform (one of each kind a tool places, its carrier with it) is given a selection
// naming its first sensor's first data channel twice, the temperature field's channel, the LS algebra
// engine's first channel and its carrier's own first channel: opened again, each keeps its sensor's
// channel once, and the project is marked changed. A carrier's own channel, which a plot makes anew when
// its sensors change, is never taken afterwards either.
TEST_F(TSensorPlatformTest, EveryPlatformTakesOnlyItsSensorsChannelsOfAStoredSelectionEachOnce)
{
    ASSERT_NO_FATAL_FAILURE(PlaceWithEveryDragTool(*Project));
    TMapObject* engine = FindMapObjectOfKind(TKind::LSAlgebraEngine);
    ASSERT_NE(engine, nullptr);
    TDataChannel* foreign[] = {Temperature().GetDataBus().GetChannel(0), engine->GetDataBus().GetChannel(0)};
    for (const TDataChannel* channel : foreign)
        ASSERT_NE(channel, nullptr);

    // Each platform's place in the list, and its sensor's and the chosen channel's places.
    struct TChosen
    {
        int Platform;
        int Sensor;
        int Channel;
    };
    std::vector<TChosen> chosen;
    std::vector<std::string> bare;
    std::vector<TSensorPlatform*> platforms;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* platform = dynamic_cast<TSensorPlatform*>(object))
            platforms.push_back(platform);
    for (TSensorPlatform* platform : platforms) {
        // A platform placed without sensors gets the first kind it takes.
        for (const TKindRecord* record : MadeSensorRecords())
            if (platform->GetSensorCount() == 0 && platform->CanAddSensor(record->Sensor.Index, false))
                MakeSensorOf(*record, Project.get(), platform);
        TSensor* sensor = platform->GetSensor(0);
        if (sensor == nullptr || sensor->GetDataBus().Count() < 2) {
            bare.push_back(platform->GetQualifiedName());
            continue;
        }
        TDataChannel* own = sensor->GetDataBus().GetChannel(1);
        platform->SelectedChannels = {own, own, foreign[0], foreign[1]};
        if (TMapObject* carrier = platform->GetCarrier(); carrier != nullptr && carrier->GetDataBus().Count() > 0)
            platform->SelectedChannels.push_back(carrier->GetDataBus().GetChannel(0));
        chosen.push_back({IndexOf(platform), IndexOf(sensor), 1});
    }
    EXPECT_TRUE(bare.empty()) << "platforms without a sensor's data channel: " << ::testing::PrintToString(bare);
    ASSERT_GE(chosen.size(), 10u);

    SaveAndOpen();
    EXPECT_TRUE(Project->IsModified()) << "the selections saved next differ from the file's";
    TProfilePlot* plot = nullptr;
    for (const TChosen& c : chosen) {
        auto* platform = dynamic_cast<TSensorPlatform*>(At(c.Platform));
        ASSERT_NE(platform, nullptr) << c.Platform;
        SCOPED_TRACE(platform->GetQualifiedName());
        const TDataChannel* expected = At(c.Sensor)->GetDataBus().GetChannel(c.Channel);
        EXPECT_TRUE(OnlyAttachedSensorsChannels(*platform));
        EXPECT_EQ(platform->GetSelectedData(), std::vector<TDataChannel*>{const_cast<TDataChannel*>(expected)});
        if (plot == nullptr)
            plot = dynamic_cast<TProfilePlot*>(platform->GetCarrier());
    }

    // The plot's own channels are never chosen, and a sensor more makes them anew under the selection.
    ASSERT_NE(plot, nullptr);
    TSensorPlatform& platform = *plot->GetPlatform();
    const std::vector<TDataChannel*> before = platform.GetSelectedData();
    platform.SelectData(plot->GetDataBus().GetChannel(0), true);
    platform.SetSelectedData({plot->GetDataBus().GetChannel(1), before.front()});
    EXPECT_EQ(platform.GetSelectedData(), before);
    ASSERT_NE(CreateSensorOfKind(SensorKindIndex::Thermometer, &platform, 0), nullptr);
    EXPECT_TRUE(OnlyAttachedSensorsChannels(platform));
    std::stringstream again;
    EXPECT_TRUE(WriteProjectToStream(*Project, again));
}

// A wind vane that took over an old anemometer's direction channel was saved with both; opening drops the
// second after its platform read the selection's ids (the tower's platform comes first in the list). The
// selection keeps the direction channel that stays, and saving again reads no channel that is gone.
TEST_F(TSensorPlatformTest, ASelectedChannelThatOpeningRemovesLeavesTheSelection)
{
    TInstrumentTower* tower = NewTower();
    auto* vane = dynamic_cast<TWindVane*>(CreateSensorOfKind(SensorKindIndex::WindVane, tower->GetPlatform(), 0));
    ASSERT_NE(vane, nullptr);
    TDataBus& bus = vane->GetDataBus();
    ASSERT_EQ(bus.Count(), 3) << "height, direction, enabled";
    TDataChannel* second = bus.InsertChannel(ChannelMode::GivenOrCalculated, "Wind direction (degrees)", true, 2);
    TSensorPlatform* platform = tower->GetPlatform();
    platform->SelectedChannels = {second, bus.GetChannel(1)};
    ASSERT_LT(IndexOf(platform), IndexOf(vane));
    const int platformAt = IndexOf(platform);
    const int vaneAt = IndexOf(vane);

    SaveAndOpen();
    auto* opened = dynamic_cast<TSensorPlatform*>(At(platformAt));
    ASSERT_NE(opened, nullptr);
    const TDataBus& kept = At(vaneAt)->GetDataBus();
    ASSERT_EQ(kept.Count(), 3) << "the second direction channel is gone";
    EXPECT_TRUE(OnlyAttachedSensorsChannels(*opened));
    EXPECT_EQ(opened->GetSelectedData(), std::vector<TDataChannel*>{kept.GetChannel(1)});
    EXPECT_TRUE(Project->IsModified());
    std::stringstream again;
    EXPECT_TRUE(WriteProjectToStream(*Project, again));
}

} // namespace

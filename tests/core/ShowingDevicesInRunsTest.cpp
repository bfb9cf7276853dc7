// The devices that show or record what a run computes (a meter, a chart, a data file), cabled to every
// calculated channel that the objects of a run offer them, in a forward run and in a backward run: every
// step writes its data lines, and no step is cut short because a device read a value that the step had
// not yet worked out. The devices are the kinds the records place that receive data, made by their
// tools' placers; the channels are what each object offers the device in its connection menus.
#include "core/HeadlessRunSequences.h"

#include "core/SmallForwardExample.h"
#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TMultiMeter.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

// A kind of device that shows or records: how many channels one device takes, and how the user cables the
// channel to the device's input `slot`.
struct TShowingKind
{
    TKind Kind;
    int Capacity;
    std::function<bool(TMapObject& device, int slot, TDataChannel* channel)> Cable;
};

const std::vector<TShowingKind>& ShowingKinds()
{
    static const std::vector<TShowingKind> kinds{
        {TKind::MultiMeter, 1,
         [](TMapObject& device, int, TDataChannel* channel) {
             return dynamic_cast<TMultiMeter&>(device).GetInputChannel()->ConnectFrom(channel);
         }},
        {TKind::ChartRecorder, TChartRecorder::InputCount,
         [](TMapObject& device, int slot, TDataChannel* channel) {
             return dynamic_cast<TChartRecorder&>(device).Input(slot)->ConnectFrom(channel);
         }},
        {TKind::DataLogger, 1000,
         [](TMapObject& device, int, TDataChannel* channel) {
             auto& logger = dynamic_cast<TDataLogger&>(device);
             return logger.InsertColumn(logger.ChannelCount)->ConnectFrom(channel);
         }},
    };
    return kinds;
}

// Whether an object computes the channel in a run (as its summary shows its results).
bool ComputedInARun(const TDataChannel& channel)
{
    return channel.Mode == ChannelMode::Output ||
        ((channel.Mode == ChannelMode::GivenOrCalculated || channel.Mode == ChannelMode::CalculatedOutput) &&
         channel.IsCalculated());
}

// The step lines of an output file: the lines after the line of column numbers, but empty ones.
std::vector<std::string> StepLinesOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    bool steps = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!steps)
            steps = line.rfind("1 ", 0) == 0 || line == "1";
        else if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

class ShowingDevicesInRunsTest : public HeadlessRunSequences
{
protected:
    std::string RunOutput() override { return {}; }

    struct TShowing
    {
        const TShowingKind* Kind = nullptr;
        TMapObject* Device = nullptr;
        std::vector<TDataChannel*> Channels;
        std::string File;
    };

    // Opens the project and cables devices of every showing kind to every calculated channel the
    // project's objects offer that kind.
    void OpenAndCable()
    {
        OpenAfresh();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<TMapObject*> objects = MapObjectList().Items();
        int placed = 0;
        for (const TShowingKind& kind : ShowingKinds()) {
            const TKindRecord* record = TKindRegistry::Instance().Find(kind.Kind);
            ASSERT_NE(record, nullptr);
            TShowing* current = nullptr;
            int slot = 0;
            for (TMapObject* object : objects) {
                if (object->Family == FamilyCode::DataDevice)
                    continue;
                const auto place = [&] {
                    TMapObject* device = PlaceAtPress(*record, Project.get(), TPoint{20 + placed % 30 * 20, 400});
                    ++placed;
                    Showing.push_back({&kind, device, {}, {}});
                    current = &Showing.back();
                    if (auto* file = dynamic_cast<TFileDataDevice*>(device)) {
                        current->File = PathOf(std::string(record->ClassName) + std::to_string(placed) + ".dat");
                        file->SetFileName(current->File);
                    }
                    slot = 0;
                };
                if (current == nullptr)
                    place();
                if (!object->HasChannels(current->Device))
                    continue;
                TChannelMenu menu;
                object->AddChannelMenuItems(current->Device, menu, true, 0);
                for (const TChannelMenuItem& item : menu) {
                    if (!ComputedInARun(*item.Channel))
                        continue;
                    if (slot == kind.Capacity)
                        place();
                    ASSERT_TRUE(kind.Cable(*current->Device, slot, item.Channel))
                        << record->ClassName << " on " << object->GetQualifiedName() << ": " << item.Channel->Label;
                    current->Channels.push_back(item.Channel);
                    ++slot;
                }
            }
        }
    }

    // Runs the project with its devices: `steps` steps, none cut short, and every device's file holds a
    // line of values for each step.
    void RunAndCheck(int steps)
    {
        const std::size_t logLines = View.Log.size();
        Project->RunOrStep(false);
        EXPECT_EQ(Project->Clock->StepCount, steps);
        EXPECT_EQ(Project->Clock->FailedSteps, 0);
        for (std::size_t i = logLines; i < View.Log.size(); ++i)
            EXPECT_EQ(View.Log[i].find("cut short"), std::string::npos) << View.Log[i];
        const TDataLogger* logger = nullptr;
        std::vector<TDataChannel*> loggerChannels;
        for (const TShowing& showing : Showing) {
            SCOPED_TRACE(showing.Device->Name);
            if (showing.File.empty())
                continue;
            const std::vector<std::string> lines = StepLinesOfFile(showing.File);
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(steps)) << ReadFile(showing.File);
            for (const std::string& line : lines)
                EXPECT_EQ(line.find("Object error reported"), std::string::npos) << line;
            if (showing.Kind->Kind == TKind::DataLogger) {
                logger = dynamic_cast<const TDataLogger*>(showing.Device);
                loggerChannels = showing.Channels;
            }
        }
        // A meter shows no value only where the data file found none in the same pass.
        ASSERT_NE(logger, nullptr);
        for (const TShowing& showing : Showing) {
            if (showing.Kind->Kind != TKind::MultiMeter || showing.Channels.empty())
                continue;
            const auto* meter = dynamic_cast<const TMultiMeter*>(showing.Device);
            const std::string shown = meter->DisplayedValue();
            // A source may give the missing value itself, which the meter shows as it came.
            const bool none = shown == TMultiMeter::NoValueText || ParseNumber(shown) == ParseNumber(MissingValueText);
            for (std::size_t c = 0; c < loggerChannels.size() && c < logger->PreviousValues.size(); ++c) {
                if (loggerChannels[c] != showing.Channels.front())
                    continue;
                EXPECT_EQ(none, logger->PreviousValues[c] == MissingValueText)
                    << meter->Name << " on " << showing.Channels.front()->Label << " shows '" << shown
                    << "', the data file wrote '" << logger->PreviousValues[c] << "'";
            }
        }
    }

    // How many channels of each kind of object the devices of a kind were cabled to (what the test covers).
    std::string Coverage() const
    {
        std::string text;
        for (const TShowing& showing : Showing)
            for (const TDataChannel* channel : showing.Channels)
                text += showing.Device->Name + " <- " + channel->GetOwner()->GetQualifiedName() + ": " +
                    channel->Label + "\n";
        return text;
    }

    std::vector<TShowing> Showing;
};

// Every kind the records place that receives data shows or records it, and is in the table above.
TEST_F(ShowingDevicesInRunsTest, EveryKindOfDeviceThatReceivesDataIsCabledByTheTable)
{
    Project = std::make_unique<TProject>(640, 480);
    for (const TKindRecord* record : RecordsPlacedAtPress(FamilyCode::DataDevice)) {
        TMapObject* device = PlaceAtPress(*record, Project.get(), TPoint{100, 100});
        ASSERT_NE(device, nullptr) << record->ClassName;
        bool receives = false;
        for (const TDataChannel* channel : device->GetDataBus().GetChannels())
            receives = receives || channel->Mode == ChannelMode::Input;
        bool listed = false;
        for (const TShowingKind& kind : ShowingKinds())
            listed = listed || kind.Kind == record->Kind;
        EXPECT_EQ(receives && device->InputDevice == 0, listed)
            << record->ClassName
            << (listed ? " is in the table but receives no data" : " receives data: cable it in the table");
    }
}

// The forward example (two point sources of given rates; the line, tower and profile sensors predict).
TEST_F(ShowingDevicesInRunsTest, InAForwardRunEveryStepWritesItsLinesWhateverTheDevicesShow)
{
    const std::string folder = PathOf("forward");
    WriteSmallForwardExample(folder, false);
    ASSERT_FALSE(HasFatalFailure());
    ProjectFile = folder + "/" + ForwardExampleProjectName;
    OpenAndCable();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(Coverage());
    RunAndCheck(ForwardExamplePeriods);
}

// An area source of unknown rate found from two sensors' readings by the backward model, two periods; a
// third sensor, between them at their height, predicts the concentration from the rate found.
TEST_F(ShowingDevicesInRunsTest, InABackwardRunEveryStepWritesItsLinesWhateverTheDevicesShow)
{
    WriteAlgebraSite(PathOf("site") + "/");
    ASSERT_FALSE(HasFatalFailure());
    std::ofstream(SiteFolder + "periods.dat", std::ios::binary) << "1\n2\n";
    ProjectFile = AlgebraSiteFile();
    {
        OpenAfresh();
        ASSERT_FALSE(HasFatalFailure());
        auto* tower = new TInstrumentTower(Project.get(), TPoint{280, 300});
        auto* predicting = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 1));
        ASSERT_NE(predicting, nullptr);
        predicting->SetHeight(1.5);
        std::string error;
        ASSERT_TRUE(SaveProjectFile(*Project, ProjectFile, &error)) << error;
    }
    OpenAndCable();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(Coverage());
    RunAndCheck(2);
}

} // namespace
} // namespace vortisan::test

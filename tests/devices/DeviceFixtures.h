#pragma once
// A project with data devices: a temporary folder for data files, a receiver that records what the
// input files send, a device that records the data-source events, and helpers to run the project.
#include "TestApp.h"
#include "mapobjects/DataBusFixtures.h"
#include "mapobjects/MapObjectFixtures.h"

#include "devices/TDataDevice.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "project/LegacyProjectBytes.h"
#include "platform/EventPump.h"
#include "project/TClock.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vortisan::test {

// The whole content of a file of the test data, which a device's output must match byte for byte.
inline std::string GoldenFile(const std::string& name)
{
    std::ifstream file(std::string(VORTISAN_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Records the data-source events that reach it (as "code:data").
class TEventRecorder : public TDataDevice
{
public:
    static constexpr uint8_t RecorderKind = 202;
    explicit TEventRecorder(TProject* project) : TDataDevice(project, TPoint{5, 5})
    {
        Kind = RecorderKind;
        BaseName = Name = "Recorder";
        AddToProject(true);
    }
    void OnDataSourceEvent(TDataDevice*, uint8_t code, int32_t data) override
    {
        Events.push_back(std::to_string(code) + ":" + std::to_string(data));
    }
    std::vector<std::string> Events;
};

// A result that a model works out in the middle of each step, as a concentration or a rate is: not valid
// from the step's first pass until its computing pass, and announced as changed at both. Step k gives
// "k.5"; the steps in `NoResultIn` give none.
class TStepResult : public TMoveableMapObject
{
public:
    static constexpr uint8_t ResultKind = 203;
    static constexpr uint8_t ComputingPass = 20;
    explicit TStepResult(TProject* project) : TMoveableMapObject(project, TPoint{30, 30})
    {
        Kind = ResultKind;
        BaseName = Name = "Result";
        AddToProject(true);
    }
    void DefineChannels() override { DataBus->AddChannel(ChannelMode::Output, "Result", false); }
    TDataChannel* Output() const { return DataBus->GetChannel(0); }
    void OnClockEvent(float, uint8_t pass) override
    {
        const int step = Project->Clock->GetStepNumber();
        if (pass == 0) {
            Valid = false;
            MarkChanged(ChangeCode::ModelCalculated, false);
        } else if (pass == ComputingPass && !NoResultIn.contains(step)) {
            Valid = true;
            Text = std::to_string(step) + ".5";
            MarkChanged(ChangeCode::ModelCalculated, false);
        }
    }
    bool IsValidChannel(TDataChannel*) const override { return Valid; }
    std::string GetChannelText(TDataChannel*, TMapObject*) override { return Text; }

    bool Valid = false;
    std::string Text;
    std::set<int> NoResultIn;
};

// The legacy record of a data device up to its own fields: the map object's and the moveable part (no
// channels), the clocked part (active) and the data device's source byte.
inline TLegacyBytes LegacyDevicePrefix(uint8_t kind, const std::string& name, int32_t objectId)
{
    TLegacyBytes b;
    b.MapObjectPart(kind, objectId, name, TPoint{100, 50}, {});
    b.MoveablePart(TPoint{100, 50});
    // Active, enabled at save, the clocked kind of output devices, the reserved value.
    for (uint8_t flag : {1, 1, 6})
        b.Value(flag);
    b.Value(-1.0f);
    b.Value(uint8_t{0});
    return b;
}

class DeviceFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ProjectFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        Project->ProjectStatus->SimulationReady = true;
    }

    // The path of a file in the temporary folder.
    std::string PathOf(const std::string& name) const
    {
        return Folder.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadFile(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    static bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

    // An input data file on the file with the column count and the delimiter slots.
    TInputDataFile* MakeInput(const std::string& path, int columns, int headerLines = 0)
    {
        auto* input = new TInputDataFile(Project.get(), TPoint{100, 100});
        input->SetFileName(path);
        input->HeaderLineCount = headerLines;
        input->SetChannelCount(columns);
        return input;
    }
    // A receiver with numbered numeric-free inputs "In 1" ... "In n".
    TProbe* MakeReceiver(int inputs)
    {
        std::vector<TChannelSpec> specs;
        for (int i = 1; i <= inputs; ++i)
            specs.push_back(TChannelSpec{ChannelMode::Input, "In " + std::to_string(i), false});
        return new TProbe(Project.get(), "Receiver", specs);
    }
    static void Connect(TInputDataFile* input, int column, TProbe* receiver, int inputIndex)
    {
        input->GetDataBus().GetChannel(column)->ConnectTo(receiver->GetDataBus().GetChannel(inputIndex));
    }
    // A data logger writing to the path, one column per source channel.
    TDataLogger* MakeLogger(const std::string& path, const std::vector<TDataChannel*>& sources)
    {
        auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
        logger->SetFileName(path);
        for (TDataChannel* source : sources)
            logger->InsertColumn(logger->ChannelCount)->ConnectFrom(source);
        return logger;
    }
    // Runs until the run ends (the data end, or the run is stopped); a finished run is rewound first.
    void Run()
    {
        if (Session().Project.SimulationDone)
            Project->RewindSimulation();
        Project->RunOrStep(false);
    }
    int Steps() const { return Project->Clock->StepCount; }
    bool LogHas(const std::string& text) const
    {
        for (const std::string& line : View.Log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    QTemporaryDir Folder;
};

} // namespace vortisan::test

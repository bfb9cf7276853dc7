// A run with a property dialog open costs what the same run costs with none: the dialog's image of the
// project takes the run's change from the objects the run went through, not from images of the whole map.
// The project is a small site (a signal generator feeding a thermometer on a tower, a meter and a data
// logger on the thermometer; for the client's step a real-time server in place of the generator) and
// location labels up to 1,000, 10,000 and 60,000 objects. Each case makes its project, opens it as saved
// and takes one untimed step (the run's start and the first files) outside the timing.
//
// What to compare: run with --benchmark_repetitions=5 and take the medians. At each size a case with the
// label's dialog open ("Dialog") against the same case without it ("NoDialog"): the two should be within
// 1.2 times of each other at 10,000 and 60,000 objects. BM_Steps* time a steady run of 100 steps (the
// Step command, as the window's button gives it); BM_ClientStep* one step a client asks for through the
// automation interface (its values set, Step, the project window carrying the step out).
#include "devices/RealTimeDataCAS.h"
#include "devices/TDataLogger.h"
#include "devices/TMultiMeter.h"
#include "devices/TRealTimeAutomationServer.h"
#include "devices/TSignalGenerator.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TObjectList.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include "LargeProjects.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <memory>
#include <sstream>
#include <string>

namespace {

// The steps a signal generator gives: more than any case takes.
constexpr int GeneratorPoints = 100000;
constexpr int StepsPerRun = 100;

enum class TFeed
{
    Generator, // a signal generator drives the steps
    Client // a real-time server: a client's values and steps
};

// The windows stood in for, a site and labels up to `count` objects, saved and opened again.
class TRunProject
{
public:
    TRunProject(int count, TFeed feed)
    {
        largeproject::LargeProjectGuiApp();
        Session().Reset();
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        auto project = std::make_unique<TProject>(800, 600);
        auto* tower = new TInstrumentTower(project.get(), TPoint{300, 300});
        TMapObject* thermometer = CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0);
        TDataChannel* feedChannel = nullptr;
        if (feed == TFeed::Generator) {
            auto* generator = new TSignalGenerator(project.get(), TPoint{60, 60});
            generator->SetEquation("20 + x");
            generator->SetIncrement(0.01);
            generator->SetPointCount(GeneratorPoints);
            feedChannel = generator->GetOutputChannel();
        } else {
            auto* server = new TRealTimeAutomationServer(project.get(), TPoint{60, 60});
            server->RealTimeSetChannelCount(1);
            feedChannel = server->GetDataBus().GetChannel(0);
        }
        TDataChannel* reading = nullptr;
        for (TDataChannel* channel : thermometer->GetDataBus().GetChannels())
            if (reading == nullptr && feedChannel->CanConnectTo(channel) && feedChannel->ConnectTo(channel))
                reading = channel;
        auto* meter = new TMultiMeter(project.get(), TPoint{400, 100});
        meter->GetInputChannel()->ConnectFrom(reading);
        auto* logger = new TDataLogger(project.get(), TPoint{500, 100});
        logger->SetFileName(QDir::temp().filePath(QStringLiteral("vortisan-bench-run.dat")).toStdString());
        logger->InsertColumn(0)->ConnectFrom(reading);
        for (int i = MapObjectList().Count(); i < count; ++i)
            new TLocationLabel(project.get(), TPoint{30 + (i * 41) % 740, 30 + (i * 29) % 540});
        project->ProcessMessages();
        std::ostringstream out;
        WriteProjectToStream(*project, out);
        project.reset();
        Session().Reset();
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        std::istringstream in(out.str());
        Project = ReadProjectFromStream(in);
        Project->ProcessMessages();
        Project->ProjectStatus->SimulationReady = true;
        Project->SetModified(false);
    }
    ~TRunProject()
    {
        Dialog.reset();
        Project.reset();
        Session().Reset();
    }
    // The first label's dialog, open (as a modal one stands open) until the case ends.
    void OpenDialog()
    {
        for (TMapObject* object : MapObjectList().Items())
            if (auto* label = dynamic_cast<TLocationLabel*>(object)) {
                Dialog = std::make_unique<TLocationLabelDataForm>(nullptr, label);
                return;
            }
    }
    void Step()
    {
        Project->RunOrStep(true);
        Project->ProcessMessages();
    }
    void ClientStep(int value)
    {
        RealTimeDataCAS::SetChannelValue(0, std::to_string(20 + value % 10));
        if (Session().Project.SimulationAtRest)
            RealTimeDataCAS::Start();
        Project->ProcessMessages();
        RealTimeDataCAS::Step();
        Project->ProcessMessages();
    }

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
    std::unique_ptr<TLocationLabelDataForm> Dialog;
};

void Steps(benchmark::State& state, bool dialog)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRunProject run(static_cast<int>(state.range(0)), TFeed::Generator);
        if (dialog)
            run.OpenDialog();
        run.Step();
        state.ResumeTiming();
        for (int step = 0; step < StepsPerRun; ++step)
            run.Step();
        state.PauseTiming();
        if (run.Project->Clock->StepCount != StepsPerRun + 1)
            state.SkipWithError("the run did not take every step");
        state.ResumeTiming();
    }
}

void ClientSteps(benchmark::State& state, bool dialog)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRunProject run(static_cast<int>(state.range(0)), TFeed::Client);
        if (dialog)
            run.OpenDialog();
        run.ClientStep(0);
        state.ResumeTiming();
        run.ClientStep(1);
        state.PauseTiming();
        if (run.Project->Clock->StepCount != 2)
            state.SkipWithError("the client's step was not taken");
        state.ResumeTiming();
    }
}

void BM_StepsNoDialog(benchmark::State& state)
{
    Steps(state, false);
}
void BM_StepsDialog(benchmark::State& state)
{
    Steps(state, true);
}
void BM_ClientStepNoDialog(benchmark::State& state)
{
    ClientSteps(state, false);
}
void BM_ClientStepDialog(benchmark::State& state)
{
    ClientSteps(state, true);
}

} // namespace

#define RUN_BENCHMARK(name)                                                                                            \
    BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(60000)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()

RUN_BENCHMARK(BM_StepsNoDialog);
RUN_BENCHMARK(BM_StepsDialog);
RUN_BENCHMARK(BM_ClientStepNoDialog);
RUN_BENCHMARK(BM_ClientStepDialog);

// A run on a large map: a steady run of 100 steps and a client's step through the automation interface,
// on projects of 1,000, 10,000 and 60,000 objects (text boxes, location labels and cables, a third each,
// beside the new project's own objects and the source that drives the steps). The simulation log is
// written as the window writes it. A step costs what it touches, so a run may grow with the map no
// faster than the map: at most 11 times as long from 1,000 to 10,000 objects, and at most 6.6 times from
// 10,000 to 60,000. One run is at the mercy of a busy machine: run with --benchmark_repetitions and
// compare the medians.
#include "LargeProjects.h"

#include "devices/RealTimeDataCAS.h"
#include "devices/TRealTimeAutomationServer.h"
#include "devices/TSignalGenerator.h"
#include "project/TClock.h"
#include "project/TSimulationLog.h"

namespace {

using namespace largeproject;

// The window's simulation log, kept as a count of its lines: the lines are made as the status window
// makes them.
class TLoggingView : public TLargeProjectView
{
public:
    void AddLogLine(const std::string&) override { ++LogLines; }
    void LogMapObjects(bool force) override { LogLines += MapObjectsLogLines(force).size(); }
    void LogObjectData(TMapObject* object) override { LogLines += ObjectDataLogLines(object).size(); }
    std::size_t LogLines = 0;
};

struct TRunSession
{
    TRunSession()
    {
        LargeProjectGuiApp();
        Session().Reset();
    }
    ~TRunSession()
    {
        Project.reset();
        Session().Reset();
    }
    TLoggingView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
};

constexpr int TimedSteps = 100;

void Settle(TRunSession& session)
{
    session.Project->ProcessMessages();
}

// The untimed first step of a run, then the run's 100 steps to its end: the signal generator has one
// point more than the timed steps.
void BM_RunOfHundredSteps(benchmark::State& state)
{
    TRunSession session;
    session.Project = std::make_unique<TProject>(800, 600);
    Populate(*session.Project, static_cast<int>(state.range(0)));
    auto* generator = new TSignalGenerator(session.Project.get(), TPoint{400, 300});
    generator->SetPointCount(TimedSteps + 1);
    Settle(session);
    for (auto _ : state) {
        state.PauseTiming();
        session.Project->RewindSimulation();
        Settle(session);
        session.Project->RunOrStep(true);
        Settle(session);
        state.ResumeTiming();
        session.Project->RunOrStep(false);
        Settle(session);
    }
    if (session.Project->Clock->StepCount != TimedSteps + 1)
        state.SkipWithError("the run did not take its 101 steps");
}

// A client's step: its value set on the server's channel, cabled to a text box, and the step asked for and
// carried out, after an untimed first step of the client's run.
void BM_ClientStep(benchmark::State& state)
{
    using A = TAutomationAnswer;
    TRunSession session;
    session.Project = std::make_unique<TProject>(800, 600);
    Populate(*session.Project, static_cast<int>(state.range(0)));
    auto* server = new TRealTimeAutomationServer(session.Project.get(), TPoint{400, 300});
    auto* box = new TTextBox(session.Project.get(), TPoint{300, 300});
    Settle(session);
    bool ready = RealTimeDataCAS::SetChannelCount(1) == A::Done;
    CreateConnector(session.Project.get(), server->GetDataBus().GetChannel(0), box->GetDataBus().GetChannels().front());
    ready = ready && RealTimeDataCAS::Start() == A::Done;
    Settle(session);
    auto step = [&](int n) {
        return RealTimeDataCAS::SetChannelValue(0, std::to_string(n)) == A::Done && RealTimeDataCAS::Step() == A::Done;
    };
    ready = ready && step(0);
    Settle(session);
    int n = 1;
    for (auto _ : state) {
        ready = ready && step(n++);
        Settle(session);
    }
    if (!ready || session.Project->Clock->StepCount != n || session.Project->Clock->FailedSteps != 0)
        state.SkipWithError("the client's steps were not all taken");
    RealTimeDataCAS::Done();
    Settle(session);
}

} // namespace

BENCHMARK(BM_RunOfHundredSteps)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ClientStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

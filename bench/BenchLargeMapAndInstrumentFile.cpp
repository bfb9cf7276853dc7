// Large maps and instrument files: opening a project whose map is the largest allowed (12000 x 12000
// pixels, the damaged-project reproducer), with a window that shows the map and as a batch without one,
// then running one step of it; and running an instrument data file of 2,000 records with the map shown.
// Each case times one run; peak memory is read with /usr/bin/time -v on a run of one case
// (--benchmark_filter).
#include "devices/TCerexDataFile.h"
#include "mapobjects/TObjectList.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"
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
#include "sensors/TSonicAnemometer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Text is measured and drawn on the map: the offscreen platform gives the fonts.
void EnsureBenchGuiApp()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vortisan_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

// The shell of a run: in batch mode it shows nothing, as the program without a window; otherwise it
// stands for a window that shows the map. The Qt event pump drains the queue.
class TLargeMapView : public HeadlessShellView
{
public:
    bool BatchMode() const override { return Batch; }
    bool ShowsMap() const override { return !Batch; }
    bool Batch = true;
};

struct TLargeMapSession
{
    explicit TLargeMapSession(bool batch)
    {
        EnsureBenchGuiApp();
        Session().Reset();
        SetCurrentEventPump(&Pump);
        View.Batch = batch;
    }
    ~TLargeMapSession()
    {
        Project.reset();
        Session().Reset();
        SetCurrentEventPump(nullptr);
    }
    QtEventPump Pump;
    TLargeMapView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
};

std::string LargestMapProject()
{
    std::ifstream file(std::string(VORTISAN_BENCH_REPRODUCERS) + "/largest-map-12000-by-12000.vsx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void OpenProject(TLargeMapSession& session, const std::string& bytes)
{
    std::istringstream in(bytes);
    session.Project = ReadProjectFromStream(in);
    if (session.Project == nullptr || !session.Project->LoadOK)
        std::abort();
    session.Project->ProcessMessages();
}

// Opening, with a window that shows the map (state.range(0) 0) or as a batch (1).
void BM_OpenLargestMap(benchmark::State& state)
{
    const std::string bytes = LargestMapProject();
    for (auto _ : state) {
        TLargeMapSession session(state.range(0) != 0);
        OpenProject(session, bytes);
        state.PauseTiming();
        session.Project.reset();
        state.ResumeTiming();
    }
}

// Opening and one step, the same two ways.
void BM_OpenLargestMapAndStep(benchmark::State& state)
{
    const std::string bytes = LargestMapProject();
    for (auto _ : state) {
        TLargeMapSession session(state.range(0) != 0);
        OpenProject(session, bytes);
        session.Project->RunOrStep(true);
        session.Project->ProcessMessages();
        state.PauseTiming();
        session.Project.reset();
        state.ResumeTiming();
    }
}

// A record of the standard columns (a steady wind) and two concentrations that change from record to record.
std::string InstrumentRecord(int index)
{
    return "t" + std::to_string(index) + ",0,3,1,0,20,1.2,0.1,-0.15,0.8,0.01,0.3,0.02,0.01,-0.05,0.2," +
        std::to_string(1900 + index % 50) + "," + std::to_string(410000 + index % 1000);
}

// A run of an instrument file of state.range(0) records with a sonic anemometer and a line and a point
// instrument, the map shown as in a window (every record's new concentrations redraw it); the file and
// the map are made outside the timing. With VORTISAN_BENCH_OUTPUT
// set, the run's output file is copied there afterwards.
void BM_InstrumentFileRun(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        TLargeMapSession session(false);
        session.Project = std::make_unique<TProject>(800, 600);
        session.Project->ProjectStatus->SimulationReady = true;
        auto* tower = new TInstrumentTower(session.Project.get(), TPoint{40, 400});
        auto* sonic = dynamic_cast<TSonicAnemometer*>(
            CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0));
        // The records hold covariances (their <u*u> is below <u>^2): every record gives valid statistics.
        sonic->Calculator.SetInputRawProducts(false);
        const std::string path = folder.filePath(QStringLiteral("run.dat")).toStdString();
        {
            std::ofstream file(path, std::ios::binary);
            file << "TimeStamp,error_flag,u,v,w,t,u*u,u*v,u*w,v*v,v*w,w*w,u*t,v*t,w*t,t*t,L1:Path:CH4,P2:Hound:CO2\r\n";
            for (int i = 0; i < records; ++i)
                file << InstrumentRecord(i) << "\r\n";
        }
        auto* device = new TCerexDataFile(session.Project.get(), TPoint{400, 300});
        if (device->ApplyFile(path, false, nullptr) != 1 || !device->ErrorCodes.Empty())
            std::abort();
        session.Project->ProcessMessages();
        state.ResumeTiming();
        session.Project->RunOrStep(false);
        state.PauseTiming();
        if (session.Project->Clock->StepCount != records)
            std::abort();
        // The output file, kept where VORTISAN_BENCH_OUTPUT says, to compare two builds' runs byte for byte.
        if (const char* keep = std::getenv("VORTISAN_BENCH_OUTPUT"); keep != nullptr) {
            QFile::remove(QString::fromUtf8(keep));
            QFile::copy(folder.filePath(QStringLiteral("run.out")), QString::fromUtf8(keep));
        }
        session.Project.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenLargestMap)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLargestMapAndStep)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InstrumentFileRun)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

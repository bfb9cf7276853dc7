// Large projects: every whole-project operation on a project of text boxes, location labels and cables
// (a third each) must stay near N log N in the number of objects. Each case builds its project outside
// the timing and times one run of the operation. One run is at the mercy of a busy machine: run with
// --benchmark_repetitions and compare the medians at 1,000 and 10,000 objects.
#include "dialogs/TLocationLabelDataForm.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectImage.h"
#include "project/TSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>

#include <clocale>
#include <cstdlib>

#include <memory>
#include <sstream>
#include <vector>

namespace {

// Labels and text boxes measure and draw their text only where fonts exist, that is with an application:
// an offscreen one, made once, as the program has one (with widgets, for the dialogs).
QApplication& LargeProjectGuiApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vortisan_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

// The headless view, except that it keeps the listed objects as the object list window does, in a Qt hash:
// its own list, made for tests of a few objects, would add a search per object to every case.
class TLargeProjectView : public HeadlessShellView
{
public:
    void AddOrRemoveListedObject(TMapObject* object, bool add) override
    {
        if (add)
            ListedObjects.insert(object);
        else
            ListedObjects.remove(object);
    }
    void ForgetObject(TMapObject* object) override
    {
        ListedObjects.remove(object);
        HeadlessShellView::ForgetObject(object);
    }
    void ClearObjectLists() override { ListedObjects.clear(); }

private:
    QSet<TMapObject*> ListedObjects;
};

// The view and prompter stand in for the windows for the life of one case.
struct TBenchSession
{
    TBenchSession()
    {
        LargeProjectGuiApp();
        Session().Reset();
    }
    ~TBenchSession()
    {
        Project.reset();
        Session().Reset();
    }
    TLargeProjectView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
};

// An output channel of one of the new project's own objects, to feed the cables.
TDataChannel* FirstOutput()
{
    for (TMapObject* object : MapObjectList().Items())
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (channel->Mode == ChannelMode::Output)
                return channel;
    return nullptr;
}

// Adds `count` objects: text boxes and labels spread over the map, and a cable into every text box.
void Populate(TProject& project, int count)
{
    TDataChannel* source = FirstOutput();
    const int third = count / 3;
    std::vector<TTextBox*> boxes;
    boxes.reserve(static_cast<std::size_t>(third));
    for (int i = 0; i < third; ++i)
        boxes.push_back(new TTextBox(&project, TPoint{20 + (i * 37) % 760, 20 + (i * 53) % 560}));
    for (int i = 0; i < count - 2 * third; ++i)
        new TLocationLabel(&project, TPoint{30 + (i * 41) % 740, 30 + (i * 29) % 540});
    for (TTextBox* box : boxes)
        CreateConnector(&project, source, box->GetDataBus().GetChannels().front());
    project.ProcessMessages();
}

void MakeProject(TBenchSession& session, int count)
{
    session.Project = std::make_unique<TProject>(800, 600);
    Populate(*session.Project, count);
}

std::string SavedBytes(TProject& project)
{
    std::ostringstream out;
    WriteProjectToStream(project, out);
    return out.str();
}

void Reopen(TBenchSession& session, const std::string& bytes)
{
    session.Project.reset();
    Session().Reset();
    std::istringstream in(bytes);
    session.Project = ReadProjectFromStream(in);
    session.Project->ProcessMessages();
}

void SelectAll()
{
    for (TMapObject* object : MapObjectList().Items())
        if (object->Selectable)
            object->SelectObject(true, false);
}

// Pauses and resumes the timing of one run of a case; the untimed run has nothing to pause.
class TCaseTimer
{
public:
    explicit TCaseTimer(benchmark::State* state) : State(state) {}
    void Pause()
    {
        if (State != nullptr)
            State->PauseTiming();
    }
    void Resume()
    {
        if (State != nullptr)
            State->ResumeTiming();
    }

private:
    benchmark::State* State;
};

// Times `run` once per iteration, after one untimed run: the first run at a size pays for memory the
// process never had and fills caches for the later ones (a first save of 10,000 objects takes two to
// five times as long as the next), which made a size run first look worse than it grows.
template <class Run> void TimeRuns(benchmark::State& state, Run run)
{
    TCaseTimer untimed(nullptr);
    run(untimed);
    TCaseTimer timer(&state);
    for (auto _ : state)
        run(timer);
}

// Times `measure` on a project of state.range(0) objects made (and readied by `prepare`) outside the
// timing; the project is closed outside the timing too.
template <class Prepare, class Measure> void TimeOnProject(benchmark::State& state, Prepare prepare, Measure measure)
{
    const int count = static_cast<int>(state.range(0));
    TimeRuns(state, [count, &prepare, &measure](TCaseTimer& timer) {
        timer.Pause();
        TBenchSession session;
        MakeProject(session, count);
        prepare(session);
        timer.Resume();
        measure(session);
        timer.Pause();
        session.Project.reset();
        timer.Resume();
    });
}

void NoPreparation(TBenchSession&)
{}

void SelectAllAndSettle(TBenchSession& session)
{
    SelectAll();
    session.Project->ProcessMessages();
}

void BM_Create(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TimeRuns(state, [count](TCaseTimer& timer) {
        TBenchSession session;
        MakeProject(session, count);
        timer.Pause();
        session.Project.reset();
        timer.Resume();
    });
}

// The file's bytes made in memory as a save makes them, before they go to the disc.
void BM_Save(benchmark::State& state)
{
    TimeOnProject(state, NoPreparation, [](TBenchSession& session) {
        TProjectImage image;
        std::ostream out(&image);
        benchmark::DoNotOptimize(WriteProjectToStream(*session.Project, out));
        benchmark::DoNotOptimize(image.Size());
    });
}

void BM_Open(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TimeRuns(state, [count](TCaseTimer& timer) {
        timer.Pause();
        TBenchSession session;
        MakeProject(session, count);
        const std::string bytes = SavedBytes(*session.Project);
        session.Project.reset();
        Session().Reset();
        timer.Resume();
        std::istringstream in(bytes);
        session.Project = ReadProjectFromStream(in);
        session.Project->ProcessMessages();
        timer.Pause();
        session.Project.reset();
        timer.Resume();
    });
}

void BM_Redraw(benchmark::State& state)
{
    TimeOnProject(
        state, [](TBenchSession& session) { session.Project->RedrawMap(); },
        [](TBenchSession& session) { session.Project->RedrawMap(); });
}

// The same with the data connections shown: the cables are drawn too.
void BM_RedrawWithCables(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TimeRuns(state, [count](TCaseTimer& timer) {
        timer.Pause();
        TBenchSession session;
        session.View.SetMenuItemChecked("VDCMI", true);
        MakeProject(session, count);
        session.Project->RedrawMap();
        timer.Resume();
        session.Project->RedrawMap();
        timer.Pause();
        session.Project.reset();
        timer.Resume();
    });
}

void BM_StepAfterOpen(benchmark::State& state)
{
    TimeOnProject(
        state, [](TBenchSession& session) { Reopen(session, SavedBytes(*session.Project)); },
        [](TBenchSession& session) {
            session.Project->RunOrStep(true);
            session.Project->ProcessMessages();
        });
}

void BM_SelectAll(benchmark::State& state)
{
    TimeOnProject(state, NoPreparation, SelectAllAndSettle);
}

void BM_CopyPaste(benchmark::State& state)
{
    TimeOnProject(state, SelectAllAndSettle, [](TBenchSession& session) {
        session.Project->CopySelection();
        session.Project->PasteSelection();
        session.Project->ProcessMessages();
    });
}

// Every label copied and pasted: a third of the objects are new copies, placed and announced among the
// cables. The program copies point sources (and shapes), whose arrival the background sensor and the
// algebra engine answer with a count over the whole map; the labels, made copyable here, time what
// every paste does: the copies made, named, placed and told to the objects that hear them.
void BM_PasteCopies(benchmark::State& state)
{
    TimeOnProject(
        state,
        [](TBenchSession& session) {
            for (TMapObject* object : MapObjectList().Items())
                if (dynamic_cast<TLocationLabel*>(object) != nullptr)
                    object->Copyable = true;
            SelectAllAndSettle(session);
        },
        [](TBenchSession& session) {
            session.Project->CopySelection();
            session.Project->PasteSelection();
            session.Project->ProcessMessages();
        });
}

void BM_DeleteAll(benchmark::State& state)
{
    TimeOnProject(state, SelectAllAndSettle, [](TBenchSession& session) {
        session.Project->DeleteSelectedObjects();
        session.Project->ProcessMessages();
    });
}

// Every other object selected and brought to the front of its layer (the map is drawn again).
void BM_BringToFront(benchmark::State& state)
{
    TimeOnProject(
        state,
        [](TBenchSession& session) {
            bool pick = false;
            for (TMapObject* object : MapObjectList().Items())
                if (object->Selectable && (pick = !pick))
                    object->SelectObject(true, false);
            session.Project->ProcessMessages();
        },
        [](TBenchSession& session) {
            session.Project->BringSelectedToFront();
            session.Project->ProcessMessages();
        });
}

TLocationLabel* FirstLabel()
{
    for (TMapObject* object : MapObjectList().Items())
        if (auto* label = dynamic_cast<TLocationLabel*>(object))
            return label;
    return nullptr;
}

// A label's dialog opened and cancelled on the project as just saved: it tells at the close whether the
// project would save otherwise than at the opening.
void OpenAndCancelLabelDialog(TBenchSession&)
{
    TLocationLabelDataForm form(nullptr, FirstLabel());
    form.reject();
}

void AsSaved(TBenchSession& session)
{
    session.Project->ProcessMessages();
    session.Project->SetModified(false);
}

// The whole comparable image, as a close after a change of unknown reach (an object added or removed, a
// run) makes it.
void BM_ComparableImage(benchmark::State& state)
{
    TimeOnProject(state, AsSaved, [](TBenchSession& session) {
        TProjectImage image;
        benchmark::DoNotOptimize(WriteComparableProjectImage(*session.Project, image));
    });
}

// The first dialog after the save.
void BM_OpenAndCancelDialog(benchmark::State& state)
{
    TimeOnProject(state, AsSaved, OpenAndCancelLabelDialog);
}

// A dialog after another one was opened and cancelled.
void BM_OpenAndCancelAnotherDialog(benchmark::State& state)
{
    TimeOnProject(
        state,
        [](TBenchSession& session) {
            AsSaved(session);
            OpenAndCancelLabelDialog(session);
        },
        OpenAndCancelLabelDialog);
}

// A dialog whose live edit (the label moved) is put back by Cancel.
void BM_OpenEditAndCancelDialog(benchmark::State& state)
{
    TimeOnProject(state, AsSaved, [](TBenchSession&) {
        TLocationLabel* label = FirstLabel();
        TLocationLabelDataForm form(nullptr, label);
        const TDoublePoint at = label->GetMapPosition();
        label->SetPosition(at.x + 5, at.y);
        label->SetPosition(at.x, at.y);
        form.reject();
    });
}

void BM_Close(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TimeRuns(state, [count](TCaseTimer& timer) {
        timer.Pause();
        TBenchSession session;
        MakeProject(session, count);
        timer.Resume();
        session.Project.reset();
    });
}

} // namespace

#define LARGE_PROJECT_BENCHMARK(name)                                                                                  \
    BENCHMARK(name)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()

LARGE_PROJECT_BENCHMARK(BM_Create);
LARGE_PROJECT_BENCHMARK(BM_Save);
LARGE_PROJECT_BENCHMARK(BM_Open);
LARGE_PROJECT_BENCHMARK(BM_Redraw);
LARGE_PROJECT_BENCHMARK(BM_RedrawWithCables);
LARGE_PROJECT_BENCHMARK(BM_StepAfterOpen);
LARGE_PROJECT_BENCHMARK(BM_SelectAll);
LARGE_PROJECT_BENCHMARK(BM_CopyPaste);
LARGE_PROJECT_BENCHMARK(BM_PasteCopies)->Arg(60000);
LARGE_PROJECT_BENCHMARK(BM_DeleteAll);
LARGE_PROJECT_BENCHMARK(BM_BringToFront);
LARGE_PROJECT_BENCHMARK(BM_Close);

#define DIALOG_BENCHMARK(name) LARGE_PROJECT_BENCHMARK(name)->Arg(60000)

DIALOG_BENCHMARK(BM_ComparableImage);
DIALOG_BENCHMARK(BM_OpenAndCancelDialog);
DIALOG_BENCHMARK(BM_OpenAndCancelAnotherDialog);
DIALOG_BENCHMARK(BM_OpenEditAndCancelDialog);

// Large projects: every whole-project operation on a project of text boxes, location labels and cables
// (a third each) must stay near N log N in the number of objects. Each case builds its project outside
// the timing and times one run of the operation. One run is at the mercy of a busy machine: run with
// --benchmark_repetitions and compare the medians at 1,000 and 10,000 objects.
#include "LargeProjects.h"

#include "dialogs/TLocationLabelDataForm.h"
#include "project/TProjectFile.h"
#include "project/TProjectImage.h"

#include <sstream>

namespace {

using namespace largeproject;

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

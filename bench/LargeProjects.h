#pragma once
// What the benchmarks of large projects share: an offscreen application, a session with headless
// stand-ins for the windows, a project of text boxes, location labels and cables (a third each), and the
// timing of one run of a case after an untimed one.
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>

#include <clocale>
#include <cstdlib>

#include <memory>
#include <vector>

namespace largeproject {

// Labels and text boxes measure and draw their text only where fonts exist, that is with an application:
// an offscreen one, made once, as the program has one (with widgets, for the dialogs).
inline QApplication& LargeProjectGuiApp()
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
inline TDataChannel* FirstOutput()
{
    for (TMapObject* object : MapObjectList().Items())
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (channel->Mode == ChannelMode::Output)
                return channel;
    return nullptr;
}

// Adds `count` objects: text boxes and labels spread over the map, and a cable into every text box.
inline void Populate(TProject& project, int count)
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

inline void MakeProject(TBenchSession& session, int count)
{
    session.Project = std::make_unique<TProject>(800, 600);
    Populate(*session.Project, count);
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

} // namespace largeproject

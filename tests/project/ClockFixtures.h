#pragma once
// A harness for runs: test data sources, objects that write their clock passes and run events into one
// trace, a pump that can deliver a "click" while a step is on the stack, and a project fixture with all
// of them installed.
#include "../mapobjects/MapObjectFixtures.h"

#include "dispersion/TCatalogManager.h"
#include "platform/EventPump.h"
#include "project/TClock.h"
#include "project/TDataSources.h"

#include <functional>
#include <string>
#include <vector>

namespace vortisan::test {

// Data sources of a test: an input file that is open for a number of steps and a signal generator with
// a number of steps left. The source object below reads from them in pass 2.
class TTestSources : public TDataSources
{
public:
    bool AnyFileOpen() const override { return FileSteps > 0; }
    bool AnyGeneratorRunning() const override { return GeneratorSteps > 0; }
    bool InputFilesActive() const override { return FilesUsable; }
    bool SignalGeneratorPresent() const override { return GeneratorPresent; }
    bool AnyFileDataDevice() const override { return FileDevice; }

    // One step's reading: the file closes at the end of its data, the generator counts down.
    void ReadNext()
    {
        if (FileSteps > 0)
            --FileSteps;
        if (GeneratorSteps > 0)
            --GeneratorSteps;
    }

    int FileSteps = 0;
    int GeneratorSteps = 0;
    bool FilesUsable = false;
    bool GeneratorPresent = false;
    bool FileDevice = false;
};

// Writes "<name><pass>" for each clock event and, when asked, "e<code>" for each run event into a shared
// trace. OnPass runs after the entry is written: the place where a test clicks, pumps or fails.
class TTraceObject : public TMoveableMapObject
{
public:
    TTraceObject(TProject* project, const std::string& name, std::vector<std::string>& trace, bool runEvents)
        : TMoveableMapObject(project, TPoint{10, 10}), Trace(trace), RecordsRunEvents(runEvents)
    {
        Kind = TTestObject::TestKind;
        Layer = -1;
        BaseName = Name = name;
        AddToProject(true);
    }
    void OnClockEvent(float time, uint8_t pass) override
    {
        if (pass == 0)
            ++Step;
        Trace.push_back(Name + std::to_string(pass));
        if (pass == 0)
            Times.push_back(time);
        if (OnPass)
            OnPass(Step, pass);
    }
    void OnRunEvent(int event, int) override
    {
        if (RecordsRunEvents)
            Trace.push_back("e" + std::to_string(event));
    }

    std::vector<std::string>& Trace;
    bool RecordsRunEvents;
    int Step = 0; // steps seen so far (counted at pass 0)
    std::vector<float> Times; // the clock time of each step
    std::function<void(int step, uint8_t pass)> OnPass;
};

// A pump that, besides draining the queue, runs an action on each pump while it is set: the window
// delivering a click in the middle of a run. The action returns true when it is done with.
class TTestPump : public HeadlessEventPump
{
public:
    void ProcessMessages() override
    {
        HeadlessEventPump::ProcessMessages();
        if (!OnProcess || Inside)
            return;
        Inside = true;
        auto action = OnProcess;
        if (action())
            OnProcess = nullptr;
        Inside = false;
    }
    std::function<bool()> OnProcess;

private:
    bool Inside = false;
};

class ClockFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        SetCurrentEventPump(&Pump);
        ProjectFixture::SetUp();
    }
    void TearDown() override
    {
        ProjectFixture::TearDown();
        SetCurrentEventPump(nullptr);
    }

    TClock& Clock() { return *Project->Clock; }
    TProjectState& Flags() { return Session().Project; }
    TTraceObject* Make(const std::string& name, bool runEvents = false)
    {
        return new TTraceObject(Project.get(), name, Trace, runEvents);
    }
    // A and B record their passes; A also records the run events; S reads the data sources in pass 2.
    void MakeStandardObjects()
    {
        A = Make("A", true);
        B = Make("B");
        auto* source = new TTraceObject(Project.get(), "S", Ignored, false);
        source->OnPass = [this](int, uint8_t pass) {
            if (pass == 2)
                Sources.ReadNext();
        };
    }
    // The trace entries of passes `from` to `to` of one step for the named objects in list order.
    static std::vector<std::string> Passes(std::initializer_list<const char*> names, int from = 0, int to = 37)
    {
        std::vector<std::string> out;
        for (int pass = from; pass <= to; ++pass)
            for (const char* name : names)
                out.push_back(name + std::to_string(pass));
        return out;
    }
    static void Append(std::vector<std::string>& to, const std::vector<std::string>& more)
    {
        to.insert(to.end(), more.begin(), more.end());
    }

    TTestSources Sources;
    DataSourcesScope SourcesScope{Sources};
    TTestPump Pump;
    std::vector<std::string> Trace;
    std::vector<std::string> Ignored;
    TTraceObject* A = nullptr;
    TTraceObject* B = nullptr;
};

} // namespace vortisan::test

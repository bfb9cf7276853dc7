// A step visits only the objects that take part in each pass: those whose kind acts in it (as its
// record says), the object the information panel shows in the panel's passes, and at the step's end the
// objects that changed. In every other respect a step is as the walk of the whole list made it: the
// order, an object enabled in a pass ahead of it, a change after an object's turn, a pause, the step's
// lines in the simulation log.
#include "ClockFixtures.h"

#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/TTextBox.h"
#include "project/TSimulationLog.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using vortisan::test::ClockFixture;

namespace {

// A kind of the test's own, for as long as the guard lives: its record makes the class and names the
// passes it acts in. Its code is one that no record uses.
class TActingKind
{
public:
    TActingKind(const std::type_info& type, std::initializer_list<uint8_t> passes)
    {
        while (TKindRegistry::Instance().Find(Code) != nullptr)
            ++Code;
        TKindRecord record;
        record.Kind = static_cast<TKind>(Code);
        record.ClassName = "TActor";
        record.Type = &type;
        TKindRegistry::Instance().RegisterTestRecord(record.InClockPasses(passes));
    }
    ~TActingKind() { TKindRegistry::Instance().RemoveTestRecord(Code); }
    TActingKind(const TActingKind&) = delete;
    TActingKind& operator=(const TActingKind&) = delete;
    uint8_t Code = 150;
};

// An object that writes "<name><pass>" into the trace for each clock event it hears, refreshes the
// information panel as every object does, then runs OnPass. Each Id is a class, and so a kind, of its own.
template <int Id> class TActor : public TMoveableMapObject
{
public:
    TActor(TProject* project, const TActingKind& kind, const std::string& name, std::vector<std::string>& trace)
        : TMoveableMapObject(project, TPoint{10, 10}), Trace(trace)
    {
        Kind = kind.Code;
        BaseName = Name = name;
        AddToProject(true);
    }
    void DefineChannels() override { DataBus->AddChannel(ChannelMode::Output, "Result", true); }
    void OnClockEvent(float time, uint8_t pass) override
    {
        Trace.push_back(Name + std::to_string(pass));
        TMoveableMapObject::OnClockEvent(time, pass);
        if (OnPass)
            OnPass(pass);
    }
    std::vector<std::string>& Trace;
    std::function<void(uint8_t pass)> OnPass;
};

// An object of a class no record names, so that it hears every run event: it writes "<name>e<event>"
// into the trace for each, then runs OnEvent.
class TEventActor : public TMoveableMapObject
{
public:
    TEventActor(TProject* project, const std::string& name, std::vector<std::string>& trace)
        : TMoveableMapObject(project, TPoint{10, 10}), Trace(trace)
    {
        Kind = vortisan::test::TTestObject::TestKind;
        BaseName = Name = name;
        AddToProject(true);
    }
    void OnRunEvent(int event, int) override
    {
        Trace.push_back(Name + "e" + std::to_string(event));
        if (OnEvent)
            OnEvent(event);
    }
    std::vector<std::string>& Trace;
    std::function<void(int event)> OnEvent;
};

class TClockPassesTest : public ClockFixture
{
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        // Steps are taken one at a time; a source is always due.
        Sources.GeneratorSteps = 1000;
        Sources.GeneratorPresent = true;
    }
    void Step() { Project->RunOrStep(true); }
    // The lines a step's report would hold if every object of the list were asked.
    static std::vector<std::string> ReportOfEveryObject()
    {
        TStringList lines;
        for (const TMapObject* object : MapObjectList().Items())
            object->AppendStatusReport(lines, false);
        std::vector<std::string> texts;
        for (const TTextLine& line : lines)
            texts.push_back(line.Text);
        return texts;
    }
    TActingKind Early{typeid(TActor<1>), {2, 35}};
    TActingKind Late{typeid(TActor<2>), {35}};
    TActingKind Idle{typeid(TActor<3>), {}};
    TActingKind Ten{typeid(TActor<4>), {10}};
    TActingKind End{typeid(TActor<5>), {StepEndPass}};
};

TEST_F(TClockPassesTest, EachObjectHearsOnlyThePassesItsKindActsInInListOrder)
{
    new TActor<1>(Project.get(), Early, "X", Trace);
    new TActor<3>(Project.get(), Idle, "Z", Trace);
    new TActor<2>(Project.get(), Late, "Y", Trace);
    Step();
    Step();
    EXPECT_EQ(Trace, (std::vector<std::string>{"X2", "X35", "Y35", "X2", "X35", "Y35"}));
}

// The objects of a pass are those of the list as it stands: a deleted one goes, a switched-off one
// rests until it is switched on again, a new one joins, and a moved one hears at its new place.
TEST_F(TClockPassesTest, APassFollowsTheListAsObjectsComeGoAreSwitchedAndMoved)
{
    auto* one = new TActor<2>(Project.get(), Late, "1", Trace);
    auto* two = new TActor<2>(Project.get(), Late, "2", Trace);
    auto* three = new TActor<2>(Project.get(), Late, "3", Trace);
    const auto stepHeard = [&] {
        Trace.clear();
        Step();
        std::string heard;
        for (const std::string& entry : Trace)
            heard += entry.substr(0, entry.size() - 2);
        return heard;
    };
    EXPECT_EQ(stepHeard(), "123");
    Project->DeleteObject(two, true);
    three->SetEnabled(false);
    auto* four = new TActor<2>(Project.get(), Late, "4", Trace);
    EXPECT_EQ(stepHeard(), "14");
    three->SetEnabled(true);
    EXPECT_EQ(stepHeard(), "134");
    List().Move(List().IndexOf(one), List().IndexOf(four));
    EXPECT_EQ(stepHeard(), "341");
}

// The panel's passes reach the object it shows, whatever its kind: the panel follows its values twice a
// step, a label's as an actor's.
TEST_F(TClockPassesTest, TheObjectTheInformationPanelShowsIsRefreshedInThePanelsPasses)
{
    auto* shown = new TActor<3>(Project.get(), Idle, "Z", Trace);
    View.InfoVisible = true;
    View.InfoObject = shown;
    Step();
    EXPECT_EQ(Trace, (std::vector<std::string>{"Z3", "Z36"}));
    EXPECT_EQ(View.InfoUpdates, 2);

    auto* label = new TLocationLabel(Project.get(), TPoint{200, 200});
    View.InfoObject = label;
    Step();
    EXPECT_EQ(View.InfoUpdates, 4);
    View.InfoVisible = false;
    Step();
    EXPECT_EQ(View.InfoUpdates, 4);
}

// An object enabled in a pass by one before it hears that pass, as the walk of the whole list met it
// when its turn came; one enabled by an object after it hears the pass from the next step on.
TEST_F(TClockPassesTest, AnObjectEnabledInAPassHearsItWhenItsTurnIsStillToCome)
{
    auto* first = new TActor<4>(Project.get(), Ten, "P", Trace);
    auto* ahead = new TActor<4>(Project.get(), Ten, "Q", Trace);
    auto* behind = new TActor<4>(Project.get(), Ten, "R", Trace);
    auto* last = new TActor<4>(Project.get(), Ten, "S", Trace);
    ahead->SetEnabled(false);
    behind->SetEnabled(false);
    first->OnPass = [&](uint8_t) { ahead->SetEnabled(true); };
    last->OnPass = [&](uint8_t) { behind->SetEnabled(true); };
    Step();
    EXPECT_EQ(Trace, (std::vector<std::string>{"P10", "Q10", "S10"}));
    Trace.clear();
    Step();
    EXPECT_EQ(Trace, (std::vector<std::string>{"P10", "Q10", "R10", "S10"}));
}

// A run event reaches an object switched on by one before it, as the walk of the whole list met it when
// its turn came; one switched on by an object after it hears the next event.
TEST_F(TClockPassesTest, AnObjectSwitchedOnDuringARunEventHearsItWhenItsTurnIsStillToCome)
{
    auto* behind = new TEventActor(Project.get(), "B", Trace);
    auto* starter = new TEventActor(Project.get(), "S", Trace);
    auto* ahead = new TEventActor(Project.get(), "A", Trace);
    behind->SetEnabled(false);
    ahead->SetEnabled(false);
    starter->OnEvent = [&](int event) {
        if (event == RunEvent::Initialised) {
            behind->SetEnabled(true);
            ahead->SetEnabled(true);
        }
    };
    Step();
    const std::vector<std::string> firstEvents(Trace.begin(), Trace.begin() + 5);
    EXPECT_EQ(firstEvents, (std::vector<std::string>{"Se0", "Ae0", "Be1", "Se1", "Ae1"}));
}

// At the step's end an object clears the changes of the step at its turn: a change made there by an
// object before it is cleared with them, one made after its turn waits for the next step's end. The
// step's mark (which the log shows) follows what the object had at its turn.
TEST_F(TClockPassesTest, AChangeAtTheStepsEndIsClearedWhenTheObjectsTurnIsStillToCome)
{
    auto* before = new TActor<3>(Project.get(), Idle, "B", Trace);
    auto* actor = new TActor<5>(Project.get(), End, "T", Trace);
    auto* after = new TActor<3>(Project.get(), Idle, "A", Trace);
    Step(); // the changes of their making are over
    ASSERT_FALSE(before->Modified);
    ASSERT_FALSE(after->Modified);
    actor->OnPass = [&](uint8_t) {
        before->MarkChanged(42, false);
        after->MarkChanged(42, false);
    };
    Step();
    EXPECT_TRUE(before->Modified) << "changed after its turn";
    EXPECT_FALSE(before->ChangedInStep);
    EXPECT_FALSE(after->Modified) << "changed before its turn";
    EXPECT_TRUE(after->ChangedInStep);
    actor->OnPass = nullptr;
    Step();
    EXPECT_FALSE(before->Modified);
    EXPECT_TRUE(before->ChangedInStep);
    EXPECT_FALSE(after->ChangedInStep);
}

// What a step's report lists is what asking every object would list: the objects that changed in the
// step, those whose change set is still full, those with errors, and a switched-off one still marked.
TEST_F(TClockPassesTest, AStepsReportListsWhatEveryObjectWouldReport)
{
    // Text boxes (after the actors in the list) and objects of a kind that acts in no pass, some before
    // the actor that changes them at the step's end and some after it.
    std::vector<TMapObject*> boxes;
    auto* actor = new TActor<4>(Project.get(), Ten, "W", Trace);
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(new TTextBox(Project.get(), TPoint{50 + 60 * i, 100}));
        boxes.push_back(new TActor<3>(Project.get(), Idle, "I" + std::to_string(i), Trace));
    }
    auto* ender = new TActor<5>(Project.get(), End, "V", Trace);
    boxes.push_back(new TActor<3>(Project.get(), Idle, "J", Trace));
    int step = 0;
    actor->OnPass = [&](uint8_t) {
        boxes[static_cast<std::size_t>(step % 7)]->MarkChanged(42, false);
        if (step == 2)
            boxes[1]->SetErrorCode(1, true);
        if (step == 4)
            boxes[1]->SetErrorCode(1, false);
        if (step == 3)
            boxes[2]->SetEnabled(false);
        if (step == 6)
            boxes[2]->SetEnabled(true);
    };
    ender->OnPass = [&](uint8_t) { boxes[static_cast<std::size_t>((step + 3) % 7)]->MarkChanged(42, false); };
    for (step = 0; step < 9; ++step) {
        Step();
        EXPECT_EQ(MapObjectsLogLines(false), ReportOfEveryObject()) << "after step " << step + 1;
    }
}

// A pause asked for in a pass's last visit holds the step before the next pass, as the objects after
// that one would have held it.
TEST_F(TClockPassesTest, APauseInAPassesLastVisitHoldsTheStepBeforeTheNextPass)
{
    auto* pausing = new TActor<4>(Project.get(), Ten, "P", Trace);
    new TActor<2>(Project.get(), Late, "Y", Trace);
    pausing->OnPass = [&](uint8_t) { Project->PauseSimulation(); };
    std::vector<std::string> atPause;
    Pump.Script([&] {
        atPause = Trace;
        Project->RunOrStep(true);
    });
    Step();
    EXPECT_EQ(atPause, (std::vector<std::string>{"P10"}));
    EXPECT_EQ(Trace, (std::vector<std::string>{"P10", "Y35"}));
    EXPECT_EQ(Clock().StepCount, 1);
}

} // namespace

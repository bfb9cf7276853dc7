// The real-time automation server without a bus: the answers of the automation calls in every state of
// a real-time run as one table, a step asked for and not yet begun, Done during a step, the channels a
// client sets (count, names, values through the cables), the bounds of the channel count, problems
// that go to the log while a client drives the run, and the record.
#include "DeviceFixtures.h"

#include "devices/RealTimeDataCAS.h"
#include "devices/TRealTimeAutomationServer.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace vortisan::test {
namespace {

namespace RT = RealTimeDataCAS;
using A = TAutomationAnswer;

// Calls a function in one pass of every step (a call that arrives while the clock performs a step), and
// records the passes and run events it sees.
class TStepWitness : public TMoveableMapObject
{
public:
    static constexpr uint8_t WitnessKind = 203;
    static constexpr uint8_t CallPass = 10;
    explicit TStepWitness(TProject* project) : TMoveableMapObject(project, TPoint{300, 300})
    {
        Kind = WitnessKind;
        BaseName = Name = "Witness";
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        Seen.push_back("pass " + std::to_string(pass));
        if (pass == CallPass && InPass) {
            auto call = std::move(InPass);
            InPass = nullptr;
            call();
        }
    }
    void OnRunEvent(int event, int) override
    {
        Seen.push_back("event " + std::to_string(event));
        if (event == RunEvent::Completed && Project->Clock != nullptr)
            CompletedOnTheStack = Project->Clock->IsBusyRunning();
    }
    bool SawPass(int pass) const { return std::find(Seen.begin(), Seen.end(), "pass " + std::to_string(pass)) != Seen.end(); }
    std::function<void()> InPass;
    std::vector<std::string> Seen;
    bool CompletedOnTheStack = false;
};

// A receiver that fails with an exception, as a sensor whose value cannot be stored.
class TFailingReceiver : public TProbe
{
public:
    explicit TFailingReceiver(TProject* project)
        : TProbe(project, "Failing", {TChannelSpec{ChannelMode::Input, "In", false}})
    {}
    bool WriteChannel(TDataChannel*, const std::string&) override { throw std::runtime_error("cannot store"); }
};

class TRealTimeAutomationServerTest : public DeviceFixture
{
protected:
    // A server with two channels, each cabled to an input of a receiver.
    TRealTimeAutomationServer* MakeServer(int channels = 2)
    {
        auto* server = new TRealTimeAutomationServer(Project.get(), TPoint{50, 50});
        EXPECT_TRUE(server->RealTimeSetChannelCount(channels));
        Receiver = MakeReceiver(channels);
        for (int i = 0; i < channels; ++i)
            server->GetDataBus().GetChannel(i)->ConnectTo(Receiver->GetDataBus().GetChannel(i));
        return server;
    }
    // A fresh project with a server and a witness, for one cell of the table.
    void Fresh()
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        Session().Program.OutputDateText = [] { return std::string("12/14/2025 4:39:00 PM"); };
        Project->ProjectStatus->SimulationReady = true;
        Server = MakeServer();
        Witness = new TStepWitness(Project.get());
    }
    // A value for every channel, as a client sets them before it asks for the first step of a run.
    void GiveValues()
    {
        for (int i = 0; i < Server->ChannelCount; ++i)
            EXPECT_TRUE(Server->RealTimeSetChannelValue(i, "0"));
    }
    void Drain() { Project->ProcessMessages(); }
    bool EditMode() const { return Session().Project.SimulationAtRest; }

    TRealTimeAutomationServer* Server = nullptr;
    TStepWitness* Witness = nullptr;
    TProbe* Receiver = nullptr;
};

// ---- The answers by state -------------------------------------------------------------------------

enum class TState
{
    Edit, // before the run is initialised
    Between, // the run is initialised, no step asked for
    Pending, // Step answered, the step not yet begun
    During // the clock performs a step
};

struct TRow
{
    const char* Call;
    std::function<A()> Make;
    A Edit, Between, Pending, During;
};

TEST_F(TRealTimeAutomationServerTest, EveryCallAnswersByTheStateOfTheRun)
{
    int32_t ready = -1;
    int32_t count = -1;
    std::string text;
    const A Ok = A::Done, No = A::NotReady, Ref = A::Refused;
    const std::vector<TRow> rows = {
        {"GetCalculationState", [&] { return RT::GetCalculationState(ready); }, Ok, Ok, Ok, Ok},
        {"GetChannelCount", [&] { return RT::GetChannelCount(count); }, Ok, Ok, Ok, Ok},
        {"GetChannelName", [&] { return RT::GetChannelName(0, text); }, Ok, Ok, Ok, Ok},
        {"SetChannelCount", [] { return RT::SetChannelCount(3); }, Ok, Ref, No, No},
        {"SetChannelName", [] { return RT::SetChannelName(0, "u"); }, Ok, Ref, No, No},
        {"SetChannelValue", [] { return RT::SetChannelValue(0, "1.5"); }, Ok, Ok, No, No},
        {"Step", [] { return RT::Step(); }, Ok, Ok, No, No},
        {"Start", [] { return RT::Start(); }, Ok, Ok, Ok, Ref},
        {"Done", [] { return RT::Done(); }, Ok, Ok, Ok, Ok},
        {"Cancel", [] { return RT::Cancel(); }, Ok, Ok, Ok, Ok},
    };
    // Readiness: 1 while values may be written and a step asked for.
    const std::map<TState, int32_t> readiness = {
        {TState::Edit, 1}, {TState::Between, 1}, {TState::Pending, 0}, {TState::During, 0}};
    const char* names[] = {"edit", "between steps", "step pending", "during a step"};
    for (const TRow& row : rows) {
        for (TState state : {TState::Edit, TState::Between, TState::Pending, TState::During}) {
            Fresh();
            GiveValues();
            if (state == TState::Between || state == TState::Pending) {
                ASSERT_TRUE(Server->RealTimeStep());
                Drain();
                ASSERT_FALSE(EditMode());
            }
            if (state == TState::Pending) {
                ASSERT_TRUE(Server->RealTimeStep());
            }
            A answer = A::Failed;
            ready = -1;
            if (state == TState::During) {
                Witness->InPass = [&] { answer = row.Make(); };
                ASSERT_TRUE(Server->RealTimeStep());
                Drain();
            } else {
                answer = row.Make();
            }
            const A expected = state == TState::Edit ? row.Edit
                : state == TState::Between           ? row.Between
                : state == TState::Pending           ? row.Pending
                                                     : row.During;
            const char* name = names[static_cast<int>(state)];
            EXPECT_EQ(answer, expected) << row.Call << ", " << name;
            if (std::string(row.Call) == "GetCalculationState") {
                EXPECT_EQ(ready, readiness.at(state)) << name;
            }
        }
    }
}

TEST_F(TRealTimeAutomationServerTest, WithoutAnEnabledServerEveryCallHasNoServer)
{
    int32_t number = 0;
    std::string text = "old";
    const std::vector<std::function<A()>> calls = {
        [] { return RT::Cancel(); },
        [] { return RT::Done(); },
        [&] { return RT::GetChannelCount(number); },
        [&] { return RT::GetChannelName(0, text); },
        [&] { return RT::GetChannelValue(0, text); },
        [] { return RT::SetChannelCount(2); },
        [] { return RT::SetChannelName(0, "u"); },
        [] { return RT::SetChannelValue(0, "1"); },
        [] { return RT::Step(); },
        [&] { return RT::GetCalculationState(number); },
        [] { return RT::Start(); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), A::NoServer) << "call " << i << " without a server";
    EXPECT_EQ(number, -1) << "the channel count without a server";
    auto* server = new TRealTimeAutomationServer(Project.get(), TPoint{50, 50});
    server->SetEnabled(false);
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), A::NoServer) << "call " << i << " with a disabled server";
    server->SetEnabled(true);
    EXPECT_EQ(RT::GetChannelCount(number), A::Done);
    EXPECT_EQ(number, 0);
}

// ---- Steps ----------------------------------------------------------------------------------------

TEST_F(TRealTimeAutomationServerTest, AStepAskedForKeepsTheClientWaitingUntilItHasEnded)
{
    Fresh();
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    // Before the posted step begins, nothing may overwrite the values it is to use.
    int32_t ready = -1;
    RT::GetCalculationState(ready);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(RT::Step(), A::NotReady) << "a second step would be queued behind the first";
    EXPECT_EQ(RT::SetChannelValue(0, "9"), A::NotReady);
    EXPECT_EQ(Project->Clock->StepCount, 0);
    Drain();
    EXPECT_EQ(Project->Clock->StepCount, 1) << "exactly one step";
    RT::GetCalculationState(ready);
    EXPECT_EQ(ready, 1);
    // A step asked for at the end of another, while that one is still on the stack, keeps readiness 0
    // until it has run too.
    Witness->InPass = [] {};
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->StepCount, 2);
}

TEST_F(TRealTimeAutomationServerTest, DoneDuringAStepCompletesAndRewindsAfterTheStepHasUnwound)
{
    Fresh();
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    A answer = A::Failed;
    // The call arrives while a long pass pumps the events, which drain the project's messages too.
    Witness->InPass = [&] {
        answer = RT::Done();
        CurrentEventPump().ProcessMessages();
    };
    Witness->Seen.clear();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(answer, A::Done);
    EXPECT_TRUE(Witness->SawPass(TStepWitness::CallPass));
    EXPECT_FALSE(Witness->SawPass(TStepWitness::CallPass + 1)) << "the rest of the step is abandoned";
    const auto completed = std::find(Witness->Seen.begin(), Witness->Seen.end(), "event 5");
    ASSERT_NE(completed, Witness->Seen.end()) << "the run is completed";
    EXPECT_FALSE(Witness->CompletedOnTheStack) << "not under the interrupted step";
    EXPECT_NE(std::find(completed, Witness->Seen.end(), "event 6"), Witness->Seen.end()) << "then rewound";
    EXPECT_TRUE(EditMode());
}

TEST_F(TRealTimeAutomationServerTest, DoneAndCancelChangeNothingInEditMode)
{
    Fresh();
    EXPECT_EQ(RT::Done(), A::Done);
    EXPECT_EQ(RT::Cancel(), A::Done);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REAL_TIME_STEP), 0u) << "nothing is posted";
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REAL_TIME_DONE), 0u);
    EXPECT_TRUE(EditMode());
    EXPECT_EQ(std::count(Witness->Seen.begin(), Witness->Seen.end(), "event 5"), 0);
}

TEST_F(TRealTimeAutomationServerTest, StartPressesRunOnceTheCallHasReturned)
{
    Fresh();
    ASSERT_EQ(RT::Start(), A::Done);
    EXPECT_TRUE(EditMode()) << "the call itself starts nothing";
    Drain();
    EXPECT_FALSE(EditMode());
    EXPECT_TRUE(Project->Clock->RunInitialised);
    EXPECT_EQ(Project->Clock->StepCount, 0) << "a real-time run waits for its steps";
    EXPECT_TRUE(View.ClockPanelShown);
}

// ---- Clients ---------------------------------------------------------------------------------------

// A run is the client's whose call began it: another client's calls that would change it are refused
// (nothing of theirs is taken) until it ends, also while it is ended for a client that left; a client
// that leaves another's run alone changes nothing.
TEST_F(TRealTimeAutomationServerTest, ARunBelongsToTheClientThatBeganItUntilItEndsOrThatClientLeaves)
{
    Fresh();
    ASSERT_EQ(RT::Start(":1.7"), A::Done);
    const std::vector<std::function<A()>> changes = {
        [] { return RT::Start(":1.8"); },
        [] { return RT::SetChannelValue(0, "99", ":1.8"); },
        [] { return RT::Step(":1.8"); },
        [] { return RT::SetChannelCount(5, ":1.8"); },
        [] { return RT::SetChannelName(0, "x", ":1.8"); },
        [] { return RT::Cancel(":1.8"); },
        [] { return RT::Done(":1.8"); },
    };
    const auto refused = [&](A answer) {
        for (const auto& change : changes)
            EXPECT_EQ(change(), answer);
    };
    refused(A::AnotherClient);
    Drain();
    ASSERT_FALSE(EditMode());
    ASSERT_EQ(RT::SetChannelValue(0, "1.5", ":1.7"), A::Done);
    ASSERT_EQ(RT::Step(":1.7"), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->StepCount, 1);
    EXPECT_EQ(Server->RealTimeGetChannelValue(0), "1.5");
    RT::ClientLeft(":1.8");
    refused(A::AnotherClient);
    RT::ClientLeft(":1.7");
    refused(A::AnotherClientGone);
    Drain();
    EXPECT_TRUE(EditMode()) << "ended as Done ends it: completed and rewound";
    EXPECT_NE(std::find(Witness->Seen.begin(), Witness->Seen.end(), "event 5"), Witness->Seen.end());
    EXPECT_FALSE(Server->RunOwner().has_value());
    EXPECT_EQ(RT::Start(":1.8"), A::Done) << "the next client's run";
    // A client that leaves before its run began takes what it asked for along.
    RT::ClientLeft(":1.8");
    Drain();
    EXPECT_TRUE(EditMode());
    EXPECT_FALSE(Server->RunOwner().has_value());
}

// A new run starts without the values of the last: a step of it for which a cabled channel has had no
// value fails, naming the channel, rather than run on what the receiver kept from the last run.
TEST_F(TRealTimeAutomationServerTest, AStepOfANewRunWithoutAValueForEveryChannelFailsNamingThem)
{
    Fresh();
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    ASSERT_EQ(Project->Clock->FailedSteps, 0);
    ASSERT_EQ(RT::Done(), A::Done);
    Drain();
    ASSERT_TRUE(EditMode());
    ASSERT_EQ(RT::SetChannelValue(1, "2.5"), A::Done);
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->FailedSteps, 1);
    EXPECT_TRUE(LogHas("Step 1 produced no results: it was cut short by an error (" + Server->GetQualifiedName() +
                       ": no value was set in this run for Column 0)."));
    ASSERT_EQ(RT::SetChannelValue(0, "1.5"), A::Done);
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->FailedSteps, 1) << "a value from an earlier step of the run stands";
    EXPECT_EQ(Project->Clock->StepCount, 2);
}

// A count change from 2 to 1 and back removes the cable to the receiver's "In 2", which keeps the value
// of the run before: every later step that reads it fails, naming the receiver, until a cable feeds it
// again. A receiver switched off reads nothing, and nor does a data device, which has no value of its
// own.
TEST_F(TRealTimeAutomationServerTest, AStepReadingAReceiverWhoseCableACountChangeRemovedFailsNamingIt)
{
    Fresh();
    MakeLogger(PathOf("out.dat"), {Server->GetDataBus().GetChannel(1)});
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    ASSERT_EQ(RT::Done(), A::Done);
    Drain();
    ASSERT_EQ(Project->Clock->FailedSteps, 0);
    ASSERT_EQ(RT::SetChannelCount(1), A::Done);
    ASSERT_EQ(RT::SetChannelCount(2), A::Done);
    EXPECT_EQ(Receiver->GetDataBus().GetChannel(1)->GetInputSource(), nullptr);
    const std::string cut = Server->GetQualifiedName() +
        ": a change of the channel count removed the cables to " + Receiver->GetQualifiedName() +
        ", which have no value of this run";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        View.Log.clear();
        GiveValues();
        ASSERT_EQ(RT::Step(), A::Done);
        Drain();
        EXPECT_EQ(Project->Clock->FailedSteps, 1);
        EXPECT_TRUE(LogHas("Step 1 produced no results: it was cut short by an error (" + cut + ")."))
            << ::testing::PrintToString(View.Log);
        ASSERT_EQ(RT::Done(), A::Done);
        Drain();
    }
    // Switched off, the receiver reads nothing; on again, it does.
    Receiver->SetEnabled(false);
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->FailedSteps, 0);
    ASSERT_EQ(RT::Done(), A::Done);
    Drain();
    Receiver->SetEnabled(true);
    // Fed by a cable again, it holds what that cable brings.
    ASSERT_TRUE(Server->GetDataBus().GetChannel(1)->ConnectTo(Receiver->GetDataBus().GetChannel(1)));
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->FailedSteps, 0);
    ASSERT_EQ(RT::Done(), A::Done);
    Drain();
    // Cut loose again by hand, it is no cable a count change removed.
    Server->GetDataBus().GetChannel(1)->DisconnectOutputs();
    GiveValues();
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(Project->Clock->FailedSteps, 0);
}

// A client's run is the client's, not an edit: nothing it sets marks the project modified, so that
// nobody is asked to save it when the window closes. Once the program is ending, the calls that would
// begin, step or change a run are refused; Done still ends one.
TEST_F(TRealTimeAutomationServerTest, AClientsRunMarksNothingModifiedAndAnEndingProgramTakesNoMoreOfIt)
{
    Fresh();
    Project->SetModified(false);
    ASSERT_EQ(RT::SetChannelCount(3), A::Done);
    ASSERT_EQ(RT::SetChannelName(0, "u"), A::Done);
    ASSERT_EQ(RT::Start(), A::Done);
    Drain();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RT::SetChannelValue(i, "1.5"), A::Done);
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    ASSERT_EQ(Project->Clock->StepCount, 1);
    EXPECT_FALSE(Project->IsModified());

    Session().Program.Ending = true;
    const std::vector<std::function<A()>> refused = {
        [] { return RT::Start(); },
        [] { return RT::Step(); },
        [] { return RT::SetChannelValue(0, "2"); },
        [] { return RT::SetChannelCount(2); },
        [] { return RT::SetChannelName(0, "v"); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refused[i](), A::Ending) << "call " << i;
    Drain();
    EXPECT_EQ(Project->Clock->StepCount, 1);
    EXPECT_EQ(RT::Done(), A::Done);
    Drain();
    EXPECT_TRUE(EditMode());
    EXPECT_FALSE(Project->IsModified());
}

// The window closes its project as the program ends. Until the copy is gone, a client's call that would
// begin, step or change a run is told that the program is ending, not that there is no server (a text
// the server could not take too); the calls that only read find no server.
TEST_F(TRealTimeAutomationServerTest, OnceTheEndingHasClosedTheProjectARunIsStillRefusedAsEnding)
{
    Fresh();
    Session().Program.Ending = true;
    Project.reset();
    ASSERT_EQ(RT::CurrentServer(), nullptr);
    const std::vector<std::function<A()>> refused = {
        [] { return RT::Start(); },
        [] { return RT::Step(); },
        [] { return RT::SetChannelValue(0, "2"); },
        [] { return RT::SetChannelValue(0, "a\tb"); },
        [] { return RT::SetChannelCount(2); },
        [] { return RT::SetChannelName(0, "v"); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refused[i](), A::Ending) << "call " << i;
    int32_t count = 0;
    EXPECT_EQ(RT::GetChannelCount(count), A::NoServer);
    EXPECT_EQ(RT::Done(), A::NoServer);
}

// ---- Channels -------------------------------------------------------------------------------------

TEST_F(TRealTimeAutomationServerTest, TheChannelCountKeepsTheCablesOfTheChannelsThatStay)
{
    Fresh();
    ASSERT_TRUE(Server->RealTimeSetChannelName(1, "v"));
    EXPECT_FALSE(Server->RealTimeSetChannelCount(2)) << "the present count";
    EXPECT_EQ(Server->RealTimeGetChannelName(1), "v") << "a refused count changes nothing";
    ASSERT_TRUE(Server->RealTimeSetChannelCount(4));
    TDataBus& bus = Server->GetDataBus();
    ASSERT_EQ(bus.Count(), 4);
    EXPECT_EQ(bus.GetChannel(1)->GetOutputCount(), 1) << "channel 1 keeps its cable";
    EXPECT_EQ(bus.GetChannel(3)->Label, "Column 3");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Server->RealTimeGetChannelName(i), " ") << "every name becomes a blank";
    ASSERT_TRUE(Server->RealTimeSetChannelCount(1));
    EXPECT_EQ(bus.Count(), 1);
    EXPECT_EQ(bus.GetChannel(0)->GetOutputCount(), 1);
    // Counts the device cannot hold are refused before anything is made.
    for (int32_t bad : {-1, 1001, INT32_MAX})
        EXPECT_FALSE(Server->RealTimeSetChannelCount(bad)) << bad;
    EXPECT_TRUE(Server->RealTimeSetChannelCount(1000));
    EXPECT_EQ(bus.Count(), 1000);
}

TEST_F(TRealTimeAutomationServerTest, AValueGoesAtOnceThroughTheCablesAndTheClientReadsItBack)
{
    Fresh();
    ASSERT_EQ(RT::SetChannelName(0, "u"), A::Done);
    ASSERT_EQ(RT::SetChannelValue(1, "2.5"), A::Done);
    ASSERT_FALSE(Receiver->Received.empty());
    EXPECT_EQ(Receiver->Received.back(), (std::pair<std::string, std::string>{"In 2", "2.5"}));
    std::string text;
    EXPECT_EQ(RT::GetChannelName(0, text), A::Done);
    EXPECT_EQ(text, "u");
    EXPECT_EQ(RT::GetChannelValue(1, text), A::Done);
    EXPECT_EQ(text, "2.5");
    // An index beyond the channels is refused by every call, as the interface promises.
    for (int32_t outside : {-1, 2}) {
        EXPECT_EQ(RT::GetChannelValue(outside, text), A::Refused) << outside;
        EXPECT_EQ(text, "") << outside;
        EXPECT_EQ(RT::GetChannelName(outside, text), A::Refused) << outside;
        EXPECT_EQ(RT::SetChannelValue(outside, "1"), A::Refused) << outside;
    }
    // The information panel shows the value under "Recent input:".
    TStringList summary;
    Server->WriteSummary(summary);
    std::vector<std::string> lines;
    for (const TTextLine& line : summary)
        lines.push_back(line.Text);
    EXPECT_EQ(lines, (std::vector<std::string>{" Real-time Data CAS     ", " Recent input:", "     Column 0:  ",
                                               "     Column 1: 2.5"}));
}

TEST_F(TRealTimeAutomationServerTest, AValueThatFailsOnItsWayStopsTheStepWithError5)
{
    Fresh();
    GiveValues();
    auto* failing = new TFailingReceiver(Project.get());
    Server->GetDataBus().GetChannel(0)->ConnectTo(failing->GetDataBus().GetChannel(0));
    ASSERT_EQ(RT::Step(), A::Done);
    Drain();
    EXPECT_EQ(RT::SetChannelValue(0, "1"), A::Refused);
    EXPECT_EQ(Session().Program.LastErrorCode, 5);
    EXPECT_EQ(GetLastProjectErrorText(), "error while transmitting input file data");
    EXPECT_TRUE(Project->Clock->CancelForError) << "the run stops with an error";
}

TEST_F(TRealTimeAutomationServerTest, AFileProblemGoesToTheLogWhileAClientDrivesTheRun)
{
    Fresh();
    // A logger whose folder does not exist cannot create its file at the run's start.
    MakeLogger(PathOf("missing/out.dat"), {Server->GetDataBus().GetChannel(0)});
    ASSERT_EQ(RT::Start(), A::Done);
    Drain();
    EXPECT_TRUE(Prompts.Messages().empty()) << "no box stalls the client";
    EXPECT_TRUE(LogHas("out.dat")) << "the simulation log says what went wrong";
}

TEST_F(TRealTimeAutomationServerTest, TheDataSourceToolsAreLockedWhileAServerIsOnTheMap)
{
    Fresh();
    EXPECT_TRUE(View.InputToolsLocked);
    EXPECT_TRUE(Project->Clock->RealTimeMode);
    Project->DeleteObject(Server, true);
    EXPECT_FALSE(View.InputToolsLocked);
    EXPECT_FALSE(Project->Clock->RealTimeMode);
    EXPECT_EQ(Project->RealTimeServer, nullptr);
}

// ---- The record -----------------------------------------------------------------------------------

TEST_F(TRealTimeAutomationServerTest, TheRecordKeepsTheChannelsAndTheirNames)
{
    Fresh();
    Server->RealTimeSetChannelName(0, "u");
    Server->RealTimeSetChannelName(1, "v");
    Server->SetNamedInFile(true);
    Server->SetNameFile("/data/names.txt");
    bool ok = false;
    auto* copy = RoundTrip<TRealTimeAutomationServer>(Project.get(), *Server, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ChannelCount, 2);
    EXPECT_EQ(copy->GetDataBus().Count(), 2);
    EXPECT_EQ(copy->ChannelNames, (std::vector<std::string>{"u", "v"}));
    EXPECT_TRUE(copy->NamedInFile);
    EXPECT_EQ(copy->NameFile, "/data/names.txt");
    EXPECT_EQ(copy->RecentInputs, (std::vector<std::string>{" ", " "}));
}

TEST_F(TRealTimeAutomationServerTest, ANameLongerThanANamesFileLineIsRefused)
{
    // A thousand channels named at the longest, 2,055 characters (a names file's longest line), make
    // about 2 MB of a project file, far below the 30,000,000 bytes that opening admits; a client's name
    // of any length would make a project that saves and never opens again.
    Fresh();
    const std::string longest(TRealTimeAutomationServer::MaxNameLength, 'x');
    const std::string latin1 = std::string(TRealTimeAutomationServer::MaxNameLength - 1, 'x') + "\xc3\xa9";
    EXPECT_TRUE(Server->RealTimeSetChannelName(0, longest));
    EXPECT_TRUE(Server->RealTimeSetChannelName(1, latin1)) << "a character beyond ASCII counts once";
    EXPECT_FALSE(Server->RealTimeSetChannelName(1, longest + "x"));
    EXPECT_EQ(Server->RealTimeGetChannelName(1), latin1);
}

TEST_F(TRealTimeAutomationServerTest, AClientsNameOrValueWithACharacterLatin1LacksIsRefusedNotTurnedIntoAQuestionMark)
{
    // A name heads the columns of output files, which hold Latin-1: "Süd-Mast 270°" is kept as it was
    // sent; "Süd 雪" is refused and the name before it stays.
    Fresh();
    ASSERT_TRUE(Server->RealTimeSetChannelName(0,
                                               "S\xC3\xBC"
                                               "d-Mast 270\xC2\xB0"));
    EXPECT_EQ(Server->RealTimeGetChannelName(0),
              "S\xC3\xBC"
              "d-Mast 270\xC2\xB0");
    EXPECT_FALSE(Server->RealTimeSetChannelName(0,
                                                "S\xC3\xBC"
                                                "d \xE9\x9B\xAA"));
    EXPECT_EQ(Server->RealTimeGetChannelName(0),
              "S\xC3\xBC"
              "d-Mast 270\xC2\xB0");
    EXPECT_EQ(RT::SetChannelName(0,
                                 "S\xC3\xBC"
                                 "d \xE9\x9B\xAA"),
              A::Refused);
    // Values are written into output files as well: "α" is refused.
    EXPECT_EQ(RT::SetChannelValue(0, "\xCE\xB1"), A::Refused);
}

// The C1 characters U+0080-U+009F hold as single Latin-1 bytes, yet are control characters as a line
// break, a tab and DEL are (U+0085 ends a line to some readers): names and values with any of them are
// refused, and the name before stays. U+00A0, the first character after them, is taken.
TEST_F(TRealTimeAutomationServerTest, ANameOrValueWithAC0DelOrC1ControlCharacterIsRefused)
{
    Fresh();
    ASSERT_TRUE(Server->RealTimeSetChannelName(0, "kept"));
    for (const char* text : {"a\tb", "a\x7f", "a\xC2\x80", "a\xC2\x85" "b", "a\xC2\x9F"}) {
        EXPECT_FALSE(Server->RealTimeSetChannelName(0, text)) << text;
        EXPECT_EQ(RT::SetChannelName(0, text), A::TextWithControlCharacter) << text;
        EXPECT_EQ(RT::SetChannelValue(0, text), A::TextWithControlCharacter) << text;
        EXPECT_FALSE(Server->RealTimeSetChannelValue(0, text)) << text;
    }
    EXPECT_EQ(Server->RealTimeGetChannelName(0), "kept");
    EXPECT_TRUE(Server->RealTimeSetChannelName(0, "a\xC2\xA0" "b"));
}

TEST_F(TRealTimeAutomationServerTest, AThousandChannelsSaveAndLoadButMoreFailToLoad)
{
    Fresh();
    // Past the 200 field numbers of one class, the names' keys run on (key 14400 + 6 + i).
    ASSERT_TRUE(Server->RealTimeSetChannelCount(1000));
    Server->RealTimeSetChannelName(999, "last");
    bool ok = false;
    auto* copy = RoundTrip<TRealTimeAutomationServer>(Project.get(), *Server, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDataBus().Count(), 1000);
    EXPECT_EQ(copy->RealTimeGetChannelName(999), "last");
    Server->ChannelCount = 1001;
    Server->ChannelNames.resize(1001, " ");
    ok = true;
    ReadRecord<TRealTimeAutomationServer>(Project.get(), WriteRecord(Project.get(), *Server), ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace vortisan::test

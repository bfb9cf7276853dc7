/*
 * Drives a project's clock through its run commands and checks the order of the run events and
 * passes that reach the traced objects, the run flags, the controls and texts held by the view,
 * and the simulation log. A test first sets how many steps the data sources deliver, often hangs a
 * callback on an object's OnPass to act in the middle of a step, and then calls RunOrStep, which,
 * called from outside a run, returns when the loop has ended. Pump callbacks play the clicks that
 * arrive while the loop waits or winds down. In the trace, "e" with a number is a run event, and
 * an object's name with a number is a pass it heard. The last tests write the clock's record and
 * read it back.
 */
#include "ClockFixtures.h"
#include "../mapobjects/RecordRoundTrip.h"

#include "mapobjects/Strings.h"
#include "project/TProjectStatus.h"
#include "project/TSimulationLog.h"

#include <algorithm>
#include <stdexcept>

using vortisan::test::ClockFixture;
using vortisan::test::TTraceObject;

namespace {

class TClockTest : public ClockFixture
{
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        MakeStandardObjects();
    }
    bool Enabled(TRunCommand command) const { return View.IsRunCommandEnabled(command); }
    // The five run buttons and their menu items, as "RSPTW" letters for the enabled ones.
    std::string RunControls() const
    {
        // The letters come out in the order of this table, so an expected string must keep it:
        // Run, Step and Stop enabled give "RST", not "RTS".
        static const std::vector<std::pair<char, TRunCommand>> controls{{'R', TRunCommand::Run},
                                                                        {'S', TRunCommand::Step},
                                                                        {'P', TRunCommand::Pause},
                                                                        {'T', TRunCommand::Stop},
                                                                        {'W', TRunCommand::Rewind}};
        std::string letters;
        for (const auto& [letter, command] : controls) {
            // Asked without a second argument, the view answers for the button. The menu item is
            // checked with EXPECT, because a googletest ASSERT returns without a value and does
            // not compile in a function that returns a string.
            const bool on = View.IsRunCommandEnabled(command);
            EXPECT_EQ(on, View.IsRunCommandEnabled(command, TCommandControls::MenuItem))
                << "the menu item follows the button of command " << letter;
            if (on)
                letters += letter;
        }
        return letters;
    }
    // Picks the run events out of the trace by their first letter, so a traced object whose name
    // begins with a small "e" would be mixed in with them.
    std::vector<std::string> RunEventsOnly() const
    {
        std::vector<std::string> events;
        std::copy_if(Trace.begin(), Trace.end(), std::back_inserter(events),
                     [](const std::string& e) { return e[0] == 'e'; });
        return events;
    }
};

// Three steps are available but one is asked for: the run starts with e0, e1, e1, the passes
// follow, and e8 closes the single step. The e5 that ends a completed run must not appear.
TEST_F(TClockTest, ASingleStepSendsEveryPassInListOrderBetweenItsRunEvents)
{
    Sources.GeneratorSteps = 3;
    Sources.GeneratorPresent = true;
    Project->RunOrStep(true);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    expected.push_back("e8");
    EXPECT_EQ(Trace, expected);
    // The first step runs at the clock's starting time of -1; the time step is added only from the
    // second step on.
    EXPECT_EQ(A->Times, std::vector<float>{-1.0f});
    EXPECT_EQ(Clock().StepCount, 1);

    const auto& flags = Flags();
    EXPECT_FALSE(flags.SimulationRunning);
    EXPECT_TRUE(flags.SingleStepMode);
    EXPECT_TRUE(flags.StepCompleted);
    EXPECT_FALSE(flags.SimulationAtRest);
    EXPECT_FALSE(flags.SimulationDone);
    EXPECT_FALSE(Clock().PassEventsOn);
    EXPECT_TRUE(Clock().StepFinished);

    EXPECT_EQ(RunControls(), "RST");
    EXPECT_EQ(View.RunText(TRunText::RunState), "The simulation step is complete.  Press Start/Step/Stop to continue.");
    EXPECT_TRUE(View.IsRunPanelVisible(TRunPanel::RunStateNotice));
    EXPECT_TRUE(View.IsRunPanelVisible(TRunPanel::Status));
    EXPECT_FALSE(View.IsRunPanelVisible(TRunPanel::ModelStatus));
    EXPECT_FALSE(View.IsRunPanelVisible(TRunPanel::RunActivity));
    // The notice flashes green and lime three times and then rests on yellow, so the flash and the
    // final colour are recorded separately.
    ASSERT_EQ(View.Flashes.size(), 1u);
    EXPECT_EQ(View.Flashes[0].First, RunStateColor::Green);
    EXPECT_EQ(View.Flashes[0].Second, RunStateColor::Lime);
    EXPECT_EQ(View.Flashes[0].Times, 3);
    EXPECT_EQ(View.RunStateColorShown, RunStateColor::Yellow);
    EXPECT_EQ(View.Beeps, std::vector<SystemSound>{SystemSound::Information});
    EXPECT_EQ(View.RunText(TRunText::StepCount), "1");
}

// The file runs dry after two steps and the generator after four, and the run lasts as long as the
// longer of them. Between the steps no run event is sent, and a single e5 ends the run.
TEST_F(TClockTest, ARunStepsUntilTheLastDataSourceIsExhaustedAndCompletes)
{
    Sources.FileSteps = 2;
    Sources.GeneratorSteps = 4; // outlasts the file: four steps
    Sources.GeneratorPresent = true;
    Clock().TimeStep = 2.5;
    Project->RunOrStep(false);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    for (int step = 0; step < 4; ++step)
        Append(expected, Passes({"A", "B"}));
    expected.push_back("e5");
    EXPECT_EQ(Trace, expected);
    // Each step adds 2.5 to the time before it, starting from -1: -1 + 2.5 = 1.5, then 4.0, then
    // 6.5.
    EXPECT_EQ(A->Times, (std::vector<float>{-1.0f, 1.5f, 4.0f, 6.5f}));
    EXPECT_EQ(Clock().StepCount, 4);

    const auto& flags = Flags();
    EXPECT_TRUE(flags.SimulationDone);
    EXPECT_FALSE(flags.SimulationRunning);
    EXPECT_FALSE(flags.SimulationAtRest);
    EXPECT_FALSE(flags.SingleStepMode);
    EXPECT_EQ(RunControls(), "W");
    EXPECT_EQ(View.RunText(TRunText::RunState), "The simulation is done.  Press Rewind to resume editing.");
    EXPECT_EQ(View.StatusMessage, " Simulation is complete.");
    EXPECT_EQ(View.Progress, 100);
    EXPECT_EQ(View.Beeps, std::vector<SystemSound>{SystemSound::Exclamation});
    ASSERT_FALSE(View.Flashes.empty());
    EXPECT_EQ(View.Flashes.back().First, RunStateColor::Blue);
    EXPECT_EQ(View.Flashes.back().Second, RunStateColor::Aqua);
    // Each step that starts while a source delivers gets its header in the simulation log.
    EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), std::string(80, '-')), 4);
    EXPECT_NE(std::find(View.Log.begin(), View.Log.end(), "Step 4:"), View.Log.end());
    // Every object's full summary after the first step only; afterwards the changed ones.
    EXPECT_EQ(View.StepReports, (std::vector<bool>{true, false, false, false}));
}

// The step counter names the step that the log has just headed while that step runs, and after it,
// in a run and step by step: never the step before.
TEST_F(TClockTest, TheStepCounterShowsTheStepTheLogNames)
{
    Sources.GeneratorSteps = 4;
    Sources.GeneratorPresent = true;
    std::vector<std::string> headed;
    std::vector<std::string> shown;
    // Pass 5 is well inside the step, so both the log's header and the counter must already be up
    // to date there, not only when the step ends.
    A->OnPass = [&](int, uint8_t pass) {
        if (pass != 5)
            return;
        // Searching from the end finds the newest header. The test for position 0 accepts only
        // lines that begin with "Step ", not lines that mention a step further on.
        const auto last = std::find_if(View.Log.rbegin(), View.Log.rend(),
                                       [](const std::string& line) { return line.rfind("Step ", 0) == 0; });
        headed.push_back(last != View.Log.rend() ? *last : std::string());
        shown.push_back(View.RunText(TRunText::StepCount));
    };
    // The callback stays in place for both calls: the single step gives the first entry, and the
    // run that continues from it gives the other three.
    Project->RunOrStep(true);
    EXPECT_EQ(View.RunText(TRunText::StepCount), "1") << "after the first single step";
    Project->RunOrStep(false);
    EXPECT_EQ(headed, (std::vector<std::string>{"Step 1:", "Step 2:", "Step 3:", "Step 4:"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(View.RunText(TRunText::StepCount), "4");
}

// A step's lines in the simulation log name every object that changed in that step (its values, its
// results): the step's last pass empties the change sets before those lines are written.
TEST_F(TClockTest, EachStepsLogLinesShowTheObjectsThatChangedInThatStep)
{
    Sources.GeneratorSteps = 4;
    Sources.GeneratorPresent = true;
    A->GetDataBus().AddChannel(ChannelMode::Output, "Result", true);
    // The change is made in pass 10, before the step's last pass, so it has been cleared from the
    // object by the time the log lines are asked for and must still show up in them.
    A->OnPass = [&](int step, uint8_t pass) {
        if (pass == 10 && (step == 2 || step == 4))
            A->MarkChanged(42, false);
    };
    std::vector<bool> shown;
    for (int step = 1; step <= 4; ++step) {
        Project->RunOrStep(true);
        const std::vector<std::string> lines = MapObjectsLogLines(false);
        // The name is matched at the start of the line, with its blank and colon, so that other
        // objects' lines which merely contain the letter do not count.
        shown.push_back(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind(" A: ", 0) == 0 || line == " A:";
        }));
    }
    // Step 1 is left out of the comparison. The three values are for steps 2, 3 and 4, of which
    // the second and fourth made a change.
    EXPECT_EQ(std::vector<bool>(shown.begin() + 1, shown.end()), (std::vector<bool>{true, false, true}));
}

TEST_F(TClockTest, PausingInsideAPassWaitsAndRunContinuesAtTheNextObject)
{
    Sources.GeneratorSteps = 3;
    std::string pausedControls;
    std::string pausedLabel;
    // The pause is asked for during the first object's turn, so the rest of pass 10 is still to
    // come when the loop begins to wait.
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 2 && pass == 10)
            Project->PauseSimulation();
    };
    // While B waits, the window delivers Run.
    Pump.Script([&] {
        pausedControls = RunControls();
        pausedLabel = View.RunText(TRunText::RunState);
        EXPECT_TRUE(Flags().SimulationPaused);
        EXPECT_TRUE(Flags().SimulationRunning) << "a pause keeps the loop";
        Project->RunOrStep(false);
    });
    Project->RunOrStep(false);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    Append(expected, Passes({"A", "B"}, 0, 9));
    // The pause sends e3 and the resumption e1, both before B10. Nothing is repeated or lost: the
    // pass goes on with the object whose turn it was, and the step then runs its passes from 11 to
    // 37.
    Append(expected, {"A10", "e3", "e1", "B10"});
    Append(expected, Passes({"A", "B"}, 11, 37));
    Append(expected, Passes({"A", "B"}));
    expected.push_back("e5");
    EXPECT_EQ(Trace, expected);
    EXPECT_EQ(pausedControls, "RT") << "Run and Stop, no Pause";
    EXPECT_EQ(pausedLabel, "The simulation is paused.  Press Start or Step to continue.");
    EXPECT_TRUE(Flags().SimulationDone);
}

// The run was started as a continuous one with five steps to go, but Step pressed in the pause
// turns it into a single step: the step is finished, e8 is sent and the loop ends at a count of 1.
TEST_F(TClockTest, StepWhilePausedInsideAPassFinishesThatStepOnly)
{
    Sources.GeneratorSteps = 5;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 20)
            Project->PauseSimulation();
    };
    Pump.Script([&] { Project->RunOrStep(true); });
    Project->RunOrStep(false);
    EXPECT_EQ(Clock().StepCount, 1);
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e3", "e1", "e8"}));
    EXPECT_TRUE(Flags().StepCompleted);
}

TEST_F(TClockTest, StopDuringARunEndsTheStepThenRewinds)
{
    // Nothing hands this manager to the clock, yet the stop reaches it. It has to live until the
    // run returns, because the stop comes from the middle of the second step.
    TCatalogManager catalogs;
    catalogs.Generating = true;
    Sources.GeneratorSteps = 5;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 2 && pass == 10)
            Project->StopSimulation();
    };
    Project->RunOrStep(false);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    Append(expected, Passes({"A", "B"}, 0, 9));
    // The stop takes effect between two objects of the same pass. e6 and e4 follow directly,
    // without the e8 of a finished step or the e5 of a completed run.
    Append(expected, {"A10", "e6", "e4"});
    EXPECT_EQ(Trace, expected) << "B gets no more events once Stop was pressed";
    EXPECT_EQ(catalogs.CancelCalls, 1);
    EXPECT_TRUE(catalogs.CancelRequested) << "a catalog generation is cancelled first";
    const auto& flags = Flags();
    EXPECT_TRUE(flags.SimulationAtRest);
    EXPECT_FALSE(flags.SimulationRunning);
    EXPECT_FALSE(Clock().RunInitialised);
    EXPECT_TRUE(Clock().Idle);
    EXPECT_EQ(View.RunText(TRunText::RunState), "Simulation stopped.");
    EXPECT_FALSE(View.IsRunPanelVisible(TRunPanel::RunStateNotice));
}

// After a single step no loop is left on the stack that could carry out the stop later, so
// StopSimulation sends e6 and e4 itself before it returns.
TEST_F(TClockTest, StopAfterASingleStepRewindsAtOnce)
{
    Sources.GeneratorSteps = 3;
    Project->RunOrStep(true);
    Trace.clear();
    Project->StopSimulation();
    EXPECT_EQ(Trace, (std::vector<std::string>{"e6", "e4"}));
    EXPECT_TRUE(Flags().SimulationAtRest);
    EXPECT_FALSE(Flags().SingleStepMode);
}

// The second call finds a run already begun: it sends one e1 and no new e0, and takes up the count
// at step 2. With both generator steps used, it ends with e5.
TEST_F(TClockTest, AfterASingleStepRunContinuesWithoutANewStart)
{
    Sources.GeneratorSteps = 2;
    Project->RunOrStep(true);
    Project->RunOrStep(false);
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e8", "e1", "e5"}));
    EXPECT_EQ(Clock().StepCount, 2);
}

// Rewinding a completed run sends e6 alone, without the e4 that a stop adds. The choice of using
// files is locked from the run until the rewind.
TEST_F(TClockTest, RewindAfterCompletionRestartsTheNextRunAtStepOne)
{
    Sources.GeneratorSteps = 2;
    Sources.FileDevice = true;
    Clock().TimeStep = 1.0;
    Project->RunOrStep(false);
    ASSERT_TRUE(Flags().SimulationDone);
    EXPECT_FALSE(View.UseFilesEnabled);

    Trace.clear();
    Project->RewindSimulation();
    EXPECT_EQ(Trace, std::vector<std::string>{"e6"});
    const auto& flags = Flags();
    EXPECT_TRUE(flags.SimulationAtRest);
    EXPECT_FALSE(flags.SimulationDone);
    EXPECT_TRUE(View.UseFilesEnabled);
    EXPECT_FALSE(View.IsRunPanelVisible(TRunPanel::RunStateNotice));

    Trace.clear();
    // The recorded times pile up over runs, so they are emptied here. Otherwise the first run's -1
    // and 0 would stand before the time of the new run.
    A->Times.clear();
    Sources.GeneratorSteps = 1;
    // The new run sends e0 again and begins at time -1 and step 1, which shows that the rewind
    // took back the clock's time, its count and its initialised state.
    Project->RunOrStep(false);
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e5"}));
    EXPECT_EQ(A->Times, std::vector<float>{-1.0f});
    EXPECT_EQ(Clock().StepCount, 1);
}

// Unlike a stop, Step pressed in the middle of a pass cuts nothing off: the second step runs all
// its passes, then e8 ends the loop with three generator steps unused.
TEST_F(TClockTest, StepPressedDuringARunStopsTheLoopAfterTheCurrentStep)
{
    Sources.GeneratorSteps = 5;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 2 && pass == 10)
            Project->RunOrStep(true);
    };
    Project->RunOrStep(false);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    Append(expected, Passes({"A", "B"}));
    expected.push_back("e8");
    EXPECT_EQ(Trace, expected);
    EXPECT_EQ(Clock().StepCount, 2);
    EXPECT_EQ(RunControls(), "RST");
}

// One way of cutting a step short: in the given pass, either by an error of severity 2 or by a
// plain cancel request. The name becomes part of the test's name, for which googletest takes only
// letters and digits.
struct TStopCase
{
    const char* Name;
    uint8_t Pass;
    bool Error;
};

class TClockStopTest : public TClockTest, public ::testing::WithParamInterface<TStopCase>
{};

TEST_P(TClockStopTest, AStopRequestSkipsTheRestOfTheStep)
{
    const TStopCase c = GetParam();
    Sources.GeneratorSteps = 3;
    Sources.FileSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step != 1 || pass != c.Pass)
            return;
        // Both ways must end the step at the same point. They differ in what is told about it:
        // only the error sends e7, writes the cancel line and logs the object.
        if (c.Error) {
            Project->ReportError(A, 6, "", 2);
        } else {
            // The automation server's Cancel, handled by the pump in the middle of the pass.
            Project->PostMessage(WM_USER_REAL_TIME_STEP, 0, 0);
            // PostMessage only queues the request; without this call it would not be handled
            // before the callback returns.
            Pump.ProcessMessages();
        }
    };
    Project->RunOrStep(true);

    std::vector<std::string> expected{"e0", "e1", "e1"};
    // The passes before the chosen one are whole, and in the chosen one only the first object is
    // heard. For pass 5 that is A0, B0 up to A4, B4, then A5, followed by e7 and e8 for an error.
    // The cancel in pass 10 ends with A10 and e8.
    Append(expected, Passes({"A", "B"}, 0, c.Pass - 1));
    expected.push_back("A" + std::to_string(c.Pass));
    if (c.Error)
        expected.push_back("e7");
    expected.push_back("e8");
    EXPECT_EQ(Trace, expected);
    EXPECT_FALSE(Flags().StepCompleted);
    // A request left standing would cut the following step short too, which the second half of
    // this test checks by running one.
    EXPECT_FALSE(Clock().CancelStep) << "cleared for the next step";
    const bool cancelLine = std::find(View.Log.begin(), View.Log.end(), StepCancelledText) != View.Log.end();
    EXPECT_EQ(cancelLine, c.Error);
    EXPECT_EQ(View.LoggedObjects, c.Error ? std::vector<TMapObject*>{A} : std::vector<TMapObject*>{});
    EXPECT_EQ(View.StepReports, std::vector<bool>{true});

    // The next step runs whole.
    Trace.clear();
    A->OnPass = nullptr;
    Project->RunOrStep(true);
    // The run is still under way after the cut, so the next step begins with a single e1 and no
    // e0.
    std::vector<std::string> next{"e1"};
    Append(next, Passes({"A", "B"}));
    next.push_back("e8");
    EXPECT_EQ(Trace, next);
    EXPECT_TRUE(Flags().StepCompleted);
    // The first step's report covers all objects; the one after it is back to the changed ones.
    EXPECT_EQ(View.StepReports.back(), false);
}

INSTANTIATE_TEST_SUITE_P(Cases, TClockStopTest,
                         ::testing::Values(TStopCase{"SeverityTwoErrorInPassFive", 5, true},
                                           TStopCase{"StopWithoutErrorInPassTen", 10, false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The wind model and the profile report their calculation errors by code alone; the failure line must
// still say which object cut the step short, once, and a text that names its object is left as it is.
TEST_F(TClockTest, AStepCutShortByAnErrorNamesTheObjectThatReportedIt)
{
    Sources.GeneratorSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 5)
            Project->ReportError(A, 23, "", 2);
        if (step == 2 && pass == 5)
            Project->ReportError(A, 1, "A: attempt to read from invalid channel.", 2);
    };
    Project->RunOrStep(true);
    Project->RunOrStep(true);
    const auto logged = [&](const std::string& line) {
        return std::count(View.Log.begin(), View.Log.end(), line);
    };
    EXPECT_EQ(logged("Step 1 produced no results: it was cut short by an error (A: unspecified run-time error "
                     "occurred)."),
              1);
    EXPECT_EQ(logged("Step 2 produced no results: it was cut short by an error (A: attempt to read from invalid "
                     "channel)."),
              1);
}

// A run whose steps produced no results says so at its end, as its log and the batch's exit code do: how
// many of its steps, and why the first one failed. A later run says only what it found itself.
TEST_F(TClockTest, TheEndOfARunTellsHowManyStepsProducedNoResultsAndTheFirstCause)
{
    // Each case gives the steps that fail and the texts expected for them. Summary and StatusLine
    // stop just before the cause, which is the same in all cases and is appended when they are
    // compared.
    struct TCase
    {
        const char* Name;
        std::vector<int> Failing; // the steps that A cuts short
        bool StopAfterTwo; // the person stops the run after its second step
        const char* Summary; // the log's line, and what the end of the run adds
        const char* Notice; // the run-state notice
        const char* StatusLine; // the main window's status line
    };
    const std::string cause = "it was cut short by an error (A: no usable reading)";
    const TCase cases[] = {
        {"every step", {1, 2, 3}, false, "3 of 3 steps produced no results; the first, step 1: ",
         "The simulation is done, but 3 of 3 steps produced no results.  Press Rewind to resume editing.",
         " Simulation is complete, but 3 of 3 steps produced no results; the first, step 1: "},
        {"the second", {2}, false, "1 of 3 steps produced no results; the first, step 2: ",
         "The simulation is done, but 1 of 3 steps produced no results.  Press Rewind to resume editing.",
         " Simulation is complete, but 1 of 3 steps produced no results; the first, step 2: "},
        {"none", {}, false, "", "The simulation is done.  Press Rewind to resume editing.",
         " Simulation is complete."},
        // The third step, stopped at its start, is no failed step but a step of the run.
        {"stopped", {1, 2, 3}, true, "2 of 3 steps produced no results; the first, step 1: ",
         "Simulation stopped; 2 of 3 steps produced no results.", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one project, so the source, the log, the status line and the object's
        // step count are set afresh. Without the last of these the step numbers in Failing would
        // not match from the second case on.
        Sources.GeneratorSteps = 3;
        View.Log.clear();
        View.StatusMessage.clear();
        A->Step = 0;
        A->OnPass = [&](int step, uint8_t pass) {
            // Counting serves as a test for membership: a step that is not listed counts zero and
            // runs without an error.
            if (pass == 5 && std::count(c.Failing.begin(), c.Failing.end(), step) > 0)
                Project->ReportError(A, 23, "A: no usable reading.", 2);
            if (pass == 0 && step == 3 && c.StopAfterTwo)
                Project->StopSimulation();
        };
        Project->RunOrStep(false);
        // An empty Summary stands for a run without failures, for which no sentence is put
        // together.
        const std::string summary = *c.Summary != 0 ? c.Summary + cause + "." : std::string();
        // In the stopped case the third step is cut off in pass 0, before the pass 5 in which it
        // would fail. Two failures remain out of three steps begun, hence "2 of 3".
        EXPECT_EQ(Clock().FailedSteps, static_cast<int>(c.StopAfterTwo ? 2 : c.Failing.size()));
        EXPECT_EQ(View.RunText(TRunText::RunState), c.Notice);
        // The summary reaches the status line only at a completed run's end. After a stop the line
        // stays as empty as it was set above.
        EXPECT_EQ(View.StatusMessage, *c.Summary != 0 && !c.StopAfterTwo ? c.StatusLine + cause + "." : c.StatusLine);
        // The summary must be logged exactly once. When no step failed, the same count checks that
        // no empty line was written in its place.
        EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), summary), summary.empty() ? 0 : 1);
        // The stopped case has already been rewound by the stop; the completed ones are rewound
        // here so that the next case starts from rest.
        if (!Flags().SimulationAtRest)
            Project->RewindSimulation();
        // Back at rest, the window counts no step of that run any more.
        EXPECT_EQ(Project->ProjectStatus->RunFailureCount(), 0);
    }
}

// Step by step, a step that produced no results is not called complete.
TEST_F(TClockTest, AStepThatProducedNoResultsIsNotCalledComplete)
{
    Sources.GeneratorSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (pass == 5 && step == 1)
            Project->ReportError(A, 23, "A: no usable reading.", 2);
    };
    Project->RunOrStep(true);
    EXPECT_EQ(View.RunText(TRunText::RunState), "Step 1 produced no results.  Press Start/Step/Stop to continue.");
    Project->RunOrStep(true);
    EXPECT_EQ(View.RunText(TRunText::RunState), "The simulation step is complete.  Press Start/Step/Stop to continue.");
}

// The window lists the first failed steps one by one and the rest on one more line, so that a long run
// of failing steps does not fill the list without end; it counts every one of them.
TEST_F(TClockTest, TheStatusWindowListsTheFirstFailedStepsAndCountsTheRest)
{
    // Two steps more than the list has room for: the list gets a line for each step up to the
    // limit and one last line for the other two, while the count still includes all of them.
    const int steps = static_cast<int>(TClock::ListedFailureLimit) + 2;
    Sources.GeneratorSteps = steps;
    A->OnPass = [&](int, uint8_t pass) {
        if (pass == 5)
            Project->ReportError(A, 23, "A: no usable reading.", 2);
    };
    Project->RunOrStep(false);
    ASSERT_TRUE(Flags().SimulationDone);
    EXPECT_EQ(Project->ProjectStatus->RunFailureCount(), steps);
    TStringList lines;
    Project->ProjectStatus->ListRunFailures(lines);
    ASSERT_EQ(lines.Count(), TClock::ListedFailureLimit + 1);
    EXPECT_EQ(lines.Text(0), "Project Clock: Step 1 produced no results: it was cut short by an error (A: no usable "
                             "reading).");
    EXPECT_EQ(lines.Text(lines.Count() - 1),
              "Project Clock: 2 more steps produced no results (the simulation log names each).");
    // The line's text names the clock, but the line is tied to no map object.
    EXPECT_EQ(lines[0].Object, nullptr);
}

// The error code is the same 6 that cuts a step short elsewhere, but its severity is 1. The step
// therefore completes, and the error is only kept as the last one.
TEST_F(TClockTest, OtherSeveritiesOnlyRecordTheError)
{
    Sources.GeneratorSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 5)
            Project->ReportError(A, 6, "", 1);
    };
    Project->RunOrStep(true);
    EXPECT_TRUE(Flags().StepCompleted);
    EXPECT_EQ(GetLastProjectErrorText(), "assigned non-valid data");
}

TEST_F(TClockTest, RunEventsBelowFourAreHeldBackWhileACancelIsPending)
{
    Sources.GeneratorSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 2 && pass == 10) {
            // The cancel has to be pending before the next two calls. It is what holds back the
            // pause's event 3, while event 4 is high enough to pass.
            Clock().RequestStop(false);
            Project->PauseSimulation(); // its event 3 is not sent
            Project->HaltSimulation(); // event 4 is
        }
    };
    // The pause still takes effect although its event was held back, so something must press Run
    // while the loop waits, or the run would not go on.
    Pump.Script([&] { Project->RunOrStep(false); });
    Project->RunOrStep(false);
    // The halted step ends with event 7, the run goes on, and the next step's first object waits in the
    // pause until Run resumes it: that event 1 is sent, since the cancel is over.
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e4", "e7", "e1", "e5"}));
    EXPECT_EQ(View.StepReports, (std::vector<bool>{true, true, false})) << "a step cut short by an error reports fully";
    EXPECT_EQ(Clock().StepCount, 3);
}

// The second of three objects asks for its own deletion in pass 3. It may not go while its own
// callback is running. Once it goes, the list closes up during the pass, and the third object must
// still hear pass 3 exactly once.
TEST_F(TClockTest, AnObjectDeletedDuringAPassGoesAtASafePointAndSkipsNoOne)
{
    Sources.GeneratorSteps = 2;
    TTraceObject* c = Make("C");
    bool aliveAfterOwnPump = false;
    B->OnPass = [&](int step, uint8_t pass) {
        if (step != 1 || pass != 3)
            return;
        B->RequestDeletion();
        Pump.ProcessMessages(); // B is on the stack: its deletion waits
        aliveAfterOwnPump = List().Contains(B);
    };
    // By now the second object's turn is over, so the messages handled here may delete it. The
    // trace shows it in pass 3 for the last time; from pass 4 on only the other two are left.
    c->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 3)
            Pump.ProcessMessages(); // a safe point for B
    };
    Project->RunOrStep(false);

    EXPECT_TRUE(aliveAfterOwnPump);
    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B", "C"}, 0, 3));
    Append(expected, Passes({"A", "C"}, 4, 37));
    Append(expected, Passes({"A", "C"}));
    expected.push_back("e5");
    EXPECT_EQ(Trace, expected);
}

TEST_F(TClockTest, WithoutDataSourcesAndAHiddenClockRunIsOnlyOneStep)
{
    ASSERT_TRUE(Project->ProjectStatus->SimulationReady);
    // The controls are refreshed by hand here because the tests change the sources directly, which
    // the clock does not notice by itself.
    Clock().UpdateRunControls();
    EXPECT_EQ(RunControls(), "R") << "Step needs a shown clock or a data source";

    Clock().SetShown(true);
    EXPECT_TRUE(Clock().ShowsNotEnabledNotice);
    Clock().UpdateRunControls();
    EXPECT_EQ(RunControls(), "RS");
    Clock().SetShown(false);
    Sources.GeneratorPresent = true;
    Clock().UpdateRunControls();
    EXPECT_EQ(RunControls(), "RS");
    Sources.GeneratorPresent = false;

    // With nothing to deliver data and the clock hidden again, a continuous run makes one step and
    // counts as completed: it ends with e5, not with the e8 of a single step.
    Project->RunOrStep(false);
    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    expected.push_back("e5");
    EXPECT_EQ(Trace, expected);
    EXPECT_TRUE(Flags().SimulationDone);
}

TEST_F(TClockTest, RunControlsDuringAStepAndWithErrors)
{
    Sources.GeneratorSteps = 2;
    Sources.FileDevice = true;
    std::string during;
    // These begin with the opposite of what is expected, so the test also fails if the callback is
    // not reached.
    bool modelPanel = false;
    bool useFiles = true;
    std::string runningText;
    // The state is taken in the middle of the step, because the controls and panels change again
    // as soon as the run is over.
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 0) {
            during = RunControls();
            modelPanel = View.IsRunPanelVisible(TRunPanel::ModelStatus);
            useFiles = View.UseFilesEnabled;
            runningText = View.RunText(TRunText::RunState);
        }
    };
    Project->RunOrStep(false);
    EXPECT_EQ(during, "PT");
    EXPECT_TRUE(modelPanel);
    EXPECT_FALSE(useFiles);
    EXPECT_EQ(runningText, "The simulation is running.  Press Pause or Stop to halt.");

    // A project with an error is not ready: nothing may start.
    Project->RewindSimulation();
    // No refresh is asked for here: setting an error code must by itself take away all five
    // controls.
    A->SetErrorCode(3, true);
    ASSERT_FALSE(Project->ProjectStatus->SimulationReady);
    EXPECT_EQ(RunControls(), "");
}

// In batch mode nobody is there to press Rewind. The clock therefore invokes that command at the
// end, and e6 is the last event instead of the e5 of an ordinary completed run.
TEST_F(TClockTest, InBatchModePauseStaysOffAndCompletionRewinds)
{
    View.BatchModeOn = true;
    Sources.GeneratorSteps = 2;
    bool pauseEnabled = true;
    std::string runningText;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 2 && pass == 0) {
            pauseEnabled =
                Enabled(TRunCommand::Pause) || View.IsRunCommandEnabled(TRunCommand::Pause, TCommandControls::MenuItem);
            runningText = View.RunText(TRunText::RunState);
        }
    };
    Project->RunOrStep(false);
    EXPECT_FALSE(pauseEnabled);
    EXPECT_EQ(runningText, "The simulation is running in batch mode.  Press Pause or Stop to halt.");
    EXPECT_EQ(View.Invoked, std::vector<TRunCommand>{TRunCommand::Rewind});
    EXPECT_EQ(RunEventsOnly().back(), "e6") << "without a window the clock rewinds itself";
    EXPECT_TRUE(Flags().SimulationAtRest);
}

TEST_F(TClockTest, HintsAreShownOnWideScreensOnly)
{
    struct
    {
        int Width;
        bool RunningHint;
        // The two hints have different limits. The running hint needs more than 800 pixels, so 801
        // shows it and 800 does not; the done hint needs at least 800, so 800 shows it and 799
        // does not.
        bool DoneHint;
    } const cases[] = {{1024, true, true}, {801, true, true}, {800, false, true}, {799, false, false}};
    for (const auto& c : cases) {
        View.Width = c.Width;
        std::string running;
        // The running text is replaced when the run completes, so it is picked up in pass 0.
        A->OnPass = [&](int, uint8_t pass) {
            if (pass == 0)
                running = View.RunText(TRunText::RunState);
        };
        Project->RunOrStep(false);
        EXPECT_EQ(running,
                  std::string("The simulation is running.") + (c.RunningHint ? "  Press Pause or Stop to halt." : ""))
            << c.Width;
        EXPECT_EQ(View.RunText(TRunText::RunState),
                  std::string("The simulation is done.") + (c.DoneHint ? "  Press Rewind to resume editing." : ""))
            << c.Width;
        // Without the rewind the next width would meet a run that is already done.
        Project->RewindSimulation();
    }
}

TEST_F(TClockTest, ARunAskedForWhileTheLoopIsStillOnTheStackFollowsIt)
{
    Sources.GeneratorSteps = 3;
    // The click arrives in the step-complete status of the first step: the loop is over but still on
    // the stack. A second loop inside it would complete the run before the first step's beep.
    Pump.OnProcess = [&] {
        // The three conditions hold only in the gap after the first step, when the loop is over
        // but its caller has not returned: not running, not yet rewound, one step counted.
        if (Flags().SimulationRunning || Flags().SimulationAtRest || Clock().StepCount != 1)
            return false;
        Project->RunOrStep(false);
        return true;
    };
    Project->RunOrStep(true);
    // The order of the sounds is the proof: the first step's information sound comes before the
    // exclamation of the completed run, so the run did not start inside the step's ending.
    EXPECT_EQ(View.Beeps, (std::vector<SystemSound>{SystemSound::Information, SystemSound::Exclamation}));
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e8", "e1", "e5"}));
    EXPECT_EQ(Clock().StepCount, 3);
    EXPECT_TRUE(Flags().SimulationDone);
}

// A Run that follows a Stop in the same callback is dropped, neither started at once nor kept for
// later. The trace ends with e6 and e4, and the project stays at rest after one step.
TEST_F(TClockTest, RunAfterStopInsideAStepStartsNoSecondLoop)
{
    Sources.GeneratorSteps = 5;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 10) {
            Project->StopSimulation();
            Project->RunOrStep(false); // belongs to the run that is stopping
        }
    };
    Project->RunOrStep(false);
    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}, 0, 9));
    Append(expected, {"A10", "e6", "e4"});
    EXPECT_EQ(Trace, expected);
    EXPECT_TRUE(Flags().SimulationAtRest);
    EXPECT_EQ(Clock().StepCount, 1);
}

// Rewinding from inside a pass must end the loop as well. Only e6 is sent: no e4, since this is
// not a stop, and no e5, although the sources are empty when the loop looks again.
TEST_F(TClockTest, RewindInsideAStepLeavesTheProjectAtRest)
{
    Sources.GeneratorSteps = 5;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 10) {
            Project->RewindSimulation();
            Sources.GeneratorSteps = 0; // rewinding closes the data sources
        }
    };
    Project->RunOrStep(false);
    EXPECT_TRUE(Flags().SimulationAtRest);
    EXPECT_FALSE(Flags().SimulationDone) << "a rewound run does not complete afterwards";
    EXPECT_EQ(RunEventsOnly(), (std::vector<std::string>{"e0", "e1", "e1", "e6"}));
}

TEST_F(TClockTest, RealTimeStepsComeFromTheProjectWindowOneAtATime)
{
    Sources.GeneratorSteps = 5;
    // The server writes into a trace of its own, so the expected events below remain those of the
    // two standard objects. Its kind is set only after it has been made, so the links are resolved
    // again for the clock to find it.
    auto* server = new TTraceObject(Project.get(), "Server", Ignored, false);
    server->Kind = KindCode(TKind::RealTimeAutomationServer);
    Clock().ResolveLinks();
    ASSERT_TRUE(Clock().RealTimeMode);

    // A second request arrives while the first step is on the stack: it waits for that step.
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 10) {
            Project->PostMessage(WM_USER_REAL_TIME_STEP, 1, 1);
            Pump.ProcessMessages();
        }
    };
    // The step is asked for through the project's window, not by RunOrStep, and takes place while
    // the messages are processed.
    Project->PostMessage(WM_USER_REAL_TIME_STEP, 1, 1);
    Project->ProcessMessages();

    std::vector<std::string> expected{"e0", "e1", "e1"};
    Append(expected, Passes({"A", "B"}));
    // The second step follows the whole first one, with an e1 between them. No e8 or e5 appears,
    // because the clock goes on waiting for the next request.
    expected.push_back("e1");
    Append(expected, Passes({"A", "B"}));
    EXPECT_EQ(Trace, expected);
    EXPECT_EQ(Clock().StepCount, 2);
    // Between two requests no loop is running, yet Pause and Stop stay enabled and the text speaks
    // of waiting.
    EXPECT_FALSE(Flags().SimulationRunning);
    EXPECT_TRUE(Clock().StepFinished);
    EXPECT_EQ(View.RunText(TRunText::RunState), "Waiting for real-time data input.  Press Pause or Stop to halt.");
    EXPECT_EQ(View.RunStateColorShown, RunStateColor::Yellow);
    EXPECT_TRUE(View.Flashes.empty());
    EXPECT_EQ(RunControls(), "PT");

    // (0, 0) asks the clock to stop; (1, 0) refreshes the controls; (0, 1) does nothing.
    Project->SendMessage(WM_USER_REAL_TIME_STEP, 0, 1);
    EXPECT_FALSE(Clock().CancelStep);
    Project->SendMessage(WM_USER_REAL_TIME_STEP, 0, 0);
    EXPECT_TRUE(Clock().CancelStep);

    // Stop from the automation server ends the run.
    Trace.clear();
    Project->StopSimulation();
    // The cancel asked for just above is still pending, but it does not hold back these two
    // events.
    EXPECT_EQ(Trace, (std::vector<std::string>{"e6", "e4"}));

    // Switching the server off is enough to leave real-time mode; no further resolving of links is
    // needed.
    server->SetEnabled(false);
    EXPECT_FALSE(Clock().RealTimeMode);
}

// An exception thrown in a pass must not leave RunOrStep: it ends the loop and is shown to the
// user once. The run is not rewound by this, so Stop still has work to do.
TEST_F(TClockTest, AnExceptionDuringAStepIsReportedOnceAndStopRewinds)
{
    Sources.GeneratorSteps = 3;
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 7)
            throw std::runtime_error("boom");
    };
    Project->RunOrStep(false);
    ASSERT_EQ(View.Aborts.size(), 1u);
    EXPECT_EQ(View.Aborts[0],
              "An internal exception (boom) occurred during the simulation.  Please contact Quillmere for assistance.");
    Trace.clear();
    Project->StopSimulation();
    EXPECT_EQ(Trace, (std::vector<std::string>{"e6", "e4"})) << "the loop is gone: Stop rewinds at once";
    EXPECT_TRUE(Flags().SimulationAtRest);

    // An object that reports its own exception is not reported a second time.
    View.Aborts.clear();
    // Here the object reports the exception under its own name and then lets it travel on. Only
    // that first report may appear, since it says more than the general one that the clock would
    // add.
    A->OnPass = [&](int step, uint8_t pass) {
        if (step == 1 && pass == 7) {
            Project->ReportSimulationException(A, "disk full");
            throw std::runtime_error("disk full");
        }
    };
    // The count of steps starts again, so that the callback meets its step 1 in this second run.
    A->Step = 0;
    Project->RunOrStep(false);
    ASSERT_EQ(View.Aborts.size(), 1u);
    EXPECT_EQ(View.Aborts[0],
              "An internal exception (A: disk full) occurred during the simulation.  Please "
              "contact Quillmere for assistance.");
    // The mark that suppressed the second report is cleared afterwards; left set, it would silence
    // the next run's exception as well.
    EXPECT_FALSE(Project->ExceptionReported);
}

} // namespace

// ---- The clock's record ---------------------------------------------------------------------------

namespace {

// One short field as written: '*', the key (class 67 times 200 plus the field number), little-endian,
// the length byte and the value's bytes.
std::string ClockField(int field, const std::string& value)
{
    // For field 2 the key is 13402, or 0x345A: the bytes are '*', 5A, 34, then the length and the
    // value. The length has a single byte, so a value may have at most 255 bytes.
    const int key = 67 * 200 + field;
    return std::string{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8),
                       static_cast<char>(value.size())} +
        value;
}

TEST_F(TClockTest, TheClockWritesItsTimesAndReadsThemBackAtRest)
{
    Clock().EndTime = -1.0;
    Clock().Time = 120.0;
    Clock().TimeStep = 60.0;
    Clock().RealTimeMode = true;
    const std::string record = vortisan::test::WriteRecord(Project.get(), Clock());
    // Keys 13400 to 13403 are 0x3458 to 0x345B. IEEE doubles: -1 is BFF0 0000 0000 0000, 120 is
    // 405E 0000 0000 0000, 60 is 404E 0000 0000 0000; stored low byte first.
    const std::string zeros(6, '\0');
    // These numbers are short in binary, so the six low bytes of each double are zero and only the
    // two high ones differ. The fields are looked for anywhere in the record, whatever is written
    // around them.
    for (const std::string& field : {ClockField(0, zeros + "\xF0\xBF"), ClockField(1, zeros + "\x5E\x40"),
                                     ClockField(2, zeros + "\x4E\x40"), ClockField(3, std::string(1, '\x01'))})
        EXPECT_NE(record.find(field), std::string::npos) << "field key " << int(uint8_t(field[1]));

    // The clock is started so that the project is not at rest. Reading the record must bring it
    // back to rest, which would prove nothing if it had been there all along.
    Clock().Run();
    ASSERT_FALSE(Flags().SimulationAtRest);
    bool loadOK = false;
    TClock* back = vortisan::test::ReadRecord<TClock>(Project.get(), record, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(back->EndTime, -1.0);
    EXPECT_EQ(back->Time, 120.0);
    EXPECT_EQ(back->TimeStep, 60.0);
    EXPECT_FALSE(back->RealTimeMode) << "real-time mode follows the server present, not the file";
    EXPECT_TRUE(back->Idle);
    EXPECT_FALSE(back->RunInitialised);
    EXPECT_TRUE(Flags().SimulationAtRest);
    EXPECT_FALSE(Flags().SimulationDone);
}

TEST_F(TClockTest, AClockRecordWithoutItsOwnFieldsReadsZeroTimes)
{
    // The times are not zero when written, so a zero read back can come only from the missing
    // field and not from the record.
    Clock().Time = Clock().EndTime = Clock().TimeStep = 5.0;
    std::string record = vortisan::test::WriteRecord(Project.get(), Clock());
    for (int field = 0; field < 4; ++field) {
        const int key = 67 * 200 + field;
        const auto at = record.find(std::string{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8)});
        ASSERT_NE(at, std::string::npos);
        // Adding 100 to the low byte does not carry into the high one: 0x58 becomes 0xBC, and key
        // 13400 becomes 13500, field 100 of class 67. The length and value stay as they were, so
        // the reader can step over the unknown field and still report a good load.
        record[at + 1] = static_cast<char>(record[at + 1] + 100); // an unknown field of the same class
    }
    bool loadOK = false;
    TClock* back = vortisan::test::ReadRecord<TClock>(Project.get(), record, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(back->EndTime, 0.0);
    EXPECT_EQ(back->Time, 0.0);
    EXPECT_EQ(back->TimeStep, 0.0);
}

} // namespace

// The run controls of the main window in each run state, the locking of the editing controls around a
// run, and the run events in the status window's log.
#include "MainFormFixture.h"

#include "app/TProjectStatusForm.h"
#include "controls/TElidedLabel.h"
#include "project/TClock.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace vortisan::test;

namespace {

// Drives the main window through its run buttons and compares the enabled state of the five of
// them as a single value. A click on Run returns only once the run has ended or been stopped, so
// what holds during a run is observed from the Sources.BetweenSteps hook, which is called while
// that click is still in progress. A pause is answered by an action queued in Pump beforehand. The
// hooks capture locals of the test by reference, and each test clears its hook right after the
// click. Checks after the click then look at the project's state flags, the clock's step count,
// the prompts and the log.
struct TRunControls
{
    // The order of the fields matters: the expected values below are positional lists, so {true,
    // true, false, true, false} means that Run, Step and Stop are enabled.
    bool Run = false;
    bool Step = false;
    bool Pause = false;
    bool Stop = false;
    bool Rewind = false;
    friend bool operator==(const TRunControls&, const TRunControls&) = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator, so a mismatch names
// the buttons, with 1 for enabled and 0 for disabled.
std::ostream& operator<<(std::ostream& out, const TRunControls& c)
{
    return out << "Run " << c.Run << " Step " << c.Step << " Pause " << c.Pause << " Stop " << c.Stop << " Rewind "
               << c.Rewind;
}

} // namespace

class TMainFormRunTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the next line already uses Form. The activation then gives
        // the window its first project, which the tests reach through GetProject() without a null
        // check.
        MainFormFixture::SetUp();
        Form->FormActivate();
    }
    // The five buttons; each menu item follows its button.
    TRunControls Controls() const
    {
        TRunControls c{Button("RunSpeedButton")->isEnabled(), Button("StepRunSpeedButton")->isEnabled(),
                       Button("PauseSpeedButton")->isEnabled(), Button("StopSpeedButton")->isEnabled(),
                       Button("RewindSpeedButton")->isEnabled()};
        // These are EXPECT and not ASSERT because a fatal assertion cannot be used in a function
        // that returns a value. A menu item that disagrees is reported, and the button's state is
        // still returned.
        EXPECT_EQ(Action("RunMenuItem")->isEnabled(), c.Run);
        EXPECT_EQ(Action("StepRunMenuItem")->isEnabled(), c.Step);
        EXPECT_EQ(Action("PauseMenuItem")->isEnabled(), c.Pause);
        EXPECT_EQ(Action("StopMenuItem")->isEnabled(), c.Stop);
        EXPECT_EQ(Action("RewindMenuItem")->isEnabled(), c.Rewind);
        return c;
    }
    // The editing controls are unlocked.
    bool EditingOpen() const
    {
        auto* tabs = Form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        // One button supplies the answer and the others are compared with it, so a half-locked
        // window fails here whichever value the caller expects.
        const bool open = Button("FileNewSB")->isEnabled();
        EXPECT_EQ(Button("FileOpenSB")->isEnabled(), open);
        EXPECT_EQ(Action("BatchRunMI")->isEnabled(), open);
        EXPECT_EQ(Action("FileOpenMI")->isEnabled(), open);
        EXPECT_EQ(tabs->isTabVisible(1), open);
        EXPECT_EQ(!Button("RotateSB")->isHidden(), open);
        // Exit is checked for true and not against the lock: it stays available during a run as
        // well.
        EXPECT_TRUE(Action("FileExitMI")->isEnabled());
        return open;
    }
    TTestSources Sources;
    // Must stay declared after Sources: members are built in this order and destroyed in reverse,
    // so the scope never outlives the object it refers to.
    DataSourcesScope SourcesScope{Sources};
};

TEST_F(TMainFormRunTest, TheRunControlsFollowEveryRunState)
{
    const TRunControls atRest{true, true, false, false, false};
    const TRunControls running{false, false, true, true, false};
    // Differs from the state at rest only in Stop: a paused run can be resumed, stepped or ended.
    // A finished one, below, offers nothing but Rewind.
    const TRunControls paused{true, true, false, true, false};
    const TRunControls done{false, false, false, false, true};
    // The project was made before the test's sources were in place: the controls are set again.
    Form->GetProject()->Clock->UpdateRunControls();
    EXPECT_EQ(Controls(), atRest);
    EXPECT_TRUE(EditingOpen());

    std::vector<TRunControls> seenRunning;
    bool lockedWhileRunning = false;
    bool queryTool = false;
    bool modelPanel = false;
    Sources.BetweenSteps = [&](int steps) {
        // The states are only collected here and compared after the run.
        if (steps == 1) {
            seenRunning.push_back(Controls());
            lockedWhileRunning = !EditingOpen();
            queryTool = Button("QuerySB")->isChecked();
            modelPanel = !Form->findChild<QFrame*>(QStringLiteral("ModelStatusPanel"))->isHidden();
        }
        // A call that arrives while the run is already paused, or while the queued action still
        // waits, does not press Pause again.
        if (steps == 2 && !Session().Project.SimulationPaused && Pump.PendingActions() == 0) {
            // The action has to be queued before Pause is pressed. It is what presses Run again,
            // and without it nothing in the test would resume the paused run.
            Pump.Script([&] {
                EXPECT_EQ(Controls(), paused);
                EXPECT_FALSE(EditingOpen());
                Click("RunSpeedButton");
            });
            Click("PauseSpeedButton");
        }
    };
    Click("RunSpeedButton");
    // The hook refers to locals of this test, while Sources lives on in the fixture, so it is
    // removed before anything else can call it.
    Sources.BetweenSteps = nullptr;
    // Without this check the loop below would pass on an empty list, having compared nothing.
    ASSERT_FALSE(seenRunning.empty());
    for (const TRunControls& seen : seenRunning)
        EXPECT_EQ(seen, running);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_TRUE(queryTool);
    EXPECT_TRUE(modelPanel);
    EXPECT_EQ(Pump.PendingActions(), 0u) << "the pause waited and was resumed";

    EXPECT_TRUE(Session().Project.SimulationDone);
    EXPECT_EQ(Controls(), done);
    EXPECT_FALSE(EditingOpen()) << "editing waits for Rewind";

    Click("RewindSpeedButton");
    EXPECT_EQ(Controls(), atRest);
    EXPECT_TRUE(EditingOpen());
    // The run had switched to the query tool, as recorded in queryTool; Rewind has to give the
    // pointer back.
    EXPECT_TRUE(Button("PointerSB")->isChecked());

    const QStringList log = Form->StatusForm()->LogLines();
    // QStringList::contains compares whole entries, so a message that is only part of a longer log
    // line does not count.
    for (const char* line : {"Starting simulation.", "Simulation paused.", "Simulation completed."})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(log.contains(QStringLiteral("Untitled project (not saved)")));
}

TEST_F(TMainFormRunTest, AStepPausesAndStopReturnsToEditing)
{
    Form->GetProject()->Clock->UpdateRunControls();
    Click("StepRunSpeedButton");
    EXPECT_EQ(Form->GetProject()->Clock->StepCount, 1);
    // The same state as a pause. The extra parentheses keep the preprocessor from splitting the
    // braced list at its commas into several macro arguments.
    EXPECT_EQ(Controls(), (TRunControls{true, true, false, true, false}));
    EXPECT_FALSE(EditingOpen());
    // Stop leads straight back to the state at rest, unlike a run that reached its end, which
    // needs Rewind first.
    Click("StopSpeedButton");
    EXPECT_EQ(Controls(), (TRunControls{true, true, false, false, false}));
    EXPECT_TRUE(EditingOpen());
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_TRUE(Form->StatusForm()->LogLines().contains(QStringLiteral("Simulation cancelled.")));
    EXPECT_FALSE(Form->StatusForm()->LogViewShown()) << "a stop brings the status list back";
}

// The notice beside the View tab's buttons says what the run is doing each time the tab is shown again:
// over a project at rest, after Rewind or after Stop, it stays away rather than say "done"; a second run
// goes as the first.
TEST_F(TMainFormRunTest, TheRunStateNoticeFollowsTheRunOnEveryShowingOfTheViewTab)
{
    // isVisible() is true only when all parents are shown too, so the notice could not be tested
    // in a window that was never shown.
    Form->show();
    Form->GetProject()->Clock->UpdateRunControls();
    auto* tabs = Control<QTabWidget>("PageControl");
    auto* notice = Control<QFrame>("SimStatusPanel");
    const auto noticeText = [this] { return Label("SimLabel")->text().toStdString(); };
    // Tab 1 is visible only while editing is unlocked, so this is called only after Rewind or
    // Stop. The short waits let events caused by the tab change be handled before the notice is
    // checked.
    const auto leaveAndComeBack = [tabs] {
        tabs->setCurrentIndex(1);
        QTest::qWait(1);
        tabs->setCurrentIndex(0);
        QTest::qWait(1);
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Click("RunSpeedButton");
        ASSERT_TRUE(Session().Project.SimulationDone);
        EXPECT_TRUE(notice->isVisible());
        // rfind with position 0 tests for a prefix: it gives 0 when the text starts with the
        // sentence, whatever follows, and npos otherwise.
        EXPECT_EQ(noticeText().rfind("The simulation is done.", 0), 0u) << noticeText();
        Click("RewindSpeedButton");
        EXPECT_FALSE(notice->isVisible());
        leaveAndComeBack();
        EXPECT_FALSE(notice->isVisible()) << "a project at rest shown: " << noticeText();

        Click("StepRunSpeedButton");
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(noticeText().rfind("The simulation step is complete.", 0), 0u) << noticeText();
        Click("StopSpeedButton");
        leaveAndComeBack();
        EXPECT_FALSE(notice->isVisible()) << "a project at rest shown: " << noticeText();
    }
}

TEST_F(TMainFormRunTest, StopDuringARunEndsItAfterTheStep)
{
    Form->GetProject()->Clock->UpdateRunControls();
    // Far more steps than the test lets run, so a count of 2 at the end can only come from the
    // stop.
    Sources.Steps = 100;
    Sources.BetweenSteps = [&](int steps) {
        if (steps == 2 && Button("StopSpeedButton")->isEnabled())
            Click("StopSpeedButton");
    };
    Click("RunSpeedButton");
    Sources.BetweenSteps = nullptr;
    EXPECT_EQ(Form->GetProject()->Clock->StepCount, 2) << "the step in progress was finished, no more";
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_EQ(Controls(), (TRunControls{true, true, false, false, false}));
    EXPECT_TRUE(EditingOpen());
}

TEST_F(TMainFormRunTest, AnInternalErrorHaltsTheRunOnce)
{
    Form->GetProject()->Clock->UpdateRunControls();
    Sources.Steps = 100;
    Sources.BetweenSteps = [&](int steps) {
        // Once the abort has put up its message the list is no longer empty, so another call at
        // step 1 does not abort again.
        if (steps == 1 && Prompts.Messages().empty())
            Form->AbortSimulation("Sorry, an unspecified internal error occurred.");
    };
    Click("RunSpeedButton");
    Sources.BetweenSteps = nullptr;
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Sorry, an unspecified internal error occurred.");
    EXPECT_FALSE(Form->ErrorAbort) << "the Stop it pressed used up the error state";
    EXPECT_FALSE(Session().Project.SimulationRunning);
    EXPECT_TRUE(EditingOpen());
}

// A desktop logging out sends SIGTERM: the run stops as Stop stops it, with its files kept as a run cut
// short, and once it has unwound the window closes as Exit closes it.
TEST_F(TMainFormRunTest, ASignalStopsTheRunAndThenClosesTheWindow)
{
    // The last check waits for the window to become invisible, which would hold at once for a
    // window never shown.
    Form->show();
    Form->GetProject()->Clock->UpdateRunControls();
    Sources.Steps = 100;
    Sources.BetweenSteps = [&](int steps) {
        if (steps == 2)
            Form->EndForSignal("SIGTERM");
    };
    Click("RunSpeedButton");
    Sources.BetweenSteps = nullptr;
    const TClock& clock = *Form->GetProject()->Clock;
    EXPECT_EQ(clock.StepCount, 2) << "the step in progress was finished, no more";
    EXPECT_EQ(clock.StopCause, TClock::TStopCause::Signal);
    EXPECT_EQ(clock.StoppedRunNote(), "Run stopped after step 2 before its end: the program was asked to end (SIGTERM).");
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    // Nothing to ask about at the close.
    Form->GetProject()->SetModified(false);
    // The wait handles events and returns as soon as the window is gone; the 60,000 ms are only
    // the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 60000)) << "the window closes";
}

TEST_F(TMainFormRunTest, TheElapsedTimeClockResumesOrRestarts)
{
    Form->ElapsedSeconds = 75;
    Form->StopSimulationClock();
    Form->StartSimulationClock();
    EXPECT_EQ(Form->ElapsedSeconds, 75) << "a clock stopped by a pause goes on counting";
    Form->ResetSimulationClock();
    EXPECT_EQ(Label("TimeLabel")->text().toStdString(), "T.B.D.");
    EXPECT_EQ(Form->ElapsedSeconds, 0);
    // The reset already left 0, so a new value is put in: the 0 expected below can then only come
    // from the start itself. After a plain stop, as with the 75 above, a start leaves the count
    // alone.
    Form->ElapsedSeconds = 40;
    Form->StartSimulationClock();
    EXPECT_EQ(Form->ElapsedSeconds, 0);
    Form->ResetSimulationClock();
}

TEST_F(TMainFormRunTest, TheStatusWindowSavesTheLogLineByLine)
{
    Click("RunSpeedButton");
    Click("RewindSpeedButton");
    const QStringList lines = Form->StatusForm()->LogLines();
    // An empty log would make the expected bytes empty too, and the comparison would say nothing.
    ASSERT_FALSE(lines.isEmpty());
    const std::string path = PathOf("run.log");
    Prompts.ScriptFileName(path);
    Form->StatusForm()->findChild<QAction*>(QStringLiteral("FileSaveMI"))->trigger();
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    const TFileQuestion& asked = Prompts.FileQuestions()[0];
    EXPECT_EQ(asked.Title, "Save Simulation Log");
    EXPECT_EQ(asked.FileName, "SimulationLog.log");
    EXPECT_EQ(asked.Filter, "(*.log)|*.log");
    EXPECT_EQ(asked.DefaultExtension, "log");
    // Every line, the last included, ends in CR LF: the lines "a" and "b" make the six bytes a,
    // CR, LF, b, CR, LF.
    QByteArray expected;
    for (const QString& line : lines)
        expected += line.toLatin1() + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    // Saving again writes to the same file without asking.
    Form->StatusForm()->findChild<QAction*>(QStringLiteral("FileSaveMI"))->trigger();
    EXPECT_EQ(Prompts.FileQuestions().size(), 1u);
    // The name is kept outside any one window, so it is cleared here; otherwise a later test in
    // the same process could save without being asked.
    TProjectStatusForm::LastLogFileName().clear();
}

// In a narrow window the end-of-run notice and the status line, longer than their labels, end in an
// ellipsis and hold their whole text as the tooltip; a notice that fits shows whole, without one.
TEST_F(TMainFormRunTest, ALongEndOfRunTextInANarrowWindowEndsInAnEllipsisAndShowsWholeAsTheTooltip)
{
    Form->resize(640, 480);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QLabel* notice = Label("SimLabel");
    QLabel* status = Label("LegendLabel");
    auto* tabs = Form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    // Brings up the page that holds the notice, since a label on a hidden page is not visible and
    // would fail the check below.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(notice))
            tabs->setCurrentIndex(i);
    const QString noticeText = QStringLiteral(
        "The simulation is done, but 1 of 5 steps produced no results.  Press Rewind to resume editing.");
    const QString statusText = QStringLiteral(" Simulation is complete, but 1 of 5 steps produced no results; the "
                                              "first, step 3: it was cut short by an error (Failing Source: no "
                                              "usable reading).");
    Form->SetRunText(TRunText::RunState, noticeText.toStdString());
    Form->SetRunPanelVisible(TRunPanel::RunStateNotice, true);
    Form->SetStatusMessage(statusText.toStdString());
    QTest::qWait(20);
    const QString ellipsis(QChar(0x2026));
    for (QLabel* label : {notice, status}) {
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_TRUE(label->isVisible());
        auto* shown = dynamic_cast<TElidedLabel*>(label);
        // Also guards the pointer: an ordinary QLabel gives null here, and the next line would
        // dereference it.
        ASSERT_NE(shown, nullptr) << "a label that cuts its text off unmarked";
        EXPECT_TRUE(shown->ShownText().endsWith(ellipsis)) << shown->ShownText().toStdString();
        EXPECT_EQ(label->toolTip(), label->text());
    }
    // The tooltip was compared only with the label's own text. This shows that text() still holds
    // the full string and that only the drawn text is shortened.
    EXPECT_EQ(notice->text(), noticeText);
    EXPECT_EQ(status->text(), statusText);

    // Wide, a notice that fits shows whole.
    Form->resize(1100, 700);
    Form->SetRunText(TRunText::RunState, "The simulation step is complete.");
    QTest::qWait(20);
    EXPECT_EQ(dynamic_cast<TElidedLabel*>(notice)->ShownText(), notice->text());
    // The tooltip set for the long text has to go once the text fits, not just stay unchanged.
    EXPECT_TRUE(notice->toolTip().isEmpty());
}

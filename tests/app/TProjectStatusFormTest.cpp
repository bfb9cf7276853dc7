// The project status window: the explanation, the status bar, the message list, the log of the run
// events, its length limit, the double click after a completed run, where it opens by itself and the
// view a new project's window starts on.
#include "MainFormFixture.h"

#include "app/TProjectStatusForm.h"
#include "devices/TChartRecorder.h"
#include "mapobjects/MapObjectFixtures.h"
#include "platform/QtEventPump.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "project/TProjectStatus.h"
#include "project/TSimulationLog.h"

#include <QCursor>
#include <QDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QListWidget>
#include <QTest>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace vortisan::test;

namespace {

// A test object that words its warning as the objects with warnings of their own do.
class TReportingObject : public TTestObject
{
public:
    using TTestObject::TTestObject;
    void AppendWarningMessages(TStringList& list) const override
    {
        if (WarningCodes.Has(21))
            list.AddObject(GetQualifiedName() + ": doubtful value.", this);
    }
};

} // namespace

class TProjectStatusFormTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
        Status = Form->StatusForm();
        Status->ShowStatus(true);
        // The owned objects of a new project may report notes of their own: the tests start clean.
        for (TMapObject* object : MapObjectList().Items())
            for (int code = 0; code <= TCodeSet::MaxCode; ++code) {
                object->SetErrorCode(code, false);
                object->SetWarningCode(code, false);
                object->SetNoticeCode(code, false);
            }
    }
    void TearDown() override
    {
        Status->hide();
        Session().Program.Defaults.ProjectStatus = TProjectStatusDefaults{};
        MainFormFixture::TearDown();
    }
    TTestObject* AddObject(const std::string& name)
    {
        return new TReportingObject(Form->GetProject(), TPoint{100, 100}, name);
    }
    std::string Panel(int i) const
    {
        return Status->findChild<QLabel*>(QStringLiteral("StatusBarPanel%1").arg(i))->text().toStdString();
    }
    QListWidget* List() const { return Status->findChild<QListWidget*>(QStringLiteral("StatusLB")); }

    TProjectStatusForm* Status = nullptr;
};

TEST_F(TProjectStatusFormTest, TheExplanationIsMadeOfItsPieces)
{
    struct TCase
    {
        const char* Name;
        int Errors;
        int Warnings;
        int Notices;
        const char* Text;
        const char* State;
    };
    const TCase cases[] = {
        {"a clean project", 0, 0, 0,
         " The simulation is enabled to run, with no errors, warnings, or notices reported.", "Ready"},
        {"only notices", 0, 0, 1,
         " The simulation is enabled to run; however, the following notices have been generated:", "Ready"},
        {"one error, two warnings", 1, 2, 0,
         " The simulation is not enabled; the following errors and warnings have been generated:", "Not Ready"},
        {"everything", 1, 1, 1,
         " The simulation is not enabled; the following errors, warnings and notices have been generated:",
         "Not Ready"},
        {"only an error", 1, 0, 0,
         " The simulation is not enabled; the following errors have been generated:", "Not Ready"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TTestObject*> objects;
        for (int i = 0; i < c.Errors; ++i)
            (objects.emplace_back(AddObject("Faulty")))->SetErrorCode(20, true);
        for (int i = 0; i < c.Warnings; ++i)
            (objects.emplace_back(AddObject("Doubtful")))->SetWarningCode(21, true);
        for (int i = 0; i < c.Notices; ++i)
            (objects.emplace_back(AddObject("Noted")))->SetNoticeCode(NotEnabledNotice, true);
        Status->UpdateStatus();
        EXPECT_EQ(Status->Explanation().toStdString(), c.Text);
        EXPECT_EQ(Panel(0), std::string(" Status:  ") + c.State);
        EXPECT_EQ(Panel(1), " Errors:  " + std::to_string(c.Errors));
        EXPECT_EQ(Panel(2), " Warnings:  " + std::to_string(c.Warnings));
        EXPECT_EQ(Panel(3), " Notices:  " + std::to_string(c.Notices));
        // The list holds one line per message, errors first, each drawn with its prefix.
        ASSERT_EQ(List()->count(), c.Errors + c.Warnings + c.Notices);
        if (c.Errors > 0) {
            EXPECT_EQ(List()->item(0)->data(TProjectStatusForm::SeverityRole).toInt(), 0);
            EXPECT_EQ(List()->item(0)->data(TProjectStatusForm::PrefixedTextRole).toString().toStdString(),
                      "Error: " + List()->item(0)->text().toStdString());
            EXPECT_EQ(List()->item(0)->text().toStdString().rfind("Faulty 1: ", 0), 0u);
        }
        for (TTestObject* object : objects)
            Form->GetProject()->DeleteObject(object, true);
    }
}

TEST_F(TProjectStatusFormTest, RunEventsWriteTheirLinesAndSwitchTheView)
{
    Status->AddLogLine("an older line");
    Status->LogRunEvent(0);
    QStringList log = Status->LogLines();
    ASSERT_EQ(log.size(), 6) << "a run start empties the log";
    const QString stars(80, QLatin1Char('*'));
    EXPECT_EQ(log[0], stars);
    EXPECT_EQ(log[1], QStringLiteral("Untitled project (not saved)"));
    EXPECT_EQ(log[2], stars);
    EXPECT_EQ(log[3], QStringLiteral("Starting simulation."));
    EXPECT_TRUE(log[4].startsWith(QStringLiteral("System time: ")));
    EXPECT_EQ(log[5], stars);
    EXPECT_TRUE(Status->LogViewShown());
    Status->LogRunEvent(3);
    EXPECT_EQ(Status->LogLines().back(), QStringLiteral("Simulation paused."));
    Status->LogRunEvent(5);
    log = Status->LogLines();
    EXPECT_EQ(log[log.size() - 3], QStringLiteral("Simulation completed."));
    EXPECT_TRUE(Status->LogViewShown());
    Status->LogRunEvent(6);
    EXPECT_FALSE(Status->LogViewShown()) << "a rewind brings the status list back";

    // Without the log, run events add nothing, but a run start still shows the log.
    Session().Program.Defaults.ProjectStatus.WriteLog = false;
    const int before = static_cast<int>(Status->LogLines().size());
    Status->LogRunEvent(0);
    Status->LogRunEvent(4);
    EXPECT_EQ(Status->LogLines().size(), before);
    Status->LogRunEvent(0);
    EXPECT_TRUE(Status->LogViewShown());
}

TEST_F(TProjectStatusFormTest, TheLogKeepsItsNewestLines)
{
    Session().Program.Defaults.ProjectStatus.MaxLines = 10;
    TProjectStatusForm limited;
    for (int i = 1; i <= 11; ++i)
        limited.AddLogLine("line " + std::to_string(i));
    const QStringList log = limited.LogLines();
    ASSERT_EQ(log.size(), 10);
    EXPECT_EQ(log.front(), QStringLiteral("line 2"));
    EXPECT_EQ(log.back(), QStringLiteral("line 11"));
}

// "Max. lines:" of the environment options reaches the open log when the window closes: a lower limit
// trims it to its newest lines, a higher one keeps what it holds and lets it grow; a number beyond the
// setting's 32 bits shows as the largest it can hold.
TEST_F(TProjectStatusFormTest, MaxLinesOfTheEnvironmentOptionsActsOnTheOpenLog)
{
    const auto setMaxLines = [this](const char* typed) {
        std::string shown;
        const std::string window = InModalDialog([this] { Trigger("EnvironmentMI"); }, [&](QWidget* options) {
            auto* edit = FindControl<TNumberEdit>(options, "SLNE");
            edit->setFocus();
            edit->setText(QString::fromLatin1(typed));
            QTest::keyClick(edit, Qt::Key_Return);
            shown = edit->text().toStdString();
            FindControl<QPushButton>(options, "OKButton")->click();
        });
        EXPECT_EQ(window, "EnvironmentOptionsForm");
        return shown;
    };
    const auto lines = [](int first, int last) {
        QStringList expected;
        for (int i = first; i <= last; ++i)
            expected << QStringLiteral("line %1").arg(i);
        return expected;
    };
    for (int i = 1; i <= 20; ++i)
        Status->AddLogLine("line " + std::to_string(i));
    ASSERT_EQ(Status->LogLines(), lines(1, 20));

    EXPECT_EQ(setMaxLines("5"), "5");
    EXPECT_EQ(Session().Program.Defaults.ProjectStatus.MaxLines, 5);
    EXPECT_EQ(Status->LogLines(), lines(16, 20)) << "the newest 5 of the 20";
    Status->AddLogLine("line 21");
    EXPECT_EQ(Status->LogLines(), lines(17, 21));

    EXPECT_EQ(setMaxLines("8"), "8");
    EXPECT_EQ(Status->LogLines(), lines(17, 21)) << "a higher limit drops nothing";
    for (int i = 22; i <= 26; ++i)
        Status->AddLogLine("line " + std::to_string(i));
    EXPECT_EQ(Status->LogLines(), lines(19, 26)) << "and the log grows to it";

    // 2^31 - 1 = 2147483647, the largest 32-bit integer.
    EXPECT_EQ(setMaxLines("99999999999"), "2147483647");
    EXPECT_EQ(Session().Program.Defaults.ProjectStatus.MaxLines, 2147483647);
    Status->AddLogLine("line 27");
    EXPECT_EQ(Status->LogLines(), lines(19, 27));
}

TEST_F(TProjectStatusFormTest, ADoubleClickAfterACompletedRunOpensNoDialog)
{
    TTestObject* object = AddObject("Faulty");
    object->SetErrorCode(20, true);
    Status->UpdateStatus();
    ASSERT_EQ(List()->count(), 1);
    Session().Project.SimulationDone = true;
    const QPoint centre = List()->visualItemRect(List()->item(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, List()->viewport()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &press);
    EXPECT_TRUE(object->Selected) << "a press selects the object of the message";
    QMouseEvent twice(QEvent::MouseButtonDblClick, centre, List()->viewport()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &twice);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Object properties cannot be modified until the Rewind button is pressed."});
    Session().Project.SimulationDone = false;
    // The list never reaches an object that is gone.
    Form->GetProject()->DeleteObject(object, true);
    QApplication::sendEvent(List()->viewport(), &press);
}

TEST_F(TProjectStatusFormTest, TheViewMenuAndTheMainWindowFollowTheWindow)
{
    EXPECT_TRUE(Form->IsMenuItemChecked("VPSFMI"));
    Status->findChild<QAction*>(QStringLiteral("SimulationLogMI"))->trigger();
    EXPECT_TRUE(Status->LogViewShown());
    EXPECT_TRUE(Status->findChild<QAction*>(QStringLiteral("SimulationLogMI"))->isChecked());
    EXPECT_FALSE(Status->findChild<QAction*>(QStringLiteral("StatusListMI"))->isChecked());
    Status->findChild<QAction*>(QStringLiteral("CloseMI"))->trigger();
    EXPECT_FALSE(Status->isVisible());
    EXPECT_FALSE(Form->IsMenuItemChecked("VPSFMI"));
    Trigger("VPSFMI");
    EXPECT_TRUE(Status->isVisible());
    Trigger("PSMI");
    EXPECT_FALSE(Status->isVisible());
    EXPECT_EQ(Status->windowTitle().toStdString(), "Project Status");
}

TEST_F(TProjectStatusFormTest, AnObjectWithBadInputDataIsLoggedAsSuchElseWithItsErrors)
{
    TTestObject* object = AddObject("Faulty");
    object->SetErrorCode(20, true);
    TDataChannel* input = object->GetDataBus().AddChannel(ChannelMode::Input, "Input", true);
    ASSERT_NE(input, nullptr);
    Status->ClearLog();
    Status->LogObjectData(object);
    const QStringList errors = Status->LogLines();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.front().startsWith(QString::fromStdString(object->GetQualifiedName() + ": ")))
        << errors.front().toStdString();
    EXPECT_FALSE(
        errors.contains(QString::fromStdString(object->GetQualifiedName() + ": bad data assigned from input file.")));

    input->NonNumeric = true;
    Status->ClearLog();
    Status->LogObjectData(object);
    EXPECT_EQ(Status->LogLines(),
              QStringList{QString::fromStdString(object->GetQualifiedName() + ": bad data assigned from input file.")});
}

// The window as the user meets it: shown with the messages of a new project, then an object reports a
// message longer than the window is wide.
class TProjectStatusFormLinesTest : public MainFormFixture
{};

TEST_F(TProjectStatusFormLinesTest, ALongMessageCanBeScrolledToItsEnd)
{
    Form->FormActivate();
    Form->show();
    TProjectStatusForm* status = Form->StatusForm();
    status->ShowStatus(true);
    (new TReportingObject(Form->GetProject(), TPoint{100, 100}, "Short"))->SetWarningCode(21, true);
    (new TReportingObject(
         Form->GetProject(), TPoint{100, 100},
         "A doubtful object whose name runs on and on, far wider than the window can ever show in one line"))
        ->SetWarningCode(21, true);
    status->UpdateStatus();
    QApplication::processEvents();
    auto* list = status->findChild<QListWidget*>(QStringLiteral("StatusLB"));
    int needed = 0;
    for (int i = 0; i < list->count(); ++i)
        needed = std::max(needed,
                          list->fontMetrics().horizontalAdvance(
                              list->item(i)->data(TProjectStatusForm::PrefixedTextRole).toString()));
    ASSERT_GT(needed, list->viewport()->width()) << "the test needs a line wider than the window";
    // The scroll bar reaches the end of the longest line.
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), needed);
    status->hide();
}

// A chart recorder that is to save its data but has no file to save them in says so before Run; a file
// name, or "Save data to file" unticked, takes the warning away.
TEST_F(TProjectStatusFormTest, AChartRecorderToSaveWithoutAFileNameIsWarnedOf)
{
    auto* recorder = new TChartRecorder(Form->GetProject(), TPoint{200, 200});
    const std::string warning =
        recorder->Name + ": \"Save data to file\" is ticked but no file name is given; the data will not be saved.";
    const auto listed = [&] {
        Status->UpdateStatus();
        QApplication::processEvents();
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text().toStdString() == warning)
                return List()->item(i)->data(TProjectStatusForm::SeverityRole).toInt();
        return -1;
    };
    EXPECT_EQ(listed(), -1) << "a new recorder saves nothing until it is told to";
    recorder->SetSaveToFile(true);
    EXPECT_EQ(listed(), 1) << "a warning: the run may go on";
    EXPECT_EQ(Panel(0), " Status:  Ready");
    recorder->SetFileName(PathOf("chart.dat"));
    EXPECT_EQ(listed(), -1);
    recorder->SetFileName("");
    EXPECT_EQ(listed(), 1);
    recorder->SetSaveToFile(false);
    EXPECT_EQ(listed(), -1);
}

// Every warning the window counts is a line of its list: a contour plot and a profile plot that both
// save each step each say so (and that none of their data is chosen for the file).
TEST_F(TProjectStatusFormTest, EveryWarningOfThePlotsThatSaveEachStepIsCountedAndListed)
{
    auto* contour = new TContourPlot(Form->GetProject(), 300, 250, 100, 100);
    auto* profile = new TProfilePlot(Form->GetProject(), TPoint{300, 300});
    contour->GetPlatform()->SetSaveDataEachStep(1);
    profile->GetProfilePlatform()->SetSaveDataEachStep(1);
    Status->UpdateStatus();
    QApplication::processEvents();
    std::vector<std::string> listed;
    for (int i = 0; i < List()->count(); ++i)
        if (List()->item(i)->data(TProjectStatusForm::SeverityRole).toInt() == TProjectStatusForm::Warning)
            listed.push_back(List()->item(i)->text().toStdString());
    // Two for each plot: saving, and no data chosen.
    EXPECT_EQ(Panel(2), " Warnings:  4");
    EXPECT_EQ(listed.size(), 4u);
    for (const TMapObject* plot : {static_cast<TMapObject*>(contour), static_cast<TMapObject*>(profile)})
        EXPECT_EQ(std::count(listed.begin(), listed.end(),
                             plot->GetDisplayName() + ": saving data and/or images to file after each simulation step."),
                  1)
            << plot->GetDisplayName();
}

// The explanation after a completed run is spelled right.
TEST_F(TProjectStatusFormTest, TheExplanationOfACompletedRunSaysHowToGoOn)
{
    Session().Project.SimulationDone = true;
    Status->UpdateStatus();
    QApplication::processEvents();
    EXPECT_NE(Status->Explanation().toStdString().find("completed.  Use Rewind to continue."), std::string::npos)
        << Status->Explanation().toStdString();
    Session().Project.SimulationDone = false;
}

// Run greying while a dialog is open (the wind dialog choosing its sources) does not put the window over
// the dialog: it comes when the dialog has closed, and only when there is still something to read.
TEST_F(TProjectStatusFormTest, RunGreyingUnderADialogOpensTheWindowAfterItOnlyWithSomethingToRead)
{
    for (const bool mended : {true, false}) {
        Status->ShowStatus(false);
        QApplication::processEvents();
        ASSERT_TRUE(Button("RunSpeedButton")->isEnabled()) << mended;
        QDialog dialog(Form.get());
        bool shownOverDialog = true;
        TTestObject* faulty = nullptr;
        QTimer::singleShot(0, [&] {
            faulty = AddObject("Faulty");
            faulty->SetErrorCode(20, true);
            QTest::qWait(300);
            shownOverDialog = Status->isVisible();
            if (mended)
                faulty->SetErrorCode(20, false);
            dialog.accept();
        });
        dialog.exec();
        QTest::qWait(300);
        EXPECT_FALSE(shownOverDialog) << mended;
        EXPECT_EQ(Status->isVisible(), !mended) << (mended ? "nothing left to read" : "the fault is still there");
        Form->GetProject()->DeleteObject(faulty, true);
        QTest::qWait(20);
    }
}

// When Run greys because an object has an error, the window that says why opens by itself, once; closed
// again, it stays closed while Run stays greyed.
TEST_F(TProjectStatusFormTest, TheWindowOpensByItselfWhenRunGreys)
{
    Status->ShowStatus(false);
    QApplication::processEvents();
    ASSERT_FALSE(Status->isVisible());
    ASSERT_TRUE(Button("RunSpeedButton")->isEnabled());
    TTestObject* faulty = AddObject("Faulty");
    faulty->SetErrorCode(20, true);
    QTest::qWait(20);
    EXPECT_FALSE(Button("RunSpeedButton")->isEnabled());
    EXPECT_TRUE(Status->isVisible());
    Status->ShowStatus(false);
    AddObject("Faulty")->SetErrorCode(20, true);
    QTest::qWait(20);
    EXPECT_FALSE(Status->isVisible());
}

// Opening by itself, the window comes up where it hides nothing under the pointer (a placement click, a
// double click on a source). That the map keeps the focus too shows on a real display only (offscreen,
// every window shown is made active): tests/display.
TEST_F(TProjectStatusFormTest, OpeningByItselfTheWindowLeavesThePointerToTheMap)
{
    Status->ShowStatus(false);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The part of the map on the screen.
    const QRect map = Form->MapAreaOnScreen().intersected(Form->screen()->availableGeometry());
    ASSERT_GT(map.width(), 200);
    ASSERT_GT(map.height(), 200);
    for (const QPoint pointer : {map.topLeft() + QPoint(40, 40), map.bottomRight() - QPoint(40, 40),
                                 QPoint(map.right() - 40, map.top() + 40)}) {
        SCOPED_TRACE(pointer.x());
        QCursor::setPos(pointer);
        TTestObject* faulty = AddObject("Faulty");
        faulty->SetErrorCode(20, true);
        QTest::qWait(20);
        ASSERT_TRUE(Status->isVisible());
        EXPECT_FALSE(Status->frameGeometry().contains(pointer));
        Status->ShowStatus(false);
        Form->GetProject()->DeleteObject(faulty, true);
        QTest::qWait(20);
    }
    // Asked for, it comes up at the pointer, as ever.
    QCursor::setPos(map.center());
    Status->ShowStatus(true);
    QTest::qWait(20);
    EXPECT_TRUE(Status->frameGeometry().contains(map.center()));
}

// A new project's status window starts on its message list, though the last project's was left on the
// log.
TEST_F(TProjectStatusFormTest, ANewProjectsWindowStartsOnTheMessageList)
{
    Status->ViewClick();
    ASSERT_TRUE(Status->LogViewShown());
    Trigger("FileNewMI");
    Status->ShowStatus(true);
    EXPECT_FALSE(Status->LogViewShown());
    EXPECT_TRUE(Action("StatusListMI")->isChecked());
}

namespace {

// Cuts the steps it is told to short with an error in the pass where the data sources read, as a data
// file whose lines fail does.
class TFailingSource : public TMapObject
{
public:
    explicit TFailingSource(TProject* project) : TMapObject(project)
    {
        Kind = 201;
        BaseName = Name = "Failing Source";
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == 0)
            ++Step;
        if (pass == 2 && std::count(Failing.begin(), Failing.end(), Step) > 0)
            Project->ReportError(this, 23, "Failing Source: no usable reading.", 2);
    }
    void OnRunEvent(int event, int) override
    {
        if (event == RunEvent::Initialised)
            Step = 0;
    }
    std::vector<int> Failing;
    int Step = 0;
};

} // namespace

// Runs from the window with the program's own event loop.
class TProjectStatusFormRunTest : public TProjectStatusFormTest
{
protected:
    EventPump& FixturePump() override { return QtPump; }
    QtEventPump QtPump;
    TTestSources Sources;
    DataSourcesScope SourcesScope{Sources};
};

// What the window says about a run is what its log and the batch's exit code say: each step that
// produced no results is an error of the run, listed and counted (already while the run goes on), and
// the end of the run, the run-state notice and the status window's explanation say how many there were
// and the first cause. A second and a third run say only what they found themselves.
TEST_F(TProjectStatusFormRunTest, ARunWhoseStepsFailedIsToldSoInTheStatusWindow)
{
    auto* source = new TFailingSource(Form->GetProject());
    Form->GetProject()->Clock->UpdateRunControls();
    Sources.Steps = 3;
    const std::string cause = "it was cut short by an error (Failing Source: no usable reading)";
    struct TCase
    {
        const char* Name;
        std::vector<int> Failing;
        const char* Counted; // "N of M steps produced no results", or "" for none
        int First;
    };
    const TCase cases[] = {
        {"every step", {1, 2, 3}, "3 of 3 steps produced no results", 1},
        {"the second step", {2}, "1 of 3 steps produced no results", 2},
        {"no step", {}, "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        source->Failing = c.Failing;
        std::string countedAfterTwo;
        Sources.BetweenSteps = [&](int steps) {
            if (steps == 2)
                countedAfterTwo = Panel(1);
        };
        Click("RunSpeedButton");
        QTest::qWait(50);
        Sources.BetweenSteps = nullptr;
        ASSERT_TRUE(Session().Project.SimulationDone);
        const int failedByTwo =
            static_cast<int>(std::count_if(c.Failing.begin(), c.Failing.end(), [](int step) { return step <= 2; }));
        EXPECT_EQ(countedAfterTwo, " Errors:  " + std::to_string(failedByTwo)) << "counted as the run goes on";

        Status->ShowStatusList();
        QTest::qWait(20);
        ASSERT_TRUE(Status->isVisible());
        EXPECT_EQ(Panel(0), " Status:  Done");
        EXPECT_EQ(Panel(1), " Errors:  " + std::to_string(c.Failing.size()));
        ASSERT_EQ(List()->count(), static_cast<int>(c.Failing.size()));
        for (std::size_t i = 0; i < c.Failing.size(); ++i) {
            EXPECT_EQ(List()->item(static_cast<int>(i))->data(TProjectStatusForm::PrefixedTextRole).toString().toStdString(),
                      "Error: Project Clock: Step " + std::to_string(c.Failing[i]) + " produced no results: " + cause +
                          ".");
            EXPECT_EQ(List()->item(static_cast<int>(i))->data(TProjectStatusForm::SeverityRole).toInt(), 0);
        }
        const std::string counted = c.Counted;
        const std::string summary =
            counted.empty() ? std::string() : counted + "; the first, step " + std::to_string(c.First) + ": " + cause + ".";
        EXPECT_EQ(Status->Explanation().toStdString(),
                  " The simulation is completed" + (counted.empty() ? std::string(".") : ", but " + counted + ".") +
                      "  Use Rewind to continue.");
        EXPECT_EQ(Label("LegendLabel")->text().toStdString(),
                  counted.empty() ? " Simulation is complete." : " Simulation is complete, but " + summary);
        EXPECT_EQ(Label("SimLabel")->text().toStdString().rfind(
                      counted.empty() ? "The simulation is done." : "The simulation is done, but " + counted + ".", 0),
                  0u)
            << Label("SimLabel")->text().toStdString();
        EXPECT_EQ(Status->LogLines().contains(QString::fromStdString(summary)), !summary.empty()) << summary;

        Click("RewindSpeedButton");
        QTest::qWait(20);
        EXPECT_EQ(Panel(1), " Errors:  0") << "a rewound run is over";
        EXPECT_EQ(List()->count(), 0);
    }
}

// The fonts chosen for the views belong to the project's window: a new or opened project's window starts
// with the usual font, while a New cancelled at the save question keeps the project and its fonts.
TEST_F(TProjectStatusFormTest, ANewOrOpenedProjectsWindowStartsWithTheUsualFont)
{
    const std::string path = PathOf("site.vsx");
    Prompts.ScriptFileName(path);
    Trigger("FileSaveAsMI");
    ASSERT_TRUE(Form->WasProjectSaved());
    auto* memo = Status->findChild<QWidget*>(QStringLiteral("Memo"));
    const QFont usual = Status->font();
    ASSERT_EQ(List()->font(), usual);
    QFont large = usual;
    large.setPointSize(usual.pointSize() + 11);
    // Each view's font through View > Font..., the view shown taking it.
    const auto chooseFonts = [&] {
        for (int view = 0; view < 2; ++view) {
            InModalDialog([this] { Status->findChild<QAction*>(QStringLiteral("Font1"))->trigger(); },
                          [&](QWidget* window) {
                              auto* dialog = qobject_cast<QFontDialog*>(window);
                              ASSERT_NE(dialog, nullptr);
                              dialog->setCurrentFont(large);
                              dialog->accept();
                          });
            Status->ViewClick();
        }
        ASSERT_EQ(List()->font(), large);
        ASSERT_EQ(memo->font(), large);
    };
    chooseFonts();
    Form->GetProject()->SetModified(true);
    Prompts.ScriptAnswer(IDCANCEL);
    Trigger("FileNewMI");
    EXPECT_EQ(List()->font().toString(), large.toString()) << "the project stayed";
    EXPECT_EQ(memo->font().toString(), large.toString()) << "the project stayed";
    Form->GetProject()->SetModified(false);

    struct TCase
    {
        const char* Name;
        std::function<void()> Replace;
    };
    const TCase cases[] = {{"File > New", [this] { Trigger("FileNewMI"); }},
                           {"File > Open", [&] { Form->OpenProjectFile(path); }}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chooseFonts();
        c.Replace();
        EXPECT_EQ(List()->font().toString(), usual.toString());
        EXPECT_EQ(memo->font().toString(), usual.toString());
    }
}

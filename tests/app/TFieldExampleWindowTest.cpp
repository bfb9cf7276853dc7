// The field example as a newcomer meets it in the window: opened from its file, stepped and run with the
// program's own event loop, what the map, the questions and the run display show.
#include "MainFormFixture.h"

#include "app/QtPrompter.h"
#include "app/TProjectView.h"
#include "core/FieldExample.h"
#include "core/SmallFieldExample.h"
#include "dispersion/ModelIcons.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TTouchdownDisplay.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platform/QtEventPump.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"

#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

using namespace vortisan::test;

namespace {

class TFieldExampleWindowTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr)
            EnsureScreenApp();
        // The example, run once headless: its catalog is stored and its output file exists.
        ASSERT_TRUE(Home.isValid());
        const std::string home = Home.path().toStdString() + "/";
        Examples = home + "examples/";
        WriteAndRunFieldExampleOnce(home, ExampleParticles::Small);
        ASSERT_FALSE(HasFatalFailure());
        MainFormFixture::SetUp();
        ShowAndOpen(ProjectPath());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(Form->GetProject(), nullptr);
        ASSERT_EQ(Form->GetFileName(), ProjectPath());
    }
    EventPump& FixturePump() override { return QtPump; }

    std::string ProjectPath() const { return Examples + FieldExampleProjectName; }
    std::string OutputPath() const { return Examples + FieldExampleOutputName; }
    TProject& Project() const { return *Form->GetProject(); }
    TProjectView& View() const { return *Form->ProjectView(); }
    // Lets the event loop run, as it does between two things a user does.
    static void Settle(int milliseconds = 20) { QTest::qWait(milliseconds); }
    QImage Shot() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Waits (at most a minute) until the condition holds, with the event loop running.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 3000 && !condition(); ++i)
            QTest::qWait(20);
        return condition();
    }
    static bool AtRest() { return !Session().Project.SimulationRunning; }
    // The pixels of the colour that the picture before did not have there.
    static int NewPixels(const QImage& before, const QImage& image, QRgb color)
    {
        int count = 0;
        for (int y = 0; y < std::min(image.height(), before.height()); ++y)
            for (int x = 0; x < std::min(image.width(), before.width()); ++x)
                count += image.pixel(x, y) == (color | 0xFF000000u) && before.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
        return count;
    }
    int CountQuestions(const std::string& start) const
    {
        int count = 0;
        for (const std::string& text : MessageTexts())
            count += text.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }

    std::string Examples;
    QtEventPump QtPump;
};

// The touchdowns of the step's placement (from the stored catalog) stay on the map after the step has
// ended and the map was redrawn; they go at Rewind.
TEST_F(TFieldExampleWindowTest, TouchdownsOfAStepStayOnTheMapUntilRewind)
{
    Action("VTDMI")->setChecked(true);
    const QImage before = Shot();
    Prompts.ScriptAnswer(IDYES); // the existing output file may go
    Click("StepRunSpeedButton");
    ASSERT_TRUE(WaitFor([] { return Session().Project.StepCompleted; }));
    Settle(200);
    Project().RedrawMap();
    Project().PaintToScreen();
    Settle();
    const QImage after = Shot();
    EXPECT_GT(NewPixels(before, after, TTouchdownDisplay::OtherColor), 100);
    EXPECT_GT(NewPixels(before, after, TTouchdownDisplay::ReceivedColor), 10) << "some land in the source";
    if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr)
        HoldOnScreen(Form.get());

    // Unticked, the map shows none; ticked again, they are back.
    Action("VTDMI")->trigger();
    Settle();
    EXPECT_EQ(NewPixels(before, Shot(), TTouchdownDisplay::ReceivedColor), 0);
    Action("VTDMI")->trigger();
    Settle();
    EXPECT_GT(NewPixels(before, Shot(), TTouchdownDisplay::ReceivedColor), 10);

    Click("StopSpeedButton");
    ASSERT_TRUE(WaitFor(AtRest));
    Settle(100);
    EXPECT_EQ(NewPixels(before, Shot(), TTouchdownDisplay::ReceivedColor), 0) << "the stop rewound the run";
}


// Each run from the window asks before the existing output file is replaced, naming it: after a run that
// completed and was rewound, and after one whose question was answered No (which keeps the file).
TEST_F(TFieldExampleWindowTest, EveryRunAsksBeforeItReplacesTheOutputFileAndNamesIt)
{
    const std::string question = "Overwrite existing output file?\n'" + OutputPath() + "'";
    const QByteArray kept = ReadBytes(OutputPath());
    ASSERT_FALSE(kept.isEmpty());
    const int answers[] = {IDYES, IDNO, IDYES, IDYES};
    int asked = 0;
    for (const int answer : answers) {
        Prompts.ScriptAnswer(answer);
        Click("RunSpeedButton");
        ASSERT_TRUE(WaitFor(AtRest)) << "run " << asked + 1;
        Settle();
        EXPECT_EQ(CountQuestions(question), ++asked);
        if (answer == IDNO) {
            EXPECT_EQ(ReadBytes(OutputPath()).size(), kept.size()) << "No keeps the file";
        }
        if (Button("RewindSpeedButton")->isEnabled())
            Click("RewindSpeedButton");
        Settle();
    }
    // A run cut short at its start by an error (no start event followed the files' opening) left the
    // question marked as asked, with the answer No; the next run asks all the same.
    Session().Project.DeviceOverwriteAsked = true;
    Session().Project.DeviceOverwriteAnswer = IDNO;
    Prompts.ScriptAnswer(IDYES);
    Click("RunSpeedButton");
    ASSERT_TRUE(WaitFor(AtRest));
    EXPECT_EQ(CountQuestions(question), ++asked);
}

// Start, Pause and Stop change nothing the user keeps: the unedited project stays unmodified and the
// title without its mark, wherever in the run the pause falls. While the run waits the status bar does
// not say that a model is at work; after another project opens it says nothing of this one.
TEST_F(TFieldExampleWindowTest, StartPauseAndStopLeaveAnUneditedProjectUnmodified)
{
    ASSERT_FALSE(Project().IsModified());
    ASSERT_EQ(Title().find("[Modified]"), std::string::npos);
    for (const int delay : {0, 10, 40, 150}) {
        std::string whilePaused;
        bool paused = false;
        // Pause the given time after Pause can be pressed, then Stop.
        QElapsedTimer sincePausable;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (paused || !Button("PauseSpeedButton")->isEnabled())
                return;
            if (!sincePausable.isValid())
                sincePausable.start();
            if (sincePausable.elapsed() < delay)
                return;
            Click("PauseSpeedButton");
            paused = true;
            QTimer::singleShot(50, [&] {
                whilePaused = Label("LegendLabel")->text().toStdString();
                if (Button("StopSpeedButton")->isEnabled())
                    Click("StopSpeedButton");
            });
        });
        poll.start();
        Prompts.ScriptAnswer(IDYES); // the existing output file may go
        Click("RunSpeedButton");
        ASSERT_TRUE(WaitFor([] { return Session().Project.SimulationAtRest || Session().Project.SimulationDone; }))
            << delay;
        poll.stop();
        Settle(100);
        if (Button("RewindSpeedButton")->isEnabled())
            Click("RewindSpeedButton");
        Settle();
        EXPECT_TRUE(paused) << delay;
        EXPECT_EQ(whilePaused.find("placing touchdowns"), std::string::npos) << delay << ": " << whilePaused;
        EXPECT_FALSE(Project().IsModified()) << "pause after " << delay << " ms";
        EXPECT_EQ(Title().find("[Modified]"), std::string::npos) << delay;
    }
    Project().SetStatusMessage("BLS Model: placing touchdowns at 1.50 m");
    Trigger("FileNewMI");
    Settle();
    EXPECT_EQ(Label("LegendLabel")->text().trimmed().toStdString(), "Map Legend");
}

// The data file's icon and the compass do not cover each other on the opened map.
TEST_F(TFieldExampleWindowTest, TheDataFileIconStandsClearOfTheCompass)
{
    const TMapObject* input = FindMapObjectOfKind(TKind::InputDataFile);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(Project().Compass, nullptr);
    const QRegion compass = Project().Compass->CreateRegion();
    ASSERT_FALSE(compass.isEmpty());
    EXPECT_FALSE(compass.intersects(input->CreateRegion()));
}

// The elapsed time counts from the run's start, whatever the clock counted before (here 91 s left over,
// its timer still on): a tick of the clock during the run shows less than a minute.
TEST_F(TFieldExampleWindowTest, TheElapsedTimeCountsFromTheRunsStart)
{
    auto* timer = Form->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    Form->StartSimulationClock();
    for (int i = 0; i < 91; ++i)
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    ASSERT_EQ(Label("TimeLabel")->text().toStdString(), "1:31");
    std::string during;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!during.empty() || !Session().Project.SimulationRunning)
            return;
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        during = Label("TimeLabel")->text().toStdString();
    });
    poll.start();
    Prompts.ScriptAnswer(IDYES);
    Click("RunSpeedButton");
    ASSERT_TRUE(WaitFor(AtRest));
    poll.stop();
    ASSERT_FALSE(during.empty()) << "the run let the event loop through";
    // Under a minute: the count began at the run's start, not at the 91 s left over ("1:32").
    EXPECT_EQ(during.rfind("0:", 0), 0u) << during;
    EXPECT_FALSE(timer->isActive()) << "the clock stops with the run";
}

// The backward model, the forward model and the algebra engine stand on the map with their pictures
// beside the wind model's, and a double click on each opens its dialog.
TEST_F(TFieldExampleWindowTest, TheModelsShowTheirIconsAndOpenTheirDialogs)
{
    RegistryDialogService dialogs;
    std::vector<std::string> opened;
    for (const char* form : {"TBLSMDataForm", "TFLSMDataForm", "TLSAEDataForm"})
        dialogs.Register(form, [&opened, form](TMapObject&, bool) {
            opened.push_back(form);
            return false;
        });
    SetCurrentDialogService(&dialogs);
    // A point source brings the forward model.
    new TPointSource(&Project(), TPoint{600, 450}, 0);
    Project().RedrawMap();
    Project().PaintToScreen();
    Settle();
    struct TCase
    {
        TKind Kind;
        const QImage& Icon;
        const char* Form;
    };
    const TCase cases[] = {{TKind::BackwardLSModel, BackwardModelIcon(), "TBLSMDataForm"},
                           {TKind::ForwardLSModel, ForwardModelIcon(), "TFLSMDataForm"},
                           {TKind::LSAlgebraEngine, AlgebraEngineIcon(), "TLSAEDataForm"}};
    const QImage shot = Shot();
    std::vector<std::string> expected;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Form);
        auto* model = dynamic_cast<TMoveableMapObject*>(FindMapObjectOfKind(c.Kind));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->Width, c.Icon.width());
        const TPoint at = model->Position;
        int same = 0;
        for (int y = 0; y < c.Icon.height(); ++y)
            for (int x = 0; x < c.Icon.width(); ++x)
                same += shot.pixel(at.x + x, at.y + y) == (c.Icon.pixel(x, y) | 0xFF000000u) ? 1 : 0;
        EXPECT_GT(same, c.Icon.width() * c.Icon.height() * 9 / 10) << "the picture is on the map";
        const QPoint centre = View().mapTo(Form.get(), QPoint(at.x + 16, at.y + 16));
        QTest::mouseMove(Form->windowHandle(), centre);
        QTest::mouseDClick(Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        Settle();
        expected.push_back(c.Form);
        EXPECT_EQ(opened, expected);
    }
    SetCurrentDialogService(nullptr);
}

// On a display (VORTISAN_SCREEN_HOLD set): Run asks the program's own question box, which names the
// output file; the box stays up until the person answers.
TEST_F(TFieldExampleWindowTest, DISABLED_TheOverwriteQuestionOnScreen)
{
    QtPrompter prompter;
    PrompterScope scope(prompter);
    Click("RunSpeedButton");
    ASSERT_TRUE(WaitFor(AtRest));
}

} // namespace

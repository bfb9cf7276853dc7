// The automated demonstration, offscreen: its steps' buttons and texts, and the script driving the main
// window and the property dialogs through synthetic mouse and key events, from a new project to a run
// and back to editing.
#include "MainFormFixture.h"

#include "app/TDemoForm.h"
#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TBackwardLSModel.h"
#include "project/TProjectFile.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platform/QtEventPump.h"
#include "sensors/TAnemometer.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "sensors/TConcentrationSensor.h"
#include "shapes/TEllipse.h"
#include "shapes/TMapSurface.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace vortisan::test;

namespace {

// Clicks through the demonstration window over a real main window and checks the project that its
// script builds. SetUp makes the registry's dialogs current, shows the main window and creates the
// demonstration with shortened waits. The tests press its buttons, mostly through ShowUntil, and
// read the results from the project and, through ObjectsOfKind, from the map's object list. Each
// press of "Show Me" carries out the current step and moves to the next. The window frees itself
// when closed, so Demo is a guarded pointer and TearDown closes it before the main window goes.
class TDemoFormTest : public MainFormFixture
{
protected:
    EventPump& FixturePump() override { return QtPump; }
    void SetUp() override
    {
        // The base set-up runs first, as the lines below work on its main window.
        MainFormFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Dialogs);
        SetCurrentDialogService(&Dialogs);
        Form->resize(1100, 800);
        Form->FormActivate();
        Form->show();
        // The script sends mouse and key events to the main window, so that window must be on the
        // screen before a step runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // No owner is kept here: the window deletes itself after closing, and an owning pointer
        // would delete it a second time.
        Demo = new TDemoForm(*Form);
        // Every wait of the script at a hundredth of its length.
        Demo->TimeScale = 0.01;
    }
    void TearDown() override
    {
        // Demo is null when the test has already closed the window and its deletion has run.
        if (Demo != nullptr)
            Demo->close();
        // Lets the event loop carry out the pending deletion while the main window still exists.
        QTest::qWait(1);
        // Dialogs is a member of this fixture, so the program-wide pointer to it must be cleared
        // before the fixture is destroyed.
        SetCurrentDialogService(nullptr);
        MainFormFixture::TearDown();
    }
    std::string HeadingText() const { return Demo->Heading->text().toStdString(); }
    std::string ShowCaption() const { return Demo->ShowButton->text().toStdString(); }
    TProject& Project() const { return *Form->GetProject(); }
    // Presses "Show Me" until the step is reached, noting the steps that offer Skip.
    void ShowUntil(int step)
    {
        // A failed ASSERT in the body leaves only this function, not the test that called it. The
        // HasFatalFailure check keeps a later call from clicking on after such a failure. If the
        // step is already reached, nothing is pressed.
        while (Demo->Step() != step && !HasFatalFailure()) {
            Demo->ShowButton->click();
            ASSERT_TRUE(Demo->isVisible()) << "the window comes back after each step";
            if (Demo->SkipButton->isEnabled())
                Skippable.push_back(Demo->Step());
        }
    }
    // Kind alone does not settle the type: ellipses and rectangles both carry MapShape, so the
    // cast picks out the wanted class. The pointers are borrowed from the object list and must not
    // be used after their project is replaced.
    template <class T> std::vector<T*> ObjectsOfKind(TKind kind) const
    {
        std::vector<T*> found;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == kind)
                if (auto* typed = dynamic_cast<T*>(object))
                    found.push_back(typed);
        return found;
    }

    QtEventPump QtPump;
    RegistryDialogService Dialogs;
    // Turns null by itself when the window is deleted, which the tests use to see that it has
    // gone.
    QPointer<TDemoForm> Demo;
    // Step numbers in the order they were reached; a step reached twice would appear twice.
    std::vector<int> Skippable;
};

TEST_F(TDemoFormTest, SkipMovesOnWithoutDoingTheStep)
{
    EXPECT_EQ(HeadingText(), "Vortisan Demonstration");
    EXPECT_EQ(ShowCaption(), "Start");
    EXPECT_FALSE(Demo->SkipButton->isEnabled());
    EXPECT_FALSE(Demo->BackButton->isEnabled());
    Demo->ShowButton->click();
    // Read after Start, which begins a new project; a value read earlier could belong to the
    // project it replaced.
    const double scale = Project().MapGrid->GridSpacing;
    ASSERT_TRUE(Demo->SkipButton->isEnabled());
    Demo->SkipButton->click();
    EXPECT_EQ(Demo->Step(), 2);
    EXPECT_EQ(HeadingText(), "Map Origin");
    EXPECT_EQ(ShowCaption(), "Show Me");
    EXPECT_DOUBLE_EQ(Project().MapGrid->GridSpacing, scale) << "nothing was typed";
}

TEST_F(TDemoFormTest, GoingBackFromTheFirstStepOffersStartAgain)
{
    Demo->ShowButton->click();
    ASSERT_EQ(Demo->Step(), 1);
    EXPECT_EQ(HeadingText(), "Grid Scale");
    EXPECT_TRUE(Demo->BackButton->isEnabled());
    EXPECT_TRUE(Demo->isVisible()) << "step 1 has nothing to show";
    // Going back from step 1 leads to the opening page, step 0, where only Start is offered.
    Demo->BackButton->click();
    EXPECT_EQ(Demo->Step(), 0);
    EXPECT_EQ(ShowCaption(), "Start");
    EXPECT_EQ(HeadingText(), "Vortisan Demonstration");
    EXPECT_FALSE(Demo->BackButton->isEnabled());
    EXPECT_FALSE(Demo->SkipButton->isEnabled());
}

// The script runs in two stretches. It halts at step 11 to look at the backward model while the
// demonstration's own settings are in force, then goes on to the rewind at step 13. After that the
// finished project is compared with the values the script entered.
TEST_F(TDemoFormTest, TheScriptBuildsRunsAndRewindsAFirstProject)
{
    int particlesAtRun = 0;
    bool trackingAtRun = true;
    bool ran = false;
    ShowUntil(11);
    auto models = ObjectsOfKind<TBackwardLSModel>(TKind::BackwardLSModel);
    ASSERT_EQ(models.size(), 1u) << "the line sensor over the sources needs the backward model";
    TBackwardLSModel* model = models.front();
    // Copied into locals now, so that the checks after the further steps do not depend on the
    // model still holding these values.
    particlesAtRun = model->ParticleNumber;
    trackingAtRun = model->GetUserTrackingDistance();
    // With the waits shortened the run may be finished or still going at this point, so either
    // state counts as having run.
    ran = Session().Project.SimulationDone || Session().Project.SimulationRunning;
    ShowUntil(13);
    EXPECT_EQ(particlesAtRun, 10000);
    EXPECT_FALSE(trackingAtRun);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Session().Project.SimulationAtRest) << "Rewind returned to editing";
    EXPECT_EQ(ShowCaption(), "Restart");

    TProject& project = Project();
    EXPECT_DOUBLE_EQ(project.MapGrid->GridSpacing, 1.0);
    // The angle is held in radians: pi/4 is 45 degrees.
    EXPECT_NEAR(project.Compass->GetAngle(), std::numbers::pi / 4, 1e-9);
    auto* surface = dynamic_cast<TMapSurface*>(project.MapSurface);
    ASSERT_NE(surface, nullptr);
    EXPECT_DOUBLE_EQ(surface->GetZoInUnits(), 2.5);
    auto anemometers = ObjectsOfKind<TAnemometer>(TKind::StandardAnemometer);
    ASSERT_EQ(anemometers.size(), 1u);
    EXPECT_DOUBLE_EQ(anemometers[0]->GetHeight(), 1.5);
    EXPECT_DOUBLE_EQ(anemometers[0]->GetSpeedInUnits(), 3.8);
    EXPECT_DOUBLE_EQ(anemometers[0]->GetDirectionInUnits(), 270.0);
    ASSERT_NE(project.Atmosphere->SurfaceLayerModel, nullptr);
    EXPECT_DOUBLE_EQ(project.Atmosphere->SurfaceLayerModel->GetMOLength(), -100.0);
    // Both area sources in the seventh key colour.
    auto ellipses = ObjectsOfKind<TEllipse>(TKind::MapShape);
    auto rectangles = ObjectsOfKind<TRectangle>(TKind::MapShape);
    ASSERT_EQ(ellipses.size(), 1u);
    ASSERT_EQ(rectangles.size(), 1u);
    // Indexes count from zero, so the seventh colour is 6.
    EXPECT_EQ(TProjectColor::IndexOfColor(ellipses[0]->GetColor()), 6);
    EXPECT_EQ(TProjectColor::IndexOfColor(rectangles[0]->GetColor()), 6);
    auto lines = ObjectsOfKind<TLaser>(TKind::Laser);
    ASSERT_EQ(lines.size(), 1u);
    TLinePlatform* platform = lines[0]->GetPlatform();
    EXPECT_DOUBLE_EQ(platform->GetStartHeightInUnits(), 1.0);
    EXPECT_DOUBLE_EQ(platform->GetEndHeightInUnits(), 1.0);
    // The sensor hangs on the laser's platform, not on the map by itself, so it is reached through
    // the platform.
    auto* sensor = dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0));
    ASSERT_NE(sensor, nullptr);
    EXPECT_DOUBLE_EQ(sensor->GetDisplayConcentration(0), 7.5);
    // The exact list also shows which steps refuse Skip: 5, 8, 10, 12 and 13 are missing from it.
    EXPECT_EQ(Skippable, (std::vector<int>{1, 2, 3, 4, 6, 7, 9, 11}));
    // The windows of the Help and Tools menus are offered again after the run.
    for (const char* name : {"Automateddemo1", "HelpAboutMenuItem", "AboutOstravel1", "EnvironmentMI",
                             "FilePropertiesMI"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;

    // Restart goes back to the first step; Start then begins with a new project.
    Demo->ShowButton->click();
    // Restart only turns back to the first page: the anemometer is still there, and it is Start
    // that replaces the project.
    EXPECT_EQ(Demo->Step(), 0);
    EXPECT_EQ(ShowCaption(), "Start");
    EXPECT_EQ(ObjectsOfKind<TAnemometer>(TKind::StandardAnemometer).size(), 1u);
    // The answer is queued before the click, because Start asks its question while the click is
    // still being handled.
    Prompts.ScriptAnswer(IDNO); // the built project is not saved
    Demo->ShowButton->click();
    EXPECT_EQ(Demo->Step(), 1);
    EXPECT_TRUE(ObjectsOfKind<TAnemometer>(TKind::StandardAnemometer).empty()) << "a new project";
    EXPECT_TRUE(Form->GetFileName().empty());
}

TEST_F(TDemoFormTest, TheAnemometerStepReusesTheAnemometerOfTheProject)
{
    ShowUntil(6);
    ASSERT_EQ(ObjectsOfKind<TAnemometer>(TKind::StandardAnemometer).size(), 1u);
    // Step 5 places the anemometer. Going back and showing it again must adjust the existing one
    // to 3.8 and not add a second.
    Demo->BackButton->click();
    ASSERT_EQ(Demo->Step(), 5);
    Demo->ShowButton->click();
    auto anemometers = ObjectsOfKind<TAnemometer>(TKind::StandardAnemometer);
    ASSERT_EQ(anemometers.size(), 1u);
    EXPECT_DOUBLE_EQ(anemometers[0]->GetSpeedInUnits(), 3.8);
}

TEST_F(TDemoFormTest, ClosingGivesTheBackwardModelItsSettingsBack)
{
    ShowUntil(11);
    auto models = ObjectsOfKind<TBackwardLSModel>(TKind::BackwardLSModel);
    ASSERT_EQ(models.size(), 1u);
    // The id is kept so that the model can be looked up afresh after closing, without relying on
    // the old pointer.
    const int32_t id = models[0]->ObjectId;
    ASSERT_EQ(models[0]->ParticleNumber, 10000);
    Demo->CloseButton->click();
    // Closing only schedules the deletion; the wait lets it happen, and Demo turns null.
    QTest::qWait(1);
    EXPECT_TRUE(Demo.isNull()) << "the window frees itself";
    auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectById(id));
    ASSERT_NE(model, nullptr);
    // 50000 particles and the user's tracking distance are the settings from before step 10
    // changed them to 10000 and off.
    EXPECT_EQ(model->ParticleNumber, 50000);
    EXPECT_TRUE(model->GetUserTrackingDistance());
}

TEST_F(TDemoFormTest, RunningTheStepTwiceStillGivesBackTheUsersSettings)
{
    ShowUntil(11);
    // The second pass through step 10 finds the model already at 10000. If the demonstration noted
    // that as the user's value, closing would give back 10000 in place of 50000.
    Demo->BackButton->click();
    ASSERT_EQ(Demo->Step(), 10);
    Demo->ShowButton->click();
    ASSERT_EQ(Demo->Step(), 11);
    auto models = ObjectsOfKind<TBackwardLSModel>(TKind::BackwardLSModel);
    ASSERT_EQ(models.size(), 1u);
    const int32_t id = models[0]->ObjectId;
    Demo->CloseButton->click();
    auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectById(id));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->ParticleNumber, 50000) << "not the demonstration's own 10000";
    EXPECT_TRUE(model->GetUserTrackingDistance());
}

TEST_F(TDemoFormTest, ClosingLeavesTheModelOfAnotherProjectAlone)
{
    // A saved copy of the project whose backward model has the same object id but its own particles.
    ShowUntil(10);
    // At step 10 the model exists, but the demonstration has not yet changed its settings.
    auto models = ObjectsOfKind<TBackwardLSModel>(TKind::BackwardLSModel);
    ASSERT_EQ(models.size(), 1u);
    models[0]->SetParticleNumber(20000);
    std::string why;
    ASSERT_TRUE(SaveProjectFile(Project(), PathOf("other.vsx"), &why)) << why;
    // Only the saved copy keeps 20000; the open project goes on with 50000, so the two can be told
    // apart later.
    models[0]->SetParticleNumber(50000);
    const int32_t id = models[0]->ObjectId;
    ShowUntil(13);

    // The demonstration still remembers settings for a model of the former project, and a model
    // with the same id is now loaded. The id alone therefore cannot tell whose model it is.
    Form->OpenProjectFile(PathOf("other.vsx"));
    auto* reopened = dynamic_cast<TBackwardLSModel*>(FindMapObjectById(id));
    ASSERT_NE(reopened, nullptr) << "the other project's model carries the same id";
    Demo->CloseButton->click();
    // 50000 here would mean that the remembered settings had been written into the wrong project.
    EXPECT_EQ(reopened->ParticleNumber, 20000);
}

TEST_F(TDemoFormTest, TheHelpMenuItemOpensTheDemonstration)
{
    // The fixture's own window goes first, so that the one found below can only come from the menu
    // item.
    Demo->close();
    QTest::qWait(1);
    ASSERT_TRUE(Demo.isNull());
    ASSERT_TRUE(Action("Automateddemo1")->isEnabled());
    Trigger("Automateddemo1");
    auto* demo = Form->findChild<TDemoForm*>();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isVisible());
    EXPECT_EQ(demo->objectName().toStdString(), "DemoForm");
    EXPECT_EQ(demo->size(), QSize(350, 161));
    // Handed to the fixture, so that TearDown closes this window too.
    Demo = demo;
}

} // namespace

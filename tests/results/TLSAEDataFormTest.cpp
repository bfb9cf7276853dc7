// The LS algebra summary: its text per tracer for small systems whose kind follows by counting (sources,
// sensors, background), its caption, and the window the engine opens through the dialog service.
#include "app/TUiRegistry.h"
#include "app/UiTestApp.h"
#include "dispersion/LSAlgebraTestDoubles.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/TMapTool.h"
#include "platform/DialogService.h"
#include "project/TProject.h"
#include "project/TracerIndices.h"
#include "results/TLSAEDataForm.h"

#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace vortisan::test {
namespace {

const std::string Indent = "       ";
const std::string Sensitivity =
    "  The relative sensitivity can be assessed from the Sensitivity parameter calculated during the simulation.";

class TLSAEDataFormTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Engine = new TLSAlgebraEngine(Project.get());
        auto inputs = std::make_unique<TLSTestInputs>();
        In = inputs.get();
        In->Background = &Background;
        Engine->SetInputs(std::move(inputs));
    }
    TLSTestSensor& Sensor(const std::string& name, bool unknownMode)
    {
        TLSTestSensor& s = Sensors.emplace_back(std::vector<int>{CH4}, unknownMode);
        s.Name = name;
        In->Sensors.push_back(&s);
        return s;
    }
    std::vector<std::string> Summary()
    {
        Engine->Classify();
        return AlgebraSummaryLines(*Engine);
    }

    TLSAlgebraEngine* Engine = nullptr;
    TLSTestInputs* In = nullptr;
    TLSTestBackground Background{{CH4}};
    std::deque<TLSTestSensor> Sensors;
};

TEST_F(TLSAEDataFormTest, CountsReadAsWordsUpToTenAndAsDigitsAbove)
{
    EXPECT_EQ(CountText(0), "zero");
    EXPECT_EQ(CountText(2), "two");
    EXPECT_EQ(CountText(10), "ten");
    EXPECT_EQ(CountText(11), "11");
    EXPECT_EQ(CountText(12), "12");
}

// The engine's worked case: one area source of unknown rate, an unknown background, sensors at 10, 20
// and 30 s/m that measure and one in Unknown mode. Two unknowns, three equations: overdetermined.
TEST_F(TLSAEDataFormTest, AnOverdeterminedSystemListsItsSourceAndSensorsAndAdvisesWhatMayBeAdded)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    Background.Unknown[CH4] = true;
    Sensor("S10", false);
    Sensor("S20", false);
    Sensor("S30", false);
    Sensor("Predicted", true);
    const std::vector<std::string> expected{
        "Summary for CH4: ",
        " ",
        "1) There is one CH4 source placed on the map:",
        " ",
        Indent + "Field A (unknown emission rate)",
        " ",
        Indent + "In total, there are zero measured and one unknown CH4 sources on the map.",
        " ",
        "2) There are four CH4 concentration sensors present:",
        " ",
        Indent + "S10 (measured concentration)",
        Indent + "S20 (measured concentration)",
        Indent + "S30 (measured concentration)",
        Indent + "Predicted (unknown concentration)",
        " ",
        Indent + "In total, there are three measured and one unknown CH4 concentrations.",
        " ",
        "3) The background CH4 concentration is unknown.",
        " ",
        "4) The system of equations is overderdetermined because there are more measured CH4 concentrations "
        "than unknown emission rates.  The solution will be the best least-squares fit as determined using SVD."
        "  The solution may be sensitive to the geometric arrangement of the source and sensors." +
            Sensitivity,
        " ",
        "5) An arbitrary number of unknown CH4 concentrations and measured CH4 sources can be added to the map.",
        " ",
    };
    EXPECT_EQ(Summary(), expected);
    EXPECT_EQ(AlgebraSummaryCaption(*Engine), "Algebra Summary - System Overdetermined");
}

// Two unknown area sources, a grouped pair of point sources and one of no group (both unknown), an unknown
// background and one measuring sensor: 2 + 2 + 1 unknowns against one equation, so 4 more sensors.
TEST_F(TLSAEDataFormTest, AnUnderdeterminedSystemSaysHowManySensorsAreMissingAndListsAGroupOnce)
{
    TLSTestSource a("A", true, {CH4}), b("B", true, {CH4});
    TLSTestSource member1("P1", true, {CH4}, 1), member2("P2", true, {CH4}, 1), lone("P3", true, {CH4});
    In->AreaSources = {&a, &b};
    In->PointSources = {&member1, &lone, &member2};
    Background.Unknown[CH4] = true;
    Sensor("S", false);
    const std::vector<std::string> lines = Summary();
    const std::vector<std::string> sources(lines.begin() + 2, lines.begin() + 10);
    EXPECT_EQ(sources, (std::vector<std::string>{
                           "1) There are four CH4 sources placed on the map:",
                           " ",
                           Indent + "A (unknown emission rate)",
                           Indent + "B (unknown emission rate)",
                           Indent + "P3 (unknown emission rate)",
                           Indent + "Group 1 (unknown emission rate)",
                           " ",
                           Indent + "In total, there are zero measured and four unknown CH4 sources on the map.",
                       }));
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "4) The system of equations is underdetermined and cannot be solved.",
                        " ",
                        "To complete the simulation, at least four more measured concentration sensors must be "
                        "added to the map.",
                        " ",
                    }));
    EXPECT_EQ(AlgebraSummaryCaption(*Engine), "Algebra Summary - System Underdetermined");
}

// No source, no sensor, a measured background: nothing to solve, and no note since nothing is measured.
TEST_F(TLSAEDataFormTest, ATracerWithNothingOnTheMapStillGetsItsWholeBlock)
{
    EXPECT_EQ(Summary(), (std::vector<std::string>{
                             "Summary for CH4: ",
                             " ",
                             "1) At present, there are no CH4 sources placed on the map.",
                             " ",
                             "2) There are no CH4 concentration sensors present.",
                             " ",
                             "3) The background CH4 concentration is measured.",
                             " ",
                             "4) The existing system requires no solution.",
                             " ",
                             " ",
                         }));
    EXPECT_EQ(AlgebraSummaryCaption(*Engine), "Algebra Summary - No Solution Possible");
}

// One measuring sensor, one unknown source, a measured background: unique, singular forms throughout.
// A second measured tracer takes the suffix off the caption and follows in tracer order.
TEST_F(TLSAEDataFormTest, AUniqueSystemUsesTheSingularAndTwoTracersLeaveTheCaptionPlain)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    Sensor("S", false);
    std::vector<std::string> lines = Summary();
    EXPECT_EQ(lines[lines.size() - 4],
              "4) The system of equations has a unique solution.  The solution may be sensitive to the geometric "
              "arrangement of the source and sensor." +
                  Sensitivity);
    EXPECT_EQ(AlgebraSummaryCaption(*Engine), "Algebra Summary - Unique Solution");

    Background.Measures[0] = true;
    lines = Summary();
    EXPECT_EQ(lines[0], "Summary for Tracer: ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Summary for CH4: ")), 1);
    EXPECT_EQ(AlgebraSummaryCaption(*Engine), "Algebra Summary");
}

// After a step whose solution the engine refused, section 4 says why in the engine's words; a system that
// the counts call unique but whose unknowns the data cannot tell apart says what to change, not that
// "zero more" sensors are missing. Totals of one measured thing take "is".
TEST_F(TLSAEDataFormTest, ASolutionTheLastStepRefusedIsExplainedInSectionFour)
{
    TLSTestSource seen("Field A", true, {CH4});
    TLSTestSource unseen("Field B", true, {CH4});
    In->AreaSources = {&seen, &unseen};
    for (const char* name : {"S1", "S2"}) {
        TLSTestSensor& s = Sensor(name, false);
        s.Records[0].Area = {Flat(10.0), Flat(0.0)};
    }
    Sensors[1].Records[0].Area[0] = Flat(20.0);
    Engine->Classify();
    Engine->Calculate(0.0f);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    std::vector<std::string> lines = AlgebraSummaryLines(*Engine);
    EXPECT_EQ(lines[lines.size() - 4],
              "4) The system of equations has a unique solution.  The last step found no solution, because Field B "
              "was not intercepted by any CH4 sensors.  The solution may be sensitive to the geometric arrangement "
              "of the sources and sensors." +
                  Sensitivity);

    // One source and an unknown background seen by two sensors at one place: two unknowns, two equations,
    // but only their sum is fixed.
    In->AreaSources = {&seen};
    Background.Unknown[CH4] = true;
    for (TLSTestSensor& s : Sensors)
        s.Records[0].Area = {Flat(10.0)};
    Sensors[1].Measured[CH4] = 1.0;
    Engine->Classify();
    Engine->Calculate(0.0f);
    ASSERT_EQ(Engine->GetSystemState(CH4), LSSystemState::Underdetermined);
    lines = AlgebraSummaryLines(*Engine);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(
        tail,
        (std::vector<std::string>{
            "4) The system of equations is underdetermined and cannot be solved.  The last step found no "
            "solution, because Field A and the background CH4 concentration cannot be told apart by the CH4 sensors.",
            " ",
            "To complete the simulation, a measured CH4 concentration sensor must be moved or added to "
            "the map so that the sensors see each unknown differently.",
            " ",
        }));
    EXPECT_EQ(lines[6], Indent + "In total, there are zero measured and one unknown CH4 sources on the map.");
    Sensors.pop_back();
    In->Sensors.pop_back();
    lines = Summary();
    EXPECT_EQ(lines[12], Indent + "In total, there is one measured and zero unknown CH4 concentrations.");
}

TEST_F(TLSAEDataFormTest, TheEngineOpensTheSummaryWindowWithTheReport)
{
    EnsureApp();
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    SetCurrentDialogService(&service);
    Project->MapTool = ToolCode(TMapTool::Pointer);
    std::string caption;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TLSAEDataForm*>(QApplication::activeModalWidget());
        if (form == nullptr)
            return;
        caption = form->windowTitle().toStdString();
        text = form->RichEdit->toPlainText();
        EXPECT_TRUE(form->RichEdit->isReadOnly());
        form->close();
    });
    Engine->Classify();
    Engine->ShowPropertiesDialog(false);
    SetCurrentDialogService(nullptr);
    EXPECT_EQ(caption, "Algebra Summary - No Solution Possible");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Summary for CH4: \n \n1) At present, there are no CH4 sources")));
}

class TLSAEDataFormScreenTest : public TLSAEDataFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        EnsureApp();
        TLSAEDataFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the summary of an overdetermined
// system with an unknown background.
TEST_F(TLSAEDataFormScreenTest, DISABLED_TheAlgebraSummaryOnScreen)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    Background.Unknown[CH4] = true;
    Sensor("Upwind", false);
    Sensor("Downwind 1", false);
    Sensor("Downwind 2", false);
    Sensor("Predicted", true);
    Engine->Classify();
    TLSAEDataForm form(nullptr, Engine);
    HoldOnScreen(&form);
}

} // namespace
} // namespace vortisan::test

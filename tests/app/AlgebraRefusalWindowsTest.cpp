// Where the LS algebra refuses a tracer's solution, the three windows that speak of it say the same reason,
// naming the objects: the engine's information panel, the project status window and the algebra summary,
// each within its own lines. One case for each reason the engine can refuse for, and a reading the fit
// leaves far off, shown through the program's event loop.
#include "ToolWindowFixtures.h"

#include "app/TProjectStatusForm.h"
#include "controls/TInfoPanel.h"
#include "dispersion/LSAlgebraTestDoubles.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "project/TracerIndices.h"
#include "results/TLSAEDataForm.h"

#include <QListWidget>
#include <QTextEdit>

#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>

using namespace vortisan::test;

namespace {

// The objects of one case: two area sources, an unknown point source and the sensors the case makes.
struct TRefusalScene
{
    TLSTestSource FieldA{"Field A", true, {CH4}};
    TLSTestSource FieldB{"Field B", true, {CH4}};
    TLSTestBackground Background{{CH4}};
    std::deque<TLSTestSensor> Sensors;
    TLSTestInputs* In = nullptr;

    // A measuring sensor "Mast n" with these area-source ratios (the wind speed is 1 m/s).
    TLSTestSensor& Sensor(double concentration, std::vector<double> ratios)
    {
        TLSTestSensor& s = Sensors.emplace_back(std::vector<int>{CH4}, false);
        s.Name = "Mast " + std::to_string(Sensors.size());
        s.Measured[CH4] = concentration;
        for (double r : ratios)
            s.Records[0].Area.push_back(Flat(r));
        In->Sensors.push_back(&s);
        return s;
    }
};

struct TRefusalCase
{
    const char* Name;
    std::function<void(TRefusalScene&)> Build;
    // What the panel shows, the status window's warning and what section 4 of the summary says.
    std::string Panel;
    std::string Status;
    std::string Summary;
};

class AlgebraRefusalWindowsTest : public ToolWindowFixture, public ::testing::WithParamInterface<TRefusalCase>
{
protected:
    void SetUp() override
    {
        if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr)
            EnsureScreenApp();
        ToolWindowFixture::SetUp();
        Engine = new TLSAlgebraEngine(&Project());
        auto inputs = std::make_unique<TLSTestInputs>();
        Scene.In = inputs.get();
        Scene.In->Background = &Scene.Background;
        Engine->SetInputs(std::move(inputs));
    }
    void TearDown() override
    {
        if (Summary != nullptr)
            Summary->close();
        Summary.reset();
        Form->StatusForm()->ShowStatus(false);
        Session().Project.StepCompleted = false;
        ToolWindowFixture::TearDown();
    }
    // The case's objects, a step whose last pass has run, and the three windows open on the engine.
    void ShowWindows(const TRefusalCase& c)
    {
        c.Build(Scene);
        Engine->Classify();
        Engine->Calculate(0.0f);
        Session().Project.StepCompleted = true;
        Engine->ShowInInfoPanel(TPoint{300, 200});
        Form->StatusForm()->ShowStatus(true);
        Summary = std::make_unique<TLSAEDataForm>(Form.get(), Engine);
        Summary->show();
        Settle();
    }
    std::vector<std::string> PanelLines() const
    {
        const auto* panel = Form->findChild<TInfoPanel*>(QStringLiteral("InfoPanel"));
        std::vector<std::string> lines;
        for (int i = 0; panel != nullptr && i < panel->LineCount(); ++i)
            lines.push_back(panel->LineText(i).toStdString());
        return lines;
    }
    std::vector<std::string> StatusLines() const
    {
        const auto* list = Form->StatusForm()->findChild<QListWidget*>(QStringLiteral("StatusLB"));
        std::vector<std::string> lines;
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            lines.push_back(list->item(i)->data(TProjectStatusForm::PrefixedTextRole).toString().toStdString());
        return lines;
    }
    std::string SummaryText() const { return Summary->RichEdit->toPlainText().toStdString(); }

    TLSAlgebraEngine* Engine = nullptr;
    TRefusalScene Scene;
    std::unique_ptr<TLSAEDataForm> Summary;
};

bool RefusalLinesHold(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_P(AlgebraRefusalWindowsTest, ThePanelTheStatusWindowAndTheSummarySayWhy)
{
    const TRefusalCase& c = GetParam();
    ShowWindows(c);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    const std::vector<std::string> panel = PanelLines();
    EXPECT_TRUE(RefusalLinesHold(panel, "     " + c.Panel)) << ::testing::PrintToString(panel);
    const std::vector<std::string> status = StatusLines();
    EXPECT_TRUE(RefusalLinesHold(status, "Warning: " + c.Status)) << ::testing::PrintToString(status);
    EXPECT_NE(SummaryText().find(c.Summary), std::string::npos) << SummaryText();
    EXPECT_EQ(SummaryText().find("at least zero"), std::string::npos);
    if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr) {
        // Side by side for a look on the display the session has.
        Form->setGeometry(0, 0, 760, 600);
        Form->StatusForm()->move(770, 0);
        Summary->setGeometry(770, 330, 620, 520);
        HoldOnScreen();
    }
}

// A fit that explains a reading badly is no refusal: the solution stands, and the three windows name the
// reading and its misfit. The site of a new project: the background given as 0, an upwind mast reading
// 1200 ug/m^3 that sees nothing of Field A and a downwind one reading 1390 with a ratio of 10 s/m. The fit,
// Q = 1.39e-7 from the downwind mast alone, leaves the upwind reading 1.2e-6 kg/m^3 = 1200 ug/m^3 above it,
// where only the reading's own 3 % (36 ug/m^3) can explain a difference (the engine's test has the rest).
TEST_F(AlgebraRefusalWindowsTest, AReadingTheFitLeavesFarOffIsNamedInEveryWindow)
{
    ShowWindows(TRefusalCase{"ReadingFarOffTheFit",
                             [](TRefusalScene& s) {
                                 s.In->AreaSources = {&s.FieldA};
                                 s.Sensor(1.2e-6, {0}).Name = "Upwind";
                                 s.Sensor(1.39e-6, {10}).Name = "Downwind";
                             },
                             "", "", ""});
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    const std::string misfit = "Upwind reads 1.20e3 ug/m^3 above the fit, far outside the models' scatter";
    const std::string cause = "the given background or that sensor does not fit";
    const std::vector<std::string> panel = PanelLines();
    EXPECT_TRUE(RefusalLinesHold(panel, "     " + misfit)) << ::testing::PrintToString(panel);
    EXPECT_TRUE(RefusalLinesHold(panel, "     The given background or that sensor does not fit"));
    const std::vector<std::string> status = StatusLines();
    EXPECT_TRUE(RefusalLinesHold(
        status, "Warning: CH4 system is over-determined; least-squares solution; " + misfit + ": " + cause + "."))
        << ::testing::PrintToString(status);
    EXPECT_NE(SummaryText().find("SVD.  After the last step, " + misfit + ": " + cause + "."), std::string::npos)
        << SummaryText();
    if (std::getenv("VORTISAN_SCREEN_HOLD") != nullptr) {
        Form->setGeometry(0, 0, 760, 600);
        Form->StatusForm()->move(770, 0);
        Summary->setGeometry(770, 330, 620, 520);
        HoldOnScreen();
    }
}

const std::string UniqueButRefused =
    "4) The system of equations has a unique solution.  The last step found no solution, "
    "because ";

INSTANTIATE_TEST_SUITE_P(
    EveryReason, AlgebraRefusalWindowsTest,
    ::testing::Values(
        // Field B lies where no touchdown of either mast lands.
        TRefusalCase{"AnUnknownNoSensorSees",
                     [](TRefusalScene& s) {
                         s.In->AreaSources = {&s.FieldA, &s.FieldB};
                         s.Sensor(1e-5, {10, 0});
                         s.Sensor(2e-5, {20, 0});
                     },
                     "Field B was not intercepted by any CH4 sensors",
                     "CH4 solution is inconsistent; Field B was not intercepted by any CH4 sensors.",
                     UniqueButRefused + "Field B was not intercepted by any CH4 sensors."},
        // Two masts at one place see Field A and the unknown background in the same proportions.
        TRefusalCase{
            "UnknownsTheSensorsCannotTellApart",
            [](TRefusalScene& s) {
                s.In->AreaSources = {&s.FieldA};
                s.Background.Unknown[CH4] = true;
                s.Sensor(1e-5, {10});
                s.Sensor(1.1e-5, {10});
            },
            "Field A and the background CH4 concentration cannot be told apart by the CH4 sensors",
            "CH4 system is under-determined; Field A and the background CH4 concentration cannot be told apart by "
            "the CH4 sensors.",
            "4) The system of equations is underdetermined and cannot be solved.  The last step found no "
            "solution, because Field A and the background CH4 concentration cannot be told apart by the CH4 sensors."},
        // The mast's ratio table was made before Field B (of given rate) joined.
        TRefusalCase{"ARatioTableWithoutTheSource",
                     [](TRefusalScene& s) {
                         s.FieldB.Unknown = false;
                         s.In->AreaSources = {&s.FieldA, &s.FieldB};
                         s.Sensor(1e-5, {10});
                     },
                     "Mast 1 holds no LS model results for Field B",
                     "CH4 solution is inconsistent; Mast 1 holds no LS model results for Field B.",
                     UniqueButRefused + "Mast 1 holds no LS model results for Field B."},
        TRefusalCase{"AMeasuringSensorWithoutAMeasuringPoint",
                     [](TRefusalScene& s) {
                         s.In->AreaSources = {&s.FieldA};
                         s.Sensor(1e-5, {10}).Records.clear();
                     },
                     "Mast 1 has no measuring point", "CH4 solution is inconsistent; Mast 1 has no measuring point.",
                     UniqueButRefused + "Mast 1 has no measuring point."},
        TRefusalCase{"AConcentrationThatIsNotANumber",
                     [](TRefusalScene& s) {
                         s.In->AreaSources = {&s.FieldA};
                         s.Sensor(std::numeric_limits<double>::quiet_NaN(), {10});
                     },
                     "Algebra Engine: Mast 1 gives a CH4 concentration that is not a number; no solution.",
                     "CH4 solution is inconsistent; Mast 1 gives a CH4 concentration that is not a number.",
                     UniqueButRefused + "Mast 1 gives a CH4 concentration that is not a number."},
        // A calm at the mast's height: its area-source ratios per wind speed have no finite value.
        TRefusalCase{"NoWindAtTheSensor",
                     [](TRefusalScene& s) {
                         s.In->WindSpeed = 0.0;
                         s.In->AreaSources = {&s.FieldA};
                         s.Sensor(1e-5, {10});
                     },
                     "Algebra Engine: the wind speed at Mast 1 is not above zero; no solution.",
                     "CH4 solution is inconsistent; the wind speed at Mast 1 is not above zero.",
                     UniqueButRefused + "the wind speed at Mast 1 is not above zero."},
        // Two unknown fields and one mast, beside a tracer that can be solved: the error of a project whose
        // every system is under-determined gives way to a warning of the one that is.
        TRefusalCase{"TooFewMeasuredConcentrations",
                     [](TRefusalScene& s) {
                         s.Background.Measures[0] = true;
                         s.In->AreaSources = {&s.FieldA, &s.FieldB};
                         s.Sensor(1e-5, {10, 20});
                     },
                     "System state: Underdetermined", "CH4 system is under-determined; no solution calculated.",
                     "4) The system of equations is underdetermined and cannot be solved."}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace

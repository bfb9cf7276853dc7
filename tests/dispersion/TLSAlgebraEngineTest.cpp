// The LS algebra engine on small systems worked out by hand: classification with error and warning 59,
// the solved rates and backgrounds, group spreads, predictions for sensors in Unknown mode, point-source
// groups, the cases that leave a tracer inconsistent, the information-panel lines, the channels and the
// engine's record. Tracer 1 (CH4) throughout; the wind speed is 2 m/s unless a test says otherwise, so an
// area-source ratio table holds 2 x the coefficient in s/m.
#include "dispersion/LSAlgebraSolver.h"
#include "dispersion/LSAlgebraTestDoubles.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

namespace vortisan::test {
namespace {

constexpr double U = 2.0;

class TLSAlgebraEngineTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Engine = new TLSAlgebraEngine(Project.get());
        auto inputs = std::make_unique<TLSTestInputs>();
        In = inputs.get();
        In->Background = &Background;
        In->WindSpeed = U;
        Engine->SetInputs(std::move(inputs));
    }
    // A measuring sensor whose record 0 has these area-source coefficients (s/m, times U in the table).
    TLSTestSensor& MeasuringSensor(double concentration, std::vector<double> areaCoefficients,
                                   std::vector<double> pointRatios = {})
    {
        auto& s = Sensors.emplace_back(std::vector<int>{CH4}, false);
        s.Name = "Sensor " + std::to_string(Sensors.size());
        s.Measured[CH4] = concentration;
        for (double a : areaCoefficients)
            s.Records[0].Area.push_back(Flat(a * U));
        for (double p : pointRatios)
            s.Records[0].Point.push_back(Flat(p));
        return s;
    }
    void Run()
    {
        for (TLSTestSensor& s : Sensors)
            In->Sensors.push_back(&s);
        Engine->Classify();
        Engine->Calculate(0.0f);
    }
    static std::vector<std::string> Texts(const TStringList& list)
    {
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }
    std::vector<std::string> Summary(bool completed = true)
    {
        Session().Project.StepCompleted = completed;
        TStringList list;
        Engine->WriteSummary(list);
        return Texts(list);
    }
    // The engine's error lines, or its warning lines.
    std::vector<std::string> Messages(bool errors)
    {
        TStringList list;
        if (errors)
            Engine->AppendErrorMessages(list);
        else
            Engine->AppendWarningMessages(list);
        return Texts(list);
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& text)
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    TLSAlgebraEngine* Engine = nullptr;
    TLSTestInputs* In = nullptr;
    TLSTestBackground Background{{CH4}};
    std::deque<TLSTestSensor> Sensors;
};

// Coefficients 10, 20, 30 s/m for one unknown area source and an unknown background, exact data
// C = 10 Q + B with Q = 1e-6 kg m^-2 s^-1, B = 2e-6 kg/m^3: 1.2e-5, 2.2e-5, 3.2e-5. All groups alike, so
// every deviation is 0. Condition number from A^T A = [[1400, 60], [60, 3]] (trace 1403, det 600):
// sqrt(l1/l2) with l = (1403 -+ sqrt(1403^2 - 2400)) / 2, l1 = 1402.57221, l2 = 0.427785: sqrt(3278.71) = 57.25977.
// A sensor in Unknown mode with coefficient 25 s/m is predicted at 25e-6 + 2e-6 = 2.7e-5.
TEST_F(TLSAlgebraEngineTest, SolvesAnAreaSourceAndTheBackgroundAndPredictsTheUnknownModeSensor)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    Background.Unknown[CH4] = true;
    MeasuringSensor(1.2e-5, {10});
    MeasuringSensor(2.2e-5, {20});
    MeasuringSensor(3.2e-5, {30});
    auto& predicted = Sensors.emplace_back(std::vector<int>{CH4}, true, 2);
    predicted.Records[0].Area = {Flat(25 * U)};
    predicted.Records[1].Area = {Flat(5 * U)};
    predicted.Records[1].Height = 4.0;
    Run();

    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Overdetermined);
    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_TRUE(Engine->HasSolution(CH4));
    EXPECT_TRUE(Engine->Valid);
    EXPECT_NEAR(area.Rate[CH4], 1e-6, 1e-18);
    EXPECT_EQ(area.StdDev[CH4], 0.0);
    EXPECT_TRUE(area.Valid[CH4]);
    EXPECT_TRUE(area.Detected[CH4]);
    EXPECT_NEAR(Background.Concentration[CH4], 2e-6, 1e-17);
    EXPECT_EQ(Background.Deviation[CH4], 0.0);
    EXPECT_GT(Background.DataChanges, 0);
    EXPECT_NEAR(predicted.Records[0].Concentration[CH4], 2.7e-5, 1e-17);
    EXPECT_NEAR(predicted.Records[1].Concentration[CH4], 7e-6, 1e-17);
    EXPECT_EQ(predicted.Records[0].Deviation[CH4], 0.0);
    EXPECT_TRUE(predicted.Records[0].Calculated);
    EXPECT_GT(predicted.Refreshes, 0);
    EXPECT_NEAR(Engine->Tracers[CH4].MeanSystemCondition, 57.25977, 1e-4);
    EXPECT_NEAR(Engine->Tracers[CH4].MeanCondition, 57.25977, 1e-4);
    EXPECT_NEAR(Engine->Tracers[CH4].ConditionDeviation, 0.0, 1e-9);
    EXPECT_NEAR(Engine->Tracers[CH4].Sensitivity, std::log10(57.25977), 1e-6);
    // Over-determined with a source emitting: warning 59. The exact data leave no reading off the fit.
    EXPECT_TRUE(Engine->WarningCodes.Has(TLSAlgebraEngine::SystemWarning));
    EXPECT_EQ(Engine->Tracers[CH4].Misfit, "");
}

// The site of a new project: the background "Measured, 0 ug/m^3" (given, 0), an unknown area source between
// an upwind mast that sees none of it, reading 1200 ug/m^3 (1.2e-6 kg/m^3), and a downwind mast reading
// 1390 ug/m^3 with coefficients 8 and 12 s/m in alternate groups (mean 10). Two readings, one unknown:
// over-determined. Least squares: Q = (0 x 1.2e-6 + 10 x 1.39e-6) / (0^2 + 10^2) = 1.39e-7 kg m^-2 s^-1,
// 7.3 times the (1.39e-6 - 1.2e-6) / 10 = 1.9e-8 that a background of 1200 gives. The residuals b - A Q:
// upwind 1.2e-6 - 0 Q = 1.2e-6 kg/m^3, 1200 ug/m^3 ("1.20e3"); downwind 1.39e-6 - 10 x 1.39e-7 = 0.
// Upwind's ten group residuals are all 1.2e-6 (its ratios are 0): only its reading bounds the scatter,
// score 1.2e-6 / (0.01 x 1.2e-6) = 100, far above 3. The rate stands; the panel, the status window and
// the step's log say which reading the fit leaves off and by how much. With the background Unknown two
// unknowns meet two readings: unique, Q = 1.9e-8, B = 1.2e-6, and nothing is left off.
TEST_F(TLSAlgebraEngineTest, AFitThatLeavesAReadingFarOffSaysSoAndASolvedBackgroundLeavesNone)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    MeasuringSensor(1.2e-6, {0}).Name = "Upwind";
    TLSTestSensor& downwind = MeasuringSensor(1.39e-6, {});
    downwind.Name = "Downwind";
    TGroupValues ratios;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        ratios[static_cast<size_t>(g)] = (g % 2 == 0 ? 8.0 : 12.0) * U;
    downwind.Records[0].Area = {ratios};
    Run();

    ASSERT_EQ(Engine->GetSystemState(CH4), LSSystemState::Overdetermined);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_TRUE(Engine->Valid);
    EXPECT_NEAR(area.Rate[CH4], 1.39e-7, 1e-19);
    const std::string misfit = "Upwind reads 1.20e3 ug/m^3 above the fit, far outside the models' scatter";
    const std::string cause = "the given background or that sensor does not fit";
    EXPECT_EQ(Engine->Tracers[CH4].Misfit, misfit);
    EXPECT_EQ(Engine->Tracers[CH4].MisfitCause, cause);
    const auto lines = Summary();
    EXPECT_TRUE(Contains(lines, "     " + misfit)) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "     The given background or that sensor does not fit"));
    const std::string line = "CH4 system is over-determined; least-squares solution; " + misfit + ": " + cause + ".";
    EXPECT_EQ(Messages(false), std::vector<std::string>{line});
    EXPECT_TRUE(Engine->WarningCodes.Has(TLSAlgebraEngine::SystemWarning));
    EXPECT_EQ(View.Log, std::vector<std::string>{"Algebra Engine: " + line});
    EXPECT_EQ(Engine->NoResultsReason(), "");

    Background.Unknown[CH4] = true;
    View.Log.clear();
    Engine->Classify();
    Engine->Calculate(0.0f);
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(area.Rate[CH4], 1.9e-8, 1e-19);
    EXPECT_NEAR(Background.Concentration[CH4], 1.2e-6, 1e-18);
    EXPECT_EQ(Engine->Tracers[CH4].Misfit, "");
    EXPECT_EQ(Messages(false), std::vector<std::string>{"CH4 solution is unique but may be sensitive to input data."});
    EXPECT_TRUE(View.Log.empty());
}

// One sensor, one unknown area source, a known background of 0: C = 1e-5 and coefficients 8 s/m in five
// groups and 12 s/m in the other five. The mean system has 10 s/m: Q = 1e-6. The groups give 1.25e-6
// and 0.833333e-6; about Q: sqrt((5 (2.5e-7)^2 + 5 (1.666667e-7)^2) / 9) = sqrt(4.513889e-13 / 9)
// = 2.239516e-7, confidence interval 0.75 of it = 1.679637e-7. Each group's system has one column:
// condition 1, mean 1, deviation 0, sensitivity 0. The sensor in Unknown mode with the same table is
// predicted at 1e-5 in every group, so its deviation is 0.
TEST_F(TLSAlgebraEngineTest, GroupSolutionsGiveTheRateSpreadAndPredictionsPerGroup)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    TGroupValues split;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        split[static_cast<size_t>(g)] = (g < 5 ? 8.0 : 12.0) * U;
    auto& measuring = MeasuringSensor(1e-5, {});
    measuring.Records[0].Area = {split};
    auto& predicted = Sensors.emplace_back(std::vector<int>{CH4}, true);
    predicted.Records[0].Area = {split};
    Run();

    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(area.Rate[CH4], 1e-6, 1e-18);
    EXPECT_NEAR(area.Groups[0], 1.25e-6, 1e-18);
    EXPECT_NEAR(area.Groups[9], 0.8333333e-6, 1e-13);
    EXPECT_NEAR(area.StdDev[CH4], 2.239516e-7, 1e-12);
    EXPECT_NEAR(ConfidenceInterval(area.StdDev[CH4]), 1.679637e-7, 1e-12);
    EXPECT_NEAR(predicted.Records[0].Concentration[CH4], 1e-5, 1e-18);
    EXPECT_EQ(predicted.Records[0].Deviation[CH4], 0.0);
    EXPECT_DOUBLE_EQ(Engine->Tracers[CH4].MeanCondition, 1.0);
    EXPECT_EQ(Engine->Tracers[CH4].ConditionDeviation, 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].Sensitivity, 0.0);
    // Unique with a single sensor raises no warning.
    EXPECT_FALSE(Engine->WarningCodes.Has(TLSAlgebraEngine::SystemWarning));
}

// Two sources of point-source group 3 with ratios 2 and 3 s/m^3 form one column of 5; a known point
// source of 1 kg/s with ratio 4 is taken off the data: C = 14 gives 5 x = 14 - 4, x = 2 kg/s, which every
// member receives.
TEST_F(TLSAlgebraEngineTest, AGroupIsOneUnknownWhoseRateEveryMemberShares)
{
    TLSTestSource a("Stack A", true, {CH4}, 3);
    TLSTestSource b("Stack B", true, {CH4}, 3);
    TLSTestSource known("Vent", false, {CH4});
    known.Rate[CH4] = 1.0;
    In->PointSources = {&a, &known, &b};
    MeasuringSensor(14.0, {}, {2.0, 4.0, 3.0});
    Run();

    const auto& counts = Engine->GetCounts(CH4);
    EXPECT_EQ(counts.UnknownPointSources, 1);
    EXPECT_EQ(counts.KnownPointSources, 1);
    EXPECT_EQ(counts.UnknownRates, 1);
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(a.Rate[CH4], 2.0, 1e-14);
    EXPECT_NEAR(b.Rate[CH4], 2.0, 1e-14);
    EXPECT_TRUE(a.Valid[CH4] && b.Valid[CH4]);
    EXPECT_EQ(known.Rate[CH4], 1.0);
    EXPECT_EQ(known.Groups[4], 1.0);
    EXPECT_TRUE(In->GroupDetected.at({3, CH4}));
}

// With an unknown background alone the condition number, its mean and the sensitivity are 0.
TEST_F(TLSAlgebraEngineTest, OnlyTheBackgroundUnknownGivesConditionZero)
{
    Background.Unknown[CH4] = true;
    MeasuringSensor(5e-6, {});
    Run();
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(Background.Concentration[CH4], 5e-6, 1e-20);
    EXPECT_EQ(Engine->Tracers[CH4].MeanSystemCondition, 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].MeanCondition, 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].Sensitivity, 0.0);
}

// A source no touchdown reaches: the tracer is inconsistent, the rates are cleared and the seen source's
// too, the unseen one is not detected, and the background keeps its solved value 2e-6.
TEST_F(TLSAlgebraEngineTest, AnUnknownNoSensorInterceptsLeavesTheTracerInconsistentButKeepsTheBackground)
{
    TLSTestSource seen("Field A", true, {CH4});
    TLSTestSource unseen("Field B", true, {CH4});
    In->AreaSources = {&seen, &unseen};
    Background.Unknown[CH4] = true;
    MeasuringSensor(1.2e-5, {10, 0});
    MeasuringSensor(2.2e-5, {20, 0});
    MeasuringSensor(3.2e-5, {30, 0});
    MeasuringSensor(4.2e-5, {40, 0});
    Run();

    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_TRUE(Engine->HasSolution(CH4));
    EXPECT_FALSE(Engine->Valid);
    EXPECT_EQ(seen.Rate[CH4], 0.0);
    EXPECT_FALSE(seen.Valid[CH4]);
    EXPECT_TRUE(seen.Detected[CH4]);
    EXPECT_FALSE(unseen.Detected[CH4]);
    EXPECT_NEAR(Background.Concentration[CH4], 2e-6, 1e-17);
    EXPECT_EQ(Engine->Tracers[CH4].MeanCondition, -9999.0);
    const auto lines = Summary();
    EXPECT_TRUE(Contains(lines, "     Solution is inconsistent"));
    EXPECT_TRUE(Contains(lines, "     Field B was not intercepted by any CH4 sensors"));
    EXPECT_TRUE(Engine->DetectionChecked(CH4));
    // The status window's line and the step's say the same.
    const std::string said = "CH4 solution is inconsistent; Field B was not intercepted by any CH4 sensors.";
    EXPECT_EQ(Messages(false), std::vector<std::string>{said});
    EXPECT_EQ(Engine->NoResultsReason(), said);
    // The channel reads "Inconsistent" whatever the system state.
    EXPECT_EQ(Engine->GetChannelText(Engine->GetDataBus().GetChannel(2 * CH4), nullptr), "Inconsistent");
}

// Two sensors at one place have the same coefficient 10 s/m and measure 1.2e-5 and 1.25e-5 kg/m^3: with
// an unknown source and an unknown background the columns (10, 10) and (1, 1) are proportional, so the
// system has rank 1 though it counts two equations for two unknowns; only 10 Q + B is determined.
// Rounding leaves a second singular value of about 1e-17 of the first, which carries no information
// (it used to give "solved" with condition 1.3e17 and a rate of -3.2e8). The tracer is under-determined:
// nothing is solved, no background is made up, the panel and the warning say so, and the run goes on
// (no error): the next step's data may tell the unknowns apart.
TEST_F(TLSAlgebraEngineTest, TwoSensorsThatSeeTheSameAreUnderdeterminedNotSolved)
{
    TLSTestSource area("Field A", true, {CH4});
    In->AreaSources = {&area};
    Background.Unknown[CH4] = true;
    MeasuringSensor(1.2e-5, {10});
    MeasuringSensor(1.25e-5, {10});
    Run();

    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Underdetermined);
    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_FALSE(Engine->HasSolution(CH4));
    EXPECT_FALSE(Engine->Valid);
    EXPECT_EQ(area.Rate[CH4], 0.0);
    EXPECT_FALSE(area.Valid[CH4]);
    EXPECT_EQ(Background.Concentration[CH4], 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].MeanSystemCondition, -9999.0);
    EXPECT_EQ(Engine->GetChannelText(Engine->GetDataBus().GetChannel(2 * CH4), nullptr), "Inconsistent");
    // The panel, the status window and the step say why, naming the unknowns the sensors cannot tell apart.
    const std::string why = "Field A and the background CH4 concentration cannot be told apart by the CH4 sensors";
    const auto lines = Summary();
    EXPECT_TRUE(Contains(lines, "     System state: Underdetermined"));
    EXPECT_FALSE(Contains(lines, "     Solution is inconsistent"));
    EXPECT_TRUE(Contains(lines, "     " + why));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Condition number"), std::string::npos) << line;
    EXPECT_TRUE(Messages(true).empty());
    EXPECT_EQ(Messages(false), std::vector<std::string>{"CH4 system is under-determined; " + why + "."});
    EXPECT_EQ(Engine->NoResultsReason(), "CH4 system is under-determined; " + why + ".");

    // Once the second sensor sees the source differently (30 s/m), the same two sensors give the unique
    // solution: Q = (3.2e-5 - 1.2e-5)/20 = 1e-6, B = 2e-6.
    Sensors[1].Records[0].Area = {Flat(30 * U)};
    Sensors[1].Measured[CH4] = 3.2e-5;
    Engine->Calculate(0.0f);
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(area.Rate[CH4], 1e-6, 1e-18);
    EXPECT_NEAR(Background.Concentration[CH4], 2e-6, 1e-17);
    EXPECT_EQ(Messages(false), std::vector<std::string>{"CH4 solution is unique but may be sensitive to input data."});
    EXPECT_EQ(Engine->NoResultsReason(), "");
}

// A measured value that is not a number makes the solution not finite: the tracer is inconsistent,
// nothing is kept (the background included) and the panel says why.
TEST_F(TLSAlgebraEngineTest, ANonFiniteSolutionIsAFailureWithEverythingCleared)
{
    TLSTestSource area("Field A", true, {CH4});
    area.Rate[CH4] = 7.0;
    In->AreaSources = {&area};
    Background.Unknown[CH4] = true;
    Background.Concentration[CH4] = 3.0;
    MeasuringSensor(1.2e-5, {10});
    MeasuringSensor(std::numeric_limits<double>::quiet_NaN(), {20});
    MeasuringSensor(3.2e-5, {30});
    Run();

    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_FALSE(Engine->HasSolution(CH4));
    EXPECT_FALSE(Engine->Valid);
    EXPECT_EQ(area.Rate[CH4], 0.0);
    EXPECT_FALSE(area.Valid[CH4]);
    EXPECT_EQ(Background.Concentration[CH4], 0.0);
    EXPECT_TRUE(Contains(Summary(),
                         "     Algebra Engine: Sensor 2 gives a CH4 concentration that is not a number; no solution."));
    EXPECT_EQ(Messages(false),
              std::vector<std::string>{"CH4 solution is inconsistent; Sensor 2 gives a CH4 "
                                       "concentration that is not a number."});

    // A wind speed of 0 at the sensors gives infinite coefficients: the decomposition fails.
    In->WindSpeed = 0.0;
    Sensors[1].Measured[CH4] = 2.2e-5;
    Engine->Calculate(0.0f);
    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_EQ(Engine->Tracers[CH4].SolveFailure, LSSolveStatus::DecompositionFailed);
    EXPECT_EQ(area.Rate[CH4], 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].Refusal.Reason, "the wind speed at Sensor 1 is not above zero");
}

// A record whose tables do not match the sources is never read past its end.
TEST_F(TLSAlgebraEngineTest, TablesThatDoNotMatchTheSourcesLeaveTheRecordNotCalculated)
{
    TLSTestSource area("Field A", true, {CH4});
    TLSTestSource other("Field B", false, {CH4});
    In->AreaSources = {&area, &other};
    // The measuring sensor's table has no entry for the second (known) source: inconsistent, and said so.
    MeasuringSensor(1e-5, {10});
    Run();
    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_FALSE(Engine->HasSolution(CH4));
    EXPECT_EQ(area.Rate[CH4], 0.0);
    EXPECT_TRUE(Contains(Summary(), "     Sensor 1 holds no LS model results for Field B"));
    EXPECT_EQ(Messages(false),
              std::vector<std::string>{"CH4 solution is inconsistent; Sensor 1 holds no LS model results for "
                                       "Field B."});
    // No sensor's view of the sources was looked at: the sources' detected flags are not findings.
    EXPECT_FALSE(Engine->DetectionChecked(CH4));

    // With matching measuring tables, a predicted record that lacks one stays not calculated while the
    // sensor's other record is predicted: 10 x 1e-6 + 5 x 0 = 1e-5.
    Sensors[0].Records[0].Area.push_back(Flat(5 * U));
    auto& predicted = Sensors.emplace_back(std::vector<int>{CH4}, true, 2);
    predicted.Records[0].Area = {Flat(10 * U), Flat(5 * U)};
    predicted.Records[1].Area = {Flat(10 * U)};
    In->Sensors.push_back(&predicted);
    Engine->Classify();
    Engine->Calculate(0.0f);
    ASSERT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(predicted.Records[0].Concentration[CH4], 1e-5, 1e-18);
    EXPECT_TRUE(predicted.Records[0].Calculated);
    EXPECT_FALSE(predicted.Records[1].Calculated);
    EXPECT_EQ(predicted.Records[1].Concentration[CH4], 0.0);

    // A measuring sensor without any record: inconsistent.
    Sensors[0].Records.clear();
    Engine->Calculate(0.0f);
    EXPECT_EQ(Engine->GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_TRUE(Contains(Summary(), "     Sensor 1 has no measuring point"));
}

TEST_F(TLSAlgebraEngineTest, ClassificationRaisesErrorAndWarningFiftyNine)
{
    TLSTestSource a("Field A", true, {CH4});
    TLSTestSource b("Field B", true, {CH4});
    In->AreaSources = {&a, &b};
    Background.Unknown[CH4] = true;
    MeasuringSensor(0, {1, 2});
    MeasuringSensor(0, {2, 1});
    for (TLSTestSensor& s : Sensors)
        In->Sensors.push_back(&s);

    // Two unknown rates and the background against two sensors.
    Engine->Classify();
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Underdetermined);
    EXPECT_EQ(Messages(true),
              std::vector<std::string>{"Algebra Engine: system is under-determined; no solution is possible."});
    EXPECT_TRUE(Contains(Summary(false), "     No solution will be calculated."));

    // Beside a tracer that is not under-determined, the error gives way to a warning that names the tracer
    // that cannot be solved, so that the status window still says it.
    Background.Measures[0] = true;
    Engine->Classify();
    EXPECT_TRUE(Messages(true).empty());
    EXPECT_EQ(Messages(false),
              (std::vector<std::string>{"Tracer system allows no calculations.",
                                        "CH4 system is under-determined; no solution calculated."}));
    Background.Measures[0] = false;

    // A third sensor makes it unique, which warns with two or more sensors.
    Sensors.emplace_back(std::vector<int>{CH4}, false);
    In->Sensors.push_back(&Sensors.back());
    Engine->Classify();
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    EXPECT_TRUE(Messages(true).empty());
    EXPECT_EQ(Messages(false), std::vector<std::string>{"CH4 solution is unique but may be sensitive to input data."});

    // A tracer with nothing known or unknown is nonexistent and, while no source emits it, warns of nothing.
    In->AreaSources.clear();
    In->Sensors.clear();
    Background.Unknown[CH4] = false;
    Engine->Classify();
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Nonexistent);
    EXPECT_TRUE(Messages(false).empty());
    EXPECT_TRUE(Messages(true).empty());

    // A background sensor that measures no tracer: every system counts as under-determined.
    Background.Measures[CH4] = false;
    Engine->Classify();
    EXPECT_EQ(
        Messages(true),
        std::vector<std::string>{"Algebra Engine: all tracer systems are under-determined; no solution is possible."});
}

TEST_F(TLSAlgebraEngineTest, TheSummaryNamesTheSensitivityByItsSize)
{
    struct Row
    {
        double sensitivity;
        const char* line;
        int tag;
    };
    const Row rows[] = {{0.99, " (Low)", 0}, {1.0, " (Moderate)", 3}, {2.5, " (High)", 3}};
    Engine->Tracers[CH4].SystemState = static_cast<uint8_t>(LSSystemState::Overdetermined);
    Engine->Tracers[CH4].SolutionStatus = TLSAlgebraEngine::Solved;
    Session().Project.StepCompleted = true;
    for (const Row& r : rows) {
        Engine->Tracers[CH4].Sensitivity = r.sensitivity;
        TStringList list;
        Engine->WriteSummary(list);
        ASSERT_EQ(list.Count(), 4u);
        EXPECT_EQ(list.Text(0), " Algebra Engine");
        EXPECT_EQ(list.Text(1), "     System state: Overdetermined");
        EXPECT_EQ(list.Text(2).rfind("     Condition number: ", 0), 0u);
        const std::string line = list.Text(3);
        EXPECT_EQ(line.rfind("     Sensitivity: " + FormatValuePrecise(r.sensitivity) + r.line, 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - std::string(r.line).size()), r.line);
        EXPECT_EQ(list[3].Tag, r.tag);
    }
    // Before a step, an over-determined system says how it will be solved.
    EXPECT_TRUE(Contains(Summary(false), "     Solution will be least-squares fit"));
}

TEST_F(TLSAlgebraEngineTest, AStoppedRunLeavesTheResultsAndOtherwiseNotReadyClearsThem)
{
    TLSTestSource area("Field A", true, {CH4});
    area.Rate[CH4] = 4.0;
    In->AreaSources = {&area};
    Project->Clock->StopRequested = true;
    Engine->OnNotReady();
    EXPECT_EQ(area.Rate[CH4], 4.0);
    Project->Clock->StopRequested = false;
    Engine->OnNotReady();
    EXPECT_EQ(area.Rate[CH4], 0.0);
    EXPECT_EQ(Engine->Tracers[CH4].MeanCondition, -9999.0);
    // Without a valid wind model nothing is solved and the engine is not valid.
    In->WindValid = false;
    Engine->SetValid(true);
    Engine->Calculate(0.0f);
    EXPECT_FALSE(Engine->Valid);
}

TEST_F(TLSAlgebraEngineTest, TheRecordSurvivesSaveAndOpen)
{
    Engine->Tracers[CH4].MeanCondition = 57.25;
    Engine->Tracers[CH4].SolutionStatus = TLSAlgebraEngine::Solved;
    Engine->Tracers[CH4].SystemState = static_cast<uint8_t>(LSSystemState::Overdetermined);
    Engine->Tracers[CH4].ConditionDeviation = 0.5;
    Engine->Tracers[CH4].Sensitivity = 1.757;
    Engine->Tracers[51].SolutionStatus = TLSAlgebraEngine::Inconsistent;
    const std::string bytes = WriteRecord(Project.get(), *Engine);
    bool ok = false;
    TLSAlgebraEngine* copy = ReadRecord<TLSAlgebraEngine>(Project.get(), bytes, ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ok);
    for (std::size_t t = 0; t < TracerCount; ++t) {
        EXPECT_EQ(copy->Tracers[t].MeanCondition, Engine->Tracers[t].MeanCondition) << t;
        EXPECT_EQ(copy->Tracers[t].SolutionStatus, Engine->Tracers[t].SolutionStatus) << t;
        EXPECT_EQ(copy->Tracers[t].SystemState, Engine->Tracers[t].SystemState) << t;
        EXPECT_EQ(copy->Tracers[t].ConditionDeviation, Engine->Tracers[t].ConditionDeviation) << t;
        EXPECT_EQ(copy->Tracers[t].Sensitivity, Engine->Tracers[t].Sensitivity) << t;
    }
    EXPECT_EQ(copy->GetDataBus().Count(), 2 * TracerCount);
    EXPECT_EQ(copy->GetDataBus().GetChannel(2 * CH4 + 1)->Label, "CH4 Sensitivity");
}

// A sensitivity is the log10 of a condition number: a stored NaN or 1e300 is no result, and reads as none
// (0, "Low"), as other stored values outside their range are reset; a sensitivity a double can hold stays.
TEST_F(TLSAlgebraEngineTest, AStoredSensitivityOutOfItsRangeReadsAsNone)
{
    const double stored[] = {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity(), 307.9, -2.5};
    const double read[] = {0.0, 0.0, 0.0, 0.0, 307.9, -2.5};
    for (std::size_t i = 0; i < std::size(stored); ++i)
        Engine->Tracers[i].Sensitivity = stored[i];
    bool ok = false;
    TLSAlgebraEngine* copy = ReadRecord<TLSAlgebraEngine>(Project.get(), WriteRecord(Project.get(), *Engine), ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ok);
    for (std::size_t i = 0; i < std::size(stored); ++i)
        EXPECT_EQ(copy->Tracers[i].Sensitivity, read[i]) << stored[i];
    EXPECT_EQ(SensitivityName(std::nan("")), "Low");
    EXPECT_EQ(SensitivityName(1e300), "High");
}

// The largest double is 1.8e308, so a condition number's log10 is at most 308.25, and the smallest normal
// double, 2.2250738585072014e-308, gives log10 = -307.6527: a stored 309, 320 or 329.9 has a power of ten no
// double holds, -330 one that is 0, and -307.66 (2.19e-308), -310 and -323 (1e-323, the smallest doubles
// keep 1 to 16 bits of it) one that keeps only part of its digits. Both readers refuse them alike, and the
// summary says what the file gave rather than show a condition number of -9999; -307.65 (2.24e-308) stays.
TEST_F(TLSAlgebraEngineTest, BothReadersRefuseASensitivityWhosePowerOfTenNoDoubleHoldsAndTheSummarySaysSo)
{
    const double stored[] = {309.0, 320.0, 329.9, -330.0, 308.25, -307.65, -307.66, -310.0, -323.0, -2.5};
    const bool refused[] = {true, true, true, true, false, false, true, true, true, false};
    for (std::size_t i = 0; i < std::size(stored); ++i)
        Engine->Tracers[i].Sensitivity = stored[i];
    bool ok = false;
    TLSAlgebraEngine* copy = ReadRecord<TLSAlgebraEngine>(Project.get(), WriteRecord(Project.get(), *Engine), ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ok);
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        EXPECT_EQ(copy->Tracers[i].Sensitivity, refused[i] ? 0.0 : stored[i]) << stored[i];
        EXPECT_EQ(copy->Tracers[i].RefusedSensitivity, refused[i] ? std::optional<double>(stored[i]) : std::nullopt)
            << stored[i];
    }

    // The older format: the base's end mark, the engine's, then tracer 0's deviation and sensitivity.
    std::string bytes = "VV";
    for (const double value : {0.5, 320.0})
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    std::stringstream legacyBytes(bytes);
    TLegacyStream legacy(Project.get(), legacyBytes);
    Engine->Tracers[0] = {};
    Engine->FinishLegacyRead(legacy, 9);
    EXPECT_EQ(Engine->Tracers[0].ConditionDeviation, 0.5);
    EXPECT_EQ(Engine->Tracers[0].Sensitivity, 0.0);
    EXPECT_EQ(Engine->Tracers[0].RefusedSensitivity, 320.0);

    Engine->Tracers[CH4] = Engine->Tracers[0];
    Engine->Tracers[CH4].SystemState = static_cast<uint8_t>(LSSystemState::Overdetermined);
    Engine->Tracers[CH4].SolutionStatus = TLSAlgebraEngine::Solved;
    const std::vector<std::string> lines = Summary();
    EXPECT_TRUE(Contains(lines, "     Sensitivity: the project file gave 320, which is no condition number's "
                                "logarithm; none is shown"))
        << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("-9999"), std::string::npos) << line;
}

// An engine of an older file: tracer 0's results and two unprefixed channels. With the project's legacy
// species code 1 (CH4) they belong to CH4: its results, its channels at 2 and 3, the others' around them.
TEST_F(TLSAlgebraEngineTest, AnOlderFilesTracerBecomesTheTracerItsSensorsNamed)
{
    TDataBus& bus = Engine->GetDataBus();
    while (bus.Count() > 2)
        bus.DeleteChannelAt(2);
    TDataChannel* state = bus.GetChannel(0);
    TDataChannel* sensitivity = bus.GetChannel(1);
    state->SetLabel("System state");
    sensitivity->SetLabel("Sensitivity");
    Engine->Tracers[0].SolutionStatus = TLSAlgebraEngine::Solved;
    Engine->Tracers[0].SystemState = static_cast<uint8_t>(LSSystemState::Unique);
    Engine->Tracers[0].MeanCondition = 3.5;
    Engine->Tracers[0].Sensitivity = 0.5;
    Engine->SetUpDone = false;
    Session().Project.LegacySpeciesCode = 1;
    Engine->FinishLoading();

    EXPECT_TRUE(Engine->SetUpDone);
    EXPECT_EQ(Engine->Tracers[CH4].SolutionStatus, TLSAlgebraEngine::Solved);
    EXPECT_EQ(Engine->GetSystemState(CH4), LSSystemState::Unique);
    EXPECT_EQ(Engine->Tracers[CH4].MeanCondition, 3.5);
    EXPECT_EQ(Engine->Tracers[CH4].Sensitivity, 0.5);
    EXPECT_EQ(Engine->Tracers[0].SolutionStatus, TLSAlgebraEngine::NotSolved);
    EXPECT_EQ(Engine->Tracers[0].MeanCondition, 0.0);
    ASSERT_EQ(bus.Count(), 2 * TracerCount);
    EXPECT_EQ(bus.GetChannel(2 * CH4), state);
    EXPECT_EQ(bus.GetChannel(2 * CH4 + 1), sensitivity);
    EXPECT_EQ(state->Label, "CH4 System state");
    EXPECT_EQ(sensitivity->Label, "CH4 Sensitivity");
    EXPECT_EQ(bus.GetChannel(0)->Label, TracerNames()[0] + " System state");
    EXPECT_EQ(bus.GetChannel(2 * 51 + 1)->Label, TracerNames()[51] + " Sensitivity");
    // Once loaded, nothing moves again.
    Engine->FinishLoading();
    EXPECT_EQ(bus.GetChannel(2 * CH4), state);
}

TEST_F(TLSAlgebraEngineTest, AProjectWithoutABackgroundSensorFailsToLoad)
{
    Project->LoadOK = true;
    Engine->ResolveLinks();
    EXPECT_TRUE(Project->LoadOK);
    EXPECT_NE(Engine->BackgroundSensor, nullptr);
    Project->DeleteObject(FindMapObjectOfKind(25), true);
    Engine->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK);
}

} // namespace
} // namespace vortisan::test

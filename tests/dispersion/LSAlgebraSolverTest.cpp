// The least-squares solution of one tracer: classification, coverage, the solution by singular value
// decomposition with its cut, the condition number and sensitivity, and the group statistics. Expected
// values are worked out by hand in the comments.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dispersion/LSAlgebraSolver.h"
#include "mapobjects/TestNumbers.h"

namespace {

using vortisan::test::Inf;
using vortisan::test::NaN;

Eigen::MatrixXd Matrix(int rows, int cols, std::initializer_list<double> values)
{
    Eigen::MatrixXd a(rows, cols);
    auto it = values.begin();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            a(r, c) = *it++;
    return a;
}

Eigen::VectorXd Vector(std::initializer_list<double> values)
{
    Eigen::VectorXd v(static_cast<Eigen::Index>(values.size()));
    Eigen::Index i = 0;
    for (double x : values)
        v(i++) = x;
    return v;
}

// Condition number of a two-column matrix from A^T A: its eigenvalues are the squared singular values,
// l = (tr -+ sqrt(tr^2 - 4 det)) / 2, and the condition number is sqrt(l_max / l_min).
double TwoColumnCondition(double trace, double det)
{
    const double root = std::sqrt(trace * trace - 4.0 * det);
    return std::sqrt((trace + root) / (trace - root));
}

TEST(LSAlgebraSolverTest, ClassificationFollowsUnknownsAgainstMeasuringSensors)
{
    struct Row
    {
        int u, b, s, q;
        LSSystemState state;
    };
    const Row rows[] = {
        {0, 0, 0, 0, LSSystemState::Nonexistent},
        {0, 0, 3, 0, LSSystemState::Nonexistent}, // all known, nothing to predict
        {0, 0, 0, 1, LSSystemState::Unique}, // only a prediction: 0 unknowns, 0 equations
        {0, 0, 2, 1, LSSystemState::Overdetermined},
        {2, 1, 3, 0, LSSystemState::Unique},
        {2, 1, 2, 0, LSSystemState::Underdetermined},
        {1, 1, 5, 2, LSSystemState::Overdetermined},
        {0, 1, 0, 0, LSSystemState::Underdetermined}, // an unknown background and no sensor
        {0, 1, 1, 0, LSSystemState::Unique},
        {1, 0, 2, 0, LSSystemState::Overdetermined},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClassifySystem(r.u, r.b, r.s, r.q), r.state) << r.u << " " << r.b << " " << r.s << " " << r.q;
    EXPECT_EQ(SystemStateName(LSSystemState::Nonexistent), "Nonexistent");
    EXPECT_EQ(SystemStateName(LSSystemState::Underdetermined), "Underdetermined");
    EXPECT_EQ(SystemStateName(LSSystemState::Overdetermined), "Overdetermined");
    EXPECT_EQ(SystemStateName(LSSystemState::Unique), "Unique");
}

// Three sensors with coefficients 10, 20, 30 s/m for one area source and 1 for an unknown background,
// data C = 10 Q + B etc. with Q = 1e-6 kg m^-2 s^-1 and B = 2e-6 kg/m^3: 1.2e-5, 2.2e-5, 3.2e-5 kg/m^3.
// A^T A = [[1400, 60], [60, 3]]: trace 1403, det 4200 - 3600 = 600.
TEST(LSAlgebraSolverTest, OverdeterminedAreaSourceAndBackgroundFromExactData)
{
    const Eigen::MatrixXd a = Matrix(3, 2, {10, 1, 20, 1, 30, 1});
    const TLSSolution s = SolveLeastSquares(a, Vector({1.2e-5, 2.2e-5, 3.2e-5}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_NEAR(s.X(0), 1e-6, 1e-18);
    EXPECT_NEAR(s.X(1), 2e-6, 1e-17);
    EXPECT_NEAR(ConditionNumber(s.W, true), TwoColumnCondition(1403, 600), 1e-9);
    EXPECT_TRUE(CheckCoverage(a, true).Succeeded());
}

// Two sensors, one unknown source and an unknown background: A = [[10, 1], [30, 1]], exact data
// 1.2e-5 and 3.2e-5 give Q = (3.2e-5 - 1.2e-5) / 20 = 1e-6 and B = 1.2e-5 - 1e-5 = 2e-6.
// Singular values: s1 s2 = |det A| = 20, s1^2 + s2^2 = 100 + 1 + 900 + 1 = 1002, so A^T A has trace
// 1002 and det 400.
TEST(LSAlgebraSolverTest, UniqueTwoSensorSystemIsSolvedExactly)
{
    EXPECT_EQ(ClassifySystem(1, 1, 2, 0), LSSystemState::Unique);
    const TLSSolution s = SolveLeastSquares(Matrix(2, 2, {10, 1, 30, 1}), Vector({1.2e-5, 3.2e-5}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_NEAR(s.X(0), 1e-6, 1e-18);
    EXPECT_NEAR(s.X(1), 2e-6, 1e-17);
    EXPECT_NEAR(s.W(0) * s.W(1), 20.0, 1e-10);
    EXPECT_NEAR(ConditionNumber(s.W, true), TwoColumnCondition(1002, 400), 1e-9);
}

// Two sensors with the same ratio 5 for the one unknown: least squares x = (5*1 + 5*3) / (25 + 25) = 0.4;
// a single column has one singular value, so the condition number is 1.
TEST(LSAlgebraSolverTest, TwoSensorsWithIdenticalRatiosGiveTheLeastSquaresRateAndConditionOne)
{
    EXPECT_EQ(ClassifySystem(1, 0, 2, 0), LSSystemState::Overdetermined);
    const TLSSolution s = SolveLeastSquares(Matrix(2, 1, {5, 5}), Vector({1, 3}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_NEAR(s.X(0), 0.4, 1e-15);
    EXPECT_DOUBLE_EQ(ConditionNumber(s.W, true), 1.0);
}

// Singular values 1 and 1e-21: the second is below 1e-20 of the largest and becomes 0, so its direction
// contributes nothing (x2 = 0 instead of 1e21), the condition number is 1e10 and the sensitivity 10.
TEST(LSAlgebraSolverTest, ASingularValueBelowTheCutIsZeroedAndTheSystemCountsAsSingular)
{
    const TLSSolution s = SolveLeastSquares(Matrix(2, 2, {1, 0, 0, 1e-21}), Vector({2, 1}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_DOUBLE_EQ(s.X(0), 2.0);
    EXPECT_EQ(s.X(1), 0.0);
    EXPECT_EQ(ConditionNumber(s.W, true), 1e10);
    TGroupValues groups;
    groups.fill(1e10);
    const TConditionStatistics c = ConditionStatistics(groups, ConditionNumber(s.W, true), true);
    EXPECT_DOUBLE_EQ(c.Sensitivity, 10.0);
    EXPECT_EQ(SensitivityName(c.Sensitivity), "High");

    EXPECT_EQ(s.Rank, 1);
}

// The cut is max(rows, columns) machine epsilons of the largest singular value (2.22e-16 each): for a
// 2 x 2 system 4.44e-16, for 3 x 2 6.66e-16. Rounding leaves singular values of that size where the
// columns are dependent, so below it a direction carries no information; just above it a direction is
// kept (x2 = 1/1e-15), however ill-conditioned.
TEST(LSAlgebraSolverTest, TheCutIsTheNumericalRankOfTheSystem)
{
    struct Row
    {
        Eigen::MatrixXd a;
        Eigen::VectorXd b;
        Eigen::Index rank;
        double x2; // the second unknown
    };
    const Row rows[] = {
        {Matrix(2, 2, {1, 0, 0, 1e-15}), Vector({2, 1}), 2, 1e15},
        {Matrix(2, 2, {1, 0, 0, 4e-16}), Vector({2, 1}), 1, 0.0},
        {Matrix(3, 2, {1, 0, 0, 7e-16, 0, 0}), Vector({2, 1, 0}), 2, 1.0 / 7e-16},
        {Matrix(3, 2, {1, 0, 0, 6e-16, 0, 0}), Vector({2, 1, 0}), 1, 0.0},
        {Matrix(2, 2, {1, 0, 0, 2e-20}), Vector({2, 1}), 1, 0.0},
    };
    for (const Row& r : rows) {
        const TLSSolution s = SolveLeastSquares(r.a, r.b);
        ASSERT_TRUE(s.IsSolved());
        EXPECT_EQ(s.Rank, r.rank) << r.a(1, 1);
        EXPECT_DOUBLE_EQ(s.X(0), 2.0);
        if (r.x2 == 0.0) {
            EXPECT_EQ(s.X(1), 0.0) << r.a(1, 1);
            EXPECT_EQ(ConditionNumber(s.W, true), 1e10);
        } else {
            EXPECT_NEAR(s.X(1), r.x2, r.x2 * 1e-12) << r.a(1, 1);
            EXPECT_NEAR(ConditionNumber(s.W, true), r.x2, r.x2 * 1e-12);
        }
    }
}

// Two sensors with one coefficient for the unknown source (10 s/m) and the background's 1: the rows are
// equal, the columns proportional, and A = [[10, 1], [10, 1]] has the singular values sqrt(202) and 0.
// Rounding makes the second one about 1e-16 sqrt(202) or 0; either way it is cut, the rank is 1, and
// the minimum-norm solution of 10 Q + B = 1.225e-5 (the mean of the data) is Q = 10 c, B = c with
// c = 1.225e-5/101.
TEST(LSAlgebraSolverTest, DependentColumnsLeaveTheRankBelowTheUnknowns)
{
    const TLSSolution s = SolveLeastSquares(Matrix(2, 2, {10, 1, 10, 1}), Vector({1.2e-5, 1.25e-5}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_EQ(s.Rank, 1);
    EXPECT_NEAR(s.W(0), std::sqrt(202.0), 1e-12);
    EXPECT_EQ(s.W(1), 0.0);
    EXPECT_NEAR(s.X(0), 10 * 1.225e-5 / 101, 1e-18);
    EXPECT_NEAR(s.X(1), 1.225e-5 / 101, 1e-19);
    // Independent columns keep the full rank.
    EXPECT_EQ(SolveLeastSquares(Matrix(2, 2, {10, 1, 30, 1}), Vector({1.2e-5, 3.2e-5})).Rank, 2);
}

// The second unknown is seen by no sensor: its column is zero, its singular value 0 and its share of the
// solution 0; the first is solved by least squares: x1 = (2*4 + 4*8) / (4 + 16) = 2.
TEST(LSAlgebraSolverTest, AnUnknownNoSensorSeesIsUncoveredAndTakesNoShare)
{
    const Eigen::MatrixXd a = Matrix(2, 3, {2, 0, 0, 4, 0, 1e-25});
    const TLSCoverage coverage = CheckCoverage(a, false);
    EXPECT_TRUE(coverage.SensorCoverage);
    EXPECT_FALSE(coverage.UnknownCoverage);
    EXPECT_EQ(coverage.FirstUncovered, 1);
    // Every column gets its flag, the one after the first unseen column too.
    ASSERT_EQ(coverage.Seen.size(), 3);
    EXPECT_TRUE(coverage.Seen(0));
    EXPECT_FALSE(coverage.Seen(1));
    EXPECT_FALSE(coverage.Seen(2)); // 1e-25 is below the coverage limit 1e-24

    const TLSSolution s = SolveLeastSquares(Matrix(2, 2, {2, 0, 4, 0}), Vector({4, 8}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_NEAR(s.X(0), 2.0, 1e-14);
    EXPECT_EQ(s.X(1), 0.0);
    EXPECT_EQ(ConditionNumber(s.W, true), 1e10);
}

TEST(LSAlgebraSolverTest, WithAnUnknownBackgroundEveryRowMustSeeSomeUnknown)
{
    // A row of zeros fails the sensor coverage, and the columns are not examined then.
    const TLSCoverage failed = CheckCoverage(Matrix(2, 2, {1, 1, 0, 0}), true);
    EXPECT_FALSE(failed.SensorCoverage);
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.Seen.size(), 0);
    // Without an unknown background the same rows only ask whether each column is seen.
    EXPECT_TRUE(CheckCoverage(Matrix(2, 2, {1, 1, 0, 0}), false).Succeeded());
    // The background's own column of ones lets every row see something.
    EXPECT_TRUE(CheckCoverage(Matrix(2, 2, {3, 1, 0, 1}), true).Succeeded());
}

TEST(LSAlgebraSolverTest, AFailedOrNonFiniteSolutionIsAFailureWithTheSolutionCleared)
{
    struct Row
    {
        Eigen::MatrixXd a;
        Eigen::VectorXd b;
        LSSolveStatus status;
    };
    const Row rows[] = {
        {Matrix(2, 1, {NaN, 1}), Vector({1, 1}), LSSolveStatus::DecompositionFailed},
        {Matrix(2, 1, {Inf, 1}), Vector({1, 1}), LSSolveStatus::DecompositionFailed},
        {Matrix(2, 1, {1, 1}), Vector({NaN, 1}), LSSolveStatus::NotFinite},
        // 1e300 / 1e-300 overflows.
        {Matrix(1, 1, {1e-300}), Vector({1e300}), LSSolveStatus::NotFinite},
    };
    for (const Row& r : rows) {
        const TLSSolution s = SolveLeastSquares(r.a, r.b);
        EXPECT_EQ(s.Status, r.status);
        EXPECT_FALSE(s.IsSolved());
        ASSERT_EQ(s.X.size(), r.a.cols());
        EXPECT_TRUE(s.X.isZero(0.0));
        EXPECT_FALSE(SolveStatusText(s.Status).empty());
        EXPECT_EQ(SolveStatusText(s.Status).substr(0, 2), ": ");
    }
}

// With fewer rows than columns the missing singular values count as zero: one row (1, 1) has singular
// value sqrt(2) and a zero; the minimum-norm solution of x1 + x2 = 2 is (1, 1).
TEST(LSAlgebraSolverTest, FewerRowsThanColumnsGivesTheMinimumNormSolutionAndASingularCondition)
{
    const TLSSolution s = SolveLeastSquares(Matrix(1, 2, {1, 1}), Vector({2}));
    ASSERT_TRUE(s.IsSolved());
    EXPECT_NEAR(s.X(0), 1.0, 1e-15);
    EXPECT_NEAR(s.X(1), 1.0, 1e-15);
    EXPECT_EQ(ConditionNumber(s.W, true), 1e10);
}

TEST(LSAlgebraSolverTest, ConditionNumberEdgeCases)
{
    // An unknown background alone: 0 whatever the singular value.
    EXPECT_EQ(ConditionNumber(Vector({1.7}), false), 0.0);
    EXPECT_EQ(ConditionNumber(Vector({4, 0.5}), true), 8.0);
    EXPECT_EQ(ConditionNumber(Vector({0, 0}), true), 1e10);
    // A zero matrix is solved as zero.
    const TLSSolution zero = SolveLeastSquares(Eigen::MatrixXd::Zero(2, 2), Vector({1, 1}));
    EXPECT_TRUE(zero.IsSolved());
    EXPECT_TRUE(zero.X.isZero(0.0));
}

// Conditions 1..10: mean 5.5, deviation sqrt(sum (i - 5.5)^2 / 9) = sqrt(82.5 / 9) = 3.0276504;
// the mean system's condition 100 gives sensitivity 2.
TEST(LSAlgebraSolverTest, ConditionStatisticsAndSensitivityNames)
{
    const TGroupValues c = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const TConditionStatistics s = ConditionStatistics(c, 100.0, true);
    EXPECT_DOUBLE_EQ(s.Mean, 5.5);
    EXPECT_NEAR(s.Deviation, 3.0276504, 1e-7);
    EXPECT_DOUBLE_EQ(s.Sensitivity, 2.0);
    // Only the background unknown: all zero.
    const TConditionStatistics none = ConditionStatistics(c, 100.0, false);
    EXPECT_EQ(none.Mean, 0.0);
    EXPECT_EQ(none.Deviation, 0.0);
    EXPECT_EQ(none.Sensitivity, 0.0);

    struct Row
    {
        double sensitivity;
        const char* name;
    };
    for (const Row& r : {Row{0.0, "Low"}, Row{0.99, "Low"}, Row{1.0, "Moderate"}, Row{1.999, "Moderate"},
                         Row{2.0, "High"}, Row{2.5, "High"}, Row{10.0, "High"}, Row{-0.5, "Low"}})
        EXPECT_EQ(SensitivityName(r.sensitivity), r.name) << r.sensitivity;
}

// Group rates 1..10 (times 1e-6) about the reported rate 5.5e-6: deviation 3.0276504e-6 and the
// confidence interval 0.75 of it, 2.2707378e-6. Members of a point-source group with deviations 3 and 4:
// group deviation sqrt(9 + 16) = 5, confidence interval sqrt(2.25^2 + 3^2) = 3.75.
TEST(LSAlgebraSolverTest, GroupSpreadsAndConfidenceIntervals)
{
    TGroupValues rates;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        rates[static_cast<size_t>(g)] = (g + 1) * 1e-6;
    EXPECT_DOUBLE_EQ(GroupMean(rates), 5.5e-6);
    const double sd = GroupDeviation(rates, 5.5e-6);
    EXPECT_NEAR(sd, 3.0276504e-6, 1e-13);
    EXPECT_NEAR(ConfidenceInterval(sd), 2.2707378e-6, 1e-13);
    // The deviation is taken about the reported value, not about the groups' own mean: about 0 the
    // spread is sqrt(sum i^2 / 9) = sqrt(385 / 9) = 6.5404723e-6.
    EXPECT_NEAR(GroupDeviation(rates, 0.0), 6.5404723e-6, 1e-13);

    TGroupValues same;
    same.fill(3.3e-7);
    EXPECT_EQ(GroupDeviation(same, 3.3e-7), 0.0);

    const std::vector<double> members = {3.0, 4.0};
    EXPECT_DOUBLE_EQ(GroupStandardDeviation(members), 5.0);
    EXPECT_DOUBLE_EQ(GroupConfidenceInterval(members), 3.75);
    EXPECT_EQ(GroupStandardDeviation({}), 0.0);

    // Cuts: a rate of 1e-16 is stored as 0; a relative deviation below 1e-12 is 0; none over a zero mean.
    EXPECT_EQ(CutSmall(1e-16, 1e-15), 0.0);
    EXPECT_EQ(CutSmall(-2e-15, 1e-15), -2e-15);
    EXPECT_EQ(CutRelativeDeviation(1e-20, 1e-6), 0.0);
    EXPECT_EQ(CutRelativeDeviation(2e-18, 1e-6), 2e-18);
    EXPECT_EQ(CutRelativeDeviation(1.0, 0.0), 0.0);
}

// The score of a residual: |r| over sqrt(sd(r_g)^2 / 10 + (0.01 C)^2), worked case by case.
TEST(LSAlgebraSolverTest, AResidualIsScoredAgainstTheRatiosScatterAndTheReading)
{
    TGroupValues flat;
    flat.fill(1.2e-6);
    // Group residuals 4 and 2 in turn about 3: sd = sqrt(10 x 1 / 9) = 1.0540926, sd^2 / 10 = 1/9.
    TGroupValues alternating;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        alternating[static_cast<size_t>(g)] = g % 2 == 0 ? 4.0 : 2.0;
    struct Row
    {
        const char* what;
        double residual;
        const TGroupValues& groups;
        double reading;
        double score;
    };
    const Row rows[] = {
        // A sensor that sees no source: no scatter of the ratios, 1.2e-6 / (0.01 x 1.2e-6) = 100.
        {"reading alone", 1.2e-6, flat, 1.2e-6, 100.0},
        // The ratios alone: 3 / sqrt(1/9) = 9.
        {"ratios alone", 3.0, alternating, 0.0, 9.0},
        // Both: 3 / sqrt(1/9 + (0.01 x 10)^2) = 3 / sqrt(0.1211111) = 8.62044.
        {"both", 3.0, alternating, 10.0, 3.0 / std::sqrt(1.0 / 9.0 + 0.01)},
        // Exactly at the limit: 0.3 / (0.01 x 10) = 3.
        {"at the limit", 0.3, flat, 10.0, 3.0},
        {"no residual", 0.0, alternating, 10.0, 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(MisfitScore(r.residual, r.groups, r.reading), r.score, 1e-9 * r.score) << r.what;
    // Nothing explains a residual when neither spreads: it is infinitely far off.
    EXPECT_EQ(MisfitScore(1e-9, TGroupValues{}, 0.0), std::numeric_limits<double>::infinity());
}

// Residuals beyond what squares hold, and residuals that are no number, are far off, never scored 0.
TEST(LSAlgebraSolverTest, AGrossOrNonFiniteResidualIsFlagged)
{
    // Group residuals 1.1e160 and 0.9e160 in turn about their mean 1e160: each 1e159 off it, so
    // sd = sqrt(10 x 1e318 / 9) = 1.0540926e159 and sd / sqrt(10) = 1e159 / 3; without a reading the score
    // of the residual 1e160 is 1e160 / (1e159 / 3) = 30. Their squares (1e318, 1.21e320) overflow a
    // double: a sum of squares would make the spread infinite and the score 0.
    TGroupValues gross;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        gross[static_cast<size_t>(g)] = g % 2 == 0 ? 1.1e160 : 0.9e160;
    EXPECT_NEAR(MisfitScore(1e160, gross, 0.0), 30.0, 30.0 * 1e-12);
    EXPECT_GT(MisfitScore(1e160, gross, 0.0), MisfitLimit);
    // The same misfit at 1e-9 of the size scores the same 30: the score has no unit.
    TGroupValues small;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        small[static_cast<size_t>(g)] = gross[static_cast<size_t>(g)] * 1e-169;
    EXPECT_NEAR(MisfitScore(1e-9, small, 0.0), 30.0, 30.0 * 1e-9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TGroupValues flat;
    flat.fill(1.0);
    TGroupValues oneNaN = flat;
    oneNaN[3] = nan;
    EXPECT_EQ(MisfitScore(nan, flat, 10.0), inf) << "a residual that is no number";
    EXPECT_EQ(MisfitScore(inf, flat, 10.0), inf) << "an infinite residual";
    EXPECT_EQ(MisfitScore(1.0, oneNaN, 10.0), inf) << "a group residual that is no number";
    EXPECT_GT(MisfitScore(nan, flat, 10.0), MisfitLimit);
}

// Group residuals as far apart as doubles go: six at the largest double M (1.8e308) and four at -M, the
// residual M, no reading. In units of M: mean (6 - 4) / 10 = 0.2; squared deviations 6 x 0.8^2 +
// 4 x 1.2^2 = 3.84 + 5.76 = 9.6, so sd = sqrt(9.6 / 9) = sqrt(16/15) = 1.0328 and sd / sqrt(10) =
// sqrt(16/150) = 0.326599; the score is 1 / 0.326599 = sqrt(150/16) = sqrt(9.375) = 3.0619. The spread
// 1.0328 M is beyond M: taken in the residuals' own units it is infinite, and the misfit would score 0.
TEST(LSAlgebraSolverTest, ASpreadBeyondTheLargestDoubleStillScoresAsTheFormulaGives)
{
    const double most = std::numeric_limits<double>::max();
    TGroupValues apart;
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        apart[static_cast<size_t>(g)] = g < 6 ? most : -most;
    EXPECT_NEAR(MisfitScore(most, apart, 0.0), std::sqrt(9.375), 1e-12 * 3.06);
    EXPECT_GT(MisfitScore(most, apart, 0.0), MisfitLimit);
    // With a reading of 1e308, its share 0.01 x 1e308 = 1e306 = 0.0055627 M joins the spread:
    // 1 / hypot(0.326599, 0.0055627) = 3.0614.
    EXPECT_NEAR(MisfitScore(most, apart, 1e308), 1.0 / std::hypot(std::sqrt(16.0 / 150.0), 1e306 / most), 1e-9);
}

} // namespace

#pragma once
// The least-squares solution of one tracer's system in the LS algebra, as pure functions: classifying the
// system, checking that every sensor sees an unknown and every unknown is seen by a sensor, solving by
// singular value decomposition, the condition number and sensitivity, and the spreads over the particle
// groups that give the standard deviations and confidence intervals.
//
// One tracer's system is A x = b with one row per measuring sensor and one column per unknown: the
// unknown emission rates (area sources in kg m^-2 s^-1, point sources and point-source groups in kg/s)
// and, last, an unknown background concentration (kg/m^3). A holds the ratios of concentration to
// emission rate (s/m for area sources, s/m^3 for point sources, 1 for the background); b holds the
// measured concentrations (kg/m^3) less the known background and the share of the known sources.
//
// Nothing here throws: a decomposition that fails or a solution that is not finite is returned as a
// status, with the solution cleared.
#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

// Number of particle groups whose separate solutions give the spread of the results.
inline constexpr int LSAlgebraGroupCount = 10;
// A coefficient counts as seeing an unknown when its magnitude exceeds this.
inline constexpr double CoverageLimit = 1e-24;
// Singular values below max(rows, columns) times this fraction of the largest are set to zero before the
// back substitution: rounding alone leaves singular values of about machine epsilon times the largest, so
// anything below carries no information about the unknowns (the usual numerical rank).
inline constexpr double SingularValueCut = std::numeric_limits<double>::epsilon();
// Condition number of a system that has a zero singular value.
inline constexpr double SingularConditionNumber = 1e10;
// Factor from a standard deviation of the group solutions to the 95% confidence interval shown.
inline constexpr double ConfidenceIntervalFactor = 0.75;

// What a tracer's system is, from its numbers of unknowns and equations.
enum class LSSystemState : std::uint8_t
{
    Nonexistent = 0,
    Underdetermined = 1,
    Overdetermined = 2,
    Unique = 3
};

// Nonexistent when there is nothing to solve and nothing to predict (no unknown rate, no unknown
// background, no sensor in unknown mode); otherwise by the unknowns U + B against the measuring sensors S:
// equal Unique, fewer Overdetermined, more Underdetermined.
LSSystemState ClassifySystem(int unknownRates, int unknownBackgrounds, int measuringSensors, int unknownModeSensors);

// --- Coverage ----------------------------------------------------------------------------------------

struct TLSCoverage
{
    // Every row (sensor) has a coefficient above the limit; only tested with an unknown background.
    bool SensorCoverage = false;
    // Every column (unknown) has a coefficient above the limit in some row.
    bool UnknownCoverage = false;
    // Column of the first unknown that no row sees; -1 when every unknown is seen.
    int FirstUncovered = -1;
    // Row of the first sensor that sees no unknown, when the row test failed; else -1.
    int FirstBlindRow = -1;
    // Per column: whether some row sees it (the unknown's detected flag). Empty when the row test failed.
    Eigen::Array<bool, Eigen::Dynamic, 1> Seen;
    bool Succeeded() const { return SensorCoverage && UnknownCoverage; }
};

// With an unknown background every row must see some column, else the sensor coverage stays false and
// the columns are not examined. Then each column is seen when some row's coefficient exceeds
// CoverageLimit in magnitude. Every column gets its seen flag, so that each unknown's detected flag is
// current even after the first unseen one.
TLSCoverage CheckCoverage(const Eigen::MatrixXd& a, bool unknownBackground);

// --- Solution ----------------------------------------------------------------------------------------

enum class LSSolveStatus : std::uint8_t
{
    Solved,
    DecompositionFailed, // the decomposition did not succeed (inputs not finite)
    NotFinite // the decomposition gave singular values or a solution that are not finite
};

struct TLSSolution
{
    // The solution, one entry per column; all zero unless Solved.
    Eigen::VectorXd X;
    // The singular values after the small ones were set to zero, one per column (zero beyond the rows).
    Eigen::VectorXd W;
    // The numerical rank: the singular values left above zero. Below the column count the data fix only
    // some combinations of the unknowns, not each of them.
    Eigen::Index Rank = 0;
    // Below full rank: the columns that take part in a combination the data do not fix (a noticeable
    // share of a right singular vector whose singular value was set to zero), in column order.
    std::vector<Eigen::Index> DependentColumns;
    LSSolveStatus Status = LSSolveStatus::Solved;
    bool IsSolved() const { return Status == LSSolveStatus::Solved; }
};

// The least-squares solution of A x = b (rows of A = size of b): A = U diag(w) V^T; every w_i below
// max(rows, columns) * SingularValueCut * max(w) becomes 0; x = V diag(1/w_i, or 0 where w_i = 0) U^T b.
// A column that no row sees, or one that other columns repeat, thus contributes nothing, and the others
// take the minimum-norm least-squares solution.
TLSSolution SolveLeastSquares(const Eigen::MatrixXd& a, const Eigen::VectorXd& b);

// The message line of a failed solution, beginning with ": ".
std::string_view SolveStatusText(LSSolveStatus status);

// Condition number from the singular values after zeroing: 0 when the tracer has no unknown rate (an
// unknown background alone), else w_max / w_min, or 1e10 when some w_i is 0 (w_min starts at 1e10 and
// w_max at 0, so an empty set gives 0).
double ConditionNumber(const Eigen::VectorXd& w, bool hasUnknownRates);

// --- Statistics over the particle groups -------------------------------------------------------------

using TGroupValues = std::array<double, LSAlgebraGroupCount>;

// (1/10) sum of the group values.
double GroupMean(const TGroupValues& values);
// sqrt(sum over g of (v_g - centre)^2 / 9): the spread of the group solutions about the reported value.
double GroupDeviation(const TGroupValues& values, double centre);
// 0 when |value| < limit, else value: solved values too small to be told from rounding.
double CutSmall(double value, double limit);
// The deviation, or 0 when the value is 0 or the relative deviation is below 1e-12.
double CutRelativeDeviation(double deviation, double value);

struct TConditionStatistics
{
    double Mean = 0.0; // mean of the per-group condition numbers
    double Deviation = 0.0; // their standard deviation (n - 1 = 9)
    double Sensitivity = 0.0; // log10 of the mean system's condition number; 0 when the mean is not positive
};
// All 0 when the tracer has no unknown rate.
TConditionStatistics ConditionStatistics(const TGroupValues& groupConditions, double meanSystemCondition,
                                         bool hasUnknownRates);

// "Low" below 1, "Moderate" from 1 to below 2, "High" from 2 on.
std::string_view SensitivityName(double sensitivity);
// The names of the system states, "Nonexistent" .. "Unique".
std::string_view SystemStateName(LSSystemState state);

// --- How well the fit explains each reading --------------------------------------------------------

// An over-determined fit leaves each reading a residual r = b - A x (the reading less what the solved
// unknowns predict there). Two things move it without anything being wrong: the models' ratios, which
// come from a finite number of particles, and the reading itself.
// - The ratios: with the solved x, each particle group's ratios give a residual r_g; the mean of the ten
//   is r (A and b are linear in the ratios), and their spread sd(r_g) gives that mean's standard error
//   sd(r_g) / sqrt(10), the same standard error the confidence intervals are made from.
// - The reading: a concentration sensor is taken to be good to ReadingUncertainty of what it reads (one
//   standard deviation, the order of a trace-gas analyser's precision and drift over a period); this also
//   bounds the score of a sensor that sees none of the sources, whose r_g do not scatter at all.
// The score z = |r| / hypot(sd(r_g) / sqrt(10), ReadingUncertainty C) is a residual in standard
// deviations (computed without squaring the residuals, so that a gross misfit cannot overflow to a
// score of 0; a residual that is not finite is far off), and z^2 a chi-square with one degree of
// freedom; a reading is far off when z exceeds MisfitLimit, which honest scatter passes about once in
// 370 readings (z^2 > 9, p = 0.0027). A misfit that large says that something the fit takes as given (a
// given background, a given source, the sensor itself) does not fit the other readings, which the
// confidence intervals, made from the ratios' scatter alone, cannot show.
// The reading's share was chosen by measurement (bench/tools/MisfitRates.cpp, docs/validation.md):
// trace gases are read over a large background, and at 3 % of the whole reading (36 ug/m^3 of a
// 1200 ug/m^3 CH4 background) a background given 5 % off, which leaves the upwind reading 60 ug/m^3
// off, was never flagged. At 1 % that reading scores 5. Measured (vortisan_misfit_rates 100 5000): honest
// data, the field example and forward-model data at L = -50 m, neutral and +50 m, marked 0 of 324 periods
// (below 1 in 100 at 95 % confidence); the same data with the background given 5 % low, 324 of 324
// (docs/validation.md, "The misfit notice").
inline constexpr double ReadingUncertainty = 0.01;
inline constexpr double MisfitLimit = 3.0;
// The score z of a residual (kg/m^3) from the group residuals about it and the reading C (kg/m^3); a
// residual that neither spread can explain (both 0) scores infinity, one of 0 scores 0.
double MisfitScore(double residual, const TGroupValues& groupResiduals, double reading);

// The 95% confidence interval of a solved value from its standard deviation: 0.75 sd.
double ConfidenceInterval(double standardDeviation);
// A point-source group's standard deviation from its members': sqrt(sum sd_m^2).
double GroupStandardDeviation(std::span<const double> memberDeviations);
// A point-source group's confidence interval from its members' deviations: sqrt(sum (0.75 sd_m)^2).
double GroupConfidenceInterval(std::span<const double> memberDeviations);

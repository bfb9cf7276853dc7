/*
 * Free functions that judge, solve and score one linear system A x = b, sharing no state and
 * passing everything through arguments and results. The coverage check and the solver each read
 * the coefficient matrix separately and report failure in their result. The singular values the
 * solver has cleaned are what the condition number expects. Group mean and deviation underlie both
 * the condition statistics and the misfit score, while the remaining functions turn numbers into
 * cut values, intervals or display names.
 */
#include "dispersion/LSAlgebraSolver.h"

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>

// Sensors in unknown mode matter only when there are no unknowns: 0 unknowns, 3 measuring sensors
// and 1 unknown-mode sensor give Overdetermined instead of Nonexistent.
LSSystemState ClassifySystem(int unknownRates, int unknownBackgrounds, int measuringSensors, int unknownModeSensors)
{
    if (unknownRates == 0 && unknownModeSensors == 0 && unknownBackgrounds == 0)
        return LSSystemState::Nonexistent;
    const int unknowns = unknownRates + unknownBackgrounds;
    if (unknowns == measuringSensors)
        return LSSystemState::Unique;
    return unknowns < measuringSensors ? LSSystemState::Overdetermined : LSSystemState::Underdetermined;
}

TLSCoverage CheckCoverage(const Eigen::MatrixXd& a, bool unknownBackground)
{
    TLSCoverage coverage;
    // Evaluated once into a stored mask that both the row and the column test read. A NaN
    // coefficient compares false and so counts as not seeing.
    const Eigen::Array<bool, Eigen::Dynamic, Eigen::Dynamic> sees = a.array().abs() > CoverageLimit;
    if (unknownBackground)
        for (Eigen::Index row = 0; row < a.rows(); ++row)
            if (!sees.row(row).any()) {
                // On this return FirstUncovered is still -1 and Seen is empty, so neither says
                // anything about the columns.
                coverage.FirstBlindRow = static_cast<int>(row);
                return coverage;
            }
    coverage.SensorCoverage = true;

    coverage.Seen.resize(a.cols());
    for (Eigen::Index col = 0; col < a.cols(); ++col) {
        coverage.Seen(col) = sees.col(col).any();
        if (!coverage.Seen(col) && coverage.FirstUncovered < 0)
            coverage.FirstUncovered = static_cast<int>(col);
    }
    coverage.UnknownCoverage = coverage.FirstUncovered < 0;
    return coverage;
}

TLSSolution SolveLeastSquares(const Eigen::MatrixXd& a, const Eigen::VectorXd& b)
{
    const Eigen::Index n = a.cols();
    TLSSolution solution;
    solution.X = Eigen::VectorXd::Zero(n);
    solution.W = Eigen::VectorXd::Zero(n);
    // An empty system, or a b of the wrong length, keeps the default status Solved with X and W
    // zero and rank 0.
    if (n == 0 || a.rows() == 0 || b.size() != a.rows())
        return solution;

    // The thin factors have k = min(rows, columns) vectors, so U^T b and V times a k-vector fit
    // together below.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    if (svd.info() != Eigen::Success) {
        solution.Status = LSSolveStatus::DecompositionFailed;
        return solution;
    }
    // With fewer rows than columns the missing singular values are zero, as for a system padded with zero
    // rows.
    Eigen::VectorXd w = Eigen::VectorXd::Zero(n);
    w.head(svd.singularValues().size()) = svd.singularValues();
    if (!w.allFinite()) {
        solution.Status = LSSolveStatus::NotFinite;
        return solution;
    }
    const double wMax = std::max(0.0, w.maxCoeff());
    const auto size = static_cast<double>(std::max(a.rows(), n));
    Eigen::Index rank = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        // With 12 rows, 3 columns and w = (4, 1, 1e-16) the cut is 12 * 2.2e-16 * 4 = 1.1e-14, so
        // the last becomes 0 and the rank is 2. The second test is for an all-zero matrix, where
        // the cut is itself 0 and 0 < 0 would let zeros count towards the rank.
        if (w(i) < size * SingularValueCut * wMax || w(i) <= 0.0)
            w(i) = 0.0;
        else
            ++rank;
    }

    const Eigen::Index k = svd.singularValues().size();
    const Eigen::VectorXd projected = svd.matrixU().transpose() * b;
    // Entries with a zero singular value stay 0, which avoids the division and keeps that
    // direction out of x.
    Eigen::VectorXd scaled = Eigen::VectorXd::Zero(k);
    for (Eigen::Index i = 0; i < k; ++i)
        if (w(i) != 0.0)
            scaled(i) = projected(i) / w(i);
    const Eigen::VectorXd x = svd.matrixV() * scaled;
    if (!x.allFinite()) {
        solution.Status = LSSolveStatus::NotFinite;
        return solution;
    }
    // Stored only after the finiteness check, so a failed solve still returns zero X, zero W and
    // rank 0.
    solution.X = x;
    solution.W = w;
    solution.Rank = rank;
    if (rank < n) {
        // A null vector of unit length has components of order 1 on the columns it combines and of the
        // order of rounding on the others.
        constexpr double Share = 1e-6;
        // Two identical columns, for example, give the null vector (0.71, -0.71, 0), so both are
        // listed and the third column is not. The break lists a column once even if several null
        // vectors involve it.
        for (Eigen::Index col = 0; col < n; ++col)
            for (Eigen::Index i = 0; i < k; ++i)
                if (w(i) == 0.0 && std::abs(svd.matrixV()(col, i)) > Share) {
                    solution.DependentColumns.push_back(col);
                    break;
                }
    }
    return solution;
}

std::string_view SolveStatusText(LSSolveStatus status)
{
    switch (status) {
    case LSSolveStatus::Solved: return "";
    case LSSolveStatus::DecompositionFailed: return ": the least-squares decomposition failed; no solution.";
    case LSSolveStatus::NotFinite: return ": the least-squares solution is not a finite number; no solution.";
    }
    return "";
}

double ConditionNumber(const Eigen::VectorXd& w, bool hasUnknownRates)
{
    if (!hasUnknownRates)
        return 0.0;
    double wMin = SingularConditionNumber;
    double wMax = 0.0;
    for (Eigen::Index i = 0; i < w.size(); ++i) {
        wMin = std::min(wMin, w(i));
        wMax = std::max(wMax, w(i));
    }
    // The exact comparison relies on small values having been set to exactly 0 by
    // SolveLeastSquares. W = (4, 0.5) gives 8.
    if (wMin == 0.0)
        return SingularConditionNumber;
    return wMax / wMin;
}

double GroupMean(const TGroupValues& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / LSAlgebraGroupCount;
}

// The centre need not be the mean, and an offset adds to the result: ten values of 5 about 4 give
// sqrt(10/9) = 1.05.
double GroupDeviation(const TGroupValues& values, double centre)
{
    double sum = 0.0;
    for (double v : values)
        sum += (v - centre) * (v - centre);
    return std::sqrt(sum / (LSAlgebraGroupCount - 1));
}

double MisfitScore(double residual, const TGroupValues& groupResiduals, double reading)
{
    // A residual that is not a number is no fit at all: nothing can explain it.
    if (!std::isfinite(residual))
        return std::numeric_limits<double>::infinity();
    if (residual == 0.0)
        return 0.0;
    // Every term in units of the largest of the residual, the group residuals and the reading's share (a
    // power of two, so that scaling rounds nothing): neither a gross misfit's squares (residuals above
    // about 1e154) nor a spread beyond the largest double overflows into an infinite spread that would
    // score it 0.
    double largest = std::abs(residual);
    for (double r : groupResiduals) {
        if (!std::isfinite(r))
            return std::numeric_limits<double>::infinity();
        largest = std::max(largest, std::abs(r));
    }
    const double share = ReadingUncertainty * reading;
    if (std::isfinite(share))
        largest = std::max(largest, std::abs(share));
    int exponent = 0;
    std::frexp(largest, &exponent);
    TGroupValues scaled{};
    for (size_t g = 0; g < scaled.size(); ++g)
        scaled[g] = std::ldexp(groupResiduals[g], -exponent);
    // Residual 3, ten group residuals of 3 and a reading of 100 give share 1, largest 3 and
    // exponent 2; the ratios' spread is 0, the scaled share 0.25, and the score 0.75 / 0.25 = 3.
    const double ratios = GroupDeviation(scaled, GroupMean(scaled));
    const double spread = std::hypot(ratios / std::sqrt(static_cast<double>(LSAlgebraGroupCount)),
                                     std::ldexp(share, -exponent));
    // A NaN reading makes the spread NaN, which fails the comparison and scores infinity.
    return spread > 0.0 ? std::ldexp(std::abs(residual), -exponent) / spread : std::numeric_limits<double>::infinity();
}

double CutSmall(double value, double limit)
{
    return std::abs(value) < limit ? 0.0 : value;
}

double CutRelativeDeviation(double deviation, double value)
{
    // Zero is tested first so that the division is never by 0.
    if (value == 0.0 || std::abs(deviation / value) < 1e-12)
        return 0.0;
    return deviation;
}

TConditionStatistics ConditionStatistics(const TGroupValues& groupConditions, double meanSystemCondition,
                                         bool hasUnknownRates)
{
    TConditionStatistics statistics;
    if (!hasUnknownRates)
        return statistics;
    statistics.Mean = GroupMean(groupConditions);
    // The groups' mean only gates this; the logarithm is of the mean system's number, so 250 gives
    // 2.4.
    if (statistics.Mean > 0.0 && meanSystemCondition > 0.0)
        statistics.Sensitivity = std::log10(meanSystemCondition);
    statistics.Deviation = GroupDeviation(groupConditions, statistics.Mean);
    return statistics;
}

std::string_view SensitivityName(double sensitivity)
{
    static constexpr std::string_view Names[] = {"Undetermined", "Low", "Moderate", "High"};
    // Truncated toward zero, so that a sensitivity just below 0 still reads "Low".
    const int index = std::isnan(sensitivity) ? 0 : static_cast<int>(std::clamp(sensitivity, -1.0, 2.01));
    return Names[1 + std::clamp(index, 0, 2)];
}

std::string_view SystemStateName(LSSystemState state)
{
    static constexpr std::string_view Names[] = {"Nonexistent", "Underdetermined", "Overdetermined", "Unique"};
    // The table order must match the enumerator values; the mask keeps the index inside its four
    // entries.
    return Names[static_cast<int>(state) & 3];
}

double ConfidenceInterval(double standardDeviation)
{
    return ConfidenceIntervalFactor * standardDeviation;
}

// Deviations add as squares, as for independent members: 3 and 4 give 5, and an empty span gives
// 0.
double GroupStandardDeviation(std::span<const double> memberDeviations)
{
    double sum = 0.0;
    for (double sd : memberDeviations)
        sum += sd * sd;
    return std::sqrt(sum);
}

double GroupConfidenceInterval(std::span<const double> memberDeviations)
{
    double sum = 0.0;
    for (double sd : memberDeviations)
        sum += ConfidenceInterval(sd) * ConfidenceInterval(sd);
    return std::sqrt(sum);
}

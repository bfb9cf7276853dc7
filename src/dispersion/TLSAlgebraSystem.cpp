/*
 * Turns one tracer's readings and source ratios into a matrix equation and solves it by least
 * squares. Build fills A and B, taking the known contributions off each reading, and Solve then
 * checks on A which unknowns the sensors see before it computes X and W. Solve works on whatever
 * Build last left, so Build has to succeed first. DependentReason and Residuals read the stored
 * results afterwards. Both steps write their status and refusals into the caller's record, while
 * detected flags go straight to the sources and the inputs.
 */
#include "dispersion/TLSAlgebraSystem.h"

#include "project/TTracerSpecies.h"

#include <cmath>
#include <limits>

TLSAlgebraSystem::TLSAlgebraSystem(const TLSAlgebraUnknowns& objects, int tracer,
                                   const std::vector<TLSAlgebraUnknown>& unknowns,
                                   const std::vector<TLSAlgebraSensor*>& rows)
    : Objects(objects), Tracer(tracer), Unknowns(unknowns), Rows(rows)
{}

// Fetches the source's whole table of group values and then either averages it or picks one entry.
// The group index is not range checked, so it must be negative or a valid index of the table. On
// false, value keeps what it held before.
bool TLSAlgebraSystem::Ratio(const TLSAlgebraSensor& sensor, int record, bool area, int position, int group,
                             double& value)
{
    TGroupValues ratios{};
    const bool found =
        area ? sensor.GetAreaRatios(record, position, ratios) : sensor.GetPointRatios(record, position, ratios);
    if (!found)
        return false;
    value = group < 0 ? GroupMean(ratios) : ratios[static_cast<size_t>(group)];
    return true;
}

bool TLSAlgebraSystem::Build(int group, TLSAlgebraTracer& record)
{
    using Type = TLSAlgebraUnknown::Type;
    const int t = Tracer;
    const std::string& tracer = TracerNames()[static_cast<size_t>(t)];
    const auto rows = static_cast<Eigen::Index>(Rows.size());
    const auto cols = static_cast<Eigen::Index>(Unknowns.size());
    // Starting from zeros at full size drops the previous group's numbers, and clearing NotFinite
    // keeps an old cause from being reported for this system.
    A = Eigen::MatrixXd::Zero(rows, cols);
    B = Eigen::VectorXd::Zero(rows);
    NotFinite.clear();
    const bool backgroundKnown = !Objects.BackgroundUnknown(t);
    // A sensor without a record, or whose ratio tables do not match the sources, makes the tracer
    // inconsistent: nothing of it can be solved or kept.
    const auto fail = [&](TLSAlgebraRefusal::TKind refusal, const std::string& reason) {
        // Returns false in every case, so callers can write return fail(...) and leave Build at
        // once. A and B may then be only partly filled and must not be solved.
        record.Refusal.Refuse(refusal, reason);
        record.SolutionStatus = TAlgebraSolutionReadout::Inconsistent;
        record.SensorCoverage = false;
        return false;
    };
    // The first value that is not a number, by the object it comes from: it leaves no finite solution.
    const auto notFinite = [&](double value, const auto& cause) {
        // Only the first cause is kept, and its text is built only when needed. Build goes on
        // after a bad value; Solve uses the text if no solution comes out.
        if (!std::isfinite(value) && NotFinite.empty())
            NotFinite = cause();
    };
    for (Eigen::Index j = 0; j < rows; ++j) {
        const TLSAlgebraSensor& sensor = *Rows[static_cast<size_t>(j)];
        const std::string name = sensor.GetDisplayName();
        // Must come before the height is read, because everything below uses record 0 of the
        // sensor.
        if (sensor.GetRecordCount() < 1)
            return fail(TLSAlgebraRefusal::TKind::NoMeasuringPoint, name + " has no measuring point");
        const auto noRatio = [&](const std::string& source) {
            return fail(TLSAlgebraRefusal::TKind::MissingRatio, name + " holds no LS model results for " + source);
        };
        const double height = sensor.GetRecordHeight(0);
        const double u = Objects.Inputs->GetWindSpeed(height);
        // Area-source ratios are divided by the wind speed at the sensor.
        const auto perWind = [&](double ratio) {
            // A speed of zero, below zero or NaN fails the test u > 0 and is replaced by infinity,
            // which makes notFinite record this cause.
            notFinite(u > 0.0 ? u : std::numeric_limits<double>::infinity(),
                      [&] { return "the wind speed at " + name + " is not above zero"; });
            return ratio / u;
        };
        // The right-hand side starts as the reading and loses each known share. With a reading of
        // 10, a given background of 2, and a given area source of rate 4 with ratio 3 at wind
        // speed 2, it becomes 10 - 2 - 4 * 3 / 2 = 2, which is left for the unknowns to explain.
        double b = sensor.GetConcentration(t);
        notFinite(b, [&] { return name + " gives a " + tracer + " concentration that is not a number"; });
        if (backgroundKnown) {
            const double background = Objects.Background->GetBackgroundConcentration(t, height);
            notFinite(background,
                      [&] { return "the background " + tracer + " concentration at " + name + " is not a number"; });
            b -= background;
        }
        // A given source's share of the concentration: its rate and its ratio must be numbers.
        const auto knownTerm = [&](const TLSAlgebraSource& source, double ratio) {
            // Rate and ratio are tested apart, before they are multiplied, so that the message can
            // name the one at fault.
            notFinite(source.GetEmissionRate(t), [&] {
                return source.GetDisplayName() + " has a given " + tracer + " emission rate that is not a number";
            });
            notFinite(ratio,
                      [&] { return name + " has a ratio for " + source.GetDisplayName() + " that is not a number"; });
        };
        double ratio = 0.0;
        for (size_t k = 0; k < Objects.AreaSources.size(); ++k) {
            const TLSAlgebraSource* s = Objects.AreaSources[k];
            if (s->IsRateUnknown() || !s->EmitsTracer(t))
                continue;
            // The index k counts through the full source list, skipped sources included, because
            // the ratio tables are looked up by that position.
            if (!Ratio(sensor, 0, true, static_cast<int>(k), group, ratio))
                return noRatio(s->GetDisplayName());
            knownTerm(*s, ratio);
            b -= s->GetEmissionRate(t) * perWind(ratio);
        }
        for (size_t p = 0; p < Objects.PointSources.size(); ++p) {
            const TLSAlgebraSource* s = Objects.PointSources[p];
            if (s->IsRateUnknown() || !s->EmitsTracer(t))
                continue;
            if (!Ratio(sensor, 0, false, static_cast<int>(p), group, ratio))
                return noRatio(s->GetDisplayName());
            knownTerm(*s, ratio);
            // Point-source ratios enter as they are, without the division by wind speed that area
            // sources need.
            b -= s->GetEmissionRate(t) * ratio;
        }
        B(j) = b;
        for (Eigen::Index col = 0; col < cols; ++col) {
            const TLSAlgebraUnknown& unknown = Unknowns[static_cast<size_t>(col)];
            double a = 0.0;
            switch (unknown.Kind) {
            case Type::AreaSource:
                if (!Ratio(sensor, 0, true, unknown.Position, group, ratio))
                    return noRatio(Objects.Name(unknown));
                a = perWind(ratio);
                break;
            case Type::PointSource:
                if (!Ratio(sensor, 0, false, unknown.Position, group, ratio))
                    return noRatio(Objects.Name(unknown));
                a = ratio;
                break;
            case Type::Group:
                // The group has one column and so one rate shared by its members, which makes its
                // coefficient the sum of their ratios: 0.5 and 0.25 give 0.75. Members with a
                // given rate are not listed here; their share was already taken off b.
                for (int member : unknown.Members) {
                    if (!Ratio(sensor, 0, false, member, group, ratio))
                        return noRatio(Objects.PointSources[static_cast<size_t>(member)]->GetDisplayName());
                    a += ratio;
                }
                break;
            // An unknown background adds directly to the reading, so its coefficient is 1 in every
            // row.
            case Type::Background: a = 1.0; break;
            }
            notFinite(a, [&] { return name + " has a ratio for " + Objects.Name(unknown) + " that is not a number"; });
            A(j, col) = a;
        }
    }
    return true;
}

bool TLSAlgebraSystem::Solve(TLSAlgebraTracer& record)
{
    using Kind = TLSAlgebraRefusal::TKind;
    const int t = Tracer;
    const TLSCoverage coverage = CheckCoverage(A, Objects.BackgroundUnknown(t));
    record.SensorCoverage = coverage.SensorCoverage;
    record.UnknownCoverage = coverage.UnknownCoverage;
    record.CoverageChecked = coverage.SensorCoverage;
    record.FirstUncoveredIsBackground = false;
    // Runs before any return, so the detected flags are set even when the solution is refused
    // below. A group has no Source and is flagged through the inputs; the background has neither
    // and is passed over.
    for (Eigen::Index col = 0; col < coverage.Seen.size(); ++col) {
        const TLSAlgebraUnknown& unknown = Unknowns[static_cast<size_t>(col)];
        const bool seen = coverage.Seen(col);
        if (unknown.Kind == TLSAlgebraUnknown::Type::Group)
            Objects.Inputs->SetGroupDetected(unknown.GroupIndex, t, seen);
        else if (unknown.Source != nullptr)
            unknown.Source->SetDetected(t, seen);
    }
    const std::string& tracer = TracerNames()[static_cast<size_t>(t)];
    // An unseen unknown is recorded as a refusal here, but the solve still runs. The status set at
    // the end then makes Solve return false.
    if (coverage.SensorCoverage && !coverage.UnknownCoverage) {
        record.FirstUncovered = coverage.FirstUncovered;
        const TLSAlgebraUnknown& first = Unknowns[static_cast<size_t>(coverage.FirstUncovered)];
        record.FirstUncoveredIsBackground = first.Kind == TLSAlgebraUnknown::Type::Background;
        record.Refusal.Refuse(Kind::UnknownNotSeen,
                              record.FirstUncoveredIsBackground
                                  ? "the unknown background " + tracer + " concentration cannot be determined"
                                  : Objects.Name(first) + " was not intercepted by any " + tracer + " sensors");
    }
    // Zeros of the right length stand in for the solution on each early return below, so X and W
    // never keep an earlier group's numbers.
    X = Eigen::VectorXd::Zero(A.cols());
    W = Eigen::VectorXd::Zero(A.cols());
    // A row that sees no unknown stops the solve. The sensor is named only when the reported row
    // is a valid index.
    if (!coverage.Succeeded() && !coverage.SensorCoverage) {
        const int row = coverage.FirstBlindRow;
        if (row >= 0 && row < static_cast<int>(Rows.size()))
            record.Refusal.Refuse(Kind::SensorSeesNothing,
                                  Rows[static_cast<size_t>(row)]->GetDisplayName() + " sees none of the unknowns");
        record.SolutionStatus = TAlgebraSolutionReadout::Inconsistent;
        return false;
    }
    const TLSSolution solution = SolveLeastSquares(A, B);
    if (!solution.IsSolved()) {
        // Nothing of a failed decomposition is kept, the background included.
        record.SolveFailure = solution.Status;
        // A bad input found by Build is the most precise cause, so it comes first; otherwise the
        // text tells a result that is not finite from a decomposition that failed.
        const bool decomposed = solution.Status != LSSolveStatus::DecompositionFailed;
        record.Refusal.Refuse(Kind::NoFiniteSolution,
                              !NotFinite.empty() ? NotFinite
                                  : decomposed   ? "the least-squares solution is not a finite number"
                                                 : "the least-squares decomposition failed");
        // Overrides the coverage found above, while CoverageChecked stays true, so the detected
        // flags still count as findings.
        record.SensorCoverage = false;
        record.SolutionStatus = TAlgebraSolutionReadout::Inconsistent;
        return false;
    }
    X = solution.X;
    W = solution.W;
    Rank = solution.Rank;
    Dependent = solution.DependentColumns;
    // With an unseen unknown this gives Inconsistent and false, yet X, W, Rank and Dependent are
    // filled and SensorCoverage stays true.
    record.SolutionStatus =
        coverage.Succeeded() ? TAlgebraSolutionReadout::Solved : TAlgebraSolutionReadout::Inconsistent;
    return record.SolutionStatus == TAlgebraSolutionReadout::Solved;
}

// Dependent is replaced only when the solver succeeds, so this describes the last such solve.
// Columns outside the unknowns are skipped, and the background is named by its tracer rather than
// by its display name.
std::string TLSAlgebraSystem::DependentReason() const
{
    const std::string& tracer = TracerNames()[static_cast<size_t>(Tracer)];
    std::vector<std::string> names;
    for (const Eigen::Index col : Dependent) {
        if (col < 0 || col >= static_cast<Eigen::Index>(Unknowns.size()))
            continue;
        const TLSAlgebraUnknown& unknown = Unknowns[static_cast<size_t>(col)];
        names.push_back(unknown.Kind == TLSAlgebraUnknown::Type::Background
                            ? "the background " + tracer + " concentration"
                            : Objects.Name(unknown));
    }
    return TLSAlgebraRefusal::DependentReason(names, tracer);
}

// Takes any x, not just this system's X, so one system's readings can be compared with another's
// solution. A positive entry means the reading lies above the prediction: 5 against 3 gives 2. An
// x of the wrong length yields zeros instead of an invalid product.
Eigen::VectorXd TLSAlgebraSystem::Residuals(const Eigen::VectorXd& x) const
{
    if (x.size() != A.cols())
        return Eigen::VectorXd::Zero(A.rows());
    return B - A * x;
}

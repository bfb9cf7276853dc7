/*
 * Writes the solution of one tracer back to the sources, the background and the sensors, and
 * derives its statistics and misfit. StoreMean comes first, because it keeps the mean solution and
 * sizes the residual table that StoreGroup fills. StoreGroup then runs for each particle group,
 * stores that group's rates and predicts the unknown sensors from them. StoreStatistics,
 * StoreBackgroundDeviation and StoreMisfit read what the groups left behind, so they follow the
 * last group and precede the next tracer, which reuses the same per-group arrays. Clear resets the
 * results instead when there is no solution to store.
 */
#include "dispersion/TLSAlgebraResults.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks a condition number as not calculated; rates and concentrations are reset to 0.0 instead.
constexpr double UnsetResult = -9999.0;
// Solved rates, backgrounds and predictions below these are rounding noise.
constexpr double SmallRate = 1e-15;
constexpr double SmallConcentration = 1e-14;
// The factor in place of 1/U where the wind speed at a record is not positive.
constexpr double CalmFactor = 1e20;

} // namespace

TLSAlgebraResults::TLSAlgebraResults(const TLSAlgebraUnknowns& objects, int tracer, TLSAlgebraTracer& record,
                                     const std::vector<TLSAlgebraUnknown>& unknowns,
                                     const std::vector<TLSAlgebraSensor*>& rows)
    : Objects(objects), Tracer(tracer), Record(record), Unknowns(unknowns), Rows(rows)
{}

void TLSAlgebraResults::StoreMean(const TLSAlgebraSystem& system)
{
    using Type = TLSAlgebraUnknown::Type;
    const int t = Tracer;
    Record.MeanSystemCondition = ConditionNumber(system.W, Record.Counts.UnknownRates > 0);
    for (size_t col = 0; col < Unknowns.size(); ++col) {
        const TLSAlgebraUnknown& unknown = Unknowns[col];
        const double x = system.X(static_cast<Eigen::Index>(col));
        switch (unknown.Kind) {
        case Type::AreaSource:
        case Type::PointSource: unknown.Source->SetEmissionRate(t, CutSmall(x, SmallRate)); break;
        case Type::Group:
            // A group is a single unknown, so each member receives the full solved rate and not a
            // share of it: x = 0.002 with members 3 and 5 gives 0.002 kg/s to both.
            for (int member : unknown.Members)
                Objects.PointSources[static_cast<size_t>(member)]->SetEmissionRate(t, CutSmall(x, SmallRate));
            break;
        case Type::Background:
            Objects.Background->SetConcentration(t, CutSmall(x, SmallConcentration));
            Objects.Background->RefreshUnits(t);
            break;
        }
    }
    // Kept as solved, without the CutSmall applied to the stored rates, so that the residuals
    // belong to the exact solution.
    MeanSolution = system.X;
    MeanResiduals = system.Residuals(MeanSolution);
    // Starts at zero with one row per reading and one column per group, which discards the
    // residuals of an earlier solve. StoreGroup fills a column only if these dimensions fit its
    // system.
    GroupResiduals = Eigen::MatrixXd::Zero(MeanResiduals.size(), LSAlgebraGroupCount);
}

void TLSAlgebraResults::StoreGroup(int group, const TLSAlgebraSystem& system)
{
    using Type = TLSAlgebraUnknown::Type;
    const int t = Tracer;
    TLSAlgebraBackground* background = Objects.Background;
    GroupConditions[static_cast<size_t>(group)] = ConditionNumber(system.W, Record.Counts.UnknownRates > 0);
    bool backgroundSolved = false;
    for (size_t col = 0; col < Unknowns.size(); ++col) {
        const TLSAlgebraUnknown& unknown = Unknowns[col];
        // A solution shorter than the list of unknowns yields 0.0 for the missing columns instead
        // of a read past its end.
        const double x =
            static_cast<Eigen::Index>(col) < system.X.size() ? system.X(static_cast<Eigen::Index>(col)) : 0.0;
        switch (unknown.Kind) {
        case Type::AreaSource:
        // Group rates are stored without the cut for small values, so the deviations are computed
        // from the raw solutions.
        case Type::PointSource: unknown.Source->SetGroupRate(group, x); break;
        case Type::Group:
            for (int member : unknown.Members)
                Objects.PointSources[static_cast<size_t>(member)]->SetGroupRate(group, x);
            break;
        case Type::Background:
            background->SetGroupValue(group, x);
            background->NotifyDataChanged();
            backgroundSolved = true;
            break;
        }
    }
    // Given sources get their given rate in every group. PredictConcentrations can then read the
    // group rate of any emitting source, and no value from the previous tracer remains in the
    // array.
    for (TLSAlgebraSource* s : Objects.AreaSources)
        if (!s->IsRateUnknown() && s->EmitsTracer(t))
            s->SetGroupRate(group, s->GetEmissionRate(t));
    for (TLSAlgebraSource* s : Objects.PointSources)
        if (!s->IsRateUnknown() && s->EmitsTracer(t))
            s->SetGroupRate(group, s->GetEmissionRate(t));
    // A given background is copied into the group value for the same reason. The background object
    // must exist here, whether it is solved for or not.
    if (!backgroundSolved)
        background->SetGroupValue(group, background->GetConcentration(t));
    // Has to follow the writes above, because it reads this group's rates and background back from
    // the objects.
    PredictConcentrations(group);
    // The group's ratios at the mean solution: how far the ratios' scatter alone moves each residual.
    if (GroupResiduals.cols() == LSAlgebraGroupCount && GroupResiduals.rows() == system.A.rows() &&
        MeanSolution.size() == system.A.cols())
        GroupResiduals.col(group) = system.Residuals(MeanSolution);
}

// Adds up, for each record of the sensors in Unknown mode, the background, ratio * rate / U for
// area sources and ratio * rate for point sources. With a background of 1e-6, an area ratio of 20,
// a rate of 1e-7 and U = 4 m/s, the source adds 5e-7 and the prediction is 1.5e-6 kg/m^3.
void TLSAlgebraResults::PredictConcentrations(int group)
{
    const int t = Tracer;
    const double background = Objects.Background->GetGroupValue(group);
    for (TLSAlgebraSensor* sensor : Objects.Sensors) {
        if (!sensor->IsUnknownMode() || !sensor->MeasuresTracer(t))
            continue;
        for (int r = 0; r < sensor->GetRecordCount(); ++r) {
            const double u = Objects.Inputs->GetWindSpeed(sensor->GetRecordHeight(r));
            // Avoids dividing by zero in calm air; a speed that is not a number also fails the
            // test and takes CalmFactor.
            const double f = u > 0.0 ? 1.0 / u : CalmFactor;
            double value = background;
            double ratio = 0.0;
            bool complete = true;
            for (size_t k = 0; k < Objects.AreaSources.size() && complete; ++k) {
                const TLSAlgebraSource* s = Objects.AreaSources[k];
                if (!s->EmitsTracer(t))
                    continue;
                // If the ratio is missing, the sum on the next line is meaningless, but complete
                // ends both loops and the value is thrown away below.
                complete = TLSAlgebraSystem::Ratio(*sensor, r, true, static_cast<int>(k), group, ratio);
                value += ratio * s->GetGroupRate(group) * f;
            }
            for (size_t p = 0; p < Objects.PointSources.size() && complete; ++p) {
                const TLSAlgebraSource* s = Objects.PointSources[p];
                if (!s->EmitsTracer(t))
                    continue;
                // Point-source ratios already are concentration per emission rate, so the wind
                // factor f is not applied.
                complete = TLSAlgebraSystem::Ratio(*sensor, r, false, static_cast<int>(p), group, ratio);
                value += ratio * s->GetGroupRate(group);
            }
            if (!complete) {
                // The record's tables do not match the sources: it stays not calculated.
                const std::pair<TLSAlgebraSensor*, int> entry{sensor, r};
                // The same record usually fails again for the next group, so it is entered only
                // once.
                if (std::find(MismatchedRecords.begin(), MismatchedRecords.end(), entry) == MismatchedRecords.end())
                    MismatchedRecords.push_back(entry);
                sensor->SetRecordCalculated(r, false);
                continue;
            }
            sensor->SetGroupValue(r, group, value);
        }
    }
}

// Needs the group values of all groups for this tracer, since every deviation below is taken over
// the full set.
void TLSAlgebraResults::StoreStatistics()
{
    using Type = TLSAlgebraUnknown::Type;
    const int t = Tracer;
    const TConditionStatistics c =
        ConditionStatistics(GroupConditions, Record.MeanSystemCondition, Record.Counts.UnknownRates > 0);
    Record.MeanCondition = c.Mean;
    Record.ConditionDeviation = c.Deviation;
    Record.Sensitivity = c.Sensitivity;
    Record.RefusedSensitivity.reset();

    // Collects a source's solutions of all groups into one array for GroupDeviation.
    const auto groupRates = [](const TLSAlgebraSource& s) {
        TGroupValues rates{};
        for (int g = 0; g < LSAlgebraGroupCount; ++g)
            rates[static_cast<size_t>(g)] = s.GetGroupRate(g);
        return rates;
    };
    for (const TLSAlgebraUnknown& unknown : Unknowns) {
        if (unknown.Kind == Type::AreaSource) {
            const double rate = unknown.Source->GetEmissionRate(t);
            // GroupDeviation is given the rate from the mean system, not the average of the group
            // rates.
            unknown.Source->SetRateStdDev(
                t, CutRelativeDeviation(GroupDeviation(groupRates(*unknown.Source), rate), rate));
            unknown.Source->SetRateValid(t, true);
        }
    }
    // Single point sources and group members take the same path: the list holds one source, all
    // members of a group, or nothing for the other kinds. Their deviation is stored without the
    // relative cut used for area sources.
    for (const TLSAlgebraUnknown& unknown : Unknowns) {
        std::vector<TLSAlgebraSource*> sources;
        if (unknown.Kind == Type::PointSource)
            sources.push_back(unknown.Source);
        if (unknown.Kind == Type::Group)
            for (int member : unknown.Members)
                sources.push_back(Objects.PointSources[static_cast<size_t>(member)]);
        for (TLSAlgebraSource* s : sources) {
            s->SetRateStdDev(t, GroupDeviation(groupRates(*s), s->GetEmissionRate(t)));
            s->SetRateValid(t, true);
        }
    }
    for (TLSAlgebraSensor* sensor : Objects.Sensors) {
        if (!sensor->MeasuresTracer(t))
            continue;
        if (sensor->IsUnknownMode()) {
            for (int r = 0; r < sensor->GetRecordCount(); ++r) {
                // A mismatched record lacks the prediction of at least one group, so averaging
                // would mix in old values. Skipping it also leaves it marked as not calculated.
                if (std::find(MismatchedRecords.begin(), MismatchedRecords.end(), std::make_pair(sensor, r)) !=
                    MismatchedRecords.end())
                    continue;
                TGroupValues values{};
                for (int g = 0; g < LSAlgebraGroupCount; ++g)
                    values[static_cast<size_t>(g)] = sensor->GetGroupValue(r, g);
                // A predicted concentration is the mean over the groups, unlike the solved rates,
                // which come from the mean system. It is cut before the deviation is taken, so the
                // deviation refers to the value that is stored.
                const double mean = CutSmall(GroupMean(values), SmallConcentration);
                sensor->SetRecordConcentration(r, t, mean);
                sensor->SetRecordDeviation(r, t, CutRelativeDeviation(GroupDeviation(values, mean), mean));
                // The project's adapter ignores true, so there this call does not raise the flag.
                sensor->SetRecordCalculated(r, true);
            }
        }
        sensor->RefreshUnits(t);
    }
}

// Applies only to a solved background; a given one keeps its deviation. It must run while the
// background's group values still belong to this tracer.
void TLSAlgebraResults::StoreBackgroundDeviation()
{
    const int t = Tracer;
    if (!Objects.BackgroundUnknown(t))
        return;
    TLSAlgebraBackground* background = Objects.Background;
    TGroupValues values{};
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        values[static_cast<size_t>(g)] = background->GetGroupValue(g);
    const double concentration = background->GetConcentration(t);
    background->SetDeviation(t, CutRelativeDeviation(GroupDeviation(values, concentration), concentration));
    background->RefreshUnits(t);
}

void TLSAlgebraResults::Clear()
{
    const int t = Tracer;
    Record.MeanSystemCondition = UnsetResult;
    Record.MeanCondition = UnsetResult;
    Record.ConditionDeviation = UnsetResult;
    for (const std::vector<TLSAlgebraSource*>* sources : {&Objects.AreaSources, &Objects.PointSources})
        for (TLSAlgebraSource* s : *sources) {
            // Given rates are input and stay as they are; only solved rates of sources that emit
            // this tracer are reset.
            if (!s->IsRateUnknown() || !s->EmitsTracer(t))
                continue;
            s->SetEmissionRate(t, 0.0);
            s->SetRateStdDev(t, 0.0);
            s->SetRateValid(t, false);
        }
    // The background is reset only if SensorCoverage is not set; otherwise its concentration
    // stays. Its deviation is not touched in either case.
    if (!Record.SensorCoverage && Objects.BackgroundUnknown(t)) {
        Objects.Background->SetConcentration(t, 0.0);
        Objects.Background->RefreshUnits(t);
    }
}

// Looks for the one reading that lies furthest outside the scatter of the models and describes it
// in words. The earlier text is cleared first, so every early return leaves no misfit.
void TLSAlgebraResults::StoreMisfit()
{
    const int t = Tracer;
    Record.ClearMisfit();
    // The residuals must match the current rows and groups, or a row number would point at the
    // wrong sensor.
    if (MeanResiduals.size() != static_cast<Eigen::Index>(Rows.size()) ||
        GroupResiduals.rows() != MeanResiduals.size() || GroupResiduals.cols() != LSAlgebraGroupCount)
        return;
    int worst = -1;
    // Starting at the limit makes it the threshold as well: a score equal to it is not reported.
    // Of two equal scores above it, the earlier row wins.
    double worstScore = MisfitLimit;
    for (Eigen::Index j = 0; j < MeanResiduals.size(); ++j) {
        const double residual = MeanResiduals(j);
        // What rounding leaves of a reading the fit meets exactly.
        if (std::abs(residual) < SmallConcentration)
            continue;
        TGroupValues groups{};
        for (int g = 0; g < LSAlgebraGroupCount; ++g)
            groups[static_cast<size_t>(g)] = GroupResiduals(j, g);
        // The residual is weighed against how much the same row's residual varies from group to
        // group, and against the size of the reading.
        const double score = MisfitScore(residual, groups, Rows[static_cast<size_t>(j)]->GetConcentration(t));
        if (score > worstScore) {
            worstScore = score;
            worst = static_cast<int>(j);
        }
    }
    if (worst < 0)
        return;
    const TLSAlgebraSensor& sensor = *Rows[static_cast<size_t>(worst)];
    const double residual = MeanResiduals(worst);
    // Such a residual has no amount or direction to print, so it gets a sentence of its own.
    if (!std::isfinite(residual))
        Record.Misfit = sensor.GetDisplayName() + " is left off the fit by a residual that is not a finite number";
    else
        Record.Misfit = sensor.GetDisplayName() + " reads " + sensor.ConcentrationText(t, std::abs(residual)) +
            (residual > 0.0 ? " above" : " below") + " the fit, far outside the models' scatter";
    // A given background may itself be wrong, so it is named as a possible cause; a solved one was
    // fitted together with the rates, which leaves the sensor.
    Record.MisfitCause = Objects.BackgroundUnknown(t) ? "that sensor does not fit the others"
                                                      : "the given background or that sensor does not fit";
}

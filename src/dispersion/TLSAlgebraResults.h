#pragma once
// What one tracer's solution leaves in the objects and in the tracer's record: the rates and the
// background solved from the group means, each particle group's solution and the concentrations it
// predicts at the sensors in Unknown mode, the statistics over the ten groups (the condition numbers,
// the spreads that give the standard deviations) and how well the fit explains each reading. Made for
// one tracer of one calculation.
#include "dispersion/TLSAlgebraSystem.h"
#include "dispersion/TLSAlgebraTracer.h"
#include "dispersion/TLSAlgebraUnknowns.h"

#include <Eigen/Core>

#include <array>
#include <string>
#include <utility>
#include <vector>

class TLSAlgebraResults
{
public:
    // The objects, the tracer and its record, its unknowns (the columns) and its measuring sensors (the
    // rows), all kept by reference while the results live.
    TLSAlgebraResults(const TLSAlgebraUnknowns& objects, int tracer, TLSAlgebraTracer& record,
                      const std::vector<TLSAlgebraUnknown>& unknowns, const std::vector<TLSAlgebraSensor*>& rows);

    // The solution of the mean system: the condition number, the rates, the background.
    void StoreMean(const TLSAlgebraSystem& system);
    // A group's solution: its condition number, the sources' group rates (the given rates for the given
    // sources), the background's group value and the predictions of the sensors in Unknown mode.
    void StoreGroup(int group, const TLSAlgebraSystem& system);
    // The condition statistics, the sources' deviations and valid flags, the predicted concentrations and
    // their deviations.
    void StoreStatistics();
    // With an unknown background: its deviation over the groups.
    void StoreBackgroundDeviation();
    // No solution: the condition numbers unset, the unknown rates and their deviations 0 and not valid, an
    // unknown background 0 unless the sensors saw the unknowns.
    void Clear();
    // The reading the fit leaves furthest outside what the scatter explains (MisfitScore above
    // MisfitLimit), in the record's words naming the sensor and the size; none when every reading is
    // explained. After StoreMean and every group's StoreGroup.
    void StoreMisfit();

private:
    void PredictConcentrations(int group);

    const TLSAlgebraUnknowns& Objects;
    int Tracer = 0;
    TLSAlgebraTracer& Record;
    const std::vector<TLSAlgebraUnknown>& Unknowns;
    const std::vector<TLSAlgebraSensor*>& Rows;
    // The per-group condition numbers.
    TGroupValues GroupConditions{};
    // Records whose ratio tables do not match the sources (left not calculated).
    std::vector<std::pair<TLSAlgebraSensor*, int>> MismatchedRecords;
    // The mean system's solution and residuals, and each group's residuals at that solution (one column
    // per group).
    Eigen::VectorXd MeanSolution;
    Eigen::VectorXd MeanResiduals;
    Eigen::MatrixXd GroupResiduals;
};

#pragma once
// One tracer's system A x = b in the LS algebra engine, built from the group means of the ratios or from
// one particle group's, and solved by least squares: one row per measuring sensor (its reading less the
// given background and the given sources' share), one column per unknown. Building and solving record
// in the tracer's record why a solution is refused, and solving sets the unknowns' detected flags from
// which the sensors see.
#include "dispersion/LSAlgebraSolver.h"
#include "dispersion/TLSAlgebraTracer.h"
#include "dispersion/TLSAlgebraUnknowns.h"

#include <Eigen/Core>

#include <string>
#include <vector>

class TLSAlgebraSystem
{
public:
    // The objects, the tracer, its unknowns (the columns) and its measuring sensors (the rows), all kept
    // by reference while the system lives.
    TLSAlgebraSystem(const TLSAlgebraUnknowns& objects, int tracer, const std::vector<TLSAlgebraUnknown>& unknowns,
                     const std::vector<TLSAlgebraSensor*>& rows);

    // group < 0: the mean system. False, with the refusal recorded and the record inconsistent, when a
    // sensor has no record or a ratio the system needs.
    bool Build(int group, TLSAlgebraTracer& record);
    // Checks which unknowns the sensors see and solves. False when the solution cannot be kept.
    bool Solve(TLSAlgebraTracer& record);
    // The reason of a refusal because the last solution found dependent unknowns.
    std::string DependentReason() const;
    // b - A x: each reading less what x predicts there.
    Eigen::VectorXd Residuals(const Eigen::VectorXd& x) const;
    // The ratio of a sensor's record for a source: the group's value, or with group < 0 the mean over the
    // groups. False when the record's table holds no such source.
    static bool Ratio(const TLSAlgebraSensor& sensor, int record, bool area, int position, int group, double& value);

    Eigen::MatrixXd A;
    Eigen::VectorXd B;
    Eigen::VectorXd X;
    Eigen::VectorXd W;
    Eigen::Index Rank = 0;
    std::vector<Eigen::Index> Dependent;
    // Why a row holds a value that is not a number, naming the object; empty when none does.
    std::string NotFinite;

private:
    const TLSAlgebraUnknowns& Objects;
    int Tracer = 0;
    const std::vector<TLSAlgebraUnknown>& Unknowns;
    const std::vector<TLSAlgebraSensor*>& Rows;
};

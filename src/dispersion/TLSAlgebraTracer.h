#pragma once
// What the LS algebra engine keeps of one tracer: its counts and system state, the state of its last
// solution with the condition statistics, why a solution was refused and how well the least-squares fit
// explains the readings. The engine keeps one record per tracer; project files keep some fields as one
// array per field (see TLSAlgebraEngine::Write).
#include "atmosphere/TAlgebraSolutionReadout.h"
#include "dispersion/LSAlgebraSolver.h"
#include "dispersion/TLSAlgebraRefusal.h"

#include <cstdint>
#include <optional>
#include <string>

struct TLSAlgebraTracer
{
    // The counts of the tracer, recomputed by CountUnknowns. Point sources of one group count once.
    struct TCounts
    {
        int32_t KnownAreaSources = 0;
        int32_t UnknownAreaSources = 0;
        int32_t AllAreaSources = 0;
        int32_t KnownPointSources = 0;
        int32_t UnknownPointSources = 0;
        int32_t AllPointSources = 0;
        int32_t KnownSources = 0;
        int32_t UnknownRates = 0;
        int32_t AllSources = 0;
        int32_t MeasuringSensors = 0;
        int32_t UnknownSensors = 0;
        int32_t AllSensors = 0;
        int32_t BackgroundSensors = 0;
        int32_t KnownBackgrounds = 0;
        int32_t UnknownBackgrounds = 0;
    };

    // Stored: the solution status (NotSolved .. Solved of TAlgebraSolutionReadout) and the system state
    // (an LSSystemState), bytes; the condition statistics of the last solution.
    uint8_t SolutionStatus = TAlgebraSolutionReadout::NotSolved;
    uint8_t SystemState = 0;
    double MeanCondition = 0.0;
    double ConditionDeviation = 0.0;
    double Sensitivity = 0.0;
    // A stored sensitivity that is no condition number's logarithm (10 to its power is no positive
    // double), as the project file gave it: it reads as none, and the summary says so until the tracer's
    // next solution.
    std::optional<double> RefusedSensitivity;

    // Every measuring sensor sees an unknown; every unknown is seen by a sensor; the first unknown no
    // sensor sees (a column) and whether it is the background.
    bool SensorCoverage = false;
    bool UnknownCoverage = false;
    int32_t FirstUncovered = 0;
    bool FirstUncoveredIsBackground = false;
    // The last calculation checked which unknowns the sensors see, so the unknowns' detected flags are its
    // findings.
    bool CoverageChecked = false;
    double MeanSystemCondition = 0.0;
    TCounts Counts;
    // Why the last solution failed numerically (Solved when it did not).
    LSSolveStatus SolveFailure = LSSolveStatus::Solved;
    // The last solution found the unknowns dependent (a numerical rank below their number), and the system
    // state was set to under-determined for that reason.
    bool DependentUnknowns = false;
    // Why the last calculation refused the solution.
    TLSAlgebraRefusal Refusal;
    // The reading the last least-squares fit leaves far off, naming the sensor and the size ("Upwind reads
    // 1.20e3 ug/m^3 above the fit, far outside the models' scatter"), and what may not fit ("the given
    // background or that sensor does not fit"); both empty when the fit explains every reading.
    std::string Misfit;
    std::string MisfitCause;

    // The misfit and its cause in one sentence, as the messages say it; empty without a misfit.
    std::string MisfitText() const { return Misfit.empty() ? std::string() : Misfit + ": " + MisfitCause; }
    void ClearMisfit()
    {
        Misfit.clear();
        MisfitCause.clear();
    }
};

#pragma once
// What the sensors and area sources read of the LS algebra engine, which lives a layer above them: whether a
// tracer has a solution, the state of its solution, whether the engine looked at what its sensors see, and
// the reading its last fit left far off.
// The engine implements this; a sensor finds it through the concentration field's link (dynamic_cast from
// the model).
#include <cstdint>
#include <string>

class TAlgebraSolutionReadout
{
public:
    // Solution status of a tracer.
    static constexpr uint8_t NotSolved = 0;
    static constexpr uint8_t NothingToSolve = 1;
    static constexpr uint8_t Inconsistent = 2;
    static constexpr uint8_t Solved = 3;

    virtual ~TAlgebraSolutionReadout() = default;
    // Whether the tracer's concentrations are covered by the last solution.
    virtual bool HasSolution(int tracer) const = 0;
    // One of the four statuses above.
    virtual uint8_t GetSolutionState(int tracer) const = 0;
    // Whether the last solution checked which unknowns the sensors see: only then do the sources'
    // detected flags tell whether a sensor sees them.
    virtual bool DetectionChecked(int tracer) const = 0;
    // The reading the last least-squares fit left far off and why, as the engine's messages say it
    // ("Upwind reads 1.20e3 ug/m^3 above the fit, ...: the given background or that sensor does not
    // fit"); empty when the fit explains every reading.
    virtual std::string MisfitText(int tracer) const = 0;
    // The engine's message line of that misfit, its name first, as the simulation log shows it; empty
    // without a misfit.
    virtual std::string MisfitMessage(int tracer) const = 0;
    // The line an unknown source's panel shows under its rate while the fit leaves a reading far off, as
    // it shows an inconsistent solution.
    static std::string MisfitPanelLine(const std::string& misfit) { return misfit + "; see LS Algebra Engine"; }
};

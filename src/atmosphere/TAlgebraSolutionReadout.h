#pragma once
// What the sensors and area sources read of the LS algebra engine, which lives a layer above them: whether a
// tracer has a solution, the state of its solution, and whether the engine looked at what its sensors see.
// The engine implements this; a sensor finds it through the concentration field's link (dynamic_cast from
// the model).
#include <cstdint>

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
};

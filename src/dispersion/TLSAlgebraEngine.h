#pragma once
// A stand-in for the LS algebra engine, which solves for the unknown emission rates (see TModelStandIn.h).
#include "dispersion/TModelStandIn.h"

#include <array>

class TLSAlgebraEngine : public TModelStandIn
{
public:
    static constexpr uint8_t KindCode = 13;

    explicit TLSAlgebraEngine(TProject* project);
    TLSAlgebraEngine(TProject* project, TLegacyStream& legacy);
    TLSAlgebraEngine(TProject* project, TProjectStream& stream);

    // Per tracer: whether every measuring sensor's equation covers the tracer (the concentration sensors
    // show solved values only then), and the solution status (2: inconsistent). The stand-in answers
    // from these tables, which a test may fill.
    bool HasSolution(int tracer) const;
    int GetSolutionState(int tracer) const;
    std::array<bool, 52> Solved{};
    std::array<int, 52> SolutionStates{};
};

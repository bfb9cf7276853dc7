#include "dispersion/TLSAlgebraEngine.h"

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project)
    : TModelStandIn(project, KindCode, 5, ClockedKindCode::AlgebraEngine, "Algebra Engine")
{
    AddToProject(true);
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TLegacyStream& legacy) : TModelStandIn(project, legacy)
{
    AddLoadedToProject();
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TProjectStream& stream) : TModelStandIn(project, stream)
{
    AddLoadedToProject();
}

bool TLSAlgebraEngine::HasSolution(int tracer) const
{
    return tracer >= 0 && tracer < static_cast<int>(Solved.size()) && Solved[static_cast<std::size_t>(tracer)];
}

int TLSAlgebraEngine::GetSolutionState(int tracer) const
{
    if (tracer < 0 || tracer >= static_cast<int>(SolutionStates.size()))
        return 2;
    return SolutionStates[static_cast<std::size_t>(tracer)];
}

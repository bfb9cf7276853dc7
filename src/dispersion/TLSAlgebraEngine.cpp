#include "dispersion/TLSAlgebraEngine.h"

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project)
    : TModelStandIn(project, KindCode(TKind::LSAlgebraEngine), 5, ClockedKindCode::AlgebraEngine, "Algebra Engine")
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

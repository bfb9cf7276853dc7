#include "dispersion/TBackwardLSModel.h"

TBackwardLSModel::TBackwardLSModel(TProject* project)
    : TModelStandIn(project, KindCode(TKind::BackwardLSModel), 3, ClockedKindCode::BackwardModel, "Backward LS Model")
{
    AddToProject(true);
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TLegacyStream& legacy) : TModelStandIn(project, legacy)
{
    AddLoadedToProject();
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TProjectStream& stream) : TModelStandIn(project, stream)
{
    AddLoadedToProject();
}

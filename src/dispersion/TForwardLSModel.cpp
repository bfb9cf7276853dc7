#include "dispersion/TForwardLSModel.h"

TForwardLSModel::TForwardLSModel(TProject* project)
    : TModelStandIn(project, KindCode(TKind::ForwardLSModel), 11, ClockedKindCode::ForwardModel, "Forward LS Model")
{
    AddToProject(true);
}

TForwardLSModel::TForwardLSModel(TProject* project, TLegacyStream& legacy) : TModelStandIn(project, legacy)
{
    AddLoadedToProject();
}

TForwardLSModel::TForwardLSModel(TProject* project, TProjectStream& stream) : TModelStandIn(project, stream)
{
    AddLoadedToProject();
}

void TForwardLSModel::Calculate(float argument)
{
    TModelStandIn::Calculate(argument);
    SetValid(true);
}

/*
 * Builds the model new, looking up its icon position and setting its identity before it joins the
 * project, or from a stream, which goes to the base constructor and skips SetIdentity. The
 * calculation hooks only note their calls.
 */
#include "dispersion/Tbackwardlsmodel.h"

#include "atmosphere/Tatmosphere.h"
#include "project/Tproject.h"

namespace {

// Evaluated as an argument of the base constructor, so it uses nothing of the model itself;
// without a project or atmosphere it gives a value-initialised point.
TPoint IconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
               ? project->Atmosphere->GetModelIconPosition(TBackwardLSModel::KindCode)
               : TPoint{};
}

} // namespace

void TBackwardLSModel::SetIdentity()
{
    Kind = KindCode;
    Layer = 3;
    ClockedKind = ClockedKindCode::BackwardModel;
    BaseName = Name = "Backward LS Model";
}

TBackwardLSModel::TBackwardLSModel(TProject* project) : TModel(project, IconPosition(project))
{
    SetIdentity();
    AddToProject(true);
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{
    AddLoadedToProject();
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TProjectStream& stream) : TModel(project, stream)
{
    AddLoadedToProject();
}

void TBackwardLSModel::Calculate(float argument)
{
    ++CalculateCount;
    LastArgument = argument;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

void TBackwardLSModel::OnNotReady()
{
    ++NotReadyCount;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

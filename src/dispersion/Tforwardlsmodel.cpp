/*
 * Sets up a new model with an icon position and identity, or hands a stream to the base
 * constructor and then registers the result as loaded. Calculate and OnNotReady do no dispersion
 * work and only note that they were called.
 */
#include "dispersion/Tforwardlsmodel.h"

#include "atmosphere/Tatmosphere.h"
#include "project/Tproject.h"

namespace {

TPoint IconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
               ? project->Atmosphere->GetModelIconPosition(TForwardLSModel::KindCode)
               : TPoint{};
}

} // namespace

void TForwardLSModel::SetIdentity()
{
    Kind = KindCode;
    Layer = 11;
    ClockedKind = ClockedKindCode::ForwardModel;
    BaseName = Name = "Forward LS Model";
}

// SetIdentity comes before AddToProject, so the project receives a model that already has its
// kind, layer and names.
TForwardLSModel::TForwardLSModel(TProject* project) : TModel(project, IconPosition(project))
{
    SetIdentity();
    AddToProject(true);
}

TForwardLSModel::TForwardLSModel(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{
    AddLoadedToProject();
}

TForwardLSModel::TForwardLSModel(TProject* project, TProjectStream& stream) : TModel(project, stream)
{
    AddLoadedToProject();
}

void TForwardLSModel::Calculate(float argument)
{
    ++CalculateCount;
    LastArgument = argument;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

void TForwardLSModel::OnNotReady()
{
    ++NotReadyCount;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

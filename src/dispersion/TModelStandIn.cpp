/*
 * Provides a model that calculates nothing and only records how it was called. Calculate and
 * OnNotReady each raise their own counter and add the kind code to the shared log, if one is set,
 * so the log shows order but not which of the two was called.
 */
#include "dispersion/TModelStandIn.h"

#include "atmosphere/TAtmosphere.h"
#include "project/TProject.h"

namespace {

// Without a project or an atmosphere the model starts at a default point.
TPoint IconPosition(TProject* project, uint8_t kind)
{
    return project != nullptr && project->Atmosphere != nullptr ? project->Atmosphere->GetModelIconPosition(kind)
                                                                : TPoint{};
}

} // namespace

TModelStandIn::TModelStandIn(TProject* project, uint8_t kind, int8_t layer, uint8_t clockedKind,
                             const std::string& name)
    : TModel(project, IconPosition(project, kind))
{
    Kind = kind;
    Layer = layer;
    ClockedKind = clockedKind;
    BaseName = Name = name;
}

TModelStandIn::TModelStandIn(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{}

TModelStandIn::TModelStandIn(TProject* project, TProjectStream& stream) : TModel(project, stream)
{}

void TModelStandIn::Calculate(float argument)
{
    ++CalculateCount;
    LastArgument = argument;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

void TModelStandIn::OnNotReady()
{
    ++NotReadyCount;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

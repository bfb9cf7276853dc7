/*
 * Gives the engine its place in the project, either new with a fixed identity or loaded through
 * the base constructor, and keeps a tally of the calls made to its two calculation hooks.
 */
#include "dispersion/Tlsalgebraengine.h"

#include "atmosphere/Tatmosphere.h"
#include "project/Tproject.h"

namespace {

TPoint IconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
               ? project->Atmosphere->GetModelIconPosition(TLSAlgebraEngine::KindCode)
               : TPoint{};
}

} // namespace

void TLSAlgebraEngine::SetIdentity()
{
    Kind = KindCode;
    Layer = 5;
    ClockedKind = ClockedKindCode::AlgebraEngine;
    BaseName = Name = "Algebra Engine";
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project) : TModel(project, IconPosition(project))
{
    SetIdentity();
    AddToProject(true);
}

// The two loading constructors do not call SetIdentity, so a change to the values there does not
// by itself reach an engine read from a stream.
TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{
    AddLoadedToProject();
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TProjectStream& stream) : TModel(project, stream)
{
    AddLoadedToProject();
}

void TLSAlgebraEngine::Calculate(float argument)
{
    ++CalculateCount;
    LastArgument = argument;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

void TLSAlgebraEngine::OnNotReady()
{
    ++NotReadyCount;
    if (CallLog != nullptr)
        CallLog->push_back(Kind);
}

/*
 * Supplies sigma ratios, ground roughness and the project's surface-layer state to callers that
 * may have no wind model, falling back step by step from the published state to the ground's Zo
 * and then to the default.
 */
#include "atmosphere/TSurfaceLayerState.h"

#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "project/TProject.h"

double TSurfaceLayerState::SigmaURatioFor(double moLength) const
{
    return SigmaUGiven ? SigmaURatio : ::SigmaURatioForL(moLength, MixingHeight);
}

double TSurfaceLayerState::SigmaVRatioFor(double moLength) const
{
    return SigmaVGiven ? SigmaVRatio : ::SigmaVRatioForL(moLength, MixingHeight);
}

double GroundZo(const TProject* project)
{
    return TGroundSurface::ZoOrDefault(project != nullptr ? project->MapSurface : nullptr);
}

TSurfaceLayerState SurfaceLayerStateOf(const TProject* project)
{
    if (project != nullptr && project->Atmosphere != nullptr && project->Atmosphere->SurfaceLayerModel != nullptr)
        return project->Atmosphere->SurfaceLayerModel->SurfaceLayerState();
    // Modelled and Valid stay false here, so callers can tell this fallback from a published
    // state.
    TSurfaceLayerState state;
    state.Zo = GroundZo(project);
    return state;
}

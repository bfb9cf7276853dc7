#pragma once
// The surface layer as the wind model publishes it for the period: u*, the roughness length Zo, the
// Obukhov length L, the sigma ratios and whether the fit is valid, made once at the end of each of its
// calculations (a given Zo is the ground's as it stands). The LS models, the temperature field, the
// profiles and the flux plots read it here rather than ask the ground or the model, so that Zo takes
// one road as L does: given, dialog -> ground surface -> wind model -> this state -> kernel input;
// fitted, sensor or profile -> wind model -> this state (and the ground, which shows and keeps it; a fit
// the ground refuses leaves the ground's Zo, which is then the period's).
#include "mapobjects/TGroundSurface.h"

class TProject;

struct TSurfaceLayerState
{
    bool Modelled = false; // a wind model gave it; otherwise the ground's Zo with neutral defaults
    bool Valid = false; // u*, Zo and L all fitted
    double UStar = 0.0; // m/s
    double Zo = TGroundSurface::DefaultZo; // m
    double MOLength = 100000.0; // m
    double MixingHeight = 1000.0; // m
    // A sigma ratio is given (a sensor or the user) or follows L.
    bool SigmaUGiven = false;
    bool SigmaVGiven = false;
    double SigmaURatio = 2.5;
    double SigmaVRatio = 2.0;
    double SigmaWRatioNeutral = 1.25;

    // sigma_u/u* and sigma_v/u* at the Obukhov length `moLength`: the given ratio, or the one L implies.
    double SigmaURatioFor(double moLength) const;
    double SigmaVRatioFor(double moLength) const;
};

// The roughness length of the project's ground (metres), the default where it has none.
double GroundZo(const TProject* project);
// The project's surface-layer state: the one its wind model published, or without one, the ground's.
TSurfaceLayerState SurfaceLayerStateOf(const TProject* project);

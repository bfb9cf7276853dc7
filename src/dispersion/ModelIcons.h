#pragma once
// The pictures of the dispersion models on the map and in lists: the backward LS model (trajectories
// running back to a sensor), the forward LS model (trajectories fanning out from a source) and the LS
// algebra engine (a matrix). Painted once, 32 by 32 pixels, on white in a grey frame like the wind
// model's.
#include <QImage>

const QImage& BackwardModelIcon();
const QImage& ForwardModelIcon();
const QImage& AlgebraEngineIcon();

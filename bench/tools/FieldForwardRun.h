#pragma once
// What the two field tools share: the field example's area source as a grid of ground-level point
// sources, the sensors' collection volumes relative to each point source in a period's wind frame, and
// one forward LS run over them in the field example's surface layer (the forward model's defaults: fixed
// boxes 0.2 m high and 2 m wide, time scale ratio 0.02, sigma_w 1.25 u*).
#include "core/FieldExample.h"
#include "dispersion/ForwardKernel.h"
#include "dispersion/TForwardLSModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace field_forward {

// Cell centres of the area source, first along x then along y.
struct TGrid
{
    std::vector<double> X, Y; // map metres
    double DX = 0.0, DY = 0.0; // m: a cell's sides
    double CellArea = 0.0; // m^2
};

// The area source cut into cells about `spacing` (m) wide.
inline TGrid MakeGrid(double spacing)
{
    TGrid grid;
    const int nx = static_cast<int>(std::lround((FieldExampleSourceRight - FieldExampleSourceLeft) / spacing));
    const int ny = static_cast<int>(std::lround((FieldExampleSourceBottom - FieldExampleSourceTop) / spacing));
    const double dx = (FieldExampleSourceRight - FieldExampleSourceLeft) / nx;
    const double dy = (FieldExampleSourceBottom - FieldExampleSourceTop) / ny;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            grid.X.push_back(FieldExampleSourceLeft + (i + 0.5) * dx);
            grid.Y.push_back(FieldExampleSourceTop + (j + 0.5) * dy);
        }
    grid.DX = dx;
    grid.DY = dy;
    grid.CellArea = dx * dy;
    return grid;
}

// The collection volumes' centres: each sensor's place relative to each cell, grid by grid, sensor by
// sensor, cell by cell, in the wind frame as the forward model builds it (theta = direction + pi/2,
// X downwind, Y across).
struct TCentres
{
    std::vector<TVolumeCentre> Centres;
    double Farthest = 0.0; // m: the longest sensor-to-cell distance
};

inline TCentres SensorCentres(double direction /* degrees */, std::initializer_list<const TGrid*> grids)
{
    const double theta = direction * std::numbers::pi / 180.0 + std::numbers::pi / 2.0;
    const double c = std::cos(theta), s = std::sin(theta);
    TCentres centres;
    for (const TGrid* grid : grids)
        for (const auto& place : FieldExampleSensorPlaces)
            for (std::size_t j = 0; j < grid->X.size(); ++j) {
                const double dx = place[0] - grid->X[j], dy = place[1] - grid->Y[j];
                centres.Centres.push_back({dx * c + dy * s, dx * s - dy * c, FieldExampleSensorHeight});
                centres.Farthest = std::max(centres.Farthest, std::hypot(dx, dy));
            }
    return centres;
}

struct TFieldRun
{
    double ReleaseHeight = 1.5 * FieldExampleZo; // m: just above the roughness length
    double MOLength = 0.0; // m
    double SigmaURatio = 2.5; // sigma_u / u*
    double SigmaVRatio = 2.0; // sigma_v / u*
    double UStar = 0.0; // m/s: scales the sums to C/Q
    int32_t Particles = 0;
    int32_t Groups = 10;
    int Threads = 1;
    std::function<int32_t(int32_t)> SeedOfBlock;
};

// C/Q (s/m^3) per group and centre, group after group, in the order of the centres; false when the
// particles were not all tracked.
inline bool RunFieldForward(const TFieldRun& run, const TCentres& centres, std::vector<double>& sums)
{
    const TForwardConstants constants = BuildForwardConstants(TForwardInput{.Zs = run.ReleaseHeight,
                                                                            .Zo = FieldExampleZo,
                                                                            .MOLength = run.MOLength,
                                                                            .SigmaU = run.SigmaURatio,
                                                                            .SigmaV = run.SigmaVRatio,
                                                                            .SigmaWn = 1.25,
                                                                            .TimeScaleRatio = 0.02,
                                                                            .SecondRatio = 0.5,
                                                                            .StopDistance = 1.25 * centres.Farthest,
                                                                            .ParticleCount = run.Particles,
                                                                            .GroupCount = run.Groups})
                                            .Constants;
    std::vector<double> table(Forward::WindTableSize);
    FillForwardWindTable(constants.Zo, constants.MOLength, table);
    const TForwardSurfaceLayer layer(constants, table.data());
    const TCollectionVolumes volumes =
        MakeCollectionVolumes(centres.Centres, true, 0.1, 1.0, 0.05, 0.05, FieldExampleZo);
    if (!RunForwardParticles(constants, layer, volumes, nullptr, run.SeedOfBlock, run.Threads, sums, {}).Completed)
        return false;
    NormaliseForwardSums(constants, volumes, run.UStar, sums);
    return true;
}

} // namespace field_forward

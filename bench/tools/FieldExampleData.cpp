// Makes the concentrations of the field example with the forward LS model, independently of the backward
// model that solves them: the area source becomes a grid of ground-level point sources (release height
// 1.5 Zo), each emitting the area's rate times its cell's area, and the forward model tracks their
// particles to the sensors' collection volumes (the model's defaults: fixed boxes 0.2 m high and 2 m
// wide, time scale ratio 0.02, ten groups) in the field example's surface layer.
//
// The surface layer is horizontally homogeneous, so every point source sends the same particles relative
// to itself: one release carries the collection volumes of every (source, sensor) pair, each at the
// sensor's place relative to its source, and the sum over a sensor's volumes is the area's concentration.
// The same release also carries the volumes of a grid twice as coarse; the midpoint rule's error falls as
// the square of the spacing, so the fine grid is off by about a third of the two grids' difference.
//
//   build-rel/bench/vortisan_field_example_data [particles] [spacing m] > src/core/FieldExamplePlume.cpp
//
// prints the table source file (defaults: 2,000,000 particles, 2 m) and on standard error, per period,
// the sampling error of each downwind sensor (the spread of the ten groups over sqrt(10)) and the grid
// error estimate.
#include "FieldForwardRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double MoLength = 100000.0; // m: neutral
constexpr int Groups = 10;

} // namespace

int main(int argc, char** argv)
{
    const int32_t particles = argc > 1 ? static_cast<int32_t>(std::atol(argv[1])) : 2000000;
    const double spacing = argc > 2 ? std::atof(argv[2]) : 2.0;
    if (particles < Groups * 100 || !(spacing > 0.0) || spacing > 30.0) {
        std::fprintf(stderr, "usage: %s [particles >= 1000] [grid spacing in m, up to 30]\n", argv[0]);
        return 1;
    }
    const field_forward::TGrid fine = field_forward::MakeGrid(spacing), coarse = field_forward::MakeGrid(2.0 * spacing);

    std::printf("// The field example's plume: per period the concentration (ug/m^3) above the background that\n"
                "// the area source at %g ug m^-2 s^-1 gives at each sensor, as the forward LS model tracks it\n"
                "// (%d particles, a grid of %zu ground-level point sources).\n"
                "// Made by: build-rel/bench/vortisan_field_example_data %d %g > src/core/FieldExamplePlume.cpp\n"
                "#include \"core/FieldExample.h\"\n\n"
                "const std::array<std::array<double, FieldExampleSensorCount>, FieldExamplePeriods> "
                "FieldExamplePlume = {{\n",
                FieldExampleRate, particles, fine.X.size(), particles, spacing);
    double worstSampling = 0.0, worstGrid = 0.0;
    for (int k = 0; k < FieldExamplePeriods; ++k) {
        const TFieldExamplePeriod period = FieldExamplePeriodAt(k);
        const field_forward::TCentres centres = field_forward::SensorCentres(period.Direction, {&fine, &coarse});
        std::vector<double> sums;
        const field_forward::TFieldRun run{.MOLength = MoLength,
                                           .UStar = period.UStar,
                                           .Particles = particles,
                                           .Groups = Groups,
                                           .Threads = 4,
                                           .SeedOfBlock = [k](int32_t block) {
                                               return ForwardBlockSeed(20261215u, k + 1, 1, block, false);
                                           }};
        if (!field_forward::RunFieldForward(run, centres, sums)) { // C/Q, s/m^3, per group and volume
            std::fprintf(stderr, "period %d: the particles were not all tracked\n", k + 1);
            return 1;
        }
        const std::size_t m = centres.Centres.size();
        // The sums are in the order of the centres.
        std::printf("    {{");
        for (std::size_t sensor = 0; sensor < FieldExampleSensorPlaces.size(); ++sensor) {
            const auto area = [&](const field_forward::TGrid& grid, std::size_t first, int g) {
                double sum = 0.0;
                for (std::size_t j = 0; j < grid.X.size(); ++j)
                    sum += sums[static_cast<std::size_t>(g) * m + first + j];
                return FieldExampleRate * grid.CellArea * sum;
            };
            const std::size_t fineFirst = sensor * fine.X.size();
            const std::size_t coarseFirst = FieldExampleSensorPlaces.size() * fine.X.size() + sensor * coarse.X.size();
            double mean = 0.0, coarseMean = 0.0, square = 0.0;
            std::vector<double> groups;
            for (int g = 0; g < Groups; ++g) {
                groups.push_back(area(fine, fineFirst, g));
                mean += groups.back() / Groups;
                coarseMean += area(coarse, coarseFirst, g) / Groups;
            }
            for (double v : groups)
                square += (v - mean) * (v - mean) / (Groups - 1);
            const double sampling = mean > 0.0 ? std::sqrt(square / Groups) / mean : 0.0;
            const double grid = mean > 0.0 ? std::fabs(coarseMean - mean) / 3.0 / mean : 0.0;
            if (mean > 0.0) {
                std::fprintf(stderr, "period %2d sensor %zu: %9.3f ug/m^3, sampling %.2f %%, grid %.2f %%\n", k + 1,
                             sensor + 1, mean, 100.0 * sampling, 100.0 * grid);
                worstSampling = std::max(worstSampling, sampling);
                worstGrid = std::max(worstGrid, grid);
            }
            std::printf("%s%.6g", sensor == 0 ? "" : ", ", mean);
        }
        std::printf("}},\n");
        std::fflush(stdout);
    }
    std::printf("}};\n");
    std::fprintf(stderr, "largest sampling error %.2f %%, largest grid error %.2f %%\n", 100.0 * worstSampling,
                 100.0 * worstGrid);
    return 0;
}

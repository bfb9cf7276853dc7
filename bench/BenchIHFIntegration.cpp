/*
 * Times IntegrateIHF alone: the synthetic fields and settings are built once, before the timed
 * loop.
 */
#include "platforms/IHFIntegration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Every step integrates each measured gas over the flux sensor's plane; a new sensor's grid is 40 × 30.
static void BM_IntegrateIHF(benchmark::State& state)
{
    const int nx = static_cast<int>(state.range(0));
    const int ny = static_cast<int>(state.range(1));
    const auto points = static_cast<std::size_t>(nx * ny);
    std::vector<double> c(points), u(points), d(points);
    for (std::size_t i = 0; i < points; ++i) {
        // The sine keeps concentrations between 0 and 2e-6, so none is negative.
        c[i] = 1e-6 * (1.0 + std::sin(0.1 * static_cast<double>(i)));
        u[i] = 2.0 + 0.01 * static_cast<double>(i % 30);
        d[i] = 4.0 + 0.001 * static_cast<double>(i % 50);
    }
    // The band arrays hold IHFBandLevels values for each column, whatever the number of rows.
    std::vector<double> bandU(static_cast<std::size_t>(nx * IHFBandLevels), 1.5);
    std::vector<double> bandD(bandU.size(), 4.0);
    TIHFInputs in;
    in.Columns = nx;
    in.Rows = ny;
    in.ColumnSpacing = 5.0;
    in.RowSpacing = 0.4;
    in.C = c;
    in.U = u;
    in.D = d;
    in.NormalDirection = 4.2;
    in.Zo = 0.01;
    in.LowestHeight = 0.1;
    // Rows count from zero: with 30 rows the lowest is 29.
    in.LowestRow = ny - 1;
    in.BandU = bandU;
    in.BandD = bandD;
    for (auto _ : state)
        benchmark::DoNotOptimize(IntegrateIHF(in));
}
// 1,200 points against 10,000 shows how the cost grows with the grid.
BENCHMARK(BM_IntegrateIHF)->Args({40, 30})->Args({100, 100});

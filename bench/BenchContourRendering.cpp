#include "results/ContourRendering.h"

#include <benchmark/benchmark.h>

#include <cmath>

// A contour window redraws both images of its grid at every step: a 600 x 400 section image over a
// 20 x 20 grid, shaded smooth and stepped.
static void BM_RenderContourImages(benchmark::State& state)
{
    const int n = 20;
    TValueGrid grid = MakeValueGrid(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = std::sin(i * 0.3) * std::cos(j * 0.2) * 50.0;
    const TGridExtremes found = FindExtremes(grid, n, n);
    const TColorScale scale = ComputeColorScale(found.Minimum, found.Maximum);
    QImage smooth(600, 400, QImage::Format_RGB32);
    QImage stepped;
    for (auto _ : state) {
        RenderContourImages(grid, n, n, scale, smooth, stepped);
        benchmark::DoNotOptimize(smooth.constBits());
    }
}
BENCHMARK(BM_RenderContourImages);

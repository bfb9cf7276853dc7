// Similarity relations on the hot path of the dispersion models: the stability corrections and the
// wind speed at a height, over a spread of heights, in unstable and stable air.
#include <benchmark/benchmark.h>

#include <vector>

#include "atmosphere/SurfaceLayerRelations.h"

namespace {

std::vector<double> Heights()
{
    std::vector<double> z;
    for (int i = 0; i < 256; ++i)
        z.push_back(0.02 + 0.2 * i);
    return z;
}

void BM_PsiMomentum(benchmark::State& state)
{
    const std::vector<double> z = Heights();
    const double inverseL = state.range(0) < 0 ? -1.0 / 20.0 : 1.0 / 50.0;
    for (auto _ : state)
        for (double h : z)
            benchmark::DoNotOptimize(PsiMomentum(h, inverseL));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(z.size()));
}
BENCHMARK(BM_PsiMomentum)->Arg(-1)->Arg(1);

void BM_PsiHeat(benchmark::State& state)
{
    const std::vector<double> z = Heights();
    const double inverseL = state.range(0) < 0 ? -1.0 / 20.0 : 1.0 / 50.0;
    for (auto _ : state)
        for (double h : z)
            benchmark::DoNotOptimize(PsiHeat(h, inverseL));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(z.size()));
}
BENCHMARK(BM_PsiHeat)->Arg(-1)->Arg(1);

void BM_WindSpeedAtHeight(benchmark::State& state)
{
    const std::vector<double> z = Heights();
    const double inverseL = state.range(0) < 0 ? -1.0 / 20.0 : 1.0 / 50.0;
    for (auto _ : state)
        for (double h : z)
            benchmark::DoNotOptimize(WindSpeedAtHeight(h, 0.3, inverseL, 0.01));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(z.size()));
}
BENCHMARK(BM_WindSpeedAtHeight)->Arg(-1)->Arg(1);

} // namespace

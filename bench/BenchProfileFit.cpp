// The profile fit of one tower of five anemometers (1 to 16 m) and four thermometers (1 to 8 m), in an
// unstable and a stable case, with the fixed-bound searches sequential (Arg 0) and in parallel (Arg 1).
// Each iteration is one whole fit: coarse search, refinement, Zo and surface-temperature scans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "atmosphere/ProfileFit.h"

namespace {

double PsiM(double zOverL)
{
    if (zOverL >= 0.0)
        return -4.8 * zOverL;
    const double x = std::pow(1.0 - 16.0 * zOverL, 0.25);
    return 2.0 * std::log((1.0 + x) / 2.0) + std::log((1.0 + x * x) / 2.0) - 2.0 * std::atan(x) + 1.570796;
}

double PsiH(double zOverL)
{
    if (zOverL >= 0.0)
        return -4.8 * zOverL;
    return 2.0 * std::log((1.0 + std::sqrt(1.0 - 16.0 * zOverL)) / 2.0);
}

// A tower on the similarity profiles with u*, T*, Zo and L, plus a little measurement noise.
TProfilePoints Tower(double uStar, double tStar, double zo, double moLength)
{
    TProfilePoints points;
    const double noise[] = {0.01, -0.02, 0.015, -0.01, 0.02};
    int k = 0;
    for (double z : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        points.SpeedHeights.push_back(z);
        points.Speeds.push_back((uStar / 0.4) * (std::log(z / zo) - PsiM(z / moLength) + PsiM(zo / moLength)) +
                                noise[k++]);
    }
    for (double z : {1.0, 2.0, 4.0, 8.0}) {
        points.TemperatureHeights.push_back(z);
        points.Temperatures.push_back(18.0 +
                                      (tStar / 0.4) * (std::log(z / zo) - PsiH(z / moLength) + PsiH(zo / moLength)));
    }
    return points;
}

void FitTower(benchmark::State& state, const TProfilePoints& points)
{
    TProfileFitSettings settings;
    settings.TemperatureScale = FitTemperatureScale(FitMeanTemperature(points.Temperatures, 20.0));
    settings.Parallel = state.range(0) != 0;
    TUninterruptedFit control;
    TProfileFitResults fit;
    for (auto _ : state) {
        fit = FitProfile(points, settings, TProfileFitResults{}, control);
        benchmark::DoNotOptimize(fit);
    }
    state.counters["u*"] = fit.UStar;
    state.counters["L"] = fit.MOLength;
    state.counters["Zo"] = fit.Zo;
}

void BM_ProfileFitUnstable(benchmark::State& state)
{
    FitTower(state, Tower(0.35, -0.2, 0.03, -45.0));
}
BENCHMARK(BM_ProfileFitUnstable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProfileFitStable(benchmark::State& state)
{
    FitTower(state, Tower(0.3, 0.12, 0.03, 54.0));
}
BENCHMARK(BM_ProfileFitStable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// One sonic anemometer's step: the parameters from the moments of an averaging period (the roughness scan
// of 60,000 candidates dominates), in neutral (Arg 0) and unstable (Arg 1) air; and one estimate from a
// modelled layer (about 6,000 candidates).
#include <benchmark/benchmark.h>

#include "sensors/SonicStatistics.h"

namespace {

void BM_ComputeSonicParameters(benchmark::State& state)
{
    TSonicStatistics moments;
    moments.Z = 3.0;
    if (state.range(0) == 1)
        moments.WT = 0.1;
    for (auto _ : state) {
        TSonicStatistics s = moments;
        benchmark::DoNotOptimize(SonicStatistics::ComputeParameters(s, true));
        benchmark::DoNotOptimize(s.Zo);
    }
}
BENCHMARK(BM_ComputeSonicParameters)->Arg(0)->Arg(1);

void BM_EstimateSonicStatistics(benchmark::State& state)
{
    TSonicModelSample model;
    model.WindSpeed = 5.0;
    model.UStar = 0.3;
    model.Temperature = 20.0;
    model.VarianceU = 0.5625;
    model.VarianceV = 0.36;
    model.VarianceW = 0.140625;
    model.CovarianceUW = -0.09;
    for (auto _ : state) {
        TSonicStatistics s;
        s.Z = 10.0;
        benchmark::DoNotOptimize(SonicStatistics::EstimateStatistics(s, model, true, false, false));
        benchmark::DoNotOptimize(s.Zo);
    }
}
BENCHMARK(BM_EstimateSonicStatistics);

} // namespace

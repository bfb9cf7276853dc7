#include <benchmark/benchmark.h>
#include <cmath>

static void BM_Placeholder(benchmark::State& state)
{
    double x = 1.0;
    for (auto _ : state) benchmark::DoNotOptimize(x = std::sqrt(x + 1.0));
}
BENCHMARK(BM_Placeholder);

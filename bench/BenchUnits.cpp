#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"

#include <benchmark/benchmark.h>

// Unit lookups run for every displayed or converted value that carries a unit name.
static void BM_TimeUnitLookup(benchmark::State& state)
{
    const std::string_view names[] = {"hr", "/hr.", "month", "year", "unknown"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeUnitFactor(names[i++ % 5]));
}
BENCHMARK(BM_TimeUnitLookup);

// Output data files format every value of every step.
static void BM_FormatDataValue(benchmark::State& state)
{
    const double values[] = {0.0123456, 1.5, 12.345, 150.25, 12345.6, 2e9};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatDataValue(values[i++ % 6]));
}
BENCHMARK(BM_FormatDataValue);

static void BM_ParseNumber(benchmark::State& state)
{
    const std::string_view texts[] = {"1.5", "-1.5e-3", "+1.5e+3", "12345"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseNumber(texts[i++ % 4]));
}
BENCHMARK(BM_ParseNumber);

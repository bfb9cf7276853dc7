// The touchdown-catalog generator on its hot path: the default catalog (Zc = 1.5 m, Zo = 0.01 m,
// 50,000 particles, tracking distance 500 m, default ratios) in neutral (L = 100000 m), unstable
// (L = -20 m) and stable (L = 20 m) air, on one thread and on every core. Reported: trajectory steps per
// second and steps per trajectory. The kernel benchmark tracks one block on one thread without the file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "dispersion/StreamSeeds.h"
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdownGenerator.h"
#include "dispersion/TouchdownKernel.h"
#include "platform/WorkerCount.h"

namespace {

double MOLengthOf(int64_t code)
{
    return code == 0 ? 100000.0 : code < 0 ? -20.0 : 20.0;
}

void BM_GenerateDefaultCatalog(benchmark::State& state)
{
    const double moLength = MOLengthOf(state.range(0));
    const int threads = WorkerCount(static_cast<int>(state.range(1)));
    const auto folder = std::filesystem::temp_directory_path() / "vortisan-bench-catalogs";
    std::filesystem::create_directories(folder);
    TCatalogSpecifier specifier(folder.string() + "/", "", 50000, 0.02, 1.5, 0.01, moLength, 500.0, 100.0, 1.25, 2.5,
                                2.0, 0.5);
    TTouchdownGenerator generator(nullptr, nullptr);
    generator.ThreadCount = threads;
    std::string made;
    generator.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) { made = s.GetFileName(); };
    int64_t steps = 0;
    for (auto _ : state) {
        generator.GenerateTouchdowns(specifier, 50);
        steps += generator.StepCount;
        std::filesystem::remove(made);
    }
    state.counters["threads"] = threads;
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["steps/s/thread"] =
        benchmark::Counter(static_cast<double>(steps) / threads, benchmark::Counter::kIsRate);
    state.counters["steps/trajectory"] =
        static_cast<double>(steps) / (50000.0 * static_cast<double>(state.iterations()));
    state.counters["touchdowns"] = generator.TouchdownCount;
    std::filesystem::remove_all(folder);
}
// Arguments: stability (0 neutral, -1 L = -20 m, 1 L = 20 m), threads (0: every core the process may use).
BENCHMARK(BM_GenerateDefaultCatalog)
    ->ArgsProduct({{0, -1, 1}, {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_TrackBlock(benchmark::State& state)
{
    const double moLength = MOLengthOf(state.range(0));
    const auto k = BuildTrajectoryConstants(TTrajectoryInput{.Zc = 1.5,
                                                             .Zo = 0.01,
                                                             .MOLength = moLength,
                                                             .TimeScaleRatio = 0.02,
                                                             .TrackingDistance = 500.0,
                                                             .SigmaU = 2.5,
                                                             .SigmaV = 2.0,
                                                             .SigmaWn = 1.25,
                                                             .SecondRatio = 0.5})
                       .Constants;
    std::vector<TTouchdown> records;
    int64_t steps = 0, trajectories = 0;
    int32_t block = 0;
    for (auto _ : state) {
        records.clear();
        bool completed = false;
        steps += TrackBlock(k, block * CatalogBlockSize, CatalogBlockSize, 1 + block, {}, records, {}, &completed);
        trajectories += CatalogBlockSize;
        ++block;
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["steps/trajectory"] = static_cast<double>(steps) / static_cast<double>(trajectories);
}
BENCHMARK(BM_TrackBlock)->Arg(0)->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// The forward LS model on its hot path: one point source 2 m high over Zo = 0.01 m, 50,000 particles,
// 100 measuring points (a 10 x 10 grid of sensors 1.5 m high, 20 .. 200 m downwind and 20 m each side
// of the axis; tracking distance 200 m), in neutral (L = 100000 m) and unstable (L = -20 m) air, on one
// thread and on every core. Reported: particles per second and time steps per second. The crossing
// benchmark times one crossing test of a step inside the volumes' box.
#include <benchmark/benchmark.h>

#include "dispersion/ForwardKernel.h"
#include "dispersion/TForwardLSModel.h"
#include "platform/WorkerCount.h"

namespace {

constexpr int32_t Particles = 50000;

std::vector<TVolumeCentre> Grid()
{
    std::vector<TVolumeCentre> centres;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            centres.push_back({20.0 + 20.0 * i, -20.0 + 40.0 / 9.0 * j, 1.5});
    return centres;
}

void BM_ForwardSource(benchmark::State& state)
{
    const double moLength = state.range(0) == 0 ? 100000.0 : -20.0;
    const int threads = WorkerCount(static_cast<int>(state.range(1)));
    const TForwardConstants k = BuildForwardConstants(TForwardInput{.Zs = 2.0,
                                                                    .Zo = 0.01,
                                                                    .MOLength = moLength,
                                                                    .SigmaU = 2.5,
                                                                    .SigmaV = 2.0,
                                                                    .SigmaWn = 1.25,
                                                                    .TimeScaleRatio = 0.02,
                                                                    .SecondRatio = 0.5,
                                                                    .StopDistance = 1.25 * 200.0,
                                                                    .ParticleCount = Particles,
                                                                    .GroupCount = 10})
                                    .Constants;
    std::vector<double> table(Forward::WindTableSize);
    FillForwardWindTable(k.Zo, k.MOLength, table);
    const TForwardSurfaceLayer layer(k, table.data());
    const auto centres = Grid();
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, true, 0.1, 1.0, 0.05, 0.05, 0.01);
    const auto seed = [](int32_t block) { return ForwardBlockSeed(12345u, 1, 7, block, false); };
    std::vector<double> sums;
    int64_t steps = 0, crossings = 0;
    for (auto _ : state) {
        const TForwardRunResult result = RunForwardParticles(k, layer, volumes, nullptr, seed, threads, sums, {});
        steps += result.Steps;
        crossings += result.Crossings;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["particles/s"] = benchmark::Counter(Particles * runs, benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["steps/particle"] = static_cast<double>(steps) / (Particles * runs);
    state.counters["crossings"] = static_cast<double>(crossings) / runs;
}
// Arguments: stability (0 neutral, -1 L = -20 m), threads (0: every core the process may use).
BENCHMARK(BM_ForwardSource)->ArgsProduct({{0, -1}, {1, 0}})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// One crossing test: a 0.5 m step inside the box between two rows of volumes.
void BM_CrossingTest(benchmark::State& state)
{
    const auto centres = Grid();
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, true, 0.1, 1.0, 0.05, 0.05, 0.01);
    std::vector<TCrossing> out;
    out.reserve(1024);
    double x = 59.8;
    for (auto _ : state) {
        CountCrossings(volumes, x, 0.3, 1.45, 0.5, 0.05, 0.01, 0.2, 0.01, 0, out);
        benchmark::DoNotOptimize(out.data());
        out.clear();
        x = x > 199.0 ? 19.8 : x + 0.37;
    }
}
BENCHMARK(BM_CrossingTest);

} // namespace

// Touchdown placement, the backward model's hot loop: 1,000,000 touchdowns laid out on a 2000 x 2000 mask
// with four area sources (quadrant squares around the sensor) at 1 m per pixel, on one, two and four
// threads and on every core. Reported: touchdowns per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dispersion/TouchdownPlacement.h"
#include "platform/WorkerCount.h"

namespace {

struct TBenchInputs
{
    std::vector<uint32_t> Pixels;
    std::vector<uint32_t> Colors{0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<TTouchdown> Touchdowns;
};

const TBenchInputs& Inputs()
{
    static const TBenchInputs inputs = [] {
        TBenchInputs in;
        constexpr int Size = 2000;
        in.Pixels.assign(static_cast<std::size_t>(Size) * Size, 0xFFFFFFD0u);
        // Four 600 x 600 sources, one in each quadrant.
        const int origins[4][2] = {{200, 200}, {1200, 200}, {200, 1200}, {1200, 1200}};
        for (int s = 0; s < 4; ++s)
            for (int y = origins[s][1]; y < origins[s][1] + 600; ++y)
                for (int x = origins[s][0]; x < origins[s][0] + 600; ++x)
                    in.Pixels[static_cast<std::size_t>(y) * Size + static_cast<std::size_t>(x)] =
                        in.Colors[static_cast<std::size_t>(s)];
        // Touchdowns spread over +-1000 m, in particle order as a catalog holds them.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-1000.0f, 1000.0f);
        std::uniform_real_distribution<float> w0(0.05f, 2.0f);
        constexpr int Count = 1000000;
        in.Touchdowns.reserve(Count);
        for (int i = 0; i < Count; ++i)
            in.Touchdowns.emplace_back(1 + i / 20, spread(random), spread(random), w0(random));
        return in;
    }();
    return inputs;
}

void BM_PlaceTouchdowns(benchmark::State& state)
{
    const TBenchInputs& in = Inputs();
    const int threads = WorkerCount(static_cast<int>(state.range(0)));
    TSourceMaskView mask;
    mask.Pixels = in.Pixels.data();
    mask.Width = mask.Height = mask.Stride = 2000;
    mask.BaseColor = 0xFFFFFFD0u;
    mask.SourceColors = in.Colors;
    const TPlacementFrame frame = MakePlacementFrame(4.0, 0.2, 1.0, 1000.3, 1000.3);
    int64_t counted = 0;
    for (auto _ : state) {
        TPlacementResult result = PlaceTouchdownsOnMask(in.Touchdowns, frame, mask, 50000, 10, threads);
        counted = result.Counted;
        benchmark::DoNotOptimize(result.Sums.data());
    }
    state.counters["threads"] = threads;
    state.counters["in sources"] = static_cast<double>(counted);
    state.counters["touchdowns/s"] =
        benchmark::Counter(static_cast<double>(in.Touchdowns.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// Argument: threads (0: every core the process may use).
BENCHMARK(BM_PlaceTouchdowns)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

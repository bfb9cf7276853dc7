// Opening the settings file, which every start of the program does, of a file of n bytes: a file of
// values as the program writes them, a file of one line of "=" signs, one line with an open quotation
// before values, and one value holding a hand-made list ("1,1,..." and ",=,=,..."). Each must cost time in
// proportion to n (the complexity the benchmark fits says so).
#include "platform/SettingsStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

void OpenSettingsFile(benchmark::State& state, const std::string& bytes)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/settings.ini").toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    for (auto _ : state) {
        const SettingsStore store(path);
        benchmark::DoNotOptimize(store.OpeningNote().size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

std::string Values(std::size_t size)
{
    std::string text = "[General]\n";
    for (int i = 0; text.size() < size; ++i)
        text += "Value" + std::to_string(i) + "=" + std::to_string(i * 0.25) + "\n";
    return text;
}

// A file of one value holding a list of n bytes: "a=1,1,..." or "a=,=,=...".
std::string ListOf(const std::string& first, const std::string& next, std::size_t size)
{
    std::string list = "[General]\na=" + first;
    while (list.size() + next.size() <= size)
        list += next;
    return list + "\n";
}

} // namespace

static void BM_SettingsFileOfValues(benchmark::State& state)
{
    OpenSettingsFile(state, Values(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SettingsFileOfValues)->RangeMultiplier(2)->Range(16 << 10, 256 << 10)->Complexity(benchmark::oN);

static void BM_SettingsFileOfEqualsSigns(benchmark::State& state)
{
    OpenSettingsFile(state, std::string(static_cast<std::size_t>(state.range(0)), '='));
}
BENCHMARK(BM_SettingsFileOfEqualsSigns)->RangeMultiplier(2)->Range(16 << 10, 256 << 10)->Complexity(benchmark::oN);

static void BM_SettingsFileWithAnOpenQuotation(benchmark::State& state)
{
    OpenSettingsFile(state, "[General]\nText=\"open\n" + Values(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SettingsFileWithAnOpenQuotation)->RangeMultiplier(2)->Range(16 << 10, 256 << 10)->Complexity(benchmark::oN);

static void BM_SettingsFileOfAListOfOnes(benchmark::State& state)
{
    OpenSettingsFile(state, ListOf("1", ",1", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SettingsFileOfAListOfOnes)->RangeMultiplier(2)->Range(16 << 10, 256 << 10)->Complexity(benchmark::oN);

static void BM_SettingsFileOfAListOfEqualsSigns(benchmark::State& state)
{
    OpenSettingsFile(state, ListOf("", ",=", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SettingsFileOfAListOfEqualsSigns)
    ->RangeMultiplier(2)
    ->Range(16 << 10, 256 << 10)
    ->Complexity(benchmark::oN);

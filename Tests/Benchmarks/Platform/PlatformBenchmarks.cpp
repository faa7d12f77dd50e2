// The platform calls made every frame or by many threads: the process clock and preference reads, and
// the cost of a preference save.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

static void BM_GetTimeSinceStartup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTimeSinceStartup());
}
BENCHMARK(BM_GetTimeSinceStartup)->ThreadRange(1, 4)->UseRealTime();

static void BM_PlayerPrefsGetInt(benchmark::State& state)
{
    PlayerPrefsStore store;
    for (int i = 0; i < 100; ++i)
        store.SetInt("Key " + std::to_string(i), i);
    const std::string key = "Key 50";
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt(key, 0));
}
BENCHMARK(BM_PlayerPrefsGetInt);

// One atomic save of a store with the given number of entries.
static void BM_PlayerPrefsSync(benchmark::State& state)
{
    char folder[] = "/tmp/nerin-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/bench.playerprefs";
    PlayerPrefsStore store(path);
    for (int i = 0; i < state.range(0); ++i)
        store.SetString("Key " + std::to_string(i), "a value of moderate length");
    int generation = 0;
    for (auto _ : state)
    {
        store.SetInt("generation", ++generation);
        benchmark::DoNotOptimize(store.Sync());
    }
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_PlayerPrefsSync)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

NERIN_BENCHMARK_MAIN()

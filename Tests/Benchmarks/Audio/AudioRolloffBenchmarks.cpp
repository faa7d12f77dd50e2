// The custom distance rolloff as the mixer thread asks for it: the gains of 100 channels spread from the
// source out past its maximum distance, read from one published copy of an eight-key curve, against
// the logarithmic rolloff's one division a channel. Both report channels per microsecond of CPU time
// (the "channels/us" counter).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Audio/AudioRolloff.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kChannels = 100;

AudioRolloffSettings CustomSettings()
{
    AudioRolloffSettings settings;
    settings.mode = int(AudioRolloffMode::Custom);
    settings.minDistance = 1.0F;
    settings.maxDistance = 50.0F;
    const float values[8] = {1.0F, 0.8F, 0.55F, 0.4F, 0.25F, 0.15F, 0.05F, 0.0F};
    for (int k = 0; k < 8; ++k)
    {
        Keyframe key(float(k) / 7.0F, values[k]);
        key.inSlope = key.outSlope = -1.2F;
        settings.curve.AddKey(key);
    }
    return settings;
}

std::vector<float> Distances()
{
    std::vector<float> distances;
    for (int c = 0; c < kChannels; ++c)
        distances.push_back(0.6F * float(c) + 0.25F);
    return distances;
}

void RunGains(benchmark::State& state, const AudioRolloffSettings& settings)
{
    const std::vector<float> distances = Distances();
    for (auto _ : state)
    {
        float sum = 0.0F;
        for (float distance : distances)
            sum += CalculateVolumeModifierForDistance(settings, 1.0F, distance);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["channels/us"] = benchmark::Counter(double(state.iterations()) * kChannels / 1e6, benchmark::Counter::kIsRate);
}

void BM_CustomRolloffGains(benchmark::State& state)
{
    RunGains(state, CustomSettings());
}
BENCHMARK(BM_CustomRolloffGains);

void BM_LogarithmicRolloffGains(benchmark::State& state)
{
    AudioRolloffSettings settings;
    settings.mode = int(AudioRolloffMode::Logarithmic);
    RunGains(state, settings);
}
BENCHMARK(BM_LogarithmicRolloffGains);
} // namespace

NERIN_BENCHMARK_MAIN();

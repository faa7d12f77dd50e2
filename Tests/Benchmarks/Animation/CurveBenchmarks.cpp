// Curve evaluation in playback order: one float curve of 300 keys at 30 keys per second, evaluated at
// 60 frames per second (two evaluations per segment: a cache miss, then a hit) and, for the cache hits
// alone, at 600 frames per second (ten per segment); the figure is ns per call. Beside them the limit: the
// same cubics evaluated from flat coefficient arrays by Horner's rule, with the segment known.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kKeys = 300;
const float kKeyTime = 1.0F / 30.0F;

AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    for (int i = 0; i < kKeys; ++i)
    {
        Keyframe key(float(i) * kKeyTime, std::sin(float(i) * 0.1F));
        key.inSlope = key.outSlope = std::cos(float(i) * 0.1F);
        curve.AddKey(key);
    }
    return curve;
}

void Playback(benchmark::State& state, float step)
{
    AnimationCurve curve = MakeCurve();
    const float length = float(kKeys - 1) * kKeyTime;
    float time = 0.0F;
    for (auto _ : state)
    {
        time += step;
        if (time >= length)
            time = 0.0F;
        benchmark::DoNotOptimize(curve.Evaluate(time));
    }
}

void BM_EvaluatePlayback60(benchmark::State& state)
{
    Playback(state, 1.0F / 60.0F);
}
BENCHMARK(BM_EvaluatePlayback60);

void BM_EvaluateCacheHits(benchmark::State& state)
{
    Playback(state, 1.0F / 600.0F);
}
BENCHMARK(BM_EvaluateCacheHits);

void BM_EvaluateRandomMisses(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float length = float(kKeys - 1) * kKeyTime;
    uint32_t seed = 1;
    for (auto _ : state)
    {
        seed = seed * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(curve.Evaluate(float(seed >> 8) * (length / 16777216.0F)));
    }
}
BENCHMARK(BM_EvaluateRandomMisses);

void BM_HornerLimit(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    std::vector<float> start(kKeys), c0(kKeys), c1(kKeys), c2(kKeys), c3(kKeys);
    for (int i = 0; i + 1 < kKeys; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0F);
        start[size_t(i)] = cache.startTime;
        c0[size_t(i)] = cache.coefficients[0];
        c1[size_t(i)] = cache.coefficients[1];
        c2[size_t(i)] = cache.coefficients[2];
        c3[size_t(i)] = cache.coefficients[3];
    }
    const float step = 1.0F / 60.0F;
    const float length = float(kKeys - 1) * kKeyTime;
    float time = 0.0F;
    for (auto _ : state)
    {
        time += step;
        if (time >= length)
            time = 0.0F;
        const size_t i = std::min(size_t(time * 30.0F), size_t(kKeys - 2));
        const float d = time - start[i];
        benchmark::DoNotOptimize(((c0[i] * d + c1[i]) * d + c2[i]) * d + c3[i]);
    }
}
BENCHMARK(BM_HornerLimit);
}

NERIN_BENCHMARK_MAIN();

// A size-over-lifetime style loop over 100,000 particles: each particle's normalised age through one
// MinMaxCurve in each of the four evaluation modes, the per-particle random float drawn from the
// particle's seed where the mode needs it; the figure is ns per particle (items per second). Beside them
// the limit: the same two cubics evaluated by hand from flat coefficients by Horner's rule, alone and as
// the random pair with the same draw.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Math/Rand.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const size_t kParticles = 100000;

AnimationCurve MakeCurve(float a, float b, float c)
{
    Keyframe keys[3] = {Keyframe(0.0F, a), Keyframe(0.4F, b), Keyframe(1.0F, c)};
    keys[0].outSlope = 2.0F;
    keys[1].inSlope = keys[1].outSlope = -1.0F;
    keys[2].inSlope = 0.5F;
    AnimationCurve curve;
    curve.Assign(keys, keys + 3);
    return curve;
}

struct Particles
{
    std::vector<float> age;
    std::vector<uint32_t> seed;
    std::vector<float> out;
    Particles() : age(kParticles), seed(kParticles), out(kParticles)
    {
        Rand rand(7);
        for (size_t i = 0; i < kParticles; ++i)
        {
            age[i] = rand.GetFloat();
            seed[i] = rand.Get();
        }
    }
};

MinMaxCurve MakeMinMaxCurve(int state)
{
    MinMaxCurve curve;
    curve.GetMaxCurve() = MakeCurve(0.2F, 1.0F, 0.1F);
    curve.GetMinCurve() = MakeCurve(0.0F, 0.5F, 0.3F);
    curve.scalar = 1.5F;
    curve.minMaxState = int16_t(state);
    curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
    return curve;
}

template<ParticleSystemCurveEvalMode kMode>
void EvaluateAll(const MinMaxCurve& curve, Particles& p)
{
    const float* age = p.age.data();
    const uint32_t* seed = p.seed.data();
    float* out = p.out.data();
    for (size_t i = 0; i < kParticles; ++i)
    {
        float r = 0.0F;
        if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax || kMode == ParticleSystemCurveEvalMode::Slow)
        {
            Rand rand(GetParticleRandomSeed(seed[i], kParticleSystemSizeOverLifetimeRandomOffset));
            r = rand.GetFloat();
        }
        out[i] = EvaluateWithMode<kMode>(curve, age[i], r);
    }
}

template<ParticleSystemCurveEvalMode kMode>
void BM_CurveMode(benchmark::State& state)
{
    const int curveState = kMode == ParticleSystemCurveEvalMode::Scalar ? 0 : kMode == ParticleSystemCurveEvalMode::Optimized ? 1 : 2;
    MinMaxCurve curve = MakeMinMaxCurve(curveState);
    if (kMode == ParticleSystemCurveEvalMode::Slow)
        curve.hasOptimizedCurves = false;
    if (GetCurveEvalMode(curve) != kMode)
    {
        state.SkipWithError("the curve does not take the mode");
        return;
    }
    Particles particles;
    for (auto _ : state)
    {
        EvaluateAll<kMode>(curve, particles);
        benchmark::DoNotOptimize(particles.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK_TEMPLATE(BM_CurveMode, ParticleSystemCurveEvalMode::Scalar);
BENCHMARK_TEMPLATE(BM_CurveMode, ParticleSystemCurveEvalMode::Optimized);
BENCHMARK_TEMPLATE(BM_CurveMode, ParticleSystemCurveEvalMode::OptimizedMinMax);
BENCHMARK_TEMPLATE(BM_CurveMode, ParticleSystemCurveEvalMode::Slow);

// Flat coefficients of the two cubics of a curve, split at one time.
struct FlatCubics
{
    float split;
    float c[2][4];
};

FlatCubics Flatten(const OptimizedPolynomialCurve& poly)
{
    FlatCubics f;
    f.split = poly.splitTime;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k)
            f.c[s][k] = poly.segments[s].coeff[k];
    return f;
}

inline float Horner(const FlatCubics& f, float t)
{
    const int s = t > f.split ? 1 : 0;
    const float x = s ? t - f.split : t;
    return ((f.c[s][0] * x + f.c[s][1]) * x + f.c[s][2]) * x + f.c[s][3];
}

void BM_HornerLimit(benchmark::State& state)
{
    const FlatCubics maxCubics = Flatten(MakeMinMaxCurve(1).polyCurves.maxCurve);
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
            p.out[i] = Horner(maxCubics, p.age[i]);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_HornerLimit);

void BM_HornerPairLimit(benchmark::State& state)
{
    const MinMaxCurve curve = MakeMinMaxCurve(2);
    const FlatCubics maxCubics = Flatten(curve.polyCurves.maxCurve);
    const FlatCubics minCubics = Flatten(curve.polyCurves.minCurve);
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            Rand rand(p.seed[i] + 0x8D2C8431U);
            const float r = rand.GetFloat();
            p.out[i] = Horner(maxCubics, p.age[i]) * r + (1.0F - r) * Horner(minCubics, p.age[i]);
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_HornerPairLimit);
}

NERIN_BENCHMARK_MAIN();

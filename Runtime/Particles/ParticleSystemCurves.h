#pragma once
// MinMaxCurve: an animatable number of a particle module. It is a constant (state 0), a curve over
// normalised time times a scalar (1), a per-particle random blend of two curves (2) or of two constants
// (3, the first key values of the two curves). The random blend takes a per-particle float r in [0, 1]
// drawn from the particle's seed (Rand), so a particle keeps its value over its life: max · r + min · (1 - r).
//
// Curves of at most three keys from time 0 to 1 also have a two-segment polynomial form with the scalar
// folded in (polyCurves, valid while hasOptimizedCurves); the modules' per-particle loops pick one of the
// four evaluation modes once per update (GetCurveEvalMode) and evaluate with EvaluateWithMode, which has
// no branches on the state. Key-frame evaluation (mode 3) reads the curves without their evaluation cache,
// so evaluation never writes to the curve. hasOptimizedCurves is computed when the curve is read and is
// not recomputed when only scalar changes; BuildCurves rebuilds the forms after such a change.

#include <cstdint>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Particles/PolynomialCurve.h"
#include "Runtime/Math/Vector2.h"

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3
};

// How a per-particle loop evaluates its curves.
enum class ParticleSystemCurveEvalMode
{
    // The scalar; no time and no random needed.
    Scalar = 0,
    // The max optimized polynomial at t.
    Optimized = 1,
    // max poly(t) · r + (1 - r) · min poly(t).
    OptimizedMinMax = 2,
    // Key frames: maxCurve(t) · scalar, lerped with minCurve(t) · scalar by r in state 2.
    Slow = 3,
    Count
};

// The per-use offsets added (modulo 2^32) to a particle's seed to seed that use's Rand.
enum ParticleSystemRandomOffset : uint32_t
{
    kParticleSystemStartSpeedRandomOffset = 0x96AA4DE3U,
    kParticleSystemVelocityOverLifetimeRandomOffset = 0xE0FBD834U,
    kParticleSystemForceOverLifetimeRandomOffset = 0x12460F3BU,
    kParticleSystemClampVelocityRandomOffset = 0x13371337U,
    kParticleSystemSizeOverLifetimeRandomOffset = 0x8D2C8431U,
    kParticleSystemSizeBySpeedRandomOffset = 0xF3857F6FU,
    kParticleSystemRotationOverLifetimeRandomOffset = 0x6AED452EU,
    kParticleSystemRotationBySpeedRandomOffset = 0xDEC4AEA1U,
    kParticleSystemColorOverLifetimeRandomOffset = 0x591BC05CU,
    kParticleSystemColorBySpeedRandomOffset = 0x40EB95E4U,
    kParticleSystemUVCurveRandomOffset = 0x13740583U,
    kParticleSystemUVRowSelectionRandomOffset = 0xAF502044U
};

// The seed of one use's generator for a particle.
inline uint32_t GetParticleRandomSeed(uint32_t particleSeed, ParticleSystemRandomOffset offset)
{
    return particleSeed + uint32_t(offset);
}

struct MinMaxAnimationCurves
{
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

struct MinMaxOptimizedPolyCurves
{
    OptimizedPolynomialCurve maxCurve;
    OptimizedPolynomialCurve minCurve;

    float Evaluate(float t, float r) const { return maxCurve.Evaluate(t) * r + (1.0F - r) * minCurve.Evaluate(t); }
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t, float r) const;
    float EvaluateDoubleIntegrated(float t, float r) const;
    // The smaller of the two minima and the larger of the two maxima.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// The general forms of the two curves, built on demand by the procedural paths.
struct MinMaxPolyCurves
{
    PolynomialCurve maxCurve;
    PolynomialCurve minCurve;

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t, float r) const;
    float EvaluateDoubleIntegrated(float t, float r) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

class MinMaxCurve
{
public:
    // Scalar 1, state 0; max curve two keys of value 1, min curve two keys of value 0 (both with their
    // polynomial forms built), hasOptimizedCurves false.
    MinMaxCurve();

    float scalar;
    int16_t minMaxState;
    MinMaxAnimationCurves animationCurves;
    MinMaxOptimizedPolyCurves polyCurves;
    bool hasOptimizedCurves;

    AnimationCurve& GetMaxCurve() { return animationCurves.maxCurve; }
    AnimationCurve& GetMinCurve() { return animationCurves.minCurve; }
    const AnimationCurve& GetMaxCurve() const { return animationCurves.maxCurve; }
    const AnimationCurve& GetMinCurve() const { return animationCurves.minCurve; }
    // minCurve in the two random states, else maxCurve.
    const AnimationCurve& GetSecondCurve() const { return UsesMinCurve(minMaxState) ? animationCurves.minCurve : animationCurves.maxCurve; }
    static bool UsesMinCurve(int state) { return state == kMMCTwoCurves || state == kMMCTwoConstants; }

    // The range of the values the curve can take: (min · scalar, max · scalar), not reordered for a
    // negative scalar.
    Vector2f FindMinMax() const;
    // The range of the once (twice) integrated value over [0, 1]; always contains 0.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxCurve"; }
    static bool MightContainPPtr() { return false; }
};

// Rebuilds the optimized forms: max from maxCurve, then (only if that worked) min from the second curve,
// both with scalar; true when both were built.
bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& curves, float scalar, int state);
// Builds both general forms; the result of the second build.
bool BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& curves, float scalar, int state);
// Whether the general form holds maxCurve and, in states 2 and 3, minCurve.
bool CurvesSupportProcedural(const MinMaxAnimationCurves& curves, int state);

// The value range of one key-frame curve's segments, widening range (unchanged without keys).
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve);

// The value at normalised time t for the particle's random float r.
float Evaluate(const MinMaxCurve& curve, float t, float r);

// The mode a loop over this one curve takes.
ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve);

// Evaluation in a mode chosen beforehand for the curve (GetCurveEvalMode or a module's own choice).
template<ParticleSystemCurveEvalMode kMode>
inline float EvaluateWithMode(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
        return curve.scalar;
    else if constexpr (kMode == ParticleSystemCurveEvalMode::Optimized)
        return curve.polyCurves.maxCurve.Evaluate(t);
    else if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
        return curve.polyCurves.Evaluate(t, r);
    else
    {
        float value;
        curve.GetMaxCurve().EvaluateWithoutCache(t, value);
        value *= curve.scalar;
        if (curve.minMaxState == kMMCTwoCurves)
        {
            float minValue;
            curve.GetMinCurve().EvaluateWithoutCache(t, minValue);
            value = value * r + minValue * curve.scalar * (1.0F - r);
        }
        return value;
    }
}

// The integrated forms of the general pair: r · max + (1 - r) · min.
inline float EvaluateIntegrated(const MinMaxPolyCurves& curves, float t, float r) { return curves.EvaluateIntegrated(t, r); }
inline float EvaluateDoubleIntegrated(const MinMaxPolyCurves& curves, float t, float r) { return curves.EvaluateDoubleIntegrated(t, r); }

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(animationCurves.maxCurve, "maxCurve");
    transfer.Transfer(animationCurves.minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        hasOptimizedCurves = BuildCurves(polyCurves, animationCurves, scalar, minMaxState);
}

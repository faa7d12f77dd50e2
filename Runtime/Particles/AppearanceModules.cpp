// Colour, size and rotation over lifetime and by speed, and texture sheet animation. The colour and size
// modules multiply the renderer's per-draw copies and the sheet module writes its per-draw positions; the
// rotation modules add to the rotational speed in every step.

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleModuleLoops.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace
{
// (scale, offset) with value × scale + offset mapping range.x to 0 and range.y to 1.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0F / (range.y - range.x);
    return Vector2f(scale, -range.x * scale);
}

float AppearanceNormalizedAge(const ParticleSystemParticles& ps, size_t i)
{
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

float SpeedInput(const ParticleSystemParticles& ps, size_t i, const Vector2f& offsetScale)
{
    const float speed = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
    return std::clamp(speed * offsetScale.x + offsetScale.y, 0.0F, 1.0F);
}

// By age (bySpeed false) or by mapped speed.
float Input(const ParticleSystemParticles& ps, size_t i, bool bySpeed, const Vector2f& offsetScale)
{
    return bySpeed ? SpeedInput(ps, i, offsetScale) : AppearanceNormalizedAge(ps, i);
}

template<ParticleSystemCurveEvalMode kMode>
void SizeUpdateTpl(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* size, size_t first, size_t end, bool bySpeed,
                   const Vector2f& offsetScale, ParticleSystemRandomOffset offset)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
        i = particleloops::SizeBlocks<kMode>(curve, ps, size, first, end, bySpeed, offsetScale, offset);
    for (; i < end; ++i)
    {
        float value;
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            value = curve.scalar;
        else
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[i], offset));
            value = EvaluateWithMode<kMode>(curve, Input(ps, i, bySpeed, offsetScale), random.GetFloat());
        }
        // A NaN counts as 0 as well.
        size[i] *= value > 0.0F ? value : 0.0F;
    }
}

void SizeUpdate(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* size, size_t first, size_t end, bool bySpeed,
                const Vector2f& offsetScale, ParticleSystemRandomOffset offset)
{
    switch (GetCurveEvalMode(curve))
    {
    case ParticleSystemCurveEvalMode::Scalar:
        SizeUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(curve, ps, size, first, end, bySpeed, offsetScale, offset);
        break;
    case ParticleSystemCurveEvalMode::Optimized:
        SizeUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(curve, ps, size, first, end, bySpeed, offsetScale, offset);
        break;
    case ParticleSystemCurveEvalMode::OptimizedMinMax:
        SizeUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(curve, ps, size, first, end, bySpeed, offsetScale, offset);
        break;
    default:
        SizeUpdateTpl<ParticleSystemCurveEvalMode::Slow>(curve, ps, size, first, end, bySpeed, offsetScale, offset);
        break;
    }
}

template<ParticleSystemCurveEvalMode kMode>
void RotationUpdateTpl(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t first, size_t end, bool bySpeed,
                       const Vector2f& offsetScale, ParticleSystemRandomOffset offset)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
        i = particleloops::RotationBlocks<kMode>(curve, ps, first, end, bySpeed, offsetScale, offset);
    for (; i < end; ++i)
    {
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            ps.rotationalSpeed[i] += curve.scalar;
        else
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[i], offset));
            ps.rotationalSpeed[i] += EvaluateWithMode<kMode>(curve, Input(ps, i, bySpeed, offsetScale), random.GetFloat());
        }
    }
}

void RotationUpdate(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale,
                    ParticleSystemRandomOffset offset)
{
    if (!ps.usesRotationalSpeed)
        return;
    switch (GetCurveEvalMode(curve))
    {
    case ParticleSystemCurveEvalMode::Scalar:
        RotationUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(curve, ps, first, end, bySpeed, offsetScale, offset);
        break;
    case ParticleSystemCurveEvalMode::Optimized:
        RotationUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(curve, ps, first, end, bySpeed, offsetScale, offset);
        break;
    case ParticleSystemCurveEvalMode::OptimizedMinMax:
        RotationUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(curve, ps, first, end, bySpeed, offsetScale, offset);
        break;
    default:
        RotationUpdateTpl<ParticleSystemCurveEvalMode::Slow>(curve, ps, first, end, bySpeed, offsetScale, offset);
        break;
    }
}

uint32_t MultiplyColor(uint32_t c, uint32_t g)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t cc = (c >> shift) & 0xFFU;
        const uint32_t gg = (g >> shift) & 0xFFU;
        out |= ((cc * (gg + 1U)) >> 8) << shift;
    }
    return out;
}

template<MinMaxGradientEvalMode kMode>
void ColorUpdateTpl(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized, const ParticleSystemParticles& ps,
                    ColorRGBA32* color, size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale, ParticleSystemRandomOffset offset)
{
    size_t i = first;
    // The min entry is filled only for two gradients; the slow mode's blocks know the two constant states
    // only, and any other state takes Evaluate a particle at a time.
    const bool usable = kMode == MinMaxGradientEvalMode::Slow ?
                            (gradient.minMaxState == kMMGColor || gradient.minMaxState == kMMGRandomBetweenTwoColors) :
                        (particleloops::CanEvaluateInBlocks(optimized.maxGradient) &&
                         (kMode == MinMaxGradientEvalMode::OptimizedGradient || particleloops::CanEvaluateInBlocks(optimized.minGradient)));
    if (usable)
        i = particleloops::ColorBlocks<kMode>(gradient, optimized, ps, color, first, end, bySpeed, offsetScale, offset);
    for (; i < end; ++i)
    {
        const float x = Input(ps, i, bySpeed, offsetScale);
        ColorRGBA32 g;
        if constexpr (kMode == MinMaxGradientEvalMode::OptimizedGradient)
            g = EvaluateOptimizedGradient(optimized.maxGradient, x);
        else
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[i], offset));
            const uint32_t a = random.GetByte();
            if constexpr (kMode == MinMaxGradientEvalMode::RandomBetweenTwoGradients)
                g = EvaluateRandomGradient(optimized, x, a);
            else
                g = Evaluate(gradient, x, a);
        }
        color[i] = ColorRGBA32(MultiplyColor(color[i].GetPacked(), g.GetPacked()));
    }
}

void ColorUpdate(const MinMaxGradient& gradient, const ParticleSystemParticles& ps, ColorRGBA32* color, size_t first, size_t end, bool bySpeed,
                 const Vector2f& offsetScale, ParticleSystemRandomOffset offset)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    if (gradient.minMaxState == kMMGRandomBetweenTwoGradients)
        ColorUpdateTpl<MinMaxGradientEvalMode::RandomBetweenTwoGradients>(gradient, optimized, ps, color, first, end, bySpeed, offsetScale, offset);
    else if (gradient.minMaxState == kMMGGradient)
        ColorUpdateTpl<MinMaxGradientEvalMode::OptimizedGradient>(gradient, optimized, ps, color, first, end, bySpeed, offsetScale, offset);
    else
        ColorUpdateTpl<MinMaxGradientEvalMode::Slow>(gradient, optimized, ps, color, first, end, bySpeed, offsetScale, offset);
}

const Vector2f kNoSpeedRange(1.0F, 0.0F);
} // namespace

void SizeModule::Update(const ParticleSystemParticles& ps, float* size, size_t first, size_t end) const
{
    SizeUpdate(curve, ps, size, first, end, false, kNoSpeedRange, kParticleSystemSizeOverLifetimeRandomOffset);
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* size, size_t first, size_t end) const
{
    SizeUpdate(curve, ps, size, first, end, true, CalculateInverseLerpOffsetScale(range), kParticleSystemSizeBySpeedRandomOffset);
}

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& ps, size_t first,
                            size_t end) const
{
    RotationUpdate(curve, ps, first, end, false, kNoSpeedRange, kParticleSystemRotationOverLifetimeRandomOffset);
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& ps, size_t first,
                                   size_t end) const
{
    RotationUpdate(curve, ps, first, end, true, CalculateInverseLerpOffsetScale(range), kParticleSystemRotationBySpeedRandomOffset);
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& ps) const
{
    MinMaxOptimizedPolyCurves optimized;
    MinMaxPolyCurves general;
    const bool useOptimized = curve.hasOptimizedCurves;
    if (useOptimized)
    {
        optimized = curve.polyCurves;
        optimized.Integrate();
    }
    else
    {
        BuildCurves(general, curve.animationCurves, curve.scalar, curve.minMaxState);
        general.Integrate();
    }
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const float t = AppearanceNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemRotationOverLifetimeRandomOffset));
        const float r = random.GetFloat();
        const float value = useOptimized ? optimized.EvaluateIntegrated(t, r) : general.EvaluateIntegrated(t, r);
        ps.rotation[i] += ps.startLifetime[i] * value;
    }
}

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* color, size_t first, size_t end) const
{
    ColorUpdate(gradient, ps, color, first, end, false, kNoSpeedRange, kParticleSystemColorOverLifetimeRandomOffset);
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* color, size_t first, size_t end) const
{
    ColorUpdate(gradient, ps, color, first, end, true, CalculateInverseLerpOffsetScale(range), kParticleSystemColorBySpeedRandomOffset);
}

void UVModule::Update(const ParticleSystemParticles& ps, float* sheet, size_t first, size_t end) const
{
    const float oneRow = float(tilesX) * (1.0F / float(tilesX * tilesY));
    // The fixed row's base, computed in single precision as the sheet counts it.
    const float fixedRow = std::floor(float(tilesY) * (float(rowIndex) * oneRow));
    for (size_t i = first; i < end; ++i)
    {
        const float t = AppearanceNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemUVCurveRandomOffset));
        const float x = Evaluate(frameOverTime, t, random.GetFloat()) * cycles;
        const float f = x - std::floor(x);
        if (animationType == 0)
            sheet[i] = f;
        else if (animationType == 1)
        {
            if (randomRow)
            {
                Rand rowRandom(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemUVRowSelectionRandomOffset));
                const float row = std::floor(rowRandom.GetFloat() * float(tilesY));
                const float base = row * oneRow;
                sheet[i] = (1.0F - f) * base + (base + oneRow) * f;
            }
            else
            {
                const float base = fixedRow * oneRow;
                sheet[i] = base * (1.0F - f) + (oneRow + base) * f;
            }
        }
    }
}

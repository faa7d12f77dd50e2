#include "Runtime/Particles/ParticleSystemGradients.h"

#include <algorithm>

MinMaxGradient::MinMaxGradient() : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMMGColor) {}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& out) const
{
    maxGradient.InitializeOptimized(out.maxGradient);
    if (minMaxState == kMMGRandomBetweenTwoGradients)
        minGradient.InitializeOptimized(out.minGradient);
}

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
{
    const uint32_t count = gradient.keyCount;
    if (count < 2 || count > 16)
        return ColorRGBA32(0xFFFFFFFFU);
    if (!(t >= 0.0F)) // NaN too: a particle of no lifetime has no normalized age
        t = 0.0F;
    const float scaled = t > 1.0F ? 65535.0F : t * 65535.0F;
    uint32_t q = uint32_t(scaled + 0.5F);
    q = std::clamp(q, gradient.times[0], std::max(gradient.times[0], gradient.times[count - 1]));
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        if (q <= gradient.times[i + 1])
        {
            const uint32_t w = ((q - gradient.times[i]) * gradient.rcp[i + 1]) >> 16;
            return Lerp32(gradient.colors[i], gradient.colors[i + 1], w);
        }
    }
    return ColorRGBA32(0xFFFFFFFFU);
}

ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint32_t b)
{
    const ColorRGBA32 maxValue = EvaluateOptimizedGradient(gradient.maxGradient, t);
    const ColorRGBA32 minValue = EvaluateOptimizedGradient(gradient.minGradient, t);
    return Lerp32(minValue, maxValue, b);
}

ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t b)
{
    switch (gradient.minMaxState)
    {
    case kMMGGradient:
        return gradient.maxGradient.Evaluate(t);
    case kMMGRandomBetweenTwoColors:
        return Lerp32(gradient.minColor, gradient.maxColor, b);
    case kMMGColor:
        return gradient.maxColor;
    default:
        // Two gradients, and any state a stored gradient may carry beyond the four.
        return Lerp32(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), b);
    }
}

MinMaxGradientEvalMode GetGradientEvalMode(const MinMaxGradient& gradient)
{
    if (gradient.minMaxState == kMMGGradient)
        return MinMaxGradientEvalMode::OptimizedGradient;
    if (gradient.minMaxState == kMMGRandomBetweenTwoGradients)
        return MinMaxGradientEvalMode::RandomBetweenTwoGradients;
    return MinMaxGradientEvalMode::Slow;
}

#pragma once
// MinMaxGradient: an animatable colour of a particle module: a constant (state 0), a gradient over
// normalised time (1), a per-particle random blend of two colours (2) or of two gradients (3). The blend
// weight is a per-particle random byte, so a particle keeps its colour choice over its life. Colours are
// 8-bit RGBA words blended two channels per integer multiply (Lerp32, weight out of 256); the colour
// modules' fast loops evaluate the flattened OptimizedGradient form, filled by InitializeOptimized.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomBetweenTwoColors = 2,
    kMMGRandomBetweenTwoGradients = 3
};

// How the colour modules' loops evaluate their gradient, chosen per update after InitializeOptimized.
enum class MinMaxGradientEvalMode
{
    // State 1: the optimized max gradient alone.
    OptimizedGradient = 0,
    // State 3: EvaluateRandomGradient.
    RandomBetweenTwoGradients = 1,
    // Otherwise: Evaluate.
    Slow = 2,
    Count
};

struct OptimizedMinMaxGradient
{
    OptimizedGradient maxGradient;
    OptimizedGradient minGradient;
};

class MinMaxGradient
{
public:
    // Both colours opaque white, state 0.
    MinMaxGradient();

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    // The max entry from maxGradient; the min entry from minGradient only in state 3.
    void InitializeOptimized(OptimizedMinMaxGradient& out) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
    static const char* GetTypeString() { return "MinMaxGradient"; }
    static bool MightContainPPtr() { return false; }
};

// p blended towards q by w / 256 in two lanes of 32-bit unsigned arithmetic (colours as words with red
// in the low byte); w is 0..255 for a random byte, 0..256 inside optimized gradients.
inline uint32_t Lerp32(uint32_t p, uint32_t q, uint32_t w)
{
    const uint32_t lo = (((q & 0x00FF00FFU) - (p & 0x00FF00FFU)) * w) >> 8;
    const uint32_t red = (p + lo) & 0xFFU;
    const uint32_t blue = ((p & 0x00FF00FFU) + lo) & 0x00FF0000U;
    const uint32_t hi = (p & 0xFF00FF00U) + (((q >> 8) & 0x00FF00FFU) - ((p >> 8) & 0x00FF00FFU)) * w;
    return red | (hi & 0x0000FF00U) | blue | (hi & 0xFF000000U);
}
inline ColorRGBA32 Lerp32(ColorRGBA32 p, ColorRGBA32 q, uint32_t w)
{
    return ColorRGBA32(Lerp32(p.GetPacked(), q.GetPacked(), w));
}

// The flattened gradient at t (below 0 as 0, above 1 as 1); opaque white with fewer than two entries.
ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t);
// State 3's fast form: Lerp32(min(t), max(t), b).
ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint32_t b);
// The colour at t for the particle's random byte b.
ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t b);
MinMaxGradientEvalMode GetGradientEvalMode(const MinMaxGradient& gradient);

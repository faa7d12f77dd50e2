#pragma once
// The player-wide colour space and the sRGB transfer curves. The active colour space starts unset (-1);
// the player settings and the graphics start-up write it on the main thread, everything else only
// reads it. Readers compare with kLinearColorSpace, so an unset value behaves as gamma.

#include "Runtime/Math/Color.h"

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

void SetActiveColorSpace(ColorSpace space);
ColorSpace GetActiveColorSpace();

// sRGB curves per channel, extended above 1 by the pure power.
inline float GammaToLinearSpace(float value)
{
    if (value <= 0.04045F)
        return value / 12.92F;
    if (value < 1.0F)
        return std::pow((value + 0.055F) / 1.055F, 2.4F);
    return std::pow(value, 2.4F);
}

inline float LinearToGammaSpace(float value)
{
    if (value <= 0.0F)
        return 0.0F;
    if (value <= 0.0031308F)
        return 12.92F * value;
    if (value <= 1.0F)
        return 1.055F * std::pow(value, 0.41666F) - 0.055F;
    return std::pow(value, 0.41666F);
}

inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}

// The colour converted to linear when the active colour space is linear, else unchanged; alpha is
// never converted.
ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& c);

#include "Runtime/Math/ColorSpaceConversion.h"

#include <atomic>

// Written during start-up and loading, read from any thread afterwards.
static std::atomic<int> s_ActiveColorSpace{kUninitializedColorSpace};

void SetActiveColorSpace(ColorSpace space)
{
    s_ActiveColorSpace.store(space, std::memory_order_relaxed);
}

ColorSpace GetActiveColorSpace()
{
    return ColorSpace(s_ActiveColorSpace.load(std::memory_order_relaxed));
}

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& c)
{
    if (GetActiveColorSpace() == kLinearColorSpace)
        return GammaToLinearSpace(c);
    return c;
}

#pragma once
// Small helpers shared by the navigation components.

#include <cmath>
#include <limits>

inline constexpr float kNavInfinity = std::numeric_limits<float>::infinity();
// The least radius and height an agent or obstacle takes.
inline constexpr float kNavMinDimension = 1e-5F;

inline float NavDistance3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

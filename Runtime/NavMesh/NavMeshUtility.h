#pragma once
// Small helpers shared by the navigation components.

#include <cmath>
#include <limits>

namespace Nerin
{
class GameObject;
}

inline constexpr float kNavInfinity = std::numeric_limits<float>::infinity();
// The least radius and height an agent or obstacle takes.
inline constexpr float kNavMinDimension = 1e-5F;

inline float NavDistance3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The size an agent or obstacle takes from its game object's local bounds (centre c, extent e): radius
// max(c.z + e.z, c.x + e.x), height 2 (c.y + e.y), both at least kNavMinDimension, and the bounds' top
// c.y + e.y; without a game object or bounds 0.5, 2 and 0, and false.
bool NavSizeFromLocalBounds(Nerin::GameObject* go, float& radius, float& height, float& top);

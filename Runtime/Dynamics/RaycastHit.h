#pragma once
// RaycastHit: one result of a physics query or sweep. `collider` is the component of the hit shape (the
// shape's user data); null for a shape no collider owns.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f point = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
    uint32_t faceID = 0;
    float distance = 0.0F;
    Vector2f barycentric = Vector2f(0.0F, 0.0F);
    Collider* collider = nullptr;
};

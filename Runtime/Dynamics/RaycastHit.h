#pragma once
// RaycastHit: one result of a physics query or sweep. `collider` is the component of the hit shape (the
// shape's user data); null for a shape no collider owns.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider;
struct MonoArray;

struct RaycastHit
{
    Vector3f point = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
    uint32_t faceID = 0;
    float distance = 0.0F;
    Vector2f barycentric = Vector2f(0.0F, 0.0F);
    Collider* collider = nullptr;
};

// The hit record crosses the script boundary unchanged: the script struct "RaycastHit" has this layout,
// with the collider field holding the managed wrapper instead of the engine pointer.
static_assert(sizeof(void*) != 8 || sizeof(RaycastHit) == 48, "RaycastHit is 48 bytes");
static_assert(sizeof(void*) != 8 || offsetof(RaycastHit, collider) == 40, "RaycastHit's collider sits at 40");

// A new managed RaycastHit array with the records copied in one block, then each collider pointer
// replaced by the collider's wrapper (null for none). Null when the script runtime has no RaycastHit.
MonoArray* ConvertNativeRaycastHitsToManaged(const RaycastHit* hits, size_t count);
inline MonoArray* ConvertNativeRaycastHitsToManaged(const std::vector<RaycastHit>& hits)
{
    return ConvertNativeRaycastHitsToManaged(hits.data(), hits.size());
}

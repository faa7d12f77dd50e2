#pragma once
// DynamicsRaycast: the batched raycasts (IRaycast) over the active physics scene. A batch asks the scene
// once for the shapes whose bounds meet the bounds of all its segments (the first 256 the kit answers),
// then tests each segment only against the candidates whose bounds its own box touches; the nearest hit
// of a collider that is not a trigger wins. The physics manager's class set-up publishes one while the
// kit runs (GetRaycastInterface); without physics none is published.
//
// Any thread, beside the main thread: every kit call takes the kit's lock, and each candidate's raycast
// holds it across reading the hit collider and its body, which the main thread releases from the kit
// (under the same lock) before it frees them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

class Ray;

// One segment's hit: where, and the instance IDs of the collider and of its body (the collider's own
// without one).
struct HitInfo
{
    Vector3f point;
    Vector3f normal;
    int collider = 0;
    int body = 0;
};

class DynamicsRaycast final : public IRaycast
{
public:
    static constexpr size_t kMaxCandidates = 256;

    size_t BatchIntersect(const BatchedRaycast* segments, size_t count, BatchedRaycastResult* results, uint32_t layerMask,
                          bool staticOnly) override;

    // The shapes whose bounds overlap `bounds` on the mask's layers (static shapes only on request), at
    // most kMaxCandidates, with their world bounds grown by 0.00001; answers their number.
    size_t BroadPhaseCulling(physkit::ShapeHandle* shapes, AABB* boxes, const MinMaxAABB& bounds, uint32_t layerMask, bool staticOnly);
    // The nearest hit of the ray within `distance` among the candidates whose boxes the ray's segment
    // touches; false without one.
    bool Intersect(const Ray& ray, float distance, const physkit::ShapeHandle* shapes, const AABB* boxes, size_t count, HitInfo& hit);

    // Publishes one (after the kit started) and deletes the published one.
    static void InitializeClass();
    static void CleanupClass();
};

#pragma once
// The narrow interface through which many short segments are cast at the physics scene at once (the
// particles' world collision), from job-scheduler workers as well as from the main thread. The physics
// module installs its implementation while physics runs; while none is installed (GetRaycastInterface
// answers null) callers skip world collision. The non-virtual helpers are plain geometry any
// implementation shares; they touch no scene.

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

class Ray;

// One segment of a batch; `key` is the caller's and not read here.
struct BatchedRaycast
{
    uint32_t key = 0;
    Vector3f from;
    Vector3f to;
};

// One segment that hit: its position in the batch, where and what it hit (instance IDs of the collider
// and of its attached rigid body, or of the collider again when it has none).
struct BatchedRaycastResult
{
    uint32_t index = 0;
    Vector3f point;
    Vector3f normal;
    int collider = 0;
    int body = 0;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // Casts every segment at the shapes of the layers in `layerMask` (static shapes only on request) and
    // writes one result per segment that hit, in segment order, into `results`, which holds at least
    // `count` records; answers the number written. Any thread.
    virtual size_t BatchIntersect(const BatchedRaycast* segments, size_t count, BatchedRaycastResult* results, uint32_t layerMask,
                                  bool staticOnly) = 0;

    // The smallest box holding every end of the segments; for none, +infinity to -infinity.
    static MinMaxAABB ComputeBatchAABB(const BatchedRaycast* segments, size_t count);
    // Whether the segment's own box overlaps any of the boxes, faces touching counting as overlap.
    static bool IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count);
    // The same for the segment from the ray's origin to origin + direction x distance.
    static bool IntersectAny(const Ray& ray, float distance, const AABB* boxes, size_t count);
};

NERIN_SERVICE_ACCESSORS(IRaycast);

// The batched raycasts of the physics module, null without physics.
inline IRaycast* GetRaycastInterface() { return GetIRaycast(); }
inline void SetRaycastInterface(IRaycast* raycast) { SetIRaycast(raycast); }

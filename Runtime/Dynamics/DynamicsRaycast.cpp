#include "Runtime/Dynamics/DynamicsRaycast.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"

using namespace physkit;

namespace
{
    constexpr float kBoxSlack = 0.00001F;
    constexpr float kShortestSegment = 0.000001F;

    // Holds the kit's lock for a scope.
    class KitLockScope
    {
    public:
        explicit KitLockScope(const PhysicsKit& kit) : m_Kit(kit) { m_Kit.Lock(); }
        ~KitLockScope() { m_Kit.Unlock(); }
        KitLockScope(const KitLockScope&) = delete;
        KitLockScope& operator=(const KitLockScope&) = delete;

    private:
        const PhysicsKit& m_Kit;
    };

    bool BoxesTouch(const AABB& a, const AABB& b)
    {
        const Vector3f d = a.m_Center - b.m_Center;
        const Vector3f e = a.m_Extent + b.m_Extent;
        return std::fabs(d.x) <= e.x && std::fabs(d.y) <= e.y && std::fabs(d.z) <= e.z;
    }
} // namespace

size_t DynamicsRaycast::BroadPhaseCulling(ShapeHandle* shapes, AABB* boxes, const MinMaxAABB& bounds, uint32_t layerMask, bool staticOnly)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return 0;
    // One hold: the candidates and their bounds come from the same state of the scene.
    KitLockScope lock(*kit);
    const std::vector<ShapeHandle> found = kit->OverlapBounds(GetDynamicsScene(), Bounds{bounds.m_Min, bounds.m_Max}, layerMask, staticOnly);
    const size_t count = found.size() < kMaxCandidates ? found.size() : kMaxCandidates;
    const Vector3f slack(kBoxSlack, kBoxSlack, kBoxSlack);
    for (size_t i = 0; i < count; ++i)
    {
        shapes[i] = found[i];
        const Bounds world = kit->GetShapeWorldBounds(found[i]);
        boxes[i] = AABB((world.min + world.max) * 0.5F, (world.max - world.min) * 0.5F + slack);
    }
    return count;
}

bool DynamicsRaycast::Intersect(const Ray& ray, float distance, const ShapeHandle* shapes, const AABB* boxes, size_t count, HitInfo& hit)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return false;
    const Vector3f half = ray.GetDirection() * (distance * 0.5F);
    const AABB segment(ray.GetOrigin() + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) + Vector3f(kBoxSlack, kBoxSlack, kBoxSlack));
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        if (!shapes[i] || !BoxesTouch(boxes[i], segment))
            continue;
        KitLockScope lock(*kit);
        RayHit kitHit;
        if (!kit->RaycastShape(shapes[i], ray.GetOrigin(), ray.GetDirection(), distance, kitHit))
            continue;
        const float squared = SqrMagnitude(kitHit.point - ray.GetOrigin());
        if (!(squared < best))
            continue;
        // Under the lock the shape is alive, and so are its collider and the body it hangs on.
        ShapeDesc desc;
        const Collider* collider = static_cast<const Collider*>(kit->GetShapeUserData(shapes[i]));
        if (collider == nullptr || !kit->GetShapeDesc(shapes[i], desc) || (desc.flags & kShapeTrigger))
            continue;
        const ActorHandle actor = kit->GetShapeActor(shapes[i]);
        const Rigidbody* body = static_cast<const Rigidbody*>(kit->GetUserData(actor));
        hit.point = kitHit.point;
        hit.normal = kitHit.normal;
        hit.collider = collider->GetInstanceID();
        hit.body = body != nullptr ? body->GetInstanceID() : hit.collider;
        best = squared;
    }
    return std::isfinite(best);
}

size_t DynamicsRaycast::BatchIntersect(const BatchedRaycast* segments, size_t count, BatchedRaycastResult* results, uint32_t layerMask,
                                       bool staticOnly)
{
    if (count == 0)
        return 0;
    MinMaxAABB bounds = ComputeBatchAABB(segments, count);
    const Vector3f slack(kBoxSlack, kBoxSlack, kBoxSlack);
    bounds.m_Min -= slack;
    bounds.m_Max += slack;
    std::vector<ShapeHandle> shapes(kMaxCandidates);
    std::vector<AABB> boxes(kMaxCandidates);
    const size_t candidates = BroadPhaseCulling(shapes.data(), boxes.data(), bounds, layerMask, staticOnly);
    size_t written = 0;
    if (candidates == 0)
        return 0;
    for (size_t j = 0; j < count; ++j)
    {
        const BatchedRaycast& segment = segments[j];
        if (!IntersectAny(segment, boxes.data(), candidates))
            continue;
        const Vector3f delta = segment.to - segment.from;
        const float length = Magnitude(delta);
        if (!(length > kShortestSegment))
            continue;
        HitInfo hit;
        if (!Intersect(Ray(segment.from, delta / length), length, shapes.data(), boxes.data(), candidates, hit))
            continue;
        BatchedRaycastResult& result = results[written++];
        result.index = uint32_t(j);
        result.point = hit.point;
        result.normal = hit.normal;
        result.collider = hit.collider;
        result.body = hit.body;
    }
    return written;
}

namespace
{
    DynamicsRaycast* s_Published = nullptr;
}

void DynamicsRaycast::InitializeClass()
{
    if (s_Published != nullptr || GetDynamicsSDK() == nullptr)
        return;
    s_Published = new DynamicsRaycast();
    SetRaycastInterface(s_Published);
}

void DynamicsRaycast::CleanupClass()
{
    SetRaycastInterface(nullptr);
    delete s_Published;
    s_Published = nullptr;
}

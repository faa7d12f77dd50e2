#include "Runtime/Interfaces/IRaycast.h"

#include <cmath>

#include "Runtime/Geometry/Ray.h"

namespace
{
    AABB SegmentBox(const Vector3f& from, const Vector3f& to)
    {
        const Vector3f half = (to - from) * 0.5F;
        return AABB(from + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    }

    bool OverlapsAny(const AABB& box, const AABB* boxes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f d = box.m_Center - boxes[i].m_Center;
            const Vector3f e = box.m_Extent + boxes[i].m_Extent;
            if (std::fabs(d.x) <= e.x && std::fabs(d.y) <= e.y && std::fabs(d.z) <= e.z)
                return true;
        }
        return false;
    }
} // namespace

MinMaxAABB IRaycast::ComputeBatchAABB(const BatchedRaycast* segments, size_t count)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(segments[i].from);
        bounds.Encapsulate(segments[i].to);
    }
    return bounds;
}

bool IRaycast::IntersectAny(const BatchedRaycast& segment, const AABB* boxes, size_t count)
{
    return OverlapsAny(SegmentBox(segment.from, segment.to), boxes, count);
}

bool IRaycast::IntersectAny(const Ray& ray, float distance, const AABB* boxes, size_t count)
{
    return OverlapsAny(SegmentBox(ray.GetOrigin(), ray.GetOrigin() + ray.GetDirection() * distance), boxes, count);
}

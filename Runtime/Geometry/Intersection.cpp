#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"

#include <limits>

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    Vector3f d = Abs(a.m_Center - b.m_Center);
    Vector3f e = a.m_Extent + b.m_Extent;
    return d.x < e.x && d.y < e.y && d.z < e.z;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    Vector3f d = Abs(a.m_Center - b.m_Center);
    Vector3f e = a.m_Extent + b.m_Extent;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

// Signed distance of the box corner farthest along the plane normal; negative when the whole box lies
// behind the plane.
static inline float FarthestCornerDistance(const AABB& box, const Plane& p)
{
    const Vector3f& n = p.normal;
    return Dot(n, box.m_Center) + p.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
           std::fabs(n.z) * box.m_Extent.z;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    const Plane* p = planes;
    for (uint64_t bit = 1; bit <= planeMask; bit <<= 1, ++p)
    {
        if ((planeMask & bit) != 0 && FarthestCornerDistance(box, *p) < 0.0F)
            return false;
    }
    return true;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
    {
        if (FarthestCornerDistance(box, planes[i]) < 0.0F)
            return false;
    }
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box)
{
    uint32_t mask = 0;
    if (planeCount == 6)
    {
        mask = 63;
    }
    else
    {
        for (int i = 0; i < planeCount; ++i)
            mask |= 1U << (i % 32);
    }
    return IntersectAABBFrustum(box, planes, mask);
}

bool IntersectSpherePlaneBounds(const Vector3f& center, float radius, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
    {
        if (Dot(planes[i].normal, center) + planes[i].distance + radius < 0.0F)
            return false;
    }
    return true;
}

bool IntersectSphereFrustumFull(const Vector3f& center, float radius, const Plane planes[6])
{
    return IntersectSpherePlaneBounds(center, radius, planes, 6);
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return Sqr(sphere.m_Radius) > CalculateSqrDistance(sphere.m_Center, box);
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    return Sqr(radius) > CalculateSqrDistance(center, box);
}

bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere)
{
    return Sqr(sphere.m_Radius) >= CalculateSqrDistance(sphere.m_Center, box);
}

bool IntersectSphereSphere(const Sphere& a, const Sphere& b)
{
    return Sqr(a.m_Radius + b.m_Radius) > SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b)
{
    return Sqr(a.m_Radius + b.m_Radius) >= SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outTEnter, float* outTExit)
{
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        float d = box.m_Center[i] - ray.m_Origin[i];
        float k = 1.0F / ray.m_Direction[i];
        float t1 = (d - box.m_Extent[i]) * k;
        float t2 = (d + box.m_Extent[i]) * k;
        if (t1 > t2)
        {
            float t = t1;
            t1 = t2;
            t2 = t;
        }
        tEnter = Max(tEnter, t1);
        tExit = Min(tExit, t2);
        if (tEnter > tExit || tExit < 0.0F)
            return false;
    }
    if (outTEnter)
        *outTEnter = tEnter;
    if (outTExit)
        *outTExit = tExit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outTEnter)
{
    return IntersectRayAABB(ray, box, outTEnter, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    return IntersectRayAABB(ray, box, nullptr, nullptr);
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    Vector3f m = sphere.m_Center - ray.m_Origin;
    float b = Dot(m, ray.m_Direction);
    float c = SqrMagnitude(m);
    float r2 = Sqr(sphere.m_Radius);
    if (b < 0.0F && c > r2)
        return false;
    return r2 >= c - b * b;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* outT0, float* outT1)
{
    Vector3f m = sphere.m_Center - ray.m_Origin;
    float b = Dot(m, ray.m_Direction);
    float c = SqrMagnitude(m);
    float r2 = Sqr(sphere.m_Radius);
    if (b < 0.0F && c > r2)
        return false;
    float sqrDistToLine = c - b * b;
    if (r2 < sqrDistToLine)
        return false;
    float q = std::sqrt(r2 - sqrDistToLine);
    *outT0 = b - q;
    *outT1 = b + q;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT)
{
    float den = Dot(ray.m_Direction, plane.normal);
    if (std::fabs(den) < 0.000001F)
        return false;
    float t = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / den;
    *outT = t;
    return t > 0.0F;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* outPoint)
{
    Vector3f v = p1 - p0;
    float den = Dot(v, plane.normal);
    if (std::fabs(den) < 0.000001F)
        return false;
    float t = (-Dot(plane.normal, p0) - plane.distance) / den;
    if (t < 0.0F || t > 1.0F)
        return false;
    *outPoint = p0 + v * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT)
{
    Vector3f e1 = b - a;
    Vector3f e2 = c - a;
    Vector3f p = Cross(ray.m_Direction, e2);
    float det = Dot(e1, p);
    if (std::fabs(det) < 0.000001F)
        return false;

    Vector3f s = ray.m_Origin - a;
    float u = Dot(s, p) / det;
    if (u < 0.0F || u > 1.0F)
        return false;

    Vector3f q = Cross(s, e1);
    float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0F || u + v > 1.0F)
        return false;

    float t = Dot(e2, q) / det;
    if (t < 0.0F)
        return false;
    if (outT)
        *outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return IntersectRayTriangle(ray, a, b, c, nullptr);
}

// Squared distance from p to the triangle base + s * edge0 + t * edge1 (s, t >= 0, s + t <= 1), by the
// seven regions of the (s, t) plane. A degenerate triangle in the interior region counts as
// infinitely far.
static float SqrDistancePointTriangle(const Vector3f& p, const Vector3f& base, const Vector3f& edge0, const Vector3f& edge1)
{
    Vector3f diff = base - p;
    float a = Dot(edge0, edge0);
    float b = Dot(edge0, edge1);
    float c = Dot(edge1, edge1);
    float d = Dot(edge0, diff);
    float e = Dot(edge1, diff);
    float det = std::fabs(a * c - b * b);
    float s = b * e - c * d;
    float t = b * d - a * e;

    // Closest point on an edge starting at the base: clamp the parameter to [0, 1].
    auto onEdgeFromBase = [](float dotEdgeDiff, float edgeSqr) {
        if (dotEdgeDiff >= 0.0F)
            return 0.0F;
        if (-dotEdgeDiff >= edgeSqr)
            return 1.0F;
        return -dotEdgeDiff / edgeSqr;
    };

    if (s + t <= det)
    {
        if (s < 0.0F)
        {
            if (t < 0.0F)
            {
                // Region 4: the base corner or one of the two edges from it.
                if (d < 0.0F)
                {
                    t = 0.0F;
                    s = onEdgeFromBase(d, a);
                }
                else
                {
                    s = 0.0F;
                    t = onEdgeFromBase(e, c);
                }
            }
            else
            {
                // Region 3: edge s = 0.
                s = 0.0F;
                t = onEdgeFromBase(e, c);
            }
        }
        else if (t < 0.0F)
        {
            // Region 5: edge t = 0.
            t = 0.0F;
            s = onEdgeFromBase(d, a);
        }
        else
        {
            // Region 0: inside the triangle.
            if (det == 0.0F)
                return 3.4028235e38F;
            float invDet = 1.0F / det;
            s *= invDet;
            t *= invDet;
        }
    }
    else
    {
        if (s < 0.0F)
        {
            // Region 2: edge s + t = 1 or edge s = 0.
            float tmp0 = b + d;
            float tmp1 = c + e;
            if (tmp1 > tmp0)
            {
                float numer = tmp1 - tmp0;
                float denom = a - 2.0F * b + c;
                s = numer >= denom ? 1.0F : numer / denom;
                t = 1.0F - s;
            }
            else
            {
                s = 0.0F;
                t = tmp1 <= 0.0F ? 1.0F : (e >= 0.0F ? 0.0F : -e / c);
            }
        }
        else if (t < 0.0F)
        {
            // Region 6: edge s + t = 1 or edge t = 0.
            float tmp0 = b + e;
            float tmp1 = a + d;
            if (tmp1 > tmp0)
            {
                float numer = tmp1 - tmp0;
                float denom = a - 2.0F * b + c;
                t = numer >= denom ? 1.0F : numer / denom;
                s = 1.0F - t;
            }
            else
            {
                t = 0.0F;
                s = tmp1 <= 0.0F ? 1.0F : (d >= 0.0F ? 0.0F : -d / a);
            }
        }
        else
        {
            // Region 1: edge s + t = 1.
            float numer = c + e - b - d;
            if (numer <= 0.0F)
            {
                s = 0.0F;
            }
            else
            {
                float denom = a - 2.0F * b + c;
                s = numer >= denom ? 1.0F : numer / denom;
            }
            t = 1.0F - s;
        }
    }

    Vector3f closest = base + edge0 * s + edge1 * t;
    return SqrMagnitude(closest - p);
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float r2 = Sqr(sphere.m_Radius);
    const Vector3f& center = sphere.m_Center;
    if (SqrMagnitude(b - center) <= r2 || SqrMagnitude(c - center) <= r2 || SqrMagnitude(a - center) <= r2)
        return true;
    return r2 >= SqrDistancePointTriangle(center, a, b - a, c - a);
}

#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

// Projects p through all sixteen elements; a w of magnitude not above 1e-7 gives (0, 0, 0).
static Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    Vector4f r = m.MultiplyVector4(Vector4f(p, 1.0F));
    if (std::fabs(r.w) > 0.0000001F)
        return Vector3f(r.x, r.y, r.z) * (1.0F / r.w);
    return Vector3f::zero;
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outCorners[8])
{
    static const float kCorners[8][3] = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
        {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
    };
    for (int i = 0; i < 8; ++i)
        outCorners[i] = ProjectPoint(clipToWorld, Vector3f(kCorners[i]));
}

void GetFrustumPortion(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8])
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        outCorners[i] = n * (1.0F - nearFraction) + f * nearFraction;
        outCorners[i + 4] = n * (1.0F - farFraction) + f * farFraction;
    }
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& p0 = corners[0];
    const Vector3f& p3 = corners[3];
    const Vector3f& p5 = corners[5];
    const Vector3f& p7 = corners[7];

    Vector3f center = (p5 + p7) * 0.5F;
    float sqrRadius = SqrMagnitude(p5 - center);
    if (SqrMagnitude(p0 - center) <= sqrRadius && SqrMagnitude(p3 - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }

    center = (p0 + p3) * 0.5F;
    sqrRadius = SqrMagnitude(p0 - center);
    if (SqrMagnitude(p5 - center) <= sqrRadius && SqrMagnitude(p7 - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }

    const Vector3f points[4] = {p0, p3, p5, p7};
    CalculateSphereFrom4Points(points, outCenter, outRadius);
}

void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Determinants of the rows (s, x, y, z, 1) of the four points with s = |p|^2, in the column
    // choices below.
    Matrix4x4f m;
    auto det = [&m, points](int c0, int c1, int c2, int c3) {
        for (int r = 0; r < 4; ++r)
        {
            const Vector3f& p = points[r];
            const float values[5] = {SqrMagnitude(p), p.x, p.y, p.z, 1.0F};
            m.Get(r, 0) = values[c0];
            m.Get(r, 1) = values[c1];
            m.Get(r, 2) = values[c2];
            m.Get(r, 3) = values[c3];
        }
        return float(m.GetDeterminant());
    };
    enum { S = 0, X = 1, Y = 2, Z = 3, One = 4 };
    float a = det(X, Y, Z, One);
    float dx = det(S, Y, Z, One);
    float dy = det(X, S, Z, One);
    float dz = det(X, Y, S, One);
    float c = det(S, X, Y, Z);

    outCenter = Vector3f(dx, dy, dz) * (0.5F / a);
    outRadius = std::sqrt(SqrMagnitude(outCenter) - c / a);
}

bool ClipPolysByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t* outCount,
    Vector3f* outVertices, int* capCount, Vector3f* capVertices)
{
    if (vertexCount < 3)
    {
        *outCount = 0;
        return false;
    }

    int count = 0;
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[(i + 1) % vertexCount];
        bool aInside = plane.GetDistanceToPoint(a) >= 0.0F;
        bool bInside = plane.GetDistanceToPoint(b) >= 0.0F;
        Vector3f crossing;
        if (aInside && bInside)
        {
            outVertices[count++] = b;
        }
        else if (aInside)
        {
            if (IntersectSegmentPlane(a, b, plane, &crossing))
            {
                outVertices[count++] = crossing;
                capVertices[(*capCount)++] = crossing;
            }
        }
        else if (bInside)
        {
            if (IntersectSegmentPlane(a, b, plane, &crossing))
            {
                outVertices[count++] = crossing;
                capVertices[(*capCount)++] = crossing;
            }
            outVertices[count++] = b;
        }
    }
    *outCount = uint8_t(count);
    return count != 0;
}

void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
    const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    // One polygon at a time: a polygon of n vertices (n < 256) clips to at most 2n vertices, and its
    // crossing points (at most n) are not needed here, so the cap list restarts for each one.
    Vector3f clipped[512];
    Vector3f cap[256];
    const Vector3f* polygon = vertices;
    for (int p = 0; p < polygonCount; ++p)
    {
        int n = vertexCounts[p];
        int capCount = 0;
        uint8_t clippedCount = 0;
        if (ClipPolysByPlane(n, polygon, plane, &clippedCount, clipped, &capCount, cap))
        {
            for (int i = 0; i < clippedCount; ++i)
                bounds.Encapsulate(ProjectPoint(matrix, clipped[i]));
        }
        polygon += n;
    }

    bounds.m_Min.x = Max(bounds.m_Min.x, -1.0F);
    bounds.m_Min.y = Max(bounds.m_Min.y, -1.0F);
    bounds.m_Max.x = Min(bounds.m_Max.x, 1.0F);
    bounds.m_Max.y = Min(bounds.m_Max.y, 1.0F);
}

namespace
{
// A set of polygons stored back to back, with fixed capacity.
struct PolygonSet
{
    enum { kMaxPolygons = 128, kMaxVertices = 256 };
    Vector3f vertices[kMaxVertices];
    uint8_t counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    void Clear() { polygonCount = vertexCount = 0; }
    bool HasRoomFor(int n) const { return polygonCount < kMaxPolygons && vertexCount + n <= kMaxVertices; }
};

// Liang-Barsky clip of the ray s + t * dir, t >= 0, against the box; false when the ray misses it.
bool RayExitFromBox(const Vector3f& s, const Vector3f& dir, const MinMaxAABB& box, float& outExit)
{
    float t0 = 0.0F;
    float t1 = 1e30F;
    static const int kAxisOrder[3] = {2, 1, 0};
    for (int axis : kAxisOrder)
    {
        float d = dir[axis];
        for (int side = 0; side < 2; ++side)
        {
            // side 0: s + t * d >= minimum; side 1: s + t * d <= maximum.
            float bound = side == 0 ? box.m_Min[axis] : box.m_Max[axis];
            float q = bound - s[axis];
            if (std::fabs(d) <= 1e-10F)
            {
                if (side == 0 ? q > 0.0F : q < 0.0F)
                    return false;
                continue;
            }
            float t = q / d;
            bool entering = (side == 0) == (d > 0.0F);
            if (entering)
                t0 = Max(t0, t);
            else
                t1 = Min(t1, t);
            if (t0 > t1)
                return false;
        }
    }
    outExit = t1;
    return true;
}
}

void CalculateFocusedLightHull(const Vector3f corners[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
    dynamic_array<Vector3f>& outPoints)
{
    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane planes[6] = {
        Plane(0.0F, 1.0F, 0.0F, -lo.y), Plane(0.0F, -1.0F, 0.0F, hi.y),
        Plane(1.0F, 0.0F, 0.0F, -lo.x), Plane(-1.0F, 0.0F, 0.0F, hi.x),
        Plane(0.0F, 0.0F, 1.0F, -lo.z), Plane(0.0F, 0.0F, -1.0F, hi.z),
    };
    static const int kFaces[6][4] = {
        {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
    };

    // Two sets used in turn as source and destination (about 10 KB of stack together with the cap).
    PolygonSet sets[2];
    Vector3f cap[PolygonSet::kMaxVertices];
    PolygonSet* src = &sets[0];
    PolygonSet* dst = &sets[1];
    src->Clear();
    for (const auto& face : kFaces)
    {
        for (int index : face)
            src->vertices[src->vertexCount++] = corners[index];
        src->counts[src->polygonCount++] = 4;
    }

    for (int p = 0; p < 6; ++p)
    {
        dst->Clear();
        int capCount = 0;
        const Vector3f* polygon = src->vertices;
        for (int i = 0; i < src->polygonCount; ++i)
        {
            int n = src->counts[i];
            // A polygon of n vertices clips to at most 2n vertices and adds at most n crossing points;
            // polygons that would not fit are dropped rather than written past the buffers.
            if (dst->HasRoomFor(2 * n) && 2 * n <= 255 && capCount + n <= PolygonSet::kMaxVertices)
            {
                uint8_t clippedCount = 0;
                if (ClipPolysByPlane(n, polygon, planes[p], &clippedCount, dst->vertices + dst->vertexCount, &capCount, cap))
                {
                    dst->counts[dst->polygonCount++] = clippedCount;
                    dst->vertexCount += clippedCount;
                }
            }
            polygon += n;
        }
        if (dst->polygonCount == 0)
            return;

        // The face the plane cut off closes the hull; the last plane's crossings already lie on the
        // clipped polygons.
        if (p < 5 && capCount > 0 && capCount <= 255 && dst->HasRoomFor(capCount))
        {
            for (int i = 0; i < capCount; ++i)
                dst->vertices[dst->vertexCount++] = cap[i];
            dst->counts[dst->polygonCount++] = uint8_t(capCount);
        }
        std::swap(src, dst);
    }

    const Vector3f towardLight = -lightDir;
    outPoints.reserve(outPoints.size() + size_t(src->vertexCount) * 2);
    for (int i = 0; i < src->vertexCount; ++i)
    {
        const Vector3f& s = src->vertices[i];
        outPoints.push_back(s);
        float exit;
        if (RayExitFromBox(s, towardLight, sceneBounds, exit))
            outPoints.push_back(s + towardLight * exit);
    }
}

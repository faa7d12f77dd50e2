#include "Runtime/Geometry/TriTriIntersect.h"

#include <utility>

// Fast triangle-triangle test by interval overlap on the line where the two planes meet, with the ends
// of the shared segment; coplanar triangles are decided in 2D on the axis plane that drops the normal's
// largest component.

namespace
{
// Vertex distances this close to the other plane count as on it.
inline float SnapToPlane(float d)
{
    return std::fabs(double(d)) < 0.000001 ? 0.0F : d;
}

// Interval on the line for the edges from vtx0 (alone on its side) to vtx1 and vtx2.
void Intersect2(const Vector3f& vtx0, const Vector3f& vtx1, const Vector3f& vtx2, float vv0, float vv1, float vv2,
    float d0, float d1, float d2, float& isect0, float& isect1, Vector3f& point0, Vector3f& point1)
{
    float tmp = d0 / (d0 - d1);
    isect0 = vv0 + (vv1 - vv0) * tmp;
    point0 = vtx0 + (vtx1 - vtx0) * tmp;
    tmp = d0 / (d0 - d2);
    isect1 = vv0 + (vv2 - vv0) * tmp;
    point1 = vtx0 + (vtx2 - vtx0) * tmp;
}

// Returns true when the triangle lies in the other's plane (all three distances 0).
bool ComputeIntervals(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float vv0, float vv1, float vv2,
    float d0, float d1, float d2, float d0d1, float d0d2, float& isect0, float& isect1, Vector3f& point0, Vector3f& point1)
{
    if (d0d1 > 0.0F)
        Intersect2(v2, v0, v1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, point0, point1);
    else if (d0d2 > 0.0F)
        Intersect2(v1, v0, v2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d1 * d2 > 0.0F || d0 != 0.0F)
        Intersect2(v0, v1, v2, vv0, vv1, vv2, d0, d1, d2, isect0, isect1, point0, point1);
    else if (d1 != 0.0F)
        Intersect2(v1, v0, v2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d2 != 0.0F)
        Intersect2(v2, v0, v1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, point0, point1);
    else
        return true;
    return false;
}

struct Projection
{
    int i0, i1;
};

// Edge (v0, v0 + a) against edge (u0, u1) in the projection.
bool EdgeEdgeTest(const Projection& p, float ax, float ay, const Vector3f& v0, const Vector3f& u0, const Vector3f& u1)
{
    float bx = u0[p.i0] - u1[p.i0];
    float by = u0[p.i1] - u1[p.i1];
    float cx = v0[p.i0] - u0[p.i0];
    float cy = v0[p.i1] - u0[p.i1];
    float f = ay * bx - ax * by;
    float d = by * cx - bx * cy;
    if ((f > 0.0F && d >= 0.0F && d <= f) || (f < 0.0F && d <= 0.0F && d >= f))
    {
        float e = ax * cy - ay * cx;
        if (f > 0.0F)
            return e >= 0.0F && e <= f;
        return e <= 0.0F && e >= f;
    }
    return false;
}

bool EdgeAgainstTriEdges(const Projection& p, const Vector3f& v0, const Vector3f& v1, const Vector3f& u0, const Vector3f& u1, const Vector3f& u2)
{
    float ax = v1[p.i0] - v0[p.i0];
    float ay = v1[p.i1] - v0[p.i1];
    return EdgeEdgeTest(p, ax, ay, v0, u0, u1) || EdgeEdgeTest(p, ax, ay, v0, u1, u2) || EdgeEdgeTest(p, ax, ay, v0, u2, u0);
}

bool PointInTri(const Projection& p, const Vector3f& v0, const Vector3f& u0, const Vector3f& u1, const Vector3f& u2)
{
    auto side = [&p, &v0](const Vector3f& from, const Vector3f& to) {
        float a = to[p.i1] - from[p.i1];
        float b = -(to[p.i0] - from[p.i0]);
        float c = -a * from[p.i0] - b * from[p.i1];
        return a * v0[p.i0] + b * v0[p.i1] + c;
    };
    float d0 = side(u0, u1);
    float d1 = side(u1, u2);
    float d2 = side(u2, u0);
    return d0 * d1 > 0.0F && d0 * d2 > 0.0F;
}

bool CoplanarTriTri(const Vector3f& n, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2,
    const Vector3f& u0, const Vector3f& u1, const Vector3f& u2)
{
    Vector3f a = Abs(n);
    Projection p;
    if (a.x > a.y)
    {
        if (a.x > a.z)
            p = {1, 2};
        else
            p = {0, 1};
    }
    else
    {
        if (a.z > a.y)
            p = {0, 1};
        else
            p = {0, 2};
    }

    if (EdgeAgainstTriEdges(p, v0, v1, u0, u1, u2) || EdgeAgainstTriEdges(p, v1, v2, u0, u1, u2) ||
        EdgeAgainstTriEdges(p, v2, v0, u0, u1, u2))
        return true;

    return PointInTri(p, v0, u0, u1, u2) || PointInTri(p, u0, v0, v1, v2);
}
}

bool IntersectTriTri(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2,
    const Vector3f& u0, const Vector3f& u1, const Vector3f& u2,
    Vector3f* outPoint0, Vector3f* outPoint1, bool* outCoplanar)
{
    bool coplanarScratch;
    Vector3f pointScratch0, pointScratch1;
    if (!outCoplanar)
        outCoplanar = &coplanarScratch;
    if (!outPoint0)
        outPoint0 = &pointScratch0;
    if (!outPoint1)
        outPoint1 = &pointScratch1;
    *outCoplanar = false;

    // The second triangle against the first one's plane.
    Vector3f n1 = Cross(v1 - v0, v2 - v0);
    float d1 = -Dot(n1, v0);
    float du0 = SnapToPlane(Dot(n1, u0) + d1);
    float du1 = SnapToPlane(Dot(n1, u1) + d1);
    float du2 = SnapToPlane(Dot(n1, u2) + d1);
    float du0du1 = du0 * du1;
    float du0du2 = du0 * du2;
    if (du0du1 > 0.0F && du0du2 > 0.0F)
        return false;

    // The first triangle against the second one's plane.
    Vector3f n2 = Cross(u1 - u0, u2 - u0);
    float d2 = -Dot(n2, u0);
    float dv0 = SnapToPlane(Dot(n2, v0) + d2);
    float dv1 = SnapToPlane(Dot(n2, v1) + d2);
    float dv2 = SnapToPlane(Dot(n2, v2) + d2);
    float dv0dv1 = dv0 * dv1;
    float dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0F && dv0dv2 > 0.0F)
        return false;

    // Project onto the largest axis of the direction of the line where the planes meet.
    Vector3f dir = Cross(n1, n2);
    int index = 0;
    float maxAbs = std::fabs(dir.x);
    if (std::fabs(dir.y) > maxAbs)
    {
        maxAbs = std::fabs(dir.y);
        index = 1;
    }
    if (std::fabs(dir.z) > maxAbs)
        index = 2;

    float isect1[2], isect2[2];
    Vector3f pointA1, pointA2, pointB1, pointB2;
    if (ComputeIntervals(v0, v1, v2, v0[index], v1[index], v2[index], dv0, dv1, dv2, dv0dv1, dv0dv2,
            isect1[0], isect1[1], pointA1, pointA2))
    {
        *outCoplanar = true;
        return CoplanarTriTri(n1, v0, v1, v2, u0, u1, u2);
    }
    ComputeIntervals(u0, u1, u2, u0[index], u1[index], u2[index], du0, du1, du2, du0du1, du0du2,
        isect2[0], isect2[1], pointB1, pointB2);

    int smallest1 = 0;
    if (isect1[0] > isect1[1])
    {
        std::swap(isect1[0], isect1[1]);
        smallest1 = 1;
    }
    int smallest2 = 0;
    if (isect2[0] > isect2[1])
    {
        std::swap(isect2[0], isect2[1]);
        smallest2 = 1;
    }

    if (isect1[1] < isect2[0] || isect2[1] < isect1[0])
        return false;

    // The segment runs from the larger of the two interval starts to the smaller of the two ends.
    if (isect2[0] < isect1[0])
    {
        *outPoint0 = smallest1 == 0 ? pointA1 : pointA2;
        if (isect2[1] < isect1[1])
            *outPoint1 = smallest2 == 0 ? pointB2 : pointB1;
        else
            *outPoint1 = smallest1 == 0 ? pointA2 : pointA1;
    }
    else
    {
        *outPoint0 = smallest2 == 0 ? pointB1 : pointB2;
        if (isect2[1] > isect1[1])
            *outPoint1 = smallest1 == 0 ? pointA2 : pointA1;
        else
            *outPoint1 = smallest2 == 0 ? pointB2 : pointB1;
    }
    return true;
}

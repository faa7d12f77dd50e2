#pragma once
// Yes-or-no intersection tests between boxes, spheres, planes, frustums, rays and triangles. Each test
// is pure and allocation-free. Where touching matters the tests come in pairs: the plain test is strict
// and the one named ...Inclusive counts touching shapes as intersecting. Frustums are six planes with
// inward normals; a box or sphere is culled only when it lies entirely behind one tested plane.

#include "Runtime/Math/Vector3.h"
#include <cstdint>

class AABB;
class Plane;
class Ray;
class Sphere;

bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);

// Tests plane i only when bit 1 << i of planeMask is set; a mask of 0 passes every box.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t planeMask);
// Tests the first planeCount planes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
// Tests all six planes.
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// IntersectAABBFrustum with the mask of the first planeCount planes (bit i % 32 for plane i).
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box);

bool IntersectSpherePlaneBounds(const Vector3f& center, float radius, const Plane* planes, int planeCount);
bool IntersectSphereFrustumFull(const Vector3f& center, float radius, const Plane planes[6]);

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
bool IntersectSphereSphere(const Sphere& a, const Sphere& b);
bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b);

// Entry and exit parameters along the ray (tEnter is negative when the origin is inside); on false the
// outputs are untouched.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outTEnter, float* outTExit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outTEnter);
bool IntersectRayAABB(const Ray& ray, const AABB& box);

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
// The two crossing parameters t0 <= t1 (t0 < 0 when the origin is inside).
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* outT0, float* outT1);

// True when the plane lies in front of the origin (t > 0). t is written unless the ray is parallel to
// the plane (|dot(direction, normal)| < 0.000001).
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT);
// True when the segment p0..p1 crosses or touches the plane; outPoint is written only then.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* outPoint);

// Either face; a ray starting on the triangle (t = 0) counts.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT);

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);

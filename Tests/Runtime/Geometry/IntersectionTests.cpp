#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/TriTriIntersect.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

TEST(Intersection, TouchingShapesStrictVersusInclusive)
{
    struct Case
    {
        const char* what;
        bool strict;
        bool inclusive;
    };
    const AABB unitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB touchingBox(Vector3f(2, 0.5F, 0), Vector3f(1, 1, 1));
    const AABB overlappingBox(Vector3f(1.9F, 0, 0), Vector3f(1, 1, 1));
    const AABB apartBox(Vector3f(2.1F, 0, 0), Vector3f(1, 1, 1));
    const Sphere sphere(Vector3f(0, 0, 0), 1.0F);
    const Sphere touchingSphere(Vector3f(0, 3, 0), 2.0F);
    const Sphere sphereTouchingBox(Vector3f(0, 0, 3), 2.0F);

    const Case cases[] = {
        {"boxes touching", IntersectAABBAABB(unitBox, touchingBox), IntersectAABBAABBInclusive(unitBox, touchingBox)},
        {"spheres touching", IntersectSphereSphere(sphere, touchingSphere), IntersectSphereSphereInclusive(sphere, touchingSphere)},
        {"sphere touching box", IntersectAABBSphere(unitBox, sphereTouchingBox), IntersectAABBSphereInclusive(unitBox, sphereTouchingBox)},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.strict) << c.what;
        EXPECT_TRUE(c.inclusive) << c.what;
    }
    EXPECT_TRUE(IntersectAABBAABB(unitBox, overlappingBox));
    EXPECT_FALSE(IntersectAABBAABBInclusive(unitBox, apartBox));
    EXPECT_TRUE(IntersectSphereSphere(sphere, Sphere(Vector3f(0, 2.9F, 0), 2.0F)));
    EXPECT_FALSE(IntersectAABBSphereInclusive(unitBox, Sphere(Vector3f(3, 3, 3), 1.0F)));
    EXPECT_TRUE(IntersectAABBSphere(unitBox, Sphere(Vector3f(0.5F, 0, 0), 0.1F)));
    EXPECT_FALSE(IntersectAABBSphere(unitBox, Vector3f(0, 0, 3), 2.0F));
    EXPECT_TRUE(IntersectAABBSphere(unitBox, Vector3f(0, 0, 2.9F), 2.0F));
}

// The unit cube's frustum: six planes with inward normals, x min/max, y min/max, z min/max.
static void CubePlanes(Plane planes[6], float halfSize)
{
    planes[0] = Plane(1, 0, 0, halfSize);
    planes[1] = Plane(-1, 0, 0, halfSize);
    planes[2] = Plane(0, 1, 0, halfSize);
    planes[3] = Plane(0, -1, 0, halfSize);
    planes[4] = Plane(0, 0, 1, halfSize);
    planes[5] = Plane(0, 0, -1, halfSize);
}

TEST(Intersection, BoxAgainstPlanes)
{
    Plane planes[6];
    CubePlanes(planes, 1.0F);
    const AABB inside(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
    // Entirely behind plane 5 (z <= 1) only.
    const AABB beyondFar(Vector3f(0, 0, 3), Vector3f(0.5F, 0.5F, 0.5F));
    // Entirely behind plane 0 (x >= -1) only.
    const AABB beyondLeft(Vector3f(-3, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
    // Farthest corner exactly on plane 5: s = 0 is not culled.
    const AABB touching(Vector3f(0, 0, 1.5F), Vector3f(0.5F, 0.5F, 0.5F));

    EXPECT_TRUE(IntersectAABBFrustumFull(inside, planes));
    EXPECT_FALSE(IntersectAABBFrustumFull(beyondFar, planes));
    EXPECT_TRUE(IntersectAABBFrustumFull(touching, planes));
    EXPECT_FALSE(IntersectAABBFrustumFull(AABB(Vector3f(0, 0, 1.50001F), Vector3f(0.5F, 0.5F, 0.5F)), planes));

    struct Case
    {
        uint32_t mask;
        bool farResult;
        bool leftResult;
    };
    const Case masks[] = {
        {0, true, true}, {0x20, false, true}, {0x01, true, false}, {0x1E, true, true}, {63, false, false},
    };
    for (const Case& c : masks)
    {
        EXPECT_EQ(IntersectAABBFrustum(beyondFar, planes, c.mask), c.farResult) << c.mask;
        EXPECT_EQ(IntersectAABBFrustum(beyondLeft, planes, c.mask), c.leftResult) << c.mask;
    }

    // Counted forms: the first planeCount planes.
    EXPECT_TRUE(TestPlanesAABB(planes, 4, beyondFar));
    EXPECT_FALSE(TestPlanesAABB(planes, 6, beyondFar));
    EXPECT_FALSE(TestPlanesAABB(planes, 1, beyondLeft));
    EXPECT_TRUE(TestPlanesAABB(planes, 0, beyondLeft));
    EXPECT_TRUE(IntersectAABBPlaneBounds(beyondFar, planes, 5));
    EXPECT_FALSE(IntersectAABBPlaneBounds(beyondFar, planes, 6));
    EXPECT_TRUE(IntersectAABBPlaneBounds(beyondFar, planes, 0));
}

TEST(Intersection, SphereAgainstPlanes)
{
    Plane planes[6];
    CubePlanes(planes, 1.0F);
    EXPECT_TRUE(IntersectSphereFrustumFull(Vector3f(0, 0, 0), 0.1F, planes));
    // Touching the plane from outside still passes (>= 0).
    EXPECT_TRUE(IntersectSphereFrustumFull(Vector3f(0, 3, 0), 2.0F, planes));
    EXPECT_FALSE(IntersectSphereFrustumFull(Vector3f(0, 3.001F, 0), 2.0F, planes));
    EXPECT_TRUE(IntersectSpherePlaneBounds(Vector3f(0, 0, 9), 1.0F, planes, 4));
}

TEST(Intersection, RayBox)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    float tEnter = 99, tExit = 99;
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), box, &tEnter, &tExit));
    EXPECT_FLOAT_EQ(tEnter, 4.0F);
    EXPECT_FLOAT_EQ(tExit, 6.0F);

    // Origin inside: negative entry, positive exit.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0.5F, 0, 0), Vector3f(0, 0, 1)), box, &tEnter, &tExit));
    EXPECT_FLOAT_EQ(tEnter, -1.0F);
    EXPECT_FLOAT_EQ(tExit, 1.0F);

    // Box behind the ray, and a miss: false, outputs untouched.
    tEnter = tExit = 99;
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), box, &tEnter, &tExit));
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), box, &tEnter));
    EXPECT_EQ(tEnter, 99.0F);
    EXPECT_EQ(tExit, 99.0F);
    // Diagonal hit, no outputs.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-3, -3, -3), Normalize(Vector3f(1, 1, 1))), box));
}

TEST(Intersection, RaySphere)
{
    const Sphere sphere(Vector3f(0, 0, 5), 1.0F);
    float t0 = 0, t1 = 0;
    ASSERT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, 4.0F);
    EXPECT_FLOAT_EQ(t1, 6.0F);
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), sphere));
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 1.5F, 0), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    // Grazing counts.
    EXPECT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), sphere));

    // From inside: true whatever the direction, t0 < 0 < t1.
    for (const Vector3f& dir : {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0)})
    {
        Ray ray(Vector3f(0, 0, 5.5F), dir);
        EXPECT_TRUE(IntersectRaySphere(ray, sphere));
        ASSERT_TRUE(IntersectRaySphere(ray, sphere, &t0, &t1));
        EXPECT_LT(t0, 0.0F);
        EXPECT_GT(t1, 0.0F);
    }
}

TEST(Intersection, RayPlaneAndSegmentPlane)
{
    const Plane plane(Vector3f(0, 1, 0), -2.0F);
    float t = 99;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), plane, &t));
    EXPECT_FLOAT_EQ(t, 2.0F);
    // Plane behind: a negative t is written and the result is false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), plane, &t));
    EXPECT_FLOAT_EQ(t, -2.0F);
    // Parallel: false, t untouched.
    t = 99;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0.0000005F, 0)), plane, &t));
    EXPECT_EQ(t, 99.0F);

    Vector3f point(9, 9, 9);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 4, 0), plane, &point));
    EXPECT_EQ(point, Vector3f(1, 2, 0));
    // Touching at an end counts.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 2, 0), plane, &point));
    EXPECT_EQ(point, Vector3f(1, 2, 0));
    point = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 1, 0), plane, &point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), plane, &point));
    EXPECT_EQ(point, Vector3f(9, 9, 9));
}

TEST(Intersection, RayTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        const char* what;
        Ray ray;
        bool expected;
        float expectedT;
    };
    const Case cases[] = {
        {"interior from the front", Ray(Vector3f(0.25F, 0.25F, 1), Vector3f(0, 0, -1)), true, 1.0F},
        {"interior from the back", Ray(Vector3f(0.25F, 0.25F, -2), Vector3f(0, 0, 1)), true, 2.0F},
        {"through vertex b (u = 1, v = 0)", Ray(Vector3f(1, 0, 1), Vector3f(0, 0, -1)), true, 1.0F},
        {"on the edge opposite a (u + v = 1)", Ray(Vector3f(0.5F, 0.5F, 1), Vector3f(0, 0, -1)), true, 1.0F},
        {"starting on the triangle (t = 0)", Ray(Vector3f(0.2F, 0.2F, 0), Vector3f(0, 0, 1)), true, 0.0F},
        {"outside", Ray(Vector3f(0.75F, 0.75F, 1), Vector3f(0, 0, -1)), false, 0.0F},
        {"behind the origin", Ray(Vector3f(0.25F, 0.25F, 1), Vector3f(0, 0, 1)), false, 0.0F},
        {"parallel", Ray(Vector3f(0.25F, 0.25F, 1), Vector3f(1, 0, 0)), false, 0.0F},
    };
    for (const Case& c2 : cases)
    {
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(c2.ray, a, b, c, &t), c2.expected) << c2.what;
        EXPECT_EQ(IntersectRayTriangle(c2.ray, a, b, c), c2.expected) << c2.what;
        if (c2.expected)
        {
            EXPECT_FLOAT_EQ(t, c2.expectedT) << c2.what;
        }
    }
}

TEST(Intersection, SphereTriangle)
{
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case
    {
        const char* what;
        Sphere sphere;
        bool expected;
    };
    const Case cases[] = {
        {"above the interior", Sphere(Vector3f(1, 1, 0.9F), 1.0F), true},
        {"above the interior, too far", Sphere(Vector3f(1, 1, 1.1F), 1.0F), false},
        {"touching the interior", Sphere(Vector3f(1, 1, 1), 1.0F), true},
        {"near the hypotenuse", Sphere(Vector3f(2.5F, 2.5F, 0), 0.75F), true},
        {"beyond the hypotenuse", Sphere(Vector3f(2.5F, 2.5F, 0), 0.7F), false},
        {"near edge ab from outside", Sphere(Vector3f(2, -0.5F, 0), 0.6F), true},
        {"beyond vertex a", Sphere(Vector3f(-1, -1, 0), 1.4F), false},
        {"holding vertex a", Sphere(Vector3f(-1, -1, 0), 1.5F), true},
        {"holding vertex c", Sphere(Vector3f(0, 5, 0), 1.0F), true},
        {"far away", Sphere(Vector3f(10, 10, 10), 1.0F), false},
    };
    for (const Case& c2 : cases)
        EXPECT_EQ(IntersectSphereTriangle(c2.sphere, a, b, c), c2.expected) << c2.what;

    // Degenerate triangle: only its vertices can be found.
    EXPECT_FALSE(IntersectSphereTriangle(Sphere(Vector3f(1, 1, 0), 0.5F), a, Vector3f(2, 2, 0), Vector3f(4, 4, 0)));
}

TEST(Intersection, TriangleTriangle)
{
    const Vector3f a0(0, 0, 0), a1(4, 0, 0), a2(0, 4, 0);
    Vector3f p0(9, 9, 9), p1(9, 9, 9);
    bool coplanar = true;

    // A vertical triangle crossing the first along x = 1, from y = 0 to y = 3.
    ASSERT_TRUE(IntersectTriTri(a0, a1, a2, Vector3f(1, -1, -1), Vector3f(1, 5, -1), Vector3f(1, -1, 5), &p0, &p1, &coplanar));
    EXPECT_FALSE(coplanar);
    Vector3f lo = Min(p0, p1), hi = Max(p0, p1);
    ExpectVectorNear(lo, Vector3f(1, 0, 0), 1e-5F);
    ExpectVectorNear(hi, Vector3f(1, 3, 0), 1e-5F);

    // Lifted off the plane: no contact, points untouched.
    p0 = p1 = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectTriTri(a0, a1, a2, Vector3f(1, -1, 0.5F), Vector3f(1, 5, 0.5F), Vector3f(1, -1, 5), &p0, &p1, &coplanar));
    EXPECT_EQ(p0, Vector3f(9, 9, 9));
    // Planes cross but the triangles miss each other.
    EXPECT_FALSE(IntersectTriTri(a0, a1, a2, Vector3f(5, 5, -1), Vector3f(5, 6, 1), Vector3f(6, 5, 1), &p0, &p1, &coplanar));

    // Coplanar and overlapping; coplanar and apart; one inside the other.
    EXPECT_TRUE(IntersectTriTri(a0, a1, a2, Vector3f(1, 1, 0), Vector3f(5, 1, 0), Vector3f(1, 5, 0), &p0, &p1, &coplanar));
    EXPECT_TRUE(coplanar);
    EXPECT_FALSE(IntersectTriTri(a0, a1, a2, Vector3f(5, 5, 0), Vector3f(8, 5, 0), Vector3f(5, 8, 0), &p0, &p1, &coplanar));
    EXPECT_TRUE(coplanar);
    EXPECT_TRUE(IntersectTriTri(a0, a1, a2, Vector3f(0.5F, 0.5F, 0), Vector3f(1, 0.5F, 0), Vector3f(0.5F, 1, 0), nullptr, nullptr, nullptr));
}

TEST(Geometry, RayDistanceAndSpheres)
{
    Ray ray(Vector3f(1, 1, 0), Vector3f(0, 0, 2));
    EXPECT_FLOAT_EQ(ray.SqrDistToPoint(Vector3f(4, 5, -7)), 25.0F);
    EXPECT_EQ(ray.GetPoint(1.5F), Vector3f(1, 1, 3));

    Sphere s;
    const Vector3f points[3] = {Vector3f(1, 0, 0), Vector3f(0, -3, 4), Vector3f(2, 2, 0)};
    s.Set(points, 3);
    EXPECT_EQ(s.GetCenter(), Vector3f::zero);
    EXPECT_FLOAT_EQ(s.GetRadius(), 5.0F);
    s.Set(points, 0);
    EXPECT_EQ(s.GetRadius(), 0.0F);

    Sphere a(Vector3f(0, 0, 0), 1.0F), b(Vector3f(4, 0, 0), 1.0F);
    Sphere m = MergeSpheres(a, b);
    ExpectVectorNear(m.m_Center, Vector3f(2, 0, 0), 1e-6F);
    EXPECT_FLOAT_EQ(m.m_Radius, 3.0F);
    EXPECT_FLOAT_EQ(MergeSpheresRadius(a, b), 3.0F);

    Sphere big(Vector3f(0, 0, 0), 3.0F), small(Vector3f(1, 0, 0), 1.0F);
    Sphere merged = MergeSpheres(a, a);
    EXPECT_EQ(merged.m_Center, a.m_Center);
    EXPECT_EQ(merged.m_Radius, a.m_Radius);
    EXPECT_EQ(MergeSpheres(small, big).m_Radius, 3.0F);
    EXPECT_EQ(MergeSpheres(big, small).m_Radius, 3.0F);
    EXPECT_EQ(MergeSpheres(Sphere(Vector3f(0, 0, 0), 2.0F), a).m_Radius, 2.0F);
    EXPECT_EQ(MergeSpheresRadius(small, big), 3.0F);

    // Different radii: the merged sphere touches both far sides.
    Sphere c(Vector3f(0, 0, 0), 1.0F), d(Vector3f(0, 6, 0), 3.0F);
    Sphere cd = MergeSpheres(c, d);
    EXPECT_FLOAT_EQ(cd.m_Radius, 5.0F);
    ExpectVectorNear(cd.m_Center, Vector3f(0, 4, 0), 1e-6F);
}

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

static const Vector3f kCube[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1),
};

TEST(BoundingUtils, FrustumPoints)
{
    Matrix4x4f identity;
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(identity.GetPtr(), inverse.GetPtr()));
    Vector3f corners[8];
    GetFrustumPoints(inverse, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], kCube[i]) << i;

    // A real camera: the corners of the near face lie on the near plane, at the right width.
    Matrix4x4f projection;
    projection.SetPerspective(90.0F, 2.0F, 1.0F, 10.0F);
    Matrix4x4f clipToView;
    ASSERT_TRUE(InvertMatrix4x4_Full(projection.GetPtr(), clipToView.GetPtr()));
    GetFrustumPoints(clipToView, corners);
    ExpectVectorNear(corners[0], Vector3f(-2, -1, -1), 1e-5F);
    ExpectVectorNear(corners[6], Vector3f(20, 10, -10), 1e-3F);

    // A corner whose w is 0 becomes the origin.
    Matrix4x4f flat;
    flat.Get(3, 3) = 0.0F;
    flat.Get(3, 2) = 1.0F;
    flat.Get(3, 0) = 1.0F;
    GetFrustumPoints(flat, corners);
    EXPECT_EQ(corners[4], Vector3f::zero);
    EXPECT_NE(corners[5], Vector3f::zero);
}

TEST(BoundingUtils, FrustumPortion)
{
    Vector3f out[8];
    GetFrustumPortion(kCube, 0.0F, 1.0F, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], kCube[i]);
    GetFrustumPortion(kCube, 0.25F, 0.5F, out);
    ExpectVectorNear(out[1], Vector3f(1, -1, -0.5F), 0.0F);
    ExpectVectorNear(out[6], Vector3f(1, 1, 0), 0.0F);
}

TEST(BoundingUtils, BoundingSpheres)
{
    // A frustum whose near face is a point at the far face's centre: the far diagonal's sphere.
    Vector3f corners[8];
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = Vector3f(0, 0, 5);
        corners[i + 4] = Vector3f(kCube[i + 4].x, kCube[i + 4].y, 5);
    }
    Vector3f center;
    float radius;
    CalculateBoundingSphereFromFrustumPoints(corners, center, radius);
    ExpectVectorNear(center, Vector3f(0, 0, 5), 1e-6F);
    EXPECT_NEAR(radius, std::sqrt(2.0F), 1e-6F);

    // A cube: the far diagonal misses the near corners, so the sphere runs through four corners.
    CalculateBoundingSphereFromFrustumPoints(kCube, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_NEAR(Magnitude(kCube[i] - center), radius, 1e-5F) << i;

    const Vector3f points[4] = {Vector3f(3, 2, 1), Vector3f(1, 4, 1), Vector3f(1, 2, 3), Vector3f(-1, 2, 1)};
    CalculateSphereFrom4Points(points, center, radius);
    ExpectVectorNear(center, Vector3f(1, 2, 1), 1e-5F);
    EXPECT_NEAR(radius, 2.0F, 1e-5F);
}

TEST(BoundingUtils, ClipPolysByPlane)
{
    const Plane plane(Vector3f(0, 1, 0), 0.0F);
    Vector3f out[8];
    Vector3f cap[8];
    int capCount = 0;
    uint8_t outCount = 99;

    // Entirely in front: unchanged, rotated to start at v[1]; nothing added to the cap list.
    const Vector3f triangle[3] = {Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0, 2, 0)};
    ASSERT_TRUE(ClipPolysByPlane(3, triangle, plane, &outCount, out, &capCount, cap));
    ASSERT_EQ(outCount, 3);
    EXPECT_EQ(out[0], triangle[1]);
    EXPECT_EQ(out[1], triangle[2]);
    EXPECT_EQ(out[2], triangle[0]);
    EXPECT_EQ(capCount, 0);

    // Entirely behind.
    const Vector3f behind[3] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(0, -2, 0)};
    EXPECT_FALSE(ClipPolysByPlane(3, behind, plane, &outCount, out, &capCount, cap));
    EXPECT_EQ(outCount, 0);

    // A square crossed by the plane: two crossing points, both also on the cap list (appended).
    capCount = 1;
    const Vector3f square[4] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(ClipPolysByPlane(4, square, plane, &outCount, out, &capCount, cap));
    ASSERT_EQ(outCount, 4);
    EXPECT_EQ(out[0], Vector3f(1, 0, 0));
    EXPECT_EQ(out[1], Vector3f(1, 1, 0));
    EXPECT_EQ(out[2], Vector3f(0, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 0, 0));
    ASSERT_EQ(capCount, 3);
    EXPECT_EQ(cap[1], Vector3f(1, 0, 0));
    EXPECT_EQ(cap[2], Vector3f(0, 0, 0));

    // Fewer than three vertices are dropped.
    outCount = 99;
    EXPECT_FALSE(ClipPolysByPlane(2, square, plane, &outCount, out, &capCount, cap));
    EXPECT_EQ(outCount, 0);
}

TEST(BoundingUtils, CalcHullBounds)
{
    // Two quads of the cube's front and back faces, seen through the identity projection.
    const Vector3f quads[8] = {kCube[0], kCube[1], kCube[2], kCube[3], kCube[4], kCube[5], kCube[6], kCube[7]};
    const uint8_t counts[2] = {4, 4};
    Matrix4x4f identity;

    // Keep z >= 0.5: only the back face counts.
    MinMaxAABB bounds;
    CalcHullBounds(quads, counts, 2, Plane(Vector3f(0, 0, 1), -0.5F), identity, bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -1, 1));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 1));

    // Projected x and y clamp to -1..1, z does not.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(3, 0.5F, 2));
    bounds = MinMaxAABB();
    CalcHullBounds(quads, counts, 2, Plane(Vector3f(0, 0, 1), 10.0F), scale, bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -0.5F, -2));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 0.5F, 2));

    // Entirely behind the plane: the box stays empty (the clamping moves no infinite bound).
    bounds = MinMaxAABB();
    CalcHullBounds(quads, counts, 2, Plane(Vector3f(0, 0, 1), -5.0F), identity, bounds);
    EXPECT_FALSE(bounds.IsValid());
    EXPECT_EQ(bounds.m_Min, Vector3f::infinityVec);
    EXPECT_EQ(bounds.m_Max, -Vector3f::infinityVec);
}

TEST(BoundingUtils, FocusedLightHull)
{
    const Vector3f lightDir(0, -1, 0);
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(7, 7, 7));

    // A frustum entirely outside the scene box: nothing appended.
    CalculateFocusedLightHull(kCube, lightDir, MinMaxAABB(Vector3f(10, 10, 10), Vector3f(20, 20, 20)), points);
    EXPECT_EQ(points.size(), 1U);

    // Inside the box: the 24 corners of its six faces, each followed by its exit point toward the light
    // (up, to y = 5).
    CalculateFocusedLightHull(kCube, lightDir, MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);
    ASSERT_EQ(points.size(), 1U + 48U);
    int perCorner[8] = {};
    for (size_t i = 1; i < points.size(); i += 2)
    {
        const Vector3f& s = points[i];
        const Vector3f& exit = points[i + 1];
        EXPECT_EQ(exit, Vector3f(s.x, 5, s.z));
        for (int c = 0; c < 8; ++c)
            perCorner[c] += s == kCube[c];
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(perCorner[c], 3) << c;

    // Cut by the box: every point lies inside the box, and every exit point on its top.
    points.clear();
    const MinMaxAABB scene(Vector3f(-5, -5, -5), Vector3f(5, 0, 5));
    CalculateFocusedLightHull(kCube, Normalize(Vector3f(1, -1, 0)), scene, points);
    ASSERT_GT(points.size(), 0U);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_LE(points[i].y, 1e-5F);
        EXPECT_GE(points[i].x, -5.0F - 1e-5F);
    }
}

TEST(ComputionalGeometry, ClipPolygonAgainstPlaneTolerance)
{
    const Plane plane(Vector3f(0, 1, 0), 0.0F);
    int8_t classes[4];
    Vector3f out[5];

    // Vertices within 0.001 of the plane are kept as they are.
    const Vector3f onPlane[3] = {Vector3f(0, -0.0005F, 0), Vector3f(1, 0.0005F, 0), Vector3f(0, 1, 0)};
    ASSERT_EQ(ClipPolygonAgainstPlane(3, onPlane, plane, classes, out), 3);
    EXPECT_EQ(classes[0], 0);
    EXPECT_EQ(classes[1], 0);
    EXPECT_EQ(classes[2], 1);
    EXPECT_EQ(out[0], onPlane[0]);

    // All on or behind: nothing.
    const Vector3f behind[3] = {Vector3f(0, 0, 0), Vector3f(1, -1, 0), Vector3f(0, -1, 0)};
    EXPECT_EQ(ClipPolygonAgainstPlane(3, behind, plane, classes, out), 0);

    // A crossing square, walked from the last vertex around.
    const Vector3f square[4] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    ASSERT_EQ(ClipPolygonAgainstPlane(4, square, plane, classes, out), 4);
    EXPECT_EQ(out[0], Vector3f(0, 0, 0));
    EXPECT_EQ(out[1], Vector3f(1, 0, 0));
    EXPECT_EQ(out[2], Vector3f(1, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));

    EXPECT_EQ(ClipPolygonAgainstPlane(0, square, plane, classes, out), 0);
    EXPECT_EQ(ClipPolygonAgainstPlane(-2, square, plane, classes, out), -2);
}

TEST(ComputionalGeometry, Areas)
{
    // Counter-clockwise triangles in the usual axes come out negative under this shoelace sum.
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 2)), -2.0F);
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 0)), 2.0F);
    const Vector2f tri[3] = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 2)};
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(tri), -2.0F);
    EXPECT_FLOAT_EQ(SignedTriangleArea2D(Vector3f(0, 0, 5), Vector3f(2, 0, -1), Vector3f(0, 2, 9)), -2.0F);
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 0, 4)), 6.0F);

    // A unit cube seen along z: two faces of area 1, four side faces of area 0.
    Vector3f cube[8];
    AABB(Vector3f(0.5F, 0.5F, 0.5F), Vector3f(0.5F, 0.5F, 0.5F)).GetVertices(cube);
    EXPECT_FLOAT_EQ(CalculateProjectedBoxArea2D(cube), 2.0F);

    // Radial scaling: a = 0, b = 1, k = 2 doubles x and y, so areas grow four times.
    const Vector3f tri3[3] = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(0, 1, 1)};
    EXPECT_FLOAT_EQ(CalculateTriangleAreaRadialFrustum2(tri3, 0.0F, 1.0F, 2.0F), 2.0F);
    EXPECT_FLOAT_EQ(CalculateBoxAreaRadialFrustum2(cube, 0.0F, 1.0F, 2.0F), 8.0F);
    // Each point scaled by k / (|p| a + b): for (1, 0, 0) with a = 1, b = 1, k = 4 that is 2.
    const Vector3f unitTri[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    EXPECT_FLOAT_EQ(CalculateTriangleAreaRadialFrustum2(unitTri, 1.0F, 1.0F, 4.0F), 0.5F * 2.0F * 2.0F);

    // The fov form: fov 90, near 1, far 3 gives a = 2, b = 3, k = scale / 2.
    const float a = 2.0F, b = 3.0F, k = 0.5F * 4.0F;
    EXPECT_NEAR(CalculateTriangleAreaRadialFrustum(tri3, 90.0F, 1.0F, 3.0F, 4.0F),
        CalculateTriangleAreaRadialFrustum2(tri3, a, b, k), 1e-6F);
    EXPECT_NEAR(CalculateBoxAreaRadialFrustum(cube, 90.0F, 1.0F, 3.0F, 4.0F), CalculateBoxAreaRadialFrustum2(cube, a, b, k), 1e-6F);

    // Rotationless: area 0.5, seen straight on from distance 2 with fov 90 (sin^2 = 0.5): 0.5 * 0.5 * a * b / 2.
    const Vector3f flat[3] = {Vector3f(-1, -1, 0), Vector3f(2, -1, 0), Vector3f(-1, 2, 0)};
    // Area 4.5, centroid (0, 0, 0), viewed from (0, 0, 2).
    EXPECT_NEAR(CalculateTriangleAreaRotationless(flat, 90.0F, 1.0F, 1.0F, Vector3f(0, 0, 2)), 4.5F * 0.5F / 2.0F, 1e-5F);
}

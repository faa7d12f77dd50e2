// The geometry functions of the navigation core, as one table of cases with hand-computed answers.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"

namespace
{
// A unit square in the x-z plane, corners in the winding the mesh uses (inside for dtPointInPolygon).
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
const float kSquareReversed[] = {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0};
const float kSquareRight[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
const float kSquareHalfOver[] = {0.5f, 0, 0, 0.5f, 0, 1, 1.5f, 0, 1, 1.5f, 0, 0};

TEST(NavGeometry, SegmentAgainstPolygon)
{
    struct Case
    {
        float p0[3], p1[3];
        bool hit;
        float tmin, tmax;
        int entry, exit;
    };
    const Case cases[] = {
        {{0.25f, 0, 0.25f}, {0.75f, 0, 0.75f}, true, 0, 1, -1, -1}, // wholly inside
        {{-1, 0, 0.5f}, {2, 0, 0.5f}, true, 1.0f / 3, 2.0f / 3, 0, 2}, // crosses x = 0 (edge 0) then x = 1 (edge 2)
        {{0.5f, 0, 0.5f}, {0.5f, 0, 3}, true, 0, 0.2f, -1, 1},          // leaves through z = 1 (edge 1)
        {{-1, 0, 2}, {2, 0, 2}, false, 0, 0, 0, 0},                   // parallel to z = 1, outside
        {{-2, 0, 0.5f}, {-1, 0, 0.5f}, false, 0, 0, 0, 0},            // ends before the polygon
    };
    for (const Case& c : cases)
    {
        float tmin, tmax;
        int entry, exit;
        const bool hit = dtIntersectSegmentPoly2D(c.p0, c.p1, kSquare, 4, tmin, tmax, entry, exit);
        EXPECT_EQ(hit, c.hit) << c.p0[0] << " " << c.p0[2];
        if (!c.hit || !hit)
            continue;
        EXPECT_NEAR(tmin, c.tmin, 1e-6f);
        EXPECT_NEAR(tmax, c.tmax, 1e-6f);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(exit, c.exit);
    }
}

TEST(NavGeometry, HeightOverTriangleHasBarycentricTolerance)
{
    // u runs towards c (along x), v towards b (along z); heights 0, 2 (b) and 4 (c).
    const float a[] = {0, 0, 0}, b[] = {0, 2, 1}, c[] = {1, 4, 0};
    struct Case
    {
        float x, z;
        bool over;
    };
    const Case cases[] = {
        {0.25f, 0.25f, true},
        {0.500025f, 0.500025f, true},   // u + v = 1.00005
        {0.5005f, 0.5005f, false},      // u + v = 1.001
        {-0.00005f, 0.5f, true},        // u = -0.00005
        {-0.001f, 0.5f, false},         // u = -0.001
        {0.5f, -0.00005f, true},
        {0.5f, -0.001f, false},
    };
    for (const Case& k : cases)
    {
        const float p[] = {k.x, 10, k.z};
        float h = -1;
        EXPECT_EQ(dtClosestHeightPointTriangle(p, a, b, c, h), k.over) << k.x << " " << k.z;
        if (k.over)
        {
            EXPECT_NEAR(h, 4 * k.x + 2 * k.z, 1e-4f);
        }
    }
}

TEST(NavGeometry, PolygonTests)
{
    // Squares sharing one edge only touch; half-overlapping ones overlap.
    EXPECT_FALSE(dtOverlapPolyPoly2D(kSquare, 4, kSquareRight, 4));
    EXPECT_TRUE(dtOverlapPolyPoly2D(kSquare, 4, kSquareHalfOver, 4));

    struct Case
    {
        float x, z;
        bool inside;
    };
    const Case cases[] = {{0.5f, 0.5f, true}, {0, 0.5f, true}, {1, 1, true}, {1.5f, 0.5f, false}, {0.5f, -0.1f, false}};
    for (const Case& c : cases)
    {
        const float p[] = {c.x, 0, c.z};
        EXPECT_EQ(dtPointInPolygon(p, kSquare, 4), c.inside) << c.x << " " << c.z;
    }
    // The winding is fixed: with the corners reversed every interior point is outside.
    const float centre[] = {0.5f, 0, 0.5f};
    const float nearCorner[] = {0.1f, 0, 0.9f};
    EXPECT_FALSE(dtPointInPolygon(centre, kSquareReversed, 4));
    EXPECT_FALSE(dtPointInPolygon(nearCorner, kSquareReversed, 4));

    // Edge distances and the crossing rule.
    float ed[4], et[4];
    const float p[] = {0.25f, 0, 0.5f};
    EXPECT_TRUE(dtDistancePtPolyEdgesSqr(p, kSquare, 4, ed, et));
    const float expected[] = {0.0625f, 0.25f, 0.5625f, 0.25f}; // x = 0, z = 1, x = 1, z = 0
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(ed[j], expected[j], 1e-6f) << j;
    EXPECT_NEAR(et[0], 0.5f, 1e-6f);
    const float outside[] = {1.5f, 0, 0.5f};
    EXPECT_FALSE(dtDistancePtPolyEdgesSqr(outside, kSquare, 4, ed, et));
    EXPECT_NEAR(ed[2], 0.25f, 1e-6f);
}

TEST(NavGeometry, ClosestPointsAndDistances)
{
    const float a[] = {0, 0, 0}, b[] = {2, 0, 0}, c[] = {0, 0, 2};
    struct Case
    {
        float p[3], closest[3];
    };
    const Case cases[] = {
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}},   // over the face
        {{-1, 1, -1}, {0, 0, 0}},             // vertex a
        {{3, 0, -1}, {2, 0, 0}},              // vertex b
        {{1, 0, -1}, {1, 0, 0}},              // edge ab
        {{2, 0, 2}, {1, 0, 1}},               // edge bc
        {{-1, 0, 1}, {0, 0, 1}},              // edge ac
    };
    for (const Case& k : cases)
    {
        float out[3];
        dtClosestPtPointTriangle(out, k.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k.closest[i], 1e-6f) << k.p[0] << " " << k.p[2];
    }

    float t = -1;
    const float p[] = {0, 0, 0}, q[] = {2, 0, 0};
    const float pt[] = {3, 5, 1};
    EXPECT_NEAR(dtDistancePtSegSqr2D(pt, p, q, t), 2.0f, 1e-6f);
    EXPECT_EQ(t, 1.0f);
    const float mid[] = {0.5f, 0, -1};
    EXPECT_NEAR(dtDistancePtSegSqr2D(mid, p, q, t), 1.0f, 1e-6f);
    EXPECT_NEAR(t, 0.25f, 1e-6f);
    // A zero-length segment: t = 0 and the distance to its start.
    EXPECT_NEAR(dtDistancePtSegSqr2D(pt, p, p, t), 10.0f, 1e-6f);
    EXPECT_EQ(t, 0.0f);
}

TEST(NavGeometry, ClassifyPointGivesTileDirections)
{
    const float bmin[] = {0, 0, 0}, bmax[] = {10, 1, 10};
    struct Case
    {
        float x, z;
        int side;
    };
    const Case cases[] = {{5, 5, 0xff}, {10, 5, 0}, {11, 11, 1}, {5, 10, 2}, {-1, 12, 3},
                          {-0.5f, 5, 4}, {-1, -1, 5}, {5, -1, 6}, {12, -3, 7}, {0, 0, 0xff}};
    for (const Case& c : cases)
    {
        const float p[] = {c.x, 0, c.z};
        EXPECT_EQ(dtClassifyPoint(p, bmin, bmax), c.side) << c.x << " " << c.z;
    }
}

TEST(NavAlloc, FreeOfNullDoesNothingAndBlocksAreAligned)
{
    dtFree(nullptr);
    void* block = dtAlloc(10, DT_ALLOC_TEMP, "test");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0U);
    dtFree(block);
    EXPECT_EQ(dtAlloc(-1, DT_ALLOC_PERM), nullptr);
}
} // namespace

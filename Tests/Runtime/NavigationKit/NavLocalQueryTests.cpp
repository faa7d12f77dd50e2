// Closest points, heights, local neighbourhoods and wall segments: random points against the oracle's
// numpy triangle projection on sloped fixtures and fixtures with their own detail triangles, and the
// border, overlap and off-mesh cases on small hand-made tiles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{

// One tile: a sloped quad, a pentagon with a ridge, a triangle, and a square whose own detail mesh holds
// two triangles over the same ground (at y 0 and y 2) besides its fan; `heightMesh` sets tile flag 1.
std::string DetailDescription(bool heightMesh)
{
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 4}, \"tiles\": ["
         "{\"x\": 0, \"y\": 0, \"tileFlags\": "
      << (heightMesh ? 1 : 0)
      << ", \"verts\": [[0, 0, 0], [0, 1, 4], [4, 2, 4], [4, 0.5, 0],"
         " [5, 0, 0], [5, 1, 3], [7, 3, 5], [9, 1, 3], [9, 0, 0],"
         " [0, 0, 6], [1, 0.5, 9], [4, 1.5, 6],"
         " [6, 0, 6], [6, 0, 9], [9, 0, 9], [9, 0, 6]],"
         " \"polys\": [{\"v\": [0, 1, 2, 3]}, {\"v\": [4, 5, 6, 7, 8]}, {\"v\": [9, 10, 11]},"
         " {\"v\": [12, 13, 14, 15], \"detail\": {\"verts\": [[7.5, 2, 7.5]],"
         " \"tris\": [[0, 1, 2], [0, 2, 3], [0, 1, 4], [1, 2, 4]]}}]}]}";
    return d.str();
}

TEST(NavLocalQueries, ClosestPointsAndHeightsMatchTheTriangles)
{
    for (bool heightMesh : {false, true})
    {
        const std::string description = DetailDescription(heightMesh);
        NavQueryFixture f = MakeQueryFixture(description);
        ASSERT_TRUE(f.query);
        const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
        ASSERT_EQ(polys.size(), 4u);
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> u(-1, 11), h(-1, 4);
        std::vector<std::string> answers;
        for (int i = 0; i < 200; ++i)
        {
            const dtPolyRef ref = polys[i % 4];
            const float p[3] = {u(rng), h(rng), u(rng)};
            float c[3];
            ASSERT_EQ(f.query->closestPointOnPoly(ref, p, c), DT_SUCCESS);
            answers.push_back("closest " + PolyName(*f.mesh, ref) + " " + NavNum(p[0]) + " " + NavNum(p[1]) + " " + NavNum(p[2]) + " | " + NavNum(c[0]) +
                              " " + NavNum(c[1]) + " " + NavNum(c[2]));
            float y = -99;
            const dtStatus st = f.query->getPolyHeight(ref, p, &y);
            EXPECT_TRUE(st == DT_SUCCESS || st == (DT_FAILURE | DT_INVALID_PARAM));
            answers.push_back("height " + PolyName(*f.mesh, ref) + " " + NavNum(p[0]) + " " + NavNum(p[2]) + " | " +
                              (st == DT_SUCCESS ? NavNum(y) : std::string("fail")));
        }
        EXPECT_GT(CheckWithOracle(description, answers), 390);

        // The overlapping detail triangles: the first in order without the flag, the highest with it.
        // (7, 7.5) lies over fan triangle 0 (y 0) and over the raised triangle towards (7.5, 2, 7.5).
        const float over[3] = {7, 5, 7.5f};
        float y;
        ASSERT_EQ(f.query->getPolyHeight(polys[3], over, &y), DT_SUCCESS);
        EXPECT_NEAR(y, heightMesh ? 4.0f / 3.0f : 0.0f, 1e-5);
    }
}

TEST(NavLocalQueries, ClosestPointCases)
{
    NavQueryFixture f = MakeQueryFixture(DetailDescription(false));
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    float c[3];
    // Inside: the point itself with the surface height under it.
    const float inside[3] = {2, 9, 2};
    ASSERT_EQ(f.query->closestPointOnPoly(polys[0], inside, c), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[0], 2);
    EXPECT_FLOAT_EQ(c[2], 2);
    float y;
    ASSERT_EQ(f.query->getPolyHeight(polys[0], inside, &y), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[1], y);
    // The boundary point keeps the height of the point inside and takes the edge's outside.
    ASSERT_EQ(f.query->closestPointOnPolyBoundary(polys[0], inside, c), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[1], 9);
    const float outside[3] = {-1, 5, 2};
    ASSERT_EQ(f.query->closestPointOnPolyBoundary(polys[0], outside, c), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[0], 0);
    EXPECT_FLOAT_EQ(c[2], 2);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_EQ(f.query->closestPointOnPoly(0, inside, c), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(f.query->closestPointOnPolyBoundary(0, inside, c), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(f.query->getPolyHeight(0, inside, &y), DT_FAILURE | DT_INVALID_PARAM);

    // A point outside a triangle, as far from two of its edges, snaps to the first of them.
    const std::string tri =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 1}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[2, 0, 2], [2, 0, 6], [6, 0, 2]], \"polys\": [{\"v\": [0, 1, 2]}]}]}";
    NavQueryFixture t = MakeQueryFixture(tri);
    ASSERT_TRUE(t.query);
    const dtPolyRef r = AllPolys(*t.mesh, true)[0];
    // (1, 1) lies as far from edge 0 (x = 2) as from edge 2 (z = 2): edge 0 wins.
    const float corner[3] = {1, 0, 3};
    ASSERT_EQ(t.query->closestPointOnPoly(r, corner, c), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[0], 2);
    EXPECT_FLOAT_EQ(c[2], 3);
    const float diag[3] = {1.5f, 0, 1.5f};
    ASSERT_EQ(t.query->closestPointOnPoly(r, diag, c), DT_SUCCESS);
    EXPECT_FLOAT_EQ(c[0], 2);
    EXPECT_FLOAT_EQ(c[2], 2);
}

// The closest point of every polygon size, bit for bit against the scalar edge distances of the
// geometry functions, the first nearest edge and the polygon height lookup: points on a grid of quarter
// units over the tile, so corners, edges, points as far from two edges and the inside all occur.
TEST(NavLocalQueries, ClosestPointOfEveryPolygonSizeMatchesTheScalarEdges)
{
    const std::string description =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 4}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[1, 0, 1], [1, 0, 4], [4, 0, 1],"
        " [5, 0, 1], [5, 1, 4], [8, 2, 4], [8, 0.5, 1],"
        " [1, 0, 5], [1, 1, 8], [2.5, 2, 9.5], [4, 1, 8], [4, 0, 5],"
        " [5.5, 0, 6], [5, 0.5, 7.5], [6, 1, 9], [8, 1, 9], [9, 0.5, 7.5], [8, 0, 6]],"
        " \"polys\": [{\"v\": [0, 1, 2]}, {\"v\": [3, 4, 5, 6]}, {\"v\": [7, 8, 9, 10, 11]},"
        " {\"v\": [12, 13, 14, 15, 16, 17]}]}]}";
    NavQueryFixture f = MakeQueryFixture(description);
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    ASSERT_EQ(polys.size(), 4u);
    for (const dtPolyRef ref : polys)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        ASSERT_EQ(f.mesh->getTileAndPolyByRef(ref, &tile, &poly), DT_SUCCESS);
        const int nv = poly->vertCount;
        float verts[DT_VERTS_PER_POLYGON * 3];
        for (int i = 0; i < nv; ++i)
            for (int k = 0; k < 3; ++k)
                verts[i * 3 + k] = tile->verts[poly->verts[i] * 3 + k];
        int insideCount = 0;
        for (int iz = -4; iz <= 44; ++iz)
        {
            for (int ix = -4; ix <= 44; ++ix)
            {
                const float p[3] = {ix * 0.25f, 3.0f, iz * 0.25f};
                float ed[DT_VERTS_PER_POLYGON], et[DT_VERTS_PER_POLYGON], expected[3] = {p[0], p[1], p[2]};
                if (dtDistancePtPolyEdgesSqr(p, verts, nv, ed, et))
                    ++insideCount;
                else
                {
                    int imin = 0;
                    for (int e = 1; e < nv; ++e)
                        imin = ed[e] < ed[imin] ? e : imin;
                    const float* a = &verts[imin * 3];
                    const float* b = &verts[((imin + 1) % nv) * 3];
                    for (int k = 0; k < 3; ++k)
                        expected[k] = a[k] + (b[k] - a[k]) * et[imin];
                }
                float h;
                if (f.query->getPolyHeight(ref, expected, &h) == DT_SUCCESS)
                    expected[1] = h;
                float c[3];
                ASSERT_EQ(f.query->closestPointOnPoly(ref, p, c), DT_SUCCESS);
                ASSERT_EQ(std::memcmp(c, expected, sizeof(c)), 0)
                    << nv << " corners, point " << p[0] << " " << p[2] << ": " << c[0] << " " << c[1] << " " << c[2] << " against "
                    << expected[0] << " " << expected[1] << " " << expected[2];
            }
        }
        EXPECT_GT(insideCount, 20) << nv << " corners";
    }
}

TEST(NavLocalQueries, OffMeshHeightsAndClosestEnds)
{
    NavQueryFixture f = MakeQueryFixture(LinkedFixtureDescription());
    ASSERT_TRUE(f.query);
    // The connection inside tile (0, 0) runs from (2.5, 0.2, 2.5) to (12.5, 0.1, 2.5).
    const dtMeshTile* tile = f.mesh->getTileAt(0, 0, 0);
    const dtPolyRef link = f.mesh->getPolyRefBase(tile) | (dtPolyRef)tile->header->offMeshBase;
    const float* a = &tile->verts[tile->polys[tile->header->offMeshBase].verts[0] * 3];
    const float* b = &tile->verts[tile->polys[tile->header->offMeshBase].verts[1] * 3];
    const float mid[3] = {(a[0] + b[0]) / 2, 7, (a[2] + b[2]) / 2};
    float y;
    ASSERT_EQ(f.query->getPolyHeight(link, mid, &y), DT_SUCCESS);
    EXPECT_NEAR(y, (a[1] + b[1]) / 2, 1e-5);
    float c[3];
    const float nearA[3] = {a[0] + 1, a[1], a[2]};
    ASSERT_EQ(f.query->closestPointOnPoly(link, nearA, c), DT_SUCCESS);
    EXPECT_EQ(c[0], a[0]);
    // At equal distances the second end point.
    ASSERT_EQ(f.query->closestPointOnPoly(link, mid, c), DT_SUCCESS);
    EXPECT_EQ(c[0], b[0]);
}

// A height source replaces the detail lookup for polygon heights and closest points.
TEST(NavLocalQueries, InstalledHeightSource)
{
    class Raised : public dtHeightQuery
    {
    public:
        using dtHeightQuery::dtHeightQuery;
        dtStatus getHeight(dtPolyRef ref, const float* pos, float* height) const override
        {
            const dtStatus st = dtHeightQuery::getHeight(ref, pos, height);
            if (dtStatusSucceed(st))
                *height += 10;
            return st;
        }
    };
    NavQueryFixture f = MakeQueryFixture(DetailDescription(false));
    ASSERT_TRUE(f.query);
    const dtPolyRef ref = AllPolys(*f.mesh, true)[0];
    const float p[3] = {2, 0, 2};
    float base, raised, c[3];
    ASSERT_EQ(f.query->getPolyHeight(ref, p, &base), DT_SUCCESS);
    Raised source(f.query.get());
    f.query->setHeightQuery(&source);
    ASSERT_EQ(f.query->getPolyHeight(ref, p, &raised), DT_SUCCESS);
    EXPECT_FLOAT_EQ(raised, base + 10);
    f.query->closestPointOnPoly(ref, p, c);
    EXPECT_FLOAT_EQ(c[1], base + 10);
    f.query->setHeightQuery(nullptr);
    const dtHeightQuery orphan(nullptr);
    EXPECT_EQ(orphan.getHeight(ref, p, &raised), DT_FAILURE);
}

// Tile (0, 0)'s square meets tile (1, 0)'s along x = 10 over z 0..5 only: that edge is a portal over its
// linked half and a wall over the other.
TEST(NavWallSegments, HalfLinkedBorderEdge)
{
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 2, \"maxPolys\": 2}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[5, 0, 0], [5, 0, 10], [10, 0, 10], [10, 0, 0]], \"polys\": [{\"v\": [0, 1, 2, 3]}]},"
        "{\"x\": 1, \"y\": 0, \"verts\": [[10, 0, 0], [10, 0, 5], [15, 0, 5], [15, 0, 0]], \"polys\": [{\"v\": [0, 1, 2, 3], \"flags\": 3}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    const dtQueryFilter filter;
    float segs[16 * 6];
    dtPolyRef refs[16];
    int n = 0;
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &filter, segs, refs, &n, 16), DT_SUCCESS);
    // Three solid edges, then on edge 2 (from (10, 10) to (10, 0)) a wall over z 10..5 and the portal
    // over z 5..0.
    ASSERT_EQ(n, 5);
    int portals = 0, walls = 0;
    for (int i = 0; i < n; ++i)
    {
        const float* s = &segs[i * 6];
        if (s[0] != 10 || s[3] != 10)
        {
            EXPECT_EQ(refs[i], 0u);
            continue;
        }
        const float lo = std::min(s[2], s[5]), hi = std::max(s[2], s[5]);
        if (refs[i])
        {
            ++portals;
            EXPECT_EQ(refs[i], polys[1]);
            EXPECT_NEAR(lo, 0, 0.03f);
            EXPECT_NEAR(hi, 5, 0.03f);
        }
        else
        {
            ++walls;
            EXPECT_NEAR(lo, 5, 0.03f);
            EXPECT_NEAR(hi, 10, 0.03f);
        }
    }
    EXPECT_EQ(portals, 1);
    EXPECT_EQ(walls, 1);
    // Without portals: the walls only, the uncovered half included.
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &filter, segs, nullptr, &n, 16), DT_SUCCESS);
    EXPECT_EQ(n, 4);
    // A neighbour the filter leaves out turns the whole edge into walls.
    const dtQueryFilter other = dtQueryFilter::createFilterForIncludeFlags(1u << 4);
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &other, segs, nullptr, &n, 16), DT_SUCCESS);
    ASSERT_EQ(n, 4);
    bool whole = false;
    for (int i = 0; i < n; ++i)
        whole |= segs[i * 6] == 10 && segs[i * 6 + 3] == 10 && std::fabs(segs[i * 6 + 2] - segs[i * 6 + 5]) == 10;
    EXPECT_TRUE(whole);
    // Full output.
    EXPECT_EQ(f.query->getPolyWallSegments(polys[0], &filter, segs, refs, &n, 2), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.query->getPolyWallSegments(0, &filter, segs, refs, &n, 2), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(n, 0);
}

TEST(NavWallSegments, InternalEdges)
{
    NavQueryFixture f = MakeQueryFixture(HoledGridDescription(1, 1, 2, 1, 0.0f, 0));
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    const dtQueryFilter all;
    const dtQueryFilter none = dtQueryFilter::createFilterForIncludeFlags(2);
    float segs[8 * 6];
    dtPolyRef refs[8];
    int n = 0;
    // A corner square: two walls, two internal portals whatever the filter when portals are asked.
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &none, segs, refs, &n, 8), DT_SUCCESS);
    EXPECT_EQ(n, 4);
    int withRef = 0;
    for (int i = 0; i < n; ++i)
        withRef += refs[i] != 0;
    EXPECT_EQ(withRef, 2);
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &all, segs, nullptr, &n, 8), DT_SUCCESS);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(f.query->getPolyWallSegments(polys[0], &none, segs, nullptr, &n, 8), DT_SUCCESS);
    EXPECT_EQ(n, 4);
}

// A road of squares and a bridge over it: the bridge's square over the road overlaps a polygon already
// found and is left out.
TEST(NavLocalNeighbourhood, OverlappingNeighboursAreLeftOut)
{
    // S (x 0..4, z 0..4) links to the road R0 (z 4..6) and to the bridge foot B0 (x 4..6, z 0..4); R0
    // links to R1 (x 4..6, z 4..6) and B0 to B1 over the same ground as R1.
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 5}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[0, 0, 0], [0, 0, 4], [4, 0, 4], [4, 0, 0], [0, 0, 6], [4, 0, 6], [6, 0, 6], [6, 0, 4],"
        " [6, 0, 0], [6, 1, 4], [4, 1, 6], [6, 1, 6]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3]}, {\"v\": [1, 4, 5, 2]}, {\"v\": [2, 5, 6, 7]}, {\"v\": [3, 2, 9, 8]}, {\"v\": [2, 10, 11, 9]}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    const dtQueryFilter filter;
    dtPolyRef result[8], parents[8];
    int n = 0;
    const float centre[3] = {2, 0, 2};
    ASSERT_EQ(f.query->findLocalNeighbourhood(polys[0], centre, 20, &filter, result, parents, &n, 8), DT_SUCCESS);
    const auto has = [&](dtPolyRef r) { return std::find(result, result + n, r) != result + n; };
    EXPECT_EQ(result[0], polys[0]);
    EXPECT_EQ(parents[0], 0u);
    EXPECT_TRUE(has(polys[1]));
    EXPECT_TRUE(has(polys[3]));
    EXPECT_NE(has(polys[2]), has(polys[4]));
    EXPECT_EQ(n, 4);
    // A small radius keeps the start's near portals only.
    ASSERT_EQ(f.query->findLocalNeighbourhood(polys[0], centre, 1.5f, &filter, result, parents, &n, 8), DT_SUCCESS);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(f.query->findLocalNeighbourhood(polys[0], centre, 20, &filter, result, nullptr, &n, 2), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(f.query->findLocalNeighbourhood(polys[0], centre, 20, &filter, result, nullptr, &n, 0), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.query->findLocalNeighbourhood(0, centre, 20, &filter, result, nullptr, &n, 8), DT_FAILURE | DT_INVALID_PARAM);
}
} // namespace

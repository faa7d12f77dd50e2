// Straight paths, rays, moves along the surface, nearest edges and nearest polygons on baked fixtures,
// against nav_query_oracle.py: the shortest path through a corridor's portals (visibility graph and
// Dijkstra), where a ray leaves the union of admitted polygons, the nearest boundary, and a brute force
// over every polygon for the nearest one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
const float kFltMax = 3.402823466e+38f;

struct Corners
{
    float points[64 * 3];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int count = 0;
};

dtStatus Straight(const dtNavMeshQuery& q, const float* s, const float* e, const std::vector<dtPolyRef>& path, Corners& c, int cap = 64)
{
    return q.findStraightPath(s, e, path.data(), (int)path.size(), c.points, c.flags, c.refs, &c.count, cap);
}

// Random ground corridors on holed grids: the corners are the shortest path through the portals.
TEST(NavStraightPath, CornersAreTheShortestPathThroughTheCorridor)
{
    for (const std::string& description : {HoledGridDescription(1, 1, 5, 5, 0.3f, 0), HoledGridDescription(3, 3, 4, 9, 0.3f, 0)})
    {
        NavQueryFixture f = MakeQueryFixture(description);
        ASSERT_TRUE(f.query);
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        std::vector<dtPolyRef> admitted;
        for (dtPolyRef r : AllPolys(*f.mesh, true))
            if (f.query->passFilter(r, &filter))
                admitted.push_back(r);
        std::mt19937 rng(5);
        std::vector<std::string> answers;
        int turns = 0;
        for (int i = 0; i < 80; ++i)
        {
            const dtPolyRef start = admitted[rng() % admitted.size()], end = admitted[rng() % admitted.size()];
            float s[3], e[3];
            RandomPointIn(*f.mesh, start, rng, s);
            RandomPointIn(*f.mesh, end, rng, e);
            std::vector<dtPolyRef> path;
            if (FindPath(*f.query, start, end, s, e, filter, path) != DT_SUCCESS)
                continue;
            Corners c;
            ASSERT_EQ(Straight(*f.query, s, e, path, c), DT_SUCCESS);
            ASSERT_GE(c.count, 2);
            EXPECT_EQ(c.flags[0], DT_STRAIGHTPATH_START);
            EXPECT_EQ(c.refs[0], path[0]);
            EXPECT_EQ(c.flags[c.count - 1], DT_STRAIGHTPATH_END);
            EXPECT_EQ(c.refs[c.count - 1], 0u);
            turns += c.count > 2;
            std::ostringstream a;
            a.precision(9);
            a << "straight " << s[0] << " " << s[2] << " " << e[0] << " " << e[2] << " |";
            for (dtPolyRef r : path)
                a << " " << PolyName(*f.mesh, r);
            a << " |";
            for (int k = 0; k < c.count; ++k)
                a << " " << c.points[k * 3] << " " << c.points[k * 3 + 2];
            answers.push_back(a.str());
        }
        EXPECT_GT(turns, 5);
        EXPECT_GT(CheckWithOracle(description, answers), 40);
    }
}

TEST(NavStraightPath, EdgeCases)
{
    NavQueryFixture f = MakeQueryFixture(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const float ext[3] = {0.5f, 1, 0.5f};
    auto polyAt = [&](float x, float z) {
        const float p[3] = {x, 0, z};
        dtPolyRef r = 0;
        f.query->findNearestPoly(p, ext, &filter, &r, nullptr);
        return r;
    };
    Corners c;
    // One polygon: start and end, or the end alone when the two are equal.
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 1.5f};
    EXPECT_EQ(Straight(*f.query, a, b, {polyAt(1, 1)}, c), DT_SUCCESS);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.flags[0], DT_STRAIGHTPATH_START);
    EXPECT_EQ(c.flags[1], DT_STRAIGHTPATH_END);
    EXPECT_EQ(Straight(*f.query, a, a, {polyAt(1, 1)}, c), DT_SUCCESS);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.flags[0], DT_STRAIGHTPATH_END);
    EXPECT_EQ(c.refs[0], 0u);
    // Capacity 1: the start only, buffer too small.
    EXPECT_EQ(Straight(*f.query, a, b, {polyAt(1, 1)}, c, 1), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(Straight(*f.query, a, b, {0}, c), DT_FAILURE | DT_INVALID_PARAM);

    // A start within 0.001 of the first portal skips it: from (1.9995, 3) past the corner (2, 2) to (3, 1),
    // the corner is not taken from the skipped portal (x = 2, z 0..2 is the portal of (1,1) and (3,1)).
    const std::vector<dtPolyRef> across = {polyAt(1, 3), polyAt(1, 1), polyAt(3, 1)};
    const float nearPortal[3] = {1.9995f, 0, 2.0005f}, far[3] = {3, 0, 0.5f};
    std::vector<dtPolyRef> two = {polyAt(1, 1), polyAt(3, 1)};
    const float s2[3] = {1.9995f, 0, 1}, e2[3] = {3, 0, 1.5f};
    EXPECT_EQ(Straight(*f.query, s2, e2, two, c), DT_SUCCESS);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(Straight(*f.query, nearPortal, far, across, c), DT_SUCCESS);
    EXPECT_GE(c.count, 2);

    // A vanished second polygon: the start and the first polygon's boundary point nearest the end.
    std::vector<dtPolyRef> broken = {polyAt(1, 1), polyAt(3, 1) + 7777};
    const float e3[3] = {9, 0, 1};
    EXPECT_EQ(Straight(*f.query, a, e3, broken, c), DT_SUCCESS);
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.flags[1], 0);
    EXPECT_EQ(c.refs[1], broken[0]);
    EXPECT_FLOAT_EQ(c.points[3], 2.0f);
    EXPECT_FLOAT_EQ(c.points[5], 1.0f);
}

TEST(NavStraightPath, OffMeshCornerCarriesFlag4)
{
    // The linked fixture's connection inside tile (0, 0) runs from (2.5, 0.2, 2.5) to (12.5, 0.1, 2.5).
    NavQueryFixture f = MakeQueryFixture(LinkedFixtureDescription());
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const dtMeshTile* tile = f.mesh->getTileAt(0, 0, 0);
    const dtPolyRef link = f.mesh->getPolyRefBase(tile) | (dtPolyRef)tile->header->offMeshBase;
    const float s[3] = {1, 0, 1}, e[3] = {13.5f, 0, 3}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyRef start, land;
    f.query->findNearestPoly(s, ext, &filter, &start, nullptr);
    const float landing[3] = {12.5f, 0, 2.5f};
    const dtQueryFilter ground = dtQueryFilter::createFilterForIncludeFlags(1);
    f.query->findNearestPoly(landing, ext, &ground, &land, nullptr);
    ASSERT_NE(land, 0u);
    std::vector<dtPolyRef> path = {start, link, land};
    Corners c;
    ASSERT_EQ(Straight(*f.query, s, e, path, c), DT_SUCCESS);
    int offMesh = -1;
    for (int k = 0; k < c.count; ++k)
        if (c.flags[k] == DT_STRAIGHTPATH_OFFMESH_CONNECTION)
            offMesh = k;
    ASSERT_GE(offMesh, 1);
    EXPECT_EQ(c.refs[offMesh], link);
    EXPECT_NEAR(c.points[offMesh * 3], 2.5f, 1e-4);
    EXPECT_NEAR(c.points[offMesh * 3 + 2], 2.5f, 1e-4);
    EXPECT_EQ(c.flags[c.count - 1], DT_STRAIGHTPATH_END);
}


TEST(NavRaycast, RaysLeaveWhereTheAdmittedMeshEnds)
{
    const std::string description = HoledGridDescription(2, 2, 4, 21, 0.25f, 0);
    NavQueryFixture f = MakeQueryFixture(description);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    std::vector<dtPolyRef> admitted;
    for (dtPolyRef r : AllPolys(*f.mesh, true))
        if (f.query->passFilter(r, &filter))
            admitted.push_back(r);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2, 22);
    std::vector<std::string> answers;
    int hits = 0, through = 0;
    for (int i = 0; i < 150; ++i)
    {
        const dtPolyRef start = admitted[rng() % admitted.size()];
        float s[3], e[3] = {u(rng), 0, u(rng)};
        RandomPointIn(*f.mesh, start, rng, s);
        float t, hit[3] = {0, 0, 0}, normal[3];
        dtPolyRef visited[64];
        int n = 0;
        ASSERT_TRUE(dtStatusSucceed(f.query->raycast(start, s, e, &filter, &t, hit, normal, visited, &n, 64)));
        EXPECT_GE(n, 1);
        EXPECT_EQ(visited[0], start);
        if (t == kFltMax)
            ++through;
        else
        {
            ++hits;
            EXPECT_NEAR(normal[0] * normal[0] + normal[2] * normal[2], 1.0f, 1e-4);
        }
        answers.push_back("ray 1 " + NavNum(s[0]) + " " + NavNum(s[2]) + " " + NavNum(e[0]) + " " + NavNum(e[2]) + " | " + NavNum(t) + " " +
                          NavNum(hit[0]) + " " + NavNum(hit[2]));
    }
    EXPECT_GT(hits, 20);
    EXPECT_GT(through, 5);
    EXPECT_GT(CheckWithOracle(description, answers), 120);

    // A ray ending inside its start polygon: t is the largest float and one polygon is visited.
    float t, hit[3], normal[3];
    dtPolyRef visited[4];
    int n = 0;
    float s[3];
    RandomPointIn(*f.mesh, admitted[0], rng, s);
    EXPECT_EQ(f.query->raycast(admitted[0], s, s, &filter, &t, hit, normal, visited, &n, 4), DT_SUCCESS);
    EXPECT_EQ(t, kFltMax);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(f.query->raycast(0, s, s, &filter, &t, hit, normal, visited, &n, 4), DT_FAILURE | DT_INVALID_PARAM);
}

// A partial tile-border link: a ray through the linked part crosses, one beside it hits the wall there.
TEST(NavRaycast, PartialBorderLinks)
{
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 2, \"maxPolys\": 1}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[5, 0, 0], [5, 0, 10], [10, 0, 10], [10, 0, 0]], \"polys\": [{\"v\": [0, 1, 2, 3]}]},"
        "{\"x\": 1, \"y\": 0, \"verts\": [[10, 0, 0], [10, 0, 5], [15, 0, 5], [15, 0, 0]], \"polys\": [{\"v\": [0, 1, 2, 3]}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const dtPolyRef start = AllPolys(*f.mesh, true)[0];
    float t, hit[3], normal[3];
    dtPolyRef visited[4];
    int n = 0;
    const float s[3] = {6, 0, 2}, through[3] = {14, 0, 2}, beside[3] = {14, 0, 10};
    EXPECT_EQ(f.query->raycast(start, s, through, &filter, &t, hit, normal, visited, &n, 4), DT_SUCCESS);
    EXPECT_EQ(t, kFltMax);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.query->raycast(start, s, beside, &filter, &t, hit, normal, visited, &n, 4), DT_SUCCESS);
    EXPECT_NEAR(t, 0.5f, 1e-5);
    EXPECT_NEAR(hit[0], 10.0f, 1e-4);
    EXPECT_NEAR(hit[2], 6.0f, 1e-4);
    // The normal of the edge from (10, 10) to (10, 0) points back into the polygon.
    EXPECT_NEAR(normal[0], -1.0f, 1e-5);
    EXPECT_EQ(n, 1);
    std::vector<std::string> answers = {"ray 1 6 2 14 10 | " + NavNum(t) + " " + NavNum(hit[0]) + " " + NavNum(hit[2])};
    EXPECT_EQ(CheckWithOracle(d, answers), 1);
}

// Two squares of layer costs 1 and 3: the cost is the length on the first plus three times the length on
// the second; an excluded square stops the ray at its edge with its layer flags.
TEST(NavRaycast, SimpleRaycastCostsAndBlocking)
{
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 3}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[0, 0, 0], [0, 0, 2], [2, 0, 2], [2, 0, 0], [4, 0, 2], [4, 0, 0], [6, 0, 2], [6, 0, 0]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3]}, {\"v\": [3, 2, 4, 5], \"area\": 1}, {\"v\": [5, 4, 6, 7], \"flags\": 6}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    filter.setAreaCost(1, 3.0f);
    const dtPolyRef start = AllPolys(*f.mesh, true)[0];
    float t, normal[3], cost;
    unsigned int blocking = 99;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 1.5f};
    ASSERT_EQ(f.query->simpleRaycast(start, s, e, &filter, &t, normal, &blocking, &cost), DT_SUCCESS);
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(blocking, 0u);
    // The crossing at x = 2 splits the ray at a half of its length.
    const float length = std::hypot(3.0f, 1.0f);
    EXPECT_NEAR(cost, 0.5f * length + 3.0f * 0.5f * length, 1e-4);
    const float far[3] = {5.5f, 0, 1.0f};
    ASSERT_EQ(f.query->simpleRaycast(start, s, far, &filter, &t, normal, &blocking, &cost), DT_SUCCESS);
    EXPECT_EQ(blocking, 6u);
    EXPECT_NEAR(t, 3.5f / 5.0f, 1e-4);
    EXPECT_NEAR(normal[0], -1.0f, 1e-5);
    EXPECT_EQ(f.query->simpleRaycast(0, s, far, &filter, &t, normal, &blocking, &cost), DT_FAILURE | DT_INVALID_PARAM);
}

TEST(NavMoveAlongSurface, StopsAtWallsAndExcludedPolygons)
{
    // A single tile of 5 x 5 squares; the square at (5, 5) excluded.
    std::string d = HoledGridDescription(1, 1, 5, 1, 0.0f, 0);
    const size_t at = d.find("\"flags\": 1", d.find("[14, 20, 21, 15]"));
    ASSERT_NE(at, std::string::npos);
    d.replace(at, 10, "\"flags\": 2");
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    const float ext[3] = {0.5f, 1, 0.5f};
    const float s[3] = {1, 0, 1};
    dtPolyRef start;
    f.query->findNearestPoly(s, ext, &filter, &start, nullptr);
    struct Case
    {
        float target[3];
        float expect[3];
        bool reached;
    };
    const Case cases[] = {
        {{3, 0, 1}, {3, 0, 1}, true},      // inside the mesh
        {{-1, 0, 1}, {0, 0, 1}, false},    // beyond the wall at x = 0
        {{1, 0, -2}, {1, 0, 0}, false},    // beyond the wall at z = 0
        {{5, 0, 5}, {4, 0, 5}, false},     // on the excluded square: its nearest edge on the way
        {{-1, 0, -1}, {0, 0, 0}, false},   // beyond a corner
    };
    for (const Case& c : cases)
    {
        float result[3];
        dtPolyRef visited[64];
        int n = 0;
        ASSERT_TRUE(dtStatusSucceed(f.query->moveAlongSurface(start, s, c.target, &filter, result, visited, &n, 64)));
        ASSERT_GE(n, 1);
        EXPECT_EQ(visited[0], start);
        // The result lies on the admitted surface: it is the closest point of the visited polygons.
        const float dist = std::hypot(result[0] - c.expect[0], result[2] - c.expect[2]);
        if (c.target[0] == 5 && c.target[2] == 5)
            EXPECT_NEAR(std::hypot(result[0] - 5, result[2] - 5), 1.0f, 1e-4) << result[0] << " " << result[2];
        else
            EXPECT_LT(dist, 1e-4) << c.target[0] << " " << c.target[2] << " -> " << result[0] << " " << result[2];
        float pt[3];
        dtPolyRef last;
        const float tiny[3] = {0.01f, 1, 0.01f};
        f.query->findNearestPoly(result, tiny, &filter, &last, pt);
        EXPECT_NE(last, 0u);
    }
    float result[3];
    dtPolyRef visited[2];
    int n = 0;
    const float far[3] = {9, 0, 9};
    EXPECT_EQ(f.query->moveAlongSurface(start, s, far, &filter, result, visited, &n, 2), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 2);
    const dtQueryFilter none = dtQueryFilter::createFilterForIncludeFlags(2);
    EXPECT_EQ(f.query->moveAlongSurface(start, s, far, &none, result, visited, &n, 2), DT_FAILURE);
    EXPECT_EQ(f.query->moveAlongSurface(0, s, far, &filter, result, visited, &n, 2), DT_FAILURE | DT_INVALID_PARAM);
}

TEST(NavFindEdge, NearestBoundaryAndBlockingFlags)
{
    const std::string description = HoledGridDescription(2, 2, 4, 13, 0.25f, 0);
    NavQueryFixture f = MakeQueryFixture(description);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    std::vector<dtPolyRef> admitted;
    for (dtPolyRef r : AllPolys(*f.mesh, true))
        if (f.query->passFilter(r, &filter))
            admitted.push_back(r);
    std::mt19937 rng(8);
    std::vector<std::string> answers;
    int holes = 0, walls = 0;
    for (int i = 0; i < 100; ++i)
    {
        const dtPolyRef start = admitted[rng() % admitted.size()];
        float c[3];
        RandomPointIn(*f.mesh, start, rng, c);
        unsigned int blocking = 99;
        float normal[3], hit[3];
        ASSERT_EQ(f.query->findEdge(start, c, &filter, &blocking, normal, hit), DT_SUCCESS);
        EXPECT_TRUE(blocking == 0 || blocking == 2) << blocking;
        (blocking ? holes : walls)++;
        EXPECT_NEAR(normal[0] * normal[0] + normal[2] * normal[2], 1.0f, 1e-4);
        answers.push_back("edge 1 " + NavNum(c[0]) + " " + NavNum(c[2]) + " " + PolyName(*f.mesh, start) + " | " +
                          NavNum(std::hypot(hit[0] - c[0], hit[2] - c[2])));
    }
    EXPECT_GT(holes, 10);
    EXPECT_GT(walls, 10);
    EXPECT_EQ(CheckWithOracle(description, answers), 100);
    float normal[3], hit[3];
    unsigned int blocking;
    EXPECT_EQ(f.query->findEdge(0x7fffffff, hit, &filter, &blocking, normal, hit), DT_FAILURE);
}

// A tile of 5 x 5 squares at y 0 with a second layer in the same cell: one square over x, z 2..8 at y 1.
std::string StackedLayersDescription()
{
    std::string d = HoledGridDescription(1, 1, 5, 2, 0.0f, 0);
    const size_t tiles = d.find("\"maxTiles\": 1");
    if (tiles == std::string::npos || d.size() < 2)
        return d;
    d.replace(tiles, 13, "\"maxTiles\": 2");
    d.insert(d.size() - 2 - (d.back() == '\n'), ", {\"x\": 0, \"y\": 0, \"layer\": 1, \"verts\": [[2, 1, 2], [2, 1, 8], [8, 1, 8], [8, 1, 2]],"
                                              " \"polys\": [{\"v\": [0, 1, 2, 3]}]}");
    return d;
}

TEST(NavNearestPoly, BruteForceOverEveryPolygon)
{
    for (const std::string& description : {StackedLayersDescription(), HoledGridDescription(3, 3, 4, 17, 0.3f, 1)})
    {
        NavQueryFixture f = MakeQueryFixture(description);
        ASSERT_TRUE(f.query);
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        std::mt19937 rng(4);
        std::uniform_real_distribution<float> u(0.0f, 20.0f), h(-0.5f, 1.5f);
        std::vector<std::string> answers;
        for (int i = 0; i < 150; ++i)
        {
            const float c[3] = {u(rng), h(rng), u(rng)}, ext[3] = {3, 3, 3};
            dtPolyRef ref = 0;
            float pt[3] = {0, 0, 0};
            ASSERT_EQ(f.query->findNearestPoly(c, ext, &filter, &ref, pt), DT_SUCCESS);
            answers.push_back("nearest 1 " + NavNum(c[0]) + " " + NavNum(c[1]) + " " + NavNum(c[2]) + " 3 3 3 | " + (ref ? PolyName(*f.mesh, ref) : "0") +
                              " " + NavNum(pt[0]) + " " + NavNum(pt[1]) + " " + NavNum(pt[2]));
        }
        EXPECT_EQ(CheckWithOracle(description, answers), 150);
    }
}

TEST(NavNearestPoly, LayersTiesAndEmptyBoxes)
{
    NavQueryFixture stacked = MakeQueryFixture(StackedLayersDescription());
    ASSERT_TRUE(stacked.query);
    const dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    dtPolyRef ref;
    float pt[3];
    // The nearer layer wins in 3D.
    const float above[3] = {5, 0.6f, 5}, below[3] = {5, 0.4f, 5};
    stacked.query->findNearestPoly(above, ext, &filter, &ref, pt);
    EXPECT_EQ(PolyName(*stacked.mesh, ref), "0,0,1:0");
    EXPECT_NEAR(pt[1], 1.0f, 1e-6);
    stacked.query->findNearestPoly(below, ext, &filter, &ref, pt);
    EXPECT_EQ(PolyName(*stacked.mesh, ref), "0,0,0:12");
    EXPECT_NEAR(pt[1], 0.0f, 1e-6);

    NavQueryFixture f = MakeQueryFixture(LinkedFixtureDescription());
    ASSERT_TRUE(f.query);
    // A box reaching into the neighbouring tile finds its polygon when nothing nearer is in the centre's.
    const dtQueryFilter rest = dtQueryFilter::createFilterForIncludeFlags(1);
    const float nearBorder[3] = {9.5f, 0, 12};
    f.query->findNearestPoly(nearBorder, ext, &rest, &ref, pt);
    EXPECT_EQ(PolyName(*f.mesh, ref), "0,1,0:1");
    // On the shared edge of two squares both are as near; the first found is kept.
    const float onEdge[3] = {5, 0.5f, 2};
    f.query->findNearestPoly(onEdge, ext, &filter, &ref, pt);
    EXPECT_EQ(PolyName(*f.mesh, ref), "0,0,0:0");
    // Nothing in the box: reference 0, success.
    const float away[3] = {50, 0, 50};
    ref = 123;
    EXPECT_EQ(f.query->findNearestPoly(away, ext, &filter, &ref, pt), DT_SUCCESS);
    EXPECT_EQ(ref, 0u);
    const dtQueryFilter nothing = dtQueryFilter::createFilterForIncludeFlags(0);
    EXPECT_EQ(f.query->findNearestPoly(above, ext, &nothing, &ref, pt), DT_SUCCESS);
    EXPECT_EQ(ref, 0u);
}
} // namespace

namespace
{
// A tile whose tree quantisation factor is far beyond 16 bits (cell size 1e-30): the query box
// saturates instead of overflowing the conversion, and the polygon is still found.
TEST(NavNearestPoly, HugeQuantisationFactorSaturates)
{
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 1}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"cellSize\": 1e-30, \"verts\": [[1, 0, 1], [1, 0, 9], [9, 0, 9], [9, 0, 1]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3]}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const float c[3] = {5, 0.5f, 5}, ext[3] = {1, 1, 1};
    dtPolyRef ref = 0;
    float pt[3];
    EXPECT_EQ(f.query->findNearestPoly(c, ext, &filter, &ref, pt), DT_SUCCESS);
    EXPECT_NE(ref, 0u);
    EXPECT_EQ(pt[1], 0.0f);
}
} // namespace

// The query filter, search nodes and the sliced corridor search: admission, pool and heap rules, and
// corridors on baked fixtures checked against the polygon graph the oracle builds from the description
// (breadth-first reachability, links, admission, the partial end nearest the target).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
TEST(NavQueryFilter, AdmissionTable)
{
    struct Case
    {
        unsigned int polyFlags;
        int type;
        unsigned short state;
        unsigned int include;
        bool admitted;
    };
    const Case cases[] = {
        {1, DT_POLYTYPE_GROUND, 0, 0xffffffff, true},
        {0, DT_POLYTYPE_GROUND, 0, 0xffffffff, false},
        {4, DT_POLYTYPE_GROUND, 0, 3, false},
        {6, DT_POLYTYPE_GROUND, 0, 3, true},
        {1, DT_POLYTYPE_OFFMESH_CONNECTION, DT_OFFMESH_ACTIVE, 0xffffffff, true},
        {1, DT_POLYTYPE_OFFMESH_CONNECTION, 0, 0xffffffff, false},
        {1, DT_POLYTYPE_OFFMESH_CONNECTION, DT_OFFMESH_OCCUPIED | DT_OFFMESH_BOUND, 0xffffffff, false},
        {2, DT_POLYTYPE_OFFMESH_CONNECTION, DT_OFFMESH_ACTIVE, 1, false},
        {0, DT_POLYTYPE_OFFMESH_CONNECTION, DT_OFFMESH_ACTIVE, 0xffffffff, false},
    };
    for (const Case& c : cases)
    {
        dtPoly poly = {};
        poly.flags = c.polyFlags;
        poly.setType((unsigned char)c.type);
        poly.verts[4] = c.state;
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(c.include);
        EXPECT_EQ(filter.passFilter(&poly), c.admitted) << c.polyFlags << " " << c.type << " " << c.state << " " << c.include;
        for (int a = 0; a < DT_MAX_AREAS; ++a)
            EXPECT_EQ(filter.getAreaCost(a), 1.0f);
    }
    const dtQueryFilter defaults;
    EXPECT_EQ(defaults.getIncludeFlags(), 0xffffffffu);

    NavQueryFixture f = MakeQueryFixture(GridFixtureDescription(1, 1, 2, false));
    ASSERT_TRUE(f.query);
    EXPECT_EQ(f.query->getPolygonFlags(0), 0xffffu);
    EXPECT_EQ(f.query->getPolygonFlags(AllPolys(*f.mesh, true)[0]), 1u);
    EXPECT_FALSE(f.query->passFilter(0x7fffffff, &defaults));
}

TEST(NavNodePool, FullPoolStillFindsAndOneBucketChains)
{
    for (int buckets : {1, 4, 64})
    {
        dtNodePool pool(8, buckets);
        ASSERT_TRUE(pool.isValid());
        for (dtPolyRef r = 1; r <= 8; ++r)
            ASSERT_NE(pool.getNode(r * 977), nullptr);
        EXPECT_EQ(pool.getNode(99999), nullptr);
        for (dtPolyRef r = 1; r <= 8; ++r)
        {
            dtNode* node = pool.findNode(r * 977);
            ASSERT_NE(node, nullptr) << buckets;
            EXPECT_EQ(node->id, r * 977);
            EXPECT_EQ(pool.getNode(r * 977), node);
            EXPECT_EQ(pool.getNodeAtIdx(pool.getNodeIdx(node)), node);
        }
        EXPECT_EQ(pool.findNode(99999), nullptr);
        pool.clear();
        EXPECT_EQ(pool.findNode(977), nullptr);
        EXPECT_EQ(pool.getNodeCount(), 0);
    }
    // The reference mixing, against values a python model of its steps gives.
    EXPECT_EQ(dtHashRef(1, 1 << 16), 62880u);
    EXPECT_EQ(dtHashRef(0x12345, 1 << 20), 333705u);
    EXPECT_EQ(dtHashRef(0, 1 << 16), 47561u);
}

// Searches run one after another on one pool of 8 nodes, which keeps a direct slot per value of a
// reference's low 6 bits: references sharing a slot take it from each other, and slots left by earlier
// searches name nodes that now hold other references.
TEST(NavNodePool, ReferencesSharingLowBitsAndEarlierSearches)
{
    struct Search
    {
        std::vector<dtPolyRef> made;
        std::vector<dtPolyRef> absent;
    };
    const Search searches[] = {
        {{5, 69, 133, 197}, {261, 6}},
        {{197, 7}, {5, 69, 133}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 69, 197, 0}},
        {{69, 5}, {133, 197, 1}},
        {{64 + 2, 2}, {128 + 2, 5}},
    };
    dtNodePool pool(8, 4);
    ASSERT_TRUE(pool.isValid());
    for (const Search& search : searches)
    {
        pool.clear();
        for (const dtPolyRef ref : search.made)
            ASSERT_NE(pool.getNode(ref), nullptr);
        for (size_t i = 0; i < search.made.size(); ++i)
        {
            dtNode* node = pool.findNode(search.made[i]);
            ASSERT_NE(node, nullptr) << search.made[i];
            EXPECT_EQ(node->id, search.made[i]);
            EXPECT_EQ(pool.getNodeIdx(node), i + 1);
            EXPECT_EQ(pool.getNode(search.made[i]), node);
        }
        for (const dtPolyRef ref : search.absent)
            EXPECT_EQ(pool.findNode(ref), nullptr) << ref;
        if (search.made.size() == 8)
        {
            EXPECT_EQ(pool.getNode(9), nullptr);
        }
        EXPECT_EQ(pool.getNodeCount(), int(search.made.size()));
    }
}

TEST(NavNodeQueue, TiesKeepOrderAndTheLeftChildRises)
{
    dtNode nodes[6] = {};
    const float totals[6] = {1, 2, 2, 3, 3, 0.5f};
    for (int i = 0; i < 6; ++i)
        nodes[i].total = totals[i];
    dtNodeQueue queue(8);
    ASSERT_TRUE(queue.isValid());
    for (int i = 0; i < 5; ++i)
        queue.push(&nodes[i]);
    // Equal totals never pass each other: nodes[1] stays the left child, nodes[2] the right.
    EXPECT_EQ(queue.at(1), &nodes[1]);
    EXPECT_EQ(queue.at(2), &nodes[2]);
    EXPECT_EQ(queue.pop(), &nodes[0]);
    // Of two children with equal totals the left one moves up.
    EXPECT_EQ(queue.top(), &nodes[1]);
    EXPECT_EQ(queue.pop(), &nodes[1]);
    EXPECT_EQ(queue.pop(), &nodes[2]);
    queue.push(&nodes[5]);
    EXPECT_EQ(queue.top(), &nodes[5]);
    nodes[4].total = 0.1f;
    queue.modify(&nodes[4]);
    EXPECT_EQ(queue.pop(), &nodes[4]);
    EXPECT_EQ(queue.pop(), &nodes[5]);
    EXPECT_EQ(queue.pop(), &nodes[3]);
    EXPECT_TRUE(queue.empty());
}

TEST(NavNodeQueue, PolyQueueUpdateCost)
{
    dtNodePool pool(2, 2);
    dtNodeQueue queue(2);
    PolyQueue pq = {&pool, &queue};
    pq.UpdateCost(5, 2.0f, nullptr, 3);
    dtNode* node = pool.findNode(5);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->total, 2.0f);
    EXPECT_EQ(node->pos[0], 3.0f);
    EXPECT_EQ(node->flags, (unsigned)DT_NODE_OPEN);
    EXPECT_EQ(node->pidx, 0u);
    // An equal total leaves the node as it was.
    pq.UpdateCost(6, 9.0f, nullptr, 0);
    dtNode* parent = pool.findNode(6);
    pq.UpdateCost(5, 2.0f, parent, 1);
    EXPECT_EQ(node->pos[0], 3.0f);
    EXPECT_EQ(node->pidx, 0u);
    pq.UpdateCost(5, 1.5f, parent, 1);
    EXPECT_EQ(node->total, 1.5f);
    EXPECT_EQ(node->pos[0], 1.0f);
    EXPECT_EQ(pool.getNodeAtIdx(node->pidx), parent);
    // Closed nodes and a full pool change nothing.
    node->flags = DT_NODE_CLOSED;
    pq.UpdateCost(5, 0.5f, nullptr, 2);
    EXPECT_EQ(node->total, 1.5f);
    pq.UpdateCost(7, 0.1f, nullptr, 2);
    EXPECT_EQ(pool.findNode(7), nullptr);
    EXPECT_EQ(queue.size(), 2);
}

TEST(NavQueryObject, PoolsOfTheQuery)
{
    NavQueryFixture f = MakeQueryFixture(GridFixtureDescription(1, 1, 2, false), 2048);
    ASSERT_TRUE(f.query);
    EXPECT_EQ(f.query->getNodePool()->getMaxNodes(), 2048);
    EXPECT_EQ(f.query->getNodePool()->getHashSize(), 512);
    EXPECT_EQ(f.query->getTinyNodePool()->getMaxNodes(), 64);
    EXPECT_EQ(f.query->getTinyNodePool()->getHashSize(), 32);
    EXPECT_EQ(dtAllocNavMeshQuery(f.mesh.get(), 3), nullptr);
    EXPECT_EQ(dtAllocNavMeshQuery(f.mesh.get(), 65536), nullptr);
    dtFreeNavMeshQuery(nullptr);
}

std::string PathAnswer(const dtNavMesh& mesh, unsigned int mask, const float* s, const float* e, dtPolyRef start, dtPolyRef end,
                       dtStatus status, const std::vector<dtPolyRef>& path, const std::string& deactivated = "")
{
    std::ostringstream a;
    a << "path " << mask << " " << s[0] << " " << s[1] << " " << s[2] << " " << e[0] << " " << e[1] << " " << e[2] << " | "
      << PolyName(mesh, start) << " " << PolyName(mesh, end) << " | " << status << " |";
    for (dtPolyRef r : path)
        a << " " << PolyName(mesh, r);
    if (!deactivated.empty())
        a << " | " << deactivated;
    return a.str();
}

// Random pairs of polygons, admitted start and any end: the corridor is a chain of admitted links from
// the start, ending at the end exactly when the oracle finds it reachable, else at the reachable polygon
// nearest the end. A budget of 1 iteration per update gives the same corridor.
TEST(NavPathSearch, CorridorsFollowTheGraph)
{
    const std::string fixtures[] = {HoledGridDescription(1, 1, 5, 3, 0.3f, 1), HoledGridDescription(4, 4, 4, 7, 0.25f, 2),
                                    LinkedFixtureDescription()};
    std::mt19937 rng(11);
    for (const std::string& description : fixtures)
    {
        NavQueryFixture f = MakeQueryFixture(description);
        ASSERT_TRUE(f.query);
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        const std::vector<dtPolyRef> ground = AllPolys(*f.mesh, true);
        std::vector<std::string> answers;
        int partial = 0;
        for (int i = 0; i < 60; ++i)
        {
            const dtPolyRef start = ground[rng() % ground.size()];
            const dtPolyRef end = ground[rng() % ground.size()];
            if (!f.query->passFilter(start, &filter))
                continue;
            float s[3], e[3];
            RandomPointIn(*f.mesh, start, rng, s);
            RandomPointIn(*f.mesh, end, rng, e);
            std::vector<dtPolyRef> path, sliced;
            const dtStatus status = FindPath(*f.query, start, end, s, e, filter, path);
            ASSERT_TRUE(dtStatusSucceed(status));
            partial += (status & DT_PARTIAL_RESULT) != 0;
            EXPECT_EQ(FindPath(*f.query, start, end, s, e, filter, sliced, 256, 1), status);
            EXPECT_EQ(sliced, path);
            answers.push_back(PathAnswer(*f.mesh, 1, s, e, start, end, status, path));
        }
        EXPECT_GT(CheckWithOracle(description, answers), 30);
        if (description != fixtures[2])
        {
            EXPECT_GT(partial, 0);
        }
    }
}

TEST(NavPathSearch, StartEqualsEndAndInvalidReferences)
{
    NavQueryFixture f = MakeQueryFixture(GridFixtureDescription(1, 1, 2, false));
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const dtPolyRef a = AllPolys(*f.mesh, true)[0];
    const float p[3] = {1, 0, 1};
    EXPECT_EQ(f.query->initSlicedFindPath(a, a, p, p, &filter), DT_SUCCESS);
    dtPolyRef path[4];
    int n = -1;
    EXPECT_EQ(f.query->finalizeSlicedFindPath(path, &n, 4), DT_SUCCESS);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(path[0], a);

    EXPECT_EQ(f.query->initSlicedFindPath(0, a, p, p, &filter), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(f.query->initSlicedFindPath(a, a + 100, p, p, &filter), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(f.query->updateSlicedFindPath(10, nullptr), DT_FAILURE);
    EXPECT_EQ(f.query->finalizeSlicedFindPath(path, &n, 4), DT_FAILURE);
    EXPECT_EQ(n, 0);
    const dtQueryFilter none = dtQueryFilter::createFilterForIncludeFlags(0);
    EXPECT_EQ(f.query->initSlicedFindPath(a, a, p, p, &none), DT_FAILURE);
}

TEST(NavPathSearch, ExactlyMaxPathCarriesBufferTooSmall)
{
    // One row of 5 squares: the corridor from the first to the last has 5 polygons.
    NavQueryFixture f = MakeQueryFixture(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> ground = AllPolys(*f.mesh, true);
    const float s[3] = {1, 0, 1}, e[3] = {9, 0, 1};
    dtPolyRef start, end;
    const float ext[3] = {0.5f, 1, 0.5f};
    const dtQueryFilter filter;
    f.query->findNearestPoly(s, ext, &filter, &start, nullptr);
    f.query->findNearestPoly(e, ext, &filter, &end, nullptr);
    std::vector<dtPolyRef> path;
    EXPECT_EQ(FindPath(*f.query, start, end, s, e, filter, path, 256), DT_SUCCESS);
    ASSERT_EQ(path.size(), 5u);
    std::vector<dtPolyRef> exact, shorter;
    EXPECT_EQ(FindPath(*f.query, start, end, s, e, filter, exact, 5), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(exact, path);
    EXPECT_EQ(FindPath(*f.query, start, end, s, e, filter, shorter, 3), DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(shorter, std::vector<dtPolyRef>(path.begin(), path.begin() + 3));

    // Finalize while still in progress: the corridor to the best node so far, partial.
    ASSERT_EQ(f.query->initSlicedFindPath(start, end, s, e, &filter), DT_IN_PROGRESS);
    int done = 0;
    EXPECT_EQ(f.query->updateSlicedFindPath(2, &done), DT_IN_PROGRESS);
    EXPECT_EQ(done, 2);
    dtPolyRef out[8];
    int n = 0;
    const dtStatus st = f.query->finalizeSlicedFindPath(out, &n, 8);
    EXPECT_EQ(st, DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_GE(n, 2);
    EXPECT_EQ(out[0], start);

    // Finalize-partial with nothing visited fails and keeps the search.
    ASSERT_EQ(f.query->initSlicedFindPath(start, end, s, e, &filter), DT_IN_PROGRESS);
    EXPECT_EQ(f.query->updateSlicedFindPath(1, nullptr), DT_IN_PROGRESS);
    const dtPolyRef unvisited[1] = {end};
    EXPECT_EQ(f.query->finalizeSlicedFindPathPartial(unvisited, 1, out, &n, 8), DT_FAILURE);
    EXPECT_EQ(f.query->finalizeSlicedFindPathPartial(unvisited, 0, out, &n, 8), DT_FAILURE);
    EXPECT_EQ(f.query->updateSlicedFindPath(65535, nullptr), DT_SUCCESS);
    EXPECT_EQ(f.query->finalizeSlicedFindPathPartial(path.data() + 2, 1, out, &n, 8), DT_SUCCESS);
    EXPECT_EQ(std::vector<dtPolyRef>(out, out + n), std::vector<dtPolyRef>(path.begin(), path.begin() + 3));
}

// A long way round on the ground against a link across: with the override 0 the link is taken, with a
// deactivated link it is never entered, and a high cost pushes the search onto the ground.
TEST(NavPathSearch, OffMeshCostsAndDeactivation)
{
    // Two tiles joined along x = 10 through one square only (row 0), with a link across near row 4.
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 2, \"maxPolys\": 26}, \"tiles\": [";
    for (int t = 0; t < 2; ++t)
    {
        d << (t ? ", " : "") << "{\"x\": " << t << ", \"y\": 0, \"verts\": [";
        for (int r = 0; r <= 5; ++r)
            for (int c = 0; c <= 5; ++c)
                d << ((r || c) ? ", " : "") << "[" << t * 10 + c * 2 << ", 0, " << r * 2 << "]";
        d << "], \"polys\": [";
        bool first = true;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
            {
                const int i = r * 6 + c;
                // The column next to the shared border is walkable only in row 0.
                const bool wall = r > 0 && ((t == 0 && c == 4) || (t == 1 && c == 0));
                d << (first ? "" : ", ") << "{\"v\": [" << i << ", " << i + 6 << ", " << i + 7 << ", " << i + 1 << "], \"flags\": " << (wall ? 2 : 1)
                  << "}";
                first = false;
            }
        d << "]";
        if (t == 0)
            d << ", \"offmesh\": [{\"start\": [7, 0, 9], \"end\": [13, 0, 9], \"rad\": 0.5, \"bidir\": 1}]";
        d << "}";
    }
    d << "]}";
    NavQueryFixture f = MakeQueryFixture(d.str());
    ASSERT_TRUE(f.query);
    dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    const float s[3] = {7, 0, 9}, e[3] = {13, 0, 9}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyRef start, end;
    f.query->findNearestPoly(s, ext, &filter, &start, nullptr);
    f.query->findNearestPoly(e, ext, &filter, &end, nullptr);
    const dtMeshTile* tile = f.mesh->getTileAt(0, 0, 0);
    const dtPolyRef link = f.mesh->getPolyRefBase(tile) | (dtPolyRef)tile->header->offMeshBase;
    auto usesLink = [&](const std::vector<dtPolyRef>& path) { return std::find(path.begin(), path.end(), link) != path.end(); };

    std::vector<dtPolyRef> path;
    ASSERT_EQ(FindPath(*f.query, start, end, s, e, filter, path), DT_SUCCESS);
    EXPECT_TRUE(usesLink(path));
    filter.setAreaCost(0, 1.0f);
    ASSERT_EQ(f.mesh->setOffMeshPolyCostOverride(link, 100.0f), DT_SUCCESS);
    ASSERT_EQ(FindPath(*f.query, start, end, s, e, filter, path), DT_SUCCESS);
    EXPECT_FALSE(usesLink(path));
    // With the ground made expensive, an override of 0 crosses for free.
    filter.setAreaCost(0, 50.0f);
    ASSERT_EQ(f.mesh->setOffMeshPolyCostOverride(link, 0.0f), DT_SUCCESS);
    ASSERT_EQ(FindPath(*f.query, start, end, s, e, filter, path), DT_SUCCESS);
    EXPECT_TRUE(usesLink(path));
    ASSERT_EQ(f.mesh->activateOffMeshLink(link, false), DT_SUCCESS);
    ASSERT_EQ(FindPath(*f.query, start, end, s, e, filter, path), DT_SUCCESS);
    EXPECT_FALSE(usesLink(path));
    std::vector<std::string> answers = {PathAnswer(*f.mesh, 1, s, e, start, end, DT_SUCCESS, path, PolyName(*f.mesh, link))};
    EXPECT_EQ(CheckWithOracle(d.str(), answers), 1);
}

// A neighbour reached through a portal shorter than 0.01 sits at the portal's left end.
// Admission is decided afresh in every update call: a node made in one call whose polygon the filter
// excludes before the next is not improved through a link in that next call.
TEST(NavPathSearch, AdmissionChangedBetweenSlicesHoldsInTheNextSlice)
{
    // A (layer 1, cost 10) and Y (layer 0) on the left; X, a pentagon of flags 2, touches both; E lies
    // beyond X. From a start near Y's side of A, X is first reached dearly from A, and then cheaply from
    // Y, which the open list takes first.
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 4}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[0, 0, 0], [0, 0, 1], [1, 0, 1], [1, 0, 0], [0, 0, 2], [1, 0, 2], [2, 0, 2], [2, 0, 0],"
        " [3, 0, 2], [3, 0, 0]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3], \"area\": 1, \"flags\": 1}, {\"v\": [1, 4, 5, 2], \"flags\": 1},"
        " {\"v\": [3, 2, 5, 6, 7], \"flags\": 2}, {\"v\": [7, 6, 8, 9], \"flags\": 1}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> ground = AllPolys(*f.mesh, true);
    ASSERT_EQ(ground.size(), 4u);
    const dtPolyRef a = ground[0], y = ground[1], x = ground[2], e = ground[3];
    const float s[3] = {0.1f, 0, 0.9f}, t[3] = {2.9f, 0, 1.9f};
    for (bool excludeX : {false, true})
    {
        dtQueryFilter filter;
        filter.setAreaCost(1, 10);
        ASSERT_EQ(f.query->initSlicedFindPath(a, e, s, t, &filter), DT_IN_PROGRESS);
        ASSERT_EQ(f.query->updateSlicedFindPath(1, nullptr), DT_IN_PROGRESS);
        const dtNodePool* pool = f.query->getNodePool();
        const dtNode* nodeA = pool->findNode(a);
        const dtNode* nodeX = pool->findNode(x);
        ASSERT_NE(nodeX, nullptr);
        ASSERT_NE(pool->findNode(y), nullptr);
        EXPECT_EQ(nodeX->pidx, pool->getNodeIdx(nodeA));
        const float totalX = nodeX->total;
        if (excludeX)
            filter.setIncludeFlags(1);
        // The second call expands Y, whose link leads to X.
        ASSERT_EQ(f.query->updateSlicedFindPath(1, nullptr), DT_IN_PROGRESS);
        EXPECT_NE(pool->findNode(y)->flags & DT_NODE_CLOSED, 0u);
        if (excludeX)
        {
            EXPECT_EQ(nodeX->pidx, pool->getNodeIdx(nodeA));
            EXPECT_EQ(nodeX->total, totalX);
        }
        else
        {
            EXPECT_EQ(nodeX->pidx, pool->getNodeIdx(pool->findNode(y)));
            EXPECT_LT(nodeX->total, totalX);
        }
        std::vector<dtPolyRef> path(8);
        int count = 0;
        f.query->finalizeSlicedFindPath(path.data(), &count, 8);
    }
}

TEST(NavPathSearch, ShortPortals)
{
    // Two polygons of one tile sharing an edge 0.005 long.
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 2}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[0, 0, 0], [0, 0, 5], [5, 0, 5], [5, 0, 4.995], [9, 0, 5], [9, 0, 4.995]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3]}, {\"v\": [3, 2, 4, 5]}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const std::vector<dtPolyRef> ground = AllPolys(*f.mesh, true);
    ASSERT_EQ(ground.size(), 2u);
    float left[3], right[3];
    ASSERT_EQ(f.query->getPortalPoints(ground[0], ground[1], left, right), DT_SUCCESS);
    EXPECT_LT(std::hypot(right[0] - left[0], right[2] - left[2]), 0.01f);
    const float s[3] = {6, 0, 1}, e[3] = {13, 0, 8};
    ASSERT_EQ(f.query->initSlicedFindPath(ground[0], ground[1], s, e, &filter), DT_IN_PROGRESS);
    EXPECT_EQ(f.query->updateSlicedFindPath(1, nullptr), DT_IN_PROGRESS);
    const dtNode* node = f.query->getNodePool()->findNode(ground[1]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->pos[0], left[0]);
    EXPECT_EQ(node->pos[2], left[2]);
    EXPECT_EQ(f.query->updateSlicedFindPath(10, nullptr), DT_SUCCESS);
}
} // namespace

// The path corridor: the merges on hand-made lists, corners before links and at the position, state
// bits, and random walks over holed grids after which the corridor is still a chain of neighbours with
// the agent on its first polygon (nav_query_oracle.py's graph and point-in-polygon).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "Runtime/NavigationKit/Crowd/PathCorridor.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
typedef std::vector<dtPolyRef> Refs;

TEST(NavPathCorridor, MergeTable)
{
    struct Case
    {
        int kind; // 0 start moved, 1 end moved, 2 start shortcut
        Refs path, visited;
        int capacity;
        Refs expected;
    };
    const Case cases[] = {
        // The walk from 1 reached 3: the corridor starts there.
        {0, {1, 2, 3, 4}, {1, 2, 3}, 8, {3, 4}},
        // The furthest match wins even when the walk went back.
        {0, {1, 2, 3, 4}, {1, 3, 2}, 8, {2, 3, 4}},
        // Crossed polygons not in the corridor go in front of where the walk started.
        {0, {1, 2, 3}, {1, 7, 8}, 8, {8, 7, 1, 2, 3}},
        // No match: unchanged.
        {0, {1, 2, 3}, {7, 8}, 8, {1, 2, 3}},
        // The capacity drops the far end.
        {0, {1, 2, 3, 4}, {1, 7, 8}, 5, {8, 7, 1, 2, 3}},
        {1, {1, 2, 3}, {3, 7, 8}, 8, {1, 2, 3, 7, 8}},
        {1, {1, 2, 3}, {2, 3, 9}, 8, {1, 2, 3, 9}},
        {1, {1, 2, 3}, {3, 7, 8}, 4, {1, 2, 3, 7}},
        {1, {1, 2, 3}, {7}, 8, {1, 2, 3}},
        {2, {1, 2, 3, 4, 5}, {1, 9, 4}, 8, {1, 9, 4, 5}},
        // A match at the walk's first polygon is no shortcut.
        {2, {1, 2, 3}, {3, 4}, 8, {1, 2, 3}},
        {2, {1, 2, 3}, {7, 8}, 8, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Refs path = c.path;
        path.resize(std::max<size_t>(c.capacity, path.size()));
        int n = 0;
        const int count = (int)c.path.size();
        if (c.kind == 0)
            n = dtMergeCorridorStartMoved(path.data(), count, c.capacity, c.visited.data(), (int)c.visited.size());
        else if (c.kind == 1)
            n = dtMergeCorridorEndMoved(path.data(), count, c.capacity, c.visited.data(), (int)c.visited.size());
        else
            n = dtMergeCorridorStartShortcut(path.data(), count, c.capacity, c.visited.data(), (int)c.visited.size());
        EXPECT_EQ(Refs(path.begin(), path.begin() + n), c.expected) << c.kind << " " << c.path.size() << " " << c.visited.size();
    }
    // 256 polygons moving onto 3 new ones at the front keep 256, dropping the far end.
    Refs full(256);
    for (int i = 0; i < 256; ++i)
        full[i] = 100 + i;
    const Refs visited = {100, 1, 2, 3};
    const int n = dtMergeCorridorStartMoved(full.data(), 256, 256, visited.data(), 4);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(full[0], 3u);
    EXPECT_EQ(full[3], 100u);
    EXPECT_EQ(full[255], 352u);
}

TEST(NavPathCorridor, StateAndStamps)
{
    NavQueryFixture f = MakeQueryFixture(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(f.query);
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(f.mesh.get(), 256));
    EXPECT_EQ(corridor.getStateFlags(), DT_CORRIDOR_VALID);
    EXPECT_FALSE(corridor.IsPathStale());
    const float target[3] = {5, 0, 5};
    const dtPolyRef one = AllPolys(*f.mesh, true)[0];
    corridor.setCorridor(target, nullptr, 0, true);
    EXPECT_EQ(corridor.getStateFlags(), DT_CORRIDOR_PARTIAL);
    corridor.setCorridor(target, &one, 1, true);
    EXPECT_EQ(corridor.getStateFlags(), DT_CORRIDOR_VALID | DT_CORRIDOR_PARTIAL);
    corridor.setCorridor(target, &one, 1, false);
    EXPECT_EQ(corridor.getStateFlags(), DT_CORRIDOR_VALID);
    corridor.setCorridor(target, &one, 0, false);
    EXPECT_EQ(corridor.getStateFlags(), 0);
    corridor.SetPathStale(true);
    EXPECT_TRUE(corridor.IsPathStale());
    corridor.SetPathStale(false);
    EXPECT_FALSE(corridor.IsPathStale());
    f.mesh->advanceChangeStamp();
    EXPECT_TRUE(corridor.IsPathStale());
    const float p[3] = {1, 0.5f, 1};
    corridor.reset(one, p);
    EXPECT_FALSE(corridor.IsPathStale());
    EXPECT_EQ(corridor.getPathCount(), 1);
    // A move to the same x and z changes nothing, not even the height.
    const float same[3] = {1, 3, 1};
    const dtQueryFilter filter;
    corridor.movePosition(same, f.query.get(), &filter);
    EXPECT_EQ(corridor.getPos()[1], 0.5f);
    // A move corrects the height from the first polygon.
    const float moved[3] = {1.5f, 3, 1};
    corridor.movePosition(moved, f.query.get(), &filter);
    EXPECT_EQ(corridor.getPos()[1], 0.0f);
    EXPECT_EQ(corridor.getPos()[0], 1.5f);
    // The visibility shortcut does nothing towards a point closer than 0.01.
    const float close[3] = {1.505f, 0, 1};
    corridor.optimizePathVisibility(close, 0.005f, f.query.get(), &filter);
    EXPECT_EQ(corridor.getPathCount(), 1);
    // A link not in the corridor.
    float s[3], e[3];
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(one + 1, s, e, f.query.get()));
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_EQ(corridor.getPos()[0], 1.5f);
}

TEST(NavPathCorridor, CornersAtThePositionAndBeforeLinks)
{
    // The linked fixture's connection inside tile (0, 0) runs from (2.5, 0.2, 2.5) to (12.5, 0.1, 2.5).
    NavQueryFixture f = MakeQueryFixture(LinkedFixtureDescription());
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const dtMeshTile* tile = f.mesh->getTileAt(0, 0, 0);
    const dtPolyRef link = f.mesh->getPolyRefBase(tile) | (dtPolyRef)tile->header->offMeshBase;
    const float ext[3] = {0.5f, 1, 0.5f};
    const dtQueryFilter ground = dtQueryFilter::createFilterForIncludeFlags(1);
    auto polyAt = [&](float x, float z) {
        const float p[3] = {x, 0, z};
        dtPolyRef r = 0;
        f.query->findNearestPoly(p, ext, &ground, &r, nullptr);
        return r;
    };
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(f.mesh.get(), 256));
    float corners[4 * 3];
    unsigned char flags[4];
    dtPolyRef refs[4];
    // From (1, 1) through the link to (13.5, 3): the start corner, where the agent stands, is dropped and
    // the list ends at the link's start.
    const float start[3] = {1, 0, 1}, target[3] = {13.5f, 0, 3};
    const Refs path = {polyAt(1, 1), link, polyAt(12.5f, 2.5f)};
    corridor.reset(path[0], start);
    corridor.setCorridor(target, path.data(), 3, false);
    int n = corridor.findCorners(corners, flags, refs, 4, f.query.get(), &filter);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    // From (9, 9.5) round the corner (5, 5) to the link: two corners even when 4 are asked for.
    const float far[3] = {9, 0, 9.5f};
    const Refs longer = {polyAt(7.5f, 7.5f), polyAt(7.5f, 2.5f), polyAt(2.5f, 2.5f), link, polyAt(12.5f, 2.5f)};
    corridor.reset(longer[0], far);
    corridor.setCorridor(target, longer.data(), 5, false);
    n = corridor.findCorners(corners, flags, refs, 4, f.query.get(), &filter);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(corners[0], 5.0f, 1e-4);
    EXPECT_NEAR(corners[2], 5.0f, 1e-4);
    EXPECT_EQ(flags[1], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    EXPECT_EQ(refs[1], link);
    // Standing 0.005 from the link's start: that corner stays because it starts the link.
    const float atLink[3] = {2.495f, 0.2f, 2.5f};
    corridor.reset(path[0], atLink);
    corridor.setCorridor(target, path.data(), 3, false);
    n = corridor.findCorners(corners, flags, refs, 4, f.query.get(), &filter);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(refs[0], link);
    // A plain corner 0.005 away is dropped: a corridor around the corner (5, 5) of tile (0, 0).
    const Refs around = {polyAt(2.5f, 7.5f), polyAt(2.5f, 2.5f), polyAt(7.5f, 2.5f)};
    const float nearCorner[3] = {4.995f, 0, 5.0f}, beyond[3] = {7.5f, 0, 2.5f};
    corridor.reset(around[0], nearCorner);
    corridor.setCorridor(beyond, around.data(), 3, false);
    n = corridor.findCorners(corners, flags, refs, 4, f.query.get(), &filter);
    ASSERT_GE(n, 1);
    EXPECT_GT(std::hypot(corners[0] - nearCorner[0], corners[2] - nearCorner[2]), 0.01f);

    // Over the link: the corridor starts with it and the position is its far end.
    corridor.reset(path[0], start);
    corridor.setCorridor(target, path.data(), 3, false);
    float s[3], e[3];
    ASSERT_TRUE(corridor.moveOverOffmeshConnection(link, s, e, f.query.get()));
    EXPECT_EQ(corridor.getFirstPoly(), link);
    EXPECT_EQ(corridor.getPathCount(), 2);
    EXPECT_NEAR(corridor.getPos()[0], 12.5f, 1e-4);

    // Leaving the link: the corridor goes on from the landing polygon; a corridor cut down to the link
    // alone becomes the landing polygon, not valid; one not starting with the link stays as it is.
    const dtPolyRef landing = path[2];
    corridor.leaveOffMeshConnection(link, landing, e);
    EXPECT_EQ(corridor.getFirstPoly(), landing);
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_TRUE(corridor.IsPathValid());
    EXPECT_EQ(corridor.getPos()[0], e[0]);
    corridor.leaveOffMeshConnection(link, landing, e);
    EXPECT_EQ(corridor.getFirstPoly(), landing);
    EXPECT_TRUE(corridor.IsPathValid());
    corridor.setCorridor(target, &link, 1, false);
    corridor.leaveOffMeshConnection(link, landing, e);
    EXPECT_EQ(corridor.getFirstPoly(), landing);
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_FALSE(corridor.IsPathValid());
    EXPECT_EQ(corridor.getTarget()[0], target[0]);
}

// Agents pushed around on holed grids: after every step the corridor is a chain of neighbours with the
// agent on its first polygon.
TEST(NavPathCorridor, RandomWalksKeepAChain)
{
    const std::string description = HoledGridDescription(3, 3, 4, 31, 0.2f, 0);
    NavQueryFixture f = MakeQueryFixture(description, 512);
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    std::vector<dtPolyRef> admitted;
    for (dtPolyRef r : AllPolys(*f.mesh, true))
        if (f.query->passFilter(r, &filter))
            admitted.push_back(r);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> push(-0.6f, 0.6f);
    std::vector<std::string> answers;
    for (int walk = 0; walk < 12; ++walk)
    {
        const dtPolyRef start = admitted[rng() % admitted.size()], end = admitted[rng() % admitted.size()];
        float s[3], e[3];
        RandomPointIn(*f.mesh, start, rng, s);
        RandomPointIn(*f.mesh, end, rng, e);
        std::vector<dtPolyRef> path;
        const dtStatus status = FindPath(*f.query, start, end, s, e, filter, path);
        ASSERT_TRUE(dtStatusSucceed(status));
        dtPathCorridor corridor;
        ASSERT_TRUE(corridor.init(f.mesh.get(), 256));
        corridor.reset(start, s);
        corridor.setCorridor(e, path.data(), (int)path.size(), (status & DT_PARTIAL_RESULT) != 0);
        for (int step = 0; step < 25; ++step)
        {
            float corners[4 * 3];
            unsigned char flags[4];
            dtPolyRef refs[4];
            const int n = corridor.findCorners(corners, flags, refs, 4, f.query.get(), &filter);
            const float* pos = corridor.getPos();
            float next[3] = {pos[0] + push(rng), pos[1], pos[2] + push(rng)};
            if (n > 0)
            {
                const float dx = corners[0] - pos[0], dz = corners[2] - pos[2];
                const float d = std::hypot(dx, dz);
                const float k = d > 0.8f ? 0.8f / d : 1.0f;
                next[0] += dx * k;
                next[2] += dz * k;
                if (step % 3 == 0)
                    corridor.optimizePathVisibility(corners + 3 * (n - 1), d, f.query.get(), &filter);
            }
            if (step % 5 == 0)
                corridor.optimizePathTopology(f.query.get(), &filter);
            corridor.movePosition(next, f.query.get(), &filter);
            if (step % 7 == 0)
            {
                const float t[3] = {corridor.getTarget()[0] + push(rng), 0, corridor.getTarget()[2] + push(rng)};
                corridor.moveTargetPosition(t, f.query.get(), &filter);
            }
            ASSERT_TRUE(corridor.IsPathValid());
            std::ostringstream a;
            a << "chain " << NavNum(corridor.getPos()[0]) << " " << NavNum(corridor.getPos()[2]) << " |";
            for (int i = 0; i < corridor.getPathCount(); ++i)
                a << " " << PolyName(*f.mesh, corridor.getPath()[i]);
            answers.push_back(a.str());
        }
    }
    EXPECT_EQ(CheckWithOracle(description, answers), (int)answers.size());
}
} // namespace

// The crowd's storage and direct operations: agent growth keeping handles and paths, placement out of
// reach, slot reuse, obstacles with growth and free-slot handles, avoidance parameter sets, stale marks
// from layer costs, and the remaining path length.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
dtCrowdAgentParams AgentParams()
{
    dtCrowdAgentParams p = {};
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.priority = 50;
    p.updateFlags = DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.walkableMask = 0xffffffffu;
    return p;
}

struct CrowdFixture
{
    NavQueryFixture f;
    dtCrowd crowd;
    explicit CrowdFixture(const std::string& description, int capacity = 4) : f(MakeQueryFixture(description))
    {
        if (f.mesh)
            initialized = crowd.init(capacity, 0.5f, f.mesh.get(), 100);
    }
    bool initialized = false;
};

TEST(NavCrowd, AgentsGrowByDoublingAndKeepTheirPaths)
{
    CrowdFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    EXPECT_EQ(c.crowd.getAgentCapacity(), 4);
    EXPECT_EQ(c.crowd.getQueryExtents()[0], 1.0f);
    EXPECT_EQ(c.crowd.getQueryExtents()[1], 0.75f);
    const dtCrowdAgentParams params = AgentParams();
    for (int i = 0; i < 4; ++i)
    {
        const float p[3] = {1.0f + 2 * i, 0, 1};
        EXPECT_EQ(c.crowd.addAgent(p, &params), i);
    }
    // A path on agent 2 survives the growth.
    dtCrowdAgent* ag = c.crowd.getAgent(2);
    const dtPolyRef second = AllPolys(*c.f.mesh, true)[3];
    const dtPolyRef path[2] = {ag->corridor.getFirstPoly(), second};
    const float target[3] = {7, 0, 1};
    ag->corridor.setCorridor(target, path, 2, false);
    const float p5[3] = {9, 0, 9};
    EXPECT_EQ(c.crowd.addAgent(p5, &params), 4);
    EXPECT_EQ(c.crowd.getAgentCapacity(), 8);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(c.crowd.getAgent(i)->active);
        EXPECT_FLOAT_EQ(c.crowd.getAgent(i)->npos[0], 1.0f + 2 * i);
    }
    ag = c.crowd.getAgent(2);
    ASSERT_EQ(ag->corridor.getPathCount(), 2);
    EXPECT_EQ(ag->corridor.getPath()[1], second);
    EXPECT_EQ(ag->corridor.getTarget()[0], 7.0f);
    EXPECT_EQ(c.crowd.getFilterForAgent(ag), c.crowd.getFilterForAgent(c.crowd.getAgent(2)));
    for (int i = 5; i < 8; ++i)
        EXPECT_FALSE(c.crowd.getAgent(i)->active);
    EXPECT_EQ(c.crowd.getAgent(8), nullptr);
    EXPECT_EQ(c.crowd.getAgent(-1), nullptr);
    EXPECT_FALSE(c.crowd.ReserveAgents(8));
}

TEST(NavCrowd, PlacementOutOfReachAndSlotReuse)
{
    CrowdFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    dtCrowdAgentParams params = AgentParams();
    const float far[3] = {20, 0, 20};
    EXPECT_EQ(c.crowd.addAgent(far, &params), -1);
    params.walkableMask = 2;
    const float on[3] = {5, 0.2f, 5};
    EXPECT_EQ(c.crowd.addAgent(on, &params), -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(c.crowd.getAgent(i)->active);
    params.walkableMask = 1;
    EXPECT_EQ(c.crowd.addAgent(on, &params), 0);
    EXPECT_EQ(c.crowd.getAgent(0)->npos[1], 0.0f);
    EXPECT_EQ(c.crowd.getAgent(0)->state, DT_CROWDAGENT_STATE_IDLE);
    EXPECT_EQ(c.crowd.addAgent(on, &params), 1);
    EXPECT_EQ(c.crowd.addAgent(on, &params), 2);
    c.crowd.removeAgent(1);
    EXPECT_FALSE(c.crowd.getAgent(1)->active);
    EXPECT_EQ(c.crowd.addAgent(on, &params), 1);
    c.crowd.removeAgent(99);
    c.crowd.removeAgent(-1);
}

TEST(NavCrowd, ObstaclesGrowAndIgnoreFreeSlots)
{
    CrowdFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    EXPECT_EQ(c.crowd.getObstacleCapacity(), 4);
    int handles[5];
    for (int i = 0; i < 4; ++i)
    {
        handles[i] = c.crowd.AddObstacle();
        EXPECT_EQ(handles[i], i);
        const float pos[3] = {(float)i, 0, 1}, dims[2] = {0.5f + i, 2};
        c.crowd.SetObstaclePosition(i, pos);
        c.crowd.SetObstacleDimensions(i, dims);
    }
    handles[4] = c.crowd.AddObstacle();
    EXPECT_EQ(handles[4], 4);
    EXPECT_EQ(c.crowd.getObstacleCapacity(), 8);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(c.crowd.getObstacle(i), nullptr);
        EXPECT_EQ(c.crowd.getObstacle(i)->npos[0], (float)i);
        EXPECT_EQ(c.crowd.getObstacle(i)->radius, 0.5f + i);
    }
    EXPECT_EQ(c.crowd.getObstacle(4)->radius, 0.0f);
    // Removing 0 and moving 2 works; the next obstacle takes slot 0 again, zeroed.
    c.crowd.RemoveObstacle(0);
    EXPECT_EQ(c.crowd.getObstacleCount(), 4);
    const float moved[3] = {7, 0, 7};
    c.crowd.SetObstaclePosition(2, moved);
    EXPECT_EQ(c.crowd.getObstacle(2)->npos[0], 7.0f);
    // A free slot's handle inside the capacity changes nothing and counts nothing.
    c.crowd.SetObstaclePosition(0, moved);
    c.crowd.SetObstaclePosition(6, moved);
    c.crowd.RemoveObstacle(0);
    c.crowd.RemoveObstacle(6);
    c.crowd.RemoveObstacle(-1);
    c.crowd.RemoveObstacle(8);
    EXPECT_EQ(c.crowd.getObstacleCount(), 4);
    EXPECT_EQ(c.crowd.getObstacle(0), nullptr);
    EXPECT_EQ(c.crowd.AddObstacle(), 0);
    EXPECT_EQ(c.crowd.getObstacle(0)->npos[0], 0.0f);
    EXPECT_EQ(c.crowd.getObstacleCount(), 5);
}

TEST(NavCrowd, AvoidanceParameterSets)
{
    CrowdFixture c(HoledGridDescription(1, 1, 2, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    for (int i = 0; i < 8; ++i)
    {
        const dtObstacleAvoidanceParams* p = c.crowd.getObstacleAvoidanceParams(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->velBias, 0.7f);
        EXPECT_EQ(p->weightDesVel, 0.2f);
        EXPECT_EQ(p->weightCurVel, 0.1f);
        EXPECT_EQ(p->weightSide, 0.8f);
        EXPECT_EQ(p->weightToi, 1.0f);
        EXPECT_EQ(p->weightTarget, 0.0f);
        EXPECT_EQ(p->horizTime, 2.0f);
        EXPECT_EQ(p->gridSize, 0);
        EXPECT_EQ(p->adaptiveDivs, 7);
        EXPECT_EQ(p->adaptiveRings, 3);
        EXPECT_EQ(p->adaptiveDepth, 3);
    }
    EXPECT_EQ(c.crowd.getObstacleAvoidanceParams(8), nullptr);
    EXPECT_EQ(c.crowd.getObstacleAvoidanceParams(-1), nullptr);
    dtObstacleAvoidanceParams changed = *c.crowd.getObstacleAvoidanceParams(3);
    changed.adaptiveRings = 2;
    c.crowd.setObstacleAvoidanceParams(3, &changed);
    c.crowd.setObstacleAvoidanceParams(8, &changed);
    EXPECT_EQ(c.crowd.getObstacleAvoidanceParams(3)->adaptiveRings, 2);
    EXPECT_EQ(c.crowd.getObstacleAvoidanceParams(4)->adaptiveRings, 3);
}

TEST(NavCrowd, LayerCostsMarkPathsStaleOnlyWhenTheyChange)
{
    CrowdFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const dtCrowdAgentParams params = AgentParams();
    const float p[3] = {1, 0, 1};
    const int a = c.crowd.addAgent(p, &params);
    ASSERT_EQ(a, 0);
    dtCrowdAgent* ag = c.crowd.getAgent(a);
    const std::vector<dtPolyRef> polys = AllPolys(*c.f.mesh, true);
    const dtPolyRef path[2] = {polys[0], polys[1]};
    const float target[3] = {3, 0, 1};
    ag->corridor.setCorridor(target, path, 2, false);
    ag->corridor.SetPathStale(false);
    c.crowd.updateAgentFilterCost(a, 3, 1.0f);
    EXPECT_FALSE(ag->corridor.IsPathStale());
    c.crowd.updateAgentFilterCost(a, 3, 2.0f);
    EXPECT_TRUE(ag->corridor.IsPathStale());
    EXPECT_EQ(c.crowd.getFilterForAgent(ag)->getAreaCost(3), 2.0f);
    ag->corridor.SetPathStale(false);
    const float costs[40] = {5, 6};
    c.crowd.initializeAgentFilter(a, costs, 40);
    EXPECT_FALSE(ag->corridor.IsPathStale());
    EXPECT_EQ(c.crowd.getFilterForAgent(ag)->getAreaCost(1), 6.0f);
    // A new walkable mask marks the path stale; the same one does not.
    dtCrowdAgentParams same = params;
    c.crowd.updateAgentParameters(a, &same);
    EXPECT_FALSE(ag->corridor.IsPathStale());
    same.walkableMask = 1;
    c.crowd.updateAgentParameters(a, &same);
    EXPECT_TRUE(ag->corridor.IsPathStale());
    EXPECT_EQ(c.crowd.getFilterForAgent(ag)->getIncludeFlags(), 1u);
    // A single-polygon path without corners is not marked.
    ag->corridor.reset(polys[0], p);
    ag->ncorners = 0;
    c.crowd.markPathStale(a);
    EXPECT_FALSE(ag->corridor.IsPathStale());
}

TEST(NavCrowd, RemainingPath)
{
    CrowdFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const dtCrowdAgentParams params = AgentParams();
    const float p[3] = {0.5f, 0, 0.5f};
    const int a = c.crowd.addAgent(p, &params);
    dtCrowdAgent* ag = c.crowd.getAgent(a);
    // One polygon: the distance to the target.
    const dtPolyRef first = ag->corridor.getFirstPoly();
    const float target[3] = {1.5f, 0, 1.5f};
    ag->corridor.setCorridor(target, &first, 1, false);
    EXPECT_NEAR(c.crowd.CalculateRemainingPath(a), std::sqrt(2.0f), 1e-5);
    // Around a corner: the sum of the legs.
    const std::vector<dtPolyRef> polys = AllPolys(*c.f.mesh, true);
    // Squares (0, 0), (1, 0), (1, 1) of the 5 x 5 grid: x 0..4, then up to z 2..4.
    const dtPolyRef path[3] = {polys[0], polys[1], polys[6]};
    const float around[3] = {2.5f, 0, 3.5f};
    ag->corridor.setCorridor(around, path, 3, false);
    // The corner (2, 2) lies on the way: the line to the target leaves the portal x = 2, z 0..2.
    const float legs = std::hypot(1.5f, 1.5f) + std::hypot(0.5f, 1.5f);
    EXPECT_NEAR(c.crowd.CalculateRemainingPath(a), legs, 1e-4);
    ag->state = DT_CROWDAGENT_STATE_OFFMESH;
    EXPECT_EQ(c.crowd.CalculateRemainingPath(a), std::numeric_limits<float>::infinity());
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    // Standing on the target of a one-polygon corridor: 0.
    ag->corridor.setCorridor(ag->npos, &first, 1, false);
    EXPECT_EQ(c.crowd.CalculateRemainingPath(a), 0.0f);
}
} // namespace

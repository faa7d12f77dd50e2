// The crowd's frame on baked grid fixtures, checked against plain kinematics and geometry: arrival time on
// a straight corridor, real displacement as actual velocity, separation of agents walking head-on and the
// priority rule, the sideways push of coincident agents, automatic braking, a step of no time, staying
// on the mesh over many random steps; and the move requests and handed-in paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavContext.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
dtCrowdAgentParams WalkerParams(unsigned char flags)
{
    dtCrowdAgentParams p = {};
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.priority = 50;
    p.updateFlags = flags;
    p.walkableMask = 0xffffffffu;
    return p;
}

struct UpdateFixture
{
    NavQueryFixture f;
    dtCrowd crowd;
    explicit UpdateFixture(const std::string& description, int capacity = 4) : f(MakeQueryFixture(description))
    {
        if (f.mesh)
            initialized = crowd.init(capacity, 0.5f, f.mesh.get(), 1000);
    }
    dtPolyRef PolyAt(const float* p) const
    {
        const float ext[3] = {0.01f, 1.0f, 0.01f};
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        dtPolyRef ref = 0;
        float nearest[3];
        f.query->findNearestPoly(p, ext, &filter, &ref, nearest);
        return ref;
    }
    // Adds an agent and sends it to `target`.
    int Walker(const float* from, const float* target, const dtCrowdAgentParams& params)
    {
        const int idx = crowd.addAgent(from, &params);
        EXPECT_GE(idx, 0);
        if (idx >= 0)
        {
            EXPECT_TRUE(crowd.requestMoveTarget(idx, PolyAt(target), target));
        }
        return idx;
    }
    bool initialized = false;
};

const dtCrowdAgentParams& WalkerParamsRef()
{
    static const dtCrowdAgentParams params = WalkerParams(0);
    return params;
}

float Dist2D(const float* a, const float* b)
{
    return std::hypot(a[0] - b[0], a[2] - b[2]);
}

// A lone agent from rest reaches a point d away at d / v + v / (2a). Each step moves with the velocity
// from before the step, which lags the continuous motion by half a step; the arrival is seen at the end of
// a step, up to one more: the arrival falls between half a step and one and a half steps late.
TEST(NavCrowdUpdate, LoneAgentArrivesOnTimeAndActualVelocityIsTheDisplacement)
{
    UpdateFixture c(HoledGridDescription(3, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {2, 0, 5}, target[3] = {27, 0, 5};
    const dtCrowdAgentParams params = WalkerParams(DT_CROWD_OPTIMIZE_VIS);
    const int idx = c.Walker(from, target, params);
    const float dt = 1.0f / 60.0f;
    const float expected = 25.0f / params.maxSpeed + params.maxSpeed / (2 * params.maxAcceleration);
    float arrival = -1;
    for (int step = 1; step <= 1200 && arrival < 0; ++step)
    {
        const dtCrowdAgent* ag = c.crowd.getAgent(idx);
        const float before[3] = {ag->npos[0], ag->npos[1], ag->npos[2]};
        c.crowd.update(dt, nullptr, nullptr);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(ag->avel[k], (ag->npos[k] - before[k]) / dt, 1e-3f) << step;
        EXPECT_NEAR(ag->npos[2], 5.0f, 1e-4f);
        EXPECT_LE(std::hypot(ag->vel[0], ag->vel[2]), params.maxSpeed + 1e-4f);
        if (ag->npos[0] >= target[0] - 1e-4f)
            arrival = step * dt;
    }
    EXPECT_NEAR(arrival, expected + dt, 0.5f * dt + 1e-4f);
}

TEST(NavCrowdUpdate, StepsOfNoTimeAndEmptyCrowdsChangeNothing)
{
    UpdateFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {2, 0, 5}, target[3] = {8, 0, 5};
    // No agent yet: the request is not processed.
    c.crowd.update(0.1f, nullptr, nullptr);
    const int idx = c.Walker(from, target, WalkerParams(0));
    for (float dt : {0.0f, -0.1f, std::nanf("")})
    {
        c.crowd.update(dt, nullptr, nullptr);
        const dtCrowdAgent* ag = c.crowd.getAgent(idx);
        EXPECT_EQ(ag->requestPending, 1);
        EXPECT_EQ(ag->npos[0], 2.0f);
        EXPECT_EQ(ag->corridor.getPathCount(), 1);
    }
    c.crowd.update(0.1f, nullptr, nullptr);
    EXPECT_EQ(c.crowd.getAgent(idx)->requestPending, 0);
    EXPECT_EQ(c.crowd.getAgent(idx)->corridor.getTarget()[0], 8.0f);
}

// Head-on swaps: the pair never overlaps by more than 0.01; equal priorities share the detour, a more
// important agent keeps its line.
TEST(NavCrowdUpdate, HeadOnAgentsKeepTheirSeparationAndPriorityDecidesWhoStepsAside)
{
    for (const bool equal : {true, false})
    {
        SCOPED_TRACE(equal ? "equal priorities" : "agent 0 more important");
        UpdateFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
        ASSERT_TRUE(c.initialized);
        const unsigned char flags =
            DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_AUTO_BRAKING;
        dtCrowdAgentParams a = WalkerParams(flags), b = WalkerParams(flags);
        if (!equal)
            a.priority = 80;
        const float p0[3] = {3, 0, 5}, p1[3] = {17, 0, 5};
        const int i0 = c.Walker(p0, p1, a);
        const int i1 = c.Walker(p1, p0, b);
        float minGap = 1e9f, dev0 = 0, dev1 = 0;
        for (int step = 0; step < 600; ++step)
        {
            c.crowd.update(1.0f / 30.0f, nullptr, nullptr);
            const dtCrowdAgent* g0 = c.crowd.getAgent(i0);
            const dtCrowdAgent* g1 = c.crowd.getAgent(i1);
            minGap = std::min(minGap, Dist2D(g0->npos, g1->npos));
            // A less important agent is never among a more important one's neighbours.
            if (!equal)
            {
                ASSERT_EQ(g0->nneis, 0) << step;
            }
            dev0 = std::max(dev0, std::fabs(g0->npos[2] - 5.0f));
            dev1 = std::max(dev1, std::fabs(g1->npos[2] - 5.0f));
        }
        EXPECT_GE(minGap, 2 * 0.5f - 0.01f);
        EXPECT_LT(Dist2D(c.crowd.getAgent(i0)->npos, p1), 0.3f);
        EXPECT_LT(Dist2D(c.crowd.getAgent(i1)->npos, p0), 0.3f);
        if (equal)
            EXPECT_NEAR(dev0, dev1, 0.25f * std::max(dev0, dev1) + 0.05f);
        else
        {
            EXPECT_LT(dev0, 0.05f);
            EXPECT_GT(dev1, 0.5f);
        }
    }
}

// Two agents on one point with the same steer velocity go apart sideways, in opposite directions; two
// idle ones (no steer velocity) stay together.
TEST(NavCrowdUpdate, CoincidentAgentsArePushedApartAlongTheirSteerPerpendicular)
{
    UpdateFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const dtCrowdAgentParams params = WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE);
    const float p[3] = {3, 0, 5}, target[3] = {8, 0, 5};
    const int i0 = c.Walker(p, target, params);
    const int i1 = c.Walker(p, target, params);
    const float q[3] = {3, 0, 2};
    const int idle0 = c.crowd.addAgent(q, &params);
    const int idle1 = c.crowd.addAgent(q, &params);
    c.crowd.update(0.1f, nullptr, nullptr);
    const dtCrowdAgent* a = c.crowd.getAgent(i0);
    const dtCrowdAgent* b = c.crowd.getAgent(i1);
    EXPECT_GT(Dist2D(a->npos, b->npos), 0.001f);
    // Walking along +x, the perpendiculars point to -z / +z.
    EXPECT_NEAR(a->npos[2] - 5.0f, -(b->npos[2] - 5.0f), 1e-4f);
    EXPECT_NEAR(a->npos[0], b->npos[0], 1e-4f);
    EXPECT_EQ(c.crowd.getAgent(idle0)->npos[0], c.crowd.getAgent(idle1)->npos[0]);
    EXPECT_EQ(c.crowd.getAgent(idle0)->npos[2], c.crowd.getAgent(idle1)->npos[2]);
}

TEST(NavCrowdUpdate, AutomaticBrakingSlowsWithinTwoRadiiAndSnapsOntoTheEnd)
{
    UpdateFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const dtCrowdAgentParams params = WalkerParams(DT_CROWD_AUTO_BRAKING);
    const float from[3] = {2, 0, 5}, target[3] = {15, 0, 5};
    const int idx = c.Walker(from, target, params);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    float firstBrake = -1;
    bool stopped = false;
    for (int step = 0; step < 600 && !stopped; ++step)
    {
        c.crowd.update(1.0f / 60.0f, nullptr, nullptr);
        const float rem = Dist2D(ag->npos, target);
        if (ag->braking && firstBrake < 0)
            firstBrake = rem + std::hypot(ag->vel[0], ag->vel[2]) / 60.0f;
        if (!ag->braking)
        {
            EXPECT_GE(rem, 0.0f);
        }
        stopped = ag->braking && ag->vel[0] == 0 && ag->vel[2] == 0;
    }
    ASSERT_TRUE(stopped);
    EXPECT_GT(firstBrake, 0.0f);
    EXPECT_LE(firstBrake, 2 * params.radius + 0.1f);
    EXPECT_EQ(ag->npos[0], target[0]);
    EXPECT_EQ(ag->npos[2], target[2]);
}

// Random walkers on a mesh with holes never stand outside a walkable polygon.
TEST(NavCrowdUpdate, AgentsStayOnTheMeshOverManyRandomSteps)
{
    UpdateFixture c(HoledGridDescription(2, 2, 5, 7, 0.25f, 0), 8);
    ASSERT_TRUE(c.initialized);
    std::mt19937 rng(11);
    dtCrowdAgentParams params =
        WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                     DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_AUTO_BRAKING);
    params.walkableMask = 1;
    std::vector<dtPolyRef> walkable;
    for (dtPolyRef ref : AllPolys(*c.f.mesh, true))
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        c.f.mesh->getTileAndPolyByRef(ref, &tile, &poly);
        if (poly->flags & 1)
            walkable.push_back(ref);
    }
    ASSERT_GT(walkable.size(), 10u);
    auto randomPoint = [&](float* p)
    {
        const dtPolyRef ref = walkable[rng() % walkable.size()];
        RandomPointIn(*c.f.mesh, ref, rng, p);
        return ref;
    };
    std::vector<int> agents;
    for (int i = 0; i < 6; ++i)
    {
        float p[3];
        randomPoint(p);
        agents.push_back(c.crowd.addAgent(p, &params));
        ASSERT_GE(agents.back(), 0);
    }
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    for (int step = 0; step < 10000; ++step)
    {
        if (step % 200 == 0)
        {
            for (int idx : agents)
            {
                float p[3];
                const dtPolyRef ref = randomPoint(p);
                c.crowd.requestMoveTarget(idx, ref, p);
            }
        }
        c.crowd.update(1.0f / 30.0f, nullptr, nullptr);
        for (int idx : agents)
        {
            const dtCrowdAgent* ag = c.crowd.getAgent(idx);
            const float ext[3] = {0.001f, 0.5f, 0.001f};
            dtPolyRef ref = 0;
            float nearest[3];
            c.f.query->findNearestPoly(ag->npos, ext, &filter, &ref, nearest);
            ASSERT_NE(ref, 0u) << "step " << step << " agent " << idx << " at " << ag->npos[0] << ", " << ag->npos[2];
        }
    }
}

TEST(NavCrowdMoveRequest, TwoRequestsInOneFrameKeepTheSecondTarget)
{
    UpdateFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {2, 0, 5}, first[3] = {8, 0, 2}, second[3] = {17, 0, 7};
    const int idx = c.Walker(from, first, WalkerParams(0));
    EXPECT_TRUE(c.crowd.requestMoveTarget(idx, c.PolyAt(second), second));
    EXPECT_FALSE(c.crowd.requestMoveTarget(idx, 0, second));
    EXPECT_FALSE(c.crowd.requestMoveTarget(99, c.PolyAt(second), second));
    c.crowd.update(0.05f, nullptr, nullptr);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    EXPECT_EQ(ag->requestPending, 0);
    EXPECT_EQ(ag->corridor.getLastPoly(), c.PolyAt(second));
    EXPECT_EQ(ag->corridor.getTarget()[0], 17.0f);
    EXPECT_EQ(ag->corridor.getTarget()[2], 7.0f);
    EXPECT_TRUE(ag->corridor.IsPathValid());
}

TEST(NavCrowdMoveRequest, AnAdjustmentWithoutRequestSlidesTheCorridorEnd)
{
    UpdateFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {2, 0, 5}, target[3] = {17, 0, 5}, moved[3] = {17.5f, 0, 6};
    const int idx = c.Walker(from, target, WalkerParams(0));
    c.crowd.update(0.05f, nullptr, nullptr);
    EXPECT_TRUE(c.crowd.adjustMoveTarget(idx, c.PolyAt(moved), moved));
    c.crowd.update(0.05f, nullptr, nullptr);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    EXPECT_EQ(ag->requestPending, 0);
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[0], 17.5f);
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[2], 6.0f);
}

TEST(NavCrowdMoveRequest, SetAgentPathTrimsPolygonsBehindAndFallsBackToIdle)
{
    UpdateFixture c(HoledGridDescription(3, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    // A row of squares along z = 5: x = 1, 3, ..., 29.
    std::vector<dtPolyRef> row;
    for (int i = 0; i < 15; ++i)
    {
        const float p[3] = {1.0f + 2 * i, 0, 5};
        row.push_back(c.PolyAt(p));
        ASSERT_NE(row.back(), 0u);
    }
    const float at[3] = {5, 0, 5};
    const int idx = c.crowd.addAgent(at, &WalkerParamsRef());
    ASSERT_GE(idx, 0);
    const float start[3] = {1, 0, 5}, end[3] = {29, 0, 5};
    c.crowd.setAgentPath(idx, start, end, row.data(), (int)row.size(), false);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_WALKING);
    ASSERT_EQ(ag->corridor.getPathCount(), 13);
    EXPECT_EQ(ag->corridor.getFirstPoly(), row[2]);
    EXPECT_EQ(ag->npos[0], 5.0f);
    EXPECT_GT(ag->ncorners, 0);

    // A path ahead that the agent does not stand on: laid from its start, then pulled back to the agent.
    const float ahead[3] = {21, 0, 5};
    c.crowd.setAgentPath(idx, ahead, end, &row[10], 5, false);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_WALKING);
    EXPECT_EQ(ag->corridor.getFirstPoly(), row[2]);
    EXPECT_EQ(ag->corridor.getLastPoly(), row[14]);
    EXPECT_FLOAT_EQ(ag->npos[0], 5.0f);

    // A polygon that does not resolve ahead of the agent: idle on its polygon, corridor not valid.
    std::vector<dtPolyRef> broken(row.begin(), row.end());
    broken[6] = 0x7fffffffu;
    c.crowd.setAgentPath(idx, start, end, broken.data(), (int)broken.size(), false);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_IDLE);
    EXPECT_FALSE(ag->corridor.IsPathValid());
    EXPECT_EQ(ag->corridor.getPathCount(), 1);
    EXPECT_EQ(ag->corridor.getFirstPoly(), row[2]);
    c.crowd.setAgentPath(idx, end, end, row.data(), 0, false);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_IDLE);

    // A layer the agent may not walk ahead of it.
    dtCrowdAgentParams limited = WalkerParamsRef();
    c.crowd.setAgentPath(idx, start, end, row.data(), (int)row.size(), false);
    limited.walkableMask = 2;
    c.crowd.updateAgentParameters(idx, &limited);
    c.crowd.update(0.05f, nullptr, nullptr);
    EXPECT_FALSE(ag->corridor.IsPathValid());
}
} // namespace

namespace
{
// A crowd whose own update runs no search iterations: the test drives the path queue itself, so the
// corridor can change while a search is in flight.
struct DrivenFixture
{
    NavQueryFixture f;
    dtCrowd crowd;
    bool initialized = false;
    explicit DrivenFixture(const std::string& description) : f(MakeQueryFixture(description))
    {
        if (f.mesh)
            initialized = crowd.init(4, 0.5f, f.mesh.get(), 0);
    }
    dtPolyRef PolyAt(float x, float z) const
    {
        const float p[3] = {x, 0, z};
        const float ext[3] = {0.01f, 1.0f, 0.01f};
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        dtPolyRef ref = 0;
        float nearest[3];
        f.query->findNearestPoly(p, ext, &filter, &ref, nearest);
        return ref;
    }
    // One visit finishes the search; a finished result is dropped when left unread for three visits.
    void RunSearches() { crowd.getPathQueue()->update(100000); }
};

TEST(NavCrowdMoveRequest, ASpliceKeepsTheWalkedPolygonsAndCutsTheResultAt256)
{
    // 10 tiles of 10 x 10 one-metre squares: a straight row of 100 squares along z = 0.5.
    DrivenFixture c(HoledGridDescription(10, 1, 10, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {0.5f, 0, 0.5f}, target[3] = {99.5f, 0, 0.5f};
    const int idx = c.crowd.addAgent(from, &WalkerParamsRef());
    ASSERT_TRUE(c.crowd.requestMoveTarget(idx, c.PolyAt(99.5f, 0.5f), target));
    c.crowd.updateMoveRequest(0);
    dtCrowdAgent* ag = c.crowd.getAgent(idx);
    ASSERT_EQ(ag->corridor.getPathCount(), 1);
    const dtPolyRef stood = ag->corridor.getFirstPoly();
    c.RunSearches();
    // Meanwhile 199 polygons were crossed before the one the agent stood on.
    std::vector<dtPolyRef> walked;
    for (int i = 0; i < 199; ++i)
        walked.push_back(c.PolyAt(0.5f + (i % 50), 5.5f));
    walked.push_back(stood);
    ag->corridor.setCorridor(from, walked.data(), (int)walked.size(), false);
    c.crowd.updateMoveRequest(0);
    EXPECT_EQ(ag->requestPending, 0);
    ASSERT_EQ(ag->corridor.getPathCount(), 256);
    for (int i = 0; i < 199; ++i)
        ASSERT_EQ(ag->corridor.getPath()[i], walked[i]) << i;
    // Then the first 57 of the 100 found: squares 0 .. 56 of the row.
    for (int i = 0; i < 57; ++i)
        ASSERT_EQ(ag->corridor.getPath()[199 + i], c.PolyAt(0.5f + i, 0.5f)) << i;
    // The end was cut: the target is the nearest point of the last kept square.
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[0], 57.0f);
}

TEST(NavCrowdMoveRequest, AResultNotJoiningTheCorridorIsDropped)
{
    DrivenFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {1, 0, 1}, target[3] = {19, 0, 9};
    const int idx = c.crowd.addAgent(from, &WalkerParamsRef());
    ASSERT_TRUE(c.crowd.requestMoveTarget(idx, c.PolyAt(19, 9), target));
    c.crowd.updateMoveRequest(0);
    c.RunSearches();
    dtCrowdAgent* ag = c.crowd.getAgent(idx);
    const dtPolyRef elsewhere = c.PolyAt(7, 7);
    ag->corridor.setCorridor(from, &elsewhere, 1, false);
    c.crowd.updateMoveRequest(0);
    EXPECT_EQ(ag->requestPending, 0);
    EXPECT_EQ(ag->corridor.getPathCount(), 1);
    EXPECT_EQ(ag->corridor.getFirstPoly(), elsewhere);
}

TEST(NavCrowdMoveRequest, AnAdjustmentDuringTheSearchReachesTheDeliveredPath)
{
    DrivenFixture c(HoledGridDescription(2, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float from[3] = {1, 0, 5}, target[3] = {15, 0, 5}, adjusted[3] = {17.5f, 0, 5.5f};
    const int idx = c.crowd.addAgent(from, &WalkerParamsRef());
    ASSERT_TRUE(c.crowd.requestMoveTarget(idx, c.PolyAt(15, 5), target));
    c.crowd.updateMoveRequest(0);
    ASSERT_TRUE(c.crowd.adjustMoveTarget(idx, c.PolyAt(17.5f, 5.5f), adjusted));
    c.crowd.updateMoveRequest(0);
    c.RunSearches();
    c.crowd.updateMoveRequest(0);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    EXPECT_EQ(ag->requestPending, 0);
    EXPECT_EQ(ag->corridor.getLastPoly(), c.PolyAt(17.5f, 5.5f));
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[0], 17.5f);
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[2], 5.5f);
}
} // namespace

namespace
{
// One tile of 2 m squares with one off-mesh link along z = 5 from `start` to `end`.
std::string LinkFixture(float sx, float ex, float ey)
{
    std::string d = HoledGridDescription(1, 1, 5, 1, 0.0f, 0);
    std::ostringstream link;
    link << "\"offmesh\": [{\"start\": [" << sx << ", 0, 5], \"end\": [" << ex << ", " << ey
         << ", 5], \"rad\": 0.5, \"bidir\": 1}]";
    const std::string anchor = "\"offmesh\": []", polys = "\"maxPolys\": 25";
    const size_t at = d.find(anchor);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        d.replace(at, anchor.size(), link.str());
    const size_t max = d.find(polys);
    EXPECT_NE(max, std::string::npos);
    if (max != std::string::npos)
        d.replace(max, polys.size(), "\"maxPolys\": 32");
    return d;
}

dtPolyRef TheLink(const dtNavMesh& mesh)
{
    const std::vector<dtPolyRef> ground = AllPolys(mesh, true);
    for (dtPolyRef ref : AllPolys(mesh, false))
        if (std::find(ground.begin(), ground.end(), ref) == ground.end())
            return ref;
    return 0;
}

struct LinkWalk
{
    UpdateFixture c;
    dtPolyRef link = 0;
    int idx = -1;
    LinkWalk(float sx, float ex, float ey) : c(LinkFixture(sx, ex, ey))
    {
        if (!c.initialized)
            return;
        link = TheLink(*c.f.mesh);
        const dtCrowdAgentParams params = WalkerParams(DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK);
        const float from[3] = {1, 0, 5};
        idx = c.crowd.addAgent(from, &params);
        const float p1[3] = {sx, 0, 5}, p2[3] = {ex, 0, 5};
        const dtPolyRef path[4] = {c.PolyAt(from), c.PolyAt(p1), link, c.PolyAt(p2)};
        const float end[3] = {ex, 0, 5};
        c.crowd.setAgentPath(idx, from, end, path, 4, false);
    }
};

TEST(NavCrowdLinks, TraversalRunsAtTwiceTheSpeedAfterABlendedEntry)
{
    LinkWalk w(3, 9, 0);
    ASSERT_TRUE(w.c.initialized);
    ASSERT_NE(w.link, 0u);
    ASSERT_EQ(w.c.crowd.getAgent(w.idx)->state, DT_CROWDAGENT_STATE_WALKING);
    const float dt = 1.0f / 60.0f;
    const dtCrowdAgent* ag = w.c.crowd.getAgent(w.idx);
    const dtCrowdLinkTraversal* anim = w.c.crowd.getAgentAnimation(w.idx);
    int step = 0;
    while (ag->state != DT_CROWDAGENT_STATE_OFFMESH && step++ < 300)
        w.c.crowd.update(dt, nullptr, nullptr);
    ASSERT_EQ(ag->state, DT_CROWDAGENT_STATE_OFFMESH);
    EXPECT_LT(std::hypot(anim->initPos[0] - 3.0f, anim->initPos[2] - 5.0f), 2.25f * 0.5f);
    EXPECT_NEAR(anim->tmax, 6.0f, 1e-4f);
    const float speed = 2 * 3.5f, ta = std::min(2.25f * 0.5f, 0.15f * 6.0f);
    const float init[3] = {anim->initPos[0], anim->initPos[1], anim->initPos[2]};
    // The entering update already made the first step along the link.
    int k = 1;
    while (ag->state == DT_CROWDAGENT_STATE_OFFMESH && k < 100)
    {
        const float before = ag->npos[0];
        w.c.crowd.update(dt, nullptr, nullptr);
        ++k;
        if (ag->state != DT_CROWDAGENT_STATE_OFFMESH)
            break;
        const float t = k * speed * dt;
        const float x = t < ta ? init[0] + (3.0f - init[0]) * t / ta : 3.0f + 6.0f * (t - ta) / (6.0f - ta);
        EXPECT_NEAR(ag->npos[0], x, 1e-3f) << k;
        EXPECT_NEAR(ag->avel[0], (ag->npos[0] - before) / dt, 1e-2f);
    }
    // Completed in the step whose progress first passes the length.
    EXPECT_EQ(k, (int)std::floor(6.0f / (speed * dt)) + 1);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_WALKING);
    EXPECT_TRUE(w.c.f.mesh->canOccupyOffMeshLink(w.link));
    EXPECT_LE(ag->npos[0], 10.0f);
}

TEST(NavCrowdLinks, AnOccupiedLinkMakesTheAgentWaitNearItsStart)
{
    LinkWalk w(3, 9, 0);
    ASSERT_TRUE(w.c.initialized);
    ASSERT_NE(w.link, 0u);
    w.c.f.mesh->occupyOffMeshLink(w.link, true);
    const dtCrowdAgent* ag = w.c.crowd.getAgent(w.idx);
    for (int step = 0; step < 300; ++step)
        w.c.crowd.update(1.0f / 60.0f, nullptr, nullptr);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_WAITING_OFFMESH);
    EXPECT_EQ(ag->desiredSpeed, 0.0f);
    EXPECT_LT(std::hypot(ag->npos[0] - 3.0f, ag->npos[2] - 5.0f), 2.25f * 0.5f);
    w.c.f.mesh->occupyOffMeshLink(w.link, false);
    w.c.crowd.update(1.0f / 60.0f, nullptr, nullptr);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_OFFMESH);
    EXPECT_FALSE(w.c.f.mesh->canOccupyOffMeshLink(w.link));
}

// A link without horizontal length (straight up to a ledge) puts the agent at its end point instead of
// dividing by zero.
TEST(NavCrowdLinks, ALinkOfNoHorizontalLengthEndsAtItsEndPoint)
{
    LinkWalk w(3, 3, 0.3f);
    ASSERT_TRUE(w.c.initialized);
    ASSERT_NE(w.link, 0u);
    const dtCrowdAgent* ag = w.c.crowd.getAgent(w.idx);
    bool traversed = false;
    for (int step = 0; step < 300; ++step)
    {
        w.c.crowd.update(1.0f / 60.0f, nullptr, nullptr);
        // Entered and completed within one update: the link leaves the corridor.
        const dtPolyRef* path = ag->corridor.getPath();
        traversed = traversed ||
                    std::find(path, path + ag->corridor.getPathCount(), w.link) == path + ag->corridor.getPathCount();
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_TRUE(std::isfinite(ag->npos[k])) << step;
            ASSERT_TRUE(std::isfinite(ag->avel[k])) << step;
        }
    }
    EXPECT_TRUE(traversed);
    EXPECT_NE(ag->state, DT_CROWDAGENT_STATE_OFFMESH);
}
} // namespace

namespace
{
struct RecordingContext : dtContext
{
    std::vector<int> events; // +label on start, -label on stop
    void doStartTimer(dtTimerLabel label) override { events.push_back((int)label); }
    void doStopTimer(dtTimerLabel label) override { events.push_back(-(int)label); }
};

TEST(NavCrowdUpdate, PhasesAreTimedInOrderAndEachAgentsSamplingSeparately)
{
    UpdateFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const float a[3] = {1, 0, 1}, b[3] = {9, 0, 9};
    c.Walker(a, b, WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE));
    c.Walker(b, a, WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE));
    RecordingContext ctx;
    c.crowd.update(0.1f, nullptr, &ctx);
    const std::vector<int> expected = {6, -6, 3, 4, -4, 5, -5, -3, 7, -7, 1, 2, -2, 2, -2, -1, 8, -8, 7, -7};
    EXPECT_EQ(ctx.events, expected);
    // A context with its timer switch off is not called.
    RecordingContext off;
    off.enableTimer(false);
    c.crowd.update(0.1f, nullptr, &off);
    EXPECT_TRUE(off.events.empty());
}

TEST(NavCrowdUpdate, OneTopologyOptimisationPerUpdateForTheOldestTimer)
{
    UpdateFixture c(HoledGridDescription(3, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    std::vector<dtPolyRef> row;
    for (int i = 0; i < 15; ++i)
    {
        const float p[3] = {1.0f + 2 * i, 0, 5};
        row.push_back(c.PolyAt(p));
    }
    const dtCrowdAgentParams params = WalkerParams(DT_CROWD_OPTIMIZE_TOPO);
    const float p0[3] = {1, 0, 5}, p1[3] = {1, 0, 5}, end[3] = {29, 0, 5};
    const int i0 = c.crowd.addAgent(p0, &params);
    const int i1 = c.crowd.addAgent(p1, &params);
    c.crowd.setAgentPath(i0, p0, end, row.data(), (int)row.size(), false);
    c.crowd.setAgentPath(i1, p1, end, row.data(), (int)row.size(), false);
    c.crowd.getAgent(i0)->topologyOptTime = 0.3f;
    c.crowd.getAgent(i1)->topologyOptTime = 0.4f;
    c.crowd.update(0.2f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c.crowd.getAgent(i0)->topologyOptTime, 0.5f);
    EXPECT_FLOAT_EQ(c.crowd.getAgent(i1)->topologyOptTime, 0.0f);
    c.crowd.update(0.2f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c.crowd.getAgent(i0)->topologyOptTime, 0.0f);
    EXPECT_FLOAT_EQ(c.crowd.getAgent(i1)->topologyOptTime, 0.2f);
}
} // namespace

namespace
{
// One tile of 5 x 5 squares of 2 m whose middle column (x 4 to 6) is of layer flags 2.
std::string WalledFixture()
{
    std::string d = HoledGridDescription(1, 1, 5, 1, 0.0f, 0);
    const std::string flag = "\"flags\": 1";
    size_t at = 0;
    for (int i = 0; (at = d.find(flag, at)) != std::string::npos; ++i, at += flag.size())
        if (i % 5 == 2)
            d[at + flag.size() - 1] = '2';
    return d;
}

TEST(NavCrowdMoveRequest, APartialResultEndsAtTheNearestPointOfItsLastPolygon)
{
    UpdateFixture c(WalledFixture());
    ASSERT_TRUE(c.initialized);
    dtCrowdAgentParams params = WalkerParams(0);
    params.walkableMask = 1;
    const float from[3] = {1, 0, 5}, target[3] = {9, 0, 5};
    const int idx = c.crowd.addAgent(from, &params);
    ASSERT_GE(idx, 0);
    ASSERT_TRUE(c.crowd.requestMoveTarget(idx, c.PolyAt(target), target));
    c.crowd.update(0.05f, nullptr, nullptr);
    const dtCrowdAgent* ag = c.crowd.getAgent(idx);
    EXPECT_EQ(ag->requestPending, 0);
    EXPECT_TRUE(ag->corridor.IsPathValid());
    EXPECT_TRUE(ag->corridor.IsPathPartial());
    EXPECT_NE(ag->corridor.getLastPoly(), c.PolyAt(target));
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[0], 4.0f);
    EXPECT_FLOAT_EQ(ag->corridor.getTarget()[2], 5.0f);
}
} // namespace

namespace
{
// The obstacle lives in slot 2 with slots 0 and 1 free again: an overlapping agent is pushed out of it
// and a walker goes round it.
TEST(NavCrowdUpdate, AnObstacleInALaterSlotIsAvoidedAndPushedOutOf)
{
    UpdateFixture c(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(c.initialized);
    const int o0 = c.crowd.AddObstacle(), o1 = c.crowd.AddObstacle(), o2 = c.crowd.AddObstacle();
    ASSERT_EQ(o2, 2);
    c.crowd.RemoveObstacle(o0);
    c.crowd.RemoveObstacle(o1);
    const float centre[3] = {5, 0, 5}, size[2] = {0.5f, 2.0f};
    c.crowd.SetObstaclePosition(o2, centre);
    c.crowd.SetObstacleDimensions(o2, size);
    const dtCrowdAgentParams params = WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE);
    const float inside[3] = {5.2f, 0, 5};
    const int pushed = c.crowd.addAgent(inside, &params);
    const float from[3] = {1, 0, 5.1f}, to[3] = {9, 0, 5.1f};
    c.crowd.update(0.05f, nullptr, nullptr);
    EXPECT_GE(Dist2D(c.crowd.getAgent(pushed)->npos, centre), 1.0f - 0.01f);
    c.crowd.removeAgent(pushed);

    const int walker = c.Walker(from, to, WalkerParams(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING));
    float closest = 1e9f;
    for (int step = 0; step < 300; ++step)
    {
        c.crowd.update(1.0f / 30.0f, nullptr, nullptr);
        closest = std::min(closest, Dist2D(c.crowd.getAgent(walker)->npos, centre));
    }
    EXPECT_GE(closest, 1.0f - 0.01f);
    EXPECT_LT(Dist2D(c.crowd.getAgent(walker)->npos, to), 0.3f);
}
} // namespace

namespace
{
TEST(NavCrowdLinks, ADeactivatedLinkIsRefusedByHandedInPathsAndInvalidatesCorridors)
{
    LinkWalk w(3, 9, 0);
    ASSERT_TRUE(w.c.initialized);
    ASSERT_NE(w.link, 0u);
    const dtCrowdAgent* ag = w.c.crowd.getAgent(w.idx);
    ASSERT_EQ(ag->state, DT_CROWDAGENT_STATE_WALKING);
    // Deactivated ahead of the agent: the corridor's valid bit goes within one update.
    ASSERT_TRUE(dtStatusSucceed(w.c.f.mesh->activateOffMeshLink(w.link, false)));
    w.c.crowd.update(1.0f / 60.0f, nullptr, nullptr);
    EXPECT_FALSE(ag->corridor.IsPathValid());
    // The same path handed in again is refused.
    const float from[3] = {1, 0, 5}, p1[3] = {3, 0, 5}, p2[3] = {9, 0, 5};
    const dtPolyRef path[4] = {w.c.PolyAt(from), w.c.PolyAt(p1), w.link, w.c.PolyAt(p2)};
    w.c.crowd.setAgentPath(w.idx, from, p2, path, 4, false);
    EXPECT_EQ(ag->state, DT_CROWDAGENT_STATE_IDLE);
    EXPECT_FALSE(ag->corridor.IsPathValid());
    EXPECT_EQ(ag->corridor.getPathCount(), 1);
}
} // namespace

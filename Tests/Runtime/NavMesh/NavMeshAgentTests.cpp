// The navigation manager and the agent on baked grid fixtures: the agent's stored layout against
// hand-made bytes, the guard messages, joining the crowd (play, mesh, distance), walking to a
// destination, stopping, the registry, layer costs, re-installing meshes, the avoidance presets, the
// transform written back (an agent under another agent follows its parent) and a frame without time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavMesh/NavigationSceneSupport.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kNavigationModule}, EngineTestEnvironment::kWithMessageHandlers));

const float kInf = std::numeric_limits<float>::infinity();

std::string Guard(const char* operation)
{
    return std::string("\"") + operation + "\" can only be called on an active agent that has been placed on a NavMesh.";
}

float Dist2D(const Vector3f& a, const Vector3f& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class NavMeshAgentTest : public NavigationSceneTest
{
};
} // namespace

TEST_F(NavMeshAgentTest, StoredLayoutInDiskOrder)
{
    for (bool big : {false, true})
    {
        ByteTable t;
        t.big = big;
        // Behaviour: the game object reference (file ID, path ID) and the enabled byte, aligned.
        t.At(8, 1, 1);
        t.F32(12, 0.75F).F32(16, 5.0F).F32(20, 9.0F).At(24, 40, 4).F32(28, 180.0F).F32(32, 0.25F);
        t.At(36, 0, 1).At(37, 1, 1).At(38, 0, 1);
        t.F32(40, 1.5F).F32(44, 0.1F).At(48, 0xFFFFFFF5U, 4).At(52, 3, 4);
        t.Size(56);
        NavMeshAgent& agent = MakeNavObject<NavMeshAgent>(made);
        ASSERT_TRUE(ReadAllObjectBytes(agent, t.out, big));
        EXPECT_EQ(agent.GetRadius(), 0.75F);
        EXPECT_EQ(agent.GetSpeed(), 5.0F);
        EXPECT_EQ(agent.GetAcceleration(), 9.0F);
        EXPECT_EQ(agent.GetAvoidancePriority(), 40);
        EXPECT_EQ(agent.GetAngularSpeed(), 180.0F);
        EXPECT_EQ(agent.GetStoppingDistance(), 0.25F);
        EXPECT_FALSE(agent.GetAutoTraverseOffMeshLink());
        EXPECT_TRUE(agent.GetAutoBraking());
        EXPECT_FALSE(agent.GetAutoRepath());
        EXPECT_EQ(agent.GetHeight(), 1.5F);
        EXPECT_EQ(agent.GetBaseOffset(), 0.1F);
        EXPECT_EQ(agent.GetWalkableMask(), 0xFFFFFFF5U);
        EXPECT_EQ(agent.GetObstacleAvoidanceType(), 3);
        if (!big)
        {
            EXPECT_EQ(WriteObjectBytes(agent), t.out);
        }
    }
}

TEST_F(NavMeshAgentTest, OutsideTheCrowdEveryGuardedOperationLogsOnceAndAnswersNeutrally)
{
    NavMeshAgent& agent = AddAgent(Vector3f(1, 0, 1));
    ASSERT_EQ(agent.GetAgentHandle(), -1);
    ASSERT_EQ(agent.GetManagerHandle(), 0);
    NavMeshHit hit;
    NavMeshPath path;
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"SetDestination", [&] { EXPECT_FALSE(agent.SetDestination(Vector3f(2, 0, 2))); }},
        {"ResetPath", [&] { agent.ResetPath(); }},
        {"SetPath", [&] { EXPECT_FALSE(agent.SetPath(path)); }},
        {"Stop", [&] { agent.Stop(true); }},
        {"Resume", [&] { agent.Resume(); }},
        {"Move", [&] { agent.Move(Vector3f(1, 0, 0)); }},
        {"GetRemainingDistance", [&] { EXPECT_EQ(agent.GetRemainingDistance(), kInf); }},
        {"CompleteOffMeshLink", [&] { agent.CompleteOffMeshLink(); }},
        {"SetLayerCost", [&] { agent.SetLayerCost(3, 2.0F); }},
        {"GetLayerCost", [&] { EXPECT_EQ(agent.GetLayerCost(3), 0.0F); }},
        {"SamplePathPosition", [&] { EXPECT_FALSE(agent.SamplePathPosition(1, 5.0F, hit)); }},
        {"Raycast", [&] { EXPECT_FALSE(agent.Raycast(Vector3f(5, 0, 5), hit)); }},
        {"DistanceToEdge", [&] { EXPECT_FALSE(agent.DistanceToEdge(hit)); }},
        {"CalculatePolygonPath", [&] { EXPECT_FALSE(agent.CalculatePolygonPath(Vector3f(5, 0, 5), path)); }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.call();
        EXPECT_EQ(log.Messages().size(), 1U) << c.name;
        EXPECT_EQ(log.Count(Guard(c.name)), 1) << c.name;
    }
    // The unguarded reads answer neutral values without a word.
    LogCapture log;
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_FALSE(agent.IsPathStale());
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    EXPECT_EQ(agent.GetPathStatus(), 2);
    EXPECT_EQ(agent.GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(agent.GetNextPosition(), Vector3f(1, 0, 1));
    EXPECT_EQ(agent.GetNextCorner(), Vector3f(1, 0, 1));
    // The corridor's end is missing: the transform's position stands in for it.
    EXPECT_EQ(agent.GetEndPositionOfCurrentPath(), Vector3f(1, 0, 1));
    agent.CopyPath(path);
    EXPECT_EQ(path.GetStatus(), 2);
    EXPECT_EQ(path.GetPolygonCount(), 0);
    OffMeshLinkData data;
    data.m_Valid = 7;
    EXPECT_FALSE(agent.GetNextOffMeshLinkData(data));
    EXPECT_EQ(data.m_Valid, 0);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(NavMeshAgentTest, JoiningNeedsPlayAMeshAndAPointNearIt)
{
    // Before a mesh: registered, warned, out of the crowd; frames do nothing.
    {
        LogCapture log;
        NavMeshAgent& early = AddAgent(Vector3f(5, 0, 5));
        EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1);
        EXPECT_EQ(early.GetAgentHandle(), -1);
        Frames(3);
        EXPECT_EQ(early.GetAgentHandle(), -1);
    }
    // Outside play: registered, silent, never in the crowd, not even when a mesh comes.
    SetIsWorldPlaying(false);
    NavMeshAgent& idle = AddAgent(Vector3f(5, 0, 5));
    EXPECT_EQ(idle.GetManagerHandle(), 1);
    LoadMesh(GridFixtureDescription(2, 1, 2, false));
    EXPECT_EQ(idle.GetAgentHandle(), -1);
    SetIsWorldPlaying(true);
    // The mesh installed while playing adds the registered agents.
    LoadMesh(GridFixtureDescription(2, 1, 2, false));
    EXPECT_NE(idle.GetAgentHandle(), -1);
    EXPECT_NE(GetNavMeshManager().GetAgent(0)->GetAgentHandle(), -1);
    EXPECT_EQ(idle.GetRequestedDestination(), Vector3f(5, 0, 5));

    // Warp off the mesh: out, warned, the transform at the new point.
    LogCapture log;
    EXPECT_FALSE(idle.Warp(Vector3f(60, 0, 60)));
    EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1);
    EXPECT_EQ(idle.GetTransform().GetPosition(), Vector3f(60, 0, 60));
    EXPECT_TRUE(idle.Warp(Vector3f(15, 0, 5)));
}

TEST_F(NavMeshAgentTest, RegistryRemovalMovesTheLastAgent)
{
    NavMeshAgent& a = AddAgent(Vector3f(1, 0, 1));
    NavMeshAgent& b = AddAgent(Vector3f(2, 0, 1));
    NavMeshAgent& c = AddAgent(Vector3f(3, 0, 1));
    ASSERT_EQ(c.GetManagerHandle(), 2);
    a.SetEnabled(false);
    EXPECT_EQ(a.GetManagerHandle(), -1);
    EXPECT_EQ(c.GetManagerHandle(), 0);
    EXPECT_EQ(GetNavMeshManager().GetAgent(0), &c);
    EXPECT_EQ(b.GetManagerHandle(), 1);
    EXPECT_EQ(GetNavMeshManager().GetAgentCount(), 2);
}

TEST_F(NavMeshAgentTest, WalksToItsDestinationAndTheTransformFollows)
{
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 7));
    ASSERT_NE(agent.GetAgentHandle(), -1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(27, 0, 7)));
    EXPECT_TRUE(agent.PathPending());
    // While the search is pending the destination is the new one.
    EXPECT_EQ(agent.GetDestination(), Vector3f(27, 0, 7));
    Frames(1);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.GetPathStatus(), 0);
    Frames(1000);
    const Vector3f at = agent.GetTransform().GetPosition();
    EXPECT_LT(Dist2D(at, Vector3f(27, 0, 7)), 0.05F);
    EXPECT_LT(agent.GetRemainingDistance(), 0.05F);
    // Stopping distance 0 never stops at the goal (the test is strict).
    EXPECT_FALSE(agent.GetStoppedAtGoal());
    // Heading towards +x: yaw pi/2.
    EXPECT_NEAR(agent.GetYaw(), 1.5707964F, 0.05F);

    // A destination in the current target's polygon only moves the end, with the next update.
    ASSERT_TRUE(agent.SetDestination(Vector3f(28, 0, 8)));
    EXPECT_EQ(agent.GetTargetPolyRef(), GetNavMeshManager().GetCrowdSystem()->getAgent(agent.GetAgentHandle())->corridor.getLastPoly());
    Frames(1);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_NEAR(agent.GetEndPositionOfCurrentPath().x, 28.0F, 1e-4F);

    // With a stopping distance the agent stops at the goal, keeping its path.
    agent.SetStoppingDistance(3.0F);
    ASSERT_TRUE(agent.SetDestination(Vector3f(12, 0, 5)));
    Frames(1000);
    EXPECT_TRUE(agent.GetStoppedAtGoal());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_LT(agent.GetRemainingDistance(), 3.0F);
    EXPECT_GT(agent.GetRemainingDistance(), 2.0F);

    // ResetPath: no target, a valid corridor on the current polygon.
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.GetPathStatus(), 0);
}

TEST_F(NavMeshAgentTest, StopFreezesTheTransformAndResumeSnapsTheCrowdAgentBack)
{
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(27, 0, 5)));
    Frames(50);
    agent.Stop(true);
    EXPECT_FALSE(agent.GetUpdatePosition());
    const Vector3f frozen = agent.GetTransform().GetPosition();
    Frames(30);
    EXPECT_EQ(agent.GetTransform().GetPosition(), frozen);
    const dtCrowdAgent* crowdAgent = GetNavMeshManager().GetCrowdSystem()->getAgent(agent.GetAgentHandle());
    EXPECT_EQ(crowdAgent->stopped, 1);
    agent.Resume();
    EXPECT_TRUE(agent.GetUpdatePosition());
    EXPECT_EQ(Vector3f(crowdAgent->npos), frozen);
    Frames(30);
    EXPECT_EQ(crowdAgent->stopped, 0);
    EXPECT_GT(agent.GetTransform().GetPosition().x, frozen.x + 0.5F);
}

TEST_F(NavMeshAgentTest, AFrameWithoutTimeLeavesEverythingUntouched)
{
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(27, 0, 5)));
    Frames(20);
    const dtCrowdAgent* crowdAgent = GetNavMeshManager().GetCrowdSystem()->getAgent(agent.GetAgentHandle());
    const Vector3f position = agent.GetTransform().GetPosition();
    const Vector3f velocity(crowdAgent->vel);
    for (float dt : {0.0F, -0.02F, std::numeric_limits<float>::quiet_NaN()})
    {
        Frames(5, dt);
        EXPECT_EQ(agent.GetTransform().GetPosition(), position) << dt;
        EXPECT_EQ(Vector3f(crowdAgent->npos), position) << dt;
        EXPECT_EQ(Vector3f(crowdAgent->vel), velocity) << dt;
    }
    Frames(1);
    EXPECT_GT(agent.GetTransform().GetPosition().x, position.x);
}

TEST_F(NavMeshAgentTest, ScaleSizesTheCrowdAgent)
{
    LoadMesh(GridFixtureDescription(2, 1, 2, false));
    Nerin::GameObject& go = MakeGameObject(Vector3f(5, 0, 5));
    go.GetComponent<Transform>().SetLocalScale(Vector3f(2, 1, 3));
    NavMeshAgent& agent = AddAgent(go);
    agent.SetRadius(0.4F);
    const dtCrowdAgent* crowdAgent = GetNavMeshManager().GetCrowdSystem()->getAgent(agent.GetAgentHandle());
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 1.2F);
    EXPECT_FLOAT_EQ(crowdAgent->params.height, 2.0F);
    EXPECT_EQ(crowdAgent->params.updateFlags, 0x1C | 2 | 0x20 | 0x40);
    EXPECT_EQ(crowdAgent->params.priority, 49);
    // A scale change reaches the crowd through the transform message.
    go.GetComponent<Transform>().SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 0.4F);
    EXPECT_FLOAT_EQ(crowdAgent->params.height, 4.0F);
    agent.SetObstacleAvoidanceType(0);
    agent.SetAutoBraking(false);
    EXPECT_EQ(crowdAgent->params.updateFlags, 0x1C | 0x20);
}

TEST_F(NavMeshAgentTest, ManagerSpreadsCostsReinstallsMeshesAndSetsThePresets)
{
    LoadMesh(GridFixtureDescription(2, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(5, 0, 5));
    dtCrowd* crowd = GetNavMeshManager().GetCrowdSystem();
    ASSERT_NE(crowd, nullptr);
    // Every slot, used or not.
    GetNavMeshManager().UpdateAllNavMeshAgentCosts(5, 7.0F);
    for (int i = 0; i < crowd->getAgentCapacity(); ++i)
        EXPECT_EQ(crowd->getFilterForAgent(crowd->getAgent(i))->getAreaCost(5), 7.0F) << i;
    EXPECT_EQ(agent.GetLayerCost(5), 7.0F);
    agent.SetLayerCost(6, 3.0F);
    EXPECT_EQ(agent.GetLayerCost(6), 3.0F);
    {
        LogCapture log;
        agent.SetLayerCost(32, 1.0F);
        EXPECT_EQ(agent.GetLayerCost(32), 0.0F);
        EXPECT_EQ(log.Count("Index out of bounds"), 2);
    }

    const dtObstacleAvoidanceParams base = *crowd->getObstacleAvoidanceParams(0);
    const int expected[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int set = 1; set <= 4; ++set)
    {
        const dtObstacleAvoidanceParams* p = crowd->getObstacleAvoidanceParams(set);
        EXPECT_EQ(p->adaptiveDivs, expected[set - 1][0]) << set;
        EXPECT_EQ(p->adaptiveRings, expected[set - 1][1]) << set;
        EXPECT_EQ(p->adaptiveDepth, expected[set - 1][2]) << set;
        EXPECT_EQ(p->velBias, base.velBias);
        EXPECT_EQ(p->horizTime, base.horizTime);
    }

    // Another mesh: the agent joins again, with the global costs back.
    NavMesh& second = LoadMesh(GridFixtureDescription(3, 1, 2, false));
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), second.GetInternalNavMesh());
    ASSERT_NE(agent.GetAgentHandle(), -1);
    EXPECT_EQ(agent.GetLayerCost(6), 1.0F);
    // Dropping the current mesh takes every agent out.
    GetNavMeshManager().CleanupMeshDependencies(second.GetInternalNavMesh());
    EXPECT_EQ(agent.GetAgentHandle(), -1);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMeshQuery(), nullptr);
    Frames(2);
}

TEST_F(NavMeshAgentTest, AnAgentUnderAnotherAgentFollowsItsParent)
{
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshAgent& parent = AddAgent(Vector3f(2, 0, 2));
    Nerin::GameObject& childObject = MakeGameObject(Vector3f(2, 0, 7));
    childObject.GetComponent<Transform>().SetParent(&parent.GetTransform());
    NavMeshAgent& child = AddAgent(childObject);
    child.SetUpdateRotation(false);
    parent.SetUpdateRotation(false);
    ASSERT_NE(child.GetAgentHandle(), -1);
    ASSERT_TRUE(parent.SetDestination(Vector3f(20, 0, 2)));
    Frames(300);
    const Vector3f p = parent.GetTransform().GetPosition();
    const Vector3f c = child.GetTransform().GetPosition();
    EXPECT_GT(p.x, 15.0F);
    // The child kept its offset: its parent's moves reached it while the parent wrote its transform.
    EXPECT_NEAR(c.x - p.x, 0.0F, 0.3F);
    EXPECT_NEAR(c.z - p.z, 5.0F, 0.3F);
}

TEST_F(NavMeshAgentTest, APartialPathIsPlannedAgainOnlyWhenStaleAtItsEnd)
{
    // Two tiles with a gap between them: a destination on the second gives a partial path on the first.
    const std::string description = GapFixtureDescription();
    NavMesh& asset = LoadMesh(description);
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(25, 0, 5)));
    Frames(600);
    EXPECT_EQ(agent.GetPathStatus(), 1);
    EXPECT_FALSE(agent.PathPending());
    // Fresh: no new search however long the agent stands at the end.
    Frames(5);
    EXPECT_FALSE(agent.PathPending());
    // The mesh changes: the stale partial path is planned again once, from where the agent stands.
    asset.GetInternalNavMesh()->advanceChangeStamp();
    Frames(1);
    EXPECT_TRUE(agent.PathPending());
    Frames(2);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_FALSE(agent.IsPathStale());
    EXPECT_EQ(agent.GetPathStatus(), 1);
}

// What scripts reach of navigation, on baked fixtures in a playing scene: the height source over detail
// surfaces and terrains, obstacles in the crowd (sizes, moves, the purge), off-mesh link components and
// their stored layout against hand-made bytes, the agent's read side, and the navigation mesh's script
// queries and paths, the mesh export checked with shapely (nav_triangulation_oracle.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavMesh/NavigationSceneSupport.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const float kNoPoint = std::numeric_limits<float>::infinity();

// Terrains as planes: each terrain data object answers a fixed height inside x in [0, 20).
struct PlaneTerrains : ITerrainManager
{
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& outHeight) override
    {
        auto it = heights.find(terrainData);
        if (it == heights.end() || position.x < 0 || position.x >= 20)
            return false;
        outHeight = terrainPosition.y + it->second;
        return true;
    }
    bool GetTerrainColliderTexcoord(const Object*, const Vector3f&, Vector2f&) override { return false; }
    std::map<const Object*, float> heights;
};

class NavigationScriptTest : public NavigationSceneTest
{
protected:
    void TearDown() override
    {
        SetITerrainManager(nullptr);
        NavigationSceneTest::TearDown();
    }
    dtPolyRef LinkRef(const NavMesh& asset, int tile = 0) const
    {
        const dtNavMesh* mesh = asset.GetInternalNavMesh();
        return mesh->getPolyRefBase(mesh->getTile(tile)) | 4;
    }
};

const dtQueryFilter kAll = dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU);

// Two tiles whose ground does not meet: only the link from (9, 0, 5) to (13, 0, 5) joins them.
std::string LinkedTilesDescription()
{
    return R"({"params": {"orig": [0, 0, 0], "tileWidth": 10, "tileHeight": 10, "maxTiles": 2, "maxPolys": 2}, "tiles": [)"
           R"({"x": 0, "y": 0, "verts": [[0, 0, 0], [0, 0, 10], [10, 0, 10], [10, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}],)"
           R"( "offmesh": [{"start": [9, 0, 5], "end": [13, 0, 5], "rad": 0.5, "bidir": 1}]},)"
           R"({"x": 1, "y": 0, "verts": [[12, 0, 0], [12, 0, 10], [20, 0, 10], [20, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}]}]})";
}
} // namespace

TEST_F(NavigationScriptTest, HeightSourceTakesTheNearerOfDetailAndTerrain)
{
    NavMesh& asset = LoadMesh(GridFixtureDescription(2, 1, 2, false));
    const dtNavMesh* mesh = asset.GetInternalNavMesh();
    const float climb = mesh->getTile(0)->header->walkableClimb;
    ASSERT_GT(climb, 0.0F);
    NavMeshLayers& a = MakeNavObject<NavMeshLayers>(made);
    NavMeshLayers& b = MakeNavObject<NavMeshLayers>(made);
    PlaneTerrains terrains;
    SetITerrainManager(&terrains);
    HeightmapData maps[2];
    maps[0].terrainData = &a;
    maps[1].terrainData = &b;
    HeightMeshQuery query;
    query.Init(asset.GetInternalNavMeshQuery(), maps, 2, climb);
    EXPECT_FLOAT_EQ(query.GetVerticalOffset(), climb * 1.05F);
    const dtPolyRef ground = mesh->getPolyRefBase(mesh->getTile(0));
    const float offset = climb * 1.05F;
    // A sample s below the detail surface (y = 0) and a terrain at 2s are equally far from it.
    const float tieSample = (-1.0F - offset) + offset;
    struct Case
    {
        float terrainA, terrainB, askedY, expected;
        bool found;
        const char* what;
    };
    // The detail surface is y = 0 over the whole tile.
    const Case cases[] = {
        {-5, -6, 0.0F, 0.0F, true, "detail nearer than both terrains"},
        {offset * 0.9F, -6, 0.0F, offset * 0.9F, true, "a terrain just under the sample beats the detail below"},
        {offset * 1.5F, -6, 0.0F, 0.0F, true, "a terrain above the sample is ignored"},
        {-3.0F, -2.5F, -2.0F - offset, -2.5F, true, "the higher of two terrains under the sample (detail far above)"},
        {2.0F * tieSample, -20, -1.0F - offset, 2.0F * tieSample, true, "equal distance: the terrain wins"},
    };
    for (const Case& c : cases)
    {
        terrains.heights[&a] = c.terrainA;
        terrains.heights[&b] = c.terrainB;
        const float pos[3] = {2.5F, c.askedY, 2.5F};
        float h = 123.0F;
        EXPECT_EQ(dtStatusSucceed(query.getHeight(ground, pos, &h)), c.found) << c.what;
        EXPECT_NEAR(h, c.expected, 1e-5F) << c.what;
    }
    // Off every surface: the point keeps its own height and the lookup fails.
    const float outside[3] = {25.0F, 3.0F, 2.5F};
    float h = 0.0F;
    EXPECT_TRUE(dtStatusFailed(query.getHeight(0, outside, &h)));
    EXPECT_EQ(h, 3.0F);
    // A deleted terrain data answers nothing; the other still counts.
    terrains.heights[&a] = -0.1F;
    terrains.heights[&b] = -0.7F;
    DestroySingleObject(&a);
    const float below[3] = {2.5F, 0.0F, 2.5F};
    const Vector3f sample(below[0], below[1] + offset, below[2]);
    EXPECT_TRUE(query.GetTerrainHeight(sample, &h));
    EXPECT_FLOAT_EQ(h, -0.7F);
    // Without the terrain service nothing answers from terrains.
    SetITerrainManager(nullptr);
    EXPECT_FALSE(query.GetTerrainHeight(sample, &h));
    EXPECT_EQ(h, sample.y);

    // The manager installs it on the crowd's query when the mesh lists terrains, and clears it otherwise.
    GetNavMeshManager().Initialize(asset.GetInternalNavMesh(), maps, 1);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMeshQuery()->getHeightQuery(), GetNavMeshManager().GetHeightMeshQuery());
    GetNavMeshManager().Initialize(asset.GetInternalNavMesh(), nullptr, 0);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMeshQuery()->getHeightQuery(), nullptr);
}

TEST_F(NavigationScriptTest, ObstacleSizesPositionsAndSurvivesAPurge)
{
    NavMesh& asset = LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    Transform& transform = obstacle.GetTransform();
    transform.SetLocalScale(Vector3f(2, 3, 1));
    dtCrowd* crowd = GetNavMeshManager().GetCrowdSystem();
    ASSERT_NE(obstacle.GetObstacleHandle(), -1);
    const dtCrowdObstacle* record = crowd->getObstacle(obstacle.GetObstacleHandle());
    EXPECT_FLOAT_EQ(record->radius, 1.0F);
    EXPECT_FLOAT_EQ(record->height, 6.0F);
    transform.SetRotation(Quaternionf(0, 0.7071068F, 0, 0.7071068F));
    EXPECT_FLOAT_EQ(record->radius, 1.0F);
    EXPECT_EQ(Vector3f(record->npos), Vector3f(5, 0, 5));
    transform.SetPosition(Vector3f(7, 0, 4));
    EXPECT_EQ(Vector3f(record->npos), Vector3f(7, 0, 4));
    obstacle.SetRadius(0.0F);
    EXPECT_EQ(obstacle.GetRadius(), 1e-5F);
    EXPECT_FLOAT_EQ(record->radius, 2e-5F);
    obstacle.SetVelocity(Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f(record->vel), Vector3f(1, 0, 0));
    obstacle.SetRadius(0.5F);

    // A purge drops the handle; the next mesh adds the obstacle again. A second obstacle enabled in
    // between cannot be addressed through the first one's old handle.
    GetNavMeshManager().CleanupMeshDependencies(asset.GetInternalNavMesh());
    EXPECT_EQ(obstacle.GetObstacleHandle(), -1);
    obstacle.SetVelocity(Vector3f(3, 0, 0));
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    crowd = GetNavMeshManager().GetCrowdSystem();
    ASSERT_NE(obstacle.GetObstacleHandle(), -1);
    NavMeshObstacle& second = AddObstacle(Vector3f(20, 0, 5));
    ASSERT_NE(second.GetObstacleHandle(), obstacle.GetObstacleHandle());
    obstacle.GetTransform().SetPosition(Vector3f(8, 0, 6));
    EXPECT_EQ(Vector3f(crowd->getObstacle(second.GetObstacleHandle())->npos), Vector3f(20, 0, 5));
    EXPECT_EQ(Vector3f(crowd->getObstacle(obstacle.GetObstacleHandle())->npos), Vector3f(8, 0, 6));
    EXPECT_FLOAT_EQ(crowd->getObstacle(obstacle.GetObstacleHandle())->radius, 1.0F);
    second.SetEnabled(false);
    EXPECT_EQ(second.GetObstacleHandle(), -1);
    EXPECT_EQ(crowd->getObstacleCount(), 1);
}

TEST_F(NavigationScriptTest, AgentsSteerAroundAMovingObstacleWithoutTouchingIt)
{
    LoadMesh(GridFixtureDescription(3, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(28, 0, 5)));
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(20, 0, 5.2F));
    const float dt = 0.02F;
    const Vector3f velocity(-1.0F, 0, 0);
    obstacle.SetVelocity(velocity);
    float closest = kNoPoint;
    for (int i = 0; i < 800; ++i)
    {
        Frames(1, dt);
        Transform& t = obstacle.GetTransform();
        t.SetPosition(t.GetPosition() + velocity * dt);
        const Vector3f a = agent.GetTransform().GetPosition(), o = t.GetPosition();
        closest = std::min(closest, std::hypot(a.x - o.x, a.z - o.z));
    }
    EXPECT_GE(closest, agent.GetRadius() + obstacle.GetRadius() - 0.01F);
    EXPECT_LT(std::hypot(agent.GetTransform().GetPosition().x - 28, agent.GetTransform().GetPosition().z - 5), 0.1F);
}

TEST_F(NavigationScriptTest, OffMeshLinkBindsSwitchesAndCosts)
{
    NavMesh& asset = LoadMesh(GridFixtureDescription(2, 1, 2, true));
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    const dtPolyRef ref = LinkRef(asset);
    // The stored form: occupied in the data, freed when the component loads and binds.
    mesh->occupyOffMeshLink(ref, true);
    OffMeshLink& link = AddLink(ref, true, -1.0F);
    unsigned short flags = 0;
    ASSERT_EQ(mesh->getOffMeshPoly4thVertFlags(ref, &flags), DT_SUCCESS);
    EXPECT_EQ(flags & 7, 1 | 4);
    EXPECT_FALSE(link.GetOccupied());
    int id = 0;
    EXPECT_EQ(mesh->getOffMeshLinkInstanceIDByRef(ref, &id), DT_SUCCESS);
    EXPECT_EQ(id, link.GetInstanceID());

    link.SetActivated(false);
    const unsigned int stamp = mesh->getChangeStamp();
    link.SetActivated(false);
    EXPECT_EQ(mesh->getChangeStamp(), stamp);
    mesh->getOffMeshPoly4thVertFlags(ref, &flags);
    EXPECT_EQ(flags & 1, 0);

    link.SetCostOverride(-5.0F);
    EXPECT_EQ(link.GetCostOverride(), -5.0F);
    const dtMeshTile* tile = mesh->getTile(0);
    EXPECT_EQ(tile->offMeshCons[0].costOverride, -1.0F);
    const unsigned int costStamp = mesh->getChangeStamp();
    link.SetCostOverride(-5.0F);
    EXPECT_EQ(mesh->getChangeStamp(), costStamp);
    link.SetCostOverride(2.5F);
    EXPECT_EQ(tile->offMeshCons[0].costOverride, 2.5F);

    // No baked polygon: nothing binds, the values are kept.
    OffMeshLink& loose = AddLink(0, true, -1.0F);
    loose.SetActivated(false);
    loose.SetCostOverride(4.0F);
    EXPECT_FALSE(loose.GetActivated());
    EXPECT_EQ(loose.GetCostOverride(), 4.0F);
    EXPECT_FALSE(loose.GetOccupied());

    // The record scripts get of a link polygon.
    OffMeshLinkData data;
    SetOffMeshLinkDataFlags(data, ref);
    EXPECT_EQ(data.m_Valid, 1);
    EXPECT_EQ(data.m_Activated, 0);
    EXPECT_EQ(data.m_InstanceID, link.GetInstanceID());
}

TEST_F(NavigationScriptTest, OffMeshLinkStoredLayout)
{
    for (bool big : {false, true})
    {
        ByteTable t;
        t.big = big;
        // Component: the game object reference; then layer, start and end references, the polygon,
        // the cost, and the two flags.
        t.At(8, 3, 4).At(28, 0x1234, 4).F32(32, 1.5F).At(36, 0, 1).At(37, 1, 1);
        t.Size(38);
        OffMeshLink& link = MakeNavObject<OffMeshLink>(made);
        ASSERT_TRUE(ReadAllObjectBytes(link, t.out, big));
        EXPECT_EQ(link.GetNavMeshLayer(), 3U);
        EXPECT_EQ(link.GetDtPolyRef(), 0x1234U);
        EXPECT_EQ(link.GetCostOverride(), 1.5F);
        EXPECT_FALSE(link.GetBiDirectional());
        EXPECT_TRUE(link.GetActivated());
        if (!big)
        {
            EXPECT_EQ(WriteObjectBytes(link), t.out);
        }
    }
    for (bool big : {false, true})
    {
        ByteTable t;
        t.big = big;
        t.At(8, 1, 1).F32(12, 0.25F).F32(16, 3.0F).Size(20);
        NavMeshObstacle& obstacle = MakeNavObject<NavMeshObstacle>(made);
        ASSERT_TRUE(ReadAllObjectBytes(obstacle, t.out, big));
        EXPECT_EQ(obstacle.GetRadius(), 0.25F);
        EXPECT_EQ(obstacle.GetHeight(), 3.0F);
        if (!big)
        {
            EXPECT_EQ(WriteObjectBytes(obstacle), t.out);
        }
    }
}

TEST_F(NavigationScriptTest, AgentReadSideAndLinks)
{
    const std::string description = LinkedTilesDescription();
    NavMesh& asset = LoadMesh(description);
    const dtNavMesh* mesh = asset.GetInternalNavMesh();
    ASSERT_NE(mesh, nullptr);
    const dtPolyRef linkRef = mesh->getPolyRefBase(mesh->getTile(0)) | 1;
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
    ASSERT_NE(agent.GetAgentHandle(), -1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    Frames(1);
    OffMeshLinkData next;
    ASSERT_TRUE(agent.GetNextOffMeshLinkData(next));
    EXPECT_EQ(next.m_Valid, 1);
    EXPECT_EQ(next.m_Activated, 1);
    EXPECT_NEAR(next.m_StartPos.x, 9.0F, 1e-4F);
    EXPECT_NEAR(next.m_EndPos.x, 13.0F, 1e-4F);
    bool sawOn = false;
    OffMeshLinkData current;
    for (int i = 0; i < 600 && !sawOn; ++i)
    {
        Frames(1);
        sawOn = agent.GetCurrentOffMeshLinkData(current);
    }
    ASSERT_TRUE(sawOn);
    EXPECT_TRUE(agent.IsOnOffMeshLink());
    EXPECT_EQ(current.m_Valid, 1);
    EXPECT_EQ(current.m_InstanceID, 0);
    // Switching the link the agent stands on goes through the mesh when no component is bound.
    agent.ActivateCurrentOffMeshLink(false);
    unsigned short flags = 0;
    mesh->getOffMeshPoly4thVertFlags(linkRef, &flags);
    EXPECT_EQ(flags & 1, 0);
    Frames(300);
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    OffMeshLinkData none;
    EXPECT_FALSE(agent.GetCurrentOffMeshLinkData(none));
    EXPECT_EQ(none.m_Valid, 0);

}

TEST_F(NavigationScriptTest, AgentSamplesAndCopiesItsPath)
{
    LoadMesh(GridFixtureDescription(2, 1, 2, false));
    NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 2));
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 8)));
    Frames(2);
    // A mask that excludes the agent's own polygon answers at once.
    NavMeshHit hit;
    EXPECT_TRUE(agent.SamplePathPosition(0, 10.0F, hit));
    EXPECT_EQ(hit.distance, 0.0F);
    EXPECT_EQ(hit.hit, 1);
    // With every layer the sample stops where the distance runs out.
    EXPECT_FALSE(agent.SamplePathPosition(0xFFFFFFFFU, 1.0F, hit));
    EXPECT_FLOAT_EQ(hit.distance, 1.0F);

    // The copied corridor, and a path handed back.
    NavMeshPath path;
    agent.CopyPath(path);
    EXPECT_GT(path.GetPolygonCount(), 0);
    EXPECT_EQ(path.GetStatus(), 0);
    EXPECT_TRUE(agent.SetPath(path));
    EXPECT_TRUE(agent.HasPath());
}

TEST_F(NavigationScriptTest, ScriptQueriesOnTheMesh)
{
    NavMesh& asset = LoadMesh(GridFixtureDescription(2, 1, 2, false));
    NavMeshHit hit;
    // A miss answers infinity.
    EXPECT_FALSE(asset.SamplePosition(Vector3f(40, 0, 40), hit, kAll, 2.0F));
    EXPECT_EQ(hit.position, Vector3f(kNoPoint, kNoPoint, kNoPoint));
    EXPECT_EQ(hit.distance, kNoPoint);
    EXPECT_EQ(hit.hit, 0);
    EXPECT_TRUE(asset.SamplePosition(Vector3f(3, 0.5F, 3), hit, kAll, 2.0F));
    EXPECT_EQ(hit.position, Vector3f(3, 0, 3));
    EXPECT_FLOAT_EQ(hit.distance, 0.5F);
    EXPECT_EQ(hit.mask, 1U);

    // A reachable target: false, the hit at the target.
    EXPECT_FALSE(asset.Raycast(Vector3f(1, 0, 1), Vector3f(15, 0, 8), hit, kAll));
    EXPECT_EQ(hit.position, Vector3f(15, 0, 8));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_FLOAT_EQ(hit.distance, std::hypot(14.0F, 7.0F));
    // Through the wall at x = 20.
    EXPECT_TRUE(asset.Raycast(Vector3f(15, 0, 5), Vector3f(25, 0, 5), hit, kAll));
    EXPECT_NEAR(hit.position.x, 20.0F, 1e-4F);
    EXPECT_NEAR(hit.distance, 5.0F, 1e-4F);
    EXPECT_EQ(hit.hit, 1);

    EXPECT_TRUE(asset.DistanceToEdge(Vector3f(3, 0, 1.5F), hit, kAll));
    EXPECT_NEAR(hit.distance, 1.5F, 1e-4F);

    // Paths: complete, partial (the target's polygon excluded), corners.
    NavMeshPath fresh;
    Vector3f corners[8];
    EXPECT_EQ(fresh.GetStatus(), 2);
    EXPECT_EQ(asset.CalculatePathCorners(fresh, corners, 8), 0);
    NavMeshPath path;
    EXPECT_GT(asset.CalculatePolygonPath(Vector3f(1, 0, 1), Vector3f(18, 0, 9), kAll, path), 0);
    EXPECT_EQ(path.GetStatus(), 0);
    EXPECT_EQ(path.GetTimeStamp(), asset.GetInternalNavMesh()->getChangeStamp());
    const int count = asset.CalculatePathCorners(path, corners, path.GetPolygonCount() + 2);
    ASSERT_GE(count, 2);
    EXPECT_EQ(corners[count - 1], Vector3f(18, 0, 9));
    EXPECT_EQ(asset.CalculatePathCorners(path, corners, 1), 0);
    path.ClearCorners();
    EXPECT_EQ(path.GetStatus(), 0);
    EXPECT_EQ(asset.CalculatePathCorners(path, corners, 8), 0);
}

TEST_F(NavigationScriptTest, PartialPathEndsOnTheNearestReachablePolygon)
{
    // Two tiles with a gap of one tile between them: nothing joins them.
    const std::string description = GapFixtureDescription();
    NavMesh& asset = LoadMesh(description);
    ASSERT_NE(asset.GetInternalNavMesh(), nullptr);
    NavMeshPath path;
    EXPECT_EQ(asset.CalculatePolygonPath(Vector3f(1, 0, 1), Vector3f(25, 0, 5), kAll, path), 1);
    EXPECT_EQ(path.GetStatus(), 1);
    EXPECT_EQ(path.GetTargetPosition(), Vector3f(25, 0, 5));
    Vector3f corners[3];
    const int count = asset.CalculatePathCorners(path, corners, 3);
    ASSERT_GE(count, 1);
    EXPECT_EQ(corners[count - 1], Vector3f(25, 0, 5));
    // A mask that no polygon passes snaps nothing: no path, the record untouched.
    NavMeshPath untouched;
    EXPECT_EQ(asset.CalculatePolygonPath(Vector3f(1, 0, 1), Vector3f(5, 0, 5), dtQueryFilter::createFilterForIncludeFlags(0), untouched), 0);
    EXPECT_EQ(untouched.GetStatus(), 2);
    EXPECT_EQ(untouched.GetTimeStamp(), 0U);
}

TEST_F(NavigationScriptTest, TriangulationCoversEveryTileWhicheverSlotItIsIn)
{
    // An empty record between the two tiles: the second tile is in slot 2 of 3, which a walk over the
    // first tile-count slots would miss.
    std::string description = GridFixtureDescription(2, 1, 2, false);
    const std::string maxTiles = "\"maxTiles\": 2";
    description.replace(description.find(maxTiles), maxTiles.size(), "\"maxTiles\": 4");
    const std::string second = "{\"x\": 1, \"y\": 0,";
    description.replace(description.find(second), second.size(), "{\"empty\": true}, {\"x\": 1, \"y\": 0,");
    NavMesh& asset = LoadMesh(description);
    ASSERT_NE(asset.GetInternalNavMesh(), nullptr);
    ASSERT_EQ(asset.GetInternalNavMesh()->getTileCount(), 2);
    ASSERT_NE(asset.GetInternalNavMesh()->getTile(2)->header, nullptr);
    NavMesh::Triangulation triangulation;
    asset.Triangulate(triangulation);
    EXPECT_EQ(triangulation.indices.size(), 8U * 2U * 3U);
    EXPECT_EQ(triangulation.vertices.size(), 8U * 4U);

    std::ostringstream json;
    json << "{\"vertices\": [";
    for (size_t i = 0; i < triangulation.vertices.size(); ++i)
    {
        const Vector3f& v = triangulation.vertices[i];
        json << (i ? ", " : "") << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    }
    json << "], \"indices\": [";
    for (size_t i = 0; i < triangulation.indices.size(); ++i)
        json << (i ? ", " : "") << triangulation.indices[i];
    json << "]}";
    PythonScriptRun run;
    run.Write("description.json", description);
    run.Write("export.json", json.str());
    ASSERT_TRUE(run.Run(std::string(NERIN_NAV_TEST_SCRIPTS) + "/nav_triangulation_oracle.py",
                        run.Argument("description.json") + " " + run.Argument("export.json")));
    EXPECT_EQ(std::string(run.Output().begin(), run.Output().end()), "ok\n");
}

// After a link the agent walks on to its goal; with the link switched off under it, it still lands, plans
// again from where it landed (the search no longer starts on the switched-off link) and arrives.
TEST_F(NavigationScriptTest, AgentsWalkOnToTheirGoalAfterCrossingALink)
{
    const std::string description = LinkedTilesDescription();
    for (const bool switchOff : {false, true})
    {
        SCOPED_TRACE(switchOff ? "switched off under the agent" : "left on");
        LoadMesh(description);
        NavMeshAgent& agent = AddAgent(Vector3f(2, 0, 5));
        ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
        int frames = 0;
        while (!agent.IsOnOffMeshLink() && frames++ < 300)
            Frames(1);
        ASSERT_TRUE(agent.IsOnOffMeshLink());
        if (switchOff)
            agent.ActivateCurrentOffMeshLink(false);
        // 4 m at twice the speed, then 5 m at 3.5 m/s with braking: well under 150 frames of 0.02 s.
        const Vector3f goal(18, 0, 5);
        for (frames = 0; frames < 150 && Magnitude(agent.GetTransform().GetPosition() - goal) > 0.01F; ++frames)
            Frames(1);
        EXPECT_LT(Magnitude(agent.GetTransform().GetPosition() - goal), 0.01F) << agent.GetTransform().GetPosition().x;
        EXPECT_FALSE(agent.IsOnOffMeshLink());
        EXPECT_FALSE(agent.PathPending());
        const dtCrowdAgent* crowdAgent = GetNavMeshManager().GetCrowdSystem()->getAgent(agent.GetAgentHandle());
        EXPECT_TRUE(crowdAgent->corridor.IsPathValid());
        EXPECT_EQ(crowdAgent->corridor.getPathCount(), 1);
        DestroyObjectHighLevel(objects.back(), true);
        objects.pop_back();
    }
}

// Navigation among the other services of a playing world: agents standing on a real terrain (the terrain
// module's height service, its heights checked against numpy in terrain_reference.py), an obstacle on a
// falling rigid body following the physics step, and agents and obstacles sized from their game object's
// mesh bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Tests/Runtime/NavMesh/NavigationSceneSupport.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule, &kTerrainModule, &kNavigationModule},
    EngineTestEnvironment::kWithMessageHandlers));

// Two 10 x 10 tiles of one square each at y 0, baked for agents that climb 2 (the height source looks
// 2.1 above a point).
const char kFlatFloor[] =
    R"({"params": {"orig": [0, 0, 0], "tileWidth": 10, "tileHeight": 10, "maxTiles": 2, "maxPolys": 1}, "tiles": [)"
    R"({"x": 0, "y": 0, "agent": [2.0, 0.5, 2.0], "verts": [[0, 0, 0], [0, 0, 10], [10, 0, 10], [10, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}]},)"
    R"({"x": 1, "y": 0, "agent": [2.0, 0.5, 2.0], "verts": [[10, 0, 0], [10, 0, 10], [20, 0, 10], [20, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}]}]})";

class NavigationWorldTest : public NavigationSceneTest
{
protected:
    void TearDown() override
    {
        NavigationSceneTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyNavObjects(world);
    }

    std::vector<int> world;
};

// The heightmap's samples as stored, little-endian int16 with x the slow index.
std::string SampleBytes(const Heightmap& heightmap)
{
    std::string bytes;
    for (int16_t sample : heightmap.GetRawHeights())
    {
        bytes += char(uint16_t(sample) & 0xFF);
        bytes += char(uint16_t(sample) >> 8);
    }
    return bytes;
}

// numpy's height of the terrain at each (x, z) of `points`; NaN outside it.
std::vector<float> ReferenceHeights(const Heightmap& heightmap, const Vector3f& corner, const std::vector<float>& points)
{
    PythonScriptRun run;
    run.Write("points.bin", std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float)));
    const Vector3f& scale = heightmap.GetScale();
    char arguments[256];
    std::snprintf(arguments, sizeof(arguments), "service %d %.9g %.9g %.9g %.9g %.9g %.9g ", heightmap.GetResolution(), scale.x, scale.y,
                  scale.z, corner.x, corner.y, corner.z);
    const std::string samples = SampleBytes(heightmap);
    std::vector<float> heights;
    EXPECT_TRUE(run.Run(NERIN_TERRAIN_REFERENCE, arguments + run.Argument("points.bin"), std::vector<uint8_t>(samples.begin(), samples.end())));
    std::string line;
    for (uint8_t c : run.Output())
    {
        if (c != '\n')
        {
            line += char(c);
            continue;
        }
        heights.push_back(line == "none" ? NAN : std::stof(line));
        line.clear();
    }
    return heights;
}
} // namespace

TEST_F(NavigationWorldTest, AgentsStandOnTheTerrainTheHeightServiceDescribes)
{
    ASSERT_NE(GetITerrainManager(), nullptr);
    NavMesh& asset = LoadMesh(kFlatFloor);
    // A bumpy terrain over both tiles, 0.5 to 1.5 above the mesh: nearer than the mesh's own surface to
    // every point the source samples 2.1 above.
    TerrainData& terrain = MakeNavObject<TerrainData>(world);
    terrain.Reset();
    Heightmap& heightmap = terrain.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(20.0F, 1.0F, 10.0F));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    std::vector<float> values(33 * 33);
    for (float& v : values)
        v = unit(random);
    heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
    HeightmapData placed;
    placed.position = Vector3f(0.0F, 0.5F, 0.0F);
    placed.terrainData = &terrain;
    GetNavMeshManager().Initialize(asset.GetInternalNavMesh(), &placed, 1);
    const HeightMeshQuery* source = GetNavMeshManager().GetHeightMeshQuery();
    ASSERT_NE(source, nullptr);

    // Points asked at the mesh's height.
    std::vector<float> points;
    for (int k = 0; k < 100; ++k)
    {
        points.push_back(0.1F + unit(random) * 19.8F);
        points.push_back(0.1F + unit(random) * 9.8F);
    }
    // An agent walking across, asked for after every frame.
    NavMeshAgent& agent = AddAgent(Vector3f(1.0F, 0.0F, 2.0F));
    ASSERT_TRUE(agent.SetDestination(Vector3f(19.0F, 0.0F, 8.0F)));
    std::vector<float> walked;
    std::vector<float> walkedHeights;
    for (int frame = 0; frame < 300; ++frame)
    {
        Frames(1);
        const Vector3f at = agent.GetTransform().GetPosition();
        walked.push_back(at.x);
        walked.push_back(at.z);
        walkedHeights.push_back(at.y);
    }
    const Vector3f end = agent.GetTransform().GetPosition();
    EXPECT_LT(std::hypot(end.x - 19.0F, end.z - 8.0F), 0.1F);

    std::vector<float> all = points;
    all.insert(all.end(), walked.begin(), walked.end());
    const std::vector<float> expected = ReferenceHeights(heightmap, placed.position, all);
    ASSERT_EQ(expected.size(), all.size() / 2);
    const dtNavMeshQuery* query = GetNavMeshManager().GetInternalNavMeshQuery();
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU);
    const float extents[3] = {0.5F, 2.0F, 0.5F};
    for (size_t k = 0; k < points.size() / 2; ++k)
    {
        const float at[3] = {points[2 * k], 0.0F, points[2 * k + 1]};
        dtPolyRef ref = 0;
        float nearest[3];
        ASSERT_TRUE(dtStatusSucceed(query->findNearestPoly(at, extents, &filter, &ref, nearest)));
        float height = -100.0F;
        EXPECT_TRUE(dtStatusSucceed(source->getHeight(ref, at, &height)));
        EXPECT_NEAR(height, expected[k], 1e-4F) << at[0] << "," << at[2];
    }
    for (size_t k = 0; k < walkedHeights.size(); ++k)
        EXPECT_NEAR(walkedHeights[k], expected[points.size() / 2 + k], 1e-4F) << "frame " << k;
}

TEST_F(NavigationWorldTest, AnObstacleOnAFallingRigidBodyFollowsIt)
{
    TimeManager& time = MakeNavObject<TimeManager>(world);
    SetManagerPtrInContext(ManagerContext::kTimeManager, &time);
    time.SetFixedDeltaTime(0.02F);
    PhysicsManager& physics = MakeNavObject<PhysicsManager>(world);
    physics.Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, &physics);
    physics.AwakeFromLoad(kDefaultAwakeFromLoad);
    LoadMesh(kFlatFloor);

    Nerin::GameObject& crate = MakeGameObject(Vector3f(5.0F, 3.0F, 5.0F));
    std::string error;
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(crate, ClassID(Rigidbody), nullptr, &error));
    ASSERT_NE(body, nullptr) << error;
    ASSERT_NE(AddComponent(crate, ClassID(BoxCollider), nullptr, &error), nullptr) << error;
    NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(AddComponent(crate, ClassID(NavMeshObstacle), nullptr, &error));
    ASSERT_NE(obstacle, nullptr) << error;
    ASSERT_NE(obstacle->GetObstacleHandle(), -1);
    body->SetVelocity(Vector3f(1.5F, 0.0F, -0.5F));

    const dtCrowd* crowd = GetNavMeshManager().GetCrowdSystem();
    for (int step = 1; step <= 10; ++step)
    {
        physics.PhysicsFixedUpdate();
        const dtCrowdObstacle* record = crowd->getObstacle(obstacle->GetObstacleHandle());
        const Vector3f velocity = body->GetVelocity();
        const Vector3f position = crate.GetComponent<Transform>().GetPosition();
        EXPECT_EQ(Vector3f(record->vel), velocity) << "step " << step;
        EXPECT_EQ(Vector3f(record->npos), position) << "step " << step;
        // Falling freely under the default gravity, sideways at the speed it was given.
        EXPECT_NEAR(velocity.y, -9.81F * 0.02F * float(step), 0.05F) << "step " << step;
        EXPECT_NEAR(velocity.x, 1.5F, 1e-3F) << "step " << step;
    }
    EXPECT_LT(crate.GetComponent<Transform>().GetPosition().y, 3.0F);
}

// Adding a component resets it after attaching it (which puts it in the crowd) and then sizes it from the
// bounds; the obstacle keeps its crowd slot through the reset.
TEST_F(NavigationWorldTest, AgentsAndObstaclesAddedFromCodeTakeTheirSizeFromTheMeshBounds)
{
    LoadMesh(kFlatFloor);
    struct Case
    {
        const char* what;
        bool withMesh;
        Vector3f center, extent;
        float radius, height, top;
    };
    const Case cases[] = {
        {"the farther of the x and z sides, twice the top", true, Vector3f(0.5F, 1.0F, -0.25F), Vector3f(1.0F, 1.5F, 2.0F), 1.75F, 5.0F, 2.5F},
        {"x beyond z", true, Vector3f(0.6F, 0.5F, 0.0F), Vector3f(0.4F, 0.5F, 0.3F), 1.0F, 2.0F, 1.0F},
        {"bounds wholly below the origin keep the least height", true, Vector3f(0.0F, -3.0F, 0.0F), Vector3f(0.2F, 1.0F, 0.1F), 0.2F, 1e-5F, -2.0F},
        {"no mesh: the defaults", false, Vector3f(), Vector3f(), 0.5F, 2.0F, 0.0F},
    };
    const dtCrowd* crowd = GetNavMeshManager().GetCrowdSystem();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int classID : {ClassID(NavMeshAgent), ClassID(NavMeshObstacle)})
        {
            Nerin::GameObject& go = MakeGameObject(Vector3f(5.0F, 0.0F, 5.0F));
            std::string error;
            if (c.withMesh)
            {
                Mesh& mesh = MakeNavObject<Mesh>(world);
                mesh.SetBounds(AABB(c.center, c.extent));
                MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(go, ClassID(MeshFilter), nullptr, &error));
                ASSERT_NE(filter, nullptr) << error;
                filter->SetSharedMesh(&mesh);
            }
            const int obstaclesBefore = crowd->getObstacleCount();
            Nerin::Component* component = AddComponent(go, classID, nullptr, &error);
            ASSERT_NE(component, nullptr) << error;
            if (classID == ClassID(NavMeshAgent))
            {
                NavMeshAgent& agent = *static_cast<NavMeshAgent*>(component);
                ASSERT_NE(agent.GetAgentHandle(), -1);
                EXPECT_FLOAT_EQ(agent.GetRadius(), c.radius);
                EXPECT_FLOAT_EQ(agent.GetHeight(), c.height);
                EXPECT_FLOAT_EQ(agent.GetBaseOffset(), c.top);
                EXPECT_FLOAT_EQ(crowd->getAgent(agent.GetAgentHandle())->params.radius, c.radius);
                EXPECT_FLOAT_EQ(crowd->getAgent(agent.GetAgentHandle())->params.height, c.height);
            }
            else
            {
                NavMeshObstacle& obstacle = *static_cast<NavMeshObstacle*>(component);
                ASSERT_NE(obstacle.GetObstacleHandle(), -1);
                EXPECT_EQ(crowd->getObstacleCount(), obstaclesBefore + 1);
                EXPECT_FLOAT_EQ(obstacle.GetRadius(), c.radius);
                EXPECT_FLOAT_EQ(obstacle.GetHeight(), c.height);
                const dtCrowdObstacle* record = crowd->getObstacle(obstacle.GetObstacleHandle());
                EXPECT_FLOAT_EQ(record->radius, c.radius);
                EXPECT_FLOAT_EQ(record->height, c.height);
                EXPECT_EQ(Vector3f(record->npos), Vector3f(5.0F, 0.0F, 5.0F));
            }
        }
    }
}

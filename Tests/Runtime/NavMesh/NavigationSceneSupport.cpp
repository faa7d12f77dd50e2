#include "Tests/Runtime/NavMesh/NavigationSceneSupport.h"

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/TestGameObject.h"

std::string GapFixtureDescription()
{
    return R"({"params": {"orig": [0, 0, 0], "tileWidth": 10, "tileHeight": 10, "maxTiles": 2, "maxPolys": 1}, "tiles": [)"
           R"({"x": 0, "y": 0, "verts": [[0, 0, 0], [0, 0, 10], [10, 0, 10], [10, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}]},)"
           R"({"x": 2, "y": 0, "verts": [[20, 0, 0], [20, 0, 10], [30, 0, 10], [30, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}]}]})";
}

void NavigationSceneTest::SetUp()
{
    SetIsWorldPlaying(true);
    NavMeshSettings& settings = MakeNavObject<NavMeshSettings>(made);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
}

void NavigationSceneTest::TearDown()
{
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(*it, true);
    objects.clear();
    GetNavMeshManager().Initialize(nullptr, nullptr, 0);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
    DestroyNavObjects(made);
    SetIsWorldPlaying(false);
}

NavMesh& NavigationSceneTest::LoadMesh(const std::string& description)
{
    const std::vector<uint8_t> set = BakeTileSet(description);
    NavMesh& asset = MakeNavObject<NavMesh>(made);
    asset.SetMeshData(set.data(), set.size());
    asset.AwakeFromLoad(kDidLoadFromDisk);
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    settings->SetNavMesh(&asset);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    return asset;
}

Nerin::GameObject& NavigationSceneTest::MakeGameObject(const Vector3f& position)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = "navigator", .position = position });
    objects.push_back(&go);
    return go;
}

NavMeshAgent& NavigationSceneTest::AddAgent(Nerin::GameObject& go)
{
    NavMeshAgent* agent = static_cast<NavMeshAgent*>(Object::Produce(ClassID(NavMeshAgent), 0, kMemBaseObject, kObjectCreateDefault));
    go.AddComponentInternal(agent);
    return *agent;
}

NavMeshAgent& NavigationSceneTest::AddAgent(const Vector3f& position)
{
    return AddAgent(MakeGameObject(position));
}

NavMeshObstacle& NavigationSceneTest::AddObstacle(const Vector3f& position)
{
    Nerin::GameObject& go = MakeGameObject(position);
    NavMeshObstacle* obstacle =
        static_cast<NavMeshObstacle*>(Object::Produce(ClassID(NavMeshObstacle), 0, kMemBaseObject, kObjectCreateDefault));
    go.AddComponentInternal(obstacle);
    return *obstacle;
}

OffMeshLink& NavigationSceneTest::AddLink(unsigned int ref, bool activated, float costOverride)
{
    Nerin::GameObject& go = MakeGameObject(Vector3f(0, 0, 0));
    OffMeshLink* link = static_cast<OffMeshLink*>(Object::Produce(ClassID(OffMeshLink), 0, kMemBaseObject, kObjectCreateDefault));
    link->SetDtPolyRef(ref);
    if (!activated)
        link->SetActivated(false);
    link->SetCostOverride(costOverride);
    go.AddComponentInternal(link);
    return *link;
}

void NavigationSceneTest::Frames(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        GetNavMeshManager().UpdateWithDeltaTime(dt);
}

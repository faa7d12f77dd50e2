// One frame of the navigation manager with 1,000 agents as a playing level has them: NavMeshAgent
// components on game objects of their own, walking to random destinations on an 8 x 8 set of 10 x 10
// tiles (6 x 6 squares a tile) written by Tools/NavTileBaker.py. The frame is the crowd update and every
// agent's own update after it (remaining path, stop or resume, repath, and its transform's position and
// rotation written back). An agent that arrives gets a new destination outside the timing. Items are
// agents; the target is 250 agents a millisecond (under 4 ms a frame).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Benchmarks/Navigation/NavBenchmarkFixtures.h"

namespace
{
// The world the agents walk in: the object model with the navigation classes, the fixture as the level's
// navigation mesh, and the world playing, so that agents join the crowd as they are made.
bool StartNavigationWorld()
{
    static const EngineModule* const kModules[] = {&kNavigationModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetIsWorldPlaying(true);
    static const std::vector<uint8_t> set = BakeBenchmarkGrid(8, 8, 6);
    if (set.empty())
        return false;
    NavMesh* mesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kObjectCreateDefault));
    mesh->SetMeshData(set.data(), set.size());
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
    settings->SetNavMesh(mesh);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    return GetNavMeshManager().GetInternalNavMeshQuery() != nullptr;
}

void BM_AgentFrame(benchmark::State& state)
{
    static const bool started = StartNavigationWorld();
    if (!started)
    {
        state.SkipWithError("the fixture did not load");
        return;
    }
    const int kAgents = 1000;
    unsigned int seed = 777;
    auto randomPoint = [&seed]() {
        float p[2];
        for (float& v : p)
        {
            seed = seed * 1664525u + 1013904223u;
            v = float(seed >> 8) / float(1 << 24) * 79.0F + 0.5F;
        }
        return Vector3f(p[0], 0.0F, p[1]);
    };
    std::vector<Nerin::GameObject*> objects;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("walker", true, 0, "Transform", nullptr);
        go->GetComponent<Transform>().SetPosition(randomPoint());
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(Object::Produce(ClassID(NavMeshAgent), 0, kMemBaseObject, kObjectCreateDefault));
        go->AddComponentInternal(agent);
        objects.push_back(go);
        if (agent->GetAgentHandle() == -1)
            continue;
        agents.push_back(agent);
        agent->SetDestination(randomPoint());
    }
    NavMeshManager& manager = GetNavMeshManager();
    const float dt = 1.0F / 30.0F;
    for (int i = 0; i < 30; ++i)
        manager.UpdateWithDeltaTime(dt);
    for (auto _ : state)
    {
        manager.UpdateWithDeltaTime(dt);
        state.PauseTiming();
        for (NavMeshAgent* agent : agents)
            if (!agent->PathPending() && agent->GetRemainingDistance() <= 0.1F)
                agent->SetDestination(randomPoint());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(agents.size()));
    state.counters["agents"] = double(agents.size());
    for (Nerin::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}
BENCHMARK(BM_AgentFrame)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN();

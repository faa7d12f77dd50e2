// Transform walks and caches, re-parenting, a native update list and the delayed-call queue.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"

using Nerin::GameObject;

namespace
{
void StartObjectModel()
{
    StartObjectModel(kObjectModelWithMessageHandlers);
}

std::vector<Transform*> MakeChain(int depth)
{
    std::vector<Transform*> chain;
    for (int i = 0; i < depth; ++i)
    {
        Transform* t = CreateGameObject("link", "Transform", nullptr)->QueryTransform();
        if (!chain.empty())
            t->SetParent(chain.back(), Transform::kNoSetParentOption);
        t->SetLocalTRS(Vector3f(1, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1F), Vector3f(1, 1, 1));
        chain.push_back(t);
    }
    return chain;
}

void DestroyChain(std::vector<Transform*>& chain) { DestroyObjectHighLevel(chain.front()->GetGameObjectPtr(), true); }

void BM_WorldPosition10Deep(benchmark::State& state)
{
    std::vector<Transform*> chain = MakeChain(10);
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.back()->GetPosition());
    DestroyChain(chain);
}
BENCHMARK(BM_WorldPosition10Deep);

void BM_WorldMatrix10DeepCached(benchmark::State& state)
{
    std::vector<Transform*> chain = MakeChain(10);
    chain.back()->GetLocalToWorldMatrix();
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.back()->GetLocalToWorldMatrix());
    DestroyChain(chain);
}
BENCHMARK(BM_WorldMatrix10DeepCached);

void BM_WorldMatrix10DeepAfterRootChange(benchmark::State& state)
{
    std::vector<Transform*> chain = MakeChain(10);
    float x = 0;
    for (auto _ : state)
    {
        chain.front()->SetLocalPosition(Vector3f(x += 0.001F, 0, 0));
        benchmark::DoNotOptimize(chain.back()->GetLocalToWorldMatrix());
    }
    DestroyChain(chain);
}
BENCHMARK(BM_WorldMatrix10DeepAfterRootChange);

void BM_SetParentKeepingWorld(benchmark::State& state)
{
    std::vector<Transform*> a = MakeChain(3);
    std::vector<Transform*> b = MakeChain(3);
    Transform* child = MakeChain(1).front();
    bool toA = true;
    for (auto _ : state)
    {
        child->SetParent(toA ? a.back() : b.back(), Transform::kWorldPositionStays);
        toA = !toA;
    }
    DestroyChain(a);
    DestroyChain(b);
}
BENCHMARK(BM_SetParentKeepingWorld);

class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    int GetClassIDVirtualInternal() const override { return ClassID(Light); }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }
    void Update() override { ++m_Count; }
    BehaviourListNode m_Node;
    int m_Count = 0;
};

void BM_UpdateList10000Behaviours(benchmark::State& state)
{
    GameObject* go = CreateGameObject("holder", "Transform", nullptr);
    for (int i = 0; i < 10000; ++i)
    {
        CountingBehaviour* b = NERIN_NEW(CountingBehaviour, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(b);
        b->Reset();
        go->AddComponentInternal(b);
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * 10000);
    DestroyObjectHighLevel(go, true);
}
BENCHMARK(BM_UpdateList10000Behaviours);

int s_Calls = 0;
void CountCall(Object*, void*) { ++s_Calls; }

void BM_Schedule10000DelayedCallsAndRunThem(benchmark::State& state)
{
    DelayedCallManager* manager = CreateObjectFromCode<DelayedCallManager>();
    GameObject* target = CreateGameObject("target", nullptr);
    for (auto _ : state)
    {
        for (int i = 0; i < 10000; ++i)
            manager->CallDelayed(&CountCall, PPtr<Object>(target), (float)(i % 7) * 0.001F - 1.0F, nullptr, 0.0F, nullptr,
                                 DelayedCallManager::kRunDynamicFrameRate);
        manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    DestroySingleObject(manager);
    DestroyObjectHighLevel(target, true);
}
BENCHMARK(BM_Schedule10000DelayedCallsAndRunThem);
}

int main(int argc, char** argv)
{
    // As the player starts: the memory manager first.
    MemoryManager::StaticInitialize();
    StartObjectModel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reference resolution and object churn with a populated ID map.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kLiveObjects = 100000;

struct World
{
    std::vector<int> ids;
    World()
    {
        BaseObjectManager::StaticInitialize();
        EventManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        ids.reserve(kLiveObjects);
        for (int i = 0; i < kLiveObjects; ++i)
            ids.push_back(CreateObjectFromCode<EditorExtension>()->GetInstanceID());
    }
};

World& GetWorld()
{
    static World s_World;
    return s_World;
}

// Visits the live IDs in a scattered order so lookups do not walk buckets sequentially.
inline int ScatteredIndex(size_t i) { return (int)((i * 7919u) % kLiveObjects); }
}

static void BM_IDToPointer(benchmark::State& state)
{
    World& world = GetWorld();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Object::IDToPointerNoThreadCheck(world.ids[ScatteredIndex(i++)]));
}
BENCHMARK(BM_IDToPointer);

static void BM_PPtrDereference(benchmark::State& state)
{
    World& world = GetWorld();
    std::vector<PPtr<EditorExtension>> references(world.ids.begin(), world.ids.end());
    size_t i = 0;
    for (auto _ : state)
    {
        EditorExtension* object = references[ScatteredIndex(i++)];
        benchmark::DoNotOptimize(object);
    }
}
BENCHMARK(BM_PPtrDereference);

static void BM_ImmediatePtrResolved(benchmark::State& state)
{
    World& world = GetWorld();
    std::vector<ImmediatePtr<EditorExtension>> references(world.ids.size());
    for (size_t k = 0; k < references.size(); ++k)
        references[k].SetInstanceID(world.ids[k]);
    size_t i = 0;
    for (auto _ : state)
    {
        EditorExtension* object = references[ScatteredIndex(i++)];
        benchmark::DoNotOptimize(object);
    }
}
BENCHMARK(BM_ImmediatePtrResolved);

static void BM_ProduceAndDestroy(benchmark::State& state)
{
    GetWorld();
    for (auto _ : state)
    {
        Object* object = Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kObjectCreateDefault);
        DestroySingleObject(object);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProduceAndDestroy);

static void BM_IsDerivedFromClassID(benchmark::State& state)
{
    GetWorld();
    int derived = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IsDerivedFromClassID(derived, ClassID(Component)));
        derived = (derived + 37) % kMaxClassID;
    }
}
BENCHMARK(BM_IsDerivedFromClassID);

NERIN_BENCHMARK_MAIN()

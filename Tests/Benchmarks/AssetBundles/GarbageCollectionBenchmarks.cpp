// One unused-asset collection over 100,000 objects, against its floor: building the object table from
// the ID map alone. The objects are 50,000 persistent game objects kept by their hide flag, each with its
// persistent transform, which the collector reaches through the game object; nothing is destroyed, so
// every iteration sees the same objects.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/AssetBundles/GarbageCollectSharedAssets.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    const int kObjectCount = 100000;

    class Objects
    {
    public:
        Objects()
        {
            StartObjectModel(kObjectModelClassesOnly);
            for (int i = 0; i < kObjectCount / 2; ++i)
            {
                // A persistent game object kept by its hide flag, holding its persistent transform.
                Nerin::GameObject* go = static_cast<Nerin::GameObject*>(
                    Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kObjectCreateDefault));
                Object* transform = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kObjectCreateDefault);
                go->Reset();
                transform->Reset();
                Nerin::GameObject::AddComponentInternal(*go, static_cast<Nerin::Component&>(*transform));
                go->SetIsPersistent(true);
                transform->SetIsPersistent(true);
                go->SetHideFlags(4);
                m_Objects.push_back(go);
                m_Objects.push_back(transform);
            }
        }
        ~Objects()
        {
            for (Object* object : m_Objects)
                delete_object_internal(object);
            StopObjectModel();
        }

    private:
        std::vector<Object*> m_Objects;
    };

    Objects& GetObjects()
    {
        static Objects* s_Objects = new Objects();
        return *s_Objects;
    }

    void BM_CollectUnusedAssets(benchmark::State& state)
    {
        GetObjects();
        for (auto _ : state)
            GarbageCollectSharedAssets(false);
        state.counters["objects"] = double(Object::GetLoadedObjectCount());
    }
    BENCHMARK(BM_CollectUnusedAssets)->Unit(benchmark::kMillisecond);

    void BM_BuildObjectTableFloor(benchmark::State& state)
    {
        GetObjects();
        for (auto _ : state)
            benchmark::DoNotOptimize(BuildGarbageCollectorObjectTableOnly());
        state.counters["objects"] = double(Object::GetLoadedObjectCount());
    }
    BENCHMARK(BM_BuildObjectTableFloor)->Unit(benchmark::kMillisecond);
}

NERIN_BENCHMARK_MAIN()

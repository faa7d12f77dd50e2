// NavMesh.Raycast and NavMesh.SamplePosition called from C# through the navigation bindings, beside the
// same queries made from C++ on the level's NavMesh asset: the difference is the cost of the binding.
// The level's mesh is an 8 x 8 set of 10 x 10 tiles of 6 x 6 squares written by Tools/NavTileBaker.py;
// the ray runs 8 m over the surface and reaches its target, the sample lies 0.5 m above the mesh. Each
// iteration is 1000 calls; items are calls. The target is a difference under 100 ns a call.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/NavNode.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Benchmarks/Navigation/NavBenchmarkFixtures.h"

namespace
{
MonoClass* s_Bench = nullptr;
NavMesh* s_NavMesh = nullptr;

bool StartRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    BaseObjectManager::StaticInitialize();
    TextAsset::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    AddSettingsClassesToRegistry();
    static const EngineModule* const kClassModules[] = {&kNavigationModule};
    SetEngineModules(kClassModules);
    AddAllModuleClasses();
    StartObjectModel(kObjectModelWithMessageHandlers);

    const std::vector<uint8_t> set = BakeBenchmarkGrid(8, 8, 6);
    if (set.empty())
        return false;
    s_NavMesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kObjectCreateDefault));
    s_NavMesh->SetMeshData(set.data(), set.size());
    s_NavMesh->AwakeFromLoad(kDidLoadFromDisk);
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemBaseObject, kObjectCreateDefault));
    settings->SetNavMesh(s_NavMesh);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);

    std::string data = NERIN_BENCH_DATA;
    std::string engine;
    if (!ReadStringFromFile(&engine, NERIN_ENGINE_DLL) || !WriteBytesToFile(engine.data(), engine.size(), data + "/Managed/NerinEngine.dll"))
        return false;
    File::SetCurrentDirectory(data);
    static const EngineModule* const kModules[] = {&kScriptingModule, &kBindingsModule, &kNavigationModule};
    SetEngineModules(kModules);
    if (!InitializeMonoFromMain({"/usr/lib", data + "/Managed"}, "/etc", 0, nullptr))
        return false;
    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);
    manager->GetAssemblyNames() = {"NerinEngine.dll", "", "NavigationBench.dll"};
    if (manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()) != MonoManager::kEverythingLoaded)
        return false;
    s_Bench = manager->GetMonoClassWithAssemblyName("NavigationBench", "", "NavigationBench.dll");
    return s_Bench != nullptr && s_NavMesh->GetInternalNavMesh() != nullptr;
}

void RunManagedLoop(benchmark::State& state, const char* name)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, name, 1);
    if (method == nullptr)
    {
        state.SkipWithError("the bench method is missing from the bench assembly");
        return;
    }
    int times = 1000;
    void* parameters[] = {&times};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}

void BM_NavMeshRaycastFromScript(benchmark::State& state) { RunManagedLoop(state, "Raycast"); }
BENCHMARK(BM_NavMeshRaycastFromScript);

void BM_NavMeshSamplePositionFromScript(benchmark::State& state) { RunManagedLoop(state, "SamplePosition"); }
BENCHMARK(BM_NavMeshSamplePositionFromScript);

void BM_NavMeshRaycastFromNative(benchmark::State& state)
{
    const Vector3f from(5, 0, 5), to(12, 0, 9);
    for (auto _ : state)
    {
        float sum = 0.0F;
        for (int i = 0; i < 1000; ++i)
        {
            NavMeshHit hit;
            s_NavMesh->Raycast(from, to, hit, dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU));
            sum += hit.distance;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NavMeshRaycastFromNative);

void BM_NavMeshSamplePositionFromNative(benchmark::State& state)
{
    const Vector3f at(20.3F, 0.5F, 30.7F);
    for (auto _ : state)
    {
        float sum = 0.0F;
        for (int i = 0; i < 1000; ++i)
        {
            NavMeshHit hit;
            s_NavMesh->SamplePosition(at, hit, dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU), 2.0F);
            sum += hit.distance;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NavMeshSamplePositionFromNative);
} // namespace

int main(int argc, char** argv)
{
    // As the player starts: the memory manager first.
    MemoryManager::StaticInitialize();
    if (!StartRuntime())
    {
        std::fprintf(stderr, "the runtime or the navigation mesh did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// A Physics.Raycast from C# with its hit, in a scene of 1,000 box colliders, beside the same ray through
// the physics manager from C++: the difference is the binding's cost (direction check and normalisation,
// the transition into native code, the hit's collider turned into its wrapper).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/Thread.h"

namespace
{
MonoMethod* s_Raycast = nullptr;
const Vector3f kOrigin(-0.25F, 0.25F, -5.0F);

// A 10 by 10 by 10 grid of unit boxes two apart; the ray runs along the grid's first row.
bool MakeScene()
{
    Object* time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    PhysicsManager* manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int i = 0; i < 1000; ++i)
    {
        Nerin::GameObject* go = CreateGameObject("Box", "Transform", nullptr);
        go->GetComponent<Transform>().SetPosition(Vector3f(2.0F * float(i % 10), 2.0F * float(i / 10 % 10), 2.0F * float(i / 100)));
        std::string error;
        if (AddComponent(*go, ClassID(BoxCollider), nullptr, &error) == nullptr)
            return false;
    }
    manager->PhysicsFixedUpdate();
    RaycastHit hit;
    return manager->Raycast(Ray(kOrigin, Vector3f(0.0F, 0.0F, 1.0F)), 1000.0F, hit, ~0u);
}

bool StartRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    BaseObjectManager::StaticInitialize();
    TextAsset::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    AddSettingsClassesToRegistry();
    static const EngineModule* const kModules[] = {&kDynamicsModule, &kScriptingModule, &kBindingsModule};
    SetEngineModules(kModules);
    AddAllModuleClasses();
    StartObjectModel(kObjectModelWithMessageHandlers);

    const std::string data = NERIN_BENCH_DATA;
    std::string engine;
    if (!ReadStringFromFile(&engine, NERIN_ENGINE_DLL) || !WriteBytesToFile(engine.data(), engine.size(), data + "/Managed/NerinEngine.dll"))
        return false;
    File::SetCurrentDirectory(data);
    if (!InitializeMonoFromMain({"/usr/lib", data + "/Managed"}, "/etc", 0, nullptr))
        return false;
    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);
    manager->GetAssemblyNames() = {"NerinEngine.dll", "", "PhysicsBindingsBench.dll"};
    if (manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()) != MonoManager::kEverythingLoaded)
        return false;
    MonoClass* bench = manager->GetMonoClassWithAssemblyName("PhysicsBindingsBench", "", "PhysicsBindingsBench.dll");
    s_Raycast = bench != nullptr ? mono_class_get_method_from_name(bench, "Raycast", 1) : nullptr;
    return s_Raycast != nullptr && MakeScene();
}

// One managed loop of 1000 rays per iteration; items are the rays.
void BM_PhysicsRaycastFromScript(benchmark::State& state)
{
    int times = 1000;
    void* parameters[] = {&times};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(s_Raycast, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}
BENCHMARK(BM_PhysicsRaycastFromScript);

void BM_PhysicsManagerRaycastFromCpp(benchmark::State& state)
{
    PhysicsManager& manager = GetPhysicsManager();
    const Ray ray(kOrigin, Vector3f(0.0F, 0.0F, 1.0F));
    for (auto _ : state)
    {
        RaycastHit hit;
        benchmark::DoNotOptimize(manager.Raycast(ray, 1000.0F, hit, ~0u));
        benchmark::DoNotOptimize(hit.distance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsManagerRaycastFromCpp);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    if (!StartRuntime())
    {
        fprintf(stderr, "The script runtime or the physics scene could not be started\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

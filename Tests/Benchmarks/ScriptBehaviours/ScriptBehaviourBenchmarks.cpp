// Update of many script behaviours through the behaviour update list: nanoseconds per Update call.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kBehaviourCount = 10000;

// Script behaviours are built here without the engine's bindings; their base constructor is an internal
// call that does nothing.
void NoOpBehaviourConstructor(MonoObject*) {}

bool SetUpScripts()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    AddScriptingClassesToRegistry();
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetIsWorldPlaying(true);
    File::SetCurrentDirectory(NERIN_BENCH_DATA);
    std::vector<std::string> paths = { "/usr/lib", std::string(NERIN_BENCH_DATA) + "/Managed" };
    if (!InitializeMonoFromMain(paths, "/etc", 0, nullptr))
        return false;
    mono_add_internal_call("NerinEngine.RiduRerereviz::.ctor", (const void*)&NoOpBehaviourConstructor);
    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);
    for (const char* name : { "NerinEngine.dll", "", "GameScripts.dll" })
        manager->GetAssemblyNames().push_back(NerinStr(name));
    return manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()) == MonoManager::kEverythingLoaded;
}

void BM_UpdateScriptBehaviours(benchmark::State& state)
{
    static bool s_Ready = SetUpScripts();
    if (!s_Ready)
    {
        state.SkipWithError("script runtime did not start");
        return;
    }
    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(NerinStr(), "Counter", "", "GameScripts.dll", false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Nerin::GameObject*> objects;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Counter", true, 0, nullptr);
        std::string error;
        AddComponent(*go, ClassID(RiduRerereviz), script, &error);
        objects.push_back(go);
    }
    // The first run takes the new behaviours in and runs their start sequence.
    GetBehaviourManager().Update();
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.counters["ns_per_update_call"] =
        benchmark::Counter(double(state.iterations()) * kBehaviourCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (Nerin::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}
BENCHMARK(BM_UpdateScriptBehaviours)->Unit(benchmark::kMillisecond);
}

NERIN_BENCHMARK_MAIN()

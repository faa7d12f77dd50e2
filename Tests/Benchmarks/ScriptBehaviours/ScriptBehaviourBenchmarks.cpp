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
#include "Tests/Support/Scripts/ScriptTestRuntime.h"

namespace
{
const int kBehaviourCount = 10000;

bool SetUpScripts()
{
    AddScriptingClassesToRegistry();
    StartObjectModel(kObjectModelWithMessageHandlers);
    return testscript::Start({.dataFolder = NERIN_BENCH_DATA, .delayedCalls = false});
}

void BM_UpdateScriptBehaviours(benchmark::State& state)
{
    static bool s_Ready = SetUpScripts();
    if (!s_Ready)
    {
        state.SkipWithError("script runtime did not start");
        return;
    }
    MonoScript* script = testscript::Script("Counter");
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

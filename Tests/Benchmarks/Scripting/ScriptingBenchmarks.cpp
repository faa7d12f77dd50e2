#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Threads/Thread.h"

namespace
{
int RawCall(int value) { return value & 1; }
int PlainCall(int value) { return value & 1; }

MonoClass* s_Bench = nullptr;

bool StartRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    BaseObjectManager::StaticInitialize();
    TextAsset::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    StartObjectModel(kObjectModelClassesOnly);

    std::string data = NERIN_BENCH_DATA;
    std::string engine;
    if (!ReadStringFromFile(&engine, NERIN_ENGINE_DLL)
        || !WriteBytesToFile(engine.data(), engine.size(), data + "/Managed/NerinEngine.dll"))
        return false;
    File::SetCurrentDirectory(data);
    if (!InitializeMonoFromMain({ "/usr/lib", data + "/Managed" }, "/etc", 0, nullptr))
        return false;
    RegisterRawInternalCall("Bench::RawCall", (const void*)&RawCall);
    RegisterInternalCall("Bench::PlainCall", (const void*)&PlainCall);

    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);
    manager->GetAssemblyNames() = { "NerinEngine.dll", "", "Bench.dll" };
    if (manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()) != MonoManager::kEverythingLoaded)
        return false;
    s_Bench = manager->GetMonoClassWithAssemblyName("Bench", "", "Bench.dll");
    return s_Bench != nullptr;
}

void BM_InvokeThroughTheRuntime(benchmark::State& state)
{
    ScriptingInvocation invocation(s_Bench, "Add");
    invocation.arguments.AddInt(2);
    invocation.arguments.AddInt(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeThroughTheRuntime);

void BM_InvokeThroughAnUnmanagedThunk(benchmark::State& state)
{
    typedef int (*AddThunk)(int, int, MonoException**);
    AddThunk add = (AddThunk)mono_method_get_unmanaged_thunk(mono_class_get_method_from_name(s_Bench, "Add", 2));
    MonoException* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(add(2, 3, &exception));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeThroughAnUnmanagedThunk);

// Each iteration is one managed loop of 1000 internal calls; items are the calls.
void InternalCalls(benchmark::State& state, const char* loop)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, loop, 1);
    int times = 1000;
    void* parameters[] = { &times };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}
void BM_RawInternalCallFromScript(benchmark::State& state) { InternalCalls(state, "LoopRaw"); }
void BM_InternalCallFromScript(benchmark::State& state) { InternalCalls(state, "LoopPlain"); }
BENCHMARK(BM_RawInternalCallFromScript);
BENCHMARK(BM_InternalCallFromScript);
}

int main(int argc, char** argv)
{
    // As the player starts: the memory manager first.
    MemoryManager::StaticInitialize();
    if (!StartRuntime())
    {
        fprintf(stderr, "The script runtime could not be started\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

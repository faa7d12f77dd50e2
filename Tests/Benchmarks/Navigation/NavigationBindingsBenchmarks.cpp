// NavMesh.Raycast and NavMesh.SamplePosition called from C# through the navigation bindings, beside the
// same queries made from C++ on the level's NavMesh asset: the difference is the cost of the binding.
// The level's mesh is an 8 x 8 set of 10 x 10 tiles of 6 x 6 squares written by Tools/NavTileBaker.py;
// the ray runs 8 m over the surface and reaches its target, the sample lies 0.5 m above the mesh. Each
// iteration is 1000 calls; items are calls. The target is a difference under 100 ns a call.
//
// Path queries, the path request and its corners, between the 10,000 fixed random pairs of ends of the
// kit's own path benchmark on an 8 x 8 set of 12 x 12 squares (9,216 polygons): NavMesh.CalculatePath and
// NavMeshPath.corners from C#, the NavMesh asset's CalculatePolygonPath and CalculatePathCorners from C++,
// and the navigation kit alone doing the same calls on the same mesh (the nearest polygons of both ends
// with the asset's extents, one sliced search of 65,535 iterations into 256 polygons, its corners). Items
// are queries; "corners" is the corners a query found, the same in all three. The script's queries and the
// kit alone also run in turn in one benchmark, which checks that both find the same corners.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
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
#include "Runtime/NavMesh/NavMeshPath.h"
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
// The path queries' mesh, made the level's mesh while they run from C#.
NavMesh* s_PathMesh = nullptr;
NavMeshSettings* s_Settings = nullptr;
constexpr int kPathPairs = 10000;
const std::vector<float> s_PathEnds = PathQueryEnds(kPathPairs);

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
    const std::vector<uint8_t> pathSet = BakeBenchmarkGrid(8, 8, 12);
    if (pathSet.empty())
        return false;
    s_PathMesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kObjectCreateDefault));
    s_PathMesh->SetMeshData(pathSet.data(), pathSet.size());
    s_PathMesh->AwakeFromLoad(kDidLoadFromDisk);
    s_Settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemBaseObject, kObjectCreateDefault));
    s_Settings->SetNavMesh(s_NavMesh);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, s_Settings);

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
    return s_Bench != nullptr && s_NavMesh->GetInternalNavMesh() != nullptr && s_PathMesh->GetInternalNavMesh() != nullptr;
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

void BM_PathQueriesFromScript(benchmark::State& state)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, "PathQueries", 3);
    if (method == nullptr)
    {
        state.SkipWithError("the bench method is missing from the bench assembly");
        return;
    }
    MonoArray* ends = mono_array_new(mono_domain_get(), mono_get_single_class(), s_PathEnds.size());
    std::copy(s_PathEnds.begin(), s_PathEnds.end(), mono_array_addr(ends, float, 0));
    const uint32_t pin = mono_gchandle_new(reinterpret_cast<MonoObject*>(ends), true);
    s_Settings->SetNavMesh(s_PathMesh);
    int first = 0;
    int times = 100;
    double corners = 0.0;
    void* parameters[] = {ends, &first, &times};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* found = mono_runtime_invoke(method, nullptr, parameters, &exception);
        if (exception != nullptr || found == nullptr)
        {
            state.SkipWithError("the bench method threw");
            break;
        }
        corners += *static_cast<int*>(mono_object_unbox(found));
        first = (first + times) % kPathPairs;
    }
    s_Settings->SetNavMesh(s_NavMesh);
    mono_gchandle_free(pin);
    state.SetItemsProcessed(state.iterations() * times);
    state.counters["corners"] = corners / double(state.iterations() * times);
}
BENCHMARK(BM_PathQueriesFromScript)->Unit(benchmark::kMicrosecond);

void BM_PathQueriesFromNative(benchmark::State& state)
{
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU);
    NavMeshPath path;
    Vector3f corners[NavMeshPath::kMaxPathPolygons + 2];
    int i = 0;
    double total = 0.0;
    for (auto _ : state)
    {
        const float* ends = &s_PathEnds[size_t(i) * 6];
        i = (i + 1) % kPathPairs;
        if (s_PathMesh->CalculatePolygonPath(Vector3f(ends), Vector3f(ends + 3), filter, path) > 0)
            total += s_PathMesh->CalculatePathCorners(path, corners, path.GetPolygonCount() + 2);
        benchmark::DoNotOptimize(corners[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["corners"] = total / double(state.iterations());
}
BENCHMARK(BM_PathQueriesFromNative)->Unit(benchmark::kMicrosecond);

// The floor: the same calls on the kit's own query object over the same mesh.
struct KitPathQueries
{
    KitPathQueries() : query(dtAllocNavMeshQuery(s_PathMesh->GetInternalNavMesh(), 2048)), extents(s_PathMesh->GetQueryExtents()) {}
    ~KitPathQueries() { dtFreeNavMeshQuery(query); }
    // The corners between the ends of pair `pair`, 0 without a path.
    int Query(int pair)
    {
        const float* s = &s_PathEnds[size_t(pair) * 6];
        const float* e = s + 3;
        dtPolyRef startRef = 0, endRef = 0;
        float startPos[3], endPos[3];
        query->findNearestPoly(e, extents.GetPtr(), &filter, &endRef, endPos);
        query->findNearestPoly(s, extents.GetPtr(), &filter, &startRef, startPos);
        int count = 0, cornerCount = 0;
        query->initSlicedFindPath(startRef, endRef, startPos, endPos, &filter);
        query->updateSlicedFindPath(65535, nullptr);
        query->finalizeSlicedFindPath(path, &count, NavMeshPath::kMaxPathPolygons);
        if (count > 0 && query->findStraightPath(startPos, endPos, path, count, corners, nullptr, nullptr, &cornerCount, count + 2) == DT_SUCCESS)
            return cornerCount;
        return 0;
    }

    dtNavMeshQuery* query;
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU);
    const Vector3f extents;
    dtPolyRef path[NavMeshPath::kMaxPathPolygons];
    float corners[(NavMeshPath::kMaxPathPolygons + 2) * 3];
};

void BM_PathQueriesKitAlone(benchmark::State& state)
{
    KitPathQueries kit;
    if (kit.query == nullptr)
    {
        state.SkipWithError("the query did not initialise");
        return;
    }
    int i = 0;
    double total = 0.0;
    for (auto _ : state)
    {
        total += kit.Query(i);
        i = (i + 1) % kPathPairs;
        benchmark::DoNotOptimize(kit.corners[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["corners"] = total / double(state.iterations());
}
BENCHMARK(BM_PathQueriesKitAlone)->Unit(benchmark::kMicrosecond);

// The script's queries and the kit alone in turn over the same 100 pairs an iteration, so that both share
// the machine's load: "ours us" and "kit us" are their times a query, "ratio" ours over the kit's.
void BM_PathQueriesFromScriptBesideKitAlone(benchmark::State& state)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, "PathQueries", 3);
    KitPathQueries kit;
    if (method == nullptr || kit.query == nullptr)
    {
        state.SkipWithError("the bench method or the query is missing");
        return;
    }
    MonoArray* ends = mono_array_new(mono_domain_get(), mono_get_single_class(), s_PathEnds.size());
    std::copy(s_PathEnds.begin(), s_PathEnds.end(), mono_array_addr(ends, float, 0));
    const uint32_t pin = mono_gchandle_new(reinterpret_cast<MonoObject*>(ends), true);
    s_Settings->SetNavMesh(s_PathMesh);
    int first = 0;
    int times = 100;
    void* parameters[] = {ends, &first, &times};
    double oursSeconds = 0.0, kitSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        MonoObject* exception = nullptr;
        MonoObject* found = mono_runtime_invoke(method, nullptr, parameters, &exception);
        const auto between = std::chrono::steady_clock::now();
        int corners = 0;
        for (int i = 0; i < times; ++i)
            corners += kit.Query((first + i) % kPathPairs);
        const auto end = std::chrono::steady_clock::now();
        if (exception != nullptr || found == nullptr || *static_cast<int*>(mono_object_unbox(found)) != corners)
        {
            state.SkipWithError("the script's queries did not find the kit's corners");
            break;
        }
        oursSeconds += std::chrono::duration<double>(between - start).count();
        kitSeconds += std::chrono::duration<double>(end - between).count();
        first = (first + times) % kPathPairs;
    }
    s_Settings->SetNavMesh(s_NavMesh);
    mono_gchandle_free(pin);
    const double queries = double(state.iterations()) * times;
    state.SetItemsProcessed(int64_t(queries));
    state.counters["ours us"] = 1e6 * oursSeconds / queries;
    state.counters["kit us"] = 1e6 * kitSeconds / queries;
    state.counters["ratio"] = kitSeconds > 0.0 ? oursSeconds / kitSeconds : 0.0;
}
BENCHMARK(BM_PathQueriesFromScriptBesideKitAlone)->Unit(benchmark::kMillisecond);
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

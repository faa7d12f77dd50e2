#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    // Initialises the manager and keeps one block live in the default heap, as a running engine does:
    // otherwise every free would empty the pool and hand it back to the system. main calls it first, on
    // the main thread: a first call on a benchmark thread would leave the manager uninitialised.
    void EnsureInitialized()
    {
        static void* s_KeepAlive = (MemoryManager::StaticInitialize(), malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, "", 0));
        benchmark::DoNotOptimize(s_KeepAlive);
    }
}

static void BM_MallocInternalPair(benchmark::State& state)
{
    EnsureInitialized();
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = malloc_internal(size, 16, kMemDefault, kAllocateOptionNone, "", 0);
        benchmark::DoNotOptimize(p);
        free_alloc_internal(p, kMemDefault);
    }
}
// One thread, and four at once (each thread's pairs go to the heaps the manager gives that thread).
BENCHMARK(BM_MallocInternalPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_MallocInternalPair)->Arg(16)->Arg(64)->Arg(256)->Threads(4);

// The global operators: label NewDelete, through the same entry points.
static void BM_NewDeletePair(benchmark::State& state)
{
    EnsureInitialized();
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = ::operator new(size);
        benchmark::DoNotOptimize(p);
        ::operator delete(p);
    }
}
BENCHMARK(BM_NewDeletePair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_NewDeletePair)->Arg(16)->Arg(64)->Arg(256)->Threads(4);

// The labelled operator behind NERIN_NEW and the free behind NERIN_DELETE, as every engine object takes.
static void BM_LabelledNewDeletePair(benchmark::State& state)
{
    EnsureInitialized();
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = ::operator new(size, kMemDefault, false, "", 0);
        benchmark::DoNotOptimize(p);
        free_alloc_internal(p, kMemDefault);
    }
}
BENCHMARK(BM_LabelledNewDeletePair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_LabelledNewDeletePair)->Arg(16)->Arg(64)->Arg(256)->Threads(4);

static void BM_GlibcMallocPair(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_GlibcMallocPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_GlibcMallocPair)->Arg(16)->Arg(64)->Arg(256)->Threads(4);

static void BM_TempStackPair(benchmark::State& state)
{
    EnsureInitialized();
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = malloc_internal(size, 16, kMemDefaultTemp, kAllocateOptionNone, "", 0);
        benchmark::DoNotOptimize(p);
        free_alloc_internal(p, kMemDefaultTemp);
    }
}
BENCHMARK(BM_TempStackPair)->Arg(16)->Arg(256);

// Sixteen nested temporary blocks, freed in reverse order.
static void BM_TempStackNested(benchmark::State& state)
{
    EnsureInitialized();
    void* blocks[16];
    for (auto _ : state)
    {
        for (int i = 0; i < 16; ++i)
            blocks[i] = malloc_internal(64, 16, kMemDefaultTemp, kAllocateOptionNone, "", 0);
        benchmark::DoNotOptimize(blocks);
        for (int i = 15; i >= 0; --i)
            free_alloc_internal(blocks[i], kMemDefaultTemp);
    }
}
BENCHMARK(BM_TempStackNested);

int main(int argc, char** argv)
{
    EnsureInitialized();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// The main of a benchmark program: the memory manager is set up first, as the player's start-up does,
// so that blocks come from the heaps, caches and temporary stacks the player uses (a manager that was
// never set up serves every label from its fallback heap).

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"

#define NERIN_BENCHMARK_MAIN()                                          \
    int main(int argc, char** argv)                                     \
    {                                                                   \
        MemoryManager::StaticInitialize();                              \
        benchmark::Initialize(&argc, argv);                             \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))         \
            return 1;                                                   \
        benchmark::RunSpecifiedBenchmarks();                            \
        benchmark::Shutdown();                                          \
        return 0;                                                       \
    }

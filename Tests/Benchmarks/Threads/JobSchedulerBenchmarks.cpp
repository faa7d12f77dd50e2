#include <benchmark/benchmark.h>

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    void* EmptyJob(void* data) { return data; }
}

// A group of 1,000 empty jobs: reserve, submit, wait. Range: worker threads.
static void BM_EmptyJobGroup(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0), JobScheduler::kDefaultJobGroups, -1);
    for (auto _ : state)
    {
        int group = scheduler.BeginGroup(1000);
        for (int i = 0; i < 1000; ++i)
            scheduler.SubmitJob(group, EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EmptyJobGroup)->Arg(0)->Arg(1)->Arg(3)->Arg(JobSchedulerWorkerCount(GetNumberOfPhysicalCores()))->UseRealTime();

NERIN_BENCHMARK_MAIN()

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sched.h>

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    void* Square(void* data)
    {
        intptr_t v = reinterpret_cast<intptr_t>(data);
        return reinterpret_cast<void*>(v * v);
    }

    struct Rendezvous
    {
        Semaphore released;
        std::atomic<int> ranOnMain{0};
        std::atomic<int> ranElsewhere{0};
    };
    void Count(Rendezvous* r)
    {
        (CurrentThreadIsMainThread() ? r->ranOnMain : r->ranElsewhere)++;
    }
    // The two jobs need each other: one waits until the other has run, so each runs on a different thread.
    void* WaitForPartner(void* data)
    {
        Rendezvous* r = static_cast<Rendezvous*>(data);
        Count(r);
        r->released.WaitForSignal();
        return nullptr;
    }
    void* ReleasePartner(void* data)
    {
        Rendezvous* r = static_cast<Rendezvous*>(data);
        Count(r);
        r->released.Signal();
        return nullptr;
    }
}

TEST(JobScheduler, GroupOfJobsFillsEveryResultSlot)
{
    JobScheduler scheduler(3, 4, -1);
    const int kJobs = 1000;
    std::vector<void*> results(kJobs, nullptr);
    int group = scheduler.BeginGroup(kJobs);
    ASSERT_GE(group, 0);
    for (intptr_t i = 0; i < kJobs; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(i), &results[i]));
    scheduler.WaitForGroup(group);
    for (intptr_t i = 0; i < kJobs; ++i)
        ASSERT_EQ(reinterpret_cast<intptr_t>(results[i]), i * i) << "job " << i;
    // The group is free again.
    int again = scheduler.BeginGroup(1);
    EXPECT_GE(again, 0);
    scheduler.WaitForGroup(again);
}

TEST(JobScheduler, WaitingThreadRunsJobsOfItsGroup)
{
    JobScheduler scheduler(1, 4, -1);
    Rendezvous r;
    int group = scheduler.BeginGroup(2);
    scheduler.SubmitJob(group, WaitForPartner, &r, nullptr);
    scheduler.SubmitJob(group, ReleasePartner, &r, nullptr);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(r.ranOnMain.load(), 1);
    EXPECT_EQ(r.ranElsewhere.load(), 1);
}

TEST(JobScheduler, WithoutWorkersJobsRunAtSubmission)
{
    JobScheduler scheduler(0, 4, -1);
    EXPECT_EQ(scheduler.GetThreadCount(), 0);
    void* result = nullptr;
    int group = scheduler.BeginGroup(1);
    ASSERT_GE(group, 0);
    ASSERT_TRUE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(7), &result));
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 49);
    EXPECT_TRUE(scheduler.IsGroupFinished(group));
    scheduler.WaitForGroup(group);
}

TEST(JobScheduler, IsGroupFinishedOnceEverySubmittedJobHasRun)
{
    JobScheduler scheduler(2, 4, -1);
    std::vector<void*> results(50, nullptr);
    int group = scheduler.BeginGroup(50);
    for (intptr_t i = 0; i < 50; ++i)
        scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(i + 1), &results[i]);
    while (!scheduler.IsGroupFinished(group))
        std::this_thread::yield();
    for (intptr_t i = 0; i < 50; ++i)
        ASSERT_EQ(reinterpret_cast<intptr_t>(results[i]), (i + 1) * (i + 1));
    scheduler.WaitForGroup(group);
}

TEST(JobScheduler, FifthGroupIsRefused)
{
    JobScheduler scheduler(1, 4, -1);
    int groups[4];
    for (int& g : groups)
        g = scheduler.BeginGroup(1);
    LogCapture log;
    EXPECT_EQ(scheduler.BeginGroup(1), -1);
    EXPECT_TRUE(log.Contains("JobScheduler: too many job groups"));
    for (int g : groups)
        scheduler.WaitForGroup(g);
}

TEST(JobScheduler, SubmissionsBeyondTheAnnouncedCountAreRefused)
{
    JobScheduler scheduler(1, 4, -1);
    std::vector<void*> results(3, nullptr);
    int group = scheduler.BeginGroup(2);
    LogCapture log;
    EXPECT_TRUE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(2), &results[0]));
    EXPECT_TRUE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(3), &results[1]));
    EXPECT_FALSE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(4), &results[2]));
    EXPECT_TRUE(log.Contains("more jobs submitted than announced"));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(reinterpret_cast<intptr_t>(results[1]), 9);
    EXPECT_EQ(results[2], nullptr);
}

TEST(JobScheduler, BadGroupIDsAreRefused)
{
    JobScheduler scheduler(1, 4, -1);
    LogCapture log;
    const int bad[] = {-1, 4, 100, 2}; // 2 is in range but not reserved
    for (int g : bad)
    {
        EXPECT_FALSE(scheduler.SubmitJob(g, Square, nullptr, nullptr)) << g;
        scheduler.WaitForGroup(g);
    }
    EXPECT_EQ(log.Messages().size(), 2 * std::size(bad));
    // Nothing was disturbed: all four groups can still be reserved.
    int groups[4];
    for (int& g : groups)
    {
        g = scheduler.BeginGroup(1);
        EXPECT_GE(g, 0);
    }
    for (int g : groups)
        scheduler.WaitForGroup(g);
}

TEST(JobScheduler, WorkerCountFollowsTheCores)
{
    const int cases[][2] = {{1, 0}, {2, 1}, {8, 7}, {129, 128}, {200, 128}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(JobSchedulerWorkerCount(c[0]), c[1]) << c[0] << " cores";
}

TEST(JobScheduler, GlobalSchedulerExistsBetweenCreateAndDestroy)
{
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 4);
    EXPECT_EQ(GetJobScheduler()->GetThreadCount(), JobSchedulerWorkerCount(GetNumberOfPhysicalCores()));
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
}

// The CPUs this program may use, read before any test pins the main thread.
const struct ProcessorsAtLoad
{
    ProcessorsAtLoad() { valid = sched_getaffinity(0, sizeof(set), &set) == 0; }
    cpu_set_t set;
    bool valid;
} s_ProcessorsAtLoad;

// CreateJobScheduler pins the main thread beside its workers; once they are gone the main thread (and
// every thread it starts from then on) may use every processor again.
TEST(JobScheduler, DestroyingTheGlobalSchedulerUnpinsTheMainThread)
{
    ASSERT_TRUE(s_ProcessorsAtLoad.valid);
    if (CPU_COUNT(&s_ProcessorsAtLoad.set) < 2)
        GTEST_SKIP() << "one processor: pinning changes nothing";
    cpu_set_t now;
    CreateJobScheduler();
    ASSERT_EQ(sched_getaffinity(0, sizeof(now), &now), 0);
    EXPECT_EQ(CPU_COUNT(&now), 1);
    DestroyJobScheduler();
    ASSERT_EQ(sched_getaffinity(0, sizeof(now), &now), 0);
    EXPECT_TRUE(CPU_EQUAL(&now, &s_ProcessorsAtLoad.set)) << CPU_COUNT(&now) << " CPUs";
}

TEST(PhysicalCores, HyperThreadsOfOneCoreCountOnce)
{
    namespace fs = std::filesystem;
    const TestFolder folder("nerin-cpu");
    const fs::path root = folder.Folder();
    struct Cpu
    {
        const char* name;
        int package, core; // -1: no topology (offline)
    };
    const Cpu cpus[] = {{"cpu0", 0, 0}, {"cpu1", 0, 0}, {"cpu2", 0, 1}, {"cpu3", 1, 0}, {"cpu4", -1, -1}, {"cpufreq", 0, 5}};
    for (const Cpu& c : cpus)
    {
        fs::create_directories(root / c.name / "topology");
        if (c.package < 0)
            continue;
        std::ofstream(root / c.name / "topology" / "physical_package_id") << c.package << "\n";
        std::ofstream(root / c.name / "topology" / "core_id") << c.core << "\n";
    }
    EXPECT_EQ(CountPhysicalCores(root.c_str()), 3);
    EXPECT_EQ(CountPhysicalCores((root / "missing").c_str()), 0);
    EXPECT_GE(GetNumberOfPhysicalCores(), 1);
}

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
#include "Tests/Support/Engine/NoDefaultStackThreads.h"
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

namespace
{
    // The CPUs each of the process's threads named `name` may use.
    std::vector<cpu_set_t> ThreadMasks(const std::string& name)
    {
        std::vector<cpu_set_t> masks;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        {
            std::string comm;
            std::getline(std::ifstream(task.path() / "comm"), comm);
            if (comm != name)
                continue;
            cpu_set_t mask;
            if (sched_getaffinity(std::stoi(task.path().filename().string()), sizeof(mask), &mask) == 0)
                masks.push_back(mask);
        }
        return masks;
    }
}

// The process's scheduler binds no thread to a CPU, and counts the cores of the CPUs the process may use
// when it is created: the main thread confined to two CPUs gets at most one worker, which may run on both.
TEST(JobScheduler, TheGlobalSchedulerBindsNoThreadAndCountsTheCpusItMayUse)
{
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof(process), &process), 0);
    if (CPU_COUNT(&process) < 3)
        GTEST_SKIP() << "fewer than three CPUs: confining to two changes nothing";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &process))
        {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
    const int coresOfTwo = CountPhysicalCores("/sys/devices/system/cpu", true);
    CreateJobScheduler();
    cpu_set_t main;
    ASSERT_EQ(sched_getaffinity(0, sizeof(main), &main), 0);
    const int workers = GetJobScheduler()->GetThreadCount();
    // A worker names itself as it starts.
    std::vector<cpu_set_t> masks = ThreadMasks("NerinWorker");
    for (int i = 0; i < 5000 && int(masks.size()) < workers; ++i)
    {
        Thread::Sleep(0.001);
        masks = ThreadMasks("NerinWorker");
    }
    DestroyJobScheduler();
    sched_setaffinity(0, sizeof(process), &process);

    EXPECT_TRUE(CPU_EQUAL(&main, &two)) << "the main thread keeps its CPUs: " << CPU_COUNT(&main);
    EXPECT_TRUE(coresOfTwo == 1 || coresOfTwo == 2) << coresOfTwo << " cores on two CPUs";
    EXPECT_EQ(workers, JobSchedulerWorkerCount(coresOfTwo));
    ASSERT_EQ(int(masks.size()), workers);
    for (const cpu_set_t& mask : masks)
        EXPECT_TRUE(CPU_EQUAL(&mask, &two)) << "a worker may use " << CPU_COUNT(&mask) << " CPUs";
}

// Workers the system cannot start are left out with one line; without any, jobs run where they are
// submitted and every result is there.
TEST(JobScheduler, WorkersThatCannotStartLeaveTheJobsToTheSubmitter)
{
    LogCapture log;
    NoDefaultStackThreads noThreads;
    JobScheduler scheduler(4, 4, 1);
    EXPECT_EQ(scheduler.GetThreadCount(), 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"JobScheduler: could not create worker thread 1 of 4 (Resource temporarily unavailable); jobs run on 0 "
                                                       "workers and on the threads that wait for them"});
    std::vector<void*> results(10, nullptr);
    const int group = scheduler.BeginGroup(10);
    ASSERT_GE(group, 0);
    for (intptr_t i = 0; i < 10; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, reinterpret_cast<void*>(i), &results[i]));
    scheduler.WaitForGroup(group);
    for (intptr_t i = 0; i < 10; ++i)
        EXPECT_EQ(reinterpret_cast<intptr_t>(results[i]), i * i);
}

namespace
{
    struct HeldJob
    {
        std::atomic<bool> started{false};
        std::atomic<int>* othersDone = nullptr;
        int othersWanted = 0;
        bool sawOthers = false;
    };
    // Holds its worker until the other group's jobs have run (or a few seconds have passed).
    void* HoldUntilOthersRan(void* data)
    {
        HeldJob* held = static_cast<HeldJob*>(data);
        held->started.store(true);
        for (int i = 0; i < 5000 && held->othersDone->load() < held->othersWanted; ++i)
            Thread::Sleep(0.001);
        held->sawOthers = held->othersDone->load() == held->othersWanted;
        return nullptr;
    }
    struct OtherJobs
    {
        std::atomic<int> done{0};
        std::atomic<int> onMain{0};
    };
    void* CountOther(void* data)
    {
        OtherJobs* other = static_cast<OtherJobs*>(data);
        if (CurrentThreadIsMainThread())
            other->onMain++;
        other->done++;
        return nullptr;
    }
}

// The only worker holds the last job of the waited group until another group's queued jobs have run:
// the waiting thread runs them instead of sleeping.
TEST(JobScheduler, AWaitingThreadRunsOtherGroupsQueuedJobsWhileItsOwnRun)
{
    JobScheduler scheduler(1, 4, -1);
    OtherJobs other;
    HeldJob held;
    held.othersDone = &other.done;
    held.othersWanted = 8;
    const int waited = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(waited, HoldUntilOthersRan, &held, nullptr));
    for (int i = 0; i < 5000 && !held.started.load(); ++i)
        Thread::Sleep(0.001);
    ASSERT_TRUE(held.started.load()) << "the worker took the held job";
    const int queued = scheduler.BeginGroup(held.othersWanted);
    for (int i = 0; i < held.othersWanted; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(queued, CountOther, &other, nullptr));

    scheduler.WaitForGroup(waited);
    EXPECT_TRUE(held.sawOthers);
    EXPECT_EQ(other.onMain.load(), held.othersWanted);
    EXPECT_TRUE(scheduler.IsGroupFinished(queued));
    scheduler.WaitForGroup(queued);
    // Both groups are free again.
    int groups[4];
    for (int& g : groups)
        EXPECT_GE(g = scheduler.BeginGroup(1), 0);
    for (int g : groups)
        scheduler.WaitForGroup(g);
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

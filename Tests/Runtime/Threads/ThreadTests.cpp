#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    void* WaitForQuit(void* data)
    {
        Thread* self = static_cast<Thread*>(data);
        while (!self->IsQuitSignaled())
            Thread::Sleep(0.001);
        return nullptr;
    }

    struct NameProbe
    {
        char name[32];
    };
    void* ReadOwnName(void* data)
    {
        NameProbe* probe = static_cast<NameProbe*>(data);
        pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
        return nullptr;
    }
}

TEST(Thread, RunsUntilAskedToQuitAndJoins)
{
    Thread thread;
    thread.SetName("QuitTest");
    ASSERT_TRUE(thread.Run(WaitForQuit, &thread));
    EXPECT_TRUE(thread.IsRunning());
    LogCapture log;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(log.Messages().empty());
    // A thread may be started again after WaitForExit.
    ASSERT_TRUE(thread.Run(WaitForQuit, &thread));
    thread.WaitForExit(true);
}

TEST(Thread, NamesAreCutToFifteenCharacters)
{
    NameProbe probe = {};
    Thread thread;
    thread.SetName("AVeryLongWorkerThreadName");
    thread.Run(ReadOwnName, &probe);
    thread.WaitForExit(false);
    EXPECT_STREQ(probe.name, "AVeryLongWorker");
}

TEST(Thread, CreationFailureIsLoggedAndReported)
{
    // The address space may grow by 512 MB only, less than the 4 GB stack asked for.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    unsigned long long vmPages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%llu", &vmPages), 1);
    std::fclose(statm);
    LogCapture log;
    Thread thread;
    thread.SetName("Huge");
    rlimit limited = old;
    limited.rlim_cur = vmPages * (unsigned long long)sysconf(_SC_PAGESIZE) + (512ull << 20);
    bool started;
    {
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        started = thread.Run(WaitForQuit, &thread, 0xFFFFF000u, -1);
        setrlimit(RLIMIT_AS, &old);
    }
    ASSERT_FALSE(started);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(log.Contains("Could not create thread 'Huge'"));
    thread.WaitForExit(false);
    EXPECT_FALSE(log.Contains("Thread shouldn't be running anymore"));
}

TEST(Thread, WaitForExitOnANeverStartedThreadLogsNothing)
{
    LogCapture log;
    {
        Thread thread;
        thread.WaitForExit(false);
    }
    EXPECT_TRUE(log.Messages().empty());
}

TEST(Thread, DestroyingAnUnjoinedThreadIsReported)
{
    LogCapture log;
    Semaphore release;
    struct Data
    {
        Semaphore* release;
    } data = {&release};
    alignas(Thread) unsigned char storage[sizeof(Thread)];
    Thread* thread = new (storage) Thread();
    thread->SetName("Leaky");
    thread->Run([](void* d) -> void* {
        static_cast<Data*>(d)->release->WaitForSignal();
        return nullptr;
    }, &data);
    thread->~Thread();
    EXPECT_TRUE(log.Contains("***Thread 'Leaky' was not cleaned up!***"));
    // Let the thread finish and join it through the still-valid handle bytes.
    release.Signal();
    thread->WaitForExit(false);
}

TEST(Thread, PriorityMapsOntoThePolicyRange)
{
    struct Case
    {
        ThreadPriority priority;
        int minimum, maximum, defaultPriority, expected;
    };
    const Case cases[] = {
        {kLowPriority, 15, 47, 31, 15},
        {kBelowNormalPriority, 15, 47, 31, 23},
        {kNormalPriority, 15, 47, 31, 31},
        {kHighPriority, 15, 47, 31, 47},
        {kBelowNormalPriority, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::ComputeSchedulingPriority(c.priority, c.minimum, c.maximum, c.defaultPriority), c.expected);
}

TEST(Thread, PriorityBeforeRunIsKeptAndApplied)
{
    Thread thread;
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(thread.GetPriority(), kLowPriority);
    ASSERT_TRUE(thread.Run(WaitForQuit, &thread));
    EXPECT_EQ(thread.GetPriority(), kLowPriority);
    thread.WaitForExit(true);
}

// The CPUs the process may use, read before any test pins the main thread.
const struct LoadTimeCpus
{
    LoadTimeCpus() { valid = sched_getaffinity(0, sizeof(set), &set) == 0; }
    cpu_set_t set;
    bool valid;
} s_LoadTimeCpus;

TEST(Thread, AffinityOnlyForAProcessorIndex)
{
    EXPECT_EQ(Thread::GetAffinityCpu(-1), -1);
    int cpu = Thread::GetAffinityCpu(2);
    EXPECT_GE(cpu, 0);
    ASSERT_TRUE(s_LoadTimeCpus.valid);
    EXPECT_TRUE(CPU_ISSET(cpu, &s_LoadTimeCpus.set));
}

namespace
{
    struct AffinityProbe
    {
        cpu_set_t set;
        bool valid = false;
    };
    void* ReadOwnAffinity(void* data)
    {
        AffinityProbe* probe = static_cast<AffinityProbe*>(data);
        probe->valid = sched_getaffinity(0, sizeof(probe->set), &probe->set) == 0;
        return nullptr;
    }
}

// The main thread is pinned while the job scheduler runs; the threads it starts keep only the processor
// they ask for, and the main thread gets every processor back when unpinned.
TEST(Thread, StartedThreadsOfAPinnedCreatorGetTheProcessorsTheyAskFor)
{
    ASSERT_TRUE(s_LoadTimeCpus.valid);
    if (CPU_COUNT(&s_LoadTimeCpus.set) < 2)
        GTEST_SKIP() << "one processor: pinning changes nothing";
    cpu_set_t second;
    CPU_ZERO(&second);
    CPU_SET(Thread::GetAffinityCpu(1), &second);
    const struct
    {
        int processor;
        const cpu_set_t* expected;
    } kCases[] = { { -1, &s_LoadTimeCpus.set }, { 1, &second } };

    Thread::SetCurrentThreadProcessor(0);
    for (const auto& c : kCases)
    {
        AffinityProbe probe;
        Thread thread;
        ASSERT_TRUE(thread.Run(&ReadOwnAffinity, &probe, 0, c.processor));
        thread.WaitForExit(false);
        ASSERT_TRUE(probe.valid);
        EXPECT_TRUE(CPU_EQUAL(&probe.set, c.expected)) << "processor " << c.processor << ": " << CPU_COUNT(&probe.set) << " CPUs";
    }
    Thread::SetCurrentThreadProcessor(-1);
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof(now), &now), 0);
    EXPECT_TRUE(CPU_EQUAL(&now, &s_LoadTimeCpus.set)) << CPU_COUNT(&now) << " CPUs";
}

TEST(Thread, MainThreadIsRecordedAtLoadTime)
{
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::mainThreadId));
    EXPECT_TRUE(CurrentThreadIsMainThread());
    bool onOther = true;
    std::thread t([&] { onOther = CurrentThreadIsMainThread(); });
    t.join();
    EXPECT_FALSE(onOther);
}

TEST(Mutex, IsRecursiveAndIsLockedAnswersForOtherThreadsOnly)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()); // recursive
    EXPECT_FALSE(mutex.IsLocked()); // held by the caller itself
    bool lockedSeenFromOther = false;
    bool tryLockFromOther = true;
    std::thread t([&] {
        lockedSeenFromOther = mutex.IsLocked();
        tryLockFromOther = mutex.TryLock();
    });
    t.join();
    EXPECT_TRUE(lockedSeenFromOther);
    EXPECT_FALSE(tryLockFromOther);
    mutex.Unlock();
    mutex.Unlock();
    std::thread u([&] { lockedSeenFromOther = mutex.IsLocked(); });
    u.join();
    EXPECT_FALSE(lockedSeenFromOther);
}

TEST(Thread, RunningTimeOfTheCallingThreadIsNonNegative)
{
    EXPECT_GE(Thread::GetThreadRunningTime(Thread::GetCurrentThreadID()), 0.0);
}

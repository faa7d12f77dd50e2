#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"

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

// A processor index is a hint: the thread may run on every CPU the process may, so that one whose CPU
// is busy moves instead of keeping its waiters waiting.
TEST(Thread, AProcessorIndexBindsNoCpu)
{
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof(process), &process), 0);
    for (int processor : { -1, 0, 1, 2 })
    {
        AffinityProbe probe;
        Thread thread;
        ASSERT_TRUE(thread.Run(&ReadOwnAffinity, &probe, 0, processor));
        EXPECT_EQ(thread.GetProcessor(), processor);
        thread.WaitForExit(false);
        ASSERT_TRUE(probe.valid);
        EXPECT_TRUE(CPU_EQUAL(&probe.set, &process)) << "processor " << processor << ": " << CPU_COUNT(&probe.set) << " of "
                                                     << CPU_COUNT(&process) << " CPUs";
    }
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof(now), &now), 0);
    EXPECT_TRUE(CPU_EQUAL(&now, &process)) << "the creator's CPUs are left as they were";
}

// TryRun is Run without the log line, for callers that say themselves what they do instead; a thread
// given its own stack size starts where the default one cannot.
TEST(Thread, TryRunReportsTheErrorWithoutALogLine)
{
    LogCapture log;
    Thread thread;
    thread.SetName("NoStack");
    int error = 0;
    {
        NoDefaultStackThreads noThreads;
        error = thread.TryRun(WaitForQuit, &thread);
        EXPECT_EQ(error, EAGAIN) << std::strerror(error);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(log.Messages().empty());

        ASSERT_EQ(thread.TryRun(WaitForQuit, &thread, 256 * 1024), 0);
        EXPECT_TRUE(thread.IsRunning());
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.Run(WaitForQuit, &thread));
    }
    EXPECT_EQ(log.Count("Could not create thread 'NoStack': Resource temporarily unavailable"), 1);
    thread.WaitForExit(false);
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

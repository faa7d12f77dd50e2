#pragma once
// Every engine thread is started through Thread: it names the thread (names are cut to 15 characters),
// applies a priority relative to the default the thread was created with, and sets up and releases the
// memory manager's per-thread allocators around the entry function. No thread is bound to a CPU: every
// thread may run on every CPU the process may use, so that one whose CPU is busy with other work moves
// instead of keeping its waiters waiting. The processor index a thread is started with is only recorded.
// Quitting is cooperative: WaitForExit(true) raises a flag that the entry function polls through
// IsQuitSignaled. A Thread runs once at a time and may be started again after WaitForExit.

#include <atomic>
#include <cstdint>
#include <thread>

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

class Thread
{
public:
    typedef std::thread::native_handle_type ThreadID;
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; stackSize 0 keeps the system default. processor is a hint that binds nothing
    // (-1 for none), read back with GetProcessor. Returns false (logged, not running) when the system
    // cannot create the thread; the caller then does the work itself or reports the feature as failed.
    bool Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Run without the log line: 0 when the thread started, else the system's error number, for a
    // caller that says itself what it does instead.
    int TryRun(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Optionally asks the thread to quit, then joins it.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitSignaled.load(std::memory_order_acquire); }
    // The name is not copied; it must outlive the thread. Set it before Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    // Also allowed before Run: the priority is then applied when the thread starts.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    int GetProcessor() const { return m_Processor; }
    // True when this object's thread is the calling thread.
    bool IsCurrentThread() const;

    static ThreadID GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadID thread);
    // Microsecond resolution; an interrupted sleep is not resumed.
    static void Sleep(double seconds);
    // User plus system CPU time of the thread in seconds, 0 when the system cannot tell.
    static double GetThreadRunningTime(ThreadID thread);

    // The scheduling priority that priority maps to, given the policy's range and the thread's default.
    static int ComputeSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority);

    static ThreadID mainThreadId;

private:
    static void* RunThreadWrapper(void* self);

    ThreadID m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitSignaled;
    ThreadPriority m_Priority;
    const char* m_Name;
};

// True on the thread recorded in Thread::mainThreadId.
inline bool CurrentThreadIsMainThread() { return Thread::EqualsCurrentThreadID(Thread::mainThreadId); }

#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"

Thread::ThreadID Thread::mainThreadId = pthread_self();

namespace
{
    void LogThreadError(const char* message)
    {
        DebugStringToFile(message, 0, "", 0, kError);
    }

    // Linux limits thread names to 15 characters plus the terminator.
    void SetCurrentThreadName(const char* name)
    {
        char shortName[16];
        std::strncpy(shortName, name, sizeof(shortName) - 1);
        shortName[sizeof(shortName) - 1] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
}

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitSignaled(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
    if (IsRunning() || m_HasThread)
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' was not cleaned up!***", m_Name ? m_Name : "");
        LogThreadError(message);
    }
}

void* Thread::RunThreadWrapper(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    MemoryManager::ThreadInitialize();
    if (thread->m_Name != nullptr)
        SetCurrentThreadName(thread->m_Name);
    void* result = thread->m_EntryPoint(thread->m_UserData);
    thread->m_Running.store(false, std::memory_order_release);
    FullMemoryBarrier();
    MemoryManager::ThreadCleanup();
    return result;
}

bool Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    const int error = TryRun(entry, userData, stackSize, processor);
    if (error != 0)
    {
        char message[256];
        snprintf(message, sizeof(message), "Could not create thread '%s': %s", m_Name ? m_Name : "", std::strerror(error));
        LogThreadError(message);
    }
    return error == 0;
}

int Thread::TryRun(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    m_QuitSignaled.store(false, std::memory_order_release);
    m_UserData = userData;
    m_EntryPoint = entry;
    m_Processor = processor;
    m_Running.store(true, std::memory_order_release);
    m_DefaultPriority = 0;

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stackSize);
        attrPtr = &attr;
    }
    int error = pthread_create(&m_Thread, attrPtr, RunThreadWrapper, this);
    if (attrPtr)
        pthread_attr_destroy(attrPtr);
    if (error != 0)
    {
        m_Running.store(false, std::memory_order_release);
        m_HasThread = false;
        return error;
    }
    m_HasThread = true;

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    if (m_Priority != kNormalPriority)
    {
        ThreadPriority wanted = m_Priority;
        m_Priority = kNormalPriority;
        SetPriority(wanted);
    }
    return 0;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit && IsRunning())
        m_QuitSignaled.store(true, std::memory_order_release);
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
        {
            char message[64];
            snprintf(message, sizeof(message), "Error joining threads: %d", error);
            LogThreadError(message);
        }
        m_HasThread = false;
        m_Thread = ThreadID();
    }
    if (IsRunning())
        LogThreadError("Thread shouldn't be running anymore");
    m_Running.store(false, std::memory_order_release);
}

int Thread::ComputeSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
        case kLowPriority: return minimum;
        case kBelowNormalPriority: return minimum + (defaultPriority - minimum) / 2;
        case kHighPriority: return maximum;
        case kNormalPriority:
        default: return defaultPriority;
    }
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (IsRunning() && m_HasThread && priority != m_Priority)
    {
        int policy;
        sched_param param;
        if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        {
            LogThreadError("pthread_getschedparam(m_Thread, &policy, &param)");
        }
        else
        {
            int target = ComputeSchedulingPriority(priority, sched_get_priority_min(policy), sched_get_priority_max(policy), m_DefaultPriority);
            if (target != param.sched_priority)
            {
                param.sched_priority = target;
                if (pthread_setschedparam(m_Thread, policy, &param) != 0)
                    LogThreadError("pthread_setschedparam(m_Thread, policy, &param)");
            }
        }
    }
    m_Priority = priority;
}

bool Thread::IsCurrentThread() const
{
    return m_HasThread && pthread_equal(m_Thread, pthread_self());
}

Thread::ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::EqualsCurrentThreadID(ThreadID thread)
{
    return pthread_equal(thread, pthread_self()) != 0;
}

void Thread::Sleep(double seconds)
{
    if (!(seconds > 0.0))
        return;
    float secs = (float)seconds;
    float whole = std::floor(secs);
    long micros = (long)((secs - whole) * 1000000.0f);
    timespec request;
    request.tv_sec = (time_t)whole;
    request.tv_nsec = micros * 1000;
    if (request.tv_nsec >= 1000000000L)
        request.tv_nsec = 999999000L;
    nanosleep(&request, nullptr);
}

double Thread::GetThreadRunningTime(ThreadID thread)
{
    if (!pthread_equal(thread, pthread_self()))
    {
        clockid_t clock;
        timespec ts;
        if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0)
            return 0.0;
        return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
    }
    rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0.0;
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1000000.0 + (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1000000.0;
}

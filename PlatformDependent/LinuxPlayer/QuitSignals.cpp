#include "PlatformDependent/LinuxPlayer/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <semaphore.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Signals received, and signals the player loop has taken.
    std::atomic<int> s_Received{0};
    std::atomic<int> s_Taken{0};
    static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

    // The wake-up thread sleeps on the semaphore, which the handler posts (sem_post is
    // async-signal-safe) once the first signal arrives, or StopQuitSignalWakeup to end the thread.
    sem_t s_WakeSemaphore;
    std::atomic<bool> s_WakeReady{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
    std::mutex s_WakeMutex;
    void (*s_Wake)() = nullptr;
    Thread* s_WakeThread = nullptr;

    void OnQuitSignal(int signalNumber)
    {
        if (s_Received.fetch_add(1) == 0)
        {
            if (s_WakeReady.load())
                sem_post(&s_WakeSemaphore);
            return;
        }
        // The quit the first signal asked for has not ended the process: this one does, as if nobody had
        // asked for the signal. It is blocked while this handler runs and arrives as soon as it returns.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
        raise(signalNumber);
    }

    // Runs the wake once, for the first signal, unless it was stopped first.
    void* WakeOnQuitSignal(void*)
    {
        while (sem_wait(&s_WakeSemaphore) != 0 && errno == EINTR)
        {
        }
        std::lock_guard<std::mutex> lock(s_WakeMutex);
        if (s_Wake != nullptr)
            s_Wake();
        return nullptr;
    }
}

void InstallQuitSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // One quit signal at a time, and calls it interrupts go on.
    for (int signalNumber : kQuitSignals)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kQuitSignals)
        sigaction(signalNumber, &action, nullptr);
}

bool TakeQuitSignal()
{
    // Only the first signal asks to quit; the second never reaches here.
    if (s_Received.load() == 0 || s_Taken.load() != 0)
        return false;
    s_Taken.store(1);
    return true;
}

bool StartQuitSignalWakeup(void (*wake)())
{
    if (s_WakeThread != nullptr)
        return true;
    if (sem_init(&s_WakeSemaphore, 0, 0) != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(s_WakeMutex);
        s_Wake = wake;
    }
    s_WakeThread = new Thread();
    s_WakeThread->SetName("NerinQuitSignal");
    if (const int error = s_WakeThread->TryRun(WakeOnQuitSignal, nullptr, 64 * 1024))
    {
        printf_console("Could not create thread 'NerinQuitSignal' (%s): a quit signal is taken when the event wait ends\n", std::strerror(error));
        delete s_WakeThread;
        s_WakeThread = nullptr;
        return false;
    }
    s_WakeReady.store(true);
    // A signal that came before the handler could post is woken for here.
    if (s_Received.load() != 0)
        sem_post(&s_WakeSemaphore);
    return true;
}

void StopQuitSignalWakeup()
{
    if (s_WakeThread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(s_WakeMutex);
        s_Wake = nullptr;
    }
    // The thread may have run its wake already; this post only ends a wait that is still on. The
    // semaphore is never destroyed, so that a handler that read the flag before it fell posts safely.
    s_WakeReady.store(false);
    sem_post(&s_WakeSemaphore);
    s_WakeThread->WaitForExit(false);
    delete s_WakeThread;
    s_WakeThread = nullptr;
}

#include "PlatformDependent/LinuxPlayer/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace
{
    const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Signals received, and signals the player loop has taken.
    std::atomic<int> s_Received{0};
    std::atomic<int> s_Taken{0};
    static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

    void OnQuitSignal(int signalNumber)
    {
        if (s_Received.fetch_add(1) == 0)
            return;
        // The quit the first signal asked for has not ended the process: this one does, as if nobody had
        // asked for the signal. It is blocked while this handler runs and arrives as soon as it returns.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
        raise(signalNumber);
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

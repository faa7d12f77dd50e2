#pragma once
// A counting semaphore for hand-offs between threads: Signal adds one, WaitForSignal blocks until it
// can take one, or at most the given time with a timeout.

#include <chrono>
#include <semaphore>

class Semaphore
{
public:
    Semaphore() : m_Semaphore(0) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal() { m_Semaphore.release(); }
    void WaitForSignal() { m_Semaphore.acquire(); }
    // True when a signal was taken within the time; false when the time ran out.
    bool WaitForSignal(double timeoutSeconds)
    {
        return m_Semaphore.try_acquire_for(std::chrono::duration<double>(timeoutSeconds));
    }
    // True when a signal was taken without waiting.
    bool TryWait() { return m_Semaphore.try_acquire(); }

private:
    std::counting_semaphore<> m_Semaphore;
};

#pragma once
// A counting semaphore for hand-offs between threads: Signal adds one, WaitForSignal blocks until it
// can take one. Waits have no timeout.

#include <semaphore>

class Semaphore
{
public:
    Semaphore() : m_Semaphore(0) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal() { m_Semaphore.release(); }
    void WaitForSignal() { m_Semaphore.acquire(); }
    // True when a signal was taken without waiting.
    bool TryWait() { return m_Semaphore.try_acquire(); }

private:
    std::counting_semaphore<> m_Semaphore;
};

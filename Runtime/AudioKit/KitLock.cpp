#include "Runtime/AudioKit/KitLock.h"

#include <chrono>
#include <thread>

#include <emmintrin.h>

namespace audiokit
{
namespace
{
const void* ThreadToken()
{
    thread_local const char token = 0;
    return &token;
}
} // namespace

void KitLock::lock()
{
    const void* self = ThreadToken();
    // Only this thread ever stores its own token, so a relaxed read that finds it is ours.
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return;
    }
    uint32_t expected = 0;
    if (!m_State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        LockContended();
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
}

bool KitLock::try_lock()
{
    const void* self = ThreadToken();
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return true;
    }
    uint32_t expected = 0;
    if (!m_State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    return true;
}

void KitLock::LockContended()
{
    // Spin, reading before trying, so that the holder keeps its line; the clock is read now and then,
    // first after a few spins (most waits, for a call of the other thread, end before).
    std::chrono::steady_clock::time_point start;
    const auto spinFor = std::chrono::microseconds(kSpinMicroseconds);
    for (unsigned i = 1;; ++i)
    {
        uint32_t state = m_State.load(std::memory_order_relaxed);
        if (state == 0 && m_State.compare_exchange_weak(state, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        _mm_pause();
        if ((i & 63) == 0)
        {
            if (i == 64)
                start = std::chrono::steady_clock::now();
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= spinFor)
                break;
            // Past the first tenth, let a holder preempted on this processor run.
            if (waited >= spinFor / 10)
                std::this_thread::yield();
        }
    }
    // Sleep. Whoever takes the lock from here on marks it 2, so that its unlock wakes the next sleeper.
    while (m_State.exchange(2, std::memory_order_acquire) != 0)
        m_State.wait(2, std::memory_order_relaxed);
}

void KitLock::unlock()
{
    if (--m_Depth > 0)
        return;
    m_Owner.store(nullptr, std::memory_order_relaxed);
    if (m_State.exchange(0, std::memory_order_release) == 2)
        m_State.notify_one();
}
} // namespace audiokit

#pragma once
// The kit's lock: recursive, taken by the controlling thread for each call (microseconds) and by the
// mixer for a block (a fraction of a millisecond). A thread that finds it taken spins for up to
// kSpinMicroseconds before it sleeps, and unlock wakes a sleeper only when there is one: the usual wait
// ends in the spin, so neither thread pays the kernel's sleep and wake-up for the other. Meets the
// standard's Lockable requirements (std::lock_guard, std::unique_lock).

#include <atomic>
#include <cstdint>

namespace audiokit
{
class KitLock
{
public:
    // About three blocks' mix on a loaded processor; longer waits sleep.
    static const int kSpinMicroseconds = 1000;

    KitLock() = default;
    KitLock(const KitLock&) = delete;
    KitLock& operator=(const KitLock&) = delete;

    void lock();
    bool try_lock();
    // By the thread that holds it, once per lock or successful try_lock.
    void unlock();

private:
    void LockContended();

    // 0 free, 1 held, 2 held and a thread may sleep on it.
    std::atomic<uint32_t> m_State{0};
    // A waiter spins reading the state: the holder's own words lie a cache line away, so that taking
    // the lock again (callbacks under it do) does not steal the waiter's line and wait to get it back.
    char m_Apart[64] = {};
    // The holder's token (an address of its own), null while free; only the holder writes it.
    std::atomic<const void*> m_Owner{nullptr};
    int m_Depth = 0; // the holder's
};
} // namespace audiokit

#pragma once
// Mutex is recursive everywhere in the engine: the thread holding it may lock it again and must unlock
// it as often. AutoLock holds a mutex for a scope. Not copyable.

#include <mutex>

class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
    // True when the lock was taken without waiting.
    bool TryLock() { return m_Mutex.try_lock(); }
    // True when another thread holds the mutex; the calling thread's own hold answers false.
    bool IsLocked()
    {
        if (!m_Mutex.try_lock())
            return true;
        m_Mutex.unlock();
        return false;
    }
    // Waits until no other thread holds the mutex.
    void BlockUntilUnlocked()
    {
        Lock();
        Unlock();
    }

private:
    std::recursive_mutex m_Mutex;
};

// A named lock shared by the threads of this process; the name and the timeout are not used.
class SystemWideMutex
{
public:
    explicit SystemWideMutex(const char* name) {}
    bool Lock(double timeoutSeconds)
    {
        m_Mutex.Lock();
        return true;
    }
    void Unlock() { m_Mutex.Unlock(); }

private:
    Mutex m_Mutex;
};

#pragma once
// AsyncOperation: the reference-counted handle of work that finishes later (a background level load, a
// bundle preload, the unloading of unused assets). The creator holds the first reference; whoever else
// keeps the handle (the preload manager while it is queued, a waiting coroutine) retains it and releases
// it when done. The count changes atomically, so either thread may retain or release; the object deletes
// itself when the last reference goes.
//
// A coroutine that waits registers one completion callback. InvokeCoroutine (main thread) runs it with
// the owner object when that object still exists, then the clean-up, at most once; CleanupCoroutine runs
// the clean-up alone for operations discarded unfinished.

#include <cstdint>

#include "Runtime/Threads/AtomicOps.h"

class Object;

class AsyncOperation
{
public:
    typedef void (*DelayedCall)(Object* owner, void* userData);
    typedef void (*CleanupUserData)(void* userData);

    AsyncOperation();
    virtual ~AsyncOperation();

    virtual bool IsDone() = 0;
    // 0 to 1.
    virtual float GetProgress() = 0;
    // Higher values run first; the plain operation has no priority and ignores a new one.
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int priority) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) {}

    // Any thread.
    void Retain();
    // Any thread; deletes the operation when the count reaches 0.
    void Release();
    int GetRetainCount() const { return AtomicLoad(&m_RefCount); }

    // Main thread. Replaces an earlier registration without running it; a null owner stores ID 0.
    void SetCoroutineCallback(DelayedCall callback, Object* owner, void* userData, CleanupUserData cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Main thread: callback (only when the owner resolves), then clean-up; the registration is cleared.
    void InvokeCoroutine();
    // Main thread: clean-up without the callback; the registration is cleared.
    void CleanupCoroutine();

private:
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    AtomicInt32 m_RefCount;
    DelayedCall m_CoroutineCallback;
    CleanupUserData m_CoroutineCleanup;
    void* m_UserData;
    int32_t m_OwnerInstanceID;
};

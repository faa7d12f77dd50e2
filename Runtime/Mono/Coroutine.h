#pragma once
// A coroutine: a managed enumerator that a script behaviour hands to the engine. Each step calls its
// MoveNext; the yielded value (Current) decides when the next step runs, and each wait is one delayed
// call on the owning behaviour (ContinueCoroutine with CleanupCoroutine as its clean-up):
//   null or any other value  next frame, after the behaviours' Update (mode 10)
//   WaitForSeconds           after that much game time, in the same passes (mode 10)
//   WaitForFixedUpdate       after the next fixed step (mode 1)
//   WaitForEndOfFrame        after rendering (mode 32)
//   a Coroutine handle       when that coroutine finishes (at most one waiter)
//   an AsyncOperation        when the operation completes (its one completion callback), or next frame
//                            when it is done already or another coroutine waits for it
// A record counts its holders (the creation, a pending continuation, the coroutine or operation it
// waits for, a running step) and finishes when the count reaches 0; a record a managed handle still
// points at stays allocated, marked done, until the runtime collects the handle. The handle's finalizer
// runs on the runtime's finalizer thread: it only queues the record, and the main thread frees queued
// records when it next starts or continues a coroutine (FreeCollectedRecords). Everything else is main
// thread only.

#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class Object;
class RiduRerereviz;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();

    // One step; see the header comment for what is scheduled.
    void Run();
    void ProcessCoroutineCurrent();
    void HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value);
    // True only when MoveNext returned true without an exception.
    bool InvokeMoveNext(ScriptingExceptionPtr* exception);
    void SetMoveNextMethod(ScriptingMethodPtr method) { m_MoveNextMethod = method; }
    void SetCurrentMethod(ScriptingMethodPtr method) { m_CurrentMethod = method; }
    bool IsDone() const { return m_DoneRunning; }
    void Retain() { ++m_RefCount; }

    // Delayed-call callback and clean-up, and the release of a managed handle.
    static void ContinueCoroutine(Object* o, void* userData);
    static void CleanupCoroutine(void* userData);
    static void CleanupCoroutineGC(void* userData);
    // True when the record's creating method exists and is named exactly `name` (a C string).
    static bool CompareCoroutineMethodName(void* callBackUserData, void* name);

    // The finalizer of a managed Coroutine handle (any thread): takes the record out of the handle and
    // queues it for CleanupCoroutineGC on the main thread. A null handle or one without a record does
    // nothing.
    static void ReleaseCoroutineHandle(ScriptingObjectPtr handle);
    // Main thread: CleanupCoroutineGC for every record whose handle was released.
    static void FreeCollectedRecords();
    // Records alive in the process (made and not yet freed).
    static int GetRecordCount();

    ListNode<Coroutine> m_CoroutineListNode;
    ScriptingObjectPtr m_Enumerator;
    uint32_t m_EnumeratorHandle;
    ScriptingMethodPtr m_CreatingMethod;
    ScriptingMethodPtr m_MoveNextMethod;
    ScriptingMethodPtr m_CurrentMethod;
    RiduRerereviz* m_Behaviour;
    int m_RefCount;
    int m_IsReferencedByManaged;
    bool m_DoneRunning;
    Coroutine* m_ContinueWhenFinished;
    Coroutine* m_WaitingFor;
    // Retained while the record waits for it, released when the record continues or finishes.
    AsyncOperation* m_AsyncOperation;

    // Drops the operation the record waits for, clearing the registration when it is still this record's.
    void ReleaseAsyncOperation(bool clearRegistration);

private:
    void Schedule(float delaySeconds, int mode);
};

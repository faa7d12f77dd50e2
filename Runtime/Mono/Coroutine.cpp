#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kNextFrameMode = 10;
const int kFixedUpdateMode = 1;
const int kEndOfFrameMode = 32;

bool DerivesFrom(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, false);
}

// The managed handle keeps its record as its first instance field, right after the object header.
Coroutine*& RecordOfHandle(ScriptingObjectPtr handle)
{
    return *(Coroutine**)((char*)handle + sizeof(void*) * 2);
}

int s_RecordCount = 0;

// Records whose managed handles were released, waiting for the main thread. The flag spares the
// per-step check the lock.
struct CollectedRecords
{
    Mutex mutex;
    std::vector<Coroutine*> records;
    std::atomic<bool> any{ false };
};
CollectedRecords& Collected()
{
    static CollectedRecords s_Collected;
    return s_Collected;
}
}

Coroutine::Coroutine()
    : m_CoroutineListNode(this), m_Enumerator(nullptr), m_EnumeratorHandle(0), m_CreatingMethod(nullptr),
      m_MoveNextMethod(nullptr), m_CurrentMethod(nullptr), m_Behaviour(nullptr), m_RefCount(0),
      m_IsReferencedByManaged(0), m_DoneRunning(false), m_ContinueWhenFinished(nullptr), m_WaitingFor(nullptr),
      m_AsyncOperation(nullptr)
{
    ++s_RecordCount;
}

Coroutine::~Coroutine()
{
    m_CoroutineListNode.RemoveFromList();
    --s_RecordCount;
}

int Coroutine::GetRecordCount()
{
    return s_RecordCount;
}

void Coroutine::ReleaseCoroutineHandle(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return;
    Coroutine* record = RecordOfHandle(handle);
    if (record == nullptr)
        return;
    RecordOfHandle(handle) = nullptr;
    CollectedRecords& collected = Collected();
    Mutex::AutoLock lock(collected.mutex);
    collected.records.push_back(record);
    collected.any.store(true, std::memory_order_release);
}

void Coroutine::FreeCollectedRecords()
{
    CollectedRecords& collected = Collected();
    if (!collected.any.load(std::memory_order_acquire))
        return;
    std::vector<Coroutine*> records;
    {
        Mutex::AutoLock lock(collected.mutex);
        records.swap(collected.records);
        collected.any.store(false, std::memory_order_relaxed);
    }
    for (Coroutine* record : records)
        CleanupCoroutineGC(record);
}

void Coroutine::Schedule(float delaySeconds, int mode)
{
    Retain();
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
    if (calls == nullptr || m_Behaviour == nullptr)
    {
        CleanupCoroutine(this);
        return;
    }
    calls->CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(m_Behaviour), delaySeconds, this, 0.0F,
                       &Coroutine::CleanupCoroutine, mode);
}

bool Coroutine::InvokeMoveNext(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return false;
    }
    MonoObject* result = mono_runtime_invoke(m_MoveNextMethod->monoMethod, m_Enumerator, nullptr, exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *(MonoBoolean*)mono_object_unbox(result) != 0;
}

void Coroutine::Run()
{
    // A step runs only as the continuation of the one thing the record waited for; an operation it
    // waited for has handed its registration back by now.
    if (m_AsyncOperation != nullptr)
        ReleaseAsyncOperation(false);
    Retain();
    ScriptingExceptionPtr exception = nullptr;
    bool stepped = InvokeMoveNext(&exception);
    if (exception != nullptr)
        LogException(exception, m_Behaviour ? m_Behaviour->GetInstanceID() : 0);
    int count = m_RefCount;
    CleanupCoroutine(this);
    if (count == 1 || exception != nullptr)
        return;
    if (!stepped)
    {
        if (Coroutine* waiter = m_ContinueWhenFinished)
        {
            m_ContinueWhenFinished = nullptr;
            waiter->m_WaitingFor = nullptr;
            if (waiter->m_Behaviour)
                waiter->Run();
            CleanupCoroutine(waiter);
        }
        return;
    }
    if (m_Behaviour != nullptr)
        ProcessCoroutineCurrent();
}

void Coroutine::ProcessCoroutineCurrent()
{
    MonoObject* exception = nullptr;
    MonoObject* current = m_CurrentMethod ? mono_runtime_invoke(m_CurrentMethod->monoMethod, m_Enumerator, nullptr, &exception) : nullptr;
    if (exception != nullptr)
    {
        LogException(exception, m_Behaviour ? m_Behaviour->GetInstanceID() : 0);
        return;
    }
    if (current == nullptr)
    {
        Schedule(0.0F, kNextFrameMode);
        return;
    }
    HandleIEnumerableCurrentReturnValue(current);
}

void Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    MonoClass* klass = mono_object_get_class(value);
    if (DerivesFrom(klass, common.waitForSeconds))
    {
        // The seconds are the first instance field, right after the object header.
        float seconds = *(float*)((char*)value + sizeof(void*) * 2);
        Schedule(seconds, kNextFrameMode);
    }
    else if (DerivesFrom(klass, common.waitForFixedUpdate))
        Schedule(0.0F, kFixedUpdateMode);
    else if (DerivesFrom(klass, common.waitForEndOfFrame))
        Schedule(0.0F, kEndOfFrameMode);
    else if (DerivesFrom(klass, common.coroutine))
    {
        Coroutine* waited = RecordOfHandle(value);
        // A handle always carries its record here; a handle without one is treated as finished.
        if (waited == nullptr || waited->m_DoneRunning)
        {
            Run();
            return;
        }
        if (waited->m_ContinueWhenFinished != nullptr)
        {
            NERIN_LOG_AT("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", kLog, m_Behaviour ? m_Behaviour->GetInstanceID() : 0);
            return;
        }
        Retain();
        waited->m_ContinueWhenFinished = this;
        m_WaitingFor = waited;
    }
    else if (DerivesFrom(klass, common.asyncOperation))
    {
        // The native operation is the holder's first field; a holder without one waits a frame.
        AsyncOperation* operation = *(AsyncOperation**)((char*)value + sizeof(void*) * 2);
        if (operation == nullptr || operation->IsDone())
        {
            Schedule(0.0F, kNextFrameMode);
            return;
        }
        if (operation->HasCoroutineCallback())
        {
            ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.",
                              m_Behaviour);
            Schedule(0.0F, kNextFrameMode);
            return;
        }
        Retain();
        operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::CleanupCoroutine);
        operation->Retain();
        m_AsyncOperation = operation;
    }
    else if (common.www != nullptr && DerivesFrom(klass, common.www))
    {
        // The native download is the holder's first field; a holder without one schedules nothing.
        IDownloadStream* download = *(IDownloadStream**)((char*)value + sizeof(void*) * 2);
        if (download == nullptr)
            return;
        Retain();
        download->CallWhenDone(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::CleanupCoroutine);
    }
    else
        Schedule(0.0F, kNextFrameMode);
}

void Coroutine::ReleaseAsyncOperation(bool clearRegistration)
{
    AsyncOperation* operation = m_AsyncOperation;
    m_AsyncOperation = nullptr;
    if (clearRegistration)
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
}

void Coroutine::ContinueCoroutine(Object* o, void* userData)
{
    FreeCollectedRecords();
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (o != nullptr && (Object*)coroutine->m_Behaviour == o)
        coroutine->Run();
    else
        ErrorString("Coroutine continue failure");
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        CleanupCoroutine(waiter);
    }
    if (Coroutine* waited = coroutine->m_WaitingFor)
    {
        waited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_CoroutineListNode.RemoveFromList();
    // Still waiting: the registration on the operation is this record's and must not outlive it.
    if (coroutine->m_AsyncOperation != nullptr)
        coroutine->ReleaseAsyncOperation(true);
    if (coroutine->m_EnumeratorHandle)
    {
        scripting_gchandle_free(coroutine->m_EnumeratorHandle);
        coroutine->m_EnumeratorHandle = 0;
    }
    if (!coroutine->m_IsReferencedByManaged)
        NERIN_DELETE(coroutine, kMemScriptManager);
}

void Coroutine::CleanupCoroutineGC(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (!coroutine->m_IsReferencedByManaged)
        return;
    if (coroutine->m_RefCount > 0)
    {
        coroutine->m_IsReferencedByManaged = 0;
        return;
    }
    if (coroutine->m_CoroutineListNode.IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->m_CoroutineListNode.RemoveFromList();
    }
    NERIN_DELETE(coroutine, kMemScriptManager);
}

bool Coroutine::CompareCoroutineMethodName(void* callBackUserData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callBackUserData);
    if (coroutine->m_CreatingMethod == nullptr)
        return false;
    return std::strcmp(mono_method_get_name(coroutine->m_CreatingMethod->monoMethod), static_cast<const char*>(name)) == 0;
}

#include "Runtime/Player/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr), m_UserData(nullptr), m_OwnerInstanceID(0)
{
}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Retain()
{
    AtomicIncrement(&m_RefCount);
}

void AsyncOperation::Release()
{
    if (AtomicDecrement(&m_RefCount) == 0)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(DelayedCall callback, Object* owner, void* userData, CleanupUserData cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_UserData = userData;
    m_OwnerInstanceID = owner ? owner->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared before the calls so that a callback that re-registers or releases cannot run this twice.
    DelayedCall callback = m_CoroutineCallback;
    CleanupUserData cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    int ownerID = m_OwnerInstanceID;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_UserData = nullptr;
    m_OwnerInstanceID = 0;

    if (ownerID != 0)
    {
        Object* owner = Object::IDToPointerNoThreadCheck(ownerID);
        if (owner == nullptr)
            owner = ReadObjectFromPersistentManager(ownerID);
        if (owner != nullptr)
            callback(owner, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CleanupUserData cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_UserData = nullptr;
    m_OwnerInstanceID = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}

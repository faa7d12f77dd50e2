#include "Runtime/Mono/ScriptMessages.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/RiduRerereviz.h"

const char* const kInvokeRepeatRateError = "Invoke repeat rate has to be larger than 0.00001F)";

namespace
{
DelayedCallManager* MessageDelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

void ForwardInvokeDelayed(Object* o, void* userData)
{
    RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(o);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(userData));
}

void ForwardInvokeDelayedCleanup(void* userData)
{
    NERIN_FREE(kMemScriptManager, userData);
}

bool ShouldCancelInvoke(void* storedName, void* givenName)
{
    return std::strcmp(static_cast<const char*>(storedName), static_cast<const char*>(givenName)) == 0;
}

bool AlwaysCancel(void*, void*) { return true; }
}

bool SendMonoMessage(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    if (!go.IsActive())
        return false;
    const int goID = go.GetInstanceID();
    bool found = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(RiduRerereviz))
            continue;
        RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(go.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(methodName);
        if (method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        found = true;
        if (InstanceIDToObjectThreadSafe(goID) == nullptr)
            break;
    }
    return found;
}

bool SendMonoMessageUpwards(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    bool found = SendMonoMessage(go, methodName, argument);
    Transform* transform = go.QueryTransform();
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
    {
        Nerin::GameObject* parentGO = parent->GetGameObjectPtr();
        if (parentGO)
            found |= SendMonoMessage(*parentGO, methodName, argument);
    }
    return found;
}

bool BroadcastMonoMessage(Nerin::GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    bool found = SendMonoMessage(go, methodName, argument);
    Transform* transform = go.QueryTransform();
    if (transform == nullptr)
        return found;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Nerin::GameObject* child = transform->GetChildGameObjectPtr(i))
            found |= BroadcastMonoMessage(*child, methodName, argument);
    return found;
}

bool InvokeDelayed(RiduRerereviz& behaviour, const char* methodName, float delaySeconds, float repeatSeconds)
{
    if (repeatSeconds != 0.0F && !(repeatSeconds > 0.00001F))
        return false;
    DelayedCallManager* calls = MessageDelayedCalls();
    if (calls == nullptr || methodName == nullptr)
        return true;
    size_t length = std::strlen(methodName) + 1;
    char* copy = static_cast<char*>(NERIN_MALLOC(kMemScriptManager, length));
    std::memcpy(copy, methodName, length);
    calls->CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(&behaviour), delaySeconds, copy, repeatSeconds,
                       &ForwardInvokeDelayedCleanup, 3);
    return true;
}

bool IsInvoking(RiduRerereviz& behaviour)
{
    DelayedCallManager* calls = MessageDelayedCalls();
    return calls && calls->HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &AlwaysCancel, nullptr);
}

bool IsInvoking(RiduRerereviz& behaviour, const char* methodName)
{
    DelayedCallManager* calls = MessageDelayedCalls();
    return calls && calls->HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke, (void*)methodName);
}

void CancelInvoke(RiduRerereviz& behaviour)
{
    if (DelayedCallManager* calls = MessageDelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}

void CancelInvoke(RiduRerereviz& behaviour, const char* methodName)
{
    if (DelayedCallManager* calls = MessageDelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke, (void*)methodName);
}

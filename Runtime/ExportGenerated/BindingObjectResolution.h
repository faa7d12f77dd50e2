#pragma once
// How a binding turns a wrapper argument into its engine object: a null wrapper gives nothing; the
// pointer cached in the wrapper is used as it is (one field read, no type test); a wrapper that lost its
// pointer is looked up by its instance ID (registry, else loaded from its file) with a type test.
// The OrRaise form raises System.NullReferenceException (empty message) when nothing is found; raising
// never returns, so call it before anything with a destructor is alive.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

template<class T>
inline T* ResolveBindingObject(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (void* cached = GetCachedPtrFromScriptingWrapper(wrapper))
        return static_cast<T*>(static_cast<Object*>(cached));
    return dynamic_instanceID_cast<T*>(GetInstanceIDFromScriptingWrapper(wrapper));
}

template<class T>
inline T& ResolveBindingObjectOrRaise(ScriptingObjectPtr wrapper)
{
    T* object = ResolveBindingObject<T>(wrapper);
    if (object == nullptr)
        RaiseNullExceptionObject(wrapper);
    return *object;
}

// The resolution of a leaf (raw) call, which may neither raise nor load: the cached pointer, else an
// object of the class that is in memory under the wrapper's instance ID; null when there is none. The
// managed side of such a call first hands a wrapper without a cached pointer to an ordinary call
// (Object.EnsureEngineObject), which raises for a missing object and loads a persistent one.
template<class T>
inline T* ResolveLeafBindingObject(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (void* cached = GetCachedPtrFromScriptingWrapper(wrapper))
        return static_cast<T*>(static_cast<Object*>(cached));
    Object* object = Object::IDToPointerNoThreadCheck(GetInstanceIDFromScriptingWrapper(wrapper));
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

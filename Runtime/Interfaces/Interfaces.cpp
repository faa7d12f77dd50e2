#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out)
{
    if (IPersistentManager* manager = GetIPersistentManager())
        manager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, out);
    else
        out = LocalSerializedObjectIdentifier();
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID)
{
    if (IPersistentManager* manager = GetIPersistentManager())
        manager->LocalSerializedObjectIdentifierToInstanceID(identifier, outInstanceID);
    else
        outInstanceID = 0;
}

uint32_t scripting_gchandle_new(MonoObject* object)
{
    IScriptingObjectBinding* binding = GetIScriptingObjectBinding();
    return binding != nullptr ? binding->GCHandleNew(object) : 0;
}

uint32_t scripting_gchandle_weak_new(MonoObject* object)
{
    IScriptingObjectBinding* binding = GetIScriptingObjectBinding();
    return binding != nullptr ? binding->GCHandleWeakNew(object) : 0;
}

MonoObject* scripting_gchandle_get_target(uint32_t handle)
{
    IScriptingObjectBinding* binding = GetIScriptingObjectBinding();
    return binding != nullptr ? binding->GCHandleGetTarget(handle) : nullptr;
}

void scripting_gchandle_free(uint32_t handle)
{
    if (IScriptingObjectBinding* binding = GetIScriptingObjectBinding())
        binding->GCHandleFree(handle);
}

void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* nativePointer)
{
    if (IScriptingObjectBinding* binding = GetIScriptingObjectBinding())
        binding->SetCachedPtrOnScriptingWrapper(wrapper, nativePointer);
}

#pragma once
// What the object model asks of the script runtime to bind an engine object to its script wrapper:
// garbage-collector handles and the native pointer inside the wrapper. The script runtime installs its
// implementation with SetIScriptingObjectBinding; while none is installed no handle can be taken (0) and
// the other calls do nothing.

#include <cstdint>

#include "Runtime/Utilities/ServiceSlot.h"

struct MonoObject;

class IScriptingObjectBinding
{
public:
    virtual ~IScriptingObjectBinding() {}
    virtual uint32_t GCHandleNew(MonoObject* object) = 0;
    virtual uint32_t GCHandleWeakNew(MonoObject* object) = 0;
    virtual MonoObject* GCHandleGetTarget(uint32_t handle) = 0;
    virtual void GCHandleFree(uint32_t handle) = 0;
    virtual void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* nativePointer) = 0;
};

NERIN_SERVICE_ACCESSORS(IScriptingObjectBinding);

uint32_t scripting_gchandle_new(MonoObject* object);
uint32_t scripting_gchandle_weak_new(MonoObject* object);
MonoObject* scripting_gchandle_get_target(uint32_t handle);
void scripting_gchandle_free(uint32_t handle);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* nativePointer);

// BaseClass binding file: the classes of several small families share its one table. Built so far: the
// release of a collected coroutine handle.

#include "Runtime/ExportGenerated/BaseClass.bindings.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/Mono/Coroutine.h"

// The handle's finalizer, on the runtime's finalizer thread: the record is queued for the main thread.
static void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseCoroutineHandle(self);
}

NERIN_BINDING_FILE(BaseClass)

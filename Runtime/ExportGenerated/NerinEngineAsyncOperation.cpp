// AsyncOperation binding file. A null holder or a holder without its operation raises
// System.NullReferenceException with an empty message.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/NerinEngineAsyncOperation.bindings.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

static AsyncOperation& Operation(ScriptingObjectPtr self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetNativeRecordFromHolder(self));
    if (operation == nullptr)
        RaiseNullException("");
    return *operation;
}

// The holder's reference is released once; the field is cleared so that a second call does nothing.
static void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetNativeRecordFromHolder(self));
    if (operation == nullptr)
        return;
    SetNativeRecordOnHolder(self, nullptr);
    operation->Release();
}

static bool AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    return Operation(self).IsDone();
}

static float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self)
{
    return Operation(self).GetProgress();
}

static int AsyncOperation_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    return Operation(self).GetPriority();
}

// A negative priority is reported and replaced by 0 before the holder is looked at.
static void AsyncOperation_Set_Custom_PropPriority(ScriptingObjectPtr self, int priority)
{
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    Operation(self).SetPriority(priority);
}

static bool AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingObjectPtr self)
{
    return Operation(self).GetAllowSceneActivation();
}

static void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingObjectPtr self, unsigned char allow)
{
    Operation(self).SetAllowSceneActivation(allow != 0);
}

NERIN_BINDING_FILE(NerinEngineAsyncOperation)

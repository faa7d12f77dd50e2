#pragma once
// Managed objects that own a native record that is not an engine object (AsyncOperation, Coroutine, ...)
// keep the record pointer as their first instance field, right behind the runtime's object header.

#include "Runtime/Scripting/ScriptingTypes.h"

// The record pointer of a holder; null for a null holder.
void* GetNativeRecordFromHolder(ScriptingObjectPtr holder);
void SetNativeRecordOnHolder(ScriptingObjectPtr holder, void* record);

class AsyncOperation;
// A new managed AsyncOperation holding the operation (its reference passes to the holder, which releases
// it in InternalDestroy); null for a null operation, or when the managed class is missing (the
// reference is released then).
ScriptingObjectPtr CreateScriptingAsyncOperation(AsyncOperation* operation);

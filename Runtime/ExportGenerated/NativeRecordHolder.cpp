#include "Runtime/ExportGenerated/NativeRecordHolder.h"

#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
// Behind the object header of two pointers.
constexpr size_t kRecordFieldOffset = 2 * sizeof(void*);
}

void* GetNativeRecordFromHolder(ScriptingObjectPtr holder)
{
    if (holder == nullptr)
        return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(holder) + kRecordFieldOffset);
}

void SetNativeRecordOnHolder(ScriptingObjectPtr holder, void* record)
{
    if (holder != nullptr)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(holder) + kRecordFieldOffset) = record;
}

ScriptingObjectPtr CreateScriptingAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    ScriptingObjectPtr holder = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (holder == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetNativeRecordOnHolder(holder, operation);
    return holder;
}

// NavMeshPathBindings binding file: the engine path record a managed NavMeshPath holds in its first
// field (its second, the managed corner cache, is cleared when the record is made).

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/NavMeshPathBindings.bindings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
    // Corner buffers up to this size live on the stack.
    const size_t kStackCornerBytes = 1999;

    NavMeshPath* RecordOf(ScriptingObjectPtr self)
    {
        return self != nullptr ? static_cast<NavMeshPath*>(GetNativeRecordFromHolder(self)) : nullptr;
    }
}

static void NavMeshPath_CUSTOM_NavMeshPath(ScriptingObjectPtr self)
{
    SetNativeRecordOnHolder(self, NERIN_NEW(NavMeshPath, kMemNavigation)());
    // The corner cache, right behind the record pointer.
    std::memset(reinterpret_cast<char*>(self) + sizeof(MonoObject) + sizeof(void*), 0, sizeof(void*));
}

static void NavMeshPath_CUSTOM_DestroyNavMeshPath(ScriptingObjectPtr self)
{
    NavMeshPath* record = RecordOf(self);
    if (record == nullptr)
        return;
    NERIN_DELETE(record, kMemNavigation);
    SetNativeRecordOnHolder(self, nullptr);
}

static ScriptingArrayPtr NavMeshPath_CUSTOM_CalculateCornersInternal(ScriptingObjectPtr self)
{
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    const NavMeshPath* record = RecordOf(self);
    if (navMesh == nullptr || record == nullptr || record->GetPolygonCount() <= 0)
        return CreateBindingValueArray<Vector3f>(common->vector3, 0, nullptr);
    const int capacity = record->GetPolygonCount() + 2;
    const size_t bytes = size_t(capacity) * sizeof(Vector3f);
    Vector3f* corners = bytes <= kStackCornerBytes ? static_cast<Vector3f*>(alloca(bytes))
                                                   : static_cast<Vector3f*>(NERIN_MALLOC(kMemNavigationTemp, bytes));
    const int count = navMesh->CalculatePathCorners(*record, corners, capacity);
    ScriptingArrayPtr array = CreateBindingValueArray<Vector3f>(common->vector3, count, corners);
    if (bytes > kStackCornerBytes)
        NERIN_FREE(kMemNavigationTemp, corners);
    return array;
}

static void NavMeshPath_CUSTOM_ClearCornersInternal(ScriptingObjectPtr self)
{
    if (NavMeshPath* record = RecordOf(self))
        record->ClearCorners();
}

static int NavMeshPath_Get_Custom_PropStatus(ScriptingObjectPtr self)
{
    const NavMeshPath* record = RecordOf(self);
    return record != nullptr ? record->GetStatus() : int(NavMeshPath::kPathInvalid);
}

NERIN_BINDING_FILE(NavMeshPathBindings)

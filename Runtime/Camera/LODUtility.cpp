#include "Runtime/Camera/LODUtility.h"

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Utilities/LogAssert.h"

void ForceLODLevel(LODGroup& group, int level)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    const int index = group.GetLODGroupManagerIndex();
    if (level >= group.GetLODCount() || index < 0 || manager == nullptr)
    {
        WarningStringObject("SetLODs: Attempting to force a LOD outside the number available LODs", &group);
        return;
    }
    // A group registered while disabled (index 0) has no record of its own to force.
    if (index == 0)
        return;
    manager->GetSelectionData(index).forceLODMask = level < 0 ? 0 : int32_t(1u << level);
}

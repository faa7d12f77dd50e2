// LODGroup binding file. The levels a script sets are checked before any of them is applied: at most
// eight are kept, and each must be smaller on screen than the one before it.

#include <algorithm>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODUtility.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/LODBindings.bindings.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed LOD record: the screen-relative transition height, then the renderer array.
struct ScriptingLOD
{
    float screenRelativeTransitionHeight;
    MonoArray* renderers;
};
static_assert(sizeof(ScriptingLOD) == 16, "the managed LOD is 16 bytes");

enum { kMaximumLODLevels = 8 };

// False, with the error logged, when a level is not smaller on screen than the one before it.
bool LODLevelsFromScripting(MonoArray* lods, LODGroup::LODArray& levels)
{
    int count = lods != nullptr ? int(mono_array_length(lods)) : 0;
    if (count > kMaximumLODLevels)
    {
        WarningString(Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", int(kMaximumLODLevels)));
        count = kMaximumLODLevels;
    }
    levels.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingLOD& lod = mono_array_get(lods, ScriptingLOD, i);
        const float height = std::clamp(lod.screenRelativeTransitionHeight, 0.0F, 1.0F);
        if (i > 0 && height >= levels[size_t(i - 1)].screenRelativeHeight)
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher "
                        "detail LOD level.");
            return false;
        }
        LODGroup::LOD& level = levels[size_t(i)];
        level.screenRelativeHeight = height;
        const int rendererCount = lod.renderers != nullptr ? int(mono_array_length(lod.renderers)) : 0;
        level.renderers.resize_initialized(size_t(rendererCount));
        for (int r = 0; r < rendererCount; ++r)
        {
            Renderer* renderer = ResolveBindingObject<Renderer>(mono_array_get(lod.renderers, MonoObject*, r));
            level.renderers[size_t(r)].renderer = PPtr<Object>(renderer);
        }
    }
    return true;
}
} // namespace

static void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(ScriptingObjectPtr self, Vector3f& value)
{
    value = ResolveBindingObjectOrRaise<LODGroup>(self).GetLocalReferencePoint();
}

static void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(ScriptingObjectPtr self, const Vector3f& value)
{
    ResolveBindingObjectOrRaise<LODGroup>(self).SetLocalReferencePoint(value);
}

static float LODGroup_Get_Custom_PropSize(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LODGroup>(self).GetSize();
}

static void LODGroup_Set_Custom_PropSize(ScriptingObjectPtr self, float size)
{
    ResolveBindingObjectOrRaise<LODGroup>(self).SetSize(size);
}

static int LODGroup_Get_Custom_PropLodCount(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LODGroup>(self).GetLODCount();
}

static bool LODGroup_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LODGroup>(self).GetEnabled();
}

static void LODGroup_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char enabled)
{
    ResolveBindingObjectOrRaise<LODGroup>(self).SetEnabled(enabled != 0);
}

static void LODGroup_CUSTOM_RecalculateBounds(ScriptingObjectPtr self)
{
    CalculateLODGroupBoundingBox(ResolveBindingObjectOrRaise<LODGroup>(self));
}

// The group is resolved after the levels were converted; the list is gone before a missing group raises.
static void LODGroup_CUSTOM_SetLODS(ScriptingObjectPtr self, MonoArray* lods)
{
    LODGroup* group = nullptr;
    {
        LODGroup::LODArray levels;
        if (!LODLevelsFromScripting(lods, levels))
            return;
        group = ResolveBindingObject<LODGroup>(self);
        if (group != nullptr)
            group->SetLODArray(levels);
    }
    if (group == nullptr)
        RaiseNullExceptionObject(self);
    CalculateLODGroupBoundingBox(ResolveBindingObjectOrRaise<LODGroup>(self));
}

static void LODGroup_CUSTOM_ForceLOD(ScriptingObjectPtr self, int index)
{
    ForceLODLevel(ResolveBindingObjectOrRaise<LODGroup>(self), index);
}

NERIN_BINDING_FILE(LODBindings)

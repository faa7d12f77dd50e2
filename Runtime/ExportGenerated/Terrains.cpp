// Terrains binding file: TerrainData and WindZone. Block reads and writes of heights are clipped to the grid; a
// null or destroyed terrain data or wind zone raises a null-reference exception.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/Terrains.bindings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
    Heightmap& HeightmapOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetHeightmap(); }
    WindZone& ZoneOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<WindZone>(self); }
}

static void TerrainData_CUSTOM_Internal_Create(ScriptingObjectPtr self)
{
    TerrainData* data = NERIN_NEW(TerrainData, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(data);
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    ConnectScriptingWrapperToObject(self, data);
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static void TerrainData_CUSTOM_AddUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    TerrainData& data = ResolveBindingObjectOrRaise<TerrainData>(self);
    data.AddUser(ResolveBindingObject<Nerin::GameObject>(user));
}

static void TerrainData_CUSTOM_RemoveUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    TerrainData& data = ResolveBindingObjectOrRaise<TerrainData>(self);
    data.RemoveUser(ResolveBindingObject<Nerin::GameObject>(user));
}

static bool TerrainData_CUSTOM_HasUser(ScriptingObjectPtr self, ScriptingObjectPtr user)
{
    TerrainData& data = ResolveBindingObjectOrRaise<TerrainData>(self);
    return data.HasUser(ResolveBindingObject<Nerin::GameObject>(user));
}

static int TerrainData_Get_Custom_PropHeightmapWidth(ScriptingObjectPtr self) { return HeightmapOf(self).GetWidth(); }
static int TerrainData_Get_Custom_PropHeightmapHeight(ScriptingObjectPtr self) { return HeightmapOf(self).GetHeight(); }
static int TerrainData_Get_Custom_PropHeightmapResolution(ScriptingObjectPtr self) { return HeightmapOf(self).GetResolution(); }
static void TerrainData_Set_Custom_PropHeightmapResolution(ScriptingObjectPtr self, int value) { HeightmapOf(self).SetResolution(value); }

static void TerrainData_CUSTOM_INTERNAL_get_heightmapScale(ScriptingObjectPtr self, Vector3f& value) { value = HeightmapOf(self).GetScale(); }
static void TerrainData_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f& value) { value = HeightmapOf(self).GetSize(); }
static void TerrainData_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f& value) { HeightmapOf(self).SetSize(value); }

static float TerrainData_CUSTOM_GetHeight(ScriptingObjectPtr self, int x, int y) { return HeightmapOf(self).GetHeight(x, y); }
static float TerrainData_CUSTOM_GetInterpolatedHeight(ScriptingObjectPtr self, float x, float y)
{
    return HeightmapOf(self).GetInterpolatedHeight(x, y);
}
static void TerrainData_CUSTOM_INTERNAL_CALL_GetInterpolatedNormal(ScriptingObjectPtr self, float x, float y, Vector3f& value)
{
    value = HeightmapOf(self).GetInterpolatedNormal(x, y);
}
static float TerrainData_CUSTOM_GetSteepness(ScriptingObjectPtr self, float x, float y) { return HeightmapOf(self).GetSteepness(x, y); }
static int TerrainData_CUSTOM_GetAdjustedSize(int size) { return Heightmap::GetAdjustedSize(size); }

// float[height, width]: [b, a] is the sample (xBase + a, yBase + b) as 0..1; samples beyond the grid read 0.
static MonoArray* TerrainData_CUSTOM_GetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height)
{
    Heightmap& heightmap = HeightmapOf(self);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    if (width < 0 || height < 0)
        RaiseArgumentException("The width and height of the block must not be negative");
    MonoArray* array = mono_array_new_2d(height, width, common->floatSingle);
    if (array != nullptr && width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height, BindingArrayData<float>(array));
    return array;
}

// `width` and `height` are the array's lengths along its second and first dimension (the managed side
// reads them); an array holding fewer values is refused.
static void SetHeightsFromScripting(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, MonoArray* heights,
                                    bool postponeLod)
{
    Heightmap& heightmap = HeightmapOf(self);
    if (heights == nullptr)
        RaiseNullException("heights");
    if (width < 0 || height < 0 || int64_t(width) * height > int64_t(mono_array_length(heights)))
        RaiseArgumentException("The heights array holds fewer values than its block");
    heightmap.SetHeights(xBase, yBase, width, height, BindingArrayData<float>(heights), postponeLod);
    ResolveBindingObjectOrRaise<TerrainData>(self).GetTreeDatabase().RecalculateTreePositions();
}

static void TerrainData_CUSTOM_Internal_SetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, MonoArray* heights)
{
    SetHeightsFromScripting(self, xBase, yBase, width, height, heights, false);
}

static void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(ScriptingObjectPtr self, int xBase, int yBase, int width, int height,
                                                          MonoArray* heights)
{
    SetHeightsFromScripting(self, xBase, yBase, width, height, heights, true);
}

static MonoArray* TerrainData_CUSTOM_ComputeDelayedLod(ScriptingObjectPtr self)
{
    Heightmap& heightmap = HeightmapOf(self);
    std::vector<int> changed;
    heightmap.RecomputeInvalidPatches(changed);
    CommonScriptingClasses* common = BindingCommonClasses();
    return common != nullptr ? CreateBindingValueArray<int>(common->int_32, int(changed.size()), changed.data()) : nullptr;
}

static int WindZone_Get_Custom_PropMode(ScriptingObjectPtr self) { return ZoneOf(self).GetMode(); }
static void WindZone_Set_Custom_PropMode(ScriptingObjectPtr self, int value) { ZoneOf(self).SetMode(value); }
static float WindZone_Get_Custom_PropRadius(ScriptingObjectPtr self) { return ZoneOf(self).GetRadius(); }
static void WindZone_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { ZoneOf(self).SetRadius(value); }
static float WindZone_Get_Custom_PropWindMain(ScriptingObjectPtr self) { return ZoneOf(self).GetWindMain(); }
static void WindZone_Set_Custom_PropWindMain(ScriptingObjectPtr self, float value) { ZoneOf(self).SetWindMain(value); }
static float WindZone_Get_Custom_PropWindTurbulence(ScriptingObjectPtr self) { return ZoneOf(self).GetWindTurbulence(); }
static void WindZone_Set_Custom_PropWindTurbulence(ScriptingObjectPtr self, float value) { ZoneOf(self).SetWindTurbulence(value); }
static float WindZone_Get_Custom_PropWindPulseMagnitude(ScriptingObjectPtr self) { return ZoneOf(self).GetWindPulseMagnitude(); }
static void WindZone_Set_Custom_PropWindPulseMagnitude(ScriptingObjectPtr self, float value) { ZoneOf(self).SetWindPulseMagnitude(value); }
static float WindZone_Get_Custom_PropWindPulseFrequency(ScriptingObjectPtr self) { return ZoneOf(self).GetWindPulseFrequency(); }
static void WindZone_Set_Custom_PropWindPulseFrequency(ScriptingObjectPtr self, float value) { ZoneOf(self).SetWindPulseFrequency(value); }

NERIN_BINDING_FILE(Terrains)

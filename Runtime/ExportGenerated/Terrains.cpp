// Terrains binding file: TerrainData and WindZone, the terrain and tree renderers, Tree and TerrainCollider.
// Blocks of heights outside the grid raise "NerinException" (negative corners and sizes before the terrain
// data is resolved); a null or destroyed terrain data, wind zone,
// tree or terrain collider raises a null-reference exception. The managed renderers hold their native
// renderer in their first field: members of a disposed renderer, and renderers made on a null terrain
// data, touch nothing and return null, 0 or false.

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/Terrains.bindings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
    Heightmap& HeightmapOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetHeightmap(); }
    WindZone& ZoneOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<WindZone>(self); }
    TerrainRenderer* TerrainRendererOf(ScriptingObjectPtr self) { return static_cast<TerrainRenderer*>(GetNativeRecordFromHolder(self)); }
    TreeRenderer* TreeRendererOf(ScriptingObjectPtr self) { return static_cast<TreeRenderer*>(GetNativeRecordFromHolder(self)); }
    const int kMaxTreeLights = 16;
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

// The heightmap of a block inside the grid; raises otherwise, the negative cases before resolving.
static Heightmap& CheckedHeightBlock(ScriptingObjectPtr self, int xBase, int yBase, int width, int height)
{
    static const char kOutOfBounds[] = "Trying to access out-of-bounds terrain height information.";
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0)
        RaiseMonoException(kOutOfBounds);
    Heightmap& heightmap = HeightmapOf(self);
    if (int64_t(xBase) + width > heightmap.GetWidth() || int64_t(yBase) + height > heightmap.GetHeight())
        RaiseMonoException(kOutOfBounds);
    return heightmap;
}

// float[height, width]: [b, a] is the sample (xBase + a, yBase + b) as 0..1.
static MonoArray* TerrainData_CUSTOM_GetHeights(ScriptingObjectPtr self, int xBase, int yBase, int width, int height)
{
    Heightmap& heightmap = CheckedHeightBlock(self, xBase, yBase, width, height);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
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
    Heightmap& heightmap = CheckedHeightBlock(self, xBase, yBase, width, height);
    if (heights == nullptr)
        RaiseNullException("heights");
    if (int64_t(width) * height > int64_t(mono_array_length(heights)))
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

// ------------------------------------------------------------------------------------------------
// TerrainRenderer.

static void TerrainRenderer_CUSTOM_INTERNAL_CALL_TerrainRenderer(ScriptingObjectPtr self, int unused, ScriptingObjectPtr terrainData,
                                                                 const Vector3f& position, int lightmapIndex)
{
    const int id = terrainData != nullptr ? GetInstanceIDFromScriptingWrapper(terrainData) : 0;
    if (id == 0)
        return;
    SetNativeRecordOnHolder(self, new TerrainRenderer(unused, PPtr<TerrainData>(id), position, lightmapIndex));
}

static void TerrainRenderer_CUSTOM_Dispose(ScriptingObjectPtr self)
{
    TerrainRenderer* renderer = TerrainRendererOf(self);
    if (renderer == nullptr)
        return;
    renderer->Cleanup();
    delete renderer;
    SetNativeRecordOnHolder(self, nullptr);
}

static void TerrainRenderer_CUSTOM_ReloadPrecomputedError(ScriptingObjectPtr self)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->ReloadPrecomputedError();
}
static void TerrainRenderer_CUSTOM_ReloadBounds(ScriptingObjectPtr self)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->ReloadBounds();
}
static void TerrainRenderer_CUSTOM_ReloadAll(ScriptingObjectPtr self)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->ReloadAll();
}
static void TerrainRenderer_CUSTOM_Internal_RenderStep1(ScriptingObjectPtr self, ScriptingObjectPtr camera, int maxLodLevel, float pixelError,
                                                        float basemapDistance)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->RenderStep1(ResolveBindingObject<Camera>(camera), maxLodLevel, pixelError, basemapDistance);
}
static void TerrainRenderer_CUSTOM_RenderStep2(ScriptingObjectPtr self)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->RenderStep2();
}
static void TerrainRenderer_CUSTOM_RenderStep3(ScriptingObjectPtr self, ScriptingObjectPtr camera, int layer, bool castShadows,
                                               ScriptingObjectPtr material)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->RenderStep3(ResolveBindingObject<Camera>(camera), layer, castShadows, ResolveBindingObject<Nerin::Material>(material));
}
static void TerrainRenderer_CUSTOM_SetNeighbors(ScriptingObjectPtr self, ScriptingObjectPtr left, ScriptingObjectPtr top, ScriptingObjectPtr right,
                                                ScriptingObjectPtr bottom)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->SetNeighbors(TerrainRendererOf(left), TerrainRendererOf(top), TerrainRendererOf(right), TerrainRendererOf(bottom));
}
static ScriptingObjectPtr TerrainRenderer_Get_Custom_PropTerrainData(ScriptingObjectPtr self)
{
    TerrainRenderer* renderer = TerrainRendererOf(self);
    return renderer != nullptr ? ObjectToScriptingObjectImpl(renderer->GetTerrainData()) : nullptr;
}
static void TerrainRenderer_Set_Custom_PropTerrainData(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->SetTerrainData(PPtr<TerrainData>(value != nullptr ? GetInstanceIDFromScriptingWrapper(value) : 0));
}
static int TerrainRenderer_Get_Custom_PropLightmapIndex(ScriptingObjectPtr self)
{
    TerrainRenderer* renderer = TerrainRendererOf(self);
    return renderer != nullptr ? renderer->GetLightmapIndex() : 0;
}
static void TerrainRenderer_Set_Custom_PropLightmapIndex(ScriptingObjectPtr self, int value)
{
    if (TerrainRenderer* renderer = TerrainRendererOf(self))
        renderer->SetLightmapIndex(value);
}
static void TerrainRenderer_CUSTOM_SetLightmapSize(ScriptingObjectPtr, int) {}

// ------------------------------------------------------------------------------------------------
// TreeRenderer.

static void TreeRenderer_CUSTOM_INTERNAL_CALL_TreeRenderer(ScriptingObjectPtr self, ScriptingObjectPtr terrainData, const Vector3f& position,
                                                           int lightmapIndex)
{
    TerrainData& data = ResolveBindingObjectOrRaise<TerrainData>(terrainData);
    SetNativeRecordOnHolder(self, new TreeRenderer(&data.GetTreeDatabase(), position, lightmapIndex));
}

static void TreeRenderer_CUSTOM_ReloadTrees(ScriptingObjectPtr self)
{
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->ReloadTrees();
}

// The first 16 lights (null or destroyed ones as null entries), then the camera (raises for null).
static void TreeRenderer_CUSTOM_Render(ScriptingObjectPtr self, ScriptingObjectPtr camera, ScriptingArrayPtr lights,
                                       const MonoRenderArguments& arguments)
{
    std::vector<Light*> list;
    if (lights != nullptr)
    {
        const int count = std::min(BindingArrayLength(lights), kMaxTreeLights);
        for (int i = 0; i < count; ++i)
            list.push_back(ResolveBindingObject<Light>(mono_array_get(lights, MonoObject*, i)));
    }
    Camera& resolved = ResolveBindingObjectOrRaise<Camera>(camera);
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->Render(resolved, list, arguments.meshDistance, arguments.drawDistance, arguments.fadeLength, arguments.maxMeshTrees,
                         arguments.layer);
}

static void TreeRenderer_CUSTOM_RenderShadowCasters(ScriptingObjectPtr self, ScriptingObjectPtr light, ScriptingObjectPtr camera, float distance,
                                                    int maxMeshTrees, int layer)
{
    Camera& resolvedCamera = ResolveBindingObjectOrRaise<Camera>(camera);
    Light& resolvedLight = ResolveBindingObjectOrRaise<Light>(light);
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->RenderShadowCasters(resolvedLight, resolvedCamera, distance, maxMeshTrees, layer);
}

static void TreeRenderer_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    TreeRenderer* renderer = TreeRendererOf(self);
    if (renderer == nullptr)
        return;
    delete renderer;
    SetNativeRecordOnHolder(self, nullptr);
}

static void TreeRenderer_CUSTOM_InjectTree(ScriptingObjectPtr self, const TreeInstance& instance)
{
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->InjectTree(instance);
}

static void TreeRenderer_CUSTOM_INTERNAL_CALL_RemoveTrees(ScriptingObjectPtr self, const Vector3f& position, float radius, int prototypeIndex)
{
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->RemoveTrees(position, radius, prototypeIndex);
}

static void TreeRenderer_CUSTOM_InvalidateImposters(ScriptingObjectPtr self)
{
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->InvalidateImposters();
}

static int TreeRenderer_Get_Custom_PropLightmapIndex(ScriptingObjectPtr self)
{
    TreeRenderer* renderer = TreeRendererOf(self);
    return renderer != nullptr ? renderer->GetLightmapIndex() : 0;
}
static void TreeRenderer_Set_Custom_PropLightmapIndex(ScriptingObjectPtr self, int value)
{
    if (TreeRenderer* renderer = TreeRendererOf(self))
        renderer->SetLightmapIndex(value);
}

// ------------------------------------------------------------------------------------------------
// Tree and TerrainCollider.

static ScriptingObjectPtr Tree_Get_Custom_PropData(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<Tree>(self);
    return nullptr;
}
static void Tree_Set_Custom_PropData(ScriptingObjectPtr self, ScriptingObjectPtr) { ResolveBindingObjectOrRaise<Tree>(self); }

static ScriptingObjectPtr TerrainCollider_Get_Custom_PropTerrainData(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<TerrainCollider>(self).GetTerrainData());
}
static void TerrainCollider_Set_Custom_PropTerrainData(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    ResolveBindingObjectOrRaise<TerrainCollider>(self).SetTerrainData(PPtr<TerrainData>(value != nullptr ? GetInstanceIDFromScriptingWrapper(value) : 0));
}

NERIN_BINDING_FILE(Terrains)

// Terrains binding file: TerrainData and WindZone, the terrain, detail and tree renderers, Tree and
// TerrainCollider. Blocks of heights outside the grid raise "NerinException" (negative corners and sizes
// before the terrain data is resolved); detail and alphamap rectangles outside their maps, and script
// arrays shorter than their rectangle, raise ArgumentException before anything changes; a null or
// destroyed terrain data, wind zone,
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
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
    Heightmap& HeightmapOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetHeightmap(); }
    WindZone& ZoneOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<WindZone>(self); }
    TerrainRenderer* TerrainRendererOf(ScriptingObjectPtr self) { return static_cast<TerrainRenderer*>(GetNativeRecordFromHolder(self)); }
    DetailRenderer* DetailRendererOf(ScriptingObjectPtr self) { return static_cast<DetailRenderer*>(GetNativeRecordFromHolder(self)); }
    TreeRenderer* TreeRendererOf(ScriptingObjectPtr self) { return static_cast<TreeRenderer*>(GetNativeRecordFromHolder(self)); }
    const int kMaxTreeLights = 16;

    // Script arrays are read as width x height values; a shorter one would be read past its end.
    void RaiseWhenShorter(MonoArray* values, int64_t needed, const char* what)
    {
        if (needed > int64_t(mono_array_length(values)))
            RaiseArgumentException("The %s array holds fewer values than its rectangle", what);
    }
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
static void TerrainData_Set_Custom_PropHeightmapResolution(ScriptingObjectPtr self, int value)
{
    Heightmap& heightmap = HeightmapOf(self);
    const int adjusted = Heightmap::GetAdjustedSize(value);
    if (adjusted > Heightmap::kMaxResolution)
        RaiseArgumentException("TerrainData.heightmapResolution %d would make a heightmap of %d x %d samples; the largest is %d x %d", value,
                               adjusted, adjusted, Heightmap::kMaxResolution, Heightmap::kMaxResolution);
    heightmap.SetResolution(value);
}

static Vector3f TerrainData_Get_Custom_PropHeightmapScale(ScriptingObjectPtr self) { return HeightmapOf(self).GetScale(); }
static void TerrainData_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f& value) { value = HeightmapOf(self).GetSize(); }
static void TerrainData_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f& value) { HeightmapOf(self).SetSize(value); }

static float TerrainData_CUSTOM_GetHeight(ScriptingObjectPtr self, int x, int y) { return HeightmapOf(self).GetHeight(x, y); }
static float TerrainData_CUSTOM_GetInterpolatedHeight(ScriptingObjectPtr self, float x, float y)
{
    return HeightmapOf(self).GetInterpolatedHeight(x, y);
}
static Vector3f TerrainData_CUSTOM_GetInterpolatedNormal(ScriptingObjectPtr self, float x, float y)
{
    return HeightmapOf(self).GetInterpolatedNormal(x, y);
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
    RaiseWhenShorter(heights, int64_t(width) * height, "heights");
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

// ------------------------------------------------------------------------------------------------
// TerrainData: details, trees, splat maps and prototypes.

namespace
{
DetailDatabase& DetailsOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetDetailDatabase(); }
SplatDatabase& SplatsOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetSplatDatabase(); }
TreeDatabase& TreesOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TerrainData>(self).GetTreeDatabase(); }

// The managed prototype classes, field for field behind the object header.
struct ScriptingTreePrototype
{
    void* header[2];
    ScriptingObjectPtr prefab;
    float bendFactor;
};
struct ScriptingSplatPrototype
{
    void* header[2];
    ScriptingObjectPtr texture;
    ScriptingObjectPtr normalMap;
    Vector2f tileSize;
    Vector2f tileOffset;
};
struct ScriptingDetailPrototype
{
    void* header[2];
    ScriptingObjectPtr prototype;
    ScriptingObjectPtr prototypeTexture;
    ColorRGBAf healthyColor;
    ColorRGBAf dryColor;
    float minWidth, maxWidth, minHeight, maxHeight, noiseSpread, bendFactor;
    int32_t renderMode;
    int32_t usePrototypeMesh;
};

template<class T>
int ReferenceID(ScriptingObjectPtr wrapper)
{
    T* object = ResolveBindingObject<T>(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Every element a new object of the managed class, made without running its constructor.
template<class Stored, class Scripting, class Fill>
ScriptingArrayPtr PrototypesToScripting(const char* className, const std::vector<Stored>& stored, Fill fill)
{
    MonoClass* klass = GetMonoManager().GetMonoClass(className, "NerinEngine");
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
    {
        MonoObject* element = mono_object_new(mono_domain_get(), klass);
        fill(stored[i], *reinterpret_cast<Scripting*>(element), element);
        mono_array_setref(array, i, element);
    }
    return array;
}

void StoreReference(MonoObject* owner, ScriptingObjectPtr& field, Object* object)
{
    mono_gc_wbarrier_set_field(owner, &field, ObjectToScriptingObjectImpl(object));
}

// The whole array is converted before anything changes: a null element raises "(null)".
template<class Stored, class Scripting, class Read>
std::vector<Stored> PrototypesFromScripting(ScriptingArrayPtr array, Read read)
{
    const int count = array != nullptr ? BindingArrayLength(array) : 0;
    std::vector<Stored> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const Scripting* element = mono_array_get(array, Scripting*, i);
        if (element == nullptr)
            RaiseNullException("(null)");
        read(*element, list[size_t(i)]);
    }
    return list;
}

// Rectangles of the detail map or the alphamaps must lie inside them (a map of resolution 0 is left to
// the database, which reports it).
void RaiseWhenOutside(int xBase, int yBase, int width, int height, int resolution, const char* map)
{
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0 ||
        (resolution > 0 && (int64_t(xBase) + width > resolution || int64_t(yBase) + height > resolution)))
        RaiseArgumentException("The rectangle (%d, %d, %d, %d) lies outside the %s of resolution %d", xBase, yBase, width, height, map,
                               resolution);
}
} // namespace

static float TerrainData_Get_Custom_PropWavingGrassStrength(ScriptingObjectPtr self) { return DetailsOf(self).GetWavingGrassStrength(); }
static void TerrainData_Set_Custom_PropWavingGrassStrength(ScriptingObjectPtr self, float value) { DetailsOf(self).SetWavingGrassStrength(value); }
static float TerrainData_Get_Custom_PropWavingGrassAmount(ScriptingObjectPtr self) { return DetailsOf(self).GetWavingGrassAmount(); }
static void TerrainData_Set_Custom_PropWavingGrassAmount(ScriptingObjectPtr self, float value) { DetailsOf(self).SetWavingGrassAmount(value); }
static float TerrainData_Get_Custom_PropWavingGrassSpeed(ScriptingObjectPtr self) { return DetailsOf(self).GetWavingGrassSpeed(); }
static void TerrainData_Set_Custom_PropWavingGrassSpeed(ScriptingObjectPtr self, float value) { DetailsOf(self).SetWavingGrassSpeed(value); }
static void TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint(ScriptingObjectPtr self, ColorRGBAf& value) { value = DetailsOf(self).GetWavingGrassTint(); }
static void TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint(ScriptingObjectPtr self, const ColorRGBAf& value) { DetailsOf(self).SetWavingGrassTint(value); }

static int TerrainData_Get_Custom_PropDetailWidth(ScriptingObjectPtr self) { return DetailsOf(self).GetResolution(); }
static int TerrainData_Get_Custom_PropDetailHeight(ScriptingObjectPtr self) { return DetailsOf(self).GetResolution(); }
static void TerrainData_CUSTOM_SetDetailResolution(ScriptingObjectPtr self, int detailResolution, int resolutionPerPatch)
{
    DetailDatabase& details = DetailsOf(self);
    int patchCount = 0, patchSamples = 0;
    DetailDatabase::AdjustResolution(detailResolution, resolutionPerPatch, patchCount, patchSamples);
    if (resolutionPerPatch > 0 && int64_t(patchCount) * patchSamples > DetailDatabase::kMaxResolution)
        RaiseArgumentException("TerrainData.SetDetailResolution(%d, %d) would make a detail map of %lld x %lld samples; the largest is %d x %d",
                               detailResolution, resolutionPerPatch, (long long)patchCount * patchSamples,
                               (long long)patchCount * patchSamples, DetailDatabase::kMaxResolution, DetailDatabase::kMaxResolution);
    details.SetDetailResolution(detailResolution, resolutionPerPatch);
}
static int TerrainData_Get_Custom_PropDetailResolution(ScriptingObjectPtr self) { return DetailsOf(self).GetResolution(); }
static int TerrainData_Get_Custom_PropDetailResolutionPerPatch(ScriptingObjectPtr self) { return DetailsOf(self).GetPatchSamples(); }
static void TerrainData_CUSTOM_ResetDirtyDetails(ScriptingObjectPtr self) { DetailsOf(self).ResetDirtyDetails(); }
static void TerrainData_CUSTOM_RefreshPrototypes(ScriptingObjectPtr self)
{
    TerrainData& data = ResolveBindingObjectOrRaise<TerrainData>(self);
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
}

static ScriptingArrayPtr TerrainData_Get_Custom_PropDetailPrototypes(ScriptingObjectPtr self)
{
    return PrototypesToScripting<DetailPrototype, ScriptingDetailPrototype>(
        "DetailPrototype", DetailsOf(self).GetDetailPrototypes(), [](const DetailPrototype& from, ScriptingDetailPrototype& to, MonoObject* owner) {
            StoreReference(owner, to.prototype, from.prototype);
            StoreReference(owner, to.prototypeTexture, from.prototypeTexture);
            to.healthyColor = from.healthyColor;
            to.dryColor = from.dryColor;
            to.minWidth = from.minWidth;
            to.maxWidth = from.maxWidth;
            to.minHeight = from.minHeight;
            to.maxHeight = from.maxHeight;
            to.noiseSpread = from.noiseSpread;
            to.bendFactor = from.bendFactor;
            to.renderMode = from.renderMode;
            to.usePrototypeMesh = from.usePrototypeMesh;
        });
}
static void TerrainData_Set_Custom_PropDetailPrototypes(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    // Every prototype starts from the defaults (lightmapFactor is not exchanged) before the managed
    // values are copied in.
    const std::vector<DetailPrototype> list =
        PrototypesFromScripting<DetailPrototype, ScriptingDetailPrototype>(value, [](const ScriptingDetailPrototype& from, DetailPrototype& to) {
            to.prototype.SetInstanceID(ReferenceID<Nerin::GameObject>(from.prototype));
            to.prototypeTexture.SetInstanceID(ReferenceID<Texture2D>(from.prototypeTexture));
            to.healthyColor = from.healthyColor;
            to.dryColor = from.dryColor;
            to.minWidth = from.minWidth;
            to.maxWidth = from.maxWidth;
            to.minHeight = from.minHeight;
            to.maxHeight = from.maxHeight;
            to.noiseSpread = from.noiseSpread;
            to.bendFactor = from.bendFactor;
            to.renderMode = from.renderMode;
            to.usePrototypeMesh = from.usePrototypeMesh;
        });
    DetailsOf(self).SetDetailPrototypes(list);
}

static ScriptingArrayPtr TerrainData_CUSTOM_GetSupportedLayers(ScriptingObjectPtr self, int xBase, int yBase, int totalWidth, int totalHeight)
{
    DetailDatabase& details = DetailsOf(self);
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(common->int_32, count);
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, BindingArrayData<int>(array));
    return array;
}

// int[height, width]: [b, a] is the count of the layer at the sample (xBase + a, yBase + b).
static ScriptingArrayPtr TerrainData_CUSTOM_GetDetailLayer(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, int layer)
{
    DetailDatabase& details = DetailsOf(self);
    RaiseWhenOutside(xBase, yBase, width, height, details.GetResolution(), "detail map");
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new_2d(height, width, common->int_32);
    if (array != nullptr && width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer, BindingArrayData<int>(array));
    return array;
}
static void TerrainData_CUSTOM_Internal_SetDetailLayer(ScriptingObjectPtr self, int xBase, int yBase, int width, int height, int layer,
                                                       ScriptingArrayPtr values)
{
    DetailDatabase& details = DetailsOf(self);
    RaiseWhenOutside(xBase, yBase, width, height, details.GetResolution(), "detail map");
    if (values == nullptr)
        RaiseNullException("(null)");
    RaiseWhenShorter(values, int64_t(width) * height, "detail");
    details.SetLayer(xBase, yBase, width, height, layer, BindingArrayData<int>(values));
}

static ScriptingArrayPtr TerrainData_Get_Custom_PropTreeInstances(ScriptingObjectPtr self)
{
    const std::vector<TreeInstance>& instances = TreesOf(self).GetInstances();
    MonoClass* klass = GetMonoManager().GetMonoClass("TreeInstance", "NerinEngine");
    if (klass == nullptr)
        return nullptr;
    return CreateBindingValueArray<TreeInstance>(klass, int(instances.size()), instances.data());
}
static void TerrainData_Set_Custom_PropTreeInstances(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
    TreeDatabase& trees = TreesOf(self);
    const int count = BindingArrayLength(value);
    const TreeInstance* first = BindingArrayData<TreeInstance>(value);
    trees.GetInstances().assign(first, first + count);
    trees.UpdateTreeInstances();
}

static ScriptingArrayPtr TerrainData_Get_Custom_PropTreePrototypes(ScriptingObjectPtr self)
{
    return PrototypesToScripting<TreePrototype, ScriptingTreePrototype>(
        "TreePrototype", TreesOf(self).GetTreePrototypes(), [](const TreePrototype& from, ScriptingTreePrototype& to, MonoObject* owner) {
            StoreReference(owner, to.prefab, from.prefab);
            to.bendFactor = from.bendFactor;
        });
}
static void TerrainData_Set_Custom_PropTreePrototypes(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    const std::vector<TreePrototype> list =
        PrototypesFromScripting<TreePrototype, ScriptingTreePrototype>(value, [](const ScriptingTreePrototype& from, TreePrototype& to) {
            to.prefab.SetInstanceID(ReferenceID<Nerin::GameObject>(from.prefab));
            to.bendFactor = from.bendFactor;
        });
    TreesOf(self).SetTreePrototypes(list);
}

static void TerrainData_CUSTOM_RemoveTreePrototype(ScriptingObjectPtr self, int index) { TreesOf(self).RemoveTreePrototype(index); }
static void TerrainData_CUSTOM_RecalculateTreePositions(ScriptingObjectPtr self) { TreesOf(self).RecalculateTreePositions(); }
static void TerrainData_CUSTOM_RemoveDetailPrototype(ScriptingObjectPtr self, int index) { DetailsOf(self).RemoveDetailPrototype(index); }

static int TerrainData_Get_Custom_PropAlphamapLayers(ScriptingObjectPtr self) { return int(SplatsOf(self).GetSplatPrototypes().size()); }

// float[height, width, layers]: [b, a, l] is the weight of layer l at the texel (x + a, y + b).
static ScriptingArrayPtr TerrainData_CUSTOM_GetAlphamaps(ScriptingObjectPtr self, int x, int y, int width, int height)
{
    SplatDatabase& splats = SplatsOf(self);
    RaiseWhenOutside(x, y, width, height, splats.GetAlphamapResolution(), "alphamaps");
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    const int layers = int(splats.GetSplatPrototypes().size());
    MonoArray* array = mono_array_new_3d(height, width, layers, common->floatSingle);
    if (array != nullptr && width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height, BindingArrayData<float>(array));
    return array;
}
static int TerrainData_Get_Custom_PropAlphamapResolution(ScriptingObjectPtr self) { return SplatsOf(self).GetAlphamapResolution(); }
static void TerrainData_Set_Custom_PropAlphamapResolution(ScriptingObjectPtr self, int value) { SplatsOf(self).SetAlphamapResolution(value); }
static int TerrainData_Get_Custom_PropAlphamapWidth(ScriptingObjectPtr self) { return SplatsOf(self).GetAlphamapResolution(); }
static int TerrainData_Get_Custom_PropAlphamapHeight(ScriptingObjectPtr self) { return SplatsOf(self).GetAlphamapResolution(); }
static int TerrainData_Get_Custom_PropBaseMapResolution(ScriptingObjectPtr self) { return SplatsOf(self).GetBaseMapResolution(); }
static void TerrainData_Set_Custom_PropBaseMapResolution(ScriptingObjectPtr self, int value) { SplatsOf(self).SetBaseMapResolution(value); }
static void TerrainData_CUSTOM_Internal_SetAlphamaps(ScriptingObjectPtr self, int x, int y, int width, int height, ScriptingArrayPtr map)
{
    SplatDatabase& splats = SplatsOf(self);
    RaiseWhenOutside(x, y, width, height, splats.GetAlphamapResolution(), "alphamaps");
    if (map == nullptr)
        RaiseNullException("(null)");
    RaiseWhenShorter(map, int64_t(width) * height * int64_t(splats.GetSplatPrototypes().size()), "alphamap");
    splats.SetAlphamaps(x, y, width, height, BindingArrayData<float>(map));
}
static void TerrainData_CUSTOM_RecalculateBasemapIfDirty(ScriptingObjectPtr self) { SplatsOf(self).RecalculateBasemapIfDirty(); }
static void TerrainData_CUSTOM_SetBasemapDirty(ScriptingObjectPtr self, bool dirty) { SplatsOf(self).SetBasemapDirty(dirty); }
static ScriptingObjectPtr TerrainData_CUSTOM_GetAlphamapTexture(ScriptingObjectPtr self, int index)
{
    return ObjectToScriptingObjectImpl(SplatsOf(self).GetAlphaTexture(index));
}
static int TerrainData_Get_Custom_PropAlphamapTextureCount(ScriptingObjectPtr self) { return int(SplatsOf(self).GetAlphaTextures().size()); }

static ScriptingArrayPtr TerrainData_Get_Custom_PropSplatPrototypes(ScriptingObjectPtr self)
{
    return PrototypesToScripting<SplatPrototype, ScriptingSplatPrototype>(
        "SplatPrototype", SplatsOf(self).GetSplatPrototypes(), [](const SplatPrototype& from, ScriptingSplatPrototype& to, MonoObject* owner) {
            StoreReference(owner, to.texture, from.texture);
            StoreReference(owner, to.normalMap, from.normalMap);
            to.tileSize = from.tileSize;
            to.tileOffset = from.tileOffset;
        });
}
static void TerrainData_Set_Custom_PropSplatPrototypes(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    const std::vector<SplatPrototype> list =
        PrototypesFromScripting<SplatPrototype, ScriptingSplatPrototype>(value, [](const ScriptingSplatPrototype& from, SplatPrototype& to) {
            to.texture.SetInstanceID(ReferenceID<Texture2D>(from.texture));
            to.normalMap.SetInstanceID(ReferenceID<Texture2D>(from.normalMap));
            to.tileSize = from.tileSize;
            to.tileOffset = from.tileOffset;
        });
    SplatsOf(self).SetSplatPrototypes(list);
}

static bool TerrainData_CUSTOM_HasTreeInstances(ScriptingObjectPtr self) { return !TreesOf(self).IsEmpty(); }
static void TerrainData_CUSTOM_AddTree(ScriptingObjectPtr self, const TreeInstance& instance) { TreesOf(self).AddTree(instance); }
static int TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(ScriptingObjectPtr self, const Vector2f& position, float radius, int prototypeIndex)
{
    return TreesOf(self).RemoveTrees(position, radius, prototypeIndex);
}

// ------------------------------------------------------------------------------------------------
// DetailRenderer.

static void DetailRenderer_CUSTOM_INTERNAL_CALL_DetailRenderer(ScriptingObjectPtr self, ScriptingObjectPtr terrainData, const Vector3f& position,
                                                               int lightmapIndex)
{
    const int id = terrainData != nullptr ? GetInstanceIDFromScriptingWrapper(terrainData) : 0;
    if (id == 0)
        return;
    SetNativeRecordOnHolder(self, new DetailRenderer(PPtr<TerrainData>(id), position, lightmapIndex));
}
static void DetailRenderer_CUSTOM_Dispose(ScriptingObjectPtr self)
{
    DetailRenderer* renderer = DetailRendererOf(self);
    if (renderer == nullptr)
        return;
    renderer->Cleanup();
    delete renderer;
    SetNativeRecordOnHolder(self, nullptr);
}
static void DetailRenderer_CUSTOM_Render(ScriptingObjectPtr self, ScriptingObjectPtr camera, float viewDistance, int layer, float detailDensity)
{
    if (DetailRenderer* renderer = DetailRendererOf(self))
        renderer->Render(ResolveBindingObject<Camera>(camera), viewDistance, layer, detailDensity);
}
static int DetailRenderer_Get_Custom_PropLightmapIndex(ScriptingObjectPtr self)
{
    DetailRenderer* renderer = DetailRendererOf(self);
    return renderer != nullptr ? renderer->GetLightmapIndex() : 0;
}
static void DetailRenderer_Set_Custom_PropLightmapIndex(ScriptingObjectPtr self, int value)
{
    if (DetailRenderer* renderer = DetailRendererOf(self))
        renderer->SetLightmapIndex(value);
}
static void DetailRenderer_CUSTOM_ReloadAllDetails(ScriptingObjectPtr self)
{
    if (DetailRenderer* renderer = DetailRendererOf(self))
        renderer->ReloadAllDetails();
}
static void DetailRenderer_CUSTOM_ReloadDirtyDetails(ScriptingObjectPtr self)
{
    if (DetailRenderer* renderer = DetailRendererOf(self))
        renderer->ReloadDirtyDetails();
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

// Property blocks made by scripts and the frustum-plane helpers of the Graphics binding file (declared in
// GraphicsDrawBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Lightmapping/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

static_assert(sizeof(Plane) == 16, "the managed Plane is 16 bytes");

// The managed records of static batching: a mesh instance for the vertex step, a sub-mesh instance for
// the index step.
struct ScriptingBatchMeshInstance
{
    int32_t meshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset;
};
static_assert(sizeof(ScriptingBatchMeshInstance) == 84, "the managed MeshInstance is 84 bytes");
struct ScriptingBatchSubMeshInstance
{
    int32_t meshInstanceID;
    int32_t vertexOffset;
    int32_t unused;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ScriptingBatchSubMeshInstance) == 80, "the managed SubMeshInstance is 80 bytes");

namespace
{
ScriptingPropertyBlock* PropertyBlockRecord(ScriptingObjectPtr holder)
{
    return static_cast<ScriptingPropertyBlock*>(GetNativeRecordFromHolder(holder));
}

MaterialPropertyBlock& PropertyBlockOrRaise(ScriptingObjectPtr holder)
{
    ScriptingPropertyBlock* block = PropertyBlockRecord(holder);
    if (block == nullptr)
        RaiseNullException("");
    return *block;
}
} // namespace

MaterialPropertyBlock* GetScriptingPropertyBlock(ScriptingObjectPtr holder)
{
    return PropertyBlockRecord(holder);
}

void MaterialPropertyBlock_CUSTOM_InitBlock(ScriptingObjectPtr self)
{
    SetNativeRecordOnHolder(self, NERIN_NEW(ScriptingPropertyBlock, kMemDefault)());
}

// Also from the holder's finalizer. The holder's field is cleared with its reference, so a second
// release does nothing and a later use finds no block.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    ScriptingPropertyBlock* block = PropertyBlockRecord(self);
    if (block == nullptr)
        return;
    SetNativeRecordOnHolder(self, nullptr);
    if (block->refCount.fetch_add(-1, std::memory_order_acq_rel) == 1)
        NERIN_DELETE(block, kMemDefault);
}

void MaterialPropertyBlock_CUSTOM_AddFloat(ScriptingObjectPtr self, int nameID, float value)
{
    PropertyBlockOrRaise(self).AddProperty(nameID, &value, 1, 1, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, int nameID, const Vector4f& vector)
{
    const float values[4] = { vector.x, vector.y, vector.z, vector.w };
    PropertyBlockOrRaise(self).AddProperty(nameID, values, 1, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf& color)
{
    const float values[4] = { color.r, color.g, color.b, color.a };
    PropertyBlockOrRaise(self).AddProperty(nameID, values, 1, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(ScriptingObjectPtr self, int nameID, const Matrix4x4f& matrix)
{
    PropertyBlockOrRaise(self).AddProperty(nameID, matrix.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_Clear(ScriptingObjectPtr self)
{
    PropertyBlockOrRaise(self).Clear();
}

// The six planes are written in place; a null array or one shorter than six is refused before anything
// is written.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f& worldToClip)
{
    if (planes == nullptr || mono_array_length(planes) < 6)
        RaiseArgumentException("The planes array must hold at least six elements");
    ExtractProjectionPlanes(worldToClip, &mono_array_get(planes, Plane, 0));
}

bool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB& bounds)
{
    const int count = planes != nullptr ? int(mono_array_length(planes)) : 0;
    const Plane* first = count > 0 ? &mono_array_get(planes, Plane, 0) : nullptr;
    return TestPlanesAABB(first, count, bounds);
}

// The instances' meshes must be meshes: an ID of another kind of object gives no mesh.
ScriptingObjectPtr StaticBatchingUtility_CUSTOM_InternalCombineVertices(ScriptingArrayPtr instances, ICallString name)
{
    const int count = BindingArrayLength(instances);
    const ScriptingBatchMeshInstance* records = BindingArrayData<ScriptingBatchMeshInstance>(instances);
    CombineInstances combine(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        combine[size_t(i)].mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
        combine[size_t(i)].matrix = records[i].transform;
        combine[size_t(i)].lightmapScaleOffset = records[i].lightmapTilingOffset;
    }
    Mesh* mesh = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    CombineMeshVerticesForStaticBatching(combine, name.AsUTF8(), *mesh, true);
    return ObjectToScriptingObjectImpl(mesh);
}

// The target mesh must exist: a null or destroyed one raises before the records are read.
void StaticBatchingUtility_CUSTOM_InternalCombineIndices(ScriptingArrayPtr instances, ScriptingObjectPtr mesh)
{
    Mesh& target = ResolveBindingObjectOrRaise<Mesh>(mesh);
    const int count = BindingArrayLength(instances);
    const ScriptingBatchSubMeshInstance* records = BindingArrayData<ScriptingBatchSubMeshInstance>(instances);
    CombineInstances combine(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        combine[size_t(i)].mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
        combine[size_t(i)].baseVertex = records[i].vertexOffset;
        combine[size_t(i)].subMesh = records[i].subMeshIndex;
        combine[size_t(i)].matrix = records[i].transform;
    }
    CombineMeshIndicesForStaticBatching(combine, target, false, true);
    target.SetIsReadable(false);
    target.SetKeepIndices(true);
    target.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------------------
// LightmapSettings: the current level's manager; without one the getters give nothing and the setters
// change nothing.

namespace
{
// The fields of a managed LightmapData behind its object header: the two lightmap textures.
struct ScriptingLightmapData
{
    void* header[2];
    ScriptingObjectPtr lightmap;
    ScriptingObjectPtr indirectLightmap;
};

int LightmapTextureID(ScriptingObjectPtr wrapper)
{
    Texture2D* texture = ResolveBindingObject<Texture2D>(wrapper);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
} // namespace

ScriptingArrayPtr LightmapSettings_Get_Custom_PropLightmaps()
{
    MonoClass* klass = GetMonoManager().GetMonoClass("LightmapData", "NerinEngine");
    if (klass == nullptr)
        return nullptr;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
    for (size_t i = 0; i < count; ++i)
    {
        const LightmapData& data = settings->GetLightmaps()[i];
        MonoObject* element = mono_object_new(mono_domain_get(), klass);
        mono_field_set_value(element, mono_class_get_field_from_name(klass, "m_Lightmap"), ObjectToScriptingObjectImpl(data.m_Lightmap));
        mono_field_set_value(element, mono_class_get_field_from_name(klass, "m_IndirectLightmap"),
                             ObjectToScriptingObjectImpl(data.m_IndirectLightmap));
        mono_array_setref(array, i, element);
    }
    return array;
}

// The whole array is read before the list is replaced: a null element raises and changes nothing.
void LightmapSettings_Set_Custom_PropLightmaps(ScriptingArrayPtr lightmaps)
{
    const int count = BindingArrayLength(lightmaps);
    std::vector<LightmapData> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingLightmapData* element = mono_array_get(lightmaps, ScriptingLightmapData*, i);
        if (element == nullptr)
            RaiseNullException("(null)");
        list[size_t(i)].m_Lightmap.SetInstanceID(LightmapTextureID(element->lightmap));
        list[size_t(i)].m_IndirectLightmap.SetInstanceID(LightmapTextureID(element->indirectLightmap));
    }
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(list);
}

int LightmapSettings_Get_Custom_PropLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

void LightmapSettings_Set_Custom_PropLightmapsMode(int mode)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(mode);
}

int LightmapSettings_Get_Custom_PropBakedColorSpace()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}

// The colour space the lightmaps were baked in is not the script's to change.
void LightmapSettings_Set_Custom_PropBakedColorSpace(int)
{
}

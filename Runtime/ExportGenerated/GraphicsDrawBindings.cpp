// Property blocks made by scripts and the frustum-plane helpers of the Graphics binding file (declared in
// GraphicsDrawBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/ExportGenerated/ImmediatePassState.h"
#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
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

// ---------------------------------------------------------------------------------------------------------
// Graphics: meshes queued for this frame or drawn at once, screen-space textures, blits and targets.
// Object arguments are optional unless a member says otherwise.

namespace
{
// Colour buffers one SetRenderTarget can select.
const int kMaxColorBuffers = 4;

// A submesh the mesh has, else submesh 0; without a mesh the index is kept.
int ValidSubMeshIndex(const Mesh* mesh, int subMeshIndex)
{
    if (mesh == nullptr)
        return subMeshIndex;
    return subMeshIndex >= 0 && subMeshIndex < mesh->GetSubMeshCount() ? subMeshIndex : 0;
}

void QueueScriptMesh(const Matrix4x4f& matrix, int layer, int subMeshIndex, int castShadows, int receiveShadows,
                     ScriptingObjectPtr properties, ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    const int materialID = material != nullptr ? GetInstanceIDFromScriptingWrapper(material) : 0;
    QueueScriptMeshRenderer(matrix, ResolveBindingObject<Mesh>(mesh), PPtr<Nerin::Material>(materialID), layer, castShadows != 0,
                            receiveShadows != 0, subMeshIndex, GetScriptingPropertyBlock(properties), ResolveBindingObject<Camera>(camera));
}

// The prepared pass, or null after logging that there is none.
const ChannelAssigns* PreparedPassChannels()
{
    if (s_CurrentShader == 0 || s_CurrentChannels == nullptr || dynamic_instanceID_cast<Object*>(s_CurrentShader) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    return s_CurrentChannels;
}

RenderTexture* RenderBufferTexture(const ScriptingRenderBuffer& buffer)
{
    return dynamic_instanceID_cast<RenderTexture*>(buffer.renderTextureInstanceID);
}

// Colour and depth must both come from render textures or both from the screen; false after logging.
bool RenderBuffersMatch(RenderTexture* color, RenderTexture* depth)
{
    if (color != nullptr && depth == nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.");
        return false;
    }
    if (color == nullptr && depth != nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.");
        return false;
    }
    return true;
}

void SetRenderBuffers(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    RenderTexture* colorTexture = RenderBufferTexture(colors[0]);
    RenderTexture* depthTexture = RenderBufferTexture(depth);
    if (!RenderBuffersMatch(colorTexture, depthTexture))
        return;
    if (colorTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr, kCubeFaceUnknown, 0);
        return;
    }
    RenderSurfaceHandle surfaces[kMaxColorBuffers];
    for (int i = 0; i < count; ++i)
        surfaces[i] = colors[i].surface;
    RenderTexture::SetActive(count, surfaces, depth.surface, colorTexture, colorTexture->GetWidth(), colorTexture->GetHeight(),
                             kCubeFaceUnknown, 0);
}

void ActiveBuffer(ScriptingRenderBuffer& buffer, bool color)
{
    buffer.renderTextureInstanceID = 0;
    buffer.surface = RenderSurfaceHandle();
    RenderTexture* active = RenderTexture::GetActive();
    if (active == nullptr || !IsGfxDevice())
        return;
    buffer.renderTextureInstanceID = active->GetInstanceID();
    buffer.surface = color ? GetGfxDevice().GetActiveRenderColorSurface(0) : GetGfxDevice().GetActiveRenderDepthSurface();
}
} // namespace

IntermediateRenderer* QueueScriptMeshRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Nerin::Material> material, int layer,
                                              bool castShadows, bool receiveShadows, int subMeshIndex,
                                              const MaterialPropertyBlock* properties, Camera* camera)
{
    auto* renderer = new MeshIntermediateRenderer(matrix, mesh, mesh != nullptr ? mesh->GetBounds() : AABB(), material, layer, castShadows,
                                                  receiveShadows, ValidSubMeshIndex(mesh, subMeshIndex));
    if (properties != nullptr)
        renderer->SetProperties(*properties);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const ScriptingDrawMeshTRArguments& arguments, ScriptingObjectPtr properties,
                                         ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    Matrix4x4f matrix;
    matrix.SetTR(arguments.position, arguments.rotation);
    QueueScriptMesh(matrix, arguments.layer, arguments.subMeshIndex, arguments.castShadows, arguments.receiveShadows, properties, material,
                    mesh, camera);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const ScriptingDrawMeshMatrixArguments& arguments, ScriptingObjectPtr properties,
                                             ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    QueueScriptMesh(arguments.matrix, arguments.layer, arguments.subMeshIndex, arguments.castShadows, arguments.receiveShadows, properties,
                    material, mesh, camera);
}

// Without a prepared pass nothing is drawn, not even the mesh is looked at.
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingObjectPtr mesh, const Vector3f& position, const Quaternionf& rotation,
                                                         int subMeshIndex)
{
    const ChannelAssigns* channels = PreparedPassChannels();
    if (channels == nullptr)
        return;
    Mesh& target = ResolveBindingObjectOrRaise<Mesh>(mesh);
    DrawUtil::DrawMesh(*channels, target, position, rotation, subMeshIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    const ChannelAssigns* channels = PreparedPassChannels();
    if (channels == nullptr)
        return;
    Mesh& target = ResolveBindingObjectOrRaise<Mesh>(mesh);
    DrawUtil::DrawMesh(*channels, target, matrix, subMeshIndex);
}

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    DrawUtil::DrawProcedural(GfxPrimitiveType(topology), vertexCount, instanceCount);
}

void Graphics_CUSTOM_DrawProceduralIndirect(int topology, ScriptingObjectPtr buffer, int argsOffset)
{
    ComputeBuffer* record = buffer != nullptr ? static_cast<ComputeBuffer*>(GetNativeRecordFromHolder(buffer)) : nullptr;
    DrawUtil::DrawProceduralIndirect(GfxPrimitiveType(topology), record, uint32_t(argsOffset));
}

void Graphics_CUSTOM_DrawTexture(const ScriptingDrawTextureArguments& arguments)
{
    DrawGUITexture(arguments.screenRect, ResolveBindingObject<Texture>(arguments.texture), arguments.sourceRect, arguments.leftBorder,
                   arguments.rightBorder, arguments.topBorder, arguments.bottomBorder, arguments.color,
                   ResolveBindingObject<Nerin::Material>(arguments.material));
}

void Graphics_CUSTOM_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ImageFilters::Blit(ResolveBindingObject<Texture>(source), ResolveBindingObject<RenderTexture>(destination));
}

void Graphics_CUSTOM_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material, int pass,
                                           unsigned char setRenderTarget)
{
    Nerin::Material* blitMaterial = ResolveBindingObject<Nerin::Material>(material);
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(ResolveBindingObject<Texture>(source), ResolveBindingObject<RenderTexture>(destination), blitMaterial, pass,
                       setRenderTarget != 0);
}

void Graphics_CUSTOM_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                           ScriptingArrayPtr offsets)
{
    Nerin::Material* blitMaterial = ResolveBindingObject<Nerin::Material>(material);
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    ImageFilters::BlitMultiTap(ResolveBindingObject<Texture>(source), ResolveBindingObject<RenderTexture>(destination), blitMaterial,
                               BindingArrayLength(offsets), BindingArrayData<Vector2f>(offsets));
}

void Graphics_CUSTOM_Internal_SetRT(ScriptingObjectPtr texture)
{
    RenderTexture::SetActive(ResolveBindingObject<RenderTexture>(texture), kCubeFaceUnknown, 0);
}

void Graphics_CUSTOM_Internal_SetRTBuffer(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth)
{
    SetRenderBuffers(1, &color, depth);
}

void Graphics_CUSTOM_Internal_SetRTBuffers(ScriptingArrayPtr colors, const ScriptingRenderBuffer& depth)
{
    const int count = BindingArrayLength(colors);
    if (count < 1 || count > kMaxColorBuffers)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    SetRenderBuffers(count, BindingArrayData<ScriptingRenderBuffer>(colors), depth);
}

void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer& buffer)
{
    ActiveBuffer(buffer, true);
}

void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer& buffer)
{
    ActiveBuffer(buffer, false);
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, ScriptingObjectPtr texture)
{
    RenderTexture* target = ResolveBindingObject<RenderTexture>(texture);
    GetGfxDevice().SetRandomWriteTargetTexture(index, target != nullptr ? target->GetTextureID() : TextureID());
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer)
{
    ComputeBuffer* record = buffer != nullptr ? static_cast<ComputeBuffer*>(GetNativeRecordFromHolder(buffer)) : nullptr;
    if (record == nullptr)
        RaiseNullException("");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, record->GetBufferHandle());
}

// Missing lights keep their places in the list and are skipped when the slots are loaded; the ambient
// colour is the level's.
void Graphics_CUSTOM_SetupVertexLights(ScriptingArrayPtr lights)
{
    const int count = BindingArrayLength(lights);
    std::vector<Light*> list(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
        list[size_t(i)] = ResolveBindingObject<Light>(mono_array_get(lights, ScriptingObjectPtr, i));
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    SetupVertexLights(list.data(), count, ambient);
}

// ---------------------------------------------------------------------------------------------------------
// LightProbes: 27 coefficients per probe, nine for each colour channel.

namespace
{
ScriptingClassPtr ProbeArrayClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    CommonScriptingClasses* classes = BindingCommonClasses();
    return classes != nullptr ? classes->*member : nullptr;
}
} // namespace

void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe(ScriptingObjectPtr self, const Vector3f& position, ScriptingObjectPtr renderer,
                                                                ScriptingArrayPtr coefficients)
{
    if (BindingArrayLength(coefficients) != 27)
        RaiseArgumentException("Coefficients array must have 9*3 elements");
    const LightProbes& probes = ResolveBindingObjectOrRaise<LightProbes>(self);
    Renderer* hint = ResolveBindingObject<Renderer>(renderer);
    int lastCell = hint != nullptr ? hint->GetLastLightProbeTetIndex() : -1;
    int cell = -1;
    Vector4f weights;
    float t = 0.0F;
    probes.GetInterpolatedLightProbe(position, hint != nullptr ? &lastCell : nullptr, BindingArrayData<float>(coefficients), cell, weights, t);
    if (hint != nullptr)
        hint->SetLastLightProbeTetIndex(lastCell);
}

ScriptingArrayPtr LightProbes_Get_Custom_PropPositions(ScriptingObjectPtr self)
{
    const std::vector<Vector3f>& positions = ResolveBindingObjectOrRaise<LightProbes>(self).GetData().positions;
    return CreateBindingValueArray<Vector3f>(ProbeArrayClass(&CommonScriptingClasses::vector3), int(positions.size()), positions.data());
}

ScriptingArrayPtr LightProbes_Get_Custom_PropCoefficients(ScriptingObjectPtr self)
{
    const std::vector<LightProbeCoefficients>& coefficients = ResolveBindingObjectOrRaise<LightProbes>(self).GetData().coefficients;
    static_assert(sizeof(LightProbeCoefficients) == 27 * sizeof(float), "a probe's coefficients are 27 floats");
    return CreateBindingValueArray<float>(ProbeArrayClass(&CommonScriptingClasses::floatSingle), int(coefficients.size()) * 27,
                                          reinterpret_cast<const float*>(coefficients.data()));
}

void LightProbes_Set_Custom_PropCoefficients(ScriptingObjectPtr self, ScriptingArrayPtr coefficients)
{
    LightProbes& probes = ResolveBindingObjectOrRaise<LightProbes>(self);
    const int length = BindingArrayLength(coefficients);
    if (length != probes.GetProbeCount() * 27)
        RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    probes.SetCoefficients(BindingArrayData<float>(coefficients), length);
}

int LightProbes_Get_Custom_PropCount(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LightProbes>(self).GetProbeCount();
}

int LightProbes_Get_Custom_PropCellCount(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LightProbes>(self).GetCellCount();
}

ScriptingObjectPtr LightmapSettings_Get_Custom_PropLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? ObjectToScriptingObjectImpl(settings->GetLightProbes()) : nullptr;
}

void LightmapSettings_Set_Custom_PropLightProbes(ScriptingObjectPtr probes)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(ResolveBindingObject<LightProbes>(probes));
}

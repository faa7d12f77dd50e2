// The mesh filter, combine instance, mesh and skinned mesh renderer members of the Graphics binding file
// (declared in GraphicsMeshBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsMeshBindings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---------------------------------------------------------------------------------------------------------
// MeshFilter and CombineInstance

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<MeshFilter>(self).GetInstantiatedMesh());
}

void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh* value = ResolveBindingObject<Mesh>(mesh);
    ResolveBindingObjectOrRaise<MeshFilter>(self).SetInstantiatedMesh(value);
}

ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = ResolveBindingObjectOrRaise<MeshFilter>(self).GetSharedMesh();
    return ObjectToScriptingObjectImpl(mesh);
}

// The reference is stored as the wrapper's instance ID, unresolved.
void MeshFilter_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    const int instanceID = mesh != nullptr ? GetInstanceIDFromScriptingWrapper(mesh) : 0;
    ResolveBindingObjectOrRaise<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(instanceID));
}

ScriptingObjectPtr CombineInstance_CUSTOM_InternalGetMesh(void*, int instanceID)
{
    return instanceID != 0 ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Mesh

static Mesh& SelfMesh(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Mesh>(self);
}

// The script access rule: an unreadable mesh logs the member's message (with the mesh's name) and the
// member returns an empty result.
static bool MeshAccessAllowed(Mesh& mesh, const char* message)
{
    if (mesh.CanAccessFromScript())
        return true;
    ErrorStringObject(Format(message, mesh.GetName()), &mesh);
    return false;
}

static ScriptingClassPtr MeshCommonClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    CommonScriptingClasses* common = BindingCommonClasses();
    return common != nullptr ? common->*member : nullptr;
}

// One element per vertex when the channel is present, else an empty array.
template<class T, class Extract>
static ScriptingArrayPtr MeshChannelArray(Mesh& mesh, int channel, ScriptingClassPtr klass, Extract extract)
{
    const bool present = (mesh.GetAvailableChannels() & (1u << channel)) != 0 && mesh.GetVertexCount() > 0;
    ScriptingArrayPtr array = CreateBindingValueArray<T>(klass, present ? mesh.GetVertexCount() : 0, nullptr);
    if (array != nullptr && present)
        extract(BindingArrayData<T>(array));
    return array;
}

static ScriptingArrayPtr MeshIndexArray(const MeshIndexList& indices)
{
    return CreateBindingValueArray<uint32_t>(MeshCommonClass(&CommonScriptingClasses::int_32), int(indices.size()), indices.data());
}

static ScriptingArrayPtr EmptyMeshArray(ScriptingClassPtr CommonScriptingClasses::*member)
{
    return CreateBindingValueArray<uint8_t>(MeshCommonClass(member), 0, nullptr);
}

void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper)
{
    Mesh* mesh = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    ConnectScriptingWrapperToObject(wrapper, mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Mesh_CUSTOM_Clear(ScriptingObjectPtr self, unsigned char keepVertexLayout)
{
    SelfMesh(self).Clear(keepVertexLayout != 0);
}

bool Mesh_Get_Custom_PropIsReadable(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? bool(object->CanAccessFromScript()) : bool();
}

bool Mesh_Get_Custom_PropCanAccess(ScriptingObjectPtr self)
{
    return SelfMesh(self).CanAccessFromScript();
}

ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access vertices on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector3);
    return MeshChannelArray<Vector3f>(mesh, kShaderChannelVertex, MeshCommonClass(&CommonScriptingClasses::vector3),
                                      [&](Vector3f* out) { mesh.ExtractVertexArray(out); });
}

void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access vertices on mesh '%s'"))
        mesh.SetVertices(BindingArrayData<Vector3f>(values), BindingArrayLength(values));
}

ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access normals on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector3);
    return MeshChannelArray<Vector3f>(mesh, kShaderChannelNormal, MeshCommonClass(&CommonScriptingClasses::vector3),
                                      [&](Vector3f* out) { mesh.ExtractNormalArray(out); });
}

void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access normals on mesh '%s'"))
        mesh.SetNormals(BindingArrayData<Vector3f>(values), BindingArrayLength(values));
}

ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access tangents on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector4);
    return MeshChannelArray<Vector4f>(mesh, kShaderChannelTangent, MeshCommonClass(&CommonScriptingClasses::vector4),
                                      [&](Vector4f* out) { mesh.ExtractTangentArray(out); });
}

void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access tangents on mesh '%s'"))
        mesh.SetTangents(BindingArrayData<Vector4f>(values), BindingArrayLength(values));
}

ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access uv on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector2);
    return MeshChannelArray<Vector2f>(mesh, kShaderChannelTexCoord0, MeshCommonClass(&CommonScriptingClasses::vector2),
                                      [&](Vector2f* out) { mesh.ExtractUvArray(0, out); });
}

void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access uv on mesh '%s'"))
        mesh.SetUv(0, BindingArrayData<Vector2f>(values), BindingArrayLength(values));
}

ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access uv2 on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector2);
    return MeshChannelArray<Vector2f>(mesh, kShaderChannelTexCoord1, MeshCommonClass(&CommonScriptingClasses::vector2),
                                      [&](Vector2f* out) { mesh.ExtractUvArray(1, out); });
}

void Mesh_Set_Custom_PropUv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access uv2 on mesh '%s'"))
        mesh.SetUv(1, BindingArrayData<Vector2f>(values), BindingArrayLength(values));
}

void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB& value)
{
    value = SelfMesh(self).GetBounds();
}

void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB& value)
{
    SelfMesh(self).SetBounds(value);
}

ScriptingArrayPtr Mesh_Get_Custom_PropColors(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::color);
    return MeshChannelArray<ColorRGBAf>(mesh, kShaderChannelColor, MeshCommonClass(&CommonScriptingClasses::color),
                                        [&](ColorRGBAf* out) { mesh.ExtractColorArrayConverting(out); });
}

void Mesh_Set_Custom_PropColors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColorsConverting(BindingArrayData<ColorRGBAf>(values), BindingArrayLength(values));
}

ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::color32);
    return MeshChannelArray<ColorRGBA32>(mesh, kShaderChannelColor, MeshCommonClass(&CommonScriptingClasses::color32),
                                         [&](ColorRGBA32* out) { mesh.ExtractColorArray(out); });
}

void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors(BindingArrayData<ColorRGBA32>(values), BindingArrayLength(values));
}

void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// Kept for old scripts: does nothing, not even resolve the mesh.
void Mesh_CUSTOM_Optimize(ScriptingObjectPtr)
{
}

ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access triangles on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetTriangles(indices);
    return MeshIndexArray(indices);
}

// The mesh is left with one sub-mesh holding the triangles.
void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(BindingArrayData<uint32_t>(triangles), BindingArrayLength(triangles), 0, 0);
}

ScriptingArrayPtr Mesh_CUSTOM_GetTriangles(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetTriangles(indices, submesh);
    return MeshIndexArray(indices);
}

void Mesh_CUSTOM_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetIndices(BindingArrayData<uint32_t>(triangles), BindingArrayLength(triangles), submesh, 0);
}

ScriptingArrayPtr Mesh_CUSTOM_GetIndices(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetIndices(indices, submesh);
    return MeshIndexArray(indices);
}

void Mesh_CUSTOM_SetIndices(ScriptingObjectPtr self, ScriptingArrayPtr indices, int topology, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(BindingArrayData<uint32_t>(indices), BindingArrayLength(indices), submesh, topology);
}

int Mesh_CUSTOM_GetTopology(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (uint32_t(submesh) >= uint32_t(mesh.GetSubMeshCount()))
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        return 0;
    }
    return int(mesh.GetSubMeshFast(submesh).topology);
}

int Mesh_Get_Custom_PropVertexCount(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? int(object->GetVertexCount()) : int();
}

int Mesh_Get_Custom_PropSubMeshCount(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? int(object->GetSubMeshCount()) : int();
}

// A negative count is refused before the mesh is looked at; one above the most a mesh holds raises.
void Mesh_Set_Custom_PropSubMeshCount(ScriptingObjectPtr self, int count)
{
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    if (count > Mesh::kMaxSubMeshCount)
        RaiseArgumentException("Mesh.subMeshCount %d is more than the %d submeshes a mesh may have", count, Mesh::kMaxSubMeshCount);
    SelfMesh(self).SetSubMeshCount(count);
}

void Mesh_CUSTOM_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr strip, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    StripIndices32 triangles;
    Destripify(BindingArrayData<uint32_t>(strip), BindingArrayLength(strip), triangles);
    mesh.SetIndices(triangles.data(), int(triangles.size()), submesh, 0);
}

ScriptingArrayPtr Mesh_CUSTOM_GetTriangleStrip(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    MeshIndexList triangles;
    mesh.GetTriangles(triangles, submesh);
    StripIndices32 strip;
    Stripify(triangles.data(), int(triangles.size()), strip);
    return CreateBindingValueArray<uint32_t>(MeshCommonClass(&CommonScriptingClasses::int_32), int(strip.size()), strip.data());
}

// The managed CombineInstance: the mesh's instance ID, the sub-mesh and the transform.
struct MeshScriptingCombineInstance
{
    int meshInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(MeshScriptingCombineInstance) == 72, "the managed CombineInstance is 72 bytes");

// The target is resolved before the records are converted, so that a missing target raises before the
// list exists; resolving the records' meshes has no effect the target could see.
void Mesh_CUSTOM_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr combine, unsigned char mergeSubMeshes, unsigned char useMatrices)
{
    const int count = BindingArrayLength(combine);
    const MeshScriptingCombineInstance* records = BindingArrayData<MeshScriptingCombineInstance>(combine);
    Mesh* target = ResolveBindingObject<Mesh>(self);
    if (target == nullptr)
        RaiseNullExceptionObject(self);
    CombineInstances instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        instances[size_t(i)].subMesh = records[i].subMeshIndex;
        instances[size_t(i)].matrix = records[i].transform;
        instances[size_t(i)].mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
    }
    CombineMeshes(instances, *target, mergeSubMeshes != 0, useMatrices != 0);
}

ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
    const int count = skin.empty() ? 0 : mesh.GetVertexCount();
    return CreateBindingValueArray<BoneInfluence>(MeshCommonClass(&CommonScriptingClasses::boneWeight), std::min(count, int(skin.size())),
                                                  skin.data());
}

void Mesh_Set_Custom_PropBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr weights)
{
    SelfMesh(self).SetBoneWeights(BindingArrayData<BoneInfluence>(weights), BindingArrayLength(weights));
}

ScriptingArrayPtr Mesh_Get_Custom_PropBindposes(ScriptingObjectPtr self)
{
    const std::vector<Matrix4x4f>& poses = SelfMesh(self).GetBindposes();
    return CreateBindingValueArray<Matrix4x4f>(MeshCommonClass(&CommonScriptingClasses::matrix4x4), int(poses.size()), poses.data());
}

void Mesh_Set_Custom_PropBindposes(ScriptingObjectPtr self, ScriptingArrayPtr poses)
{
    SelfMesh(self).SetBindposes(BindingArrayData<Matrix4x4f>(poses), BindingArrayLength(poses));
}

void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

// ---------------------------------------------------------------------------------------------------------
// SkinnedMeshRenderer

static SkinnedMeshRenderer& SelfSkin(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<SkinnedMeshRenderer>(self);
}

ScriptingArrayPtr SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer::BoneArray& bones = SelfSkin(self).GetBones();
    std::vector<Object*> transforms;
    transforms.reserve(bones.size());
    for (const PPtr<Transform>& bone : bones)
        transforms.push_back(static_cast<Transform*>(bone));
    return CreateBindingObjectArray(ClassID(Transform), transforms);
}

// Elements are stored as their wrappers' instance IDs, unresolved (0 for null).
void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingObjectPtr self, ScriptingArrayPtr bones)
{
    SkinnedMeshRenderer& renderer = SelfSkin(self);
    SkinnedMeshRenderer::BoneArray list;
    const int count = BindingArrayLength(bones);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr bone = mono_array_get(bones, ScriptingObjectPtr, i);
        list.push_back(PPtr<Transform>(bone != nullptr ? GetInstanceIDFromScriptingWrapper(bone) : 0));
    }
    renderer.SetBones(list);
}

ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropRootBone(ScriptingObjectPtr self)
{
    Transform* root = SelfSkin(self).GetRootBone();
    return ObjectToScriptingObjectImpl(root);
}

void SkinnedMeshRenderer_Set_Custom_PropRootBone(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    Transform* root = ResolveBindingObject<Transform>(transform);
    SelfSkin(self).SetRootBone(PPtr<Transform>(root != nullptr ? root->GetInstanceID() : 0));
}

int SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer* object = ResolveLeafBindingObject<SkinnedMeshRenderer>(self);
    return object != nullptr ? int(object->GetQuality()) : int();
}

void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptingObjectPtr self, int value)
{
    SelfSkin(self).SetQuality(value);
}

ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfSkin(self).GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh* value = ResolveBindingObject<Mesh>(mesh);
    SelfSkin(self).SetMesh(value);
}

bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer* object = ResolveLeafBindingObject<SkinnedMeshRenderer>(self);
    return object != nullptr ? bool(object->GetUpdateWhenOffscreen()) : bool();
}

void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self, unsigned char value)
{
    SelfSkin(self).SetUpdateWhenOffscreen(value != 0);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB& value)
{
    SelfSkin(self).GetSkinnedMeshLocalAABB(value);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB& value)
{
    SelfSkin(self).SetLocalAABB(value);
}

// The mesh must exist; it is resolved before the renderer.
void SkinnedMeshRenderer_CUSTOM_BakeMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh& target = ResolveBindingObjectOrRaise<Mesh>(mesh);
    SelfSkin(self).BakeMesh(target);
}

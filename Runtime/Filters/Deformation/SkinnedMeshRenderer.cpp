// The skinned renderer as a component: construction and loading, its settings and blend-shape weights,
// the mesh messages, the active list and the bounds that follow the bones.

#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

List<SkinnedMeshRenderer> gActiveSkinnedMeshes;

namespace
{

// Pose arrays of up to this many matrices live on the stack.
const size_t kSkinnedStackPoses = 31;

SkinnedMeshRenderer& SkinnedReceiver(void* receiver)
{
    return *static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver));
}
void SkinnedOnBecameVisible(void* receiver, int, MessageData&) { SkinnedReceiver(receiver).BecameVisible(); }
void SkinnedOnBecameInvisible(void* receiver, int, MessageData&) { SkinnedReceiver(receiver).BecameInvisible(); }
void SkinnedOnDidModifyMesh(void* receiver, int, MessageData&) { SkinnedReceiver(receiver).DidModifyMesh(); }
void SkinnedOnDidDeleteMesh(void* receiver, int, MessageData&) { SkinnedReceiver(receiver).DidDeleteMesh(); }
void SkinnedOnDidModifyBlendShapeCount(void* receiver, int, MessageData&) { SkinnedReceiver(receiver).DidModifyMeshBlendShapeCount(); }

bool SkinnedIsEmptyBox(const MinMaxAABB& box)
{
    const MinMaxAABB empty;
    return box.m_Min == empty.m_Min && box.m_Max == empty.m_Max;
}
} // namespace

// Temporary pose matrices: on the stack up to 31, else from the temporary twin of "Skinning".
class SkinnedPoseScratch
{
public:
    explicit SkinnedPoseScratch(size_t count)
    {
        m_Heap = count > kSkinnedStackPoses ? static_cast<Matrix4x4f*>(NERIN_MALLOC_ALIGNED(kMemSkinningTemp, sizeof(Matrix4x4f) * count, 16))
                                            : nullptr;
    }
    ~SkinnedPoseScratch()
    {
        if (m_Heap != nullptr)
            NERIN_FREE(kMemSkinningTemp, m_Heap);
    }
    SkinnedPoseScratch(const SkinnedPoseScratch&) = delete;
    SkinnedPoseScratch& operator=(const SkinnedPoseScratch&) = delete;
    Matrix4x4f* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    Matrix4x4f m_Stack[kSkinnedStackPoses];
    Matrix4x4f* m_Heap;
};

NERIN_IMPLEMENT_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::SkinnedMesh, label, mode)
    , m_Quality(0)
    , m_UpdateWhenOffscreen(false)
    , m_Bones(kMemDynamicArray)
    , m_AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F))
    , m_DirtyAABB(true)
    , m_CachedMesh(nullptr)
    , m_BlendShapeWeights(label)
    , m_SeenByCamera(false)
    , m_VBO(nullptr)
    , m_SkinnedVertices(kMemDynamicArray)
    , m_ChannelsInVBO(0)
    , m_SourceMeshDirty(false)
    , m_UpdateBeforeRendering(false)
    , m_Cloth(nullptr)
    , m_GPUSkinningInfo(nullptr)
    , m_GPUSkinningSourceGiven(false)
    , m_MeshNode(this)
    , m_ActiveSkinnedMeshNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GPUSkinningInfo != nullptr)
            device.DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_VBO != nullptr)
            device.DeleteVBO(m_VBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_VBO = nullptr;
    m_ActiveSkinnedMeshNode.RemoveFromList();
    m_MeshNode.RemoveFromList();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_GPUSkinningInfo == nullptr)
        ReloadVBOToGfxDevice();
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
    Nerin::GameObject* go = GetGameObjectPtr();
    UpdateVisibleSkinnedMeshQueue(go != nullptr && go->IsActive());
    TransformChanged();
    ResizeBlendShapeWeightsToMesh(m_Mesh);
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_ActiveSkinnedMeshNode.RemoveFromList();
}

// ---------------------------------------------------------------------------------------------------------
// Mesh, bones and settings

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetBones(const BoneArray& bones)
{
    m_Bones = bones;
}

void SkinnedMeshRenderer::Setup(Mesh* mesh, const BoneArray& bones)
{
    SetBones(bones);
    SetMesh(mesh);
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone)
        return root;
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

int SkinnedMeshRenderer::GetBonesPerVertexCount() const
{
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 1;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    Nerin::GameObject* go = GetGameObjectPtr();
    UpdateManagerState(go != nullptr && go->IsActive());
    BoundsChanged();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(unsigned int index, float weight)
{
    if (index >= m_BlendShapeWeights.size())
    {
        ErrorString(Format("Array index (%d) is out of bounds (size=%d)", int(index), int(m_BlendShapeWeights.size())));
        return;
    }
    m_BlendShapeWeights[index] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(unsigned int index) const
{
    if (index >= m_BlendShapeWeights.size())
    {
        ErrorString(Format("Array index (%d) is out of bounds (size=%d)", int(index), int(m_BlendShapeWeights.size())));
        return 0.0F;
    }
    return m_BlendShapeWeights[index];
}

void SkinnedMeshRenderer::ResizeBlendShapeWeightsToMesh(Mesh* mesh)
{
    m_BlendShapeWeights.resize_initialized(mesh != nullptr ? mesh->GetShapes().size() : 0, 0.0F);
}

// ---------------------------------------------------------------------------------------------------------
// Messages and the active list

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_SourceMeshDirty = true;
    m_CachedMesh = mesh;
    BoundsChanged();
    m_TransformDirty = true;
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
    {
        ResizeBlendShapeWeightsToMesh(mesh);
        mesh->AddObjectUser(m_MeshNode);
    }
    else
        m_BlendShapeWeights.clear_dealloc();
}

void SkinnedMeshRenderer::DidDeleteMesh()
{
    m_CachedMesh = nullptr;
    m_BlendShapeWeights.clear_dealloc();
}

void SkinnedMeshRenderer::DidModifyMeshBlendShapeCount()
{
    ResizeBlendShapeWeightsToMesh(m_Mesh);
}

void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    const bool belongs = m_SeenByCamera && m_Enabled && active;
    if (belongs && !m_ActiveSkinnedMeshNode.IsInList())
        gActiveSkinnedMeshes.push_back(m_ActiveSkinnedMeshNode);
    else if (!belongs && m_ActiveSkinnedMeshNode.IsInList())
        m_ActiveSkinnedMeshNode.RemoveFromList();
}

bool SkinnedMeshRenderer::BonesFollow() const
{
    return m_UpdateWhenOffscreen || !m_RootBone.IsNull() || !m_BlendShapeWeights.empty();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_SeenByCamera = true;
    if (BonesFollow())
        m_TransformDirty = true;
    Nerin::GameObject* go = GetGameObjectPtr();
    UpdateVisibleSkinnedMeshQueue(go != nullptr && go->IsActive());
    m_UpdateBeforeRendering = true;
    if (m_Cloth != nullptr && m_Cloth->GetSuspendCount() != 0)
        m_Cloth->SetSuspended(false);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_SeenByCamera = false;
    Nerin::GameObject* go = GetGameObjectPtr();
    UpdateVisibleSkinnedMeshQueue(go != nullptr && go->IsActive());
    if (m_Cloth != nullptr)
        m_Cloth->SetSuspended(true);
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    Nerin::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    if (m_Enabled && active && BonesFollow())
    {
        UpdateManagerState(true);
        TransformChanged();
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Renderer::UpdateRenderer();
}

size_t SkinnedMeshRenderer::GetActiveSkinnedMeshCount()
{
    size_t count = 0;
    for (const ListNode<SkinnedMeshRenderer>* node = gActiveSkinnedMeshes.begin(); node != gActiveSkinnedMeshes.end(); node = node->GetNext())
        ++count;
    return count;
}

SkinnedMeshRenderer* SkinnedMeshRenderer::GetActiveSkinnedMesh(size_t index)
{
    for (ListNode<SkinnedMeshRenderer>* node = gActiveSkinnedMeshes.begin(); node != gActiveSkinnedMeshes.end(); node = node->GetNext())
        if (index-- == 0)
            return node->GetData();
    return nullptr;
}

void SkinnedMeshRenderer::ClearActiveSkinnedMeshes()
{
    gActiveSkinnedMeshes.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Bounds

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* poses, size_t count) const
{
    bool any = false;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* bone = i < m_Bones.size() ? static_cast<Transform*>(m_Bones[i]) : nullptr;
        if (bone != nullptr)
        {
            bone->CalculateTransformMatrix(poses[i]);
            any = true;
        }
        else
            poses[i] = Matrix4x4f::identity;
    }
    return any;
}

bool SkinnedMeshRenderer::CalculateAnimatedPoses(const Matrix4x4f& base, Matrix4x4f* poses, size_t count) const
{
    if (!CalculateAnimatedPoses(poses, count))
        return false;
    for (size_t i = 0; i < count; ++i)
        poses[i] = base * poses[i];
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const size_t bones = m_Bones.size();
    // A negative bone index would read poses and boxes before their start.
    if (size_t(mesh->GetMaxBoneIndex()) >= bones || mesh->HasNegativeBoneIndex())
        return false;
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (boxes.size() != bones)
        return false;
    MinMaxAABB box;
    for (size_t b = 0; b < bones; ++b)
    {
        if (SkinnedIsEmptyBox(boxes[b]))
            continue;
        AABB transformed;
        TransformAABB(AABB(boxes[b]), poses[b], transformed);
        box.Encapsulate(transformed.GetMin());
        box.Encapsulate(transformed.GetMax());
    }
    out = box;
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& out)
{
    const size_t count = m_Bones.size();
    SkinnedPoseScratch scratch(count);
    Matrix4x4f* poses = scratch.Get();
    if (!CalculateAnimatedPoses(poses, count))
        return false;
    Transform* root = GetActualRootBone();
    const Matrix4x4f worldToRoot = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    for (size_t i = 0; i < count; ++i)
        poses[i] = worldToRoot * poses[i];
    return CalculateBoneBasedBounds(poses, out);
}

void SkinnedMeshRenderer::CalculateBlendshapeBasedBounds(MinMaxAABB& box) const
{
    if (m_CachedMesh == nullptr)
        return;
    const std::vector<MeshBlendShape>& shapes = m_CachedMesh->GetShapes();
    const size_t count = std::min(m_BlendShapeWeights.size(), shapes.size());
    for (size_t k = 0; k < count; ++k)
    {
        const float w = m_BlendShapeWeights[k];
        box.m_Min += shapes[k].aabbMinDelta * w;
        box.m_Max += shapes[k].aabbMaxDelta * w;
    }
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = GetActualRootBone();
    Vector3f position(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf::identity;
    int type = 0;
    if (root != nullptr)
        type = int(root->GetPositionAndRotationWithTransformType(position, rotation));
    const bool skinned = m_CachedMesh == nullptr || !m_CachedMesh->GetBoneWeights().empty();

    bool placed = false;
    if (!skinned && type != 0)
    {
        root->CalculateTransformMatrix(info.worldMatrix);
        float scale = 1.0F;
        const TransformType computed = ComputeTransformType(info.worldMatrix, scale, 0.00001F);
        info.transformType = computed;
        info.invScale = scale != 0.0F ? 1.0F / scale : 1.0F;
        type = int(computed);
        placed = true;
    }
    if (!placed)
    {
        info.transformType = TransformType(type & kOddNegativeScaleTransform);
        info.worldMatrix.SetTR(position, rotation);
        info.invScale = 1.0F;

        if (m_UpdateWhenOffscreen && skinned)
        {
            const size_t count = m_Bones.size();
            SkinnedPoseScratch scratch(count);
            Matrix4x4f* poses = scratch.Get();
            MinMaxAABB world;
            if (CalculateAnimatedPoses(poses, count) && CalculateBoneBasedBounds(poses, world))
            {
                info.worldAABB = AABB(world);
                InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
                return;
            }
        }
    }

    if (m_DirtyAABB)
    {
        MinMaxAABB rootLocal;
        if (m_CachedMesh != nullptr && m_CachedMesh->GetBoneWeights().empty())
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateRootLocalSpaceBounds(rootLocal))
        {
            m_AABB = AABB(rootLocal);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    }

    MinMaxAABB box(m_AABB);
    if (!m_BlendShapeWeights.empty() && m_CachedMesh != nullptr)
        CalculateBlendshapeBasedBounds(box);
    const AABB local(box);

    if (type == 0)
    {
        info.localAABB = local;
        TransformAABB(local, position, rotation, info.worldAABB);
        return;
    }
    Matrix4x4f full;
    root->CalculateTransformMatrix(full);
    TransformAABB(local, full, info.worldAABB);
    Matrix4x4f unscaledInverse;
    unscaledInverse.SetTRInverse(position, rotation);
    TransformAABB(local, unscaledInverse * full, info.localAABB);
}

// ---------------------------------------------------------------------------------------------------------
// Device reset

void SkinnedMeshRenderer::UnloadVBOFromGfxDevice()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_VBO != nullptr)
            device.DeleteVBO(m_VBO);
        if (m_GPUSkinningInfo != nullptr)
            device.DeleteGPUSkinningInfo(m_GPUSkinningInfo);
    }
    m_VBO = nullptr;
    m_GPUSkinningInfo = nullptr;
    m_GPUSkinningSourceGiven = false;
    m_SourceMeshDirty = true;
}

void SkinnedMeshRenderer::ReloadVBOToGfxDevice()
{
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
}

namespace
{
template<class Call>
void ForEachSkinnedMeshRenderer(Call call)
{
    std::vector<int> renderers;
    Object::FindAllDerivedObjects(ClassID(SkinnedMeshRenderer), &renderers);
    for (int id : renderers)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            call(*static_cast<SkinnedMeshRenderer*>(object));
}
} // namespace

void SkinnedMeshRenderer::UnloadAllSkins()
{
    ForEachSkinnedMeshRenderer([](SkinnedMeshRenderer& renderer) { renderer.UnloadVBOFromGfxDevice(); });
}

void SkinnedMeshRenderer::LoadAllSkins()
{
    ForEachSkinnedMeshRenderer([](SkinnedMeshRenderer& renderer) { renderer.ReloadVBOToGfxDevice(); });
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    const int id = ClassID(SkinnedMeshRenderer);
    Nerin::GameObject::RegisterMessageHandler(id, kBecameVisible, &SkinnedOnBecameVisible, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(id, kBecameInvisible, &SkinnedOnBecameInvisible, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(id, kDidModifyMesh, &SkinnedOnDidModifyMesh, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(id, kDidDeleteMesh, &SkinnedOnDidDeleteMesh, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(id, kDidModifyMeshBlendShapeCount, &SkinnedOnDidModifyBlendShapeCount, kMessageParamNone);
}

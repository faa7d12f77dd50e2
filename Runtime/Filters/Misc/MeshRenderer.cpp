#include "Runtime/Filters/Misc/MeshRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Math/Vector3.h"

namespace
{
    MeshRenderer& MeshRendererReceiver(void* receiver)
    {
        return *static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
    }

    void MeshRendererOnTransformChanged(void* receiver, int, MessageData& data) { MeshRendererReceiver(receiver).TransformChanged(data.data.intValue); }
    void MeshRendererOnDidModifyMesh(void* receiver, int, MessageData&) { MeshRendererReceiver(receiver).DidModifyMesh(); }
    void MeshRendererOnDidModifyBounds(void* receiver, int, MessageData&) { MeshRendererReceiver(receiver).DidModifyMeshBounds(); }
    void MeshRendererOnDidDeleteMesh(void* receiver, int, MessageData&) { MeshRendererReceiver(receiver).DidDeleteMesh(); }

    const int kScaledMeshHideFlags = 13;
}

NERIN_IMPLEMENT_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr)

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::Mesh, label, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

// ---------------------------------------------------------------------------------------------------------
// The mesh

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh;
    if (mesh == m_CachedMesh)
        return;
    // Subset indices name submeshes of a combined mesh; they do not carry over to another mesh.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;

    Transform* transform = GetTransform();
    Matrix4x4f unscaled, scaleOnly;
    float uniformScale = 1.0F;
    const TransformType type =
        transform != nullptr ? transform->CalculateTransformMatrixDisableNonUniformScale(unscaled, scaleOnly, uniformScale) : kNoScaleTransform;
    // A mesh without vertices on the CPU is drawn as it is, with the whole scale (UpdateTransformInfo).
    if (!(type & kNonUniformScaleTransform) || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr && CompareApproximately(m_ScaledMesh->matrix, scaleOnly, Vector3f::epsilon) && !m_MeshWasModified)
        return m_ScaledMesh->mesh;
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh = NERIN_NEW(ScaledMeshData, kMemRenderer)();
        Mesh* copy = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(copy);
        copy->Reset();
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(kScaledMeshHideFlags);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshWasModified = false;
    m_ScaledMesh->matrix = scaleOnly;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleOnly);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    // Without vertices on the CPU no scaled copy can be made (GetMeshUsedForRendering draws the mesh
    // itself): the scale the world matrix lost goes back into it, and the bounds are the mesh's own.
    if (m_CachedMesh == nullptr || !m_CachedMesh->HasReleasedVertexCopy() || IsPartOfStaticBatch())
        return;
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    Matrix4x4f whole;
    const TransformType type = transform->CalculateTransformMatrix(whole);
    if (!(type & kNonUniformScaleTransform))
        return;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = whole;
    info.transformType = type;
    info.invScale = 1.0F;
    UpdateLocalAABB();
    TransformAABB(info.localAABB, whole, info.worldAABB);
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DestroySingleObject(m_ScaledMesh->mesh);
    NERIN_DELETE(m_ScaledMesh, kMemRenderer);
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    if (!IsPartOfStaticBatch())
    {
        local = m_CachedMesh->GetBounds();
        return;
    }
    const int count = m_CachedMesh->GetSubMeshCount();
    if (count == 0)
    {
        local = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    auto submeshBounds = [&](int slot) -> const AABB& {
        return DrawUtil::PickSubMesh(*m_CachedMesh, GetSubsetIndex(slot))->localAABB;
    };
    if (GetMaterialCount() == 1)
    {
        local = submeshBounds(0);
        return;
    }
    MinMaxAABB box;
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const AABB& b = submeshBounds(slot);
        box.Encapsulate(b.GetCenter() - b.GetExtent());
        box.Encapsulate(b.GetCenter() + b.GetExtent());
    }
    local = AABB((box.m_Max + box.m_Min) * 0.5F, (box.m_Max - box.m_Min) * 0.5F);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    if (m_SubsetIndices.empty() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Messages

void MeshRenderer::TransformChanged(int changeMask)
{
    if (changeMask & Transform::kScaleChanged)
        m_ScaledMeshDirty = true;
    Renderer::TransformChanged();
}

void MeshRenderer::DidModifyMesh()
{
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::DidModifyMeshBounds()
{
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::DidDeleteMesh()
{
    m_CachedMesh = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
}

void MeshRenderer::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kTransformChanged, &MeshRendererOnTransformChanged, kMessageParamInt);
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyBounds, &MeshRendererOnDidModifyBounds, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidDeleteMesh, &MeshRendererOnDidDeleteMesh, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshRenderer), kDidModifyMesh, &MeshRendererOnDidModifyMesh, kMessageParamNone);
}

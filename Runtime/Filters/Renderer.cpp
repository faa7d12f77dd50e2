#include "Runtime/Filters/Renderer.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    Transform* gIdentityTransform = nullptr;
    const int kWantsOnWillRenderObject = 16;

    void RendererOnTransformChanged(void* receiver, int, MessageData&)
    {
        static_cast<Renderer*>(static_cast<Object*>(receiver))->TransformChanged();
    }

    void RendererOnLayerChanged(void* receiver, int, MessageData&)
    {
        static_cast<Renderer*>(static_cast<Object*>(receiver))->LayerChanged();
    }

    Nerin::SceneNode* NodeOf(int handle)
    {
        Nerin::Scene* scene = Nerin::GetScenePtr();
        if (scene == nullptr || handle < 0 || size_t(handle) >= scene->GetRendererNodeCount())
            return nullptr;
        return &scene->GetRendererNode(handle);
    }
}

NERIN_IMPLEMENT_ABSTRACT_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass)

// Renderers derived from this class share its stored layout, under the root type "Renderer".
void Renderer::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }
void Renderer::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); }
void Renderer::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }
void Renderer::VirtualRedirectTransfer(ProxyTransfer& transfer) { SerializeDetail::TransferRootProxy(*this, transfer, "Renderer"); }
void Renderer::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { Transfer(transfer); }
void Renderer::VirtualRedirectTransfer(SafeBinaryRead& transfer) { SerializeDetail::TransferRootSafe(*this, transfer, "Renderer"); }
void Renderer::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}
INSTANTIATE_TEMPLATE_TRANSFER(Renderer)

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , SceneRenderer(type)
    , m_Materials(kMemRenderer)
    , m_SubsetIndices(kMemRenderer)
    , m_LastLightProbeTetIndex(-1)
    , m_Enabled(true)
    , m_Visible(true)
    , m_UseLightProbes(false)
{
}

Renderer::~Renderer()
{
    ClearPropertyBlock();
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    m_RenderersListNode.RemoveFromList();
}

// ---------------------------------------------------------------------------------------------------------
// Loading and activation

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!(mode & kDidLoadFromDisk))
        SetVisible(m_Visible);
    Nerin::GameObject* go = GetGameObjectPtr();
    UpdateManagerState(go != nullptr && go->IsActive());
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    HealSubsetIndices();
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    UpdateManagerState(false);
}

// ---------------------------------------------------------------------------------------------------------
// Scene membership

bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !m_Visible)
        return false;
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool belongs = ShouldBeInScene();
    if (belongs == IsInScene())
        return;
    if (!belongs)
    {
        RemoveFromScene();
        UpdateManagerState(false);
        InvokeEvent(kObjectBecameInvisibleEvent);
        return;
    }
    UpdateManagerState(true);
}

void Renderer::UpdateRenderer()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == Nerin::kInvalidSceneHandle)
        if (Nerin::Scene* scene = Nerin::GetScenePtr())
            m_SceneHandle = scene->AddRenderer(*this);
    UpdateSceneHandle();
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == Nerin::kInvalidSceneHandle)
        return;
    const bool wasVisible = m_IsVisibleInScene;
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = Nerin::kInvalidSceneHandle;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneHandle()
{
    Nerin::SceneNode* node = NodeOf(m_SceneHandle);
    if (node == nullptr)
        return;
    Nerin::Scene& scene = Nerin::GetScene();
    GetWorldAABB(scene.GetRendererAABB(m_SceneHandle));
    node = &scene.GetRendererNode(m_SceneHandle);
    node->dirtyAABB = false;
    Nerin::GameObject* go = GetGameObjectPtr();
    node->needsWillRenderObject = go != nullptr && (go->GetSupportedMessages() & kWantsOnWillRenderObject) != 0;
    node->layer = uint32_t(GetLayer());
    uint32_t group = 0, mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, group, mask);
    node->lodGroup = group;
    node->lodIndexMask = mask;
}

void Renderer::UpdateLODGroup()
{
    Nerin::SceneNode* node = NodeOf(m_SceneHandle);
    if (node == nullptr)
        return;
    uint32_t group = 0, mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, group, mask);
    node->lodGroup = group;
    node->lodIndexMask = mask;
}

void Renderer::SupportedMessagesDidChange(int)
{
    Nerin::SceneNode* node = NodeOf(m_SceneHandle);
    if (node == nullptr)
        return;
    Nerin::GameObject* go = GetGameObjectPtr();
    node->needsWillRenderObject = go != nullptr && (go->GetSupportedMessages() & kWantsOnWillRenderObject) != 0;
}

void Renderer::LayerChanged()
{
    if (Nerin::SceneNode* node = NodeOf(m_SceneHandle))
        node->layer = uint32_t(GetLayer());
}

int Renderer::GetLayer() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? int(go->GetLayer()) : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Change tracking and placement

void Renderer::MarkBoundsDirty()
{
    m_BoundsDirty = true;
    Nerin::SceneNode* node = NodeOf(m_SceneHandle);
    if (node != nullptr && !node->dirtyAABB)
        Nerin::GetScene().SetDirtyAABB(m_SceneHandle);
}

void Renderer::BoundsChanged()
{
    MarkBoundsDirty();
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    MarkBoundsDirty();
}

Transform* Renderer::GetTransform() const
{
    if (m_SubsetIndices.empty())
    {
        Nerin::GameObject* go = GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }
    if (Transform* root = m_StaticBatchRoot)
        return root;
    return gIdentityTransform;
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0F;
        if (transform != nullptr)
            info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix = Matrix4x4f::identity;
            info.transformType = kNoScaleTransform;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
    // Scaled renderers draw with the scale they can express (uniform) in the world matrix; the rest of
    // the scale goes into their local bounds (and, for meshes, into a scaled copy).
    if (info.transformType != kNoScaleTransform && transform != nullptr)
    {
        Matrix4x4f scaleOnly;
        float uniformScale = 1.0F;
        const TransformType type = transform->CalculateTransformMatrixDisableNonUniformScale(info.worldMatrix, scaleOnly, uniformScale);
        info.invScale = uniformScale != 0.0F ? 1.0F / uniformScale : 1.0F;
        if (type & kNonUniformScaleTransform)
        {
            UpdateLocalAABB();
            AABB scaled;
            TransformAABB(info.localAABB, scaleOnly, scaled);
            info.localAABB = scaled;
        }
    }
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const VisibleNode* node)
{
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    if (node != nullptr)
        return node->worldAABB.GetCenter();
    AABB bounds;
    GetWorldAABB(bounds);
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    const bool finite = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) && std::isfinite(e.y) &&
                        std::isfinite(e.z);
    return finite ? c : Vector3f(0.0F, 0.0F, 0.0F);
}

// ---------------------------------------------------------------------------------------------------------
// Materials and subsets

int Renderer::GetSubsetIndex(int materialIndex) const
{
    return m_SubsetIndices.empty() ? materialIndex : int(m_SubsetIndices[size_t(materialIndex)]);
}

void Renderer::SetMaterial(PPtr<Nerin::Material> material, int index)
{
    m_Materials[size_t(index)] = material;
}

void Renderer::SetMaterialArray(const MaterialArray& materials, const IndexArray& subsetIndices)
{
    m_Materials = materials;
    m_SubsetIndices = subsetIndices;
}

void Renderer::SetMaterialCount(int count)
{
    count = count < 0 ? 0 : count;
    if (size_t(count) == m_Materials.size())
        return;
    MaterialArray resized(kMemRenderer);
    resized.resize_initialized(size_t(count), PPtr<Nerin::Material>());
    for (size_t i = 0; i < resized.size() && i < m_Materials.size(); ++i)
        resized[i] = m_Materials[i];
    m_Materials.swap(resized);
    HealSubsetIndices();
    MarkBoundsDirty();
}

Nerin::Material* Renderer::GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode)
{
    Nerin::Material* material = index < GetMaterialCount() ? static_cast<Nerin::Material*>(m_Materials[size_t(index)]) : nullptr;
    Nerin::Material* instance = Nerin::Material::GetInstantiatedMaterial(material, this, allowInEditMode);
    if (instance == material)
        return instance;
    const int count = std::max(GetMaterialCount(), index + 1);
    if (size_t(count) != m_Materials.size())
    {
        MaterialArray resized(kMemRenderer);
        resized.resize_initialized(size_t(count), PPtr<Nerin::Material>());
        for (size_t i = 0; i < m_Materials.size(); ++i)
            resized[i] = m_Materials[i];
        m_Materials.swap(resized);
        HealSubsetIndices();
        MarkBoundsDirty();
    }
    m_Materials[size_t(index)] = instance;
    return instance;
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    m_SubsetIndices[size_t(materialIndex)] = uint32_t(subsetIndex);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    MarkBoundsDirty();
}

void Renderer::HealSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    IndexArray healed(kMemRenderer);
    healed.resize_uninitialized(m_Materials.size());
    for (size_t i = 0; i < healed.size(); ++i)
        healed[i] = i < m_SubsetIndices.size() ? m_SubsetIndices[i] : uint32_t(i);
    m_SubsetIndices.swap(healed);
    MarkBoundsDirty();
}

// ---------------------------------------------------------------------------------------------------------
// Lightmap and property block

void Renderer::SetLightmapST(const Vector4f& scaleOffset)
{
    const Vector4f& stored = m_LightmapTilingOffset;
    if (stored.x == scaleOffset.x && stored.y == scaleOffset.y && stored.z == scaleOffset.z && stored.w == scaleOffset.w)
        return;
    m_LightmapTilingOffset = scaleOffset;
}

MaterialPropertyBlock& Renderer::GetPropertyBlock()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = NERIN_NEW(MaterialPropertyBlock, kMemRenderer)();
    return *m_CustomProperties;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    ClearPropertyBlock();
    m_CustomProperties = NERIN_NEW(MaterialPropertyBlock, kMemRenderer)(block);
}

void Renderer::ClearPropertyBlock()
{
    if (m_CustomProperties != nullptr)
        NERIN_DELETE(m_CustomProperties, kMemRenderer);
}

// ---------------------------------------------------------------------------------------------------------
// Visibility

void Renderer::RendererBecameVisible()
{
    SceneRenderer::RendererBecameVisible();
    InvokeEvent(kObjectBecameVisibleEvent);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    SceneRenderer::RendererBecameInvisible();
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    InvokeEvent(kObjectBecameInvisibleEvent);
}

// ---------------------------------------------------------------------------------------------------------
// Class hooks

void Renderer::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &RendererOnTransformChanged, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Renderer), kLayerChanged, &RendererOnLayerChanged, kMessageParamNone);
}

void Renderer::PostInitializeClass()
{
    Nerin::GameObject* go = NERIN_NEW(Nerin::GameObject, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(go);
    go->Reset();
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NERIN_NEW(Transform, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(transform);
    transform->Reset();
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    gIdentityTransform = transform;
    Nerin::GameObject::AddComponentInternal(*go, *transform);
    go->SetHideFlags(13);
}

void Renderer::CleanupClass()
{
    gIdentityTransform = nullptr;
}

Transform* GetIdentityTransform()
{
    return gIdentityTransform;
}

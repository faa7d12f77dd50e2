#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The scene node of a renderer that is in the scene, or null.
    Nerin::SceneNode* NodeOf(const SceneRenderer& renderer)
    {
        Nerin::Scene* scene = Nerin::GetScenePtr();
        const int handle = renderer.GetSceneHandle();
        if (scene == nullptr || handle < 0 || size_t(handle) >= scene->GetRendererNodeCount())
            return nullptr;
        return &scene->GetRendererNode(handle);
    }

    void TruncateLevels(LODGroup::LODArray& levels)
    {
        if (levels.size() > size_t(kMaximumLODLevels))
            levels.resize(size_t(kMaximumLODLevels));
    }
}

NERIN_IMPLEMENT_CLASS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
INSTANTIATE_TEMPLATE_TRANSFER(LODGroup)

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LocalReferencePoint(0.0F, 0.0F, 0.0F)
    , m_Size(1.0F)
    , m_LODGroupManagerIndex(-1)
    , m_Enabled(true)
    , m_ScreenRelativeTransitionHeight(0.0F)
    , m_CachedRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
    Cleanup();
}

bool LODGroup::IsGameObjectActive() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
    SyncLODGroupManager();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    TruncateLevels(m_LODs);
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = 1.0F;
    m_ScreenRelativeTransitionHeight = 0.0F;
    m_LODs.clear();
}

void LODGroup::SmartReset()
{
    Super::SmartReset();
    const float heights[] = {0.6F, 0.3F, 0.1F};
    for (float height : heights)
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    UpdateEnabledState(IsGameObjectActive());
}

void LODGroup::SetLODArray(const LODArray& levels)
{
    m_LODs = levels;
    TruncateLevels(m_LODs);
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

float LODGroup::GetWorldSpaceScale() const
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return 1.0F;
    const Vector3f scale = transform->GetWorldScaleLossy();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

void LODGroup::GetLODGroupIndexAndMask(const SceneRenderer& renderer, uint32_t& outIndex, uint32_t& outMask) const
{
    const Nerin::Component* component = const_cast<SceneRenderer&>(renderer).GetRendererComponent();
    const int instanceID = component != nullptr ? component->GetInstanceID() : 0;
    outMask = 0;
    for (size_t i = 0; i < m_LODs.size(); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == instanceID)
                outMask |= 1u << i;
    outIndex = m_LODGroupManagerIndex > 0 ? uint32_t(m_LODGroupManagerIndex) : 0u;
}

void LODGroup::NotifyLODGroupManagerIndexChange(int index)
{
    m_LODGroupManagerIndex = index;
    for (SceneRenderer* renderer : m_CachedRenderers)
        if (Nerin::SceneNode* node = NodeOf(*renderer))
            node->lodGroup = uint32_t(index);
}

void LODGroup::UpdateEnabledState(bool active)
{
    Cleanup();
    if (active)
        Create();
}

void LODGroup::SyncLODGroupManager()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    Cleanup();
    Create();
}

void LODGroup::Create()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_LODGroupManagerIndex = 0;
    RegisterCachedRenderers();
}

void LODGroup::RegisterCachedRenderers()
{
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        const uint32_t bit = 1u << level;
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            SceneRenderer* renderer = FindSceneRenderer(entry.renderer.GetInstanceID(), true);
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (Nerin::SceneNode* node = NodeOf(*renderer))
                {
                    node->lodGroup = uint32_t(m_LODGroupManagerIndex);
                    node->lodIndexMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner == this)
            {
                if (Nerin::SceneNode* node = NodeOf(*renderer))
                    node->lodIndexMask |= bit;
            }
            else
            {
                Nerin::Component* object = renderer->GetRendererComponent();
                WarningStringObject(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                           object != nullptr ? object->GetName() : "", GetName(), owner->GetName()),
                                    object);
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (SceneRenderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (Nerin::SceneNode* node = NodeOf(*renderer))
        {
            node->lodGroup = 0;
            node->lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::Cleanup()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupManagerIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(*this);
    m_LODGroupManagerIndex = -1;
}

void LODGroup::RemoveFromCachedRenderers(SceneRenderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
        if (m_CachedRenderers[i] == renderer)
        {
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
}

void LODGroup::OnTransformChanged(void* receiver, int, MessageData& data)
{
    LODGroup& group = *static_cast<LODGroup*>(receiver);
    LODGroupManager* manager = GetLODGroupManagerPtr();
    // Index 0 (registered while disabled) has no record of its own.
    if (group.m_LODGroupManagerIndex <= 0 || manager == nullptr)
        return;
    if (data.data.intValue & Transform::kScaleChanged)
        manager->UpdateLODGroupParameters(group.m_LODGroupManagerIndex, group, group.GetWorldReferencePoint(), group.GetWorldSpaceSize());
    else
        manager->GetSelectionData(group.m_LODGroupManagerIndex).worldReferencePoint = group.GetWorldReferencePoint();
}

void LODGroup::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(LODGroup), kTransformChanged, &LODGroup::OnTransformChanged, kMessageParamInt);
    InitializeLODGroupManager();
}

void LODGroup::CleanupClass()
{
    CleanupLODGroupManager();
}

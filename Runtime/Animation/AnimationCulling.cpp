// Culling of an Animation component: never, by the renderers in its hierarchy (which report becoming
// visible or invisible), or by a box (its clips' bounds or the user's) that the scene tests against the
// cameras. A component coming back into view catches up with the present at once.

#include <algorithm>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"

void AnimationVisibilityCallback(void* userData, void* sender, int eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
    case kObjectBecameVisibleEvent:
        animation.SetVisibleInternal(true);
        break;
    case kObjectBecameInvisibleEvent:
        animation.CheckRendererVisibleState();
        break;
    case kObjectDestroyedEvent:
        animation.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(sender)));
        animation.CheckRendererVisibleState();
        break;
    default:
        break;
    }
}

namespace
{
void CollectRenderers(Transform& transform, std::vector<Renderer*>& out)
{
    if (Nerin::GameObject* go = transform.GetGameObjectPtr())
        if (Renderer* renderer = go->QueryComponent<Renderer>())
            out.push_back(renderer);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child, out);
}
}  // namespace

void Animation::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&AnimationVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

void Animation::RemoveContainedRenderer(Renderer* renderer)
{
    auto found = std::find(m_ContainedRenderers.begin(), m_ContainedRenderers.end(), renderer);
    if (found == m_ContainedRenderers.end())
        return;
    renderer->RemoveEvent(&AnimationVisibilityCallback, this);
    *found = m_ContainedRenderers.back();
    m_ContainedRenderers.pop_back();
}

void Animation::CheckRendererVisibleState()
{
    bool visible = false;
    for (Renderer* renderer : m_ContainedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisibleInternal(visible);
}

void Animation::RecomputeContainedRenderers()
{
    ClearContainedRenderers();
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (root != nullptr)
        CollectRenderers(*root, m_ContainedRenderers);
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->AddEvent(&AnimationVisibilityCallback, this);
    CheckRendererVisibleState();
}

void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    if (m_ManagerNode.IsInList() && !wasLinked)
        UpdateAnimationInternal(GetAnimationGlobalTime());
}

void Animation::UnlinkFromScene() { m_SceneNode.RemoveFromList(); }

void Animation::LinkIntoScene()
{
    if (m_SceneNode.IsInList())
        return;
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->AddAnimation(*this);
}

void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    if (m_CullingType == kCulling_BasedOnRenderers)
        ClearContainedRenderers();
    else if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
        UnlinkFromScene();
    else if (m_CullingType == kCulling_AlwaysAnimate)
        RemoveFromManager();
    m_CullingType = type;
    if (type == kCulling_BasedOnClipBounds)
        RecalculateBounds();
    if (type == kCulling_BasedOnClipBounds || type == kCulling_BasedOnUserBounds)
        LinkIntoScene();
    else if (type == kCulling_BasedOnRenderers)
    {
        if (!m_States.empty())
            RecomputeContainedRenderers();
    }
    else if (type == kCulling_AlwaysAnimate && !m_ManagerNode.IsInList())
        AddToManager();
}

AABB Animation::CalculateClipBounds() const
{
    MinMaxAABB box;
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        box.Encapsulate(bounds.GetCenter() - bounds.GetExtent());
        box.Encapsulate(bounds.GetCenter() + bounds.GetExtent());
    }
    const Vector3f minimum = box.GetMin();
    const Vector3f maximum = box.GetMax();
    if (minimum == Vector3f::infinityVec || maximum == Vector3f(-Vector3f::infinity, -Vector3f::infinity, -Vector3f::infinity))
        return AABB();
    return AABB((maximum + minimum) * 0.5F, (maximum - minimum) * 0.5F);
}

void Animation::GetWorldAABB(AABB& out)
{
    AABB local;
    if (m_CullingType == kCulling_BasedOnClipBounds)
        local = m_ClipAABB;
    else if (m_CullingType == kCulling_BasedOnUserBounds)
        local = m_UserAABB;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (transform == nullptr)
    {
        out = local;
        return;
    }
    TransformAABB(local, transform->GetLocalToWorldMatrix(), out);
}

uint32_t Animation::GetCullingLayer() const { return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0; }

// Visibility culling of animators: with culling by renderers an animator watches the first renderer of
// each game object of its hierarchy and takes part in the retarget, IK and write pass only while one of
// them is visible; when one becomes visible while the world plays it catches up at once.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/gaitrix/animation/Avatar.h"

void Animator::SetCullingMode(CullingMode mode)
{
    if (m_CullingMode == mode)
        return;
    m_CullingMode = mode;
    if (GetGameObjectPtr() != nullptr && IsActive())
        InitializeVisibilityCulling();
}

void Animator::InitializeVisibilityCulling()
{
    ClearContainedRenderers();
    if (m_CullingMode != kCullingBasedOnRenderers)
    {
        m_Visible = true;
        return;
    }
    if (Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
        RecomputeContainedRenderersRecurse(*own);
    m_Visible = IsAnyRendererVisible();
}

void Animator::RecomputeContainedRenderersRecurse(Transform& transform)
{
    if (Nerin::GameObject* go = transform.GetGameObjectPtr())
        if (Renderer* renderer = go->QueryComponent<Renderer>())
        {
            m_ContainedRenderers.push_back(renderer);
            renderer->AddEvent(&Animator::AnimatorVisibilityCallback, this);
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            RecomputeContainedRenderersRecurse(*child);
}

void Animator::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animator::AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

void Animator::RemoveContainedRenderer(Renderer* renderer)
{
    for (size_t i = 0; i < m_ContainedRenderers.size(); ++i)
        if (m_ContainedRenderers[i] == renderer)
        {
            m_ContainedRenderers[i] = m_ContainedRenderers.back();
            m_ContainedRenderers.pop_back();
            return;
        }
}

bool Animator::IsAnyRendererVisible() const
{
    for (const Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animator::OnAddComponent(Nerin::Component* component)
{
    if (component != nullptr && component->IsDerivedFrom(ClassID(Renderer)))
        InitializeVisibilityCulling();
}

void Animator::AnimatorVisibilityCallback(void* animator, void* renderer, int kind)
{
    Animator& self = *static_cast<Animator*>(animator);
    const bool wasVisible = self.m_Visible;
    switch (kind)
    {
    case kObjectBecameVisibleEvent:
        self.m_Visible = true;
        break;
    case kObjectBecameInvisibleEvent:
        self.m_Visible = self.IsAnyRendererVisible();
        break;
    case kObjectDestroyedEvent:
        self.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(renderer)));
        self.m_Visible = self.IsAnyRendererVisible();
        break;
    default:
        return;
    }
    self.CatchUpWhenSeen(wasVisible);
}

void Animator::SetVisibleRenderers(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    CatchUpWhenSeen(wasVisible);
}

// Seen again while playing: this animator alone is updated with the frame's delta time, so that it shows
// its present pose in the frame that shows it. The FK pass runs only while it is still to evaluate first.
// Only a bound animator catches up: binding here would collect the renderers afresh while one of them is
// calling back.
void Animator::CatchUpWhenSeen(bool wasVisible)
{
    if (wasVisible || !m_Visible || !IsWorldPlaying() || !IsInitialize())
        return;
    const bool firstEvaluation = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    Animator* self = this;
    UpdateAvatars(&self, 1, AnimatorFrameDeltaTime(), firstEvaluation, true);
}

#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
AnimatorManager* s_Manager = nullptr;

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0F;
}
}

// Without a time manager no time passes.
float AnimatorFrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

AnimatorManager::AnimatorManager() : m_Animators(MemLabelId(kMemDynamicArrayId)), m_FixedAnimators(MemLabelId(kMemDynamicArrayId)) {}

void AnimatorManager::InitializeClass()
{
    if (s_Manager == nullptr)
        s_Manager = new AnimatorManager();
}

void AnimatorManager::CleanupClass()
{
    delete s_Manager;
    s_Manager = nullptr;
}

AnimatorManager& GetAnimatorManager() { return *s_Manager; }
AnimatorManager* GetAnimatorManagerPtr() { return s_Manager; }

void AnimatorManager::AddAnimator(Animator& animator)
{
    if (animator.IsInManagerList() || !animator.GetEnabled() || animator.GetGameObjectPtr() == nullptr || !animator.IsActive() || !animator.IsValid())
        return;
    dynamic_array<Animator*>& list = animator.GetAnimatePhysics() ? m_FixedAnimators : m_Animators;
    animator.SetManagerIndex(animator.GetAnimatePhysics(), int(list.size()));
    list.push_back(&animator);
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    for (bool fixed : {false, true})
    {
        const int index = animator.GetManagerIndex(fixed);
        dynamic_array<Animator*>& list = fixed ? m_FixedAnimators : m_Animators;
        if (index < 0 || size_t(index) >= list.size() || list[size_t(index)] != &animator)
            continue;
        Animator* last = list.back();
        list[size_t(index)] = last;
        last->SetManagerIndex(fixed, index);
        list.pop_back();
        animator.SetManagerIndex(fixed, -1);
    }
}

void AnimatorManager::FixedUpdateFKMove()
{
    const float dt = FixedDeltaTime();
    if (!m_FixedAnimators.empty() && dt != 0.0F)
        Animator::UpdateAvatars(m_FixedAnimators.data(), int(m_FixedAnimators.size()), dt, true, false);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    const float dt = FixedDeltaTime();
    if (!m_FixedAnimators.empty() && dt != 0.0F)
        Animator::UpdateAvatars(m_FixedAnimators.data(), int(m_FixedAnimators.size()), dt, false, true);
}

void AnimatorManager::UpdateFKMove()
{
    const float dt = AnimatorFrameDeltaTime();
    if (!m_Animators.empty() && dt != 0.0F)
        Animator::UpdateAvatars(m_Animators.data(), int(m_Animators.size()), dt, true, false);
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    const float dt = AnimatorFrameDeltaTime();
    if (!m_Animators.empty() && dt != 0.0F)
        Animator::UpdateAvatars(m_Animators.data(), int(m_Animators.size()), dt, false, true);
}

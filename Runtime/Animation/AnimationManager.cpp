#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(AnimationManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AnimationManager)
INSTANTIATE_TEMPLATE_TRANSFER(AnimationManager)

AnimationManager::AnimationManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimationManager::~AnimationManager()
{
    m_FrameAnimations.clear();
    m_FixedAnimations.clear();
}

void AnimationManager::UpdateList(AnimationList& list, double time)
{
    // Every component listed at the start is taken off a local list, put back at the end of the list
    // and updated; one unlinked meanwhile is no longer on the local list.
    AnimationList pending;
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = *pending.begin();
        list.push_back(node);
        node.GetData()->UpdateAnimation(time);
    }
}

void AnimationManager::Update(bool fixedStep)
{
    UpdateList(fixedStep ? m_FixedAnimations : m_FrameAnimations, GetAnimationGlobalTime());
}

void AnimationManager::SampleDefaultClip(double time)
{
    for (AnimationList* list : {&m_FixedAnimations, &m_FrameAnimations})
        for (ListNode<Animation>* node = list->begin(); node != list->end(); node = node->GetNext())
            node->GetData()->SampleDefaultClip(time);
}

AnimationManager& GetAnimationManager() { return *static_cast<AnimationManager*>(GetManagerFromContext(ManagerContext::kAnimationManager)); }
AnimationManager* GetAnimationManagerPtr()
{
    return static_cast<AnimationManager*>(GetManagerPtrFromContext(ManagerContext::kAnimationManager));
}

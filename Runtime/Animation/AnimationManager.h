#pragma once
// AnimationManager (class 71): the global manager in context slot 8 that keeps the two update lists of
// Animation components and advances them from the player loop: the frame list once per frame, the
// fixed-step list once per fixed step. Components link and unlink themselves; the manager does not own
// them. Main thread only; a component removed during a pass is not updated by it, one added during a
// pass waits for the next.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"

class Animation;

class AnimationManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(AnimationManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(AnimationManager)
public:
    typedef List<Animation> AnimationList;

    AnimationManager(MemLabelId label, ObjectCreationMode mode);
    ~AnimationManager() override;

    // Advances the fixed-step list inside a fixed step, else the frame list, at the time manager's time.
    void Update(bool fixedStep);
    // One pass over a list at a given time.
    static void UpdateList(AnimationList& list, double time);
    // Shows every listed component's default clip at the time.
    void SampleDefaultClip(double time);

    void AddDynamic(ListNode<Animation>& node) { m_FrameAnimations.push_back(node); }
    void AddFixed(ListNode<Animation>& node) { m_FixedAnimations.push_back(node); }
    AnimationList& GetFrameAnimations() { return m_FrameAnimations; }
    AnimationList& GetFixedAnimations() { return m_FixedAnimations; }

private:
    AnimationList m_FrameAnimations;
    AnimationList m_FixedAnimations;
};

template<class TransferFunction>
void AnimationManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

AnimationManager& GetAnimationManager();
// Null while there is none (before the managers are loaded, in tests).
AnimationManager* GetAnimationManagerPtr();
void RegisterClass_AnimationManager();

#pragma once
// AnimatorManager: the animators the player loop updates, in the frame list or, for animators that
// animate physics, the fixed-step list. Each animator carries its index in each list (-1 when absent);
// adding appends, removing moves the list's last entry into the gap, so the order changes with every
// removal. Made by the Animator class's initialisation and destroyed at its clean-up. Main thread only;
// the lists change only outside the animator passes.

#include "Runtime/Utilities/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();

    static void InitializeClass();
    static void CleanupClass();

    // Adds an enabled animator of an active game object with avatar and controller set; others are
    // refused silently.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    // The player loop's four steps; each does nothing for an empty list or a zero delta time.
    void FixedUpdateFKMove();
    void FixedUpdateRetargetIKWrite();
    void UpdateFKMove();
    void UpdateRetargetIKWrite();

    const dynamic_array<Animator*>& GetFrameList() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedList() const { return m_FixedAnimators; }

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
};

AnimatorManager& GetAnimatorManager();
AnimatorManager* GetAnimatorManagerPtr();
// The frame's delta time the animators run with; 0 without a time manager.
float AnimatorFrameDeltaTime();

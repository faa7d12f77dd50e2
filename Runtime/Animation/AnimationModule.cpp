#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"

void AddAnimationClassesToRegistry()
{
    AddImplementedClass(ClassID(Motion), &Motion::RegisterClass, &RegisterClass_Motion);
    AddImplementedClass(ClassID(AnimationClip), &AnimationClip::RegisterClass, &RegisterClass_AnimationClip);
    AddImplementedClass(ClassID(Animation), &Animation::RegisterClass, &RegisterClass_Animation);
    AddImplementedClass(ClassID(AnimationManager), &AnimationManager::RegisterClass, &RegisterClass_AnimationManager);
    AddImplementedClass(ClassID(Avatar), &Avatar::RegisterClass, &RegisterClass_Avatar);
    AddImplementedClass(ClassID(RuntimeAnimatorController), &RuntimeAnimatorController::RegisterClass, &RegisterClass_RuntimeAnimatorController);
    AddImplementedClass(ClassID(AnimatorController), &AnimatorController::RegisterClass, &RegisterClass_AnimatorController);
    AddImplementedClass(ClassID(Animator), &Animator::RegisterClass, &RegisterClass_Animator);
}

namespace
{
void AnimationFixedUpdate()
{
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update(true);
}

void AnimationUpdate()
{
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update(false);
}

void AnimatorFixedUpdateFKMove()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->FixedUpdateFKMove();
}

void AnimatorFixedUpdateRetargetIKWrite()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->FixedUpdateRetargetIKWrite();
}

void AnimatorUpdateFKMove()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->UpdateFKMove();
}

void AnimatorUpdateRetargetIKWrite()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->UpdateRetargetIKWrite();
}

const PlayerLoopStepBinding kLoopSteps[] = {
    {PlayerLoopAction::AnimatorFixedUpdateFKMove, &AnimatorFixedUpdateFKMove},
    {PlayerLoopAction::AnimatorFixedUpdateRetargetIKWrite, &AnimatorFixedUpdateRetargetIKWrite},
    {PlayerLoopAction::AnimatorUpdateFKMove, &AnimatorUpdateFKMove},
    {PlayerLoopAction::AnimatorUpdateRetargetIKWrite, &AnimatorUpdateRetargetIKWrite},
    {PlayerLoopAction::AnimationFixedUpdate, &AnimationFixedUpdate},
    {PlayerLoopAction::AnimationUpdate, &AnimationUpdate},
};
}  // namespace

const EngineModule kAnimationModule = {
    .name = "Animation",
    .addClasses = &AddAnimationClassesToRegistry,
    .loopSteps = kLoopSteps,
};

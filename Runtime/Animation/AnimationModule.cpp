#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"

void AddAnimationClassesToRegistry()
{
    AddImplementedClass(ClassID(Motion), &Motion::RegisterClass, &RegisterClass_Motion);
    AddImplementedClass(ClassID(AnimationClip), &AnimationClip::RegisterClass, &RegisterClass_AnimationClip);
}

const EngineModule kAnimationModule = {
    .name = "Animation",
    .addClasses = &AddAnimationClassesToRegistry,
};

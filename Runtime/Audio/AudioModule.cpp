#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(AudioManager), &AudioManager::RegisterClass, &RegisterClass_AudioManager);
        AddImplementedClass(ClassID(AudioClip), &AudioClip::RegisterClass, &RegisterClass_AudioClip);
        AddImplementedClass(ClassID(AudioBehaviour), &AudioBehaviour::RegisterClass, &RegisterClass_AudioBehaviour);
        AddImplementedClass(ClassID(AudioSource), &AudioSource::RegisterClass, &RegisterClass_AudioSource);
    }

    void AudioFixedUpdate()
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }

    void AudioUpdate()
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::AudioFixedUpdate, &AudioFixedUpdate},
        {PlayerLoopAction::AudioUpdate, &AudioUpdate},
    };
}

const EngineModule kAudioModule = {
    .name = "Audio",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
};

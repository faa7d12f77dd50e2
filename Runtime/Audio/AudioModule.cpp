#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(AudioManager), &AudioManager::RegisterClass, &RegisterClass_AudioManager);
        AddImplementedClass(ClassID(AudioClip), &AudioClip::RegisterClass, &RegisterClass_AudioClip);
        AddImplementedClass(ClassID(AudioBehaviour), &AudioBehaviour::RegisterClass, &RegisterClass_AudioBehaviour);
        AddImplementedClass(ClassID(AudioListener), &AudioListener::RegisterClass, &RegisterClass_AudioListener);
        AddImplementedClass(ClassID(AudioSource), &AudioSource::RegisterClass, &RegisterClass_AudioSource);
        AddImplementedClass(ClassID(AudioFilter), &AudioFilter::RegisterClass, &RegisterClass_AudioFilter);
        AddImplementedClass(ClassID(AudioChorusFilter), &AudioChorusFilter::RegisterClass, &RegisterClass_AudioChorusFilter);
        AddImplementedClass(ClassID(AudioDistortionFilter), &AudioDistortionFilter::RegisterClass, &RegisterClass_AudioDistortionFilter);
        AddImplementedClass(ClassID(AudioEchoFilter), &AudioEchoFilter::RegisterClass, &RegisterClass_AudioEchoFilter);
        AddImplementedClass(ClassID(AudioHighPassFilter), &AudioHighPassFilter::RegisterClass, &RegisterClass_AudioHighPassFilter);
        AddImplementedClass(ClassID(AudioLowPassFilter), &AudioLowPassFilter::RegisterClass, &RegisterClass_AudioLowPassFilter);
        AddImplementedClass(ClassID(AudioReverbFilter), &AudioReverbFilter::RegisterClass, &RegisterClass_AudioReverbFilter);
        AddImplementedClass(ClassID(AudioReverbZone), &AudioReverbZone::RegisterClass, &RegisterClass_AudioReverbZone);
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

    void SetAudioPause(const EngineEventArgs& args)
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(args.flag);
    }

    class AudioScriptFilters : public IAudioScriptFilters
    {
        // A script added at run time gets its class after the game object's listener or source heard
        // of the new component: the unit made once the script is enabled joins their chains here, in
        // component order as the component-added message would have put it.
        static void ConnectNewUnit(Object& behaviour)
        {
            auto* component = dynamic_cast<Nerin::Component*>(&behaviour);
            Nerin::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
            for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
            {
                Nerin::Component& other = go->GetComponentAtIndex(i);
                if (other.GetClassID() == ClassID(AudioListener))
                    static_cast<AudioListener&>(other).ApplyFilters();
                else if (other.GetClassID() == ClassID(AudioSource))
                    static_cast<AudioSource&>(other).ApplyFilters();
            }
        }

    public:
        void SetScriptFilterEnabled(Object& behaviour, bool enabled) override
        {
            AudioManager* manager = GetAudioManagerPtr();
            if (manager == nullptr)
                return;
            if (enabled)
            {
                const bool hadUnit = bool(manager->GetScriptDSP(behaviour));
                if (manager->GetOrCreateScriptDSP(behaviour) && !hadUnit)
                    ConnectNewUnit(behaviour);
            }
            else if (AudioCustomFilter* filter = manager->GetScriptFilter(behaviour))
                filter->SetEnabled(false);
        }
        void ReleaseScriptFilter(Object& behaviour) override
        {
            if (AudioManager* manager = GetAudioManagerPtr())
                manager->ReleaseScriptFilter(behaviour);
        }
    };
    AudioScriptFilters s_ScriptFilters;

    // Movies play their sound track through a clip of ours; objects of another class are ignored.
    class MovieAudio : public IMovieAudio
    {
    public:
        void InitStream(Object& clip, MoviePlayback& playback) override
        {
            if (AudioClip* c = dynamic_cast<AudioClip*>(&clip))
                c->InitMovieStream(&playback);
        }
        void SetMoviePlayback(Object& clip, MoviePlayback* playback) override
        {
            if (AudioClip* c = dynamic_cast<AudioClip*>(&clip))
                c->SetMoviePlayback(playback);
        }
        MoviePlayback* GetMoviePlayback(Object& clip) override
        {
            AudioClip* c = dynamic_cast<AudioClip*>(&clip);
            return c != nullptr ? c->GetMoviePlayback() : nullptr;
        }
        bool ReadyToPlay(Object& clip) override
        {
            AudioClip* c = dynamic_cast<AudioClip*>(&clip);
            return c != nullptr && c->ReadyToPlay();
        }
        bool QueueAudioData(Object& clip, const void* data, size_t size) override
        {
            AudioClip* c = dynamic_cast<AudioClip*>(&clip);
            return c != nullptr && c->QueueAudioData(data, size);
        }
        void ClearQueue(Object& clip) override
        {
            if (AudioClip* c = dynamic_cast<AudioClip*>(&clip))
                c->ClearQueue();
        }
        void PauseSource(Object& source) override
        {
            if (AudioSource* s = dynamic_cast<AudioSource*>(&source))
                s->Pause();
        }
    };
    MovieAudio s_MovieAudio;

    const EngineEventBinding kEvents[] = {
        {EngineEvent::SetAudioPause, &SetAudioPause},
        {EngineEvent::InstallServices,
         [](const EngineEventArgs&) {
             SetIAudioScriptFilters(&s_ScriptFilters);
             SetIMovieAudio(&s_MovieAudio);
         }},
    };

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::AudioFixedUpdate, &AudioFixedUpdate},
        {PlayerLoopAction::AudioUpdate, &AudioUpdate},
    };
}

const EngineModule kAudioModule = {
    .name = "Audio",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};

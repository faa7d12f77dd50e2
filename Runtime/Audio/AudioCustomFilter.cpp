#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    AudioKitSystem* ScriptFilterKitSystem()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetKitSystem() : nullptr;
    }
}

AudioCustomFilter::AudioCustomFilter(Object& behaviour) : m_Behaviour(behaviour) { Init(); }

AudioCustomFilter::~AudioCustomFilter() { Cleanup(); }

void AudioCustomFilter::Init()
{
    AudioKitSystem* system = ScriptFilterKitSystem();
    if (m_DSP || system == nullptr)
        return;
    AudioKitDSPDescription description;
    description.read = &ReadCallback;
    description.userData = this;
    AudioKitDSP unit;
    const int result = system->CreateDSP(&description, &unit);
    if (result != kAudioKitOk)
    {
        ErrorString(AudioKitErrorString(result));
        return;
    }
    system->DSPSetBypass(unit, !IsEnabled());
    m_DSP = unit;
}

AudioKitDSP AudioCustomFilter::GetOrCreateDSP()
{
    if (!m_DSP)
        Init();
    return m_DSP;
}

void AudioCustomFilter::SetEnabled(bool enabled)
{
    m_Enabled.store(enabled, std::memory_order_release);
    if (AudioKitSystem* system = ScriptFilterKitSystem(); system != nullptr && m_DSP)
        system->DSPSetBypass(m_DSP, !enabled);
}

void AudioCustomFilter::Cleanup()
{
    if (!m_DSP)
        return;
    if (AudioSource* source = m_PlayingSource)
    {
        m_PlayingSource = nullptr;
        source->Stop(true);
    }
    // The release takes the kit's lock, which the mixer holds for the whole block.
    if (AudioKitSystem* system = ScriptFilterKitSystem())
    {
        const int result = system->DSPRelease(m_DSP);
        if (result != kAudioKitOk)
            ErrorString(AudioKitErrorString(result));
    }
    m_DSP = AudioKitDSP();
}

int AudioCustomFilter::ReadCallback(AudioKitDSPState* state, float*, float* out, unsigned length, int inChannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || state->system == nullptr || state->system->DSPGetUserData(state->dsp, &userData) != kAudioKitOk)
        return kAudioKitOk;
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    IAudioScripting* scripting = GetIAudioScripting();
    if (filter == nullptr || !filter->IsEnabled() || scripting == nullptr)
        return kAudioKitOk;
    // `out` starts as the input: the script's changes land in it, an exception leaves it as it came.
    scripting->CallAudioFilter(filter->m_Behaviour, out, length, inChannels);
    return kAudioKitOk;
}

// 3D reverbs: rooms fed by every channel's send, weighted by the listener's distance.

#include "Runtime/AudioKit/MixerSystem.h"

#include <cmath>
#include <mutex>

namespace audiokit
{
#define NERIN_KIT_REVERB(call)                                 \
    std::lock_guard<KitLock> lock(m_Mutex);       \
    ReverbSlot* r = FindReverb(reverb);                        \
    if (r == nullptr)                                          \
        return Fail(kAudioKitErrInvalidHandle, call)

float MillibelGain(int millibels) { return millibels <= -10000 ? 0.0F : std::pow(10.0F, float(millibels) / 2000.0F); }

// The SFX reverb's parameters from a room record.
void ApplyReverbProperties(KitEffect& effect, const AudioKitReverbProperties& p, float dryLevel)
{
    const float values[14] = {dryLevel,        float(p.room),  float(p.roomHF),     p.decayTime,    p.decayHFRatio,
                              float(p.reflections), p.reflectionsDelay, float(p.reverb), p.reverbDelay, p.diffusion,
                              p.density,       p.hfReference,  float(p.roomLF),     p.lfReference};
    for (int i = 0; i < 14; ++i)
        effect.SetParameter(i, values[i]);
}

int MixerSystem::CreateReverb(AudioKitReverb* reverb)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (reverb == nullptr)
        return kAudioKitErrInvalidParam;
    *reverb = AudioKitReverb();
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, "CreateReverb");
    ReverbSlot r;
    r.engine = CreateKitEffect(kAudioKitDSPSfxReverb, m_SampleRate);
    ApplyReverbProperties(*r.engine, r.properties, -10000.0F);
    reverb->value = m_Reverbs.Add(std::move(r));
    return *reverb ? kAudioKitOk : Fail(kAudioKitErrMemory, "CreateReverb");
}

int MixerSystem::ReverbRelease(AudioKitReverb reverb)
{
    NERIN_KIT_REVERB("ReverbRelease");
    m_Reverbs.Remove(reverb.value);
    return kAudioKitOk;
}

int MixerSystem::ReverbSet3DAttributes(AudioKitReverb reverb, const AudioKitVector* position, float minDistance, float maxDistance)
{
    NERIN_KIT_REVERB("ReverbSet3DAttributes");
    if (position != nullptr)
        r->position = *position;
    r->minDistance = minDistance;
    r->maxDistance = maxDistance;
    return kAudioKitOk;
}

int MixerSystem::ReverbGet3DAttributes(AudioKitReverb reverb, AudioKitVector* position, float* minDistance, float* maxDistance)
{
    NERIN_KIT_REVERB("ReverbGet3DAttributes");
    if (position != nullptr)
        *position = r->position;
    if (minDistance != nullptr)
        *minDistance = r->minDistance;
    if (maxDistance != nullptr)
        *maxDistance = r->maxDistance;
    return kAudioKitOk;
}

int MixerSystem::ReverbSetProperties(AudioKitReverb reverb, const AudioKitReverbProperties* properties)
{
    NERIN_KIT_REVERB("ReverbSetProperties");
    if (properties == nullptr)
        return Fail(kAudioKitErrInvalidParam, "ReverbSetProperties");
    r->properties = *properties;
    ApplyReverbProperties(*r->engine, r->properties, -10000.0F);
    return kAudioKitOk;
}

int MixerSystem::ReverbGetProperties(AudioKitReverb reverb, AudioKitReverbProperties* properties)
{
    NERIN_KIT_REVERB("ReverbGetProperties");
    if (properties == nullptr)
        return Fail(kAudioKitErrInvalidParam, "ReverbGetProperties");
    *properties = r->properties;
    return kAudioKitOk;
}

int MixerSystem::ReverbSetActive(AudioKitReverb reverb, bool active)
{
    NERIN_KIT_REVERB("ReverbSetActive");
    r->active = active;
    return kAudioKitOk;
}

int MixerSystem::ReverbGetActive(AudioKitReverb reverb, bool* active)
{
    NERIN_KIT_REVERB("ReverbGetActive");
    if (active == nullptr)
        return kAudioKitErrInvalidParam;
    *active = r->active;
    return kAudioKitOk;
}

ReverbSlot* MixerSystem::FindReverb(AudioKitReverb reverb)
{
    return m_Reverbs.Get(reverb.value);
}

void MixerSystem::ProcessReverbs(int frames, int outChannels)
{
    const size_t floats = size_t(frames) * size_t(outChannels);
    m_Reverbs.ForEach([&](uint32_t, ReverbSlot& r) {
        if (!r.active || r.engine == nullptr)
            return;
        const float dx = m_ListenerPosition.x - r.position.x, dy = m_ListenerPosition.y - r.position.y, dz = m_ListenerPosition.z - r.position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        float weight = 0.0F;
        if (distance <= r.minDistance)
            weight = 1.0F;
        else if (distance < r.maxDistance)
            weight = (r.maxDistance - distance) / (r.maxDistance - r.minDistance);
        for (size_t i = 0; i < floats; ++i)
            m_ScratchIn[i] = weight * m_ReverbSend[i];
        r.engine->ProcessWet(m_ScratchIn.data(), m_Scratch.data(), frames, outChannels);
        for (size_t i = 0; i < floats; ++i)
            m_Block[i] += m_Scratch[i];
    });
}

#undef NERIN_KIT_REVERB
} // namespace audiokit

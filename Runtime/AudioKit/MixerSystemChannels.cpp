// Channels: playing sounds and units, and every setting of a channel.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace audiokit
{
#define NERIN_KIT_CHANNEL(call)                                  \
    std::lock_guard<KitLock> lock(m_Mutex);         \
    ChannelSlot* found = m_Channels.Get(channel.value);             \
    if (found == nullptr)                                        \
        return Fail(kAudioKitErrInvalidHandle, call, false);     \
    ChannelSlot& c = *found

int MixerSystem::PlayDSP(AudioKitDSP dsp, bool paused, AudioKitChannel* channel)
{
    if (channel == nullptr)
        return kAudioKitErrInvalidParam;
    *channel = AudioKitChannel();
    std::lock_guard<KitLock> lock(m_Mutex);
    const int index = DSPIndex(dsp);
    if (index < 0)
        return Fail(kAudioKitErrInvalidHandle, "PlayDSP");
    if (DSPAt(index).read == nullptr)
        return Fail(kAudioKitErrUnsupported, "PlayDSP");
    Disconnect(index);
    auto data = KitMakeShared<SoundData>();
    data->kind = SoundKind::Dsp;
    data->mode = kAudioKitLoopOff | kAudioKit2D;
    data->type = kAudioKitTypeUser;
    data->format = kAudioKitFormatPcmFloat;
    data->channels = m_OutputChannels;
    data->bits = 32;
    data->rate = m_SampleRate;
    data->lengthFrames = -1;
    data->dspId = dsp.value;
    return PlaySoundData(data, 0, paused, channel);
}

int MixerSystem::PlaySound(AudioKitSound sound, bool paused, AudioKitChannel* channel)
{
    if (channel == nullptr)
        return kAudioKitErrInvalidParam;
    *channel = AudioKitChannel();
    std::lock_guard<KitLock> lock(m_Mutex);
    std::shared_ptr<SoundData>* data = m_Sounds.Get(sound.value);
    if (data == nullptr)
        return Fail(kAudioKitErrInvalidHandle, "PlaySound");
    return PlaySoundData(*data, sound.value, paused, channel);
}

int MixerSystem::PlaySoundData(const std::shared_ptr<SoundData>& data, uint32_t soundId, bool paused, AudioKitChannel* channel)
{
    const AudioKitSound sound{soundId};
    if (data->kind == SoundKind::Stream)
    {
        for (uint32_t i = 0; i < m_Channels.SlotCount(); ++i)
            if (const ChannelSlot* other = m_Channels.AtSlot(i); other != nullptr && other->soundId == sound.value)
                FreeChannel(int(i));
        std::lock_guard<std::mutex> streamLock(data->stream->mutex);
        data->stream->loop = (data->mode & kAudioKitLoopNormal) != 0;
        data->stream->RestartLocked(0);
    }
    if (m_Channels.Count() >= size_t(m_MaxChannels))
        return Fail(kAudioKitErrChannelAlloc, "PlaySound");
    ChannelSlot c;
    c.soundId = sound.value;
    c.sound = data;
    c.paused = paused;
    c.frequency = float(data->rate);
    c.mode = data->mode;
    if (data->kind == SoundKind::Compressed)
    {
        int result = kAudioKitOk;
        c.decoder = OpenAudioDecoder(data->source, data->mode, data->info, &result);
        if (c.decoder == nullptr)
            return Fail(result, "PlaySound");
    }
    if (data->kind == SoundKind::Dsp)
        c.fetch.assign(size_t(m_BlockFrames) * size_t(data->channels), 0.0F);
    StartFrom(c, 0);
    channel->value = m_Channels.Add(std::move(c));
    // The channel's signal is recorded from its first block on, into a ring its slot keeps.
    m_ChannelHistory[KitSlotTable<ChannelSlot>::Layout::SlotOf(channel->value)].resize(size_t(kAudioKitMaxWaveData) * size_t(data->channels));
    return kAudioKitOk;
}

int MixerSystem::ChannelStop(AudioKitChannel channel)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (!m_Channels.Remove(channel.value))
        return Fail(kAudioKitErrInvalidHandle, "ChannelStop", false);
    return kAudioKitOk;
}

int MixerSystem::ChannelIsPlaying(AudioKitChannel channel, bool* playing)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    if (playing == nullptr)
        return kAudioKitErrInvalidParam;
    *playing = false;
    if (m_Channels.Get(channel.value) == nullptr)
        return kAudioKitErrInvalidHandle;
    *playing = true;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetDelay(AudioKitChannel channel, int delayType, uint64_t clock)
{
    NERIN_KIT_CHANNEL("ChannelSetDelay");
    if (delayType == kAudioKitDelayDSPClockStart)
        c.startClock = clock;
    else if (delayType == kAudioKitDelayDSPClockEnd)
        c.endClock = clock;
    else
        return Fail(kAudioKitErrInvalidParam, "ChannelSetDelay");
    return kAudioKitOk;
}

int MixerSystem::ChannelGetDelay(AudioKitChannel channel, int delayType, uint64_t* clock)
{
    NERIN_KIT_CHANNEL("ChannelGetDelay");
    if (delayType != kAudioKitDelayDSPClockStart && delayType != kAudioKitDelayDSPClockEnd)
        return Fail(kAudioKitErrInvalidParam, "ChannelGetDelay");
    if (clock != nullptr)
        *clock = delayType == kAudioKitDelayDSPClockStart ? c.startClock : c.endClock;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetPaused(AudioKitChannel channel, bool paused)
{
    NERIN_KIT_CHANNEL("ChannelSetPaused");
    c.paused = paused;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetPaused(AudioKitChannel channel, bool* paused)
{
    NERIN_KIT_CHANNEL("ChannelGetPaused");
    if (paused != nullptr)
        *paused = c.paused;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetMute(AudioKitChannel channel, bool mute)
{
    NERIN_KIT_CHANNEL("ChannelSetMute");
    c.mute = mute;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetVolume(AudioKitChannel channel, float volume)
{
    NERIN_KIT_CHANNEL("ChannelSetVolume");
    if (!std::isfinite(volume))
        return Fail(kAudioKitErrInvalidParam, "ChannelSetVolume");
    c.volume = volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetVolume(AudioKitChannel channel, float* volume)
{
    NERIN_KIT_CHANNEL("ChannelGetVolume");
    if (volume != nullptr)
        *volume = c.volume;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetPan(AudioKitChannel channel, float pan)
{
    NERIN_KIT_CHANNEL("ChannelSetPan");
    if (!std::isfinite(pan))
        return Fail(kAudioKitErrInvalidParam, "ChannelSetPan");
    c.pan = std::clamp(pan, -1.0F, 1.0F);
    return kAudioKitOk;
}

int MixerSystem::ChannelSetFrequency(AudioKitChannel channel, float frequency)
{
    NERIN_KIT_CHANNEL("ChannelSetFrequency");
    if (!std::isfinite(frequency) || frequency < 0.0F || frequency > 16.0F * float(m_SampleRate))
        return Fail(kAudioKitErrInvalidParam, "ChannelSetFrequency");
    c.frequency = frequency;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetFrequency(AudioKitChannel channel, float* frequency)
{
    NERIN_KIT_CHANNEL("ChannelGetFrequency");
    if (frequency != nullptr)
        *frequency = c.frequency;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetMode(AudioKitChannel channel, uint32_t mode)
{
    NERIN_KIT_CHANNEL("ChannelSetMode");
    c.mode = MergeMode(c.mode, mode);
    if (c.sound->stream != nullptr)
    {
        std::lock_guard<std::mutex> streamLock(c.sound->stream->mutex);
        c.sound->stream->loop = (c.mode & kAudioKitLoopNormal) != 0;
        // A stream decoded to its end before it was set to loop goes on from its start.
        if (c.sound->stream->loop)
            c.sound->stream->atEnd = false;
    }
    return kAudioKitOk;
}

int MixerSystem::ChannelGetMode(AudioKitChannel channel, uint32_t* mode)
{
    NERIN_KIT_CHANNEL("ChannelGetMode");
    if (mode != nullptr)
        *mode = c.mode;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetPosition(AudioKitChannel channel, unsigned position, uint32_t timeUnit)
{
    NERIN_KIT_CHANNEL("ChannelSetPosition");
    int64_t frame = position;
    if (timeUnit == kAudioKitTimeUnitMs)
        frame = int64_t(position) * c.sound->rate / 1000;
    else if (timeUnit != kAudioKitTimeUnitPcm)
        return Fail(kAudioKitErrInvalidParam, "ChannelSetPosition");
    if (c.sound->lengthFrames >= 0 && frame >= c.sound->lengthFrames)
        return Fail(kAudioKitErrInvalidPosition, "ChannelSetPosition");
    if (c.sound->kind == SoundKind::Stream)
    {
        std::lock_guard<std::mutex> streamLock(c.sound->stream->mutex);
        c.sound->stream->RestartLocked(frame);
    }
    else if (c.sound->kind == SoundKind::Compressed && !c.decoder->Seek(frame))
        return Fail(kAudioKitErrFileCouldNotSeek, "ChannelSetPosition");
    StartFrom(c, frame);
    return kAudioKitOk;
}

int MixerSystem::ChannelGetPosition(AudioKitChannel channel, unsigned* position, uint32_t timeUnit)
{
    NERIN_KIT_CHANNEL("ChannelGetPosition");
    if (position == nullptr)
        return kAudioKitErrInvalidParam;
    if (timeUnit == kAudioKitTimeUnitPcm)
        *position = unsigned(c.currentIndex);
    else if (timeUnit == kAudioKitTimeUnitMs)
        *position = unsigned(c.currentIndex * 1000 / c.sound->rate);
    else
        return Fail(kAudioKitErrInvalidParam, "ChannelGetPosition");
    return kAudioKitOk;
}

int MixerSystem::ChannelSetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup group)
{
    NERIN_KIT_CHANNEL("ChannelSetChannelGroup");
    const int g = GroupIndex(group);
    if (g < 0)
        return Fail(kAudioKitErrInvalidHandle, "ChannelSetChannelGroup");
    c.group = g;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetChannelGroup(AudioKitChannel channel, AudioKitChannelGroup* group)
{
    NERIN_KIT_CHANNEL("ChannelGetChannelGroup");
    if (group == nullptr)
        return Fail(kAudioKitErrInvalidParam, "ChannelGetChannelGroup");
    group->value = m_Groups.IdOfSlot(uint32_t(c.group));
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DAttributes(AudioKitChannel channel, const AudioKitVector* position, const AudioKitVector* velocity)
{
    NERIN_KIT_CHANNEL("ChannelSet3DAttributes");
    if (position != nullptr)
        c.position = *position;
    if (velocity != nullptr)
        c.velocity = *velocity;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DMinMaxDistance(AudioKitChannel channel, float minDistance, float maxDistance)
{
    NERIN_KIT_CHANNEL("ChannelSet3DMinMaxDistance");
    if (!(minDistance >= 0.0F) || !(maxDistance >= minDistance))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DMinMaxDistance");
    c.minDistance = minDistance;
    c.maxDistance = maxDistance;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetUserData(AudioKitChannel channel, void* userData)
{
    NERIN_KIT_CHANNEL("ChannelSetUserData");
    c.userData = userData;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetUserData(AudioKitChannel channel, void** userData)
{
    NERIN_KIT_CHANNEL("ChannelGetUserData");
    if (userData != nullptr)
        *userData = c.userData;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetCurrentSound(AudioKitChannel channel, AudioKitSound* sound)
{
    NERIN_KIT_CHANNEL("ChannelGetCurrentSound");
    if (sound != nullptr)
        sound->value = c.soundId;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DAttributes(AudioKitChannel channel, AudioKitVector* position, AudioKitVector* velocity)
{
    NERIN_KIT_CHANNEL("ChannelGet3DAttributes");
    if (position != nullptr)
        *position = c.position;
    if (velocity != nullptr)
        *velocity = c.velocity;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DPanLevel(AudioKitChannel channel, float level)
{
    NERIN_KIT_CHANNEL("ChannelSet3DPanLevel");
    if (!(level >= 0.0F && level <= 1.0F))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DPanLevel");
    c.panLevel = level;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DPanLevel(AudioKitChannel channel, float* level)
{
    NERIN_KIT_CHANNEL("ChannelGet3DPanLevel");
    if (level != nullptr)
        *level = c.panLevel;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DSpread(AudioKitChannel channel, float degrees)
{
    NERIN_KIT_CHANNEL("ChannelSet3DSpread");
    if (!(degrees >= 0.0F && degrees <= 360.0F))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DSpread");
    c.spread = degrees;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DSpread(AudioKitChannel channel, float* degrees)
{
    NERIN_KIT_CHANNEL("ChannelGet3DSpread");
    if (degrees != nullptr)
        *degrees = c.spread;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DDopplerLevel(AudioKitChannel channel, float level)
{
    NERIN_KIT_CHANNEL("ChannelSet3DDopplerLevel");
    if (!(level >= 0.0F && level <= 5.0F))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DDopplerLevel");
    c.dopplerLevel = level;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DDopplerLevel(AudioKitChannel channel, float* level)
{
    NERIN_KIT_CHANNEL("ChannelGet3DDopplerLevel");
    if (level != nullptr)
        *level = c.dopplerLevel;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DConeSettings(AudioKitChannel channel, float insideAngle, float outsideAngle, float outsideVolume)
{
    NERIN_KIT_CHANNEL("ChannelSet3DConeSettings");
    if (!(insideAngle >= 0.0F && insideAngle <= 360.0F && outsideAngle >= 0.0F && outsideAngle <= 360.0F && outsideVolume >= 0.0F &&
          outsideVolume <= 1.0F))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DConeSettings");
    c.coneInside = insideAngle;
    c.coneOutside = outsideAngle;
    c.coneOutsideVolume = outsideVolume;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DConeSettings(AudioKitChannel channel, float* insideAngle, float* outsideAngle, float* outsideVolume)
{
    NERIN_KIT_CHANNEL("ChannelGet3DConeSettings");
    if (insideAngle != nullptr)
        *insideAngle = c.coneInside;
    if (outsideAngle != nullptr)
        *outsideAngle = c.coneOutside;
    if (outsideVolume != nullptr)
        *outsideVolume = c.coneOutsideVolume;
    return kAudioKitOk;
}

int MixerSystem::ChannelSet3DConeOrientation(AudioKitChannel channel, const AudioKitVector* orientation)
{
    NERIN_KIT_CHANNEL("ChannelSet3DConeOrientation");
    if (orientation == nullptr || !std::isfinite(orientation->x) || !std::isfinite(orientation->y) || !std::isfinite(orientation->z))
        return Fail(kAudioKitErrInvalidParam, "ChannelSet3DConeOrientation");
    c.coneOrientation = *orientation;
    return kAudioKitOk;
}

int MixerSystem::ChannelGet3DConeOrientation(AudioKitChannel channel, AudioKitVector* orientation)
{
    NERIN_KIT_CHANNEL("ChannelGet3DConeOrientation");
    if (orientation != nullptr)
        *orientation = c.coneOrientation;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetPriority(AudioKitChannel channel, int priority)
{
    NERIN_KIT_CHANNEL("ChannelSetPriority");
    if (priority < 0 || priority > 256)
        return Fail(kAudioKitErrInvalidParam, "ChannelSetPriority");
    c.priority = priority;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetPriority(AudioKitChannel channel, int* priority)
{
    NERIN_KIT_CHANNEL("ChannelGetPriority");
    if (priority != nullptr)
        *priority = c.priority;
    return kAudioKitOk;
}

int MixerSystem::ChannelSetReverbProperties(AudioKitChannel channel, const AudioKitReverbChannelProperties* properties)
{
    NERIN_KIT_CHANNEL("ChannelSetReverbProperties");
    if (properties == nullptr)
        return Fail(kAudioKitErrInvalidParam, "ChannelSetReverbProperties");
    c.reverb = *properties;
    return kAudioKitOk;
}

int MixerSystem::ChannelGetReverbProperties(AudioKitChannel channel, AudioKitReverbChannelProperties* properties)
{
    NERIN_KIT_CHANNEL("ChannelGetReverbProperties");
    if (properties != nullptr)
        *properties = c.reverb;
    return kAudioKitOk;
}

void MixerSystem::FreeChannel(int index) { m_Channels.Remove(m_Channels.IdOfSlot(uint32_t(index))); }

#undef NERIN_KIT_CHANNEL
} // namespace audiokit

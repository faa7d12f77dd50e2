#include "Runtime/Audio/AudioSource.h"

// Sections:
//   Settings
//   Groups
//   Playback
//   Positions
//   Per-frame update
//   Life cycle

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Curves/AnimationCurveUtility.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Movies/MoviePlayback.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Version 1 kept a rolloff factor and a volume range instead of curves; its rolloff becomes a custom curve.
template<class TransferFunction>
void AudioSource::TransferVersionOne(TransferFunction& transfer)
{
    float minVolume = 0.0F, maxVolume = 1.0F, rolloffFactor = 1.0F;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    CreateDistanceRolloff(rolloffFactor, minVolume, maxVolume);
    m_RolloffMode = 2;
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (!transfer.IsCurrentVersion() && !transfer.IsOldVersion(2))
    {
        TransferVersionOne(transfer);
        return;
    }
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", TransferMetaFlags(2048));
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    // Version 2 stored the curves over distance, version 3 over distance / MaxDistance.
    if (transfer.IsOldVersion(2) && m_MaxDistance > 0.0F)
        ScaleCurveTimes(1.0F / m_MaxDistance);
}

NERIN_IMPLEMENT_ABSTRACT_CLASS(AudioBehaviour, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
INSTANTIATE_TEMPLATE_TRANSFER(AudioSource)

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
AudioBehaviour::~AudioBehaviour() {}

namespace
{
    const float kMinMaxDistanceGap = 0.000001F;

    float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

    void SetSingleKey(AnimationCurve& curve, float value)
    {
        const AnimationCurve::Keyframe key(0.0F, value);
        curve.Assign(&key, &key + 1);
    }

    void LogSourceKitFailure(int result)
    {
        if (result != kAudioKitOk)
            ErrorString(AudioKitErrorString(result));
    }

    // A curve of one key is that key's value; a longer one is read at t clamped to its key range.
    float DistanceCurveValue(AnimationCurve& curve, float t)
    {
        if (curve.GetKeyCount() == 1)
            return curve.GetKey(0).value;
        if (curve.GetKeyCount() == 0)
            return 0.0F;
        const std::pair<float, float> range = curve.GetRange();
        return curve.EvaluateClamp(std::min(std::max(t, range.first), range.second));
    }
}

// The source's main channel as the movie playing its clip sees it: always the current one, so that the
// link stays valid while the source lives (an ended channel reads as not playing).
class AudioSourceMovieChannel : public IAudioChannel
{
public:
    explicit AudioSourceMovieChannel(AudioSource& source) : m_Source(source) {}
    ~AudioSourceMovieChannel() override {}
    bool IsPlaying() const override
    {
        AudioKitSystem* system = Kit();
        bool playing = false, paused = false;
        return system != nullptr && system->ChannelIsPlaying(m_Source.GetMainChannel(), &playing) == kAudioKitOk && playing &&
               system->ChannelGetPaused(m_Source.GetMainChannel(), &paused) == kAudioKitOk && !paused;
    }
    void SetPaused(bool paused) override
    {
        if (AudioKitSystem* system = Kit())
            system->ChannelSetPaused(m_Source.GetMainChannel(), paused);
    }
    unsigned GetMode() const override
    {
        uint32_t mode = 0;
        if (AudioKitSystem* system = Kit())
            system->ChannelGetMode(m_Source.GetMainChannel(), &mode);
        return mode;
    }
    void SetMode(unsigned mode) override
    {
        if (AudioKitSystem* system = Kit())
            system->ChannelSetMode(m_Source.GetMainChannel(), mode);
    }
    Object* GetUserData() const override { return &m_Source; }

private:
    static AudioKitSystem* Kit()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetKitSystem() : nullptr;
    }
    AudioSource& m_Source;
};

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Node(this), m_ScheduleNode(this), m_PlayOnAwake(true), m_Volume(1.0F), m_Pitch(1.0F), m_Loop(false), m_Mute(false), m_Priority(128),
      m_DopplerLevel(1.0F), m_MinDistance(1.0F), m_MaxDistance(500.0F), m_Pan(0.0F), m_RolloffMode(0), m_BypassEffects(false),
      m_BypassListenerEffects(false), m_BypassReverbZones(false), m_InsideConeAngle(360.0F), m_OutsideConeAngle(360.0F),
      m_OutsideConeVolume(1.0F), m_IgnoreListenerVolume(false), m_IgnoreListenerPause(false), m_UpdateMode(0), m_LastPosition(0, 0, 0), m_Velocity(0, 0, 0),
      m_Paused(true), m_SamplePosition(0), m_ScheduledTime(0.0), m_HasScheduledStart(false), m_HasScheduledEnd(false)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0F);
    SetSingleKey(m_SpreadCustomCurve, 0.0F);
    if (GetAudioManagerPtr() != nullptr)
        AssignProps();
    PublishRolloff();
}

AudioSource::~AudioSource()
{
    ForgetPlayedDSP();
    if (m_MovieChannel != nullptr)
        if (AudioClip* clip = m_AudioClip; clip != nullptr && clip->GetMoviePlayback() != nullptr &&
                                           clip->GetMoviePlayback()->GetAudioChannel() == m_MovieChannel.get())
            clip->GetMoviePlayback()->SetAudioChannel(nullptr);
    for (OneShot* oneShot : m_OneShots)
        delete oneShot;
    m_OneShots.clear();
    TearDownGroups();
    m_Node.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
}

AudioKitSystem* AudioSource::System() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetKitSystem() : nullptr;
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

bool AudioSource::ActiveAndEnabled() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActive();
}

bool AudioSource::StartPaused() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsPaused() && !m_IgnoreListenerPause;
}

// ---------------------------------------------------------------------------------------------------------
// Settings

void AudioSource::Reset()
{
    Super::Reset();
    m_Volume = 1.0F;
    m_Pitch = 1.0F;
    m_Priority = 128;
    m_Loop = false;
    m_Pan = 0.0F;
    m_DopplerLevel = 1.0F;
    m_MinDistance = 1.0F;
    m_MaxDistance = 500.0F;
    m_InsideConeAngle = 360.0F;
    m_OutsideConeAngle = 360.0F;
    m_OutsideConeVolume = 1.0F;
    m_Mute = false;
    m_RolloffMode = 0;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    m_RolloffCustomCurve.GetKeys().clear();
    m_PanLevelCustomCurve.GetKeys().clear();
    m_SpreadCustomCurve.GetKeys().clear();
    m_RolloffCustomCurve.InvalidateCache();
    m_PanLevelCustomCurve.InvalidateCache();
    m_SpreadCustomCurve.InvalidateCache();
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0F, 1.0F);
    m_Priority = std::min(std::max(m_Priority, 0), 255);
    m_Pitch = Clamp(m_Pitch, -3.0F, 3.0F);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0F, 5.0F);
    m_MinDistance = std::max(m_MinDistance, 0.0F);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + kMinMaxDistanceGap);

    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0F, 1.0F), AnimationCurve::Keyframe(1.0F, 0.0F)};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 1.0F);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0F);
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            curve->GetKey(0).value = Clamp(curve->GetKey(0).value, 0.0F, 1.0F);
            curve->InvalidateCache();
        }
    PublishRolloff();
}

void AudioSource::CreateDistanceRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto gain = [&](float d) {
        const float divisor = (d - 1.0F) * rolloffFactor + 1.0F;
        return std::max(minVolume, std::min(maxVolume, volume * (divisor > 0.0F ? 1.0F / divisor : 1.0F)));
    };
    m_RolloffCustomCurve.GetKeys().clear();
    m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0F, gain(0.0F)));
    if (m_MaxDistance > 0.1F)
        for (float t = 0.1F; t < m_MaxDistance; t *= 2.0F)
        {
            const float h = t / 10.0F;
            AnimationCurve::Keyframe key(t, gain(t));
            key.inSlope = (gain(t) - gain(t - h)) / h;
            key.outSlope = (gain(t + h) - gain(t)) / h;
            m_RolloffCustomCurve.AddKey(key);
        }
    m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(m_MaxDistance, gain(m_MaxDistance)));
    m_RolloffCustomCurve.InvalidateCache();
    PublishRolloff();
}

void AudioSource::ScaleCurveTimes(float factor)
{
    ScaleCurveTime(m_RolloffCustomCurve, factor);
    ScaleCurveTime(m_PanLevelCustomCurve, factor);
    ScaleCurveTime(m_SpreadCustomCurve, factor);
}

void AudioSource::PublishRolloff()
{
    AudioRolloffSettings settings;
    settings.mode = m_RolloffMode;
    settings.minDistance = m_MinDistance;
    settings.maxDistance = m_MaxDistance;
    settings.curve = m_RolloffCustomCurve;
    // The rolloff holds a key's value over a segment with an infinite slope of either sign.
    const float stepped = std::numeric_limits<float>::infinity();
    for (AnimationCurve::Keyframe& key : settings.curve.GetKeys())
    {
        if (std::isinf(key.inSlope))
            key.inSlope = stepped;
        if (std::isinf(key.outSlope))
            key.outSlope = stepped;
    }
    settings.curve.InvalidateCache();
    GetRolloff().Publish(settings);
}

void AudioSource::ApplyPitch(AudioKitChannel channel)
{
    AudioKitSystem* system = System();
    AudioKitSound sound;
    float frequency = 0.0F;
    if (system == nullptr || system->ChannelGetCurrentSound(channel, &sound) != kAudioKitOk ||
        system->SoundGetDefaults(sound, &frequency) != kAudioKitOk)
        return;
    system->ChannelSetFrequency(channel, m_Pitch * frequency);
}

void AudioSource::ApplyCone(AudioKitChannel channel)
{
    // The kit keeps its angles in [0, 360]; no limit here.
    if (AudioKitSystem* system = System())
        system->ChannelSet3DConeSettings(channel, Clamp(m_InsideConeAngle, 0.0F, 360.0F), Clamp(m_OutsideConeAngle, 0.0F, 360.0F), m_OutsideConeVolume);
}

void AudioSource::ApplyReverbSend(AudioKitChannel channel)
{
    AudioKitReverbChannelProperties send;
    send.room = m_BypassReverbZones ? -10000 : 0;
    if (AudioKitSystem* system = System())
        system->ChannelSetReverbProperties(channel, &send);
}

void AudioSource::ApplySettings(AudioKitChannel channel, const OneShot* oneShot)
{
    AudioKitSystem* system = System();
    if (system == nullptr || !channel)
        return;
    ApplyCone(channel);
    system->ChannelSet3DDopplerLevel(channel, m_DopplerLevel);
    ApplyPitch(channel);
    system->ChannelSetPriority(channel, m_Priority);
    system->ChannelSet3DMinMaxDistance(channel, m_MinDistance, m_MaxDistance);
    system->ChannelSetPan(channel, m_Pan);
    system->ChannelSetVolume(channel, oneShot != nullptr ? m_Volume * oneShot->volumeScale : m_Volume);
    system->ChannelSetMute(channel, m_Mute);
    uint32_t mode = 0;
    system->ChannelGetMode(channel, &mode);
    mode &= ~(kAudioKitLoopOff | kAudioKitLoopNormal | kAudioKitLoopBidi);
    mode |= (oneShot == nullptr && m_Loop) ? kAudioKitLoopNormal : kAudioKitLoopOff;
    system->ChannelSetMode(channel, mode);
}

void AudioSource::AssignProps()
{
    m_OutsideConeVolume = Clamp(m_OutsideConeVolume, 0.0F, 1.0F);
    SetupGroups();
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0F, 5.0F);
    m_Priority = std::min(std::max(m_Priority, 0), 255);
    m_MinDistance = std::max(m_MinDistance, 0.0F);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Pan = Clamp(m_Pan, -1.0F, 1.0F);
    m_Volume = Clamp(m_Volume, 0.0F, 1.0F);
    ApplySettings(m_Channel, nullptr);
    for (OneShot* oneShot : m_OneShots)
        ApplySettings(oneShot->channel, oneShot);
    AudioKitSystem* system = System();
    AudioClip* clip = m_AudioClip;
    if (system != nullptr && clip != nullptr && m_Channel)
    {
        uint32_t mode = 0;
        system->ChannelGetMode(m_Channel, &mode);
        mode &= ~(kAudioKit2D | kAudioKit3D);
        system->ChannelSetMode(m_Channel, mode | (clip->Is3D() ? kAudioKit3D : kAudioKit2D));
    }
    PublishRolloff();
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0F, 1.0F);
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSetVolume(m_Channel, m_Volume);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetVolume(oneShot->channel, m_Volume * oneShot->volumeScale);
    }
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && clip->GetMoviePlayback() != nullptr)
        pitch = Clamp(pitch, 0.0F, 3.0F);
    m_Pitch = pitch;
    if (m_Channel && clip != nullptr)
        ApplyPitch(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyPitch(oneShot->channel);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ApplySettings(m_Channel, nullptr);
    for (OneShot* oneShot : m_OneShots)
        ApplySettings(oneShot->channel, oneShot);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSetMute(m_Channel, mute);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetMute(oneShot->channel, mute);
    }
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::min(std::max(priority, 0), 255);
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSetPriority(m_Channel, m_Priority);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetPriority(oneShot->channel, m_Priority);
    }
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = Clamp(level, 0.0F, 5.0F);
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSet3DDopplerLevel(m_Channel, m_DopplerLevel);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSet3DDopplerLevel(oneShot->channel, m_DopplerLevel);
    }
}

void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = angle;
    if (m_Channel)
        ApplyCone(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyCone(oneShot->channel);
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = angle;
    if (m_Channel)
        ApplyCone(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyCone(oneShot->channel);
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = Clamp(volume, 0.0F, 1.0F);
    if (m_Channel)
        ApplyCone(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyCone(oneShot->channel);
}

void AudioSource::SetPan(float pan)
{
    m_Pan = Clamp(pan, -1.0F, 1.0F);
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSetPan(m_Channel, m_Pan);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetPan(oneShot->channel, m_Pan);
    }
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0F);
    if (AudioKitSystem* system = System())
    {
        if (m_Channel)
            system->ChannelSet3DMinMaxDistance(m_Channel, m_MinDistance, m_MaxDistance);
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSet3DMinMaxDistance(oneShot->channel, m_MinDistance, m_MaxDistance);
    }
    PublishRolloff();
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    SetMinDistance(m_MinDistance);
}

void AudioSource::SetSpread(float degrees) { SetSingleKey(m_SpreadCustomCurve, Clamp(degrees, 0.0F, 360.0F) / 360.0F); }
float AudioSource::GetSpread() const { return m_SpreadCustomCurve.GetKeyCount() > 0 ? m_SpreadCustomCurve.GetKey(0).value * 360.0F : 0.0F; }
void AudioSource::SetPanLevel(float level) { SetSingleKey(m_PanLevelCustomCurve, Clamp(level, 0.0F, 1.0F)); }
float AudioSource::GetPanLevel() const { return m_PanLevelCustomCurve.GetKeyCount() > 0 ? m_PanLevelCustomCurve.GetKey(0).value : 0.0F; }

void AudioSource::SetRolloffMode(int mode)
{
    m_RolloffMode = mode;
    PublishRolloff();
}

void AudioSource::SetCustomRolloffCurve(const AnimationCurve& curve)
{
    m_RolloffCustomCurve = curve;
    PublishRolloff();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    SetupGroups();
}

// ---------------------------------------------------------------------------------------------------------
// Groups

void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr)
        return;
    if (!m_DryGroup)
        LogSourceKitFailure(system->CreateChannelGroup("Dry Group", &m_DryGroup));
    if (!m_WetGroup)
        LogSourceKitFailure(system->CreateChannelGroup("Wet Group", &m_WetGroup));
    if (!m_DryGroup || !m_WetGroup)
        return;

    AudioManager::ChannelGroupSlot slot;
    if (!m_BypassListenerEffects)
        slot = m_IgnoreListenerVolume ? AudioManager::kGroupFXIgnoreVolume : AudioManager::kGroupFXUseVolume;
    else
        slot = m_IgnoreListenerVolume ? AudioManager::kGroupNoFXIgnoreVolume : AudioManager::kGroupNoFXUseVolume;
    const AudioKitChannelGroup target = manager->GetChannelGroup(slot);

    // The signal runs channel -> dry group -> wet group (the filters) -> target. With the effects bypassed
    // the dry group hangs straight under the target and the wet group's output is cut, so it hangs loose
    // with its filters; clearing the bypass hangs both back.
    AudioKitChannelGroup dryParent;
    system->ChannelGroupGetParentGroup(m_DryGroup, &dryParent);
    if (m_BypassEffects)
    {
        if (dryParent != target)
            LogSourceKitFailure(system->ChannelGroupAddGroup(target, m_DryGroup));
        LogSourceKitFailure(system->ChannelGroupDisconnect(m_WetGroup));
    }
    else
    {
        if (dryParent != m_WetGroup)
            LogSourceKitFailure(system->ChannelGroupAddGroup(m_WetGroup, m_DryGroup));
        LogSourceKitFailure(system->ChannelGroupAddGroup(target, m_WetGroup));
    }

    // The reverb send: none at all (room -10000) while the source bypasses the reverb zones.
    if (m_Channel)
        ApplyReverbSend(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        ApplyReverbSend(oneShot->channel);
}

void AudioSource::TearDownGroups()
{
    AudioKitSystem* system = System();
    if (system != nullptr)
    {
        if (m_DryGroup)
            LogSourceKitFailure(system->ChannelGroupRelease(m_DryGroup));
        if (m_WetGroup)
            LogSourceKitFailure(system->ChannelGroupRelease(m_WetGroup));
    }
    m_DryGroup = AudioKitChannelGroup();
    m_WetGroup = AudioKitChannelGroup();
}

bool AudioSource::GetFilterComponents(std::vector<AudioKitDSP>& units, bool create)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return false;
    AudioManager* manager = GetAudioManagerPtr();
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Nerin::Component& component = go->GetComponentAtIndex(i);
        AudioKitDSP unit;
        if (component.IsDerivedFrom(ClassID(AudioFilter)))
            unit = static_cast<AudioFilter&>(component).GetDSP();
        else if (manager != nullptr)
            unit = create ? manager->GetOrCreateScriptDSP(component) : manager->GetScriptDSP(component);
        if (unit)
            units.push_back(unit);
    }
    return !units.empty();
}

void AudioSource::ApplyFilters()
{
    AudioKitSystem* system = System();
    if (system == nullptr || !m_WetGroup)
        return;
    std::vector<AudioKitDSP> units;
    GetFilterComponents(units, true);
    for (AudioKitDSP unit : units)
    {
        if (unit == m_PlayedDSP)
            continue;
        LogSourceKitFailure(system->DSPRemove(unit));
        LogSourceKitFailure(system->ChannelGroupAddDSP(m_WetGroup, unit));
    }
}

void AudioSource::RemoveFilters()
{
    AudioKitSystem* system = System();
    if (system == nullptr)
        return;
    std::vector<AudioKitDSP> units;
    GetFilterComponents(units, false);
    for (AudioKitDSP unit : units)
        LogSourceKitFailure(system->DSPRemove(unit));
}

namespace
{
    void SourceDidAddComponent(void* receiver, int, MessageData&) { static_cast<AudioSource*>(static_cast<Object*>(receiver))->OnAddComponent(); }
}

void AudioSource::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(AudioSource), kDidAddComponent, &SourceDidAddComponent, ClassID(Component));
}

// ---------------------------------------------------------------------------------------------------------
// Playback

void AudioSource::Play(double delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!ActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", this);
        return;
    }
    AudioKitSystem* system = manager->GetKitSystem();
    if (system == nullptr)
        return;
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !clip->ReadyToPlay())
        return;

    if (m_Channel)
    {
        system->ChannelSetChannelGroup(m_Channel, m_DryGroup);
        bool paused = false;
        if (system->ChannelGetPaused(m_Channel, &paused) == kAudioKitOk && paused)
        {
            AssignProps();
            const bool stayPaused = StartPaused();
            system->ChannelSetPaused(m_Channel, stayPaused);
            manager->AddAudioSource(this, stayPaused);
            return;
        }
        Stop(false);
    }

    if (clip == nullptr)
    {
        // Without a clip the source plays its first script filter, in 3D.
        std::vector<AudioKitDSP> units;
        if (!GetFilterComponents(units, true))
            return;
        AudioCustomFilter* filter = manager->GetScriptFilterByDSP(units[0]);
        if (filter == nullptr)
        {
            Nerin::GameObject* go = GetGameObjectPtr();
            WarningStringObject(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                       go != nullptr ? go->GetName() : ""),
                                this);
            return;
        }
        filter->SetPlayingSource(this);
        m_PlayedDSP = units[0];
        LogSourceKitFailure(system->DSPRemove(m_PlayedDSP));
        LogSourceKitFailure(system->PlayDSP(m_PlayedDSP, true, &m_Channel));
        if (!m_Channel)
        {
            ForgetPlayedDSP();
            return;
        }
        LogSourceKitFailure(system->ChannelSetMode(m_Channel, kAudioKit3D));
    }
    else
    {
        m_Channel = clip->CreateChannel();
        if (!m_Channel)
            return;
    }

    system->ChannelSetChannelGroup(m_Channel, m_DryGroup);
    ApplyFilters();
    system->ChannelSetUserData(m_Channel, static_cast<AudioChannelOwner*>(this));
    AssignProps();
    UpdateParameters(m_Channel);
    if (MoviePlayback* movie = clip != nullptr ? clip->GetMoviePlayback() : nullptr)
    {
        if (m_MovieChannel == nullptr)
            m_MovieChannel = std::make_unique<AudioSourceMovieChannel>(*this);
        movie->SetAudioChannel(m_MovieChannel.get());
    }
    system->ChannelSetPosition(m_Channel, m_SamplePosition, kAudioKitTimeUnitPcm);

    manager->ScheduleSource(this, delay);
    m_Paused = false;
    // A delayed start stays paused until the next audio update has set its start clock, so that no
    // sound slips out before it.
    const bool paused = StartPaused() || delay != 0.0;
    system->ChannelSetPaused(m_Channel, paused);
    manager->AddAudioSource(this, StartPaused());
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!ActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", this);
        return;
    }
    AudioKitSystem* system = manager->GetKitSystem();
    if (system == nullptr)
        return;
    SetupGroups();
    OneShot* oneShot = new OneShot();
    oneShot->channel = clip.CreateChannel();
    if (!oneShot->channel)
    {
        delete oneShot;
        return;
    }
    ApplyFilters();
    oneShot->owner = this;
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->source = this;
    system->ChannelSetUserData(oneShot->channel, TagOneShotUserData(oneShot));
    system->ChannelSetChannelGroup(oneShot->channel, m_DryGroup);
    const Vector3f p = GetTransform().GetPosition();
    const AudioKitVector position{p.x, p.y, p.z};
    system->ChannelSet3DAttributes(oneShot->channel, &position, nullptr);
    m_OneShots.push_back(oneShot);

    AssignProps();
    const bool paused = StartPaused();
    system->ChannelSetPaused(oneShot->channel, paused);
    manager->AddAudioSource(this, paused);
}

void AudioSource::RemoveFromManagerIfSilent()
{
    if (!m_OneShots.empty() || m_Channel)
        return;
    RemoveFilters();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
}

void AudioSource::Stop(bool stopOneShots)
{
    AudioKitSystem* system = System();
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (m_Channel && system != nullptr)
        system->ChannelStop(m_Channel);
    m_Channel = AudioKitChannel();
    ForgetPlayedDSP();
    if (stopOneShots)
    {
        for (OneShot* oneShot : m_OneShots)
        {
            if (system != nullptr)
                system->ChannelStop(oneShot->channel);
            delete oneShot;
        }
        m_OneShots.clear();
    }
    if (m_OneShots.empty())
    {
        RemoveFilters();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

void AudioSource::Stop(AudioKitChannel channel)
{
    AudioKitSystem* system = System();
    if (channel == m_Channel && m_Channel)
    {
        m_HasScheduledStart = m_HasScheduledEnd = false;
        if (system != nullptr)
            system->ChannelStop(m_Channel);
        m_Channel = AudioKitChannel();
        ForgetPlayedDSP();
    }
    else
    {
        for (auto it = m_OneShots.begin(); it != m_OneShots.end(); ++it)
            if ((*it)->channel == channel)
            {
                OneShot* oneShot = *it;
                m_OneShots.erase(it);
                if (system != nullptr)
                    system->ChannelStop(oneShot->channel);
                delete oneShot;
                break;
            }
    }
    RemoveFromManagerIfSilent();
}

void AudioSource::Pause()
{
    m_Paused = true;
    if (AudioKitSystem* system = System())
        if (m_Channel)
            system->ChannelSetPaused(m_Channel, true);
}

bool AudioSource::IsPlaying()
{
    AudioKitSystem* system = System();
    if (system == nullptr || !m_Channel)
        return false;
    bool playing = false, paused = false;
    system->ChannelIsPlaying(m_Channel, &playing);
    if (system->ChannelGetPaused(m_Channel, &paused) != kAudioKitOk)
        return false;
    if (!m_Paused)
        return true;
    return playing && !paused;
}

bool AudioSource::IsPaused()
{
    AudioKitSystem* system = System();
    bool paused = false;
    if (system != nullptr && m_Channel)
        system->ChannelGetPaused(m_Channel, &paused);
    return paused;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetScheduledStartTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr || !m_Channel)
        return;
    m_HasScheduledStart = true;
    manager->GetKitSystem()->ChannelSetDelay(m_Channel, kAudioKitDelayDSPClockStart, manager->ClockForAudioTime(time));
}

void AudioSource::SetScheduledEndTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr || !m_Channel)
        return;
    m_HasScheduledEnd = true;
    manager->GetKitSystem()->ChannelSetDelay(m_Channel, kAudioKitDelayDSPClockEnd, manager->ClockForAudioTime(time));
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    AudioKitSystem* system = System();
    if (system == nullptr || !m_Channel)
        return;
    const int types[2] = {kAudioKitDelayDSPClockStart, kAudioKitDelayDSPClockEnd};
    const bool flags[2] = {m_HasScheduledStart, m_HasScheduledEnd};
    for (int i = 0; i < 2; ++i)
    {
        uint64_t clock = 0;
        if (flags[i] && system->ChannelGetDelay(m_Channel, types[i], &clock) == kAudioKitOk)
            system->ChannelSetDelay(m_Channel, types[i], clock + ticks);
    }
}

void AudioSource::PauseOneShots()
{
    if (AudioKitSystem* system = System())
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetPaused(oneShot->channel, true);
}

void AudioSource::ResumeOneShots()
{
    const bool paused = StartPaused();
    if (AudioKitSystem* system = System())
        for (OneShot* oneShot : m_OneShots)
            system->ChannelSetPaused(oneShot->channel, paused);
}

// ---------------------------------------------------------------------------------------------------------
// Positions

void AudioSource::SetSamplePosition(unsigned samples)
{
    if (AudioKitSystem* system = System())
        if (m_Channel)
            system->ChannelSetPosition(m_Channel, samples, kAudioKitTimeUnitPcm);
    m_SamplePosition = samples;
}

unsigned AudioSource::GetSamplePosition()
{
    unsigned position = m_SamplePosition;
    if (AudioKitSystem* system = System())
        if (m_Channel)
            system->ChannelGetPosition(m_Channel, &position, kAudioKitTimeUnitPcm);
    return position;
}

void AudioSource::SetSecPosition(float seconds)
{
    if (!(seconds >= 0.0F) || !std::isfinite(seconds))
        seconds = 0.0F;
    if (AudioKitSystem* system = System())
        if (m_Channel)
            system->ChannelSetPosition(m_Channel, unsigned(std::min(1000.0 * seconds, 4294967295.0)), kAudioKitTimeUnitMs);
    AudioClip* clip = m_AudioClip;
    m_SamplePosition = clip != nullptr ? unsigned(std::min(double(clip->GetFrequency()) * seconds, 4294967295.0)) : 0;
}

float AudioSource::GetSecPosition()
{
    AudioKitSystem* system = System();
    if (system != nullptr && m_Channel)
    {
        unsigned ms = 0;
        system->ChannelGetPosition(m_Channel, &ms, kAudioKitTimeUnitMs);
        return float(ms) / 1000.0F;
    }
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && clip->GetFrequency() > 0)
        return float(m_SamplePosition) / float(clip->GetFrequency());
    return 0.0F;
}

// ---------------------------------------------------------------------------------------------------------
// Per-frame update

void AudioSource::Update()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = GetAutomaticAudioUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = GetAutomaticAudioUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 1)
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    AudioKitSystem* system = System();
    if (system == nullptr || !ActiveAndEnabled())
        return;
    // The displacement is measured once per update, so every channel of the source gets the same velocity.
    // A Rigidbody on the game object itself gives its own velocity.
    const Vector3f p = GetTransform().GetPosition();
    IPhysics* bodies = GetIPhysics();
    if (bodies == nullptr || !bodies->GetRigidbodyVelocity(GetGameObject(), m_Velocity))
    {
        TimeManager* time = GetTimeManagerPtr();
        const float step = time != nullptr ? time->GetDeltaTime() : 0.0F;
        m_Velocity = (p - m_LastPosition) * (step > 0.00001F ? 1.0F / step : 1.0F);
    }
    m_LastPosition = p;
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        bool playing = true;
        system->ChannelIsPlaying((*it)->channel, &playing);
        if (playing && UpdateParameters((*it)->channel))
        {
            ++it;
            continue;
        }
        system->ChannelStop((*it)->channel);
        delete *it;
        it = m_OneShots.erase(it);
    }
    if (m_Channel)
    {
        bool paused = false;
        const int result = system->ChannelGetPaused(m_Channel, &paused);
        if (result == kAudioKitErrInvalidHandle)
        {
            m_HasScheduledStart = m_HasScheduledEnd = false;
            m_Channel = AudioKitChannel();
        }
        else if (!paused)
            UpdateParameters(m_Channel);
    }
}

bool AudioSource::UpdateParameters(AudioKitChannel channel)
{
    AudioKitSystem* system = System();
    if (system == nullptr || !channel)
        return false;
    bool playing = false;
    if (system->ChannelIsPlaying(channel, &playing) == kAudioKitErrInvalidHandle)
        return false;
    Transform& transform = GetTransform();
    const Vector3f p = transform.GetPosition();
    // The cone points along the game object's forward axis.
    Vector3f forward = transform.TransformDirection(Vector3f(0.0F, 0.0F, 1.0F));
    const float length = Magnitude(forward);
    forward = length > Vector3f::epsilon ? forward / length : Vector3f(0.0F, 0.0F, 0.0F);
    const AudioKitVector orientation{forward.x, forward.y, forward.z};
    system->ChannelSet3DConeOrientation(channel, &orientation);
    const AudioKitVector position{p.x, p.y, p.z};
    const AudioKitVector velocity{m_Velocity.x, m_Velocity.y, m_Velocity.z};
    system->ChannelSet3DAttributes(channel, &position, &velocity);

    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    if (listener != nullptr)
    {
        const float distance = Magnitude(p - listener->GetLastPosition());
        const float r = m_MaxDistance > 0.0F ? distance / m_MaxDistance : 0.0F;
        system->ChannelSet3DPanLevel(channel, Clamp(DistanceCurveValue(m_PanLevelCustomCurve, r), 0.0F, 1.0F));
        if (static_cast<AudioClip*>(m_AudioClip) != nullptr)
            system->ChannelSet3DSpread(channel, Clamp(DistanceCurveValue(m_SpreadCustomCurve, r), 0.0F, 1.0F) * 360.0F);
        AudioLowPassFilter* lowPass = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<AudioLowPassFilter>() : nullptr;
        if (lowPass != nullptr && lowPass->GetCustomLowpassLevelCurve().GetKeyCount() >= 2)
        {
            const float level = DistanceCurveValue(lowPass->GetCustomLowpassLevelCurve(), r);
            lowPass->SetCutoffFrequency(22000.0F - 21990.0F * level);
        }
    }
    return true;
}

void AudioSource::GetOutputData(float* data, int count, int channelOffset)
{
    AudioKitSystem* system = System();
    if (system != nullptr && m_Channel)
        system->ChannelGetWaveData(m_Channel, data, count, channelOffset);
}

void AudioSource::GetSpectrumData(float* data, int count, int channelOffset, int window)
{
    AudioKitSystem* system = System();
    if (system != nullptr && m_Channel)
        system->ChannelGetSpectrum(m_Channel, data, count, channelOffset, window);
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        SetupGroups();
    AssignProps();
    if (go != nullptr && go->IsActive() && (int(mode) & (1 | 4 | 8)) != 0)
        m_LastPosition = GetTransform().GetPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    if (!m_PlayOnAwake || !IsWorldPlaying())
        return;
    if (m_Channel && IsPlaying())
        return;
    if (ActiveAndEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager() { Stop(true); }

void AudioSource::Deactivate(DeactivateOperation operation)
{
    if (int(operation) == 1)
        return;
    Super::Deactivate(operation);
    TearDownGroups();
}

void AudioSource::ForgetPlayedDSP()
{
    if (!m_PlayedDSP)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (AudioCustomFilter* filter = manager != nullptr ? manager->GetScriptFilterByDSP(m_PlayedDSP) : nullptr)
        if (filter->GetPlayingSource() == this)
            filter->SetPlayingSource(nullptr);
    m_PlayedDSP = AudioKitDSP();
}

void AudioSource::Cleanup()
{
    Stop(true);
    if (Nerin::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Nerin::Component& component = go->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(ClassID(AudioFilter)))
                static_cast<AudioFilter&>(component).Cleanup();
        }
    TearDownGroups();
}

int GetAutomaticAudioUpdateMode(Nerin::GameObject* go)
{
    if (go == nullptr)
        return 2;
    for (Transform* t = go->QueryTransform(); t != nullptr; t = t->GetParent())
    {
        Nerin::GameObject* ancestor = t->GetGameObjectPtr();
        if (ancestor != nullptr && ancestor->QueryComponentImplementation(ClassID(Rigidbody)) != nullptr)
            return 1;
    }
    return 2;
}

#pragma once
// AudioSource (class 82): plays one clip, its main sound, on one kit channel, and any number of
// fire-and-forget one-shots, each on a channel of its own, through a "Dry Group" and a "Wet Group" of its
// own hung under one of the manager's four groups. AudioBehaviour (class 180) is the abstract base of the
// source and the listener.
//
// Registration: a source sits in the manager's active list while it has a main channel or one-shots, in
// its paused list while the whole audio is paused, in neither once Stop left it with nothing playing. Its
// rolloff settings are published for the kit's mixer thread after each change (AudioRolloff.h). Main
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class AudioClip;
class AudioSource;
class AudioKitSystem;
class AudioSourceMovieChannel;

class AudioBehaviour : public Behaviour
{
    NERIN_DECLARE_OBJECT(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~AudioBehaviour() override;
};

typedef ListNode<AudioSource> AudioSourceNode;

class AudioSource : public AudioBehaviour, public AudioChannelOwner
{
    NERIN_DECLARE_OBJECT(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE(AudioSource)
public:
    struct OneShot : AudioOneShotRecord
    {
        AudioKitChannel channel;
        AudioClip* clip = nullptr;
        float volumeScale = 1.0F;
        AudioSource* source = nullptr;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    // Playback. `delay`: 0 now, negative a delay in seconds after the next audio update, positive an
    // absolute audio time.
    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0F);
    void Stop(bool stopOneShots);
    void Stop(AudioKitChannel channel);
    void Pause();
    bool IsPlaying();
    bool IsPlayingScripting() { return IsPlaying(); }
    bool IsPaused();
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;

    // The main channel's signal (kit wave data) and its spectrum under an AudioKitFFTWindow; the array
    // is left as it is without a main channel.
    void GetOutputData(float* data, int count, int channelOffset);
    void GetSpectrumData(float* data, int count, int channelOffset, int window);

    void SetSamplePosition(unsigned samples);
    unsigned GetSamplePosition();
    void SetSecPosition(float seconds);
    float GetSecPosition();

    void SetupGroups();
    void TearDownGroups();
    // Stops everything, releases the units of the filters on the game object, then the groups.
    void Cleanup();
    // The units of the filter components on the game object, in component order; false when none (or no
    // game object).
    bool GetFilterComponents(std::vector<AudioKitDSP>& units, bool create);
    // Moves every filter unit (again) onto the wet group, in component order.
    void ApplyFilters();
    void OnAddComponent() { ApplyFilters(); }
    static void InitializeClass();

    // Settings: each setter stores (after its limit) and applies the value to every channel at once.
    void AssignProps();
    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetPriority(int priority);
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    void SetSpread(float degrees);
    float GetSpread() const;
    void SetPanLevel(float level);
    float GetPanLevel() const;
    void SetRolloffMode(int mode);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetCustomRolloffCurve(const AnimationCurve& curve);
    // The rolloff of old data as a curve over distance (0 to MaxDistance): the gain
    // max(minVolume, min(maxVolume, volume / ((d - 1) × factor + 1))), 1 / 0 counting as 1, keyed at 0,
    // 0.1, 0.2, 0.4, ... below MaxDistance and at MaxDistance.
    void CreateDistanceRolloff(float rolloffFactor, float minVolume, float maxVolume);
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetCustomPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetCustomSpreadCurve() { return m_SpreadCustomCurve; }

    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    bool GetLoop() const { return m_Loop; }
    bool GetMute() const { return m_Mute; }
    int GetPriority() const { return m_Priority; }
    float GetPan() const { return m_Pan; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetInsideConeAngle() const { return m_InsideConeAngle; }
    float GetOutsideConeAngle() const { return m_OutsideConeAngle; }
    float GetOutsideConeVolume() const { return m_OutsideConeVolume; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }

    // Scheduling on the audio clock (seconds of audio time); nothing without a main channel.
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    // Moves the pending start and end later by a pause of `ticks` DSP ticks.
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void MarkScheduledStart() { m_HasScheduledStart = true; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool HasScheduledEnd() const { return m_HasScheduledEnd; }
    bool IsPauseFlagSet() const { return m_Paused; }

    // Pause of the whole audio.
    void PauseOneShots();
    void ResumeOneShots();

    AudioKitChannel GetMainChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    AudioKitChannelGroup GetDryGroup() const { return m_DryGroup; }
    AudioKitChannelGroup GetWetGroup() const { return m_WetGroup; }
    // 0 not yet chosen, 1 fixed step, 2 every frame.
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    // The velocity the last update handed the channels: the velocity of the Rigidbody on the game object
    // itself, else the displacement over the time step.
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // The manager's registry nodes: the active or paused list, and the scheduled list.
    AudioSourceNode m_Node;
    AudioSourceNode m_ScheduleNode;

private:
    // Applies the settings to one channel; `oneShot` scales the volume and turns looping off.
    void ApplySettings(AudioKitChannel channel, const OneShot* oneShot);
    void ApplyPitch(AudioKitChannel channel);
    void ApplyCone(AudioKitChannel channel);
    void ApplyReverbSend(AudioKitChannel channel);
    void PublishRolloff();
    void RemoveFromManagerIfSilent();
    bool ActiveAndEnabled() const;
    void DoUpdate();
    bool UpdateParameters(AudioKitChannel channel);
    // Takes the filter units off whatever group they are on.
    void RemoveFilters();
    bool StartPaused() const;
    AudioKitSystem* System() const;
    void ScaleCurveTimes(float factor);
    template<class TransferFunction>
    void TransferVersionOne(TransferFunction& transfer);

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    float m_InsideConeAngle;
    float m_OutsideConeAngle;
    float m_OutsideConeVolume;
    bool m_IgnoreListenerVolume;
    bool m_IgnoreListenerPause;
    int m_UpdateMode;
    Vector3f m_LastPosition;
    Vector3f m_Velocity;

    AudioKitChannel m_Channel;
    // What a movie playing the clip sees of the main channel, made on the first play of a movie clip.
    std::unique_ptr<AudioSourceMovieChannel> m_MovieChannel;
    // The script filter unit the main channel plays when the source has no clip.
    AudioKitDSP m_PlayedDSP;
    void ForgetPlayedDSP();
    std::vector<OneShot*> m_OneShots;
    AudioKitChannelGroup m_DryGroup;
    AudioKitChannelGroup m_WetGroup;
    bool m_Paused;
    unsigned m_SamplePosition;
    double m_ScheduledTime;
    bool m_HasScheduledStart;
    bool m_HasScheduledEnd;
};

// 1 (fixed steps) when the game object or an ancestor has a Rigidbody, else 2 (every frame).
int GetAutomaticAudioUpdateMode(Nerin::GameObject* go);

void RegisterClass_AudioBehaviour();
void RegisterClass_AudioSource();

#pragma once
// AudioManager: the global manager (context slot 3, loaded from "mainData") that owns the audio kit for
// the whole player. Its first AwakeFromLoad starts the kit: the output (the no-sound output when no
// device is listed or m_DisableAudio is set; batch mode too opens the listed device), the speaker mode,
// 100 channels, the system and rolloff callbacks and the four engine channel groups under the master
// group. A restart (speaker-mode change, or the scripts' output-format change) closes the kit, which
// releases every clip's sounds, starts it again and reloads every clip.
//
// Kit results of the start go through ValidateKitResult, which logs the step's message and the kit's error
// text and ends the start; sound and channel failures are only recorded as the last error. Main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

class IAudioScripting;
class AudioClip;
class AudioCustomFilter;
class AudioKitSystem;
class AudioListener;
class AudioReverbZone;
class AudioSource;
struct AudioKitCreateInfo;

class AudioManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(AudioManager)
public:
    enum ChannelGroupSlot
    {
        kGroupFXIgnoreVolume = 0,
        kGroupFXUseVolume,
        kGroupNoFXIgnoreVolume,
        kGroupNoFXUseVolume,
        kGroupCount
    };

    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    // Starts the kit when there is none, restarts it for a changed speaker mode, applies volume and 3D settings.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // Creates the system (first time), starts it and builds the group tree; false at the first failure.
    bool InitKit();
    // Output, driver capabilities, speaker mode and the start of the system.
    bool InitNormal();
    // Releases every clip's sounds and the groups and stops the system; the system object stays.
    void CloseKit();
    // CloseKit, InitKit, then every clip reloads.
    void ReloadKitSounds();
    // A mode other than the applied one restarts the kit.
    void SetSpeakerMode(int speakerMode);
    int GetSpeakerModeCaps() const { return m_DriverSpeakerMode; }
    int GetRequestedSpeakerMode() const { return m_DefaultSpeakerMode; }
    int GetAppliedSpeakerMode() const { return m_AppliedSpeakerMode; }

    // Once per frame and per fixed step: the kit's own update.
    void Update();
    void FixedUpdate();

    // The two volume-following groups; unclamped; nothing without a kit system.
    void SetVolume(float volume);
    float GetVolume() const { return m_AppliedVolume; }

    // True for kAudioKitOk; otherwise records the error and logs `message` followed by the kit's text.
    bool ValidateKitResult(int result, const char* message);
    float GetCPUUsage();
    int GetMemoryAllocated() const;

    // A channel of the sound, paused when asked or while audio is paused; null on failure (recorded).
    AudioKitChannel GetFreeKitChannel(AudioKitSound sound, bool paused);
    // A sound from a UTF-8 path (turned into UTF-16) or from memory, with its loop mode off; null on
    // failure (recorded). `hardware` is not used.
    AudioKitSound CreateKitSound(const void* nameOrData, const AudioKitCreateInfo& info, uint32_t mode, bool hardware);
    // The listener's place for the kit (listener 0).
    void UpdateListener(const float position[3], const float velocity[3], const float up[3], const float forward[3]);

    // Appends the listener at the newest end of the list (unlinking it first); the newest is the current one.
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    // The current listener, or null.
    AudioListener* GetAudioListener() const;
    // Reverb zones, updated every frame in the order they were added (a linked zone moves to the end).
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);

    // Registers the source in the paused or the active list (moving it from the other).
    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    bool IsSourceActive(const AudioSource* source) const;
    bool IsSourcePaused(const AudioSource* source) const;
    // Scheduled starts: the source's delay waits for the next ProcessScheduledSources, the first step of
    // Update, which turns it into a start clock on the source's main channel.
    void ScheduleSource(AudioSource* source, double delay);
    void UnScheduleSource(AudioSource* source);
    void ProcessScheduledSources();
    // The DSP clock of an audio time: truncate(time × rate) + the time spent paused.
    uint64_t ClockForAudioTime(double time);
    int GetOutputRate();
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }

    // Pauses or resumes every registered source and its one-shots; the audio clock stands still while paused.
    void SetPause(bool pause);
    // Seconds of output since the kit started, less the time spent paused; 0 without a kit system.
    double GetDSPTime();
    // The kit's DSP clock now; 0 without a kit system.
    uint64_t GetDSPClock();

    // Recording from the machine's input devices. Scripts name devices, the kit numbers them; every
    // listing rebuilds the map between the two. Without the microphone permission no device is listed
    // and no recording starts; the other operations still address devices by index.
    std::vector<std::string> GetRecordDevices();
    // The device for a name (listing the devices first when the map is empty); 0 for a name not listed.
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    // A clip named "Microphone" that the device fills; null on failure (logged, except without the kit
    // or the permission).
    PPtr<AudioClip> StartRecord(int deviceID, bool loop, int lengthSec, int frequency);
    void EndRecord(int deviceID);
    bool IsRecording(int deviceID);
    // Samples recorded into the buffer so far.
    unsigned GetRecordPosition(int deviceID);
    void GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency);
    // The recording buffer: mono, `frequency`, lengthSec × frequency samples in the device's format.
    AudioKitSound CreateSound(int deviceID, int lengthSec, int frequency);
    bool HasMicrophoneAuthorization() const;
    // The first format the capability bits offer (PCM16, 8, 24, 32, float), else PCM16.
    static void CapsToSoundFormat(uint32_t caps, int* format, int* bytesPerSample);

    // The script runtime's side of script clips and filters, its pooled arrays (4096 floats for readers;
    // the DSP block of the widest channel layout for filters) made on first use and freed when the kit
    // closes; null while no script runtime is installed. Main thread.
    IAudioScripting* GetScriptBufferManager();
    // The filter unit of a script behaviour with a filter method on an active game object, made on first
    // use (bypassed while the behaviour is disabled); null for any other component.
    AudioKitDSP GetOrCreateScriptDSP(Object& component);
    // The unit without making one; null when there is none.
    AudioKitDSP GetScriptDSP(Object& component) const;
    AudioCustomFilter* GetScriptFilter(Object& component) const;
    // The script filter whose unit this is, or null.
    AudioCustomFilter* GetScriptFilterByDSP(AudioKitDSP unit) const;
    // Releases the behaviour's filter (its unit after the block in progress).
    void ReleaseScriptFilter(Object& behaviour);

    // The kit system, null before the first start.
    AudioKitSystem* GetKitSystem() const { return m_System; }
    AudioKitChannelGroup GetChannelGroup(ChannelGroupSlot slot) const { return m_Groups[slot]; }
    AudioKitChannelGroup GetMasterChannelGroup() const { return m_MasterGroup; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    bool IsPaused() const { return m_IsPaused; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    int GetLastErrorCode() const { return m_LastKitResult; }

    // Stored settings.
    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_DSPBufferSize;
    bool m_DisableAudio;

private:
    void RecordError(int result);

    float m_AppliedVolume;
    bool m_IsPaused;
    uint64_t m_PauseStartTicks;
    uint64_t m_AccumulatedPauseTicks;
    List<AudioListener> m_Listeners;
    List<AudioReverbZone> m_ReverbZones;
    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioSource> m_ScheduledSources;
    AudioKitSystem* m_System;
    AudioKitChannelGroup m_MasterGroup;
    AudioKitChannelGroup m_Groups[kGroupCount];
    int m_AppliedSpeakerMode;
    uint32_t m_DriverCaps;
    int m_DriverSpeakerMode;
    std::string m_LastErrorString;
    int m_LastKitResult;
    std::map<std::string, int> m_MicrophoneNameToID;
    bool m_ScriptBuffersMade = false;
    std::map<int, std::unique_ptr<AudioCustomFilter>> m_ScriptFilters; // by the behaviour's instance ID
};

// The names of the recording devices as the kit reports them, made unique in order: a name already
// taken gets " 1", " 2", ... Fills the map from name to index (cleared first).
std::vector<std::string> MakeRecordDeviceNamesUnique(const std::vector<std::string>& reported, std::map<std::string, int>& nameToID);

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", TransferMetaFlags(2048));
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

// The manager in context slot 3; the Ptr form is null before "mainData" is loaded.
AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
void RegisterClass_AudioManager();

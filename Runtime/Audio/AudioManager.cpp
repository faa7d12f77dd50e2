#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8DynamicArray.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    const int kKitAlignment = 16;
    const int kMaxChannels = 100;
    const char* const kGroupNames[AudioManager::kGroupCount] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};

    void* KitMemoryAlloc(size_t size)
    {
        return malloc_internal(size, kKitAlignment, kMemFMOD, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void* KitMemoryRealloc(void* pointer, size_t size)
    {
        return realloc_internal(pointer, size, kKitAlignment, kMemFMOD, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void KitMemoryFree(void* pointer) { free_alloc_internal(pointer, kMemFMOD); }

    // The first value of "fmoddebuglevel" as a decimal integer; 0 without one.
    int DebugLevelFromCommandLine()
    {
        const std::string value = GetFirstValueForARGV("fmoddebuglevel");
        return value.empty() ? 0 : int(std::strtol(value.c_str(), nullptr, 10));
    }

    int SystemCallback(AudioKitSystem& system, int type, void*, void*)
    {
        if (type != kAudioKitSystemCallbackDeviceListChanged)
            return kAudioKitOk;
        int drivers = 0;
        const int result = system.GetNumDrivers(&drivers);
        if (result != kAudioKitOk || drivers == 0)
            return result;
        const int switched = system.SetDriver(0);
        if (switched != kAudioKitOk)
            ErrorString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). This may be because the "
                               "audio device that Nerin was started on and the device switched to have different sampling rates or "
                               "speaker configurations. To get sound back you can either adjust the sampling rate on the new device (on "
                               "Windows using the control panel, on Mac via the Audio MIDI Setup application), switch back to the old "
                               "device or restart Nerin.",
                               AudioKitErrorString(switched)));
        return switched;
    }

    template<class T>
    std::vector<T*> FindAll()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(T::GetClassIDStatic(), &objects);
        std::vector<T*> out;
        for (Object* o : objects)
            out.push_back(static_cast<T*>(o));
        return out;
    }
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Volume(1.0F), m_RolloffScale(1.0F), m_SpeedOfSound(347.0F), m_DopplerFactor(1.0F), m_DefaultSpeakerMode(2),
      m_DSPBufferSize(0), m_DisableAudio(false), m_AppliedVolume(1.0F), m_IsPaused(false), m_PauseStartTicks(0), m_AccumulatedPauseTicks(0), m_System(nullptr), m_AppliedSpeakerMode(2),
      m_DriverCaps(0), m_DriverSpeakerMode(2), m_LastKitResult(kAudioKitOk)
{
}

AudioManager::~AudioManager()
{
    m_Listeners.clear();
    m_Sources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    CloseKit();
    delete m_System;
    m_System = nullptr;
}

bool AudioManager::ValidateKitResult(int result, const char* message)
{
    if (result == kAudioKitOk)
        return true;
    RecordError(result);
    ErrorString(Format("%s%s", message, AudioKitErrorString(result)));
    return false;
}

void AudioManager::RecordError(int result)
{
    m_LastKitResult = result;
    m_LastErrorString = AudioKitErrorString(result);
}

bool AudioManager::InitKit()
{
    AudioKitSetDebugLevel(DebugLevelFromCommandLine());
    if (m_System == nullptr)
    {
        AudioKitMemoryHooks hooks;
        hooks.allocate = &KitMemoryAlloc;
        hooks.reallocate = &KitMemoryRealloc;
        hooks.free = &KitMemoryFree;
        AudioKitSetMemoryHooks(hooks);
        m_System = CreateAudioKitSystem();
        if (!ValidateKitResult(m_System != nullptr ? kAudioKitOk : kAudioKitErrMemory, "FMOD failed to initialize ... "))
            return false;
    }
    if (!InitNormal())
        return false;
    if (!ValidateKitResult(m_System->SetStreamBufferSize(64000, kAudioKitTimeUnitRawBytes), "FMOD failed to initialize ... "))
        return false;
    if (!ValidateKitResult(m_System->SetCallback(&SystemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateKitResult(m_System->Set3DRolloffCallback(&AudioRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* kGroupMessage = "FMOD failed to setup channel groups ... ";
    if (!ValidateKitResult(m_System->GetMasterChannelGroup(&m_MasterGroup), kGroupMessage))
        return false;
    for (int i = 0; i < kGroupCount; ++i)
        if (!ValidateKitResult(m_System->CreateChannelGroup(kGroupNames[i], &m_Groups[i]), kGroupMessage))
            return false;
    if (!ValidateKitResult(m_System->ChannelGroupAddGroup(m_MasterGroup, m_Groups[kGroupFXIgnoreVolume]), kGroupMessage) ||
        !ValidateKitResult(m_System->ChannelGroupAddGroup(m_Groups[kGroupFXIgnoreVolume], m_Groups[kGroupFXUseVolume]), kGroupMessage) ||
        !ValidateKitResult(m_System->ChannelGroupAddGroup(m_MasterGroup, m_Groups[kGroupNoFXIgnoreVolume]), kGroupMessage) ||
        !ValidateKitResult(m_System->ChannelGroupAddGroup(m_Groups[kGroupNoFXIgnoreVolume], m_Groups[kGroupNoFXUseVolume]), kGroupMessage))
        return false;
    // The requested mode counts as applied even when the driver capped it, so that asking for it again
    // does not restart the kit.
    m_AppliedSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

bool AudioManager::InitNormal()
{
    int drivers = 0;
    if (!ValidateKitResult(m_System->GetNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Batch mode opens the device SDL offers like any run (the dummy or disk driver when the environment
    // names one), so that a batch-mode game under the disk driver writes its sound.
    if (drivers == 0 || m_DisableAudio)
        if (!ValidateKitResult(m_System->SetOutput(kAudioKitOutputNoSound), "FMOD failed to initialize nosound device ... "))
            return false;
    int driver = 0;
    m_System->GetDriver(&driver);
    if (!ValidateKitResult(m_System->GetDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                           "FMOD failed to get driver capabilities ... "))
        return false;
    int applied = m_DefaultSpeakerMode;
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != 7)
        applied = m_DriverSpeakerMode;
    int result = m_System->SetSpeakerMode(applied);
    if (result != kAudioKitOk)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        result = m_System->SetSpeakerMode(kAudioKitSpeakerStereo);
    }
    if (!ValidateKitResult(result, "FMOD failed to set speaker mode ... "))
        return false;
    const uint32_t flags = HasARGV("fmodprofiler") ? kAudioKitInitEnableProfile : kAudioKitInitNormal;
    return ValidateKitResult(m_System->Init(kMaxChannels, flags), "FMOD failed to initialize ... ");
}

void AudioManager::CloseKit()
{
    if (m_System != nullptr)
    {
        static const ChannelGroupSlot kReleaseOrder[] = {kGroupFXIgnoreVolume, kGroupNoFXIgnoreVolume, kGroupFXUseVolume, kGroupNoFXUseVolume};
        for (ChannelGroupSlot slot : kReleaseOrder)
        {
            if (m_Groups[slot])
                m_System->ChannelGroupRelease(m_Groups[slot]);
            m_Groups[slot] = AudioKitChannelGroup();
        }
        m_MasterGroup = AudioKitChannelGroup();
        for (AudioSource* source : FindAll<AudioSource>())
            source->Cleanup();
        for (AudioListener* listener : FindAll<AudioListener>())
            listener->Cleanup();
        for (AudioReverbZone* zone : FindAll<AudioReverbZone>())
            zone->Cleanup();
        // Filters elsewhere than on a source or listener would keep units of the closed kit.
        for (AudioFilter* filter : FindAll<AudioFilter>())
            filter->Cleanup();
        for (AudioClip* clip : FindAll<AudioClip>())
            clip->Cleanup();
        m_System->Close();
        // Wherever they were connected, script filters' units went with the kit.
        for (auto& [id, filter] : m_ScriptFilters)
            filter->DropUnit();
        if (m_ScriptBuffersMade && GetIAudioScripting() != nullptr)
            GetIAudioScripting()->ReleaseScriptBuffers();
        m_ScriptBuffersMade = false;
    }
}

void AudioManager::ReloadKitSounds()
{
    CloseKit();
    InitKit();
    for (AudioClip* clip : FindAll<AudioClip>())
        clip->Reload();
    for (AudioSource* source : FindAll<AudioSource>())
        source->AwakeFromLoad(AwakeFromLoadMode(0));
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end(); node = node->GetNext())
        node->GetData()->ApplyFilters();
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end(); node = node->GetNext())
        node->GetData()->Init();
}

void AudioManager::SetSpeakerMode(int speakerMode)
{
    m_DefaultSpeakerMode = speakerMode;
    if (m_DefaultSpeakerMode != m_AppliedSpeakerMode)
        ReloadKitSounds();
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if (m_System == nullptr)
    {
        InitKit();
        m_IsPaused = false;
    }
    if (m_System == nullptr)
        return;
    if (m_DefaultSpeakerMode != m_AppliedSpeakerMode)
    {
        ReloadKitSounds();
        if (m_System == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    m_System->ChannelGroupSetVolume(m_Groups[kGroupFXUseVolume], m_AppliedVolume);
    m_System->ChannelGroupSetVolume(m_Groups[kGroupNoFXUseVolume], m_AppliedVolume);
    m_System->Set3DSettings(m_DopplerFactor, 1.0F, m_RolloffScale);
    PublishRolloffScale(m_RolloffScale);
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    ProcessScheduledSources();
    PublishRolloffScale(m_RolloffScale);
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    for (AudioSourceNode* node = m_Sources.begin(); node != m_Sources.end();)
    {
        AudioSourceNode* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end();)
    {
        ListNode<AudioReverbZone>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    m_System->Update();
}

void AudioManager::FixedUpdate()
{
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->FixedUpdate();
        node = next;
    }
    for (AudioSourceNode* node = m_Sources.begin(); node != m_Sources.end();)
    {
        AudioSourceNode* next = node->GetNext();
        node->GetData()->FixedUpdate();
        node = next;
    }
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    listener->m_Node.RemoveFromList();
    m_Listeners.push_back(listener->m_Node);
}

void AudioManager::RemoveAudioListener(AudioListener* listener) { listener->m_Node.RemoveFromList(); }

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    zone->m_Node.RemoveFromList();
    m_ReverbZones.push_back(zone->m_Node);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone) { zone->m_Node.RemoveFromList(); }

AudioListener* AudioManager::GetAudioListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.end()->GetPrev()->GetData();
}

void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    source->m_Node.RemoveFromList();
    (paused ? m_PausedSources : m_Sources).push_back(source->m_Node);
}

void AudioManager::RemoveAudioSource(AudioSource* source) { source->m_Node.RemoveFromList(); }

bool AudioManager::IsSourceActive(const AudioSource* source) const
{
    for (const AudioSourceNode* node = m_Sources.begin(); node != m_Sources.end(); node = node->GetNext())
        if (node->GetData() == source)
            return true;
    return false;
}

bool AudioManager::IsSourcePaused(const AudioSource* source) const
{
    for (const AudioSourceNode* node = m_PausedSources.begin(); node != m_PausedSources.end(); node = node->GetNext())
        if (node->GetData() == source)
            return true;
    return false;
}

void AudioManager::ScheduleSource(AudioSource* source, double delay)
{
    source->m_ScheduleNode.RemoveFromList();
    source->SetScheduledTime(delay);
    m_ScheduledSources.push_back(source->m_ScheduleNode);
}

void AudioManager::UnScheduleSource(AudioSource* source) { source->m_ScheduleNode.RemoveFromList(); }

int AudioManager::GetOutputRate()
{
    int rate = 0;
    if (m_System != nullptr)
        m_System->GetSoftwareFormat(&rate, nullptr, nullptr);
    return rate;
}

uint64_t AudioManager::ClockForAudioTime(double time)
{
    const double ticks = time * double(GetOutputRate());
    return (ticks > 0.0 ? uint64_t(std::min(ticks, 1.8e19)) : 0) + m_AccumulatedPauseTicks;
}

void AudioManager::ProcessScheduledSources()
{
    if (m_System == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    while (!m_ScheduledSources.empty())
    {
        AudioSourceNode* node = m_ScheduledSources.begin();
        AudioSource* source = node->GetData();
        node->RemoveFromList();
        const double time = source->GetScheduledTime();
        const AudioKitChannel channel = source->GetMainChannel();
        if (time != 0.0)
        {
            const double ahead = double(GetOutputRate()) * -time;
            const uint64_t start = time > 0.0 ? ClockForAudioTime(time) : now + uint64_t(std::min(ahead, 1.8e19));
            m_System->ChannelSetDelay(channel, kAudioKitDelayDSPClockStart, start);
            source->MarkScheduledStart();
        }
        const bool paused = source->IsPauseFlagSet() || (m_IsPaused && !source->GetIgnoreListenerPause());
        m_System->ChannelSetPaused(channel, paused);
        AddAudioSource(source, paused);
    }
}

uint64_t AudioManager::GetDSPClock()
{
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->GetDSPClock(&clock);
    return clock;
}

double AudioManager::GetDSPTime()
{
    if (m_System == nullptr)
        return 0.0;
    int rate = 0;
    m_System->GetSoftwareFormat(&rate, nullptr, nullptr);
    if (rate <= 0)
        return 0.0;
    const uint64_t clock = m_IsPaused ? m_PauseStartTicks : GetDSPClock();
    return double(clock - m_AccumulatedPauseTicks) / double(rate);
}

void AudioManager::SetPause(bool pause)
{
    if (pause == m_IsPaused)
        return;
    m_IsPaused = pause;
    const uint64_t now = GetDSPClock();
    if (pause)
    {
        m_PauseStartTicks = now;
        for (AudioSourceNode* node = m_Sources.begin(); node != m_Sources.end();)
        {
            AudioSourceNode* next = node->GetNext();
            AudioSource* source = node->GetData();
            if (source->IsPlaying())
            {
                source->Pause();
                AddAudioSource(source, true);
            }
            source->PauseOneShots();
            node = next;
        }
        return;
    }
    m_AccumulatedPauseTicks += now - m_PauseStartTicks;
    const uint64_t delta = now - m_PauseStartTicks;
    for (AudioSourceNode* node = m_PausedSources.begin(); node != m_PausedSources.end();)
    {
        AudioSourceNode* next = node->GetNext();
        AudioSource* source = node->GetData();
        source->Play(0.0);
        source->CorrectScheduledTimeAfterUnpause(delta);
        node = next;
    }
    for (AudioSourceNode* node = m_Sources.begin(); node != m_Sources.end(); node = node->GetNext())
        node->GetData()->ResumeOneShots();
}

void AudioManager::SetVolume(float volume)
{
    if (m_System == nullptr)
        return;
    m_System->ChannelGroupSetVolume(m_Groups[kGroupFXUseVolume], volume);
    m_System->ChannelGroupSetVolume(m_Groups[kGroupNoFXUseVolume], volume);
    m_AppliedVolume = volume;
}

float AudioManager::GetCPUUsage()
{
    float total = 0.0F;
    if (m_System != nullptr)
        m_System->GetCPUUsage(&total);
    return total;
}

int AudioManager::GetMemoryAllocated() const { return int(AudioKitGetMemoryAllocated()); }

AudioKitChannel AudioManager::GetFreeKitChannel(AudioKitSound sound, bool paused)
{
    AudioKitChannel channel;
    if (m_System == nullptr)
        return channel;
    const int result = m_System->PlaySound(sound, paused || m_IsPaused, &channel);
    if (result != kAudioKitOk)
    {
        RecordError(result);
        return AudioKitChannel();
    }
    return channel;
}

AudioKitSound AudioManager::CreateKitSound(const void* nameOrData, const AudioKitCreateInfo& info, uint32_t mode, bool)
{
    AudioKitSound sound;
    if (m_System == nullptr)
        return sound;
    dynamic_array<uint16_t> wide(kMemAudioTemp);
    if ((mode & (kAudioKitOpenMemory | kAudioKitOpenUser | kAudioKitOpenMemoryPoint)) == 0 && (mode & kAudioKitUnicode) == 0 &&
        info.fileOpen == nullptr)
    {
        ConvertUTF8toUTF16(std::string(static_cast<const char*>(nameOrData)), wide);
        wide.push_back(0);
        wide.push_back(0);
        nameOrData = wide.data();
        mode |= kAudioKitUnicode;
    }
    const int result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    if (result != kAudioKitOk)
    {
        RecordError(result);
        return AudioKitSound();
    }
    m_System->SoundSetMode(sound, kAudioKitLoopOff);
    return sound;
}

void AudioManager::UpdateListener(const float position[3], const float velocity[3], const float up[3], const float forward[3])
{
    if (m_System == nullptr)
        return;
    const AudioKitVector p{position[0], position[1], position[2]}, v{velocity[0], velocity[1], velocity[2]};
    const AudioKitVector u{up[0], up[1], up[2]}, f{forward[0], forward[1], forward[2]};
    m_System->Set3DListenerAttributes(0, &p, &v, &f, &u);
}

AudioManager& GetAudioManager() { return *static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager)); }
AudioManager* GetAudioManagerPtr() { return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager)); }

NERIN_IMPLEMENT_CLASS(AudioManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

std::vector<std::string> MakeRecordDeviceNamesUnique(const std::vector<std::string>& reported, std::map<std::string, int>& nameToID)
{
    nameToID.clear();
    std::vector<std::string> names;
    for (size_t i = 0; i < reported.size(); ++i)
    {
        std::string candidate = reported[i];
        for (int n = 1; nameToID.count(candidate) != 0; ++n)
            candidate = reported[i] + " " + std::to_string(n);
        nameToID[candidate] = int(i);
        names.push_back(candidate);
    }
    return names;
}

namespace
{
void LogRecordFailure(const char* what, int result)
{
    ErrorString(Format("%s. result=%d (%s)", what, result, AudioKitErrorString(result)));
}
} // namespace

bool AudioManager::HasMicrophoneAuthorization() const
{
    return GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kMicrophone);
}

std::vector<std::string> AudioManager::GetRecordDevices()
{
    m_MicrophoneNameToID.clear();
    int count = 0;
    if (m_System == nullptr || !HasMicrophoneAuthorization() || m_System->GetRecordNumDrivers(&count) != kAudioKitOk || count <= 0)
        return std::vector<std::string>();
    std::vector<std::string> reported;
    for (int i = 0; i < count; ++i)
    {
        char name[255] = {};
        m_System->GetRecordDriverInfo(i, name, int(sizeof(name)));
        reported.push_back(name);
    }
    return MakeRecordDeviceNamesUnique(reported, m_MicrophoneNameToID);
}

int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    if (m_MicrophoneNameToID.empty())
        GetRecordDevices();
    std::map<std::string, int>::const_iterator it = m_MicrophoneNameToID.find(name);
    return it != m_MicrophoneNameToID.end() ? it->second : 0;
}

void AudioManager::CapsToSoundFormat(uint32_t caps, int* format, int* bytesPerSample)
{
    static const struct
    {
        uint32_t caps;
        int format;
        int bytes;
    } kFormats[] = {
        { kAudioKitCapsOutputFormatPcm16, kAudioKitFormatPcm16, 2 },
        { kAudioKitCapsOutputFormatPcm8, kAudioKitFormatPcm8, 1 },
        { kAudioKitCapsOutputFormatPcm24, kAudioKitFormatPcm24, 3 },
        { kAudioKitCapsOutputFormatPcm32, kAudioKitFormatPcm32, 4 },
        { kAudioKitCapsOutputFormatPcmFloat, kAudioKitFormatPcmFloat, 4 },
    };
    *format = kAudioKitFormatPcm16;
    *bytesPerSample = 2;
    for (const auto& entry : kFormats)
    {
        if ((caps & entry.caps) != 0)
        {
            *format = entry.format;
            *bytesPerSample = entry.bytes;
            return;
        }
    }
}

AudioKitSound AudioManager::CreateSound(int deviceID, int lengthSec, int frequency)
{
    uint32_t caps = 0;
    int result = m_System->GetRecordDriverCaps(deviceID, &caps, nullptr, nullptr);
    if (result != kAudioKitOk)
    {
        LogRecordFailure("Failed to get record driver caps", result);
        return AudioKitSound();
    }
    int format = 0, bytes = 0;
    CapsToSoundFormat(caps, &format, &bytes);
    AudioKitCreateInfo info;
    info.length = uint32_t(uint64_t(lengthSec) * uint64_t(frequency) * uint64_t(bytes));
    info.numChannels = 1;
    info.defaultFrequency = frequency;
    info.format = format;
    AudioKitSound sound;
    result = m_System->CreateSound(nullptr, kAudioKit2D | kAudioKitSoftware | kAudioKitOpenUser, &info, &sound);
    if (result != kAudioKitOk)
    {
        LogRecordFailure("Failed to create sound clip for recording", result);
        return AudioKitSound();
    }
    return sound;
}

PPtr<AudioClip> AudioManager::StartRecord(int deviceID, bool loop, int lengthSec, int frequency)
{
    if (m_System == nullptr || !HasMicrophoneAuthorization())
        return PPtr<AudioClip>();
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    AudioKitSound sound = CreateSound(deviceID, lengthSec, frequency);
    if (!sound)
        return PPtr<AudioClip>();
    const int result = m_System->RecordStart(deviceID, sound, loop);
    if (result != kAudioKitOk)
    {
        LogRecordFailure("Starting Microphone failed", result);
        m_System->SoundRelease(sound);
        return PPtr<AudioClip>();
    }
    AudioClip* clip = NERIN_NEW(AudioClip, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    clip->InitWSound(sound);
    clip->SetName("Microphone");
    return PPtr<AudioClip>(clip);
}

IAudioScripting* AudioManager::GetScriptBufferManager()
{
    IAudioScripting* scripting = GetIAudioScripting();
    if (scripting != nullptr && !m_ScriptBuffersMade && m_System != nullptr)
    {
        unsigned blockFrames = 0;
        int blocks = 0, rate = 0, outputChannels = 0, inputChannels = 0;
        m_System->GetDSPBufferSize(&blockFrames, &blocks);
        m_System->GetSoftwareFormat(&rate, &outputChannels, &inputChannels);
        m_ScriptBuffersMade = scripting->CreateScriptBuffers(4096, size_t(blockFrames) * size_t(std::max(outputChannels, inputChannels)));
    }
    return scripting;
}

AudioKitDSP AudioManager::GetOrCreateScriptDSP(Object& component)
{
    IAudioScripting* scripting = GetScriptBufferManager();
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (scripting == nullptr || behaviour == nullptr || m_System == nullptr || !scripting->HasAudioFilter(component))
        return AudioKitDSP();
    auto it = m_ScriptFilters.find(component.GetInstanceID());
    if (it == m_ScriptFilters.end())
    {
        if (!behaviour->IsActive())
            return AudioKitDSP();
        it = m_ScriptFilters.emplace(component.GetInstanceID(), std::make_unique<AudioCustomFilter>(component)).first;
    }
    AudioCustomFilter& filter = *it->second;
    filter.SetEnabled(behaviour->GetEnabled() && behaviour->IsActive());
    return filter.GetOrCreateDSP();
}

AudioKitDSP AudioManager::GetScriptDSP(Object& component) const
{
    AudioCustomFilter* filter = GetScriptFilter(component);
    return filter != nullptr ? filter->GetDSP() : AudioKitDSP();
}

AudioCustomFilter* AudioManager::GetScriptFilter(Object& component) const
{
    auto it = m_ScriptFilters.find(component.GetInstanceID());
    return it != m_ScriptFilters.end() ? it->second.get() : nullptr;
}

AudioCustomFilter* AudioManager::GetScriptFilterByDSP(AudioKitDSP unit) const
{
    for (const auto& [id, filter] : m_ScriptFilters)
        if (unit && filter->GetDSP() == unit)
            return filter.get();
    return nullptr;
}

void AudioManager::ReleaseScriptFilter(Object& behaviour)
{
    auto it = m_ScriptFilters.find(behaviour.GetInstanceID());
    if (it == m_ScriptFilters.end())
        return;
    std::unique_ptr<AudioCustomFilter> filter = std::move(it->second);
    m_ScriptFilters.erase(it);
    filter.reset();
}

void AudioManager::EndRecord(int deviceID)
{
    if (m_System != nullptr)
        m_System->RecordStop(deviceID);
}

bool AudioManager::IsRecording(int deviceID)
{
    bool recording = false;
    if (m_System != nullptr)
        m_System->IsRecording(deviceID, &recording);
    return recording;
}

unsigned AudioManager::GetRecordPosition(int deviceID)
{
    unsigned position = 0;
    if (m_System != nullptr)
        m_System->GetRecordPosition(deviceID, &position);
    return position;
}

void AudioManager::GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency)
{
    const int result = m_System != nullptr ? m_System->GetRecordDriverCaps(deviceID, nullptr, minFrequency, maxFrequency) : kAudioKitErrInitialization;
    if (result != kAudioKitOk)
        LogRecordFailure("Failed to get record driver caps", result);
}

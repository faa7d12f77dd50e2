// The audio members of the BaseClass binding file: audio settings, clips, the listener, the microphone
// and audio sources (declared in BaseClassAudioBindings.h, registered by the BaseClass table).

#include "Runtime/ExportGenerated/BaseClassAudioBindings.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---------------------------------------------------------------------------------------------------------
// Audio. Every member reaches the audio manager, which exists once "mainData" is loaded; before that the
// settings read 0 and change nothing.

namespace
{
float* AudioArrayData(ScriptingArrayPtr array)
{
    return array != nullptr ? reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0)) : nullptr;
}

int AudioArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? int(mono_array_length(array)) : 0;
}

AudioKitSystem* AudioKit()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetKitSystem() : nullptr;
}

void RemovedSourceProperty(const char* name)
{
    ErrorString(Format("%s is not supported anymore. Use min-, maxDistance and rolloffMode instead.", name));
}
} // namespace

// AudioSettings

int AudioSettings_Get_Custom_PropDriverCaps()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSpeakerModeCaps() : 0;
}

int AudioSettings_Get_Custom_PropSpeakerMode()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetRequestedSpeakerMode() : 0;
}

void AudioSettings_Set_Custom_PropSpeakerMode(int speakerMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSpeakerMode(speakerMode);
}

double AudioSettings_Get_Custom_PropDspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputRate() : 0;
}

void AudioSettings_Set_Custom_PropOutputSampleRate(int rate)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr || rate == manager->GetOutputRate())
        return;
    manager->CloseKit();
    if (manager->GetKitSystem()->SetSoftwareFormat(rate) != kAudioKitOk)
        ErrorString(Format("%dHz is an invalid output samplerate for this platform", rate));
    manager->ReloadKitSounds();
}

void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr)
        return;
    bufferLength = std::clamp(bufferLength, 64, 4096);
    manager->CloseKit();
    if (manager->GetKitSystem()->SetDSPBufferSize(unsigned(bufferLength), numBuffers) != kAudioKitOk)
        ErrorString(Format("DSP ringbuffer of %d samples (x %d) is invalid for this platform", bufferLength, numBuffers));
    manager->ReloadKitSounds();
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    AudioKitSystem* system = AudioKit();
    if (system == nullptr)
        return;
    const int result = system->GetDSPBufferSize(reinterpret_cast<unsigned*>(bufferLength), numBuffers);
    if (result != kAudioKitOk)
        ErrorString(AudioKitErrorString(result));
}

// AudioClip

float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetLengthSec();
}

int AudioClip_Get_Custom_PropSamples(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<AudioClip>(self).GetSampleCount());
}

int AudioClip_Get_Custom_PropChannels(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetChannelCount();
}

int AudioClip_Get_Custom_PropFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetFrequency();
}

bool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).ReadyToPlay();
}

// Whole frames of the array; a clip without channels copies nothing.
static int AudioClipFrames(const AudioClip& clip, ScriptingArrayPtr data)
{
    return clip.GetChannelCount() > 0 ? AudioArrayLength(data) / clip.GetChannelCount() : 0;
}

void AudioClip_CUSTOM_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    AudioClip& clip = ResolveBindingObjectOrRaise<AudioClip>(self);
    const int frames = AudioClipFrames(clip, data);
    if (frames > 0)
        clip.GetData(AudioArrayData(data), frames, offsetSamples);
}

void AudioClip_CUSTOM_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    AudioClip& clip = ResolveBindingObjectOrRaise<AudioClip>(self);
    const int frames = AudioClipFrames(clip, data);
    if (frames > 0)
        clip.SetData(AudioArrayData(data), frames, offsetSamples);
}

ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal()
{
    AudioClip* clip = NERIN_NEW(AudioClip, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(clip);
    return ObjectToScriptingObjectImpl(clip);
}

void AudioClip_CUSTOM_Init_Internal(ScriptingObjectPtr self, ICallString name, int lengthSamples, int channels, int frequency,
                                    unsigned char threeD, unsigned char stream)
{
    ResolveBindingObjectOrRaise<AudioClip>(self).CreateUserSound(name.AsUTF8(), lengthSamples, channels, frequency, threeD != 0, stream != 0);
}

// AudioListener

float AudioListener_Get_Custom_PropVolume()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 0.0F;
}

void AudioListener_Set_Custom_PropVolume(float volume)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}

bool AudioListener_Get_Custom_PropPause()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsPaused();
}

void AudioListener_Set_Custom_PropPause(unsigned char pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause != 0);
}

int AudioListener_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioListener>(self).GetUpdateMode();
}

void AudioListener_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int mode)
{
    ResolveBindingObjectOrRaise<AudioListener>(self).SetUpdateMode(mode);
}

// The whole output through the master group; without one the array stays untouched. The kit's result
// is not reported.
void AudioListener_CUSTOM_GetOutputDataHelper(ScriptingArrayPtr samples, int channel)
{
    AudioKitSystem* kit = AudioKit();
    AudioKitChannelGroup master;
    if (kit == nullptr || AudioArrayLength(samples) == 0 || kit->GetMasterChannelGroup(&master) != kAudioKitOk)
        return;
    kit->ChannelGroupGetWaveData(master, AudioArrayData(samples), AudioArrayLength(samples), channel);
}

void AudioListener_CUSTOM_GetSpectrumDataHelper(ScriptingArrayPtr samples, int channel, int window)
{
    AudioKitSystem* kit = AudioKit();
    AudioKitChannelGroup master;
    if (kit == nullptr || AudioArrayLength(samples) == 0 || kit->GetMasterChannelGroup(&master) != kAudioKitOk)
        return;
    kit->ChannelGroupGetSpectrum(master, AudioArrayData(samples), AudioArrayLength(samples), channel, window);
}

// Microphone: devices by name; without the audio manager there are none.

static int MicrophoneDevice(AudioManager& manager, ICallString deviceName)
{
    return manager.GetMicrophoneDeviceIDFromName(deviceName.AsUTF8());
}

ScriptingObjectPtr Microphone_CUSTOM_Start(ICallString deviceName, unsigned char loop, int lengthSec, int frequency)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    PPtr<AudioClip> clip = manager->StartRecord(MicrophoneDevice(*manager, deviceName), loop != 0, lengthSec, frequency);
    return ObjectToScriptingObjectImpl(static_cast<AudioClip*>(clip));
}

void Microphone_CUSTOM_End(ICallString deviceName)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(MicrophoneDevice(*manager, deviceName));
}

ScriptingArrayPtr Microphone_Get_Custom_PropDevices()
{
    AudioManager* manager = GetAudioManagerPtr();
    return StringVectorToMono(manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>());
}

bool Microphone_CUSTOM_IsRecording(ICallString deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsRecording(MicrophoneDevice(*manager, deviceName));
}

int Microphone_CUSTOM_GetPosition(ICallString deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? int(manager->GetRecordPosition(MicrophoneDevice(*manager, deviceName))) : 0;
}

void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFrequency, int* maxFrequency)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(MicrophoneDevice(*manager, deviceName), minFrequency, maxFrequency);
}

// AudioSource

float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPitch();
}

void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float pitch)
{
    if (std::isinf(pitch) || std::isnan(pitch))
    {
        const AudioSource* source = ResolveBindingObject<AudioSource>(self);
        WarningStringObject(std::isnan(pitch) ? "Attempt to set pitch to NaN value from script ignored!"
                                              : "Attempt to set pitch to infinite value from script ignored!",
                            source);
        return;
    }
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPitch(pitch);
}

float AudioSource_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetSecPosition();
}

void AudioSource_Set_Custom_PropTime(ScriptingObjectPtr self, float seconds)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSecPosition(seconds);
}

int AudioSource_Get_Custom_PropTimeSamples(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<AudioSource>(self).GetSamplePosition());
}

void AudioSource_Set_Custom_PropTimeSamples(ScriptingObjectPtr self, int samples)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSamplePosition(unsigned(samples));
}

ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<AudioSource>(self).GetAudioClip());
}

void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetAudioClip(ResolveBindingObject<AudioClip>(clip));
}

void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", &source);
    source.Play(delay != 0 ? -double(delay) / 44100.0 : 0.0);
}

void AudioSource_CUSTOM_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Play(delay < 0.0F ? 0.0 : -double(delay));
}

void AudioSource_CUSTOM_PlayScheduled(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Play(time < 0.0 ? 0.0 : time);
}

void AudioSource_CUSTOM_SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Stop(true);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Pause();
}

bool AudioSource_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).IsPlayingScripting();
}

void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioClip* audioClip = ResolveBindingObject<AudioClip>(clip);
    if (audioClip == nullptr)
        return;
    ResolveBindingObjectOrRaise<AudioSource>(self).PlayOneShot(*audioClip, volumeScale);
}

void AudioSource_CUSTOM_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (AudioArrayLength(samples) > 0)
        source.GetOutputData(AudioArrayData(samples), AudioArrayLength(samples), channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel, int window)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (AudioArrayLength(samples) > 0)
        source.GetSpectrumData(AudioArrayData(samples), AudioArrayLength(samples), channel, window);
}

// Removed properties: they log and read 0 without looking at the source.

float AudioSource_Get_Custom_PropMinVolume(ScriptingObjectPtr)
{
    RemovedSourceProperty("minVolume");
    return 0.0F;
}

void AudioSource_Set_Custom_PropMinVolume(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("minVolume");
}

float AudioSource_Get_Custom_PropMaxVolume(ScriptingObjectPtr)
{
    RemovedSourceProperty("maxVolume");
    return 0.0F;
}

void AudioSource_Set_Custom_PropMaxVolume(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("maxVolume");
}

float AudioSource_Get_Custom_PropRolloffFactor(ScriptingObjectPtr)
{
    RemovedSourceProperty("rolloffFactor");
    return 0.0F;
}

void AudioSource_Set_Custom_PropRolloffFactor(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("rolloffFactor");
}

// AudioEchoFilter: the delay is whole milliseconds.

float AudioEchoFilter_Get_Custom_PropDelay(ScriptingObjectPtr self)
{
    return float(ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDelay());
}

void AudioEchoFilter_Set_Custom_PropDelay(ScriptingObjectPtr self, float delay)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDelay(uint32_t(delay));
}

// AudioChorusFilter: there is no feedback parameter; the component is not looked at.

float AudioChorusFilter_Get_Custom_PropFeedback(ScriptingObjectPtr)
{
    return 0.0F;
}

void AudioChorusFilter_Set_Custom_PropFeedback(ScriptingObjectPtr, float)
{
}

// AudioReverbFilter: the preset loads its parameters.

int AudioReverbFilter_Get_Custom_PropReverbPreset(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbPreset();
}

void AudioReverbFilter_Set_Custom_PropReverbPreset(ScriptingObjectPtr self, int preset)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbPreset(preset);
}

// AudioSource: stored properties

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetVolume();
}

void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetVolume(value);
}

bool AudioSource_Get_Custom_PropLoop(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetLoop();
}

void AudioSource_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetLoop(value != 0);
}

bool AudioSource_Get_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetIgnoreListenerVolume();
}

void AudioSource_Set_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetIgnoreListenerVolume(value != 0);
}

bool AudioSource_Get_Custom_PropPlayOnAwake(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPlayOnAwake();
}

void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPlayOnAwake(value != 0);
}

bool AudioSource_Get_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetIgnoreListenerPause();
}

void AudioSource_Set_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetIgnoreListenerPause(value != 0);
}

int AudioSource_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetUpdateMode();
}

void AudioSource_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetUpdateMode(value);
}

float AudioSource_Get_Custom_PropPanLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPanLevel();
}

void AudioSource_Set_Custom_PropPanLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPanLevel(value);
}

bool AudioSource_Get_Custom_PropBypassEffects(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassEffects();
}

void AudioSource_Set_Custom_PropBypassEffects(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassEffects(value != 0);
}

bool AudioSource_Get_Custom_PropBypassListenerEffects(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassListenerEffects();
}

void AudioSource_Set_Custom_PropBypassListenerEffects(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassListenerEffects(value != 0);
}

bool AudioSource_Get_Custom_PropBypassReverbZones(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassReverbZones();
}

void AudioSource_Set_Custom_PropBypassReverbZones(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassReverbZones(value != 0);
}

float AudioSource_Get_Custom_PropDopplerLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetDopplerLevel();
}

void AudioSource_Set_Custom_PropDopplerLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetDopplerLevel(value);
}

float AudioSource_Get_Custom_PropSpread(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetSpread();
}

void AudioSource_Set_Custom_PropSpread(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSpread(value);
}

int AudioSource_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPriority();
}

void AudioSource_Set_Custom_PropPriority(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPriority(value);
}

bool AudioSource_Get_Custom_PropMute(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMute();
}

void AudioSource_Set_Custom_PropMute(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMute(value != 0);
}

float AudioSource_Get_Custom_PropMinDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMinDistance();
}

void AudioSource_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMinDistance(value);
}

float AudioSource_Get_Custom_PropMaxDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMaxDistance();
}

void AudioSource_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMaxDistance(value);
}

float AudioSource_Get_Custom_PropPan(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPan();
}

void AudioSource_Set_Custom_PropPan(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPan(value);
}

int AudioSource_Get_Custom_PropRolloffMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetRolloffMode();
}

void AudioSource_Set_Custom_PropRolloffMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetRolloffMode(value);
}

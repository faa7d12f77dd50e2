// BaseClass binding file: the classes of several small families share its one table: layer names, the
// audio classes, the player preferences, facts about the machine and the graphics device, the release of
// collected coroutine handles, script-defined assets, loading from the resources table, the profiler this
// player does not have, and a development hook.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/ExportGenerated/BaseClass.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Input/InputDeviceServices.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed class a System.Type names; raises the null-reference exception "(null)" for a null type.
MonoClass* ResourcesClassOfType(ScriptingSystemTypeObjectPtr type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    return GetScriptingManager().GetScriptingTypeRegistry().GetType(type);
}

// Resource paths are keyed in lower case (A to Z only).
std::string ResourcesLowerPath(ICallString path)
{
    std::string text = path.AsUTF8();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// What a resources-table entry gives for a type: the entry's object when its wrapper is of the type, else
// the game object's component of the type; null when the entry cannot be loaded or matches neither way.
ScriptingObjectPtr ResourcesEntryOfType(PPtr<Object> entry, MonoClass* klass, ScriptingSystemTypeObjectPtr type)
{
    const int instanceID = entry.GetInstanceID();
    Object* object = dynamic_instanceID_cast<Object*>(instanceID);
    if (object == nullptr)
        return nullptr;
    GetResourceManager().PreloadDependencies(instanceID);
    ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(object);
    if (wrapper != nullptr && klass != nullptr && mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return wrapper;
    if (object->IsDerivedFrom(ClassID(GameObject)))
        return ScriptingGetComponentOfType(*static_cast<Nerin::GameObject*>(object), type);
    return nullptr;
}

// The video memory is a float; 64 when the renderer did not report it (the capability record's default).
int SystemInfoGraphicsMemoryMB()
{
    return int(gGraphicsCaps.videoMemoryMB);
}

void ProfilerNotSupported()
{
    ErrorString("Profiler is not supported in this build");
}
} // namespace

// LayerMask

static ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    return CreateScriptingString(LayerToString(uint32_t(layer)).c_str());
}

static int LayerMask_CUSTOM_NameToLayer(ICallString name)
{
    return int(StringToLayer(name.AsUTF8()));
}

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

static int AudioSettings_Get_Custom_PropDriverCaps()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSpeakerModeCaps() : 0;
}

static int AudioSettings_Get_Custom_PropSpeakerMode()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetRequestedSpeakerMode() : 0;
}

static void AudioSettings_Set_Custom_PropSpeakerMode(int speakerMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSpeakerMode(speakerMode);
}

static double AudioSettings_Get_Custom_PropDspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

static int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputRate() : 0;
}

static void AudioSettings_Set_Custom_PropOutputSampleRate(int rate)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr || rate == manager->GetOutputRate())
        return;
    manager->CloseKit();
    if (manager->GetKitSystem()->SetSoftwareFormat(rate) != kAudioKitOk)
        ErrorString(Format("%dHz is an invalid output samplerate for this platform", rate));
    manager->ReloadKitSounds();
}

static void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers)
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

static void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    AudioKitSystem* system = AudioKit();
    if (system == nullptr)
        return;
    const int result = system->GetDSPBufferSize(reinterpret_cast<unsigned*>(bufferLength), numBuffers);
    if (result != kAudioKitOk)
        ErrorString(AudioKitErrorString(result));
}

// AudioClip

static float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetLengthSec();
}

static int AudioClip_Get_Custom_PropSamples(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<AudioClip>(self).GetSampleCount());
}

static int AudioClip_Get_Custom_PropChannels(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetChannelCount();
}

static int AudioClip_Get_Custom_PropFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).GetFrequency();
}

static bool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioClip>(self).ReadyToPlay();
}

// Whole frames of the array; a clip without channels copies nothing.
static int AudioClipFrames(const AudioClip& clip, ScriptingArrayPtr data)
{
    return clip.GetChannelCount() > 0 ? AudioArrayLength(data) / clip.GetChannelCount() : 0;
}

static void AudioClip_CUSTOM_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    AudioClip& clip = ResolveBindingObjectOrRaise<AudioClip>(self);
    const int frames = AudioClipFrames(clip, data);
    if (frames > 0)
        clip.GetData(AudioArrayData(data), frames, offsetSamples);
}

static void AudioClip_CUSTOM_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    AudioClip& clip = ResolveBindingObjectOrRaise<AudioClip>(self);
    const int frames = AudioClipFrames(clip, data);
    if (frames > 0)
        clip.SetData(AudioArrayData(data), frames, offsetSamples);
}

static ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal()
{
    AudioClip* clip = NERIN_NEW(AudioClip, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(clip);
    return ObjectToScriptingObjectImpl(clip);
}

static void AudioClip_CUSTOM_Init_Internal(ScriptingObjectPtr self, ICallString name, int lengthSamples, int channels, int frequency,
                                           unsigned char threeD, unsigned char stream)
{
    ResolveBindingObjectOrRaise<AudioClip>(self).CreateUserSound(name.AsUTF8(), lengthSamples, channels, frequency, threeD != 0, stream != 0);
}

// AudioListener

static float AudioListener_Get_Custom_PropVolume()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 0.0F;
}

static void AudioListener_Set_Custom_PropVolume(float volume)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}

static bool AudioListener_Get_Custom_PropPause()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsPaused();
}

static void AudioListener_Set_Custom_PropPause(unsigned char pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause != 0);
}

static int AudioListener_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioListener>(self).GetUpdateMode();
}

static void AudioListener_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int mode)
{
    ResolveBindingObjectOrRaise<AudioListener>(self).SetUpdateMode(mode);
}

// The whole output through the master group; without one the array stays untouched. The kit's result
// is not reported.
static void AudioListener_CUSTOM_GetOutputDataHelper(ScriptingArrayPtr samples, int channel)
{
    AudioKitSystem* kit = AudioKit();
    AudioKitChannelGroup master;
    if (kit == nullptr || AudioArrayLength(samples) == 0 || kit->GetMasterChannelGroup(&master) != kAudioKitOk)
        return;
    kit->ChannelGroupGetWaveData(master, AudioArrayData(samples), AudioArrayLength(samples), channel);
}

static void AudioListener_CUSTOM_GetSpectrumDataHelper(ScriptingArrayPtr samples, int channel, int window)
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

static ScriptingObjectPtr Microphone_CUSTOM_Start(ICallString deviceName, unsigned char loop, int lengthSec, int frequency)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    PPtr<AudioClip> clip = manager->StartRecord(MicrophoneDevice(*manager, deviceName), loop != 0, lengthSec, frequency);
    return ObjectToScriptingObjectImpl(static_cast<AudioClip*>(clip));
}

static void Microphone_CUSTOM_End(ICallString deviceName)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(MicrophoneDevice(*manager, deviceName));
}

static ScriptingArrayPtr Microphone_Get_Custom_PropDevices()
{
    AudioManager* manager = GetAudioManagerPtr();
    return StringVectorToMono(manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>());
}

static bool Microphone_CUSTOM_IsRecording(ICallString deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsRecording(MicrophoneDevice(*manager, deviceName));
}

static int Microphone_CUSTOM_GetPosition(ICallString deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? int(manager->GetRecordPosition(MicrophoneDevice(*manager, deviceName))) : 0;
}

static void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFrequency, int* maxFrequency)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(MicrophoneDevice(*manager, deviceName), minFrequency, maxFrequency);
}

// AudioSource

static float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPitch();
}

static void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float pitch)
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

static float AudioSource_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetSecPosition();
}

static void AudioSource_Set_Custom_PropTime(ScriptingObjectPtr self, float seconds)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSecPosition(seconds);
}

static int AudioSource_Get_Custom_PropTimeSamples(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<AudioSource>(self).GetSamplePosition());
}

static void AudioSource_Set_Custom_PropTimeSamples(ScriptingObjectPtr self, int samples)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSamplePosition(unsigned(samples));
}

static ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<AudioSource>(self).GetAudioClip());
}

static void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetAudioClip(ResolveBindingObject<AudioClip>(clip));
}

static void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", &source);
    source.Play(delay != 0 ? -double(delay) / 44100.0 : 0.0);
}

static void AudioSource_CUSTOM_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Play(delay < 0.0F ? 0.0 : -double(delay));
}

static void AudioSource_CUSTOM_PlayScheduled(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Play(time < 0.0 ? 0.0 : time);
}

static void AudioSource_CUSTOM_SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetScheduledStartTime(time);
}

static void AudioSource_CUSTOM_SetScheduledEndTime(ScriptingObjectPtr self, double time)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetScheduledEndTime(time);
}

static void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Stop(true);
}

static void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).Pause();
}

static bool AudioSource_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).IsPlayingScripting();
}

static void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioClip* audioClip = ResolveBindingObject<AudioClip>(clip);
    if (audioClip == nullptr)
        return;
    ResolveBindingObjectOrRaise<AudioSource>(self).PlayOneShot(*audioClip, volumeScale);
}

static void AudioSource_CUSTOM_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (AudioArrayLength(samples) > 0)
        source.GetOutputData(AudioArrayData(samples), AudioArrayLength(samples), channel);
}

static void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel, int window)
{
    AudioSource& source = ResolveBindingObjectOrRaise<AudioSource>(self);
    if (AudioArrayLength(samples) > 0)
        source.GetSpectrumData(AudioArrayData(samples), AudioArrayLength(samples), channel, window);
}

// Removed properties: they log and read 0 without looking at the source.

static float AudioSource_Get_Custom_PropMinVolume(ScriptingObjectPtr)
{
    RemovedSourceProperty("minVolume");
    return 0.0F;
}

static void AudioSource_Set_Custom_PropMinVolume(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("minVolume");
}

static float AudioSource_Get_Custom_PropMaxVolume(ScriptingObjectPtr)
{
    RemovedSourceProperty("maxVolume");
    return 0.0F;
}

static void AudioSource_Set_Custom_PropMaxVolume(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("maxVolume");
}

static float AudioSource_Get_Custom_PropRolloffFactor(ScriptingObjectPtr)
{
    RemovedSourceProperty("rolloffFactor");
    return 0.0F;
}

static void AudioSource_Set_Custom_PropRolloffFactor(ScriptingObjectPtr, float)
{
    RemovedSourceProperty("rolloffFactor");
}

// AudioEchoFilter: the delay is whole milliseconds.

static float AudioEchoFilter_Get_Custom_PropDelay(ScriptingObjectPtr self)
{
    return float(ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDelay());
}

static void AudioEchoFilter_Set_Custom_PropDelay(ScriptingObjectPtr self, float delay)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDelay(uint32_t(delay));
}

// AudioChorusFilter: there is no feedback parameter; the component is not looked at.

static float AudioChorusFilter_Get_Custom_PropFeedback(ScriptingObjectPtr)
{
    return 0.0F;
}

static void AudioChorusFilter_Set_Custom_PropFeedback(ScriptingObjectPtr, float)
{
}

// AudioReverbFilter: the preset loads its parameters.

static int AudioReverbFilter_Get_Custom_PropReverbPreset(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbPreset();
}

static void AudioReverbFilter_Set_Custom_PropReverbPreset(ScriptingObjectPtr self, int preset)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbPreset(preset);
}

// AudioSource: stored properties

static float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetVolume();
}

static void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetVolume(value);
}

static bool AudioSource_Get_Custom_PropLoop(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetLoop();
}

static void AudioSource_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetLoop(value != 0);
}

static bool AudioSource_Get_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetIgnoreListenerVolume();
}

static void AudioSource_Set_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetIgnoreListenerVolume(value != 0);
}

static bool AudioSource_Get_Custom_PropPlayOnAwake(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPlayOnAwake();
}

static void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPlayOnAwake(value != 0);
}

static bool AudioSource_Get_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetIgnoreListenerPause();
}

static void AudioSource_Set_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetIgnoreListenerPause(value != 0);
}

static int AudioSource_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetUpdateMode();
}

static void AudioSource_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetUpdateMode(value);
}

static float AudioSource_Get_Custom_PropPanLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPanLevel();
}

static void AudioSource_Set_Custom_PropPanLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPanLevel(value);
}

static bool AudioSource_Get_Custom_PropBypassEffects(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassEffects();
}

static void AudioSource_Set_Custom_PropBypassEffects(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassEffects(value != 0);
}

static bool AudioSource_Get_Custom_PropBypassListenerEffects(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassListenerEffects();
}

static void AudioSource_Set_Custom_PropBypassListenerEffects(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassListenerEffects(value != 0);
}

static bool AudioSource_Get_Custom_PropBypassReverbZones(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetBypassReverbZones();
}

static void AudioSource_Set_Custom_PropBypassReverbZones(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetBypassReverbZones(value != 0);
}

static float AudioSource_Get_Custom_PropDopplerLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetDopplerLevel();
}

static void AudioSource_Set_Custom_PropDopplerLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetDopplerLevel(value);
}

static float AudioSource_Get_Custom_PropSpread(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetSpread();
}

static void AudioSource_Set_Custom_PropSpread(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetSpread(value);
}

static int AudioSource_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPriority();
}

static void AudioSource_Set_Custom_PropPriority(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPriority(value);
}

static bool AudioSource_Get_Custom_PropMute(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMute();
}

static void AudioSource_Set_Custom_PropMute(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMute(value != 0);
}

static float AudioSource_Get_Custom_PropMinDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMinDistance();
}

static void AudioSource_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMinDistance(value);
}

static float AudioSource_Get_Custom_PropMaxDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetMaxDistance();
}

static void AudioSource_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetMaxDistance(value);
}

static float AudioSource_Get_Custom_PropPan(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetPan();
}

static void AudioSource_Set_Custom_PropPan(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetPan(value);
}

static int AudioSource_Get_Custom_PropRolloffMode(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioSource>(self).GetRolloffMode();
}

static void AudioSource_Set_Custom_PropRolloffMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioSource>(self).SetRolloffMode(value);
}

// AudioReverbZone

static float AudioReverbZone_Get_Custom_PropMinDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetMinDistance();
}

static void AudioReverbZone_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetMinDistance(value);
}

static float AudioReverbZone_Get_Custom_PropMaxDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetMaxDistance();
}

static void AudioReverbZone_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetMaxDistance(value);
}

static int AudioReverbZone_Get_Custom_PropReverbPreset(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverbPreset();
}

static void AudioReverbZone_Set_Custom_PropReverbPreset(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverbPreset(value);
}

static int AudioReverbZone_Get_Custom_PropRoom(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoom();
}

static void AudioReverbZone_Set_Custom_PropRoom(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoom(value);
}

static int AudioReverbZone_Get_Custom_PropRoomHF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomHF();
}

static void AudioReverbZone_Set_Custom_PropRoomHF(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomHF(value);
}

static int AudioReverbZone_Get_Custom_PropRoomLF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomLF();
}

static void AudioReverbZone_Set_Custom_PropRoomLF(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomLF(value);
}

static float AudioReverbZone_Get_Custom_PropDecayTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDecayTime();
}

static void AudioReverbZone_Set_Custom_PropDecayTime(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDecayTime(value);
}

static float AudioReverbZone_Get_Custom_PropDecayHFRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDecayHFRatio();
}

static void AudioReverbZone_Set_Custom_PropDecayHFRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDecayHFRatio(value);
}

static int AudioReverbZone_Get_Custom_PropReflections(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReflections();
}

static void AudioReverbZone_Set_Custom_PropReflections(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReflections(value);
}

static float AudioReverbZone_Get_Custom_PropReflectionsDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReflectionsDelay();
}

static void AudioReverbZone_Set_Custom_PropReflectionsDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReflectionsDelay(value);
}

static int AudioReverbZone_Get_Custom_PropReverb(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverb();
}

static void AudioReverbZone_Set_Custom_PropReverb(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverb(value);
}

static float AudioReverbZone_Get_Custom_PropReverbDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverbDelay();
}

static void AudioReverbZone_Set_Custom_PropReverbDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverbDelay(value);
}

static float AudioReverbZone_Get_Custom_PropHFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetHFReference();
}

static void AudioReverbZone_Set_Custom_PropHFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetHFReference(value);
}

static float AudioReverbZone_Get_Custom_PropLFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetLFReference();
}

static void AudioReverbZone_Set_Custom_PropLFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetLFReference(value);
}

static float AudioReverbZone_Get_Custom_PropRoomRolloffFactor(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomRolloffFactor();
}

static void AudioReverbZone_Set_Custom_PropRoomRolloffFactor(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomRolloffFactor(value);
}

static float AudioReverbZone_Get_Custom_PropDiffusion(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDiffusion();
}

static void AudioReverbZone_Set_Custom_PropDiffusion(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDiffusion(value);
}

static float AudioReverbZone_Get_Custom_PropDensity(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDensity();
}

static void AudioReverbZone_Set_Custom_PropDensity(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDensity(value);
}

// Filters: stored parameters, no clamping

static float AudioLowPassFilter_Get_Custom_PropCutoffFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).GetCutoffFrequency();
}

static void AudioLowPassFilter_Set_Custom_PropCutoffFrequency(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).SetCutoffFrequency(value);
}

static float AudioLowPassFilter_Get_Custom_PropLowpassResonaceQ(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).GetLowpassResonanceQ();
}

static void AudioLowPassFilter_Set_Custom_PropLowpassResonaceQ(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).SetLowpassResonanceQ(value);
}

static float AudioHighPassFilter_Get_Custom_PropCutoffFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).GetCutoffFrequency();
}

static void AudioHighPassFilter_Set_Custom_PropCutoffFrequency(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).SetCutoffFrequency(value);
}

static float AudioHighPassFilter_Get_Custom_PropHighpassResonaceQ(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).GetHighpassResonanceQ();
}

static void AudioHighPassFilter_Set_Custom_PropHighpassResonaceQ(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).SetHighpassResonanceQ(value);
}

static float AudioDistortionFilter_Get_Custom_PropDistortionLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioDistortionFilter>(self).GetDistortionLevel();
}

static void AudioDistortionFilter_Set_Custom_PropDistortionLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioDistortionFilter>(self).SetDistortionLevel(value);
}

static float AudioEchoFilter_Get_Custom_PropDecayRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDecayRatio();
}

static void AudioEchoFilter_Set_Custom_PropDecayRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDecayRatio(value);
}

static float AudioEchoFilter_Get_Custom_PropDryMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDryMix();
}

static void AudioEchoFilter_Set_Custom_PropDryMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDryMix(value);
}

static float AudioEchoFilter_Get_Custom_PropWetMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetWetMix();
}

static void AudioEchoFilter_Set_Custom_PropWetMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetWetMix(value);
}

static float AudioChorusFilter_Get_Custom_PropDryMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDryMix();
}

static void AudioChorusFilter_Set_Custom_PropDryMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDryMix(value);
}

static float AudioChorusFilter_Get_Custom_PropWetMix1(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix1();
}

static void AudioChorusFilter_Set_Custom_PropWetMix1(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix1(value);
}

static float AudioChorusFilter_Get_Custom_PropWetMix2(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix2();
}

static void AudioChorusFilter_Set_Custom_PropWetMix2(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix2(value);
}

static float AudioChorusFilter_Get_Custom_PropWetMix3(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix3();
}

static void AudioChorusFilter_Set_Custom_PropWetMix3(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix3(value);
}

static float AudioChorusFilter_Get_Custom_PropDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDelay();
}

static void AudioChorusFilter_Set_Custom_PropDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDelay(value);
}

static float AudioChorusFilter_Get_Custom_PropRate(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetRate();
}

static void AudioChorusFilter_Set_Custom_PropRate(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetRate(value);
}

static float AudioChorusFilter_Get_Custom_PropDepth(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDepth();
}

static void AudioChorusFilter_Set_Custom_PropDepth(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDepth(value);
}

static float AudioReverbFilter_Get_Custom_PropDryLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDryLevel();
}

static void AudioReverbFilter_Set_Custom_PropDryLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDryLevel(value);
}

static float AudioReverbFilter_Get_Custom_PropRoom(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoom();
}

static void AudioReverbFilter_Set_Custom_PropRoom(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoom(value);
}

static float AudioReverbFilter_Get_Custom_PropRoomHF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomHF();
}

static void AudioReverbFilter_Set_Custom_PropRoomHF(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomHF(value);
}

static float AudioReverbFilter_Get_Custom_PropRoomRolloff(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomRolloff();
}

static void AudioReverbFilter_Set_Custom_PropRoomRolloff(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomRolloff(value);
}

static float AudioReverbFilter_Get_Custom_PropDecayTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDecayTime();
}

static void AudioReverbFilter_Set_Custom_PropDecayTime(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDecayTime(value);
}

static float AudioReverbFilter_Get_Custom_PropDecayHFRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDecayHFRatio();
}

static void AudioReverbFilter_Set_Custom_PropDecayHFRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDecayHFRatio(value);
}

static float AudioReverbFilter_Get_Custom_PropReflectionsLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReflectionsLevel();
}

static void AudioReverbFilter_Set_Custom_PropReflectionsLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReflectionsLevel(value);
}

static float AudioReverbFilter_Get_Custom_PropReflectionsDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReflectionsDelay();
}

static void AudioReverbFilter_Set_Custom_PropReflectionsDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReflectionsDelay(value);
}

static float AudioReverbFilter_Get_Custom_PropReverbLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbLevel();
}

static void AudioReverbFilter_Set_Custom_PropReverbLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbLevel(value);
}

static float AudioReverbFilter_Get_Custom_PropReverbDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbDelay();
}

static void AudioReverbFilter_Set_Custom_PropReverbDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbDelay(value);
}

static float AudioReverbFilter_Get_Custom_PropDiffusion(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDiffusion();
}

static void AudioReverbFilter_Set_Custom_PropDiffusion(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDiffusion(value);
}

static float AudioReverbFilter_Get_Custom_PropDensity(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDensity();
}

static void AudioReverbFilter_Set_Custom_PropDensity(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDensity(value);
}

static float AudioReverbFilter_Get_Custom_PropHfReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetHFReference();
}

static void AudioReverbFilter_Set_Custom_PropHfReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetHFReference(value);
}

static float AudioReverbFilter_Get_Custom_PropRoomLF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomLF();
}

static void AudioReverbFilter_Set_Custom_PropRoomLF(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomLF(value);
}

static float AudioReverbFilter_Get_Custom_PropLFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetLFReference();
}

static void AudioReverbFilter_Set_Custom_PropLFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetLFReference(value);
}

// PlayerPrefs

static bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    return PlayerPrefs::SetInt(key.AsUTF8(), value);
}

static bool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    return PlayerPrefs::SetFloat(key.AsUTF8(), value);
}

static bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(key.AsUTF8(), value.AsUTF8());
}

static int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefs::GetInt(key.AsUTF8(), defaultValue);
}

static float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    return PlayerPrefs::GetFloat(key.AsUTF8(), defaultValue);
}

static ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    return CreateScriptingString(PlayerPrefs::GetString(key.AsUTF8(), defaultValue.AsUTF8()).c_str());
}

static bool PlayerPrefs_CUSTOM_HasKey(ICallString key)
{
    return PlayerPrefs::HasKey(key.AsUTF8());
}

static void PlayerPrefs_CUSTOM_DeleteKey(ICallString key)
{
    PlayerPrefs::DeleteKey(key.AsUTF8());
}

static void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

static void PlayerPrefs_CUSTOM_Save()
{
    PlayerPrefs::Sync();
}

// SystemInfo

static ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    return CreateScriptingString(systeminfo::GetOperatingSystem().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    return CreateScriptingString(systeminfo::GetProcessorType().c_str());
}

static int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

static int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

static int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    return SystemInfoGraphicsMemoryMB();
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return CreateScriptingString(gGraphicsCaps.rendererString.c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CreateScriptingString(gGraphicsCaps.vendorString.c_str());
}

static int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    return gGraphicsCaps.rendererID;
}

static int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    return gGraphicsCaps.vendorID;
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return CreateScriptingString(gGraphicsCaps.versionString.c_str());
}

static int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return gGraphicsCaps.shaderLevel;
}

static int SystemInfo_Get_Custom_PropGraphicsPixelFillrate()
{
    return GetGraphicsPixelFillrate(gGraphicsCaps.vendorID, gGraphicsCaps.rendererID);
}

static bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasFragmentPrograms &&
           gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth];
}

static bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

static bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotRenderTextureSupport > kNPOTNone;
}

static bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    return gGraphicsCaps.has3DTextures;
}

static bool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    return gGraphicsCaps.hasComputeShaders;
}

static bool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    return gGraphicsCaps.hasInstancing;
}

static int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}

static int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return gGraphicsCaps.hasRenderTargetStencil ? 1 : 0;
}

static bool SystemInfo_Get_Custom_PropSupportsVertexPrograms()
{
    return gGraphicsCaps.hasVertexPrograms;
}

static bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    return RenderTexture::IsEnabled() && format >= 0 && format < kRTFormatCount &&
           gGraphicsCaps.supportsRenderTextureFormat[format];
}

static int SystemInfo_Get_Custom_PropNpotSupport()
{
    return gGraphicsCaps.npotSupport;
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return CreateScriptingString(systeminfo::GetDeviceUniqueIdentifier().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    return CreateScriptingString(systeminfo::GetDeviceName().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    return CreateScriptingString(systeminfo::GetDeviceModel().c_str());
}

static bool SystemInfo_Get_Custom_PropSupportsAccelerometer()
{
    return false;
}

static bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    return IsGyroAvailable();
}

static bool SystemInfo_Get_Custom_PropSupportsLocationService()
{
    return false;
}

static bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    return false;
}

static int SystemInfo_Get_Custom_PropDeviceType()
{
    enum { kDeviceTypeDesktop = 3 };
    return kDeviceTypeDesktop;
}

static int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    return gGraphicsCaps.maxTextureSize;
}

// Coroutine

// The handle's finalizer, on the runtime's finalizer thread: the record is queued for the main thread.
static void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseCoroutineHandle(self);
}

// ScriptableObject

static void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // The engine binds the instances it makes (on the loading thread too) before their constructor runs.
    if (self != nullptr && GetInstanceIDFromScriptingWrapper(self) == 0 && !CurrentThreadIsMainThread())
        RaiseBindingCalledOffMainThread("NerinEngine.ScriptableObject::Internal_CreateScriptableObject");
    CreateEngineScriptableObject(self);
}

// The player keeps no dirty state; the object must exist all the same.
static void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<Object>(self);
}

static ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return CreateScriptableObject(className.AsUTF8().c_str());
}

static ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    return CreateScriptableObjectWithType(type);
}

// Resources

static ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindAnything);
}

static ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingSystemTypeObjectPtr type)
{
    MonoClass* klass = ResourcesClassOfType(type);
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(NerinStr(ResourcesLowerPath(path).c_str()));
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
        if (ScriptingObjectPtr found = ResourcesEntryOfType(it->second, klass, type))
            return found;
    return nullptr;
}

static ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingSystemTypeObjectPtr type)
{
    MonoClass* klass = ResourcesClassOfType(type);
    const std::string folder = ResourcesLowerPath(path);
    std::vector<ScriptingObjectPtr> found;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        const ResourceManager::Range all = resources->GetAll();
        for (ResourceManager::Container::const_iterator it = all.first; it != all.second; ++it)
            if (StartsWithPath(std::string(it->first.c_str()), folder))
                if (ScriptingObjectPtr object = ResourcesEntryOfType(it->second, klass, type))
                    found.push_back(object);
    }
    MonoArray* array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().engineObject, int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(array, i, found[i]);
    return array;
}

static ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ICallString path)
{
    MonoClass* klass = ResourcesClassOfType(type);
    if (path.Length() == 0)
        RaiseArgumentException("Invalid path");
    if (klass == nullptr)
        return nullptr;
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    if (classID < 0)
        return nullptr;
    Object* resource = GetBuiltinResourceManager().GetResource(classID, path.AsUTF8());
    ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(resource);
    if (wrapper == nullptr || !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return wrapper;
}

static ScriptingObjectPtr Resources_CUSTOM_LoadAssetAtPath(ICallString, ScriptingSystemTypeObjectPtr)
{
    return nullptr;
}

// Unloads an asset from memory; it loads again from its file when it is next used. Objects that live in
// no file are left alone: unloading one would lose it.
static void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    Object* object = ResolveBindingObject<Object>(asset);
    if (object != nullptr && object->IsPersistent())
        UnloadObject(object);
}

static ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateScriptingAsyncOperation(UnloadUnusedAssetsOperation::UnloadUnusedAssets());
}

// Profiler: not in this player, except the memory manager's totals.

static bool Profiler_Get_Custom_PropSupported()
{
    return false;
}

static ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    return nullptr;
}

static void Profiler_Set_Custom_PropLogFile(ICallString)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnableBinaryLog()
{
    return false;
}

static void Profiler_Set_Custom_PropEnableBinaryLog(unsigned char)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnabled()
{
    return false;
}

static void Profiler_Set_Custom_PropEnabled(unsigned char)
{
    ProfilerNotSupported();
}

static void Profiler_CUSTOM_AddFramesFromFile(ICallString)
{
}

static void Profiler_CUSTOM_BeginSample(ICallString, ScriptingObjectPtr)
{
}

static void Profiler_CUSTOM_BeginSampleOnly(ICallString)
{
}

static void Profiler_CUSTOM_EndSample()
{
}

static unsigned Profiler_Get_Custom_PropUsedHeapSize()
{
    return 0;
}

static int Profiler_CUSTOM_GetRuntimeMemorySize(ScriptingObjectPtr)
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoHeapSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoUsedSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    return unsigned(GetMemoryManager().GetTotalAllocatedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalUnusedReservedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalReservedMemory());
}

// Reproduction

static void Reproduction_CUSTOM_CaptureScreenshot()
{
    RaiseMonoException("This method only works with internal development builds.");
}

NERIN_BINDING_FILE(BaseClass)

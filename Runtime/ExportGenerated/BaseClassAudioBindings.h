#pragma once
// Audio settings (AudioSettings), clips (AudioClip), the listener (AudioListener), the microphone
// (Microphone) and audio sources (AudioSource): entries of the BaseClass binding file, defined in
// BaseClassAudioBindings.cpp. Every member reaches the audio manager, which exists once "mainData" is
// loaded; before that the settings read 0 and change nothing.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

int AudioSettings_Get_Custom_PropDriverCaps();
int AudioSettings_Get_Custom_PropSpeakerMode();
void AudioSettings_Set_Custom_PropSpeakerMode(int speakerMode);
double AudioSettings_Get_Custom_PropDspTime();
int AudioSettings_Get_Custom_PropOutputSampleRate();
void AudioSettings_Set_Custom_PropOutputSampleRate(int rate);
void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers);
void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers);
float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self);
int AudioClip_Get_Custom_PropSamples(ScriptingObjectPtr self);
int AudioClip_Get_Custom_PropChannels(ScriptingObjectPtr self);
int AudioClip_Get_Custom_PropFrequency(ScriptingObjectPtr self);
bool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self);
void AudioClip_CUSTOM_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples);
void AudioClip_CUSTOM_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples);
ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal();
void AudioClip_CUSTOM_Init_Internal(ScriptingObjectPtr self, ICallString name, int lengthSamples, int channels, int frequency,
                                    unsigned char threeD, unsigned char stream);
float AudioListener_Get_Custom_PropVolume();
void AudioListener_Set_Custom_PropVolume(float volume);
bool AudioListener_Get_Custom_PropPause();
void AudioListener_Set_Custom_PropPause(unsigned char pause);
int AudioListener_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self);
void AudioListener_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int mode);
void AudioListener_CUSTOM_GetOutputDataHelper(ScriptingArrayPtr samples, int channel);
void AudioListener_CUSTOM_GetSpectrumDataHelper(ScriptingArrayPtr samples, int channel, int window);
ScriptingObjectPtr Microphone_CUSTOM_Start(ICallString deviceName, unsigned char loop, int lengthSec, int frequency);
void Microphone_CUSTOM_End(ICallString deviceName);
ScriptingArrayPtr Microphone_Get_Custom_PropDevices();
bool Microphone_CUSTOM_IsRecording(ICallString deviceName);
int Microphone_CUSTOM_GetPosition(ICallString deviceName);
void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFrequency, int* maxFrequency);
float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float pitch);
float AudioSource_Get_Custom_PropTime(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropTime(ScriptingObjectPtr self, float seconds);
int AudioSource_Get_Custom_PropTimeSamples(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropTimeSamples(ScriptingObjectPtr self, int samples);
ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip);
void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay);
void AudioSource_CUSTOM_PlayDelayed(ScriptingObjectPtr self, float delay);
void AudioSource_CUSTOM_PlayScheduled(ScriptingObjectPtr self, double time);
void AudioSource_CUSTOM_SetScheduledStartTime(ScriptingObjectPtr self, double time);
void AudioSource_CUSTOM_SetScheduledEndTime(ScriptingObjectPtr self, double time);
void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self);
void AudioSource_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self);
bool AudioSource_Get_Custom_PropIsPlaying(ScriptingObjectPtr self);
void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale);
void AudioSource_CUSTOM_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel);
void AudioSource_CUSTOM_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int channel, int window);
float AudioSource_Get_Custom_PropMinVolume(ScriptingObjectPtr);
void AudioSource_Set_Custom_PropMinVolume(ScriptingObjectPtr, float);
float AudioSource_Get_Custom_PropMaxVolume(ScriptingObjectPtr);
void AudioSource_Set_Custom_PropMaxVolume(ScriptingObjectPtr, float);
float AudioSource_Get_Custom_PropRolloffFactor(ScriptingObjectPtr);
void AudioSource_Set_Custom_PropRolloffFactor(ScriptingObjectPtr, float);
float AudioEchoFilter_Get_Custom_PropDelay(ScriptingObjectPtr self);
void AudioEchoFilter_Set_Custom_PropDelay(ScriptingObjectPtr self, float delay);
float AudioChorusFilter_Get_Custom_PropFeedback(ScriptingObjectPtr);
void AudioChorusFilter_Set_Custom_PropFeedback(ScriptingObjectPtr, float);
int AudioReverbFilter_Get_Custom_PropReverbPreset(ScriptingObjectPtr self);
void AudioReverbFilter_Set_Custom_PropReverbPreset(ScriptingObjectPtr self, int preset);
float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value);
bool AudioSource_Get_Custom_PropLoop(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value);
bool AudioSource_Get_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropIgnoreListenerVolume(ScriptingObjectPtr self, unsigned char value);
bool AudioSource_Get_Custom_PropPlayOnAwake(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, unsigned char value);
bool AudioSource_Get_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropIgnoreListenerPause(ScriptingObjectPtr self, unsigned char value);
int AudioSource_Get_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropVelocityUpdateMode(ScriptingObjectPtr self, int value);
float AudioSource_Get_Custom_PropPanLevel(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropPanLevel(ScriptingObjectPtr self, float value);
bool AudioSource_Get_Custom_PropBypassEffects(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropBypassEffects(ScriptingObjectPtr self, unsigned char value);
bool AudioSource_Get_Custom_PropBypassListenerEffects(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropBypassListenerEffects(ScriptingObjectPtr self, unsigned char value);
bool AudioSource_Get_Custom_PropBypassReverbZones(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropBypassReverbZones(ScriptingObjectPtr self, unsigned char value);
float AudioSource_Get_Custom_PropDopplerLevel(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropDopplerLevel(ScriptingObjectPtr self, float value);
float AudioSource_Get_Custom_PropSpread(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropSpread(ScriptingObjectPtr self, float value);
int AudioSource_Get_Custom_PropPriority(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropPriority(ScriptingObjectPtr self, int value);
bool AudioSource_Get_Custom_PropMute(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropMute(ScriptingObjectPtr self, unsigned char value);
float AudioSource_Get_Custom_PropMinDistance(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value);
float AudioSource_Get_Custom_PropMaxDistance(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value);
float AudioSource_Get_Custom_PropPan(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropPan(ScriptingObjectPtr self, float value);
int AudioSource_Get_Custom_PropRolloffMode(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropRolloffMode(ScriptingObjectPtr self, int value);

// The reverb zone and audio filter members of the BaseClass binding file (declared in
// BaseClassAudioFilterBindings.h, registered by the BaseClass table).

#include "Runtime/ExportGenerated/BaseClassAudioFilterBindings.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"

// AudioReverbZone

float AudioReverbZone_Get_Custom_PropMinDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetMinDistance();
}

void AudioReverbZone_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetMinDistance(value);
}

float AudioReverbZone_Get_Custom_PropMaxDistance(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetMaxDistance();
}

void AudioReverbZone_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetMaxDistance(value);
}

int AudioReverbZone_Get_Custom_PropReverbPreset(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverbPreset();
}

void AudioReverbZone_Set_Custom_PropReverbPreset(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverbPreset(value);
}

int AudioReverbZone_Get_Custom_PropRoom(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoom();
}

void AudioReverbZone_Set_Custom_PropRoom(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoom(value);
}

int AudioReverbZone_Get_Custom_PropRoomHF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomHF();
}

void AudioReverbZone_Set_Custom_PropRoomHF(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomHF(value);
}

int AudioReverbZone_Get_Custom_PropRoomLF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomLF();
}

void AudioReverbZone_Set_Custom_PropRoomLF(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomLF(value);
}

float AudioReverbZone_Get_Custom_PropDecayTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDecayTime();
}

void AudioReverbZone_Set_Custom_PropDecayTime(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDecayTime(value);
}

float AudioReverbZone_Get_Custom_PropDecayHFRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDecayHFRatio();
}

void AudioReverbZone_Set_Custom_PropDecayHFRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDecayHFRatio(value);
}

int AudioReverbZone_Get_Custom_PropReflections(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReflections();
}

void AudioReverbZone_Set_Custom_PropReflections(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReflections(value);
}

float AudioReverbZone_Get_Custom_PropReflectionsDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReflectionsDelay();
}

void AudioReverbZone_Set_Custom_PropReflectionsDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReflectionsDelay(value);
}

int AudioReverbZone_Get_Custom_PropReverb(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverb();
}

void AudioReverbZone_Set_Custom_PropReverb(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverb(value);
}

float AudioReverbZone_Get_Custom_PropReverbDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetReverbDelay();
}

void AudioReverbZone_Set_Custom_PropReverbDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetReverbDelay(value);
}

float AudioReverbZone_Get_Custom_PropHFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetHFReference();
}

void AudioReverbZone_Set_Custom_PropHFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetHFReference(value);
}

float AudioReverbZone_Get_Custom_PropLFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetLFReference();
}

void AudioReverbZone_Set_Custom_PropLFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetLFReference(value);
}

float AudioReverbZone_Get_Custom_PropRoomRolloffFactor(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetRoomRolloffFactor();
}

void AudioReverbZone_Set_Custom_PropRoomRolloffFactor(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetRoomRolloffFactor(value);
}

float AudioReverbZone_Get_Custom_PropDiffusion(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDiffusion();
}

void AudioReverbZone_Set_Custom_PropDiffusion(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDiffusion(value);
}

float AudioReverbZone_Get_Custom_PropDensity(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbZone>(self).GetDensity();
}

void AudioReverbZone_Set_Custom_PropDensity(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbZone>(self).SetDensity(value);
}

// Filters: stored parameters, no clamping

float AudioLowPassFilter_Get_Custom_PropCutoffFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).GetCutoffFrequency();
}

void AudioLowPassFilter_Set_Custom_PropCutoffFrequency(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).SetCutoffFrequency(value);
}

float AudioLowPassFilter_Get_Custom_PropLowpassResonaceQ(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).GetLowpassResonanceQ();
}

void AudioLowPassFilter_Set_Custom_PropLowpassResonaceQ(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioLowPassFilter>(self).SetLowpassResonanceQ(value);
}

float AudioHighPassFilter_Get_Custom_PropCutoffFrequency(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).GetCutoffFrequency();
}

void AudioHighPassFilter_Set_Custom_PropCutoffFrequency(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).SetCutoffFrequency(value);
}

float AudioHighPassFilter_Get_Custom_PropHighpassResonaceQ(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).GetHighpassResonanceQ();
}

void AudioHighPassFilter_Set_Custom_PropHighpassResonaceQ(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioHighPassFilter>(self).SetHighpassResonanceQ(value);
}

float AudioDistortionFilter_Get_Custom_PropDistortionLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioDistortionFilter>(self).GetDistortionLevel();
}

void AudioDistortionFilter_Set_Custom_PropDistortionLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioDistortionFilter>(self).SetDistortionLevel(value);
}

float AudioEchoFilter_Get_Custom_PropDecayRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDecayRatio();
}

void AudioEchoFilter_Set_Custom_PropDecayRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDecayRatio(value);
}

float AudioEchoFilter_Get_Custom_PropDryMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetDryMix();
}

void AudioEchoFilter_Set_Custom_PropDryMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetDryMix(value);
}

float AudioEchoFilter_Get_Custom_PropWetMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioEchoFilter>(self).GetWetMix();
}

void AudioEchoFilter_Set_Custom_PropWetMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioEchoFilter>(self).SetWetMix(value);
}

float AudioChorusFilter_Get_Custom_PropDryMix(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDryMix();
}

void AudioChorusFilter_Set_Custom_PropDryMix(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDryMix(value);
}

float AudioChorusFilter_Get_Custom_PropWetMix1(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix1();
}

void AudioChorusFilter_Set_Custom_PropWetMix1(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix1(value);
}

float AudioChorusFilter_Get_Custom_PropWetMix2(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix2();
}

void AudioChorusFilter_Set_Custom_PropWetMix2(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix2(value);
}

float AudioChorusFilter_Get_Custom_PropWetMix3(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetWetMix3();
}

void AudioChorusFilter_Set_Custom_PropWetMix3(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetWetMix3(value);
}

float AudioChorusFilter_Get_Custom_PropDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDelay();
}

void AudioChorusFilter_Set_Custom_PropDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDelay(value);
}

float AudioChorusFilter_Get_Custom_PropRate(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetRate();
}

void AudioChorusFilter_Set_Custom_PropRate(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetRate(value);
}

float AudioChorusFilter_Get_Custom_PropDepth(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioChorusFilter>(self).GetDepth();
}

void AudioChorusFilter_Set_Custom_PropDepth(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioChorusFilter>(self).SetDepth(value);
}

float AudioReverbFilter_Get_Custom_PropDryLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDryLevel();
}

void AudioReverbFilter_Set_Custom_PropDryLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDryLevel(value);
}

float AudioReverbFilter_Get_Custom_PropRoom(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoom();
}

void AudioReverbFilter_Set_Custom_PropRoom(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoom(value);
}

float AudioReverbFilter_Get_Custom_PropRoomHF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomHF();
}

void AudioReverbFilter_Set_Custom_PropRoomHF(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomHF(value);
}

float AudioReverbFilter_Get_Custom_PropRoomRolloff(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomRolloff();
}

void AudioReverbFilter_Set_Custom_PropRoomRolloff(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomRolloff(value);
}

float AudioReverbFilter_Get_Custom_PropDecayTime(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDecayTime();
}

void AudioReverbFilter_Set_Custom_PropDecayTime(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDecayTime(value);
}

float AudioReverbFilter_Get_Custom_PropDecayHFRatio(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDecayHFRatio();
}

void AudioReverbFilter_Set_Custom_PropDecayHFRatio(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDecayHFRatio(value);
}

float AudioReverbFilter_Get_Custom_PropReflectionsLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReflectionsLevel();
}

void AudioReverbFilter_Set_Custom_PropReflectionsLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReflectionsLevel(value);
}

float AudioReverbFilter_Get_Custom_PropReflectionsDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReflectionsDelay();
}

void AudioReverbFilter_Set_Custom_PropReflectionsDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReflectionsDelay(value);
}

float AudioReverbFilter_Get_Custom_PropReverbLevel(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbLevel();
}

void AudioReverbFilter_Set_Custom_PropReverbLevel(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbLevel(value);
}

float AudioReverbFilter_Get_Custom_PropReverbDelay(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetReverbDelay();
}

void AudioReverbFilter_Set_Custom_PropReverbDelay(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetReverbDelay(value);
}

float AudioReverbFilter_Get_Custom_PropDiffusion(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDiffusion();
}

void AudioReverbFilter_Set_Custom_PropDiffusion(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDiffusion(value);
}

float AudioReverbFilter_Get_Custom_PropDensity(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetDensity();
}

void AudioReverbFilter_Set_Custom_PropDensity(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetDensity(value);
}

float AudioReverbFilter_Get_Custom_PropHfReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetHFReference();
}

void AudioReverbFilter_Set_Custom_PropHfReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetHFReference(value);
}

float AudioReverbFilter_Get_Custom_PropRoomLF(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetRoomLF();
}

void AudioReverbFilter_Set_Custom_PropRoomLF(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetRoomLF(value);
}

float AudioReverbFilter_Get_Custom_PropLFReference(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<AudioReverbFilter>(self).GetLFReference();
}

void AudioReverbFilter_Set_Custom_PropLFReference(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<AudioReverbFilter>(self).SetLFReference(value);
}

#include "Runtime/Audio/AudioReverbFilter.h"

#include <algorithm>
#include <iterator>

#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(AudioReverbFilter, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioReverbFilter)

namespace
{
    // instance, environment, environment diffusion, room, room HF, room LF, decay time, decay HF ratio,
    // decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time, modulation
    // depth, HF reference, LF reference, diffusion, density, flags.
    const AudioKitReverbProperties kReverbPresets[] = {
        {0, -1, 1.0F, -10000, -10000, 0, 1.0F, 1.0F, 1.0F, -2602, 0.007F, 200, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 0.0F, 0.0F, 0x33F}, // 0
        {0, 0, 1.0F, -1000, -100, 0, 1.49F, 0.83F, 1.0F, -2602, 0.007F, 200, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 1
        {0, 1, 1.0F, -1000, -6000, 0, 0.17F, 0.1F, 1.0F, -1204, 0.001F, 207, 0.002F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 2
        {0, 2, 1.0F, -1000, -454, 0, 0.4F, 0.83F, 1.0F, -1646, 0.002F, 53, 0.003F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 3
        {0, 3, 1.0F, -1000, -1200, 0, 1.49F, 0.54F, 1.0F, -370, 0.007F, 1030, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 60.0F, 0x3F}, // 4
        {0, 4, 1.0F, -1000, -6000, 0, 0.5F, 0.1F, 1.0F, -1376, 0.003F, -1104, 0.004F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 5
        {0, 5, 1.0F, -1000, -300, 0, 2.31F, 0.64F, 1.0F, -711, 0.012F, 83, 0.017F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 6
        {0, 6, 1.0F, -1000, -476, 0, 4.32F, 0.59F, 1.0F, -789, 0.02F, -289, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 7
        {0, 7, 1.0F, -1000, -500, 0, 3.92F, 0.7F, 1.0F, -1230, 0.02F, -2, 0.029F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 8
        {0, 8, 1.0F, -1000, 0, 0, 2.91F, 1.3F, 1.0F, -602, 0.015F, -302, 0.022F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x1F}, // 9
        {0, 9, 1.0F, -1000, -698, 0, 7.24F, 0.33F, 1.0F, -1166, 0.02F, 16, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 10
        {0, 10, 1.0F, -1000, -1000, 0, 10.05F, 0.23F, 1.0F, -602, 0.02F, 198, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 11
        {0, 11, 1.0F, -1000, -4000, 0, 0.3F, 0.1F, 1.0F, -1831, 0.002F, -1630, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 12
        {0, 12, 1.0F, -1000, -300, 0, 1.49F, 0.59F, 1.0F, -1219, 0.007F, 441, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 13
        {0, 13, 1.0F, -1000, -237, 0, 2.7F, 0.79F, 1.0F, -1214, 0.013F, 395, 0.02F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 14
        {0, 14, 0.3F, -1000, -270, 0, 1.49F, 0.86F, 1.0F, -1204, 0.007F, -4, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 15
        {0, 15, 0.3F, -1000, -3300, 0, 1.49F, 0.54F, 1.0F, -2560, 0.162F, -229, 0.088F, 0.25F, 0.0F, 5000.0F, 250.0F, 79.0F, 100.0F, 0x3F}, // 16
        {0, 16, 0.5F, -1000, -800, 0, 1.49F, 0.67F, 1.0F, -2273, 0.007F, -1691, 0.011F, 0.25F, 0.0F, 5000.0F, 250.0F, 50.0F, 100.0F, 0x3F}, // 17
        {0, 17, 0.27F, -1000, -2500, 0, 1.49F, 0.21F, 1.0F, -2780, 0.3F, -1434, 0.1F, 0.25F, 0.0F, 5000.0F, 250.0F, 27.0F, 100.0F, 0x1F}, // 18
        {0, 18, 1.0F, -1000, -1000, 0, 1.49F, 0.83F, 1.0F, -10000, 0.061F, 500, 0.025F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 19
        {0, 19, 0.21F, -1000, -2000, 0, 1.49F, 0.5F, 1.0F, -2466, 0.179F, -1926, 0.1F, 0.25F, 0.0F, 5000.0F, 250.0F, 21.0F, 100.0F, 0x3F}, // 20
        {0, 20, 1.0F, -1000, 0, 0, 1.65F, 1.5F, 1.0F, -1363, 0.008F, -1153, 0.012F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x1F}, // 21
        {0, 21, 0.8F, -1000, -1000, 0, 2.81F, 0.14F, 1.0F, 429, 0.014F, 1023, 0.021F, 0.25F, 0.0F, 5000.0F, 250.0F, 80.0F, 60.0F, 0x3F}, // 22
        {0, 22, 1.0F, -1000, -4000, 0, 1.49F, 0.1F, 1.0F, -449, 0.007F, 1700, 0.011F, 1.18F, 0.348F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x3F}, // 23
        {0, 23, 0.5F, -1000, 0, 0, 8.39F, 1.39F, 1.0F, -115, 0.002F, 985, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x1F}, // 24
        {0, 24, 0.6F, -1000, -400, 0, 17.23F, 0.56F, 1.0F, -1713, 0.02F, -613, 0.03F, 0.25F, 0.31F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x1F}, // 25
        {0, 25, 0.5F, -1000, -151, 0, 7.56F, 0.91F, 1.0F, -626, 0.02F, 774, 0.03F, 0.25F, 0.0F, 5000.0F, 250.0F, 100.0F, 100.0F, 0x1F}, // 26
    };
    static_assert(std::size(kReverbPresets) == kReverbPresetCount, "one row per preset");

    float ReverbClamp(float value, float low, float high) { return std::min(std::max(value, low), high); }
}

const AudioKitReverbProperties* GetReverbPreset(int preset)
{
    return preset >= 0 && preset < kReverbPresetCount ? &kReverbPresets[preset] : nullptr;
}

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPSfxReverb;
    Reset();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0F;
    m_Room = 0.0F;
    m_RoomHF = 0.0F;
    m_RoomRolloff = 10.0F;
    m_DecayTime = 1.0F;
    m_DecayHFRatio = 0.5F;
    m_ReflectionsLevel = -10000.0F;
    m_ReverbLevel = 0.0F;
    m_ReverbDelay = 0.04F;
    m_Diffusion = 100.0F;
    m_Density = 100.0F;
    m_HFReference = 5000.0F;
    m_RoomLF = 0.0F;
    m_LFReference = 250.0F;
    m_ReflectionsDelay = 0.0F;
    m_ReverbPreset = 27;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = ReverbClamp(m_DryLevel, -10000.0F, 0.0F);
    m_Room = ReverbClamp(m_Room, -10000.0F, 0.0F);
    m_RoomHF = ReverbClamp(m_RoomHF, -10000.0F, 0.0F);
    m_RoomRolloff = ReverbClamp(m_RoomRolloff, -10000.0F, 0.0F);
    m_DecayTime = ReverbClamp(m_DecayTime, 0.1F, 20.0F);
    m_DecayHFRatio = ReverbClamp(m_DecayHFRatio, 0.1F, 2.0F);
    m_ReflectionsLevel = ReverbClamp(m_ReflectionsLevel, -10000.0F, 1000.0F);
    m_ReverbLevel = ReverbClamp(m_ReverbLevel, -10000.0F, 2000.0F);
    m_ReverbDelay = ReverbClamp(m_ReverbDelay, 0.0F, 0.1F);
    m_Diffusion = ReverbClamp(m_Diffusion, 0.0F, 100.0F);
    m_Density = ReverbClamp(m_Density, 0.0F, 100.0F);
    m_HFReference = ReverbClamp(m_HFReference, 20.0F, 20000.0F);
    m_RoomLF = ReverbClamp(m_RoomLF, -10000.0F, 0.0F);
    m_LFReference = ReverbClamp(m_LFReference, 20.0F, 10000.0F);
}

void AudioReverbFilter::ChangeProperties()
{
    // Negative presets select no row: they keep the component's own values, as a user preset does.
    const AudioKitReverbProperties* p = ::GetReverbPreset(m_ReverbPreset);
    if (p == nullptr)
        return;
    m_Room = float(p->room);
    m_RoomHF = float(p->roomHF);
    m_RoomLF = float(p->roomLF);
    m_ReflectionsLevel = float(p->reflections);
    m_ReverbLevel = float(p->reverb);
    m_DecayTime = p->decayTime;
    m_DecayHFRatio = p->decayHFRatio;
    m_ReverbDelay = p->reverbDelay;
    m_Diffusion = p->diffusion;
    m_Density = p->density;
    m_HFReference = p->hfReference;
    m_LFReference = p->lfReference;
}

void AudioReverbFilter::Update()
{
    ChangeProperties();
    const float values[14] = {m_DryLevel,     m_Room,       m_RoomHF,    m_DecayTime,   m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                              m_ReverbLevel,  m_ReverbDelay, m_Diffusion, m_Density,    m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    Update();
}

#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Curves/AnimationCurveUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_ABSTRACT_CLASS(AudioFilter, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioChorusFilter, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioDistortionFilter, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioEchoFilter, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioHighPassFilter, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AudioLowPassFilter, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioChorusFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioDistortionFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioEchoFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioHighPassFilter)
INSTANTIATE_TEMPLATE_TRANSFER(AudioLowPassFilter)

namespace
{
    float FilterClamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

    AudioKitSystem* FilterKitSystem()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetKitSystem() : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// AudioFilter

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AudioFilter::~AudioFilter() { Cleanup(); }

AudioKitDSP AudioFilter::GetDSP()
{
    if (m_DSP || m_DSPType == kNoUnit)
        return m_DSP;
    AudioKitSystem* system = FilterKitSystem();
    if (system == nullptr)
        return m_DSP;
    if (system->CreateDSPByType(m_DSPType, &m_DSP) == kAudioKitOk)
        system->DSPSetBypass(m_DSP, !GetEnabled());
    return m_DSP;
}

void AudioFilter::AddToManager()
{
    GetDSP();
    Update();
    if (AudioKitSystem* system = FilterKitSystem(); system != nullptr && m_DSP)
        system->DSPSetBypass(m_DSP, false);
}

void AudioFilter::RemoveFromManager()
{
    if (AudioKitSystem* system = FilterKitSystem(); system != nullptr && m_DSP)
        system->DSPSetBypass(m_DSP, true);
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::Cleanup()
{
    if (AudioKitSystem* system = FilterKitSystem(); system != nullptr && m_DSP)
        system->DSPRelease(m_DSP);
    m_DSP = AudioKitDSP();
}

void AudioFilter::SetParameter(int index, float value)
{
    if (AudioKitSystem* system = FilterKitSystem(); system != nullptr && m_DSP)
        system->DSPSetParameter(m_DSP, index, value);
}

// ---------------------------------------------------------------------------------------------------------
// Chorus

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPChorus;
    Reset();
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5F;
    m_Delay = 40.0F;
    m_Rate = 0.8F;
    m_Depth = 0.03F;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = FilterClamp(m_DryMix, 0.0F, 1.0F);
    m_WetMix1 = FilterClamp(m_WetMix1, 0.0F, 1.0F);
    m_WetMix2 = FilterClamp(m_WetMix2, 0.0F, 1.0F);
    m_WetMix3 = FilterClamp(m_WetMix3, 0.0F, 1.0F);
    m_Delay = FilterClamp(m_Delay, 0.1F, 100.0F);
    m_Rate = FilterClamp(m_Rate, 0.0F, 20.0F);
    m_Depth = FilterClamp(m_Depth, 0.0F, 1.0F);
}

void AudioChorusFilter::Update()
{
    const float values[7] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

// ---------------------------------------------------------------------------------------------------------
// Distortion

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPDistortion;
    Reset();
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5F;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = FilterClamp(m_DistortionLevel, 0.0F, 1.0F);
}

void AudioDistortionFilter::Update() { SetParameter(0, m_DistortionLevel); }

// ---------------------------------------------------------------------------------------------------------
// Echo

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPEcho;
    Reset();
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5F;
    m_WetMix = 1.0F;
    m_DryMix = 1.0F;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The range test reads the delay as signed: 2^31 and above count as negative.
    const int32_t delay = int32_t(m_Delay);
    m_Delay = uint32_t(std::min(std::max(delay, int32_t(10)), int32_t(5000)));
    m_DecayRatio = FilterClamp(m_DecayRatio, 0.0F, 1.0F);
    m_WetMix = FilterClamp(m_WetMix, 0.0F, 1.0F);
    m_DryMix = FilterClamp(m_DryMix, 0.0F, 1.0F);
}

void AudioEchoFilter::Update()
{
    SetParameter(0, float(m_Delay));
    SetParameter(1, m_DecayRatio);
    SetParameter(3, m_DryMix);
    SetParameter(4, m_WetMix);
}

// ---------------------------------------------------------------------------------------------------------
// High-pass

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPHighPass;
    Reset();
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0F;
    m_HighpassResonanceQ = 1.0F;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = FilterClamp(m_CutoffFrequency, 10.0F, 22000.0F);
    m_HighpassResonanceQ = FilterClamp(m_HighpassResonanceQ, 1.0F, 10.0F);
}

void AudioHighPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

// ---------------------------------------------------------------------------------------------------------
// Low-pass

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = kAudioKitDSPLowPass;
    m_CutoffFrequency = 5000.0F;
    m_LowpassResonanceQ = 1.0F;
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0F;
    m_LowpassResonanceQ = 1.0F;
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    m_NeedToNormalizeCurve = false;
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = FilterClamp(m_CutoffFrequency, 10.0F, 22000.0F);
    m_LowpassResonanceQ = FilterClamp(m_LowpassResonanceQ, 1.0F, 10.0F);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0F, 1.0F - m_CutoffFrequency / 22000.0F));
}

void AudioLowPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_NeedToNormalizeCurve)
        return;
    Nerin::GameObject* go = GetGameObjectPtr();
    AudioSource* source = go != nullptr ? go->QueryComponent<AudioSource>() : nullptr;
    if (source != nullptr && source->GetMaxDistance() > 0.0F)
        ScaleCurveTime(m_LowpassLevelCustomCurve, 1.0F / source->GetMaxDistance());
}

void AudioLowPassFilter::SetCustomLowpassLevelCurve(const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    else
        m_LowpassLevelCustomCurve.Assign(&curve.GetKey(0), &curve.GetKey(0) + count);
}

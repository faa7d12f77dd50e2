#pragma once
// AudioFilter (class 181): the base of the filter components. Each wraps one kit DSP unit made by type,
// lazily on the first GetDSP, Init or AddToManager, and pushes its serialized parameters into it on load,
// on enabling and through script setters (Update); nothing runs per frame. A disabled filter's unit is
// bypassed but stays where the audio source (on its wet group) or the listener (on the FX group) put it,
// so enabling never changes the chain's order. Cleanup (kit shutdown, the owner's clean-up) releases the
// unit; the next GetDSP makes a new one. Unit calls do not check the kit's results. Main thread only.
//
// The five plain filters here: chorus (166), distortion (170), echo (168), high-pass (165) and low-pass
// (169). The reverb filter (164) is in AudioReverbFilter.h.

#include <cstdint>

#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeUtility.h"

class AudioFilter : public Behaviour
{
    NERIN_DECLARE_OBJECT(AudioFilter, Behaviour)
public:
    // The type that makes no unit.
    static const int kNoUnit = 65536;

    AudioFilter(MemLabelId label, ObjectCreationMode mode);
    ~AudioFilter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Pushes the filter's parameters into its unit, when it has one.
    void Update() override {}

    // The unit, made (bypassed while the component is disabled) when missing; null without a kit or for
    // kNoUnit.
    AudioKitDSP GetDSP();
    void Init() { GetDSP(); }
    // Releases the unit.
    void Cleanup();
    int GetDSPType() const { return m_DSPType; }

protected:
    void SetParameter(int index, float value);

    int m_DSPType = kNoUnit;
    AudioKitDSP m_DSP;
};

class AudioChorusFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioChorusFilter)
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    // Script setters store without clamping and push the parameters.
    void SetDryMix(float v) { m_DryMix = v; Update(); }
    void SetWetMix1(float v) { m_WetMix1 = v; Update(); }
    void SetWetMix2(float v) { m_WetMix2 = v; Update(); }
    void SetWetMix3(float v) { m_WetMix3 = v; Update(); }
    void SetDelay(float v) { m_Delay = v; Update(); }
    void SetRate(float v) { m_Rate = v; Update(); }
    void SetDepth(float v) { m_Depth = v; Update(); }
    // The component has no feedback: reads 0, writes are ignored.
    float GetFeedback() const { return 0.0F; }
    void SetFeedback(float) {}
    float GetDryMix() const { return m_DryMix; }
    float GetWetMix1() const { return m_WetMix1; }
    float GetWetMix2() const { return m_WetMix2; }
    float GetWetMix3() const { return m_WetMix3; }
    float GetDelay() const { return m_Delay; }
    float GetRate() const { return m_Rate; }
    float GetDepth() const { return m_Depth; }

private:
    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;
};

class AudioDistortionFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioDistortionFilter)
public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void SetDistortionLevel(float v) { m_DistortionLevel = v; Update(); }
    float GetDistortionLevel() const { return m_DistortionLevel; }

private:
    float m_DistortionLevel;
};

class AudioEchoFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioEchoFilter)
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void SetDelay(uint32_t milliseconds) { m_Delay = milliseconds; Update(); }
    void SetDecayRatio(float v) { m_DecayRatio = v; Update(); }
    void SetWetMix(float v) { m_WetMix = v; Update(); }
    void SetDryMix(float v) { m_DryMix = v; Update(); }
    uint32_t GetDelay() const { return m_Delay; }
    float GetDecayRatio() const { return m_DecayRatio; }
    float GetWetMix() const { return m_WetMix; }
    float GetDryMix() const { return m_DryMix; }

private:
    uint32_t m_Delay;
    float m_DecayRatio, m_WetMix, m_DryMix;
};

class AudioHighPassFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioHighPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioHighPassFilter)
public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void SetCutoffFrequency(float v) { m_CutoffFrequency = v; Update(); }
    void SetHighpassResonanceQ(float v) { m_HighpassResonanceQ = v; Update(); }
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }

private:
    float m_CutoffFrequency, m_HighpassResonanceQ;
};

class AudioLowPassFilter : public AudioFilter
{
    NERIN_DECLARE_OBJECT(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioLowPassFilter)
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    // After the base: an asset of transfer version 2 or older gets its curve's times divided by the
    // maximum distance of the audio source on its game object, when there is one.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetCutoffFrequency(float v) { m_CutoffFrequency = v; Update(); }
    void SetLowpassResonanceQ(float v) { m_LowpassResonanceQ = v; Update(); }
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    // The level over distance / the source's maximum distance, read by the audio source each update.
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    void SetCustomLowpassLevelCurve(const AnimationCurve& curve);
    bool NeedsCurveRescaling() const { return m_NeedToNormalizeCurve; }

private:
    float m_CutoffFrequency, m_LowpassResonanceQ;
    AnimationCurve m_LowpassLevelCustomCurve;
    bool m_NeedToNormalizeCurve = false;
};

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    if constexpr (TransferFunction::IsReading())
        if (transfer.IsVersionSmallerOrEqual(2))
            m_NeedToNormalizeCurve = true;
}

void RegisterClass_AudioFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioLowPassFilter();

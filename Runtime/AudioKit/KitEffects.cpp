#include "Runtime/AudioKit/KitEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/AudioKit/KitMemory.h"

namespace
{
    const double kPi = 3.14159265358979323846;
    const int kMaxChannels = 8;

    struct ParameterRange
    {
        float minimum, maximum, initial;
    };

    // Parameters stored as floats, clamped into their ranges as they are set.
    template <int N>
    class ParameterEffect : public KitEffect
    {
    public:
        explicit ParameterEffect(const std::array<ParameterRange, N>& ranges) : m_Ranges(ranges)
        {
            for (int i = 0; i < N; ++i)
                m_Values[size_t(i)] = ranges[size_t(i)].initial;
        }
        int GetParameterCount() const override { return N; }
        bool SetParameter(int index, float value) override
        {
            if (index < 0 || index >= N || std::isnan(value))
                return false;
            const ParameterRange& r = m_Ranges[size_t(index)];
            m_Values[size_t(index)] = std::clamp(value, r.minimum, r.maximum);
            m_Dirty = true;
            return true;
        }
        bool GetParameter(int index, float* value) const override
        {
            if (index < 0 || index >= N || value == nullptr)
                return false;
            *value = m_Values[size_t(index)];
            return true;
        }

    protected:
        float Value(int index) const { return m_Values[size_t(index)]; }
        std::array<ParameterRange, N> m_Ranges;
        std::array<float, N> m_Values{};
        bool m_Dirty = true;
    };

    float MillibelsToGain(float millibels) { return millibels <= -10000.0F ? 0.0F : std::pow(10.0F, millibels / 2000.0F); }

    class Biquad final : public ParameterEffect<2>
    {
    public:
        Biquad(bool highPass, int rate) : ParameterEffect<2>({{{10.0F, 22000.0F, 5000.0F}, {1.0F, 10.0F, 1.0F}}}), m_HighPass(highPass), m_Rate(rate) {}

        void Process(const float* in, float* out, int frames, int channels) override
        {
            if (m_Dirty)
                Design();
            channels = std::min(channels, kMaxChannels);
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                {
                    State& s = m_State[size_t(c)];
                    const double x = in[size_t(f) * size_t(channels) + size_t(c)];
                    const double y = m_B0 * x + m_B1 * s.x1 + m_B2 * s.x2 - m_A1 * s.y1 - m_A2 * s.y2;
                    s.x2 = s.x1;
                    s.x1 = x;
                    s.y2 = s.y1;
                    s.y1 = y;
                    out[size_t(f) * size_t(channels) + size_t(c)] = float(y);
                }
        }

    private:
        struct State
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        };
        void Design()
        {
            m_Dirty = false;
            const double cutoff = std::min<double>(Value(0), 0.49 * m_Rate);
            const double w0 = 2.0 * kPi * cutoff / m_Rate;
            const double alpha = std::sin(w0) / (2.0 * double(Value(1)));
            const double c = std::cos(w0);
            const double a0 = 1.0 + alpha;
            const double b0 = m_HighPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
            m_B0 = b0 / a0;
            m_B1 = (m_HighPass ? -(1.0 + c) : 1.0 - c) / a0;
            m_B2 = b0 / a0;
            m_A1 = -2.0 * c / a0;
            m_A2 = (1.0 - alpha) / a0;
        }
        bool m_HighPass;
        int m_Rate;
        double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
        std::array<State, kMaxChannels> m_State{};
    };

    // A ring of frames of the current channel count.
    struct DelayRing
    {
        KitVector<float> data;
        int channels = 0;
        int64_t frames = 0;
        int64_t written = 0;

        void Ensure(int channelCount, int64_t frameCount)
        {
            if (channelCount == channels && frameCount == frames)
                return;
            channels = channelCount;
            frames = frameCount;
            data.assign(size_t(channelCount * frameCount), 0.0F);
            written = 0;
        }
        float& At(int64_t frame, int channel) { return data[size_t(((frame % frames) + frames) % frames * channels + channel)]; }
    };

    class Echo final : public ParameterEffect<5>
    {
    public:
        explicit Echo(int rate)
            : ParameterEffect<5>({{{10.0F, 5000.0F, 500.0F}, {0.0F, 1.0F, 0.5F}, {0.0F, 16.0F, 0.0F}, {0.0F, 1.0F, 1.0F}, {0.0F, 1.0F, 1.0F}}}), m_Rate(rate)
        {
        }
        void Process(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, Value(3)); }
        void ProcessWet(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, 0.0F); }

    private:
        void Run(const float* in, float* out, int frames, int channels, float dry)
        {
            // The line holds x + e of the last D frames: e[n] = decay * line[n - D].
            m_Line.Ensure(channels, int64_t(5.0 * m_Rate) + 1);
            const int64_t delay = std::max<int64_t>(1, std::llround(double(Value(0)) * m_Rate / 1000.0));
            const float decay = Value(1), wet = Value(4);
            for (int f = 0; f < frames; ++f)
            {
                const int64_t n = m_Line.written + f;
                for (int c = 0; c < channels; ++c)
                {
                    const float x = in[size_t(f) * size_t(channels) + size_t(c)];
                    const float e = n >= delay ? decay * m_Line.At(n - delay, c) : 0.0F;
                    m_Line.At(n, c) = x + e;
                    out[size_t(f) * size_t(channels) + size_t(c)] = dry * x + wet * e;
                }
            }
            m_Line.written += frames;
        }
        int m_Rate;
        DelayRing m_Line;
    };

    class Distortion final : public ParameterEffect<1>
    {
    public:
        Distortion() : ParameterEffect<1>({{{0.0F, 1.0F, 0.5F}}}) {}
        void Process(const float* in, float* out, int frames, int channels) override
        {
            const float level = std::min(Value(0), 0.999F);
            const float k = 2.0F * level / (1.0F - level);
            for (int i = 0; i < frames * channels; ++i)
                out[i] = (1.0F + k) * in[i] / (1.0F + k * std::fabs(in[i]));
        }
    };

    class Chorus final : public ParameterEffect<7>
    {
    public:
        explicit Chorus(int rate)
            : ParameterEffect<7>({{{0.0F, 1.0F, 0.5F},
                                   {0.0F, 1.0F, 0.5F},
                                   {0.0F, 1.0F, 0.5F},
                                   {0.0F, 1.0F, 0.5F},
                                   {0.1F, 100.0F, 40.0F},
                                   {0.0F, 20.0F, 0.8F},
                                   {0.0F, 1.0F, 0.03F}}}),
              m_Rate(rate)
        {
        }
        void Process(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, Value(0)); }
        void ProcessWet(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, 0.0F); }

    private:
        void Run(const float* in, float* out, int frames, int channels, float dry)
        {
            m_Line.Ensure(channels, int64_t(0.2 * m_Rate) + 4);
            const double delay = double(Value(4)) * m_Rate / 1000.0;
            const double rate = Value(5), depth = Value(6);
            for (int f = 0; f < frames; ++f)
            {
                const int64_t n = m_Line.written + f;
                for (int c = 0; c < channels; ++c)
                    m_Line.At(n, c) = in[size_t(f) * size_t(channels) + size_t(c)];
                double phase = 2.0 * kPi * rate * double(n) / m_Rate;
                double taps[3];
                for (int i = 0; i < 3; ++i)
                    taps[i] = delay * (1.0 + depth * std::sin(phase + 2.0 * kPi * i / 3.0));
                for (int c = 0; c < channels; ++c)
                {
                    float y = dry * m_Line.At(n, c);
                    for (int i = 0; i < 3; ++i)
                    {
                        const double at = double(n) - taps[i];
                        if (at < 0.0)
                            continue;
                        const int64_t whole = int64_t(std::floor(at));
                        const float t = float(at - double(whole));
                        const float a = m_Line.At(whole, c);
                        const float b = whole + 1 <= n ? m_Line.At(whole + 1, c) : 0.0F;
                        y += Value(1 + i) * (a + t * (b - a));
                    }
                    out[size_t(f) * size_t(channels) + size_t(c)] = y;
                }
            }
            m_Line.written += frames;
        }
        int m_Rate;
        DelayRing m_Line;
    };

    // An I3DL2-style room: the input, summed to mono, is shaped by the room's high and low shelves and
    // scaled by the room level; early reflections are four taps from the reflections delay on; the late
    // part leaves the pre-delay line at reflections delay + reverb delay, passes two diffusing all-passes
    // and feeds eight delay lines mixed by an orthogonal (Hadamard) matrix. Each line's feedback gain
    // loses 60 dB over the decay time, and a one-pole low-pass in each loop makes the decay at the HF
    // reference decay-HF-ratio times as long. Density scales the line lengths.
    class SfxReverb final : public ParameterEffect<14>
    {
    public:
        explicit SfxReverb(int rate)
            : ParameterEffect<14>({{{-10000.0F, 0.0F, 0.0F},
                                    {-10000.0F, 0.0F, -10000.0F},
                                    {-10000.0F, 0.0F, 0.0F},
                                    {0.1F, 20.0F, 1.0F},
                                    {0.1F, 2.0F, 0.5F},
                                    {-10000.0F, 1000.0F, -10000.0F},
                                    {0.0F, 0.3F, 0.02F},
                                    {-10000.0F, 2000.0F, 0.0F},
                                    {0.0F, 0.1F, 0.04F},
                                    {0.0F, 100.0F, 100.0F},
                                    {0.0F, 100.0F, 100.0F},
                                    {20.0F, 20000.0F, 5000.0F},
                                    {-10000.0F, 0.0F, 0.0F},
                                    {20.0F, 20000.0F, 250.0F}}}),
              m_Rate(rate)
        {
            const double scale = double(rate) / 48000.0;
            for (int i = 0; i < kLines; ++i)
                m_Lines[size_t(i)].assign(size_t(double(kLineLengths[i]) * scale) + 2, 0.0F);
            m_PreDelay.assign(size_t(0.45 * rate) + 2, 0.0F);
            for (int i = 0; i < 2; ++i)
                m_Diffusers[size_t(i)].assign(size_t(double(kDiffuserLengths[i]) * scale) + 1, 0.0F);
        }
        void Process(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, MillibelsToGain(Value(0))); }
        void ProcessWet(const float* in, float* out, int frames, int channels) override { Run(in, out, frames, channels, 0.0F); }

    private:
        static const int kLines = 8;
        static constexpr int kLineLengths[kLines] = {1117, 1277, 1423, 1559, 1723, 1867, 2011, 2179};
        static constexpr int kDiffuserLengths[2] = {142, 379};
        static constexpr double kEarlyTimes[4] = {0.0, 0.0031, 0.0053, 0.0079};
        static constexpr float kEarlyGains[4] = {0.6F, 0.5F, 0.45F, 0.4F};

        void Design()
        {
            m_Dirty = false;
            const double density = 0.5 + 0.5 * double(Value(10)) / 100.0;
            const double decay = Value(3), ratio = Value(4);
            const double omega = 2.0 * kPi * std::min<double>(Value(11), 0.49 * m_Rate) / m_Rate;
            for (int i = 0; i < kLines; ++i)
            {
                const int length = std::clamp(int(std::lround(kLineLengths[i] * density * m_Rate / 48000.0)), 1, int(m_Lines[size_t(i)].size()) - 1);
                m_Lengths[size_t(i)] = length;
                const double g = std::pow(10.0, -3.0 * length / (decay * m_Rate));
                m_Feedback[size_t(i)] = g;
                double damp = 0.0;
                if (ratio < 1.0)
                {
                    const double gHF = std::pow(10.0, -3.0 * length / (decay * ratio * m_Rate));
                    const double r2 = (gHF / g) * (gHF / g);
                    const double p = 1.0 - r2 * std::cos(omega);
                    damp = (p - std::sqrt(std::max(0.0, p * p - (1.0 - r2) * (1.0 - r2)))) / (1.0 - r2);
                }
                m_Damping[size_t(i)] = damp;
            }
            m_ShelfHF = 1.0 - std::exp(-2.0 * kPi * std::min<double>(Value(11), 0.49 * m_Rate) / m_Rate);
            m_ShelfLF = 1.0 - std::exp(-2.0 * kPi * std::min<double>(Value(13), 0.49 * m_Rate) / m_Rate);
            m_DiffuserGain = 0.6 * double(Value(9)) / 100.0;
        }

        void Run(const float* in, float* out, int frames, int channels, float dry)
        {
            if (m_Dirty)
                Design();
            const float room = MillibelsToGain(Value(1)), roomHF = MillibelsToGain(Value(2)), roomLF = MillibelsToGain(Value(12));
            const float reflections = MillibelsToGain(Value(5)), reverb = MillibelsToGain(Value(7));
            const int64_t preSize = int64_t(m_PreDelay.size());
            const int64_t earlyDelay = std::llround(double(Value(6)) * m_Rate);
            const int64_t lateDelay = std::min<int64_t>(preSize - 1, earlyDelay + std::llround(double(Value(8)) * m_Rate));
            const float norm = 1.0F / std::sqrt(float(kLines));
            for (int f = 0; f < frames; ++f)
            {
                const float* x = in + size_t(f) * size_t(channels);
                double mono = 0.0;
                for (int c = 0; c < channels; ++c)
                    mono += x[c];
                mono /= std::max(channels, 1);
                m_LowHF += m_ShelfHF * (mono - m_LowHF);
                const double shaped = m_LowHF + roomHF * (mono - m_LowHF);
                m_LowLF += m_ShelfLF * (shaped - m_LowLF);
                const double input = room * (roomLF * m_LowLF + (shaped - m_LowLF));
                m_PreDelay[size_t(m_Written % preSize)] = float(input);

                float early = 0.0F;
                for (int t = 0; t < 4; ++t)
                {
                    const int64_t back = std::min<int64_t>(preSize - 1, earlyDelay + std::llround(kEarlyTimes[t] * m_Rate));
                    if (m_Written >= back)
                        early += kEarlyGains[t] * m_PreDelay[size_t((m_Written - back) % preSize)];
                }
                early *= reflections;
                double late = m_Written >= lateDelay ? reverb * m_PreDelay[size_t((m_Written - lateDelay) % preSize)] : 0.0;
                for (int d = 0; d < 2; ++d)
                {
                    KitVector<float>& line = m_Diffusers[size_t(d)];
                    const size_t slot = size_t(m_Written % int64_t(line.size()));
                    const double delayed = line[slot];
                    const double v = late + m_DiffuserGain * delayed;
                    line[slot] = float(v);
                    late = delayed - m_DiffuserGain * v;
                }

                double v[kLines];
                for (int i = 0; i < kLines; ++i)
                {
                    KitVector<float>& line = m_Lines[size_t(i)];
                    const int64_t size = int64_t(line.size());
                    const double s = m_Written >= m_Lengths[size_t(i)] ? line[size_t((m_Written - m_Lengths[size_t(i)]) % size)] : 0.0;
                    m_LoopState[size_t(i)] = (1.0 - m_Damping[size_t(i)]) * s + m_Damping[size_t(i)] * m_LoopState[size_t(i)];
                    v[i] = m_Feedback[size_t(i)] * m_LoopState[size_t(i)];
                }
                // Hadamard 8 by butterflies, then scaled to keep the energy.
                for (int h = 1; h < kLines; h *= 2)
                    for (int i = 0; i < kLines; i += 2 * h)
                        for (int j = i; j < i + h; ++j)
                        {
                            const double a = v[j], b = v[j + h];
                            v[j] = a + b;
                            v[j + h] = a - b;
                        }
                double left = 0.0, right = 0.0;
                for (int i = 0; i < kLines; ++i)
                {
                    const double mixed = v[i] * norm;
                    KitVector<float>& line = m_Lines[size_t(i)];
                    line[size_t(m_Written % int64_t(line.size()))] = float(late + mixed);
                    left += (i % 2 == 0 ? mixed : -mixed);
                    right += (i % 4 < 2 ? mixed : -mixed);
                }
                left *= norm;
                right *= norm;
                float* y = out + size_t(f) * size_t(channels);
                for (int c = 0; c < channels; ++c)
                    y[c] = dry * x[c] + early + float(c % 2 == 0 ? left : right);
                ++m_Written;
            }
        }

        int m_Rate;
        std::array<KitVector<float>, kLines> m_Lines;
        std::array<KitVector<float>, 2> m_Diffusers;
        KitVector<float> m_PreDelay;
        std::array<int, kLines> m_Lengths{};
        std::array<double, kLines> m_Feedback{}, m_Damping{}, m_LoopState{};
        double m_ShelfHF = 0, m_ShelfLF = 0, m_LowHF = 0, m_LowLF = 0, m_DiffuserGain = 0;
        int64_t m_Written = 0;
    };
}

std::unique_ptr<KitEffect> CreateKitEffect(int type, int sampleRate)
{
    switch (type)
    {
        case kAudioKitDSPLowPass:
            return std::make_unique<Biquad>(false, sampleRate);
        case kAudioKitDSPHighPass:
            return std::make_unique<Biquad>(true, sampleRate);
        case kAudioKitDSPEcho:
            return std::make_unique<Echo>(sampleRate);
        case kAudioKitDSPDistortion:
            return std::make_unique<Distortion>();
        case kAudioKitDSPChorus:
            return std::make_unique<Chorus>(sampleRate);
        case kAudioKitDSPSfxReverb:
            return std::make_unique<SfxReverb>(sampleRate);
        default:
            return nullptr;
    }
}

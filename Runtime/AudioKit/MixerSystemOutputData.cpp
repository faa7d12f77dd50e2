// Output data: the recorded signal of a channel or of the whole output, and its spectrum.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace audiokit
{
#define NERIN_KIT_CHANNEL(call)                                  \
    std::lock_guard<KitLock> lock(m_Mutex);         \
    ChannelSlot* found = m_Channels.Get(channel.value);             \
    if (found == nullptr)                                        \
        return Fail(kAudioKitErrInvalidHandle, call, false);     \
    ChannelSlot& c = *found

int MixerSystem::ChannelGetWaveData(AudioKitChannel channel, float* data, int count, int channelOffset)
{
    NERIN_KIT_CHANNEL("ChannelGetWaveData");
    if (data == nullptr || count < 1 || count > kAudioKitMaxWaveData || channelOffset < 0 || channelOffset >= c.sound->channels)
        return Fail(kAudioKitErrInvalidParam, "ChannelGetWaveData");
    KeepHistory(int(KitSlotTable<ChannelSlot>::Layout::SlotOf(channel.value)), c);
    CopyRing(m_ChannelHistory[KitSlotTable<ChannelSlot>::Layout::SlotOf(channel.value)], c.sound->channels, c.historyWritten, data, count, channelOffset);
    return kAudioKitOk;
}

int MixerSystem::ChannelGetSpectrum(AudioKitChannel channel, float* data, int count, int channelOffset, int window)
{
    // Scratch of the calling thread, kept between requests: scripts ask every frame.
    thread_local std::vector<float> frames;
    {
        NERIN_KIT_CHANNEL("ChannelGetSpectrum");
        if (data == nullptr || count < kAudioKitMinSpectrum || count > kAudioKitMaxSpectrum || (count & (count - 1)) != 0 ||
            channelOffset < 0 || channelOffset >= c.sound->channels || window < kAudioKitWindowRect || window > kAudioKitWindowBlackmanHarris)
            return Fail(kAudioKitErrInvalidParam, "ChannelGetSpectrum");
        frames.resize(size_t(2 * count));
        KeepHistory(int(KitSlotTable<ChannelSlot>::Layout::SlotOf(channel.value)), c);
        CopyRing(m_ChannelHistory[KitSlotTable<ChannelSlot>::Layout::SlotOf(channel.value)], c.sound->channels, c.historyWritten, frames.data(), 2 * count,
                 channelOffset);
    }
    // The transform runs without the lock held.
    Spectrum(frames, window, data, count);
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetWaveData(AudioKitChannelGroup group, float* data, int count, int channelOffset)
{
    std::lock_guard<KitLock> lock(m_Mutex);
    const int r = CheckOutputRead(group, data, channelOffset, count >= 1 && count <= kAudioKitMaxWaveData, "ChannelGroupGetWaveData");
    if (r != kAudioKitOk)
        return r;
    CopyRing(m_OutputHistory, m_OutputChannels, m_OutputHistoryWritten, data, count, channelOffset);
    return kAudioKitOk;
}

int MixerSystem::ChannelGroupGetSpectrum(AudioKitChannelGroup group, float* data, int count, int channelOffset, int window)
{
    thread_local std::vector<float> frames;
    {
        std::lock_guard<KitLock> lock(m_Mutex);
        const bool valid = count >= kAudioKitMinSpectrum && count <= kAudioKitMaxSpectrum && (count & (count - 1)) == 0 &&
                           window >= kAudioKitWindowRect && window <= kAudioKitWindowBlackmanHarris;
        const int r = CheckOutputRead(group, data, channelOffset, valid, "ChannelGroupGetSpectrum");
        if (r != kAudioKitOk)
            return r;
        frames.resize(size_t(2 * count));
        CopyRing(m_OutputHistory, m_OutputChannels, m_OutputHistoryWritten, frames.data(), 2 * count, channelOffset);
    }
    Spectrum(frames, window, data, count);
    return kAudioKitOk;
}

int MixerSystem::CheckOutputRead(AudioKitChannelGroup group, const float* data, int channelOffset, bool valid, const char* call)
{
    if (!m_Initialized)
        return Fail(kAudioKitErrInitialization, call);
    const int index = GroupIndex(group);
    if (index < 0)
        return Fail(kAudioKitErrInvalidHandle, call);
    if (index != 0)
        return Fail(kAudioKitErrUnsupported, call);
    if (data == nullptr || !valid || channelOffset < 0 || channelOffset >= m_OutputChannels)
        return Fail(kAudioKitErrInvalidParam, call);
    return kAudioKitOk;
}

void MixerSystem::CopyRing(const KitVector<float>& ring, int n, uint64_t written, float* out, int count, int offset)
{
    // Frames older than the first one written read as 0.
    const int silent = written < uint64_t(count) ? count - int(written) : 0;
    std::fill(out, out + silent, 0.0F);
    for (int j = silent; j < count; ++j)
    {
        const uint64_t frame = written - uint64_t(count) + uint64_t(j);
        out[j] = ring[size_t(frame % uint64_t(kAudioKitMaxWaveData)) * size_t(n) + size_t(offset)];
    }
}

double MixerSystem::WindowValue(int window, int i, int n)
{
    const double pi = 3.14159265358979323846;
    const double x = 2.0 * pi * double(i) / double(n - 1);
    switch (window)
    {
        case kAudioKitWindowTriangle: return 1.0 - std::fabs(2.0 * double(i) / double(n - 1) - 1.0);
        case kAudioKitWindowHamming: return 0.54 - 0.46 * std::cos(x);
        case kAudioKitWindowHanning: return 0.5 - 0.5 * std::cos(x);
        case kAudioKitWindowBlackman: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
        case kAudioKitWindowBlackmanHarris: return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
        default: return 1.0;
    }
}

void MixerSystem::Spectrum(const std::vector<float>& frames, int window, float* out, int count)
{
    const int n = int(frames.size());
    thread_local std::vector<double> re, im;
    re.assign(static_cast<size_t>(n), 0.0);
    im.assign(static_cast<size_t>(n), 0.0);
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = WindowValue(window, i, n);
        windowSum += w;
        re[size_t(i)] = double(frames[size_t(i)]) * w;
    }
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(re[size_t(i)], re[size_t(j)]);
    }
    for (int length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / double(length);
        for (int start = 0; start < n; start += length)
            for (int k = 0; k < length / 2; ++k)
            {
                const double wr = std::cos(angle * k), wi = std::sin(angle * k);
                const size_t a = size_t(start + k), b = size_t(start + k + length / 2);
                const double br = re[b] * wr - im[b] * wi, bi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - br;
                im[b] = im[a] - bi;
                re[a] += br;
                im[a] += bi;
            }
    }
    const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
    for (int k = 0; k < count; ++k)
        out[k] = float(std::sqrt(re[size_t(k)] * re[size_t(k)] + im[size_t(k)] * im[size_t(k)]) * scale);
}

#undef NERIN_KIT_CHANNEL
} // namespace audiokit

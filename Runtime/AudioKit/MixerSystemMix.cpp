// The mix: one block of every playing channel through the group tree, its units and the reverbs.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace audiokit
{
void MixerSystem::MixFrames(float* out, int frames)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const int channels = m_OutputChannels;
    while (frames > 0)
    {
        if (m_BlockUsed == m_BlockFrames)
        {
            MixBlock();
            m_BlockUsed = 0;
        }
        const int n = std::min<int>(frames, int(m_BlockFrames - m_BlockUsed));
        std::memcpy(out, &m_Block[size_t(m_BlockUsed) * channels], sizeof(float) * size_t(n) * channels);
        out += size_t(n) * channels;
        frames -= n;
        m_BlockUsed += unsigned(n);
    }
}

bool MixerSystem::Pull(ChannelSlot& c, float* frame, int64_t* index)
{
    SoundData& s = *c.sound;
    const int n = s.channels;
    const bool loop = (c.mode & kAudioKitLoopNormal) != 0;
    switch (s.kind)
    {
        case SoundKind::Sample:
            if (c.readIndex >= s.lengthFrames)
            {
                if (!loop || s.lengthFrames == 0)
                    return false;
                c.readIndex = 0;
            }
            std::memcpy(frame, &s.samples[size_t(c.readIndex * n)], sizeof(float) * n);
            *index = c.readIndex++;
            return true;
        case SoundKind::Compressed:
            if (c.fetchPosition == c.fetchCount)
            {
                c.fetchPosition = 0;
                c.fetchCount = c.decoder->Read(c.fetch.data(), int64_t(c.fetch.size()) / n);
                if (c.fetchCount == 0 && loop && s.lengthFrames > 0 && c.decoder->Seek(0))
                {
                    c.readIndex = 0;
                    c.fetchCount = c.decoder->Read(c.fetch.data(), int64_t(c.fetch.size()) / n);
                }
                if (c.fetchCount <= 0)
                {
                    c.fetchCount = 0;
                    return false;
                }
            }
            std::memcpy(frame, &c.fetch[size_t(c.fetchPosition * n)], sizeof(float) * n);
            ++c.fetchPosition;
            *index = c.readIndex++;
            return true;
        case SoundKind::Dsp:
        {
            // The channel ends with the unit, also in the middle of a block it made.
            const int d = DSPIndex(AudioKitDSP{s.dspId});
            if (d < 0)
                return false;
            if (c.fetchPosition >= c.fetchCount)
            {
                // A block of the unit's output over silence.
                DSPSlot& unit = DSPAt(d);
                std::fill(c.fetch.begin(), c.fetch.end(), 0.0F);
                m_DspSilence.assign(c.fetch.size(), 0.0F);
                if (!unit.bypass && unit.read != nullptr)
                {
                    AudioKitDSPState state;
                    state.system = this;
                    state.dsp.id = s.dspId;
                    unit.read(&state, m_DspSilence.data(), c.fetch.data(), unsigned(c.fetch.size() / size_t(n)), n, n);
                }
                c.fetchPosition = 0;
                c.fetchCount = int64_t(c.fetch.size()) / n;
            }
            std::memcpy(frame, &c.fetch[size_t(c.fetchPosition * n)], sizeof(float) * n);
            ++c.fetchPosition;
            *index = c.readIndex++;
            return true;
        }
        case SoundKind::Stream:
        {
            StreamState& st = *s.stream;
            std::lock_guard<std::mutex> lock(st.mutex);
            if (st.readFrame == st.writeFrame && !st.atEnd && !m_Realtime)
                st.FillLocked();
            if (st.readFrame == st.writeFrame)
            {
                if (st.atEnd)
                    return false;
                std::fill(frame, frame + n, 0.0F);
                *index = -2;
                return true;
            }
            const int64_t capacity = int64_t(st.ring.size()) / n;
            std::memcpy(frame, &st.ring[size_t((st.readFrame % capacity) * n)], sizeof(float) * n);
            ++st.readFrame;
            *index = c.readIndex++;
            if (s.lengthFrames > 0)
                *index %= s.lengthFrames;
            return true;
        }
    }
    return false;
}

float* MixerSystem::RouteFrom(int group, float* volume)
{
    float v = 1.0F;
    int last = group;
    for (int g = group, depth = 0; g >= 0 && depth < 64; g = GroupAt(g).parent, ++depth)
    {
        v *= GroupAt(g).volume;
        if (!GroupAt(g).dsps.empty())
        {
            *volume = v;
            return GroupAt(g).bus.data();
        }
        last = g;
    }
    *volume = last == 0 ? v : 0.0F;
    return m_Block.data();
}

void MixerSystem::ProcessBuses(int frames, int outChannels)
{
    const size_t floats = size_t(frames) * size_t(outChannels);
    m_Scratch.resize(floats);
    m_ScratchIn.resize(floats);
    for (int g : m_BusOrder)
    {
        if (m_Groups.AtSlot(uint32_t(g)) == nullptr)
            continue;
        m_ChainScratch.assign(GroupAt(g).dsps.begin(), GroupAt(g).dsps.end());
        for (int d : m_ChainScratch)
        {
            DSPSlot* live = m_DSPs.AtSlot(uint32_t(d));
            if (live == nullptr || live->bypass || live->group != g)
                continue;
            DSPSlot& unit = *live;
            float* bus = GroupAt(g).bus.data();
            if (unit.effect != nullptr)
                unit.effect->Process(bus, bus, frames, outChannels);
            else if (unit.read != nullptr)
            {
                // The callback may call the kit: copy what it needs first.
                std::memcpy(m_ScratchIn.data(), bus, sizeof(float) * floats);
                std::memcpy(m_Scratch.data(), bus, sizeof(float) * floats);
                AudioKitDSPState state;
                state.system = this;
                state.dsp.id = m_DSPs.IdOfSlot(uint32_t(d));
                unit.read(&state, m_ScratchIn.data(), m_Scratch.data(), unsigned(frames), outChannels, outChannels);
                if (m_Groups.AtSlot(uint32_t(g)) != nullptr && GroupAt(g).bus.size() == floats)
                    std::memcpy(GroupAt(g).bus.data(), m_Scratch.data(), sizeof(float) * floats);
            }
        }
        GroupSlot* live = m_Groups.AtSlot(uint32_t(g));
        if (live == nullptr || live->bus.size() != floats)
            continue;
        GroupSlot& group = *live;
        float volume = 1.0F;
        float* target = group.parent >= 0 ? RouteFrom(group.parent, &volume) : (g == 0 ? m_Block.data() : nullptr);
        if (target != nullptr && volume != 0.0F)
            for (size_t i = 0; i < floats; ++i)
                target[i] += volume * GroupAt(g).bus[i];
    }
}

void MixerSystem::MixBlock()
{
    const auto started = std::chrono::steady_clock::now();
    std::fill(m_Block.begin(), m_Block.end(), 0.0F);
    const int outChannels = m_OutputChannels;
    const int frames = int(m_BlockFrames);
    const size_t blockFloats = size_t(frames) * size_t(outChannels);
    m_BusOrder.clear();
    m_Groups.ForEach([&](uint32_t id, GroupSlot& group) {
        if (group.dsps.empty())
            return;
        group.bus.assign(blockFloats, 0.0F);
        m_BusOrder.push_back(int(KitSlotTable<GroupSlot>::Layout::SlotOf(id)));
    });
    // Deepest first, then by slot; std::sort does not allocate as the stable sort may.
    std::sort(m_BusOrder.begin(), m_BusOrder.end(), [this](int a, int b) {
        const int da = GroupDepth(a), db = GroupDepth(b);
        return da != db ? da > db : a < b;
    });
    bool anyReverb = false;
    m_Reverbs.ForEach([&](uint32_t, const ReverbSlot& r) { anyReverb = anyReverb || r.active; });
    m_ReverbSend.assign(anyReverb ? blockFloats : 0, 0.0F);
    float matrix[kMaxDecoderChannels][kMaxOutputChannels];
    for (uint32_t i = 0; i < m_Channels.SlotCount(); ++i)
    {
        ChannelSlot* live = m_Channels.AtSlot(i);
        if (live == nullptr || live->paused)
            continue;
        ChannelSlot& c = *live;
        float routeVolume = 0.0F;
        float* target = RouteFrom(c.group, &routeVolume);
        float gain = c.mute ? 0.0F : c.volume * routeVolume;
        double step = double(c.frequency) / double(m_SampleRate);
        const bool threeD = (c.mode & kAudioKit3D) != 0;
        if (threeD)
        {
            float distance = 0.0F;
            const AudioKitVector toListener = ToListener(c, &distance);
            gain *= DistanceGain(i, c) * ConeGain(c, toListener);
            step *= double(DopplerFactor(c));
        }
        const int inChannels = c.sound->channels;
        BuildMatrix(c, threeD, matrix);
        const bool record = !c.history.empty();
        const float send = anyReverb && gain != 0.0F ? MillibelGain(c.reverb.room) : 0.0F;
        bool ended = false;
        for (int f = 0; f < frames && !ended; ++f)
        {
            const uint64_t clock = m_DSPClock + uint64_t(f);
            if (c.endClock != 0 && clock >= c.endClock)
            {
                ended = true;
                break;
            }
            if (clock < c.startClock)
                continue;
            float* out = &target[size_t(f) * outChannels];
            const float t = float(c.fraction);
            float signal[kMaxDecoderChannels];
            for (int ch = 0; ch < inChannels; ++ch)
                signal[ch] = gain * (c.current[ch] + t * (c.next[ch] - c.current[ch]));
            if (record)
            {
                float* slot = &c.history[size_t(c.historyWritten % uint64_t(kAudioKitMaxWaveData)) * size_t(inChannels)];
                std::memcpy(slot, signal, sizeof(float) * size_t(inChannels));
                ++c.historyWritten;
            }
            for (int ch = 0; ch < inChannels; ++ch)
                for (int o = 0; o < outChannels; ++o)
                    out[o] += matrix[ch][o] * signal[ch];
            if (send != 0.0F)
            {
                float* sendOut = &m_ReverbSend[size_t(f) * outChannels];
                for (int ch = 0; ch < inChannels; ++ch)
                    for (int o = 0; o < outChannels; ++o)
                        sendOut[o] += send * matrix[ch][o] * signal[ch];
            }
            c.fraction += step;
            while (c.fraction >= 1.0)
            {
                c.fraction -= 1.0;
                if (!c.hasNext)
                {
                    ended = true;
                    break;
                }
                std::memcpy(c.current, c.next, sizeof(c.current));
                if (c.nextIndex != -2)
                    c.currentIndex = c.nextIndex;
                c.hasNext = Pull(c, c.next, &c.nextIndex);
                if (!c.hasNext)
                    std::fill(std::begin(c.next), std::end(c.next), 0.0F);
            }
        }
        if (ended)
            FreeChannel(int(i));
    }
    ProcessBuses(frames, outChannels);
    if (anyReverb)
        ProcessReverbs(frames, outChannels);
    if (!m_OutputHistory.empty())
        for (int f = 0; f < frames; ++f, ++m_OutputHistoryWritten)
            std::memcpy(&m_OutputHistory[size_t(m_OutputHistoryWritten % uint64_t(kAudioKitMaxWaveData)) * size_t(outChannels)],
                        &m_Block[size_t(f) * size_t(outChannels)], sizeof(float) * size_t(outChannels));
    m_DSPClock += uint64_t(frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_CPUUsage = float(100.0 * seconds * m_SampleRate / frames);
}
} // namespace audiokit

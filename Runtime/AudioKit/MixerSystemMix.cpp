// The mix: one block of every playing channel through the group tree, its units and the reverbs.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

#include <emmintrin.h>

namespace audiokit
{
void MixerSystem::MixFrames(float* out, int frames)
{
    std::lock_guard<KitLock> lock(m_Mutex);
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
                state.dsp.value = m_DSPs.IdOfSlot(uint32_t(d));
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

void AddPanned(const float* v, int ins, int frames, const float (*m)[kMaxOutputChannels], int outs, float* out)
{
    if (outs == 2 && ins == 1)
    {
        const float l = m[0][0], r = m[0][1];
        const __m128 lr = _mm_setr_ps(l, r, l, r);
        int f = 0;
        for (; f + 4 <= frames; f += 4)
        {
            _mm_prefetch(reinterpret_cast<const char*>(v + f + kPrefetchFloats), _MM_HINT_T0);
            const __m128 x = _mm_loadu_ps(v + f);
            _mm_storeu_ps(out + 2 * f, _mm_add_ps(_mm_loadu_ps(out + 2 * f), _mm_mul_ps(lr, _mm_unpacklo_ps(x, x))));
            _mm_storeu_ps(out + 2 * f + 4, _mm_add_ps(_mm_loadu_ps(out + 2 * f + 4), _mm_mul_ps(lr, _mm_unpackhi_ps(x, x))));
        }
        for (; f < frames; ++f)
        {
            out[2 * f] += l * v[f];
            out[2 * f + 1] += r * v[f];
        }
        return;
    }
    if (outs == 2 && ins == 2)
    {
        const float ll = m[0][0], lr = m[0][1], rl = m[1][0], rr = m[1][1];
        // Two frames a register: (a0 b0 a1 b1) gives (ll a0 + rl b0, lr a0 + rr b0, ...).
        const __m128 fromLeft = _mm_setr_ps(ll, lr, ll, lr), fromRight = _mm_setr_ps(rl, rr, rl, rr);
        const auto two = [&](int f) {
            const __m128 x = _mm_loadu_ps(v + 2 * f);
            const __m128 a = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 0, 0)), b = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 1, 1));
            _mm_storeu_ps(out + 2 * f, _mm_add_ps(_mm_loadu_ps(out + 2 * f), _mm_add_ps(_mm_mul_ps(fromLeft, a), _mm_mul_ps(fromRight, b))));
        };
        int f = 0;
        for (; f + 8 <= frames; f += 8)
        {
            // Voices read in place are mostly not in the cache: ask for them ahead, a line at a time.
            _mm_prefetch(reinterpret_cast<const char*>(v + 2 * f + kPrefetchFloats), _MM_HINT_T0);
            two(f);
            two(f + 2);
            two(f + 4);
            two(f + 6);
        }
        for (; f + 2 <= frames; f += 2)
            two(f);
        for (; f < frames; ++f)
        {
            const float a = v[2 * f], b = v[2 * f + 1];
            out[2 * f] += ll * a + rl * b;
            out[2 * f + 1] += lr * a + rr * b;
        }
        return;
    }
    for (int f = 0; f < frames; ++f)
    {
        const float* in = v + size_t(f) * size_t(ins);
        float* o = out + size_t(f) * size_t(outs);
        for (int i = 0; i < ins; ++i)
            for (int k = 0; k < outs; ++k)
                o[k] += m[i][k] * in[i];
    }
}

void MixerSystem::RecordFrames(KitVector<float>& ring, uint64_t written, const float* frames, int count, int channels, float gain)
{
    const uint64_t ringFrames = kAudioKitMaxWaveData;
    if (uint64_t(count) > ringFrames)
    {
        frames += size_t(uint64_t(count) - ringFrames) * size_t(channels);
        written += uint64_t(count) - ringFrames;
        count = int(ringFrames);
    }
    while (count > 0)
    {
        const uint64_t at = written % ringFrames;
        const int run = int(std::min<uint64_t>(uint64_t(count), ringFrames - at));
        float* to = ring.data() + size_t(at) * size_t(channels);
        const size_t floats = size_t(run) * size_t(channels);
        size_t i = 0;
        if ((reinterpret_cast<uintptr_t>(to) & 15) == 0)
        {
            const __m128 g = _mm_set1_ps(gain);
            for (; i + 4 <= floats; i += 4)
                _mm_stream_ps(to + i, _mm_mul_ps(g, _mm_loadu_ps(frames + i)));
        }
        for (; i < floats; ++i)
            to[i] = gain * frames[i];
        frames += floats;
        written += uint64_t(run);
        count -= run;
    }
    // The streaming stores are seen by other threads once the lock is released.
    _mm_sfence();
}

bool MixerSystem::MixChannel(int slot, ChannelSlot& c, int frames, bool anyReverb)
{
    const uint32_t id = m_Channels.IdOfSlot(uint32_t(slot));
    // Held for the block: a callback may release the sound, whose samples the voice may be.
    const std::shared_ptr<SoundData> sound = c.sound;
    const int ins = sound->channels, outs = m_OutputChannels;

    // The frames of the block the channel sounds in: from its start clock to its end clock. The block that
    // plays the last frame before the end clock frees the channel, also when that frame is its last.
    const uint64_t clock = m_DSPClock;
    int first = 0, last = frames;
    bool ended = false;
    if (c.startClock > clock)
        first = int(std::min<uint64_t>(uint64_t(frames), c.startClock - clock));
    if (c.endClock != 0 && c.endClock <= clock + uint64_t(frames))
    {
        last = c.endClock > clock ? int(c.endClock - clock) : 0;
        ended = true;
    }
    if (first >= last)
        return ended;

    const bool threeD = (c.mode & kAudioKit3D) != 0;
    double step = double(c.frequency) / double(m_SampleRate);
    if (threeD)
        step *= double(Placement(slot, c).doppler);
    // A sample read where it lies runs no callback: its gains come first, and it is mixed straight in.
    const bool inPlace = ReadsInPlace(c, step, last - first);
    const float* voice = nullptr;
    int made = last - first;
    if (!inPlace)
    {
        bool soundEnded = false;
        made = RenderVoice(c, id, step, last - first, &voice, &soundEnded);
        if (made < 0)
            return false; // a unit's callback stopped the channel
        ended = ended || soundEnded;
    }

    float gain = c.mute ? 0.0F : c.volume;
    if (threeD)
    {
        // The cone by the settings before the rolloff callback runs, the matrix by those after it.
        const float cone = Placement(slot, c).cone;
        gain *= DistanceGain(size_t(slot), c) * cone;
        if (m_Channels.Get(id) != &c)
            return false; // the rolloff callback stopped it
    }
    // The channel's own signal (its volume, distance and cone) is what its wave data reads; the groups'
    // volumes on the way to the output, the global volume among them, apply to the mix only.
    const float channelGain = gain;
    float routeVolume = 0.0F;
    float* target = RouteFrom(c.group, &routeVolume);
    gain *= routeVolume;
    const float send = anyReverb && gain != 0.0F ? MillibelGain(c.reverb.room) : 0.0F;
    float scaled[kMaxDecoderChannels][kMaxOutputChannels];
    if (gain != 0.0F)
    {
        float built[kMaxDecoderChannels][kMaxOutputChannels];
        const float (*matrix)[kMaxOutputChannels] = built;
        if (threeD)
            matrix = Placement(slot, c).matrix;
        else
            BuildMatrix(c, false, built);
        for (int i = 0; i < ins; ++i)
            for (int o = 0; o < outs; ++o)
                scaled[i][o] = gain * matrix[i][o];
    }
    if (inPlace)
    {
        if (send == 0.0F)
        {
            MixInPlace(slot, c, step, made, channelGain, gain != 0.0F ? scaled : nullptr, outs, target + size_t(first) * size_t(outs));
            return ended;
        }
        voice = RenderInPlace(slot, c, step, made, channelGain);
    }
    else
    {
        RecordFrames(m_ChannelHistory[size_t(slot)], c.historyWritten, voice, made, ins, channelGain);
        c.historyWritten += uint64_t(made);
    }
    if (gain == 0.0F)
        return ended;
    AddPanned(voice, ins, made, scaled, outs, target + size_t(first) * size_t(outs));
    if (send != 0.0F)
    {
        for (int i = 0; i < ins; ++i)
            for (int o = 0; o < outs; ++o)
                scaled[i][o] *= send;
        AddPanned(voice, ins, made, scaled, outs, m_ReverbSend.data() + size_t(first) * size_t(outs));
    }
    return ended;
}

namespace
{
void PrefetchRange(const void* from, size_t bytes)
{
    const char* p = static_cast<const char*>(from);
    for (size_t at = 0; at < bytes; at += 64)
        _mm_prefetch(p + at, _MM_HINT_T0);
}
} // namespace

void MixerSystem::PrefetchVoices(int frames)
{
    // The mix meets each voice's state and sound through chains of loads that miss one after another
    // from caches left cold since the last block; asked for here, voice by voice in two passes, the
    // misses of all voices overlap.
    const uint32_t slots = uint32_t(m_Channels.SlotCount());
    for (uint32_t i = 0; i < slots; ++i)
        if (const ChannelSlot* c = m_Channels.AtSlot(i); c != nullptr && !c->paused)
        {
            PrefetchRange(c, sizeof(ChannelSlot));
            PrefetchRange(c->sound.get(), 128);
            if (const GroupSlot* group = m_Groups.AtSlot(uint32_t(c->group)))
                PrefetchRange(group, sizeof(GroupSlot));
            if ((c->mode & kAudioKit3D) != 0)
                PrefetchRange(&m_Placements[i], offsetof(ChannelPlacement, matrix) + 2 * sizeof(ChannelPlacement::matrix[0]));
        }
    for (uint32_t i = 0; i < slots; ++i)
    {
        const ChannelSlot* c = m_Channels.AtSlot(i);
        if (c == nullptr || c->paused)
            continue;
        // The oldest pending block, which the block may drop, and the next, which it writes.
        const HistoryBlock* pending = PendingHistory(int(i));
        _mm_prefetch(reinterpret_cast<const char*>(&pending[c->pendingFirst]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&pending[(c->pendingFirst + c->pendingCount) % kPendingHistoryBlocks]), _MM_HINT_T0);
        const SoundData& s = *c->sound;
        if (s.kind != SoundKind::Sample || c->currentIndex < 0 || c->currentIndex >= s.lengthFrames)
            continue;
        // Somewhat more than the frames the block reads (Doppler shifts move them a little).
        const double step = double(c->frequency) / double(m_SampleRate);
        const int64_t reads = std::min<int64_t>(s.lengthFrames - c->currentIndex, int64_t(double(frames) * step * 1.25) + 4);
        const char* from = reinterpret_cast<const char*>(s.samples.data() + size_t(c->currentIndex) * size_t(s.channels));
        const size_t bytes = size_t(reads) * size_t(s.channels) * sizeof(float);
        PrefetchRange(from, std::min<size_t>(bytes, 1024));
        for (size_t at = (4096 - (reinterpret_cast<uintptr_t>(from) & 4095)); at < bytes; at += 4096)
            _mm_prefetch(from + at, _MM_HINT_T0);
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
    if (m_GroupsMayHaveUnits)
    {
        m_Groups.ForEach([&](uint32_t id, GroupSlot& group) {
            if (group.dsps.empty())
                return;
            group.bus.assign(blockFloats, 0.0F);
            m_BusOrder.push_back(int(KitSlotTable<GroupSlot>::Layout::SlotOf(id)));
        });
        // Without units on any group, the walk over every group waits for the next unit added.
        m_GroupsMayHaveUnits = !m_BusOrder.empty();
    }
    // Deepest first, then by slot; std::sort does not allocate as the stable sort may.
    std::sort(m_BusOrder.begin(), m_BusOrder.end(), [this](int a, int b) {
        const int da = GroupDepth(a), db = GroupDepth(b);
        return da != db ? da > db : a < b;
    });
    bool anyReverb = false;
    m_Reverbs.ForEach([&](uint32_t, const ReverbSlot& r) { anyReverb = anyReverb || r.active; });
    m_ReverbSend.assign(anyReverb ? blockFloats : 0, 0.0F);
    PrefetchVoices(frames);
    for (uint32_t i = 0; i < m_Channels.SlotCount(); ++i)
    {
        ChannelSlot* c = m_Channels.AtSlot(i);
        if (c != nullptr && !c->paused && MixChannel(int(i), *c, frames, anyReverb))
            FreeChannel(int(i));
    }
    ProcessBuses(frames, outChannels);
    if (anyReverb)
        ProcessReverbs(frames, outChannels);
    RecordFrames(m_OutputHistory, m_OutputHistoryWritten, m_Block.data(), frames, outChannels, 1.0F);
    m_OutputHistoryWritten += uint64_t(frames);
    m_DSPClock += uint64_t(frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_CPUUsage = float(100.0 * seconds * m_SampleRate / frames);
}
} // namespace audiokit

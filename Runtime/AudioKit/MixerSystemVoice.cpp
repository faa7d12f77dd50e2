// A channel's voice: its sound read in runs (samples in place, compressed samples decoded straight into
// the window, streams from their ring, units a block at a time) and resampled linearly a block at once.
//
// The resampler's state is a pair of source frames (current, next) and the fraction between them; frame
// j of a block lies at fraction + j * step from current. A block reads the source frames it passes over
// into a window that starts with that pair, or reads a sample where it lies, and leaves the pair and
// fraction where its last frame left them.

#include "Runtime/AudioKit/MixerSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <immintrin.h>

namespace audiokit
{
namespace
{
// Positions in source frames from the current one, in 32.32 fixed point: frame j of a block lies at
// start + j * increment. Exact integer steps make the frames a block reads, the place where it ends and
// the interpolation weights agree to the last bit, and cost one addition a frame.
struct VoiceCursor
{
    uint64_t start = 0;
    uint64_t increment = 0;

    VoiceCursor(double fraction, double step)
        : start(uint64_t(std::llround(fraction * 4294967296.0))), increment(uint64_t(std::llround(step * 4294967296.0)))
    {
    }
    VoiceCursor(uint64_t startAt, uint64_t by) : start(startAt), increment(by) {}
    uint64_t At(int j) const { return start + uint64_t(j) * increment; }
    static int64_t Whole(uint64_t position) { return int64_t(position >> 32); }
    static double Fraction(uint64_t position) { return double(uint32_t(position)) * (1.0 / 4294967296.0); }
    // The frames a block of `count` reads: up to the one under its end and the one after it.
    int64_t FramesNeeded(int count) const { return Whole(At(count)) + 2; }
    bool IsEqualRate() const { return increment == (uint64_t(1) << 32); }
};

// The largest step the window path takes (source frames per output frame); beyond it a voice is
// rendered frame by frame.
const double kMaxWindowStep = 65536.0;

// Two floats from anywhere, in the low half.
inline __m128 LoadPair(const float* p) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }

// The weight of a position between its two frames: the top 24 bits of its fraction, as the SIMD loops
// take them four at a time.
inline float VoiceWeight(uint32_t low) { return float(int32_t(low >> 8)) * (1.0F / 16777216.0F); }

// Linear interpolation over the window `w` (`channels` interleaved; its first `real` frames are the
// sound's, the one after them silence): up to `count` frames into `out`, stopping before the first that
// lies at or past `real`. Returns the frames made.
int ResampleWindow(const float* w, int channels, int64_t real, const VoiceCursor& cursor, int count, float* out)
{
    // Positions only grow: the frames made are those before the first one at or past `real`.
    const uint64_t limit = uint64_t(real) << 32;
    int made = count;
    if (count > 0 && cursor.At(count - 1) >= limit)
        made = cursor.start >= limit ? 0 : int(std::min<uint64_t>(uint64_t(count), (limit - cursor.start + cursor.increment - 1) / cursor.increment));
    if (cursor.IsEqualRate())
    {
        // Equal rates: one weight for the whole block.
        const float t = VoiceWeight(uint32_t(cursor.start));
        const size_t floats = size_t(made) * size_t(channels);
        for (size_t i = 0; i < floats; ++i)
            out[i] = w[i] + t * (w[i + size_t(channels)] - w[i]);
        return made;
    }
    uint64_t position = cursor.start;
    int j = 0;
    // Four frames at a time: the positions' fractions advance in four 32-bit lanes (they wrap as the
    // 64-bit positions carry), the frames under them are loaded one by one.
    const __m128i step4 = _mm_set1_epi32(int32_t(uint32_t(cursor.increment) * 4U));
    __m128i lows = _mm_set_epi32(int32_t(uint32_t(position + 3 * cursor.increment)), int32_t(uint32_t(position + 2 * cursor.increment)),
                         int32_t(uint32_t(position + cursor.increment)), int32_t(uint32_t(position)));
    const __m128 scale = _mm_set1_ps(1.0F / 16777216.0F);
    switch (channels)
    {
        case 1:
            for (; j + 4 <= made; j += 4)
            {
                const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(lows, 8)), scale);
                lows = _mm_add_epi32(lows, step4);
                // (w[k], w[k + 1]) of each frame.
                const __m128 p0 = LoadPair(w + (position >> 32));
                const __m128 p1 = LoadPair(w + ((position + cursor.increment) >> 32));
                const __m128 p2 = LoadPair(w + ((position + 2 * cursor.increment) >> 32));
                const __m128 p3 = LoadPair(w + ((position + 3 * cursor.increment) >> 32));
                position += 4 * cursor.increment;
                const __m128 p01 = _mm_unpacklo_ps(p0, p1); // a0 a1 b0 b1
                const __m128 p23 = _mm_unpacklo_ps(p2, p3); // a2 a3 b2 b3
                const __m128 a = _mm_movelh_ps(p01, p23);
                const __m128 b = _mm_movehl_ps(p23, p01);
                _mm_storeu_ps(out + j, _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a))));
            }
            for (; j < made; ++j, position += cursor.increment)
            {
                const float* a = w + (position >> 32);
                const float t = VoiceWeight(uint32_t(position));
                out[j] = a[0] + t * (a[1] - a[0]);
            }
            break;
        case 2:
            for (; j + 4 <= made; j += 4)
            {
                const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(lows, 8)), scale);
                lows = _mm_add_epi32(lows, step4);
                // (left k, right k, left k + 1, right k + 1) of each frame.
                const __m128 f0 = _mm_loadu_ps(w + 2 * (position >> 32));
                const __m128 f1 = _mm_loadu_ps(w + 2 * ((position + cursor.increment) >> 32));
                const __m128 f2 = _mm_loadu_ps(w + 2 * ((position + 2 * cursor.increment) >> 32));
                const __m128 f3 = _mm_loadu_ps(w + 2 * ((position + 3 * cursor.increment) >> 32));
                position += 4 * cursor.increment;
                const __m128 a01 = _mm_movelh_ps(f0, f1), b01 = _mm_movehl_ps(f1, f0);
                const __m128 a23 = _mm_movelh_ps(f2, f3), b23 = _mm_movehl_ps(f3, f2);
                const __m128 t01 = _mm_unpacklo_ps(t, t), t23 = _mm_unpackhi_ps(t, t);
                _mm_storeu_ps(out + 2 * j, _mm_add_ps(a01, _mm_mul_ps(t01, _mm_sub_ps(b01, a01))));
                _mm_storeu_ps(out + 2 * j + 4, _mm_add_ps(a23, _mm_mul_ps(t23, _mm_sub_ps(b23, a23))));
            }
            for (; j < made; ++j, position += cursor.increment)
            {
                const float* a = w + 2 * (position >> 32);
                const float t = VoiceWeight(uint32_t(position));
                out[2 * j] = a[0] + t * (a[2] - a[0]);
                out[2 * j + 1] = a[1] + t * (a[3] - a[1]);
            }
            break;
        default:
            for (; j < made; ++j, position += cursor.increment)
            {
                const float* a = w + size_t(position >> 32) * size_t(channels);
                const float t = VoiceWeight(uint32_t(position));
                for (int c = 0; c < channels; ++c)
                    out[size_t(j) * size_t(channels) + size_t(c)] = a[c] + t * (a[c + channels] - a[c]);
            }
            break;
    }
    return made;
}

// The `count` frames under `cursor` of a sound read in place from `w`: the sound itself at equal rates
// and no fraction, else resampled into `scratch`.
const float* InPlaceVoice(const float* w, int channels, const VoiceCursor& cursor, int count, float* scratch)
{
    if (cursor.IsEqualRate() && cursor.start == 0)
        return w;
    ResampleWindow(w, channels, cursor.FramesNeeded(count), cursor, count, scratch);
    return scratch;
}

// MixResampled's loop eight frames at a time on processors with AVX2: each 128-bit half of a register
// does what the four-frame loop does for two or four frames, the same operations in the same order, so
// the sums agree to the bit. Mixes the first whole eights of `count` frames from `position` on and
// returns how many frames it mixed.
__attribute__((target("avx2"))) int MixResampledEights(const float* w, int channels, uint64_t position, uint64_t increment, int count,
                                                      const float (*m)[kMaxOutputChannels], float* out)
{
    const __m256i step8 = _mm256_set1_epi32(int32_t(uint32_t(increment) * 8U));
    __m256i lows = _mm256_setr_epi32(int32_t(uint32_t(position)), int32_t(uint32_t(position + increment)), int32_t(uint32_t(position + 2 * increment)),
                                     int32_t(uint32_t(position + 3 * increment)), int32_t(uint32_t(position + 4 * increment)),
                                     int32_t(uint32_t(position + 5 * increment)), int32_t(uint32_t(position + 6 * increment)),
                                     int32_t(uint32_t(position + 7 * increment)));
    const __m256 scale = _mm256_set1_ps(1.0F / 16777216.0F);
    int j = 0;
    if (channels == 1)
    {
        const __m256 lr = _mm256_setr_ps(m[0][0], m[0][1], m[0][0], m[0][1], m[0][0], m[0][1], m[0][0], m[0][1]);
        for (; j + 8 <= count; j += 8)
        {
            const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(lows, 8)), scale);
            lows = _mm256_add_epi32(lows, step8);
            _mm_prefetch(reinterpret_cast<const char*>(w + (position >> 32) + kPrefetchFloats), _MM_HINT_T0);
            __m128 p[8];
            for (int k = 0; k < 8; ++k)
                p[k] = LoadPair(w + ((position + uint64_t(k) * increment) >> 32));
            position += 8 * increment;
            const __m128 p01 = _mm_unpacklo_ps(p[0], p[1]), p23 = _mm_unpacklo_ps(p[2], p[3]);
            const __m128 p45 = _mm_unpacklo_ps(p[4], p[5]), p67 = _mm_unpacklo_ps(p[6], p[7]);
            const __m256 a = _mm256_set_m128(_mm_movelh_ps(p45, p67), _mm_movelh_ps(p01, p23));
            const __m256 b = _mm256_set_m128(_mm_movehl_ps(p67, p45), _mm_movehl_ps(p23, p01));
            const __m256 v = _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
            // (v0 v0 v1 v1 | v4 v4 v5 v5) and (v2 v2 v3 v3 | v6 v6 v7 v7), in frame order.
            const __m256 lo = _mm256_unpacklo_ps(v, v), hi = _mm256_unpackhi_ps(v, v);
            float* o = out + 2 * j;
            _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_mul_ps(lr, _mm256_permute2f128_ps(lo, hi, 0x20))));
            _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_mul_ps(lr, _mm256_permute2f128_ps(lo, hi, 0x31))));
        }
        return j;
    }
    const __m256 fromLeft = _mm256_setr_ps(m[0][0], m[0][1], m[0][0], m[0][1], m[0][0], m[0][1], m[0][0], m[0][1]);
    const __m256 fromRight = _mm256_setr_ps(m[1][0], m[1][1], m[1][0], m[1][1], m[1][0], m[1][1], m[1][0], m[1][1]);
    const __m256i firstFour = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), lastFour = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    for (; j + 8 <= count; j += 8)
    {
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(lows, 8)), scale);
        lows = _mm256_add_epi32(lows, step8);
        _mm_prefetch(reinterpret_cast<const char*>(w + 2 * (position >> 32) + kPrefetchFloats), _MM_HINT_T0);
        // Frames k and k + 1 under each position: (f0 | f2) beside (f1 | f3) give the a and b pairs as
        // the four-frame loop's movelh and movehl do.
        const float* f[8];
        for (int k = 0; k < 8; ++k)
            f[k] = w + 2 * ((position + uint64_t(k) * increment) >> 32);
        position += 8 * increment;
        for (int half = 0; half < 2; ++half)
        {
            const float* const* g = f + 4 * half;
            const __m256d even = _mm256_castps_pd(_mm256_loadu2_m128(g[2], g[0]));
            const __m256d odd = _mm256_castps_pd(_mm256_loadu2_m128(g[3], g[1]));
            const __m256 a = _mm256_castpd_ps(_mm256_unpacklo_pd(even, odd)), b = _mm256_castpd_ps(_mm256_unpackhi_pd(even, odd));
            const __m256 tt = _mm256_permutevar8x32_ps(t, half == 0 ? firstFour : lastFour);
            const __m256 v = _mm256_add_ps(a, _mm256_mul_ps(tt, _mm256_sub_ps(b, a)));
            const __m256 l = _mm256_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0)), r = _mm256_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
            float* o = out + 2 * (j + 4 * half);
            _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_add_ps(_mm256_mul_ps(fromLeft, l), _mm256_mul_ps(fromRight, r))));
        }
    }
    return j;
}

// Read during static initialisation, possibly before the compiler's own processor probe ran.
const bool s_HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// ResampleWindow and AddPanned in one pass for the shapes most voices have (mono or stereo onto stereo):
// `count` frames resampled from `w`, whose frames under all of them are the sound's, `m` applied and
// added to `out`. Each frame's arithmetic is theirs, in their order, so the sums agree to the bit.
// Other shapes, and equal rates, go through InPlaceVoice and AddPanned.
void MixResampled(const float* w, int channels, const VoiceCursor& cursor, int count, const float (*m)[kMaxOutputChannels], int outs, float* out,
                  float* scratch)
{
    if (outs != 2 || (channels != 1 && channels != 2) || cursor.IsEqualRate())
    {
        AddPanned(InPlaceVoice(w, channels, cursor, count, scratch), channels, count, m, outs, out);
        return;
    }
    uint64_t position = cursor.start;
    const uint64_t increment = cursor.increment;
    int j = 0;
    if (s_HasAvx2)
    {
        j = MixResampledEights(w, channels, position, increment, count, m, out);
        position += uint64_t(j) * increment;
    }
    const __m128i step4 = _mm_set1_epi32(int32_t(uint32_t(increment) * 4U));
    __m128i lows = _mm_set_epi32(int32_t(uint32_t(position + 3 * increment)), int32_t(uint32_t(position + 2 * increment)),
                                 int32_t(uint32_t(position + increment)), int32_t(uint32_t(position)));
    const __m128 scale = _mm_set1_ps(1.0F / 16777216.0F);
    if (channels == 1)
    {
        const float l = m[0][0], r = m[0][1];
        const __m128 lr = _mm_setr_ps(l, r, l, r);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(lows, 8)), scale);
            lows = _mm_add_epi32(lows, step4);
            // The sound is read once and mostly not in the cache: ask for it ahead.
            _mm_prefetch(reinterpret_cast<const char*>(w + (position >> 32) + kPrefetchFloats), _MM_HINT_T0);
            const __m128 p0 = LoadPair(w + (position >> 32));
            const __m128 p1 = LoadPair(w + ((position + increment) >> 32));
            const __m128 p2 = LoadPair(w + ((position + 2 * increment) >> 32));
            const __m128 p3 = LoadPair(w + ((position + 3 * increment) >> 32));
            position += 4 * increment;
            const __m128 p01 = _mm_unpacklo_ps(p0, p1), p23 = _mm_unpacklo_ps(p2, p3);
            const __m128 a = _mm_movelh_ps(p01, p23), b = _mm_movehl_ps(p23, p01);
            const __m128 v = _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
            float* o = out + 2 * j;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(lr, _mm_unpacklo_ps(v, v))));
            _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(lr, _mm_unpackhi_ps(v, v))));
        }
        for (; j < count; ++j, position += increment)
        {
            const float* a = w + (position >> 32);
            const float t = VoiceWeight(uint32_t(position));
            const float v = a[0] + t * (a[1] - a[0]);
            out[2 * j] += l * v;
            out[2 * j + 1] += r * v;
        }
        return;
    }
    const float ll = m[0][0], lr = m[0][1], rl = m[1][0], rr = m[1][1];
    const __m128 fromLeft = _mm_setr_ps(ll, lr, ll, lr), fromRight = _mm_setr_ps(rl, rr, rl, rr);
    for (; j + 4 <= count; j += 4)
    {
        const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(lows, 8)), scale);
        lows = _mm_add_epi32(lows, step4);
        _mm_prefetch(reinterpret_cast<const char*>(w + 2 * (position >> 32) + kPrefetchFloats), _MM_HINT_T0);
        const __m128 f0 = _mm_loadu_ps(w + 2 * (position >> 32));
        const __m128 f1 = _mm_loadu_ps(w + 2 * ((position + increment) >> 32));
        const __m128 f2 = _mm_loadu_ps(w + 2 * ((position + 2 * increment) >> 32));
        const __m128 f3 = _mm_loadu_ps(w + 2 * ((position + 3 * increment) >> 32));
        position += 4 * increment;
        const __m128 a01 = _mm_movelh_ps(f0, f1), b01 = _mm_movehl_ps(f1, f0);
        const __m128 a23 = _mm_movelh_ps(f2, f3), b23 = _mm_movehl_ps(f3, f2);
        const __m128 t01 = _mm_unpacklo_ps(t, t), t23 = _mm_unpackhi_ps(t, t);
        const __m128 v01 = _mm_add_ps(a01, _mm_mul_ps(t01, _mm_sub_ps(b01, a01)));
        const __m128 v23 = _mm_add_ps(a23, _mm_mul_ps(t23, _mm_sub_ps(b23, a23)));
        float* o = out + 2 * j;
        const __m128 l01 = _mm_shuffle_ps(v01, v01, _MM_SHUFFLE(2, 2, 0, 0)), r01 = _mm_shuffle_ps(v01, v01, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 l23 = _mm_shuffle_ps(v23, v23, _MM_SHUFFLE(2, 2, 0, 0)), r23 = _mm_shuffle_ps(v23, v23, _MM_SHUFFLE(3, 3, 1, 1));
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_add_ps(_mm_mul_ps(fromLeft, l01), _mm_mul_ps(fromRight, r01))));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_add_ps(_mm_mul_ps(fromLeft, l23), _mm_mul_ps(fromRight, r23))));
    }
    for (; j < count; ++j, position += increment)
    {
        const float* a = w + 2 * (position >> 32);
        const float t = VoiceWeight(uint32_t(position));
        const float vl = a[0] + t * (a[2] - a[0]), vr = a[1] + t * (a[3] - a[1]);
        out[2 * j] += ll * vl + rl * vr;
        out[2 * j + 1] += lr * vl + rr * vr;
    }
}

// Moves the resampler of a channel read in place past the `count` frames under `cursor`.
void AdvanceInPlace(ChannelSlot& c, const VoiceCursor& cursor, int count)
{
    const int n = c.sound->channels;
    const float* w = &c.sound->samples[size_t(c.currentIndex * n)];
    const uint64_t end = cursor.At(count);
    const int64_t k = VoiceCursor::Whole(end);
    c.fraction = VoiceCursor::Fraction(end);
    c.currentIndex += k;
    c.nextIndex = c.currentIndex + 1;
    c.readIndex = c.nextIndex + 1;
    std::memcpy(c.current, w + k * n, sizeof(float) * size_t(n));
    std::memcpy(c.next, w + (k + 1) * n, sizeof(float) * size_t(n));
}
} // namespace

bool MixerSystem::ReadsInPlace(const ChannelSlot& c, double step, int count) const
{
    const SoundData& s = *c.sound;
    if (count <= 0 || step > kMaxWindowStep || s.kind != SoundKind::Sample || !c.hasNext || c.currentIndex < 0 ||
        c.nextIndex != c.currentIndex + 1)
        return false;
    return c.currentIndex + VoiceCursor(c.fraction, step).FramesNeeded(count) <= s.lengthFrames;
}

void MixerSystem::KeepOldestHistory(int slot, ChannelSlot& c)
{
    const HistoryBlock b = PendingHistory(slot)[c.pendingFirst];
    c.pendingFirst = (c.pendingFirst + 1) % kPendingHistoryBlocks;
    --c.pendingCount;
    // Only the frames still in the ring: older ones share their places with newer frames.
    const uint64_t kept = std::min<uint64_t>(c.historyWritten, uint64_t(kAudioKitMaxWaveData));
    const uint64_t from = c.historyWritten - kept;
    if (b.at + uint64_t(b.count) <= from)
        return;
    const int skip = b.at < from ? int(from - b.at) : 0;
    const int n = c.sound->channels;
    const float* w = &c.sound->samples[size_t(b.frame * n)];
    const float* voice = InPlaceVoice(w, n, VoiceCursor(b.start, b.increment), b.count, m_HistoryScratch.data());
    RecordFrames(m_ChannelHistory[size_t(slot)], b.at + uint64_t(skip), voice + size_t(skip) * size_t(n), b.count - skip, n, b.gain);
}

void MixerSystem::KeepHistory(int slot, ChannelSlot& c)
{
    while (c.pendingCount > 0)
        KeepOldestHistory(slot, c);
}

void MixerSystem::KeepHistoryOf(const SoundData* sound)
{
    for (uint32_t i = 0; i < m_Channels.SlotCount(); ++i)
        if (ChannelSlot* c = m_Channels.AtSlot(i); c != nullptr && c->sound.get() == sound && c->pendingCount > 0)
            KeepHistory(int(i), *c);
}

void MixerSystem::PushHistory(int slot, ChannelSlot& c, uint64_t start, uint64_t increment, int count, float gain)
{
    // Blocks wholly out of the ring are done with; a full list writes its oldest.
    while (c.pendingCount > 0)
    {
        const HistoryBlock& oldest = PendingHistory(slot)[c.pendingFirst];
        if (oldest.at + uint64_t(oldest.count) + uint64_t(kAudioKitMaxWaveData) > c.historyWritten)
            break;
        c.pendingFirst = (c.pendingFirst + 1) % kPendingHistoryBlocks;
        --c.pendingCount;
    }
    if (c.pendingCount == kPendingHistoryBlocks)
        KeepOldestHistory(slot, c);
    HistoryBlock& b = PendingHistory(slot)[(c.pendingFirst + c.pendingCount) % kPendingHistoryBlocks];
    ++c.pendingCount;
    b.at = c.historyWritten;
    b.frame = c.currentIndex;
    b.start = start;
    b.increment = increment;
    b.gain = gain;
    b.count = count;
    c.historyWritten += uint64_t(count);
}

const float* MixerSystem::RenderInPlace(int slot, ChannelSlot& c, double step, int count, float gain)
{
    const int n = c.sound->channels;
    const VoiceCursor cursor(c.fraction, step);
    const float* voice = InPlaceVoice(&c.sound->samples[size_t(c.currentIndex * n)], n, cursor, count, m_Voice.data());
    PushHistory(slot, c, cursor.start, cursor.increment, count, gain);
    AdvanceInPlace(c, cursor, count);
    return voice;
}

void MixerSystem::MixInPlace(int slot, ChannelSlot& c, double step, int count, float gain, const float (*m)[kMaxOutputChannels], int outs,
                             float* out)
{
    const int n = c.sound->channels;
    const VoiceCursor cursor(c.fraction, step);
    if (m != nullptr)
        MixResampled(&c.sound->samples[size_t(c.currentIndex * n)], n, cursor, count, m, outs, out, m_Voice.data());
    PushHistory(slot, c, cursor.start, cursor.increment, count, gain);
    AdvanceInPlace(c, cursor, count);
}

void MixerSystem::StartFrom(ChannelSlot& c, int64_t frame)
{
    c.readIndex = frame;
    c.fetchPosition = c.fetchCount = 0;
    c.fraction = 0.0;
    int64_t index = 0;
    if (PullFrames(c, 0, c.current, 1, &index) < 1)
    {
        std::fill(std::begin(c.current), std::end(c.current), 0.0F);
        c.currentIndex = c.sound->lengthFrames;
        c.hasNext = false;
        c.nextIndex = -1; // nothing to play: ends at the first mix
        return;
    }
    c.currentIndex = index;
    c.hasNext = PullFrames(c, 0, c.next, 1, &c.nextIndex) == 1;
    if (!c.hasNext)
        std::fill(std::begin(c.next), std::end(c.next), 0.0F);
}

int64_t MixerSystem::PullFrames(ChannelSlot& c, uint32_t id, float* out, int64_t count, int64_t* indices)
{
    SoundData& s = *c.sound;
    const int n = s.channels;
    const bool loop = (c.mode & kAudioKitLoopNormal) != 0;
    int64_t done = 0;
    switch (s.kind)
    {
        case SoundKind::Sample:
            while (done < count)
            {
                if (c.readIndex >= s.lengthFrames)
                {
                    if (!loop || s.lengthFrames == 0)
                        break;
                    c.readIndex = 0;
                }
                const int64_t run = std::min(count - done, s.lengthFrames - c.readIndex);
                std::memcpy(out + done * n, &s.samples[size_t(c.readIndex * n)], sizeof(float) * size_t(run * n));
                for (int64_t i = 0; i < run; ++i)
                    indices[done + i] = c.readIndex + i;
                c.readIndex += run;
                done += run;
            }
            return done;
        case SoundKind::Compressed:
            // Decoded straight into the caller's frames.
            while (done < count)
            {
                int64_t got = c.decoder->Read(out + done * n, count - done);
                if (got == 0 && loop && s.lengthFrames > 0 && c.decoder->Seek(0))
                {
                    c.readIndex = 0;
                    got = c.decoder->Read(out + done * n, count - done);
                }
                if (got <= 0)
                    break;
                for (int64_t i = 0; i < got; ++i)
                    indices[done + i] = c.readIndex + i;
                c.readIndex += got;
                done += got;
            }
            return done;
        case SoundKind::Dsp:
            while (done < count)
            {
                // The channel ends with the unit, also in the middle of a block it made.
                const int d = DSPIndex(AudioKitDSP{s.dspId});
                if (d < 0)
                    break;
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
                        state.dsp.value = s.dspId;
                        unit.read(&state, m_DspSilence.data(), c.fetch.data(), unsigned(c.fetch.size() / size_t(n)), n, n);
                        // The callback may have stopped this very channel.
                        if (id != 0 && m_Channels.Get(id) != &c)
                            return -1;
                    }
                    c.fetchPosition = 0;
                    c.fetchCount = int64_t(c.fetch.size()) / n;
                }
                const int64_t run = std::min(count - done, c.fetchCount - c.fetchPosition);
                std::memcpy(out + done * n, &c.fetch[size_t(c.fetchPosition * n)], sizeof(float) * size_t(run * n));
                for (int64_t i = 0; i < run; ++i)
                    indices[done + i] = c.readIndex + i;
                c.fetchPosition += run;
                c.readIndex += run;
                done += run;
            }
            return done;
        case SoundKind::Stream:
        {
            StreamState& st = *s.stream;
            std::lock_guard<std::mutex> lock(st.mutex);
            const int64_t capacity = int64_t(st.ring.size()) / n;
            while (done < count)
            {
                // Offline, or without a stream thread, the mixer decodes a stream that ran dry itself.
                if (st.readFrame == st.writeFrame && !st.atEnd && (!m_Realtime || m_DecodeOnCaller))
                    st.FillLocked();
                if (st.readFrame == st.writeFrame)
                {
                    if (st.atEnd)
                        break;
                    // Not decoded far enough: silence that does not move the stream on.
                    std::fill(out + done * n, out + count * n, 0.0F);
                    std::fill(indices + done, indices + count, int64_t(-2));
                    return count;
                }
                const int64_t at = st.readFrame % capacity;
                const int64_t run = std::min({count - done, st.writeFrame - st.readFrame, capacity - at});
                std::memcpy(out + done * n, &st.ring[size_t(at * n)], sizeof(float) * size_t(run * n));
                for (int64_t i = 0; i < run; ++i)
                    indices[done + i] = s.lengthFrames > 0 ? (c.readIndex + i) % s.lengthFrames : c.readIndex + i;
                st.readFrame += run;
                c.readIndex += run;
                done += run;
            }
            return done;
        }
    }
    return done;
}

int MixerSystem::RenderVoice(ChannelSlot& c, uint32_t id, double step, int count, const float** voice, bool* ended)
{
    const SoundData& s = *c.sound;
    const int n = s.channels;
    *ended = false;
    *voice = m_Voice.data();
    if (count <= 0)
        return 0;
    if (step > kMaxWindowStep)
        return RenderVoiceFrameByFrame(c, id, step, count, ended);

    VoiceCursor cursor(c.fraction, step);

    // Frames not read in place (ReadsInPlace) go through the window: the pair, then the frames pulled
    // after it, in pieces that fit it.
    const int64_t capacity = m_WindowFrames;
    if (cursor.FramesNeeded(1) > capacity)
        return RenderVoiceFrameByFrame(c, id, step, count, ended);
    int made = 0;
    while (made < count)
    {
        cursor = VoiceCursor(c.fraction, step);
        int piece = count - made;
        if (cursor.FramesNeeded(piece) > capacity)
        {
            piece = int(std::clamp(double(capacity - 3) / step, 1.0, double(piece)));
            while (piece > 1 && cursor.FramesNeeded(piece) > capacity)
                --piece;
        }
        const int64_t frames = cursor.FramesNeeded(piece);
        float* w = m_Window.data();
        int64_t* indices = m_WindowIndex.data();
        std::memcpy(w, c.current, sizeof(float) * size_t(n));
        std::memcpy(w + n, c.next, sizeof(float) * size_t(n));
        indices[0] = c.currentIndex;
        indices[1] = c.nextIndex;
        int64_t real = c.hasNext ? 2 : 1;
        if (c.hasNext && frames > 2)
        {
            const int64_t got = PullFrames(c, id, w + 2 * n, frames - 2, indices + 2);
            if (got < 0)
                return -1;
            real += got;
        }
        std::fill(w + real * n, w + (real + 1) * n, 0.0F);
        int produced = piece;
        if (cursor.IsEqualRate() && cursor.start == 0 && frames <= real && made == 0 && piece == count)
            *voice = w; // the window is the voice
        else
            produced = ResampleWindow(w, n, real, cursor, piece, m_Voice.data() + size_t(made) * size_t(n));
        made += produced;
        const uint64_t end = cursor.At(produced);
        const int64_t k = VoiceCursor::Whole(end);
        if (produced < piece || k >= real)
        {
            *ended = true;
            return made;
        }
        c.fraction = VoiceCursor::Fraction(end);
        for (int64_t i = k; i >= 1; --i)
            if (indices[i] != -2)
            {
                c.currentIndex = indices[i];
                break;
            }
        std::memcpy(c.current, w + k * n, sizeof(float) * size_t(n));
        c.hasNext = k + 1 < real;
        std::memcpy(c.next, w + (k + 1) * n, sizeof(float) * size_t(n));
        c.nextIndex = c.hasNext ? indices[k + 1] : -1;
    }
    return made;
}

int MixerSystem::RenderVoiceFrameByFrame(ChannelSlot& c, uint32_t id, double step, int count, bool* ended)
{
    const int n = c.sound->channels;
    for (int f = 0; f < count; ++f)
    {
        const float t = float(c.fraction);
        for (int ch = 0; ch < n; ++ch)
            m_Voice[size_t(f) * size_t(n) + size_t(ch)] = c.current[ch] + t * (c.next[ch] - c.current[ch]);
        c.fraction += step;
        while (c.fraction >= 1.0)
        {
            c.fraction -= 1.0;
            if (!c.hasNext)
            {
                *ended = true;
                return f + 1;
            }
            std::memcpy(c.current, c.next, sizeof(c.current));
            if (c.nextIndex != -2)
                c.currentIndex = c.nextIndex;
            const int64_t got = PullFrames(c, id, c.next, 1, &c.nextIndex);
            if (got < 0)
                return -1;
            c.hasNext = got == 1;
            if (!c.hasNext)
                std::fill(std::begin(c.next), std::end(c.next), 0.0F);
        }
    }
    return count;
}
} // namespace audiokit

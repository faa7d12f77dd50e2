#include "Runtime/Particles/ParticleAnimatorPass.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Particles/RandAdvance.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Math/MathUtility.h"

// The block helpers run inside the pass's loop: always inlined, so that the fields stay in registers.
#define LEGACY_PARTICLE_INLINE inline __attribute__((always_inline))

namespace
{
    constexpr float kColorCap = 4.0F - 0.00001F;
    constexpr size_t kColorTableParticles = 2048;

    uint8_t BlendChannel(uint8_t a, uint8_t b, int w) { return uint8_t(int(a) + ((int(b) - int(a)) * w >> 8)); }

    ColorRGBA32 BlendKeys(const ColorRGBA32& a, const ColorRGBA32& b, int w)
    {
        return ColorRGBA32(BlendChannel(a.r, b.r, w), BlendChannel(a.g, b.g, w), BlendChannel(a.b, b.b, w), BlendChannel(a.a, b.a, w));
    }

    // One particle whose energy has been stepped.
    void AnimateOne(Particle& p, const AnimatorStep& step, bool draws, Rand& rand, MinMaxAABB& bounds)
    {
        if (step.animateColor)
        {
            const float u = std::max(0.0F, std::min(kColorCap, 4.0F * p.energy / p.startEnergy));
            const int k = int(u);
            const int w = int((u - float(k)) * 255.0F + 0.5F);
            p.color = BlendKeys(step.keys[4 - k], step.keys[3 - k], w);
        }
        p.velocity = p.velocity * step.dampingFactor + step.forceStep;
        // Without a random force every draw gives +0.
        Vector3f random(0.0F, 0.0F, 0.0F);
        if (draws)
        {
            random.z = RangedRandom(rand, -step.rndStep.z, step.rndStep.z);
            random.y = RangedRandom(rand, -step.rndStep.y, step.rndStep.y);
            random.x = RangedRandom(rand, -step.rndStep.x, step.rndStep.x);
        }
        p.velocity += random;
        p.velocity += Cross(step.axisStep, p.velocity);
        p.position += p.velocity * step.deltaTime;
        p.size *= step.growFactor;
        bounds.Encapsulate(p.position);
        p.rotation += p.angularVelocity * step.deltaTime;
    }

    // Key blends of four weights at once, two channels in 16 bits with the weight out of 256: per channel
    // a + floor((b - a) * w / 256), as (b - a) * 2 times w * 128, high half.
    LEGACY_PARTICLE_INLINE __m128i BlendKeys4(__m128i from, __m128i to, __m128i w)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i weights = _mm_packs_epi32(_mm_slli_epi32(w, 7), _mm_slli_epi32(w, 7));
        const __m128i pairs = _mm_unpacklo_epi16(weights, weights);
        const __m128i wLo = _mm_unpacklo_epi32(pairs, pairs), wHi = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i aLo = _mm_unpacklo_epi8(from, zero), aHi = _mm_unpackhi_epi8(from, zero);
        const __m128i dLo = _mm_sub_epi16(_mm_unpacklo_epi8(to, zero), aLo), dHi = _mm_sub_epi16(_mm_unpackhi_epi8(to, zero), aHi);
        const __m128i lo = _mm_add_epi16(aLo, _mm_mulhi_epi16(_mm_add_epi16(dLo, dLo), wLo));
        const __m128i hi = _mm_add_epi16(aHi, _mm_mulhi_epi16(_mm_add_epi16(dHi, dHi), wHi));
        return _mm_packus_epi16(lo, hi);
    }

    // Every colour the keys give: entry k * 256 + w is the blend of keys 4 - k and 3 - k at weight w.
    struct ColorTable
    {
        alignas(16) uint32_t entries[4 * 256];
    };

    void BuildColorTable(const ColorRGBA32 keys[5], ColorTable& table)
    {
        __m128i packed[5];
        for (int i = 0; i < 5; ++i)
        {
            uint32_t word;
            std::memcpy(&word, &keys[i], sizeof(word));
            packed[i] = _mm_set1_epi32(int(word));
        }
        for (int k = 0; k < 4; ++k)
            for (int w = 0; w < 256; w += 4)
                _mm_store_si128(reinterpret_cast<__m128i*>(table.entries + k * 256 + w),
                                BlendKeys4(packed[4 - k], packed[3 - k], _mm_setr_epi32(w, w + 1, w + 2, w + 3)));
    }

    enum class BlockColoring
    {
        kNone,
        kBlend,
        kTable
    };

    // Steps the energy of record j, replacing it by the last record while it dies; false once j is past
    // the end.
    inline bool Settle(Particle* data, size_t& count, size_t j, float dt)
    {
        while (j < count)
        {
            const float energy = data[j].energy - dt;
            if (energy > 0.0F)
            {
                data[j].energy = energy;
                return true;
            }
            data[j] = data[count - 1];
            --count;
        }
        return false;
    }

    // The array as the block loops of both widths share it.
    struct BlockRun
    {
        Particle* data;
        size_t count;
        // Where the blocks so far end.
        size_t end;
        bool tailSettled;
    };

    // Bounds folded over the lanes of the blocks so far.
    struct LaneBounds
    {
        float min[3];
        float max[3];
    };

    // Equal extremes are +0 and -0 only; a one-at-a-time pass keeps the first of them it meets.
    float FirstOfEqualZeros(float folded, float initial, const Particle* particles, size_t count, int axis)
    {
        if (folded != 0.0F || initial == 0.0F)
            return folded == 0.0F ? initial : folded;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            const float v = axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
            if (v == 0.0F)
                return v;
        }
        return folded;
    }
}

// Four particles at a time in SSE2 registers.
namespace
{
    namespace animatorlanes4
    {
        LEGACY_PARTICLE_INLINE __m128 LoadChunk(const float* f) { return _mm_loadu_ps(f); }
        LEGACY_PARTICLE_INLINE void StoreChunk(float* f, __m128 v) { _mm_storeu_ps(f, v); }
        LEGACY_PARTICLE_INLINE void LoadFront(const float* f, __m128& first, __m128& second)
        {
            first = _mm_loadu_ps(f);
            second = _mm_loadu_ps(f + 4);
        }
        LEGACY_PARTICLE_INLINE void StoreFront(float* f, __m128 first, __m128 second)
        {
            _mm_storeu_ps(f, first);
            _mm_storeu_ps(f + 4, second);
        }
        LEGACY_PARTICLE_INLINE __m128 MinOf(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
        LEGACY_PARTICLE_INLINE __m128 MaxOf(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
        LEGACY_PARTICLE_INLINE __m128i BlendKeys(__m128i from, __m128i to, __m128i w) { return BlendKeys4(from, to, w); }
        LEGACY_PARTICLE_INLINE __m128i LookUpColors(const ColorTable& table, __m128i index)
        {
            alignas(16) uint32_t at[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
            const uint32_t* e = table.entries;
            return _mm_setr_epi32(int(e[at[0]]), int(e[at[1]]), int(e[at[2]]), int(e[at[3]]));
        }
    }
}
#define ANIMATOR_BLOCKS_NAMESPACE animatorlanes4
#define ANIMATOR_BLOCKS_LANES particlesimd::Lanes4
#include "Runtime/Particles/ParticleAnimatorBlocks.inl"
#undef ANIMATOR_BLOCKS_NAMESPACE
#undef ANIMATOR_BLOCKS_LANES

// Eight at a time in AVX2 registers, where the processor has them: records r and r + 4 share a register.
PARTICLE_LANES_AVX2_BEGIN
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace
{
    namespace animatorlanes8
    {
        LEGACY_PARTICLE_INLINE __m256 LoadChunk(const float* f) { return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f)), _mm_loadu_ps(f + 48), 1); }
        LEGACY_PARTICLE_INLINE void StoreChunk(float* f, __m256 v)
        {
            _mm_storeu_ps(f, _mm256_castps256_ps128(v));
            _mm_storeu_ps(f + 48, _mm256_extractf128_ps(v, 1));
        }
        // The first 32 bytes of records r and r + 4 in one access each.
        LEGACY_PARTICLE_INLINE void LoadFront(const float* f, __m256& first, __m256& second)
        {
            const __m256 a = _mm256_loadu_ps(f), b = _mm256_loadu_ps(f + 48);
            first = _mm256_permute2f128_ps(a, b, 0x20);
            second = _mm256_permute2f128_ps(a, b, 0x31);
        }
        LEGACY_PARTICLE_INLINE void StoreFront(float* f, __m256 first, __m256 second)
        {
            _mm256_storeu_ps(f, _mm256_permute2f128_ps(first, second, 0x20));
            _mm256_storeu_ps(f + 48, _mm256_permute2f128_ps(first, second, 0x31));
        }
        LEGACY_PARTICLE_INLINE __m256 MinOf(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
        LEGACY_PARTICLE_INLINE __m256 MaxOf(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
        // As BlendKeys4, in each 128-bit half.
        LEGACY_PARTICLE_INLINE __m256i BlendKeys(__m256i from, __m256i to, __m256i w)
        {
            const __m256i zero = _mm256_setzero_si256();
            const __m256i weights = _mm256_packs_epi32(_mm256_slli_epi32(w, 7), _mm256_slli_epi32(w, 7));
            const __m256i pairs = _mm256_unpacklo_epi16(weights, weights);
            const __m256i wLo = _mm256_unpacklo_epi32(pairs, pairs), wHi = _mm256_unpackhi_epi32(pairs, pairs);
            const __m256i aLo = _mm256_unpacklo_epi8(from, zero), aHi = _mm256_unpackhi_epi8(from, zero);
            const __m256i dLo = _mm256_sub_epi16(_mm256_unpacklo_epi8(to, zero), aLo), dHi = _mm256_sub_epi16(_mm256_unpackhi_epi8(to, zero), aHi);
            const __m256i lo = _mm256_add_epi16(aLo, _mm256_mulhi_epi16(_mm256_add_epi16(dLo, dLo), wLo));
            const __m256i hi = _mm256_add_epi16(aHi, _mm256_mulhi_epi16(_mm256_add_epi16(dHi, dHi), wHi));
            return _mm256_packus_epi16(lo, hi);
        }
        // The indices leave the register in pairs: a store and narrower loads of it would wait for each other.
        LEGACY_PARTICLE_INLINE __m256i LookUpColors(const ColorTable& table, __m256i index)
        {
            const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
            const uint64_t pairs[4] = {uint64_t(_mm_cvtsi128_si64(lo)), uint64_t(_mm_extract_epi64(lo, 1)), uint64_t(_mm_cvtsi128_si64(hi)),
                                       uint64_t(_mm_extract_epi64(hi, 1))};
            const uint32_t* e = table.entries;
            auto at = [&](int lane) { return int(e[uint32_t(pairs[lane >> 1] >> (32 * (lane & 1)))]); };
            return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
        }
    }
}
#define ANIMATOR_BLOCKS_NAMESPACE animatorlanes8
#define ANIMATOR_BLOCKS_LANES particlesimd::Lanes8
#include "Runtime/Particles/ParticleAnimatorBlocks.inl"
#undef ANIMATOR_BLOCKS_NAMESPACE
#undef ANIMATOR_BLOCKS_LANES
#pragma GCC diagnostic pop
PARTICLE_LANES_AVX2_END

void AnimateLegacyParticles(ParticleArray& particles, MinMaxAABB& bounds, const AnimatorStep& step, Rand& sharedRand)
{
    // Without a random force every draw gives +0: the generator jumps past them at the end.
    const bool draws = !(step.rndStep.x == 0.0F && step.rndStep.y == 0.0F && step.rndStep.z == 0.0F);
    Rand rand = sharedRand;
    const float dt = step.deltaTime;
    // The table costs about as much as blending a thousand particles.
    ColorTable colors;
    BlockColoring coloring = step.animateColor ? BlockColoring::kBlend : BlockColoring::kNone;
    if (step.animateColor && particles.size() >= kColorTableParticles)
    {
        BuildColorTable(step.keys, colors);
        coloring = BlockColoring::kTable;
    }
    const MinMaxAABB initial = bounds;
    LaneBounds folded = {{initial.m_Min.x, initial.m_Min.y, initial.m_Min.z}, {initial.m_Max.x, initial.m_Max.y, initial.m_Max.z}};
    BlockRun run = {particles.data(), particles.size(), 0, false};
    // Eight at a time while eight are left, then four.
    if (ParticleSimdUsesEightLanes())
        animatorlanes8::AnimateBlocks(run, step, draws, coloring, colors, rand, folded);
    if (!run.tailSettled)
        animatorlanes4::AnimateBlocks(run, step, draws, coloring, colors, rand, folded);
    Particle* data = run.data;
    size_t count = run.count;
    const size_t i = run.end;
    if (i > 0)
    {
        bounds.m_Min.x = FirstOfEqualZeros(folded.min[0], initial.m_Min.x, data, i, 0);
        bounds.m_Min.y = FirstOfEqualZeros(folded.min[1], initial.m_Min.y, data, i, 1);
        bounds.m_Min.z = FirstOfEqualZeros(folded.min[2], initial.m_Min.z, data, i, 2);
        bounds.m_Max.x = FirstOfEqualZeros(folded.max[0], initial.m_Max.x, data, i, 0);
        bounds.m_Max.y = FirstOfEqualZeros(folded.max[1], initial.m_Max.y, data, i, 1);
        bounds.m_Max.z = FirstOfEqualZeros(folded.max[2], initial.m_Max.z, data, i, 2);
    }
    size_t j = i;
    if (run.tailSettled)
        for (; j < count; ++j)
            AnimateOne(data[j], step, draws, rand, bounds);
    for (; Settle(data, count, j, dt); ++j)
        AnimateOne(data[j], step, draws, rand, bounds);
    particles.resize_uninitialized(count);
    sharedRand = rand;
    if (!draws)
        AdvanceRand(sharedRand, 3 * uint64_t(count));
}

#include "Runtime/Filters/Particles/ParticleAnimatorPass.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Particles/RandAdvance.h"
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

    // Four records as one register per field.
    struct ParticleBlock
    {
        __m128 px, py, pz, vx, vy, vz, size, rotation, angularVelocity, energy, startEnergy, color;
    };
    static_assert(sizeof(Particle) == 12 * sizeof(float), "a record is three registers");

    LEGACY_PARTICLE_INLINE void LoadBlock(const Particle* p, ParticleBlock& b)
    {
        const float* f = reinterpret_cast<const float*>(p);
        b.px = _mm_loadu_ps(f);
        b.py = _mm_loadu_ps(f + 12);
        b.pz = _mm_loadu_ps(f + 24);
        b.vx = _mm_loadu_ps(f + 36);
        _MM_TRANSPOSE4_PS(b.px, b.py, b.pz, b.vx);
        b.vy = _mm_loadu_ps(f + 4);
        b.vz = _mm_loadu_ps(f + 16);
        b.size = _mm_loadu_ps(f + 28);
        b.rotation = _mm_loadu_ps(f + 40);
        _MM_TRANSPOSE4_PS(b.vy, b.vz, b.size, b.rotation);
        b.angularVelocity = _mm_loadu_ps(f + 8);
        b.energy = _mm_loadu_ps(f + 20);
        b.startEnergy = _mm_loadu_ps(f + 32);
        b.color = _mm_loadu_ps(f + 44);
        _MM_TRANSPOSE4_PS(b.angularVelocity, b.energy, b.startEnergy, b.color);
    }

    LEGACY_PARTICLE_INLINE void StoreBlock(Particle* p, ParticleBlock b)
    {
        float* f = reinterpret_cast<float*>(p);
        _MM_TRANSPOSE4_PS(b.px, b.py, b.pz, b.vx);
        _MM_TRANSPOSE4_PS(b.vy, b.vz, b.size, b.rotation);
        _MM_TRANSPOSE4_PS(b.angularVelocity, b.energy, b.startEnergy, b.color);
        _mm_storeu_ps(f, b.px);
        _mm_storeu_ps(f + 4, b.vy);
        _mm_storeu_ps(f + 8, b.angularVelocity);
        _mm_storeu_ps(f + 12, b.py);
        _mm_storeu_ps(f + 16, b.vz);
        _mm_storeu_ps(f + 20, b.energy);
        _mm_storeu_ps(f + 24, b.pz);
        _mm_storeu_ps(f + 28, b.size);
        _mm_storeu_ps(f + 32, b.startEnergy);
        _mm_storeu_ps(f + 36, b.vx);
        _mm_storeu_ps(f + 40, b.rotation);
        _mm_storeu_ps(f + 44, b.color);
    }

    LEGACY_PARTICLE_INLINE __m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

    // The settings in registers.
    struct BlockStep
    {
        explicit BlockStep(const AnimatorStep& s)
            : dt(_mm_set1_ps(s.deltaTime)), damping(_mm_set1_ps(s.dampingFactor)), grow(_mm_set1_ps(s.growFactor)), fx(_mm_set1_ps(s.forceStep.x)),
              fy(_mm_set1_ps(s.forceStep.y)), fz(_mm_set1_ps(s.forceStep.z)), ax(_mm_set1_ps(s.axisStep.x)), ay(_mm_set1_ps(s.axisStep.y)),
              az(_mm_set1_ps(s.axisStep.z)), hiX(_mm_set1_ps(s.rndStep.x)), hiY(_mm_set1_ps(s.rndStep.y)), hiZ(_mm_set1_ps(s.rndStep.z)),
              loX(_mm_set1_ps(-s.rndStep.x)), loY(_mm_set1_ps(-s.rndStep.y)), loZ(_mm_set1_ps(-s.rndStep.z))
        {
            for (int i = 0; i < 5; ++i)
            {
                uint32_t word;
                std::memcpy(&word, &s.keys[i], sizeof(word));
                keys[i] = _mm_set1_epi32(int(word));
            }
        }
        __m128 dt, damping, grow, fx, fy, fz, ax, ay, az, hiX, hiY, hiZ, loX, loY, loZ;
        __m128i keys[5];
    };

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

    void BuildColorTable(const BlockStep& s, ColorTable& table)
    {
        for (int k = 0; k < 4; ++k)
            for (int w = 0; w < 256; w += 4)
                _mm_store_si128(reinterpret_cast<__m128i*>(table.entries + k * 256 + w),
                                BlendKeys4(s.keys[4 - k], s.keys[3 - k], _mm_setr_epi32(w, w + 1, w + 2, w + 3)));
    }

    // The colour from the keys over the life left: u = 4 energy / start energy, capped, selects the keys
    // (k = trunc(u)) and the weight (w = the rest out of 255, rounded). With a table, one look-up each.
    LEGACY_PARTICLE_INLINE __m128 BlockColor(const ParticleBlock& b, const BlockStep& s, const ColorTable* table)
    {
        __m128 u = _mm_div_ps(_mm_mul_ps(_mm_set1_ps(4.0F), b.energy), b.startEnergy);
        u = _mm_max_ps(_mm_min_ps(u, _mm_set1_ps(kColorCap)), _mm_setzero_ps());
        const __m128i k = _mm_cvttps_epi32(u);
        const __m128i w = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(k)), _mm_set1_ps(255.0F)), _mm_set1_ps(0.5F)));
        if (table != nullptr)
        {
            alignas(16) uint32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(_mm_slli_epi32(k, 8), w));
            const uint32_t* e = table->entries;
            return _mm_castsi128_ps(_mm_setr_epi32(int(e[index[0]]), int(e[index[1]]), int(e[index[2]]), int(e[index[3]])));
        }
        __m128i from = s.keys[4], to = s.keys[3];
        for (int key = 1; key <= 3; ++key)
        {
            const __m128i is = _mm_cmpeq_epi32(k, _mm_set1_epi32(key));
            from = Select(is, s.keys[4 - key], from);
            to = Select(is, s.keys[3 - key], to);
        }
        return _mm_castsi128_ps(BlendKeys4(from, to, w));
    }

    LEGACY_PARTICLE_INLINE __m128 DrawFloats(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        const __m128i bits = _mm_and_si128(_mm_set_epi32(int(d), int(c), int(b), int(a)), _mm_set1_epi32(0x7FFFFF));
        // The generator's scale, 1/8388607 rounded to float.
        return _mm_mul_ps(_mm_cvtepi32_ps(bits), _mm_castsi128_ps(_mm_set1_epi32(0x34000001)));
    }

    LEGACY_PARTICLE_INLINE __m128 Ranged(__m128 u, __m128 lo, __m128 hi) { return _mm_add_ps(_mm_mul_ps(hi, _mm_sub_ps(_mm_set1_ps(1.0F), u)), _mm_mul_ps(lo, u)); }

    struct BlockBounds
    {
        explicit BlockBounds(const MinMaxAABB& box)
            : minX(_mm_set1_ps(box.m_Min.x)), minY(_mm_set1_ps(box.m_Min.y)), minZ(_mm_set1_ps(box.m_Min.z)), maxX(_mm_set1_ps(box.m_Max.x)),
              maxY(_mm_set1_ps(box.m_Max.y)), maxZ(_mm_set1_ps(box.m_Max.z))
        {
        }
        __m128 minX, minY, minZ, maxX, maxY, maxZ;
    };

    enum class BlockColoring
    {
        kNone,
        kBlend,
        kTable
    };

    template<bool kDraws, BlockColoring kColoring>
    LEGACY_PARTICLE_INLINE void AnimateBlock(ParticleBlock& b, const BlockStep& s, const ColorTable* table, Rand& rand, BlockBounds& bounds)
    {
        if constexpr (kColoring != BlockColoring::kNone)
            b.color = BlockColor(b, s, kColoring == BlockColoring::kTable ? table : nullptr);
        b.vx = _mm_add_ps(_mm_mul_ps(b.vx, s.damping), s.fx);
        b.vy = _mm_add_ps(_mm_mul_ps(b.vy, s.damping), s.fy);
        b.vz = _mm_add_ps(_mm_mul_ps(b.vz, s.damping), s.fz);
        if constexpr (kDraws)
        {
            uint32_t d[12];
            for (uint32_t& value : d)
                value = rand.Get();
            b.vx = _mm_add_ps(b.vx, Ranged(DrawFloats(d[2], d[5], d[8], d[11]), s.loX, s.hiX));
            b.vy = _mm_add_ps(b.vy, Ranged(DrawFloats(d[1], d[4], d[7], d[10]), s.loY, s.hiY));
            b.vz = _mm_add_ps(b.vz, Ranged(DrawFloats(d[0], d[3], d[6], d[9]), s.loZ, s.hiZ));
        }
        else
        {
            const __m128 zero = _mm_setzero_ps();
            b.vx = _mm_add_ps(b.vx, zero);
            b.vy = _mm_add_ps(b.vy, zero);
            b.vz = _mm_add_ps(b.vz, zero);
        }
        const __m128 cx = _mm_sub_ps(_mm_mul_ps(s.ay, b.vz), _mm_mul_ps(s.az, b.vy));
        const __m128 cy = _mm_sub_ps(_mm_mul_ps(s.az, b.vx), _mm_mul_ps(s.ax, b.vz));
        const __m128 cz = _mm_sub_ps(_mm_mul_ps(s.ax, b.vy), _mm_mul_ps(s.ay, b.vx));
        b.vx = _mm_add_ps(b.vx, cx);
        b.vy = _mm_add_ps(b.vy, cy);
        b.vz = _mm_add_ps(b.vz, cz);
        b.px = _mm_add_ps(b.px, _mm_mul_ps(b.vx, s.dt));
        b.py = _mm_add_ps(b.py, _mm_mul_ps(b.vy, s.dt));
        b.pz = _mm_add_ps(b.pz, _mm_mul_ps(b.vz, s.dt));
        b.size = _mm_mul_ps(b.size, s.grow);
        // min(p, m) is p < m ? p : m, as MinMaxAABB::Encapsulate; max likewise.
        bounds.minX = _mm_min_ps(b.px, bounds.minX);
        bounds.minY = _mm_min_ps(b.py, bounds.minY);
        bounds.minZ = _mm_min_ps(b.pz, bounds.minZ);
        bounds.maxX = _mm_max_ps(b.px, bounds.maxX);
        bounds.maxY = _mm_max_ps(b.py, bounds.maxY);
        bounds.maxZ = _mm_max_ps(b.pz, bounds.maxZ);
        b.rotation = _mm_add_ps(b.rotation, _mm_mul_ps(b.angularVelocity, s.dt));
    }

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

    // The whole blocks from the start of the array; returns where they end. tailSettled tells whether the
    // records from there to count have had their energy step (the array ran out within a block).
    template<bool kDraws, BlockColoring kColoring>
    size_t AnimateBlocks(Particle* data, size_t& count, const BlockStep& s, const ColorTable* table, Rand& rand, BlockBounds& lanes, bool& tailSettled)
    {
        const __m128 dtv = s.dt;
        const float dt = _mm_cvtss_f32(dtv);
        size_t i = 0;
        tailSettled = false;
        while (i + 4 <= count)
        {
            ParticleBlock b;
            LoadBlock(data + i, b);
            const __m128 energy = _mm_sub_ps(b.energy, dtv);
            if (_mm_movemask_ps(_mm_cmpgt_ps(energy, _mm_setzero_ps())) == 0xF)
                b.energy = energy;
            else
            {
                if (!(Settle(data, count, i, dt) && Settle(data, count, i + 1, dt) && Settle(data, count, i + 2, dt) && Settle(data, count, i + 3, dt)))
                {
                    tailSettled = true;
                    break;
                }
                LoadBlock(data + i, b);
            }
            AnimateBlock<kDraws, kColoring>(b, s, table, rand, lanes);
            StoreBlock(data + i, b);
            i += 4;
        }
        return i;
    }

    float LaneMin(__m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return Min(Min(f[0], f[1]), Min(f[2], f[3]));
    }

    float LaneMax(__m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return Max(Max(f[0], f[1]), Max(f[2], f[3]));
    }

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

void AnimateLegacyParticles(ParticleArray& particles, MinMaxAABB& bounds, const AnimatorStep& step, Rand& sharedRand)
{
    // Without a random force every draw gives +0: the generator jumps past them at the end.
    const bool draws = !(step.rndStep.x == 0.0F && step.rndStep.y == 0.0F && step.rndStep.z == 0.0F);
    Rand rand = sharedRand;
    const float dt = step.deltaTime;
    Particle* data = particles.data();
    size_t count = particles.size();
    const BlockStep s(step);
    // The table costs about as much as blending a thousand particles.
    ColorTable colors;
    BlockColoring coloring = step.animateColor ? BlockColoring::kBlend : BlockColoring::kNone;
    if (step.animateColor && count >= kColorTableParticles)
    {
        BuildColorTable(s, colors);
        coloring = BlockColoring::kTable;
    }
    BlockBounds lanes(bounds);
    bool tailSettled = false;
    size_t i = 0;
    switch (coloring)
    {
        case BlockColoring::kNone:
            i = draws ? AnimateBlocks<true, BlockColoring::kNone>(data, count, s, &colors, rand, lanes, tailSettled)
                      : AnimateBlocks<false, BlockColoring::kNone>(data, count, s, &colors, rand, lanes, tailSettled);
            break;
        case BlockColoring::kBlend:
            i = draws ? AnimateBlocks<true, BlockColoring::kBlend>(data, count, s, &colors, rand, lanes, tailSettled)
                      : AnimateBlocks<false, BlockColoring::kBlend>(data, count, s, &colors, rand, lanes, tailSettled);
            break;
        case BlockColoring::kTable:
            i = draws ? AnimateBlocks<true, BlockColoring::kTable>(data, count, s, &colors, rand, lanes, tailSettled)
                      : AnimateBlocks<false, BlockColoring::kTable>(data, count, s, &colors, rand, lanes, tailSettled);
            break;
    }
    if (i > 0)
    {
        const MinMaxAABB initial = bounds;
        bounds.m_Min.x = FirstOfEqualZeros(LaneMin(lanes.minX), initial.m_Min.x, data, i, 0);
        bounds.m_Min.y = FirstOfEqualZeros(LaneMin(lanes.minY), initial.m_Min.y, data, i, 1);
        bounds.m_Min.z = FirstOfEqualZeros(LaneMin(lanes.minZ), initial.m_Min.z, data, i, 2);
        bounds.m_Max.x = FirstOfEqualZeros(LaneMax(lanes.maxX), initial.m_Max.x, data, i, 0);
        bounds.m_Max.y = FirstOfEqualZeros(LaneMax(lanes.maxY), initial.m_Max.y, data, i, 1);
        bounds.m_Max.z = FirstOfEqualZeros(LaneMax(lanes.maxZ), initial.m_Max.z, data, i, 2);
    }
    size_t j = i;
    if (tailSettled)
        for (; j < count; ++j)
            AnimateOne(data[j], step, draws, rand, bounds);
    for (; Settle(data, count, j, dt); ++j)
        AnimateOne(data[j], step, draws, rand, bounds);
    particles.resize_uninitialized(count);
    sharedRand = rand;
    if (!draws)
        AdvanceRand(sharedRand, 3 * uint64_t(count));
}

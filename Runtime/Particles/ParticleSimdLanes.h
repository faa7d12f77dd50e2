#pragma once
// The lane operations the modules' block loops are written in, for two widths: Lanes4 (SSE2, four
// particles, every x86-64 processor) and Lanes8 (AVX2, eight particles, chosen at run time). Both give
// each lane exactly the IEEE result of the scalar operation, so a block of either width gives the bits
// single particles give. Neither enables fused multiply-adds (the AVX2 target does not include FMA).
//
// Lanes8's functions carry the AVX2 target; code that uses them must be compiled for that target too
// (ParticleModuleLoops.cpp compiles its loops once per width) and run only where
// ParticleSimdUsesEightLanes() says so.
//
// Vectors of three floats in the particle arrays (x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3) load into
// three registers; Lanes8 puts particles 0-3 in the low and 4-7 in the high 128 bits of each, so the
// four-particle shuffles apply to both halves at once.

#include <emmintrin.h>
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"

#define PARTICLE_LANES_INLINE inline __attribute__((always_inline))
// The same for a lambda, written after its parameter list.
#define PARTICLE_LANES_INLINE_LAMBDA __attribute__((always_inline))

// Everything defined between these is compiled for AVX2 (without FMA), templates included.
#if defined(__clang__)
#define PARTICLE_LANES_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define PARTICLE_LANES_AVX2_END _Pragma("clang attribute pop")
#else
#define PARTICLE_LANES_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define PARTICLE_LANES_AVX2_END _Pragma("GCC pop_options")
#endif

// Whether the eight-particle loops run: the processor has AVX2 and they were not turned off.
bool ParticleSimdUsesEightLanes();
// Turns the eight-particle loops off (false) or back on where the processor has AVX2; for tests that
// run both widths. Call it while no particle update runs.
void ParticleSimdAllowEightLanes(bool allow);

namespace particlesimd
{
struct Lanes4
{
    typedef __m128 F;
    typedef __m128i I;
    static constexpr size_t kWidth = 4;

    static PARTICLE_LANES_INLINE F Load(const float* p) { return _mm_loadu_ps(p); }
    static PARTICLE_LANES_INLINE void Store(float* p, F v) { _mm_storeu_ps(p, v); }
    static PARTICLE_LANES_INLINE I LoadInt(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static PARTICLE_LANES_INLINE void StoreInt(void* p, I v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static PARTICLE_LANES_INLINE F Set1(float v) { return _mm_set1_ps(v); }
    static PARTICLE_LANES_INLINE I Set1Int(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
    static PARTICLE_LANES_INLINE F Zero() { return _mm_setzero_ps(); }

    static PARTICLE_LANES_INLINE F Add(F a, F b) { return _mm_add_ps(a, b); }
    static PARTICLE_LANES_INLINE F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static PARTICLE_LANES_INLINE F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static PARTICLE_LANES_INLINE F Div(F a, F b) { return _mm_div_ps(a, b); }
    static PARTICLE_LANES_INLINE F Sqrt(F a) { return _mm_sqrt_ps(a); }
    static PARTICLE_LANES_INLINE F And(F a, F b) { return _mm_and_ps(a, b); }
    static PARTICLE_LANES_INLINE F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }
    static PARTICLE_LANES_INLINE F Or(F a, F b) { return _mm_or_ps(a, b); }
    static PARTICLE_LANES_INLINE F Xor(F a, F b) { return _mm_xor_ps(a, b); }
    static PARTICLE_LANES_INLINE F CmpLt(F a, F b) { return _mm_cmplt_ps(a, b); }
    static PARTICLE_LANES_INLINE F CmpGt(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static PARTICLE_LANES_INLINE F CmpGe(F a, F b) { return _mm_cmpge_ps(a, b); }
    static PARTICLE_LANES_INLINE F CmpNlt(F a, F b) { return _mm_cmpnlt_ps(a, b); }
    static PARTICLE_LANES_INLINE F CmpEq(F a, F b) { return _mm_cmpeq_ps(a, b); }
    // b where either is a NaN, as maxps gives it.
    static PARTICLE_LANES_INLINE F Max(F a, F b) { return _mm_max_ps(a, b); }
    // mask ? a : b per lane (mask lanes all ones or all zeros).
    static PARTICLE_LANES_INLINE F Select(F mask, F a, F b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    static PARTICLE_LANES_INLINE bool AnyLane(F mask) { return _mm_movemask_ps(mask) != 0; }
    // a < b ? a : b, as minps gives it (b where either is a NaN).
    static PARTICLE_LANES_INLINE F Min(F a, F b) { return _mm_min_ps(a, b); }
    // Not equal, true where either is a NaN.
    static PARTICLE_LANES_INLINE F CmpNeq(F a, F b) { return _mm_cmpneq_ps(a, b); }
    // Bit l set where lane l's sign bit is.
    static PARTICLE_LANES_INLINE int MoveMask(F mask) { return _mm_movemask_ps(mask); }

    static PARTICLE_LANES_INLINE I AddInt(I a, I b) { return _mm_add_epi32(a, b); }
    static PARTICLE_LANES_INLINE I SubInt(I a, I b) { return _mm_sub_epi32(a, b); }
    static PARTICLE_LANES_INLINE I AndInt(I a, I b) { return _mm_and_si128(a, b); }
    static PARTICLE_LANES_INLINE I OrInt(I a, I b) { return _mm_or_si128(a, b); }
    static PARTICLE_LANES_INLINE I XorInt(I a, I b) { return _mm_xor_si128(a, b); }
    template<int kBits>
    static PARTICLE_LANES_INLINE I ShiftLeft(I a)
    {
        return _mm_slli_epi32(a, kBits);
    }
    template<int kBits>
    static PARTICLE_LANES_INLINE I ShiftRight(I a)
    {
        return _mm_srli_epi32(a, kBits);
    }
    static PARTICLE_LANES_INLINE I CmpGtInt(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    static PARTICLE_LANES_INLINE I CmpLtInt(I a, I b) { return _mm_cmplt_epi32(a, b); }
    static PARTICLE_LANES_INLINE I CmpEqInt(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    static PARTICLE_LANES_INLINE I SelectInt(I mask, I a, I b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    // The low 32 bits of the lanes' products (SSE2 has no 32-bit multiply of its own).
    static PARTICLE_LANES_INLINE I MulLo32(I a, I b)
    {
        const I even = _mm_mul_epu32(a, b);
        const I odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static PARTICLE_LANES_INLINE F IntToFloat(I a) { return _mm_cvtepi32_ps(a); }
    static PARTICLE_LANES_INLINE I FloatToIntTruncated(F a) { return _mm_cvttps_epi32(a); }
    static PARTICLE_LANES_INLINE F AsFloat(I a) { return _mm_castsi128_ps(a); }
    static PARTICLE_LANES_INLINE I AsInt(F a) { return _mm_castps_si128(a); }

    // Each 8-bit channel of c times (g + 1), shifted down by 8.
    static PARTICLE_LANES_INLINE I MultiplyColor(I c, I g)
    {
        const I zero = _mm_setzero_si128();
        const I one = _mm_set1_epi16(1);
        const I low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_add_epi16(_mm_unpacklo_epi8(g, zero), one)), 8);
        const I high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), _mm_add_epi16(_mm_unpackhi_epi8(g, zero), one)), 8);
        return _mm_packus_epi16(low, high);
    }

    // Particles p[0..3] in the arrays' layout, or twelve floats f[0..11] in that layout.
    static PARTICLE_LANES_INLINE void LoadPacked(const float* f, F& a, F& b, F& c)
    {
        a = _mm_loadu_ps(f);
        b = _mm_loadu_ps(f + 4);
        c = _mm_loadu_ps(f + 8);
    }
    static PARTICLE_LANES_INLINE void StorePacked(float* f, F a, F b, F c)
    {
        _mm_storeu_ps(f, a);
        _mm_storeu_ps(f + 4, b);
        _mm_storeu_ps(f + 8, c);
    }
    static PARTICLE_LANES_INLINE void LoadPacked(const Vector3f* p, F& a, F& b, F& c) { LoadPacked(&p->x, a, b, c); }
    static PARTICLE_LANES_INLINE void StorePacked(Vector3f* p, F a, F b, F c) { StorePacked(&p->x, a, b, c); }
    template<int kImm>
    static PARTICLE_LANES_INLINE F Shuffle(F a, F b)
    {
        return _mm_shuffle_ps(a, b, kImm);
    }
    static PARTICLE_LANES_INLINE F UnpackLo(F a, F b) { return _mm_unpacklo_ps(a, b); }
    static PARTICLE_LANES_INLINE F UnpackHi(F a, F b) { return _mm_unpackhi_ps(a, b); }

    // rows[i] lane j becomes rows[j] lane i.
    static PARTICLE_LANES_INLINE void Transpose(I (&rows)[kWidth])
    {
        const I t0 = _mm_unpacklo_epi32(rows[0], rows[1]), t1 = _mm_unpackhi_epi32(rows[0], rows[1]);
        const I t2 = _mm_unpacklo_epi32(rows[2], rows[3]), t3 = _mm_unpackhi_epi32(rows[2], rows[3]);
        rows[0] = _mm_unpacklo_epi64(t0, t2);
        rows[1] = _mm_unpackhi_epi64(t0, t2);
        rows[2] = _mm_unpacklo_epi64(t1, t3);
        rows[3] = _mm_unpackhi_epi64(t1, t3);
    }
};

PARTICLE_LANES_AVX2_BEGIN
struct Lanes8
{
    typedef __m256 F;
    typedef __m256i I;
    static constexpr size_t kWidth = 8;

    static PARTICLE_LANES_INLINE F Load(const float* p) { return _mm256_loadu_ps(p); }
    static PARTICLE_LANES_INLINE void Store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static PARTICLE_LANES_INLINE I LoadInt(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static PARTICLE_LANES_INLINE void StoreInt(void* p, I v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static PARTICLE_LANES_INLINE F Set1(float v) { return _mm256_set1_ps(v); }
    static PARTICLE_LANES_INLINE I Set1Int(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
    static PARTICLE_LANES_INLINE F Zero() { return _mm256_setzero_ps(); }

    static PARTICLE_LANES_INLINE F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static PARTICLE_LANES_INLINE F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static PARTICLE_LANES_INLINE F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static PARTICLE_LANES_INLINE F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static PARTICLE_LANES_INLINE F Sqrt(F a) { return _mm256_sqrt_ps(a); }
    static PARTICLE_LANES_INLINE F And(F a, F b) { return _mm256_and_ps(a, b); }
    static PARTICLE_LANES_INLINE F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }
    static PARTICLE_LANES_INLINE F Or(F a, F b) { return _mm256_or_ps(a, b); }
    static PARTICLE_LANES_INLINE F Xor(F a, F b) { return _mm256_xor_ps(a, b); }
    // The ordered, quiet comparisons SSE's cmplt, cmpgt and cmpge are; not-less-than is unordered.
    static PARTICLE_LANES_INLINE F CmpLt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static PARTICLE_LANES_INLINE F CmpGt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    static PARTICLE_LANES_INLINE F CmpGe(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    static PARTICLE_LANES_INLINE F CmpNlt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NLT_US); }
    static PARTICLE_LANES_INLINE F CmpEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static PARTICLE_LANES_INLINE F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static PARTICLE_LANES_INLINE F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
    static PARTICLE_LANES_INLINE bool AnyLane(F mask) { return _mm256_movemask_ps(mask) != 0; }
    static PARTICLE_LANES_INLINE F Min(F a, F b) { return _mm256_min_ps(a, b); }
    // The unordered, quiet comparison SSE's cmpneq is.
    static PARTICLE_LANES_INLINE F CmpNeq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    static PARTICLE_LANES_INLINE int MoveMask(F mask) { return _mm256_movemask_ps(mask); }

    static PARTICLE_LANES_INLINE I AddInt(I a, I b) { return _mm256_add_epi32(a, b); }
    static PARTICLE_LANES_INLINE I SubInt(I a, I b) { return _mm256_sub_epi32(a, b); }
    static PARTICLE_LANES_INLINE I AndInt(I a, I b) { return _mm256_and_si256(a, b); }
    static PARTICLE_LANES_INLINE I OrInt(I a, I b) { return _mm256_or_si256(a, b); }
    static PARTICLE_LANES_INLINE I XorInt(I a, I b) { return _mm256_xor_si256(a, b); }
    template<int kBits>
    static PARTICLE_LANES_INLINE I ShiftLeft(I a)
    {
        return _mm256_slli_epi32(a, kBits);
    }
    template<int kBits>
    static PARTICLE_LANES_INLINE I ShiftRight(I a)
    {
        return _mm256_srli_epi32(a, kBits);
    }
    static PARTICLE_LANES_INLINE I CmpGtInt(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static PARTICLE_LANES_INLINE I CmpLtInt(I a, I b) { return _mm256_cmpgt_epi32(b, a); }
    static PARTICLE_LANES_INLINE I CmpEqInt(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    static PARTICLE_LANES_INLINE I SelectInt(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
    static PARTICLE_LANES_INLINE I MulLo32(I a, I b) { return _mm256_mullo_epi32(a, b); }
    static PARTICLE_LANES_INLINE F IntToFloat(I a) { return _mm256_cvtepi32_ps(a); }
    static PARTICLE_LANES_INLINE I FloatToIntTruncated(F a) { return _mm256_cvttps_epi32(a); }
    static PARTICLE_LANES_INLINE F AsFloat(I a) { return _mm256_castsi256_ps(a); }
    static PARTICLE_LANES_INLINE I AsInt(F a) { return _mm256_castps_si256(a); }

    // Per 128-bit half as Lanes4 does it; the pack keeps each half's order.
    static PARTICLE_LANES_INLINE I MultiplyColor(I c, I g)
    {
        const I zero = _mm256_setzero_si256();
        const I one = _mm256_set1_epi16(1);
        const I low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_add_epi16(_mm256_unpacklo_epi8(g, zero), one)), 8);
        const I high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_add_epi16(_mm256_unpackhi_epi8(g, zero), one)), 8);
        return _mm256_packus_epi16(low, high);
    }

    // Particles p[0..7] (24 floats): the three packed registers of p[0..3] in the low halves, of p[4..7] in the high.
    // Memory holds a0 b0 | c0 a1 | b1 c1 (halves of a, b, c). A load is six half-width moves, the upper
    // halves inserted from memory (which leaves the shuffle units to the loops); a store is three
    // exchanges of halves and three full-width moves.
    static PARTICLE_LANES_INLINE void LoadPacked(const float* f, F& a, F& b, F& c)
    {
        a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f)), _mm_loadu_ps(f + 12), 1);
        b = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 4)), _mm_loadu_ps(f + 16), 1);
        c = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 8)), _mm_loadu_ps(f + 20), 1);
    }
    static PARTICLE_LANES_INLINE void StorePacked(float* f, F a, F b, F c)
    {
        _mm256_storeu_ps(f, _mm256_permute2f128_ps(a, b, 0x20));
        _mm256_storeu_ps(f + 8, _mm256_permute2f128_ps(c, a, 0x30));
        _mm256_storeu_ps(f + 16, _mm256_permute2f128_ps(b, c, 0x31));
    }
    static PARTICLE_LANES_INLINE void LoadPacked(const Vector3f* p, F& a, F& b, F& c) { LoadPacked(&p->x, a, b, c); }
    static PARTICLE_LANES_INLINE void StorePacked(Vector3f* p, F a, F b, F c) { StorePacked(&p->x, a, b, c); }
    template<int kImm>
    static PARTICLE_LANES_INLINE F Shuffle(F a, F b)
    {
        return _mm256_shuffle_ps(a, b, kImm);
    }
    static PARTICLE_LANES_INLINE F UnpackLo(F a, F b) { return _mm256_unpacklo_ps(a, b); }
    static PARTICLE_LANES_INLINE F UnpackHi(F a, F b) { return _mm256_unpackhi_ps(a, b); }

    // rows[i] lane j becomes rows[j] lane i: four-by-four within the halves, then the halves exchanged.
    static PARTICLE_LANES_INLINE void Transpose(I (&rows)[kWidth])
    {
        I t[8], u[8];
        for (int k = 0; k < 8; k += 4)
        {
            t[k] = _mm256_unpacklo_epi32(rows[k], rows[k + 1]);
            t[k + 1] = _mm256_unpackhi_epi32(rows[k], rows[k + 1]);
            t[k + 2] = _mm256_unpacklo_epi32(rows[k + 2], rows[k + 3]);
            t[k + 3] = _mm256_unpackhi_epi32(rows[k + 2], rows[k + 3]);
            u[k] = _mm256_unpacklo_epi64(t[k], t[k + 2]);
            u[k + 1] = _mm256_unpackhi_epi64(t[k], t[k + 2]);
            u[k + 2] = _mm256_unpacklo_epi64(t[k + 1], t[k + 3]);
            u[k + 3] = _mm256_unpackhi_epi64(t[k + 1], t[k + 3]);
        }
        for (int k = 0; k < 4; ++k)
        {
            rows[k] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x20);
            rows[k + 4] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x31);
        }
    }
};
PARTICLE_LANES_AVX2_END
} // namespace particlesimd

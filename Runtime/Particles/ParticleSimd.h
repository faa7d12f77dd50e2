#pragma once
// Four particles at a time on SSE2 (every x86-64 processor has it) for the frame's integration, bounds
// and search for the dead; the modules' and shapes' loops are in ParticleModuleLoops.h. Each lane
// computes exactly what the scalar code computes for its particle: the same operations in the same order,
// without fused multiply-adds, so a block of four gives the bits that four single particles give. Loads
// and stores are unaligned; nothing here allocates or keeps state.
//
// Vectors of three floats are kept as three lanes-of-four (Vector3x4) and moved to and from the particle
// arrays (12-byte elements, four at a time) by a shuffle transpose.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// The helpers are small and run inside the modules' per-particle loops: always inlined, so that the
// loops keep their values in registers.
#define PARTICLE_SIMD_INLINE inline __attribute__((always_inline))

namespace particlesimd
{
typedef __m128 F4;
typedef __m128i I4;

PARTICLE_SIMD_INLINE F4 Load(const float* p) { return _mm_loadu_ps(p); }
PARTICLE_SIMD_INLINE void Store(float* p, F4 v) { _mm_storeu_ps(p, v); }
PARTICLE_SIMD_INLINE I4 LoadInt(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
PARTICLE_SIMD_INLINE void StoreInt(void* p, I4 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
PARTICLE_SIMD_INLINE F4 Set1(float v) { return _mm_set1_ps(v); }
PARTICLE_SIMD_INLINE I4 Set1Int(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }

// mask ? a : b per lane (mask lanes all ones or all zeros).
PARTICLE_SIMD_INLINE F4 Select(F4 mask, F4 a, F4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
PARTICLE_SIMD_INLINE I4 SelectInt(I4 mask, I4 a, I4 b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
PARTICLE_SIMD_INLINE bool AnyLane(F4 mask) { return _mm_movemask_ps(mask) != 0; }

struct Vector3x4
{
    F4 x, y, z;
};

// Four Vector3f as the particle arrays hold them: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3. Sums and
// differences can be taken in this layout, before the transpose into lanes.
struct Packed3x4
{
    F4 a, b, c;
};

PARTICLE_SIMD_INLINE Packed3x4 LoadPacked(const Vector3f* p)
{
    const float* f = &p->x;
    return {_mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8)};
}
PARTICLE_SIMD_INLINE void StorePacked(Vector3f* p, const Packed3x4& v)
{
    float* f = &p->x;
    _mm_storeu_ps(f, v.a);
    _mm_storeu_ps(f + 4, v.b);
    _mm_storeu_ps(f + 8, v.c);
}
PARTICLE_SIMD_INLINE Packed3x4 Add(const Packed3x4& p, const Packed3x4& q) { return {_mm_add_ps(p.a, q.a), _mm_add_ps(p.b, q.b), _mm_add_ps(p.c, q.c)}; }
PARTICLE_SIMD_INLINE Packed3x4 Sub(const Packed3x4& p, const Packed3x4& q) { return {_mm_sub_ps(p.a, q.a), _mm_sub_ps(p.b, q.b), _mm_sub_ps(p.c, q.c)}; }

PARTICLE_SIMD_INLINE Vector3x4 Unpack(const Packed3x4& p)
{
    const F4 u = _mm_shuffle_ps(p.b, p.c, _MM_SHUFFLE(1, 0, 3, 2)); // x2 y2 z2 x3
    const F4 v = _mm_shuffle_ps(p.a, p.b, _MM_SHUFFLE(1, 0, 2, 1)); // y0 z0 y1 z1
    const F4 q = _mm_shuffle_ps(p.b, p.c, _MM_SHUFFLE(3, 2, 0, 3)); // y2 y1 y3 z3
    const F4 r = _mm_shuffle_ps(u, q, _MM_SHUFFLE(3, 3, 2, 2));     // z2 z2 z3 z3
    return {_mm_shuffle_ps(p.a, u, _MM_SHUFFLE(3, 0, 3, 0)), _mm_shuffle_ps(v, q, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(v, r, _MM_SHUFFLE(2, 0, 3, 1))};
}

PARTICLE_SIMD_INLINE Packed3x4 Pack(const Vector3x4& v)
{
    const F4 lo = _mm_unpacklo_ps(v.x, v.y);                        // x0 y0 x1 y1
    const F4 hi = _mm_unpackhi_ps(v.x, v.y);                        // x2 y2 x3 y3
    const F4 s0 = _mm_shuffle_ps(v.z, lo, _MM_SHUFFLE(2, 2, 0, 0)); // z0 z0 x1 x1
    const F4 s1 = _mm_shuffle_ps(lo, v.z, _MM_SHUFFLE(1, 1, 3, 3)); // y1 y1 z1 z1
    const F4 s2 = _mm_shuffle_ps(v.z, hi, _MM_SHUFFLE(2, 2, 2, 2)); // z2 z2 x3 x3
    const F4 s3 = _mm_shuffle_ps(hi, v.z, _MM_SHUFFLE(3, 3, 3, 3)); // y3 y3 z3 z3
    return {_mm_shuffle_ps(lo, s0, _MM_SHUFFLE(2, 0, 1, 0)), _mm_shuffle_ps(s1, hi, _MM_SHUFFLE(1, 0, 2, 0)),
            _mm_shuffle_ps(s2, s3, _MM_SHUFFLE(2, 0, 2, 0))};
}

// Particles p[0..3] into lanes, and back.
PARTICLE_SIMD_INLINE Vector3x4 LoadVector3(const Vector3f* p) { return Unpack(LoadPacked(p)); }
PARTICLE_SIMD_INLINE void StoreVector3(Vector3f* p, const Vector3x4& v) { StorePacked(p, Pack(v)); }
// p[0..3] += v, added in the arrays' layout.
PARTICLE_SIMD_INLINE void AddToVector3(Vector3f* p, const Vector3x4& v) { StorePacked(p, Add(LoadPacked(p), Pack(v))); }

PARTICLE_SIMD_INLINE Vector3x4 Add(const Vector3x4& a, const Vector3x4& b) { return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)}; }
PARTICLE_SIMD_INLINE Vector3x4 Sub(const Vector3x4& a, const Vector3x4& b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
PARTICLE_SIMD_INLINE Vector3x4 Mul(const Vector3x4& a, F4 s) { return {_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)}; }
PARTICLE_SIMD_INLINE Vector3x4 Div(const Vector3x4& a, F4 s) { return {_mm_div_ps(a.x, s), _mm_div_ps(a.y, s), _mm_div_ps(a.z, s)}; }
PARTICLE_SIMD_INLINE Vector3x4 Select(F4 mask, const Vector3x4& a, const Vector3x4& b)
{
    return {Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)};
}
// As Magnitude: √(x·x + y·y + z·z), summed in that order.
PARTICLE_SIMD_INLINE F4 Magnitude(const Vector3x4& v)
{
    return _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z)));
}

// A matrix's upper 3×3 broadcast, for Matrix4x4f::MultiplyVector3 on four vectors.
struct Matrix3x4
{
    F4 m[9];
    explicit Matrix3x4(const Matrix4x4f& matrix)
    {
        const float* d = matrix.GetPtr();
        const int index[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        for (int i = 0; i < 9; ++i)
            m[i] = _mm_set1_ps(d[index[i]]);
    }
    PARTICLE_SIMD_INLINE Vector3x4 MultiplyVector3(const Vector3x4& v) const
    {
        return {_mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0], v.x), _mm_mul_ps(m[3], v.y)), _mm_mul_ps(m[6], v.z)),
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[1], v.x), _mm_mul_ps(m[4], v.y)), _mm_mul_ps(m[7], v.z)),
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[2], v.x), _mm_mul_ps(m[5], v.y)), _mm_mul_ps(m[8], v.z))};
    }
};

// position += (velocity + animated) * dt for n particles, four at a time in the arrays' layout.
PARTICLE_SIMD_INLINE void IntegratePositions(Vector3f* position, const Vector3f* velocity, const Vector3f* animated, size_t n, float dt)
{
    const F4 h = _mm_set1_ps(dt);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Packed3x4 v = Add(LoadPacked(velocity + i), LoadPacked(animated + i));
        const Packed3x4 p = LoadPacked(position + i);
        StorePacked(position + i, {_mm_add_ps(p.a, _mm_mul_ps(v.a, h)), _mm_add_ps(p.b, _mm_mul_ps(v.b, h)), _mm_add_ps(p.c, _mm_mul_ps(v.c, h))});
    }
    for (; i < n; ++i)
        position[i] += (velocity[i] + animated[i]) * dt;
}

// Grows lo and hi to take in n positions. Min and Max keep the box's side unless the position is
// smaller (greater), so a NaN coordinate leaves the box as it was, as in the per-particle Encapsulate.
PARTICLE_SIMD_INLINE void EncapsulatePositions(Vector3f& lo, Vector3f& hi, const Vector3f* position, size_t n)
{
    size_t i = 0;
    if (n >= 4)
    {
        // Lane k of a, b, c holds coordinate (k, k + 1, k + 2) mod 3 of the packed layout.
        const F4 lowA = _mm_setr_ps(lo.x, lo.y, lo.z, lo.x), lowB = _mm_setr_ps(lo.y, lo.z, lo.x, lo.y), lowC = _mm_setr_ps(lo.z, lo.x, lo.y, lo.z);
        const F4 highA = _mm_setr_ps(hi.x, hi.y, hi.z, hi.x), highB = _mm_setr_ps(hi.y, hi.z, hi.x, hi.y), highC = _mm_setr_ps(hi.z, hi.x, hi.y, hi.z);
        Packed3x4 mn = {lowA, lowB, lowC}, mx = {highA, highB, highC};
        for (; i + 4 <= n; i += 4)
        {
            const Packed3x4 p = LoadPacked(position + i);
            mn = {_mm_min_ps(p.a, mn.a), _mm_min_ps(p.b, mn.b), _mm_min_ps(p.c, mn.c)};
            mx = {_mm_max_ps(p.a, mx.a), _mm_max_ps(p.b, mx.b), _mm_max_ps(p.c, mx.c)};
        }
        float a[4], b[4], c[4], d[4], e[4], f[4];
        _mm_storeu_ps(a, mn.a);
        _mm_storeu_ps(b, mn.b);
        _mm_storeu_ps(c, mn.c);
        _mm_storeu_ps(d, mx.a);
        _mm_storeu_ps(e, mx.b);
        _mm_storeu_ps(f, mx.c);
        lo = Min(Min(Vector3f(a[0], a[1], a[2]), Vector3f(a[3], b[0], b[1])), Min(Vector3f(b[2], b[3], c[0]), Vector3f(c[1], c[2], c[3])));
        hi = Max(Max(Vector3f(d[0], d[1], d[2]), Vector3f(d[3], e[0], e[1])), Max(Vector3f(e[2], e[3], f[0]), Vector3f(f[1], f[2], f[3])));
    }
    for (; i < n; ++i)
    {
        lo = Min(lo, position[i]);
        hi = Max(hi, position[i]);
    }
}

// The first i in [from, n) with value[i] < 0, or n.
PARTICLE_SIMD_INLINE size_t FirstBelowZero(const float* value, size_t from, size_t n)
{
    size_t i = from;
    for (; i + 4 <= n; i += 4)
        if (const int mask = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(value + i), _mm_setzero_ps())))
            return i + size_t(__builtin_ctz(unsigned(mask)));
    for (; i < n; ++i)
        if (value[i] < 0.0F)
            return i;
    return n;
}
} // namespace particlesimd

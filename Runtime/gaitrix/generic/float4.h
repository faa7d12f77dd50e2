#pragma once
// Four-wide vector mathematics of the animation core library. float4 is four floats x, y, z, w in one
// SSE register (16-byte aligned); float1 is one float held in all four lanes. Every operation works on
// the four lanes at once and is inline. Dot products and lengths sum all four lanes, so translations and
// directions keep w at 0. Quaternions are (x, y, z, w) with w the real part; quatMul is the Hamilton
// product (b applied first). normalise multiplies by the processor's reciprocal square-root estimate
// refined by one Newton step: its last bits differ between processor makers, and the zero vector gives
// not-a-number.

#include <xmmintrin.h>

#include <cmath>

namespace math
{
struct alignas(16) float4
{
    union
    {
        __m128 v;
        struct
        {
            float x, y, z, w;
        };
    };

    float4() : v(_mm_setzero_ps()) {}
    float4(float ax, float ay, float az, float aw) : v(_mm_setr_ps(ax, ay, az, aw)) {}
    explicit float4(float s) : v(_mm_set1_ps(s)) {}
    float4(__m128 m) : v(m) {}

    float operator[](int i) const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, v);
        return lanes[i];
    }

    static const char* GetTypeString() { return "float4"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16, "a float4 is one SSE register");

struct float1
{
    __m128 v;
    explicit float1(float s) : v(_mm_set1_ps(s)) {}
    float Get() const { return _mm_cvtss_f32(v); }
    operator float4() const { return float4(v); }
};

inline float4 operator+(const float4& a, const float4& b) { return _mm_add_ps(a.v, b.v); }
inline float4 operator-(const float4& a, const float4& b) { return _mm_sub_ps(a.v, b.v); }
inline float4 operator*(const float4& a, const float4& b) { return _mm_mul_ps(a.v, b.v); }
inline float4 operator/(const float4& a, const float4& b) { return _mm_div_ps(a.v, b.v); }
inline float4 operator-(const float4& a) { return _mm_xor_ps(a.v, _mm_set1_ps(-0.0F)); }
inline float4 operator*(const float4& a, float s) { return _mm_mul_ps(a.v, _mm_set1_ps(s)); }
inline float4 operator*(float s, const float4& a) { return _mm_mul_ps(_mm_set1_ps(s), a.v); }
inline float4 operator*(const float4& a, const float1& s) { return _mm_mul_ps(a.v, s.v); }
inline float4& operator+=(float4& a, const float4& b) { return a = a + b; }
inline float4& operator-=(float4& a, const float4& b) { return a = a - b; }
inline float4& operator*=(float4& a, const float4& b) { return a = a * b; }

// Lane shuffles: result lane i is lane Ni of a.
template<int N0, int N1, int N2, int N3>
inline float4 swizzle(const float4& a) { return _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(N3, N2, N1, N0)); }

// The sum of a's four lanes in every lane.
inline __m128 sumLanes(__m128 a)
{
    __m128 s = _mm_add_ps(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
}
inline float dot(const float4& a, const float4& b) { return _mm_cvtss_f32(sumLanes(_mm_mul_ps(a.v, b.v))); }
inline float lengthSquared(const float4& a) { return dot(a, a); }
inline float length(const float4& a) { return std::sqrt(dot(a, a)); }

// The three-dimensional cross product; w is 0.
inline float4 cross(const float4& a, const float4& b)
{
    float4 r = swizzle<1, 2, 0, 3>(a) * swizzle<2, 0, 1, 3>(b) - swizzle<2, 0, 1, 3>(a) * swizzle<1, 2, 0, 3>(b);
    return _mm_and_ps(r.v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// a with its w lane set to 0.
inline float4 xyz0(const float4& a) { return _mm_and_ps(a.v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))); }

inline float4 normalise(const float4& q)
{
    __m128 d = sumLanes(_mm_mul_ps(q.v, q.v));
    __m128 r = _mm_rsqrt_ps(d);
    __m128 refined = _mm_mul_ps(_mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(3.0F), _mm_mul_ps(d, _mm_mul_ps(r, r)))), _mm_set1_ps(0.5F));
    return _mm_mul_ps(q.v, refined);
}

// 1 / a per lane: the processor's reciprocal estimate refined by one Newton step.
inline float4 rcp(const float4& a)
{
    __m128 r = _mm_rcp_ps(a.v);
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(2.0F), _mm_mul_ps(a.v, r)));
}

inline float4 abs(const float4& a) { return _mm_andnot_ps(_mm_set1_ps(-0.0F), a.v); }
// +1 or -1 by the sign bit of each lane (-0 counts as negative).
inline float4 sgn(const float4& a) { return _mm_or_ps(_mm_set1_ps(1.0F), _mm_and_ps(_mm_set1_ps(-0.0F), a.v)); }
// |a| with the sign bit of s, per lane.
inline float4 copySign(const float4& a, const float4& s)
{
    return _mm_or_ps(_mm_andnot_ps(_mm_set1_ps(-0.0F), a.v), _mm_and_ps(_mm_set1_ps(-0.0F), s.v));
}
inline float4 min(const float4& a, const float4& b) { return _mm_min_ps(a.v, b.v); }
inline float4 max(const float4& a, const float4& b) { return _mm_max_ps(a.v, b.v); }
// Per lane: a where the lane of mask is set, else b.
inline float4 select(const float4& a, const float4& b, __m128 mask) { return _mm_or_ps(_mm_and_ps(mask, a.v), _mm_andnot_ps(mask, b.v)); }

// Per lane |a|^e, for scale blending.
inline float4 powAbs(const float4& a, float e)
{
    return float4(std::pow(std::fabs(a.x), e), std::pow(std::fabs(a.y), e), std::pow(std::fabs(a.z), e), std::pow(std::fabs(a.w), e));
}

inline float4 quatIdentity() { return float4(0.0F, 0.0F, 0.0F, 1.0F); }
inline float4 quatConj(const float4& q) { return _mm_xor_ps(q.v, _mm_setr_ps(-0.0F, -0.0F, -0.0F, 0.0F)); }

// a ⊗ b, not normalised.
inline float4 quatMul(const float4& a, const float4& b)
{
    float4 aw = swizzle<3, 3, 3, 3>(a);
    float4 r = aw * b;
    r += swizzle<0, 1, 2, 0>(a) * swizzle<3, 3, 3, 0>(b) * float4(1.0F, 1.0F, 1.0F, -1.0F);
    r += swizzle<1, 2, 0, 1>(a) * swizzle<2, 0, 1, 1>(b) * float4(1.0F, 1.0F, 1.0F, -1.0F);
    r -= swizzle<2, 0, 1, 2>(a) * swizzle<1, 2, 0, 2>(b);
    return r;
}

// Rotates the vector v by the unit quaternion q; the result keeps v's w lane.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    float4 u = v * 2.0F;
    float4 qv = xyz0(q);
    float4 qw = swizzle<3, 3, 3, 3>(q);
    float4 r = xyz0(qw * (qw * u + cross(qv, u)) + qv * dot(qv, xyz0(u)) - v);
    return r + (v - xyz0(v));
}

// rotate(p, (1, 0, 0)), the direction of the rotated x axis; w is 0.
inline float4 quatXcos(const float4& p)
{
    return float4(p.w * p.w + p.x * p.x - 0.5F, p.x * p.y + p.w * p.z, p.x * p.z - p.w * p.y, 0.0F) * 2.0F;
}

// The degrees-to-radians factor of tables given in degrees.
constexpr float kDegToRad = 0.017453292F;
}

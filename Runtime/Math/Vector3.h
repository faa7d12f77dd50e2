#pragma once
// Three-float vector: a plain record copied by value, laid out x, y, z without padding, so arrays of it
// can be handed on as float arrays. Vector3f::epsilon (0.00001) is the length below which the
// normalising operations treat a vector as zero.

#include "Runtime/Math/MathUtility.h"
#include <limits>

class Vector3f
{
public:
    float x, y, z;

    constexpr Vector3f() : x(0.0F), y(0.0F), z(0.0F) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* p) : x(p[0]), y(p[1]), z(p[2]) {}

    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }
    void Set(const float* p) { x = p[0]; y = p[1]; z = p[2]; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
    static const char* GetTypeString() { return "Vector3f"; }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    static constexpr float epsilon = 0.00001F;
};

inline constexpr Vector3f Vector3f::zero(0.0F, 0.0F, 0.0F);
inline constexpr Vector3f Vector3f::one(1.0F, 1.0F, 1.0F);
inline constexpr Vector3f Vector3f::xAxis(1.0F, 0.0F, 0.0F);
inline constexpr Vector3f Vector3f::yAxis(0.0F, 1.0F, 0.0F);
inline constexpr Vector3f Vector3f::zAxis(0.0F, 0.0F, 1.0F);
inline constexpr Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return from + (to - from) * t; }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b) { return Vector3f(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z)); }
inline Vector3f Max(const Vector3f& a, const Vector3f& b) { return Vector3f(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z)); }

// Divides by the length; the vector must not be zero.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// As Normalize, but a vector not longer than Vector3f::epsilon gives defaultValue.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& defaultValue = Vector3f::zero)
{
    float mag = Magnitude(v);
    return mag > Vector3f::epsilon ? v / mag : defaultValue;
}

// True when the two points are at most maxDist apart.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDist = 0.00001F)
{
    return SqrMagnitude(b - a) <= maxDist * maxDist;
}
inline bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool IsNormalized(const Vector3f& v, float epsilon = 0.00001F)
{
    return std::fabs(SqrMagnitude(v) - 1.0F) <= epsilon;
}

// Normalisation that survives tiny and huge components: components below 0.00001 count as zero, the
// vector is divided by its largest component before the length is taken. A vector treated as zero gives
// (0, 1, 0). outL is the unit length in units of the largest component, outDiv that component's size.
Vector3f NormalizeRobust(const Vector3f& v, float& outL, float& outDiv);
// As above; outInvLength = 1 / |v| (0 for a vector treated as zero).
Vector3f NormalizeRobust(const Vector3f& v, float& outInvLength);
Vector3f NormalizeRobust(const Vector3f& v);

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Gram-Schmidt in place, with fallbacks for vectors shorter than 0.00001.
void OrthoNormalize(Vector3f* u, Vector3f* v);
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
// Gram-Schmidt in place without any length test; degenerate input gives non-finite values.
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w);

// Moves from toward to by at most maxDistance; reaches to exactly when it is within maxDistance.
Vector3f MoveTowards(const Vector3f& from, const Vector3f& to, float maxDistance);
// Interpolates direction (along the great circle) and length.
Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t);
// Turns from toward to by at most maxRadians and changes its length by at most maxMagnitudeDelta.
Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadians, float maxMagnitudeDelta);

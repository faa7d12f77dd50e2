#pragma once
// Rotation quaternion stored x, y, z, w (w the scalar part); identity (0, 0, 0, 1). Products are Hamilton
// products, and in a * b the rotation b applies first. A rotation is a unit quaternion; its inverse is
// the conjugate. Euler angles (x, y, z), in radians, stand for Ry(y) * Rx(x) * Rz(z): about z first,
// then x, then y.

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

class Quaternionf
{
public:
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0F), y(0.0F), z(0.0F), w(1.0F) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit Quaternionf(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    Quaternionf& operator*=(const Quaternionf& q);
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    static const char* GetTypeString() { return "Quaternionf"; }

    static const Quaternionf identity;
};

inline constexpr Quaternionf Quaternionf::identity(0.0F, 0.0F, 0.0F, 1.0F);

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q) { *this = *this * q; return *this; }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// Inverse of a unit quaternion (the conjugate).
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
// Scales by the reciprocal square root of the squared length; q must not be zero.
inline Quaternionf Normalize(const Quaternionf& q) { return q * InvSqrt(SqrMagnitude(q)); }
// As Normalize, but a quaternion of length below Vector3f::epsilon becomes the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float mag = Magnitude(q);
    return mag < Vector3f::epsilon ? Quaternionf::identity : q / mag;
}
// Component-wise blend, not normalised.
inline Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t) { return a + (b - a) * t; }

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float maxDist = 0.00001F)
{
    return SqrMagnitude(b - a) <= maxDist * maxDist;
}

// Rotation about the unit axis by angle radians: (axis * sin(angle / 2), cos(angle / 2)).
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float half = angle * 0.5F;
    float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// Rotates v by the unit quaternion q; the same as multiplying v by QuaternionToMatrix(q).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f(
        (1.0F - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
        (xy + wz) * v.x + (1.0F - (xx + zz)) * v.y + (yz - wx) * v.z,
        (xz - wy) * v.x + (yz + wx) * v.y + (1.0F - (xx + yy)) * v.z);
}
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

// The rotation matrix of q (q is not normalised first). The 4x4 form has zero translation.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
// The unit quaternion of a rotation matrix (the upper 3x3 of a 4x4).
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

Quaternionf EulerToQuaternion(const Vector3f& euler);
// Euler angles in [-0.0001, 2 pi - 0.0001]; q must be a unit quaternion.
Vector3f QuaternionToEuler(const Quaternionf& q);

// Spherical interpolation along the shorter arc; nearly equal rotations blend linearly.
Quaternionf Slerp(const Quaternionf& from, const Quaternionf& to, float t);
// Angle in radians between two unit rotations.
float AngularDistance(const Quaternionf& a, const Quaternionf& b);

// Rotation turning the unit vector from onto the unit vector to.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// As FromToQuaternion for vectors of any length; identity when either is shorter than 0.00001.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
// Rotation looking along view with up as near as possible to up; false (q unchanged) when no such
// rotation can be formed.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q);

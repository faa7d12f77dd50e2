// Math binding file: value-type helpers of Vector3, Quaternion, Matrix4x4 and Bounds, and Mathf. All
// members are pure: value structs arrive by reference and are read in place.

#include "Runtime/ExportGenerated/MathBindings.h"

#include <cmath>

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/Math.bindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kPi = 3.1415927F;


Quaternionf AxisAngleHalf(const Vector3f& axis, float halfAngle)
{
    float length = Magnitude(axis);
    if (length <= 0.000001F)
        return Quaternionf::identity;
    float s = std::sin(halfAngle) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}
}

unsigned int MathfNextPowerOfTwo(unsigned int value)
{
    value -= 1;
    value |= value >> 16;
    value |= value >> 8;
    value |= value >> 4;
    value |= value >> 2;
    value |= value >> 1;
    return value + 1;
}

unsigned int MathfClosestPowerOfTwo(unsigned int value)
{
    unsigned int next = MathfNextPowerOfTwo(value);
    unsigned int previous = next / 2;
    return value - previous < next - value ? previous : next;
}

bool MathfIsPowerOfTwo(unsigned int value)
{
    return (value & (value - 1)) == 0;
}

float MathfGammaToLinearSpace(float value)
{
    if (value <= 0.04045F)
        return value / 12.92F;
    if (value < 1.0F)
        return std::pow((value + 0.055F) / 1.055F, 2.4F);
    return std::pow(value, 2.4F);
}

float MathfLinearToGammaSpace(float value)
{
    if (value <= 0.0F)
        return 0.0F;
    if (value <= 0.0031308F)
        return value * 12.92F;
    float p = std::pow(value, 0.41666F);
    return value <= 1.0F ? p * 1.055F - 0.055F : p;
}

// Vector3

static Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    return Slerp(a, b, Clamp01(t));
}

static void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(&a, &b);
}

static void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(&a, &b, &c);
}

static Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadians,
                                                           float maxMagnitude)
{
    return RotateTowards(from, to, maxRadians, maxMagnitude);
}

// Quaternion

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float degrees, const Vector3f& axis)
{
    return AxisAngleHalf(axis, degrees / 360.0F * 2.0F * kPi * 0.5F);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float radians)
{
    return AxisAngleHalf(axis, radians * 0.5F);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternionSafe(from, to);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = Quaternionf::identity;
    if (LookRotationToQuaternion(forward, up, &result))
        return result;
    float length = Magnitude(forward);
    if (length > Vector3f::epsilon)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f::zAxis, forward / length);
        MatrixToQuaternion(m, result);
        return result;
    }
    DebugStringToFile("Look rotation viewing vector is zero", 0, __FILE__, __LINE__, kLog);
    return Quaternionf::identity;
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Slerp(a, b, Clamp01(t));
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    return Slerp(a, b, t);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    t = Clamp01(t);
    Quaternionf to = Dot(a, b) < 0.0F ? -b : b;
    Quaternionf result = a + (to - a) * t;
    return result / Magnitude(result);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

static Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q)
{
    float length = Magnitude(q);
    Quaternionf unit = length < Vector3f::epsilon ? Quaternionf::identity : q / length;
    return QuaternionToEuler(unit);
}

static Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

static void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f& axis, float& angle)
{
    float length = Magnitude(q);
    float w = 1.0F;
    Vector3f v(0.0F, 0.0F, 0.0F);
    if (length >= Vector3f::epsilon)
    {
        w = q.w / length;
        v = Vector3f(q.x, q.y, q.z);
    }
    angle = 2.0F * std::acos(w);
    if (std::fabs(angle) < 0.000001F)
    {
        axis = Vector3f::xAxis;
        return;
    }
    axis = v / length / std::sqrt(1.0F - w * w);
}

// Matrix4x4

static Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    InvertMatrix4x4_Full(m.GetPtr(), result.GetPtr());
    return result;
}

static Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.Get(row, column) = m.Get(column, row);
    return result;
}

static bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& m, Matrix4x4f& result)
{
    return InvertMatrix4x4_Full(m.GetPtr(), result.GetPtr());
}

static bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f& self)
{
    return self.IsIdentity(Vector3f::epsilon);
}

static Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation,
                                                     const Vector3f& scale)
{
    Matrix4x4f result;
    result.SetTRS(position, rotation, scale);
    return result;
}

static Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

static Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fieldOfView, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fieldOfView, aspect, zNear, zFar);
    return result;
}

// Bounds

static bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& box, const Vector3f& point)
{
    return box.IsInside(point);
}

static float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& box, const Vector3f& point)
{
    return CalculateSqrDistance(point, box);
}

static bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& box, float& distance)
{
    return IntersectRayAABB(ray, box, &distance);
}

// Mathf

static int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    return int(MathfClosestPowerOfTwo(unsigned(value)));
}

static float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return MathfGammaToLinearSpace(value);
}

static float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return MathfLinearToGammaSpace(value);
}

static bool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    return MathfIsPowerOfTwo(unsigned(value));
}

static int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return int(MathfNextPowerOfTwo(unsigned(value)));
}

// The terrain's gradient noise in its normalised form, the one grass uses.
static float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return PerlinNoise::NoiseNormalized(x, y);
}

NERIN_BINDING_FILE(Math)

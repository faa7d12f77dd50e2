#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

template<class MatrixType>
static void QuaternionToMatrixImpl(const Quaternionf& q, MatrixType& m)
{
    float x = q.x * 2.0F, y = q.y * 2.0F, z = q.z * 2.0F;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;

    m.Get(0, 0) = 1.0F - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;

    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0F - (xx + zz);
    m.Get(2, 1) = yz + wx;

    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0F - (xx + yy);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    QuaternionToMatrixImpl(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    QuaternionToMatrixImpl(q, m);
    m.Get(3, 0) = 0.0F;
    m.Get(3, 1) = 0.0F;
    m.Get(3, 2) = 0.0F;
    m.Get(0, 3) = 0.0F;
    m.Get(1, 3) = 0.0F;
    m.Get(2, 3) = 0.0F;
    m.Get(3, 3) = 1.0F;
}

template<class MatrixType>
static void MatrixToQuaternionImpl(const MatrixType& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0F)
    {
        float s = std::sqrt(trace + 1.0F);
        q.w = 0.5F * s;
        s = 0.5F / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0F);
        q[i] = 0.5F * s;
        s = 0.5F / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = q / Magnitude(q);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    MatrixToQuaternionImpl(m, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternionImpl(m, q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    float cx = std::cos(euler.x * 0.5F), sx = std::sin(euler.x * 0.5F);
    float cy = std::cos(euler.y * 0.5F), sy = std::sin(euler.y * 0.5F);
    float cz = std::cos(euler.z * 0.5F), sz = std::sin(euler.z * 0.5F);
    Quaternionf qx(sx, 0.0F, 0.0F, cx);
    Quaternionf qy(0.0F, sy, 0.0F, cy);
    Quaternionf qz(0.0F, 0.0F, sz, cz);
    return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0F)
    {
        q2 = -q2;
        d = -d;
    }

    if (d < 0.95F)
    {
        float angle = std::acos(d);
        return (q1 * std::sin((1.0F - t) * angle) + q2 * std::sin(t * angle)) / std::sin(angle);
    }
    return Normalize(Lerp(q1, q2, t));
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    float d = Min(std::fabs(Dot(a, b)), 1.0F);
    return 2.0F * std::acos(d);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    if (fromMag < Vector3f::epsilon || toMag < Vector3f::epsilon)
        return Quaternionf::identity;
    return FromToQuaternion(from / fromMag, to / toMag);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0F;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = inX[r];
        Get(r, 1) = inY[r];
        Get(r, 2) = inZ[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    GetRotMatrixNormVec(m_Data, axis, angle);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float rows[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = rows[r][c];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    float t;
    t = Get(0, 1); Get(0, 1) = Get(1, 0); Get(1, 0) = t;
    t = Get(0, 2); Get(0, 2) = Get(2, 0); Get(2, 0) = t;
    t = Get(1, 2); Get(1, 2) = Get(2, 1); Get(2, 1) = t;
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    bool ok = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = m;
    return ok;
}

void Matrix3x3f::InvertTranspose()
{
    Invert();
    Transpose();
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool Matrix3x3f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 9; ++i)
        if (!CompareApproximately(m_Data[i], identity.m_Data[i], epsilon))
            return false;
    return true;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    for (float& e : m_Data)
        e *= f;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    Matrix3x3f a(*this);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = a.Get(r, 0) * other.Get(0, c) + a.Get(r, 1) * other.Get(1, c) + a.Get(r, 2) * other.Get(2, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& other)
{
    return *this *= Matrix3x3f(other);
}

void OrthoNormalize(Matrix3x3f& m)
{
    Vector3f x = m.GetColumn(0);
    Vector3f y = m.GetColumn(1);
    Vector3f z = m.GetColumn(2);
    OrthoNormalize(&x, &y, &z);
    m.SetOrthoNormalBasis(x, y, z);
}

void EulerToMatrix(const Vector3f& e, Matrix3x3f& out)
{
    float cx = std::cos(e.x), sx = std::sin(e.x);
    float cy = std::cos(e.y), sy = std::sin(e.y);
    float cz = std::cos(e.z), sz = std::sin(e.z);

    out.Get(0, 0) = cy * cz + sx * sy * sz;
    out.Get(0, 1) = sx * sy * cz - cy * sz;
    out.Get(0, 2) = cx * sy;
    out.Get(1, 0) = cx * sz;
    out.Get(1, 1) = cx * cz;
    out.Get(1, 2) = -sx;
    out.Get(2, 0) = cy * sx * sz - sy * cz;
    out.Get(2, 1) = sy * sz + cy * sx * cz;
    out.Get(2, 2) = cx * cy;
}

// Brings an angle into [-0.0001, 2 pi - 0.0001] with one turn added or taken away.
static float MakePositive(float angle)
{
    const float kTurn = 6.2831855F;
    const float kNegativeFlip = -0.0001F;
    const float kPositiveFlip = 6.2830853F;
    if (angle < kNegativeFlip)
        angle += kTurn;
    else if (angle > kPositiveFlip)
        angle -= kTurn;
    return angle;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& v)
{
    float m12 = m.Get(1, 2);
    if (m12 < 0.999F && m12 > -0.999F)
    {
        v.x = MakePositive(std::asin(-m12));
        v.y = MakePositive(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        v.z = MakePositive(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    if (m12 <= -0.999F)
    {
        v.x = kHalfPI;
        v.y = MakePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        v.z = 0.0F;
        return false;
    }
    v.x = MakePositive(-kHalfPI);
    v.y = MakePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    v.z = 0.0F;
    return false;
}

void GetRotMatrixNormVec(float* out, const Vector3f& n, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0F - c;

    out[0] = t * n.x * n.x + c;
    out[1] = t * n.x * n.y + s * n.z;
    out[2] = t * n.x * n.z - s * n.y;

    out[3] = t * n.x * n.y - s * n.z;
    out[4] = t * n.y * n.y + c;
    out[5] = t * n.y * n.z + s * n.x;

    out[6] = t * n.x * n.z + s * n.y;
    out[7] = t * n.y * n.z - s * n.x;
    out[8] = t * n.z * n.z + c;
}

void fromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    const Vector3f f(from);
    const Vector3f t(to);
    float e = Dot(f, t);

    if (double(e) > 0.999999)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0F : 0.0F;
        return;
    }

    if (double(e) < -0.999999)
    {
        // Opposite directions: a half turn about an axis perpendicular to from.
        Vector3f u(0.0F, f.z, -f.y);
        if (u.y * u.y + u.z * u.z < 0.000001F)
            u = Vector3f(-f.z, 0.0F, f.x);
        u = Normalize(u);
        Vector3f l = Cross(u, f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = l[r] * l[c] - f[r] * f[c] - u[r] * u[c];
        return;
    }

    Vector3f v = Cross(f, t);
    float h = (1.0F - e) / Dot(v, v);
    float hvx = h * v.x;
    float hvz = h * v.z;
    float hvxy = hvx * v.y;
    float hvxz = hvx * v.z;
    float hvyz = hvz * v.y;

    mtx[0][0] = e + hvx * v.x;
    mtx[0][1] = hvxy - v.z;
    mtx[0][2] = hvxz + v.y;
    mtx[1][0] = hvxy + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = hvyz - v.x;
    mtx[2][0] = hvxz - v.y;
    mtx[2][1] = hvyz + v.x;
    mtx[2][2] = e + hvz * v.z;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    float viewMag = Magnitude(view);
    if (viewMag < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    Vector3f z = view / viewMag;

    Vector3f x = Cross(up, z);
    float xMag = Magnitude(x);
    if (xMag < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    x /= xMag;

    Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0F) < 0.000001F))
        return false;

    m->SetOrthoNormalBasis(x, y, z);
    return true;
}

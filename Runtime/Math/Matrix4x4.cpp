#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <cstring>
#include <utility>

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = m;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0F;
        Get(c, 3) = 0.0F;
    }
    Get(3, 3) = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& other)
{
    CopyMatrixREF(other.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += t.x * Get(r, 0) + t.y * Get(r, 1) + t.z * Get(r, 2);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, inX, inY, inZ);
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = inX[r];
        Get(r, 1) = inY[r];
        Get(r, 2) = inZ[r];
        Get(r, 3) = pos[r];
    }
    Get(3, 0) = 0.0F;
    Get(3, 1) = 0.0F;
    Get(3, 2) = 0.0F;
    Get(3, 3) = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    float halfAngle = fovy * 0.5F / 360.0F * 2.0F * 3.1415927F;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    float deltaZ = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zFar + zNear) / deltaZ;
    m_Data[11] = -1.0F;
    m_Data[14] = 2.0F * zNear * zFar / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0F / (right - left);
    m_Data[12] = -(right + left) / (right - left);
    m_Data[5] = 2.0F / (top - bottom);
    m_Data[13] = -(top + bottom) / (top - bottom);
    m_Data[10] = -2.0F / (zFar - zNear);
    m_Data[14] = -(zFar + zNear) / (zFar - zNear);
    m_Data[15] = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0F * zNear / (right - left);
    m_Data[8] = (right + left) / (right - left);
    m_Data[5] = 2.0F * zNear / (top - bottom);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[14] = -2.0F * zFar * zNear / (zFar - zNear);
    m_Data[11] = -1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    *this = m;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    double m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2), m03 = Get(0, 3);
    double m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2), m13 = Get(1, 3);
    double m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2), m23 = Get(2, 3);
    double m30 = Get(3, 0), m31 = Get(3, 1), m32 = Get(3, 2), m33 = Get(3, 3);

    return m03 * m12 * m21 * m30 - m02 * m13 * m21 * m30 - m03 * m11 * m22 * m30 + m01 * m13 * m22 * m30 +
           m02 * m11 * m23 * m30 - m01 * m12 * m23 * m30 - m03 * m12 * m20 * m31 + m02 * m13 * m20 * m31 +
           m03 * m10 * m22 * m31 - m00 * m13 * m22 * m31 - m02 * m10 * m23 * m31 + m00 * m12 * m23 * m31 +
           m03 * m11 * m20 * m32 - m01 * m13 * m20 * m32 - m03 * m10 * m21 * m32 + m00 * m13 * m21 * m32 +
           m01 * m10 * m23 * m32 - m00 * m11 * m23 * m32 - m02 * m11 * m20 * m33 + m01 * m12 * m20 * m33 +
           m02 * m10 * m21 * m33 - m00 * m12 * m21 * m33 - m01 * m10 * m22 * m33 + m00 * m11 * m22 * m33;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!CompareApproximately(m_Data[i], identity.m_Data[i], epsilon))
            return false;
    return true;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f a(*this);
    MultiplyMatrices4x4REF(&a, &other, this);
    return *this;
}

void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    // Working on local copies lets the compiler keep everything in vector registers without
    // checking the pointers for overlap.
    float a[16], b[16], r[16];
    std::memcpy(a, lhs->m_Data, sizeof(a));
    std::memcpy(b, rhs->m_Data, sizeof(b));
    // Column c of the result is a's columns weighted by column c of b; the inner loop runs down a
    // column so it maps onto one 4-wide vector.
    for (int c = 0; c < 4; ++c)
    {
        const float b0 = b[c * 4 + 0], b1 = b[c * 4 + 1], b2 = b[c * 4 + 2], b3 = b[c * 4 + 3];
        for (int i = 0; i < 4; ++i)
            r[c * 4 + i] = a[i] * b0 + a[i + 4] * b1 + a[i + 8] * b2 + a[i + 12] * b3;
    }
    std::memcpy(out->m_Data, r, sizeof(r));
}

void MultiplyMatrices3x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    float a[16], b[16], r[16];
    std::memcpy(a, lhs->m_Data, sizeof(a));
    std::memcpy(b, rhs->m_Data, sizeof(b));
    // Whole columns (four rows) are computed so each maps onto one vector; the bottom row is then
    // overwritten with (0, 0, 0, 1).
    for (int c = 0; c < 3; ++c)
    {
        const float b0 = b[c * 4 + 0], b1 = b[c * 4 + 1], b2 = b[c * 4 + 2];
        for (int i = 0; i < 4; ++i)
            r[c * 4 + i] = a[i] * b0 + a[i + 4] * b1 + a[i + 8] * b2;
    }
    for (int i = 0; i < 4; ++i)
        r[12 + i] = a[i] * b[12] + a[i + 4] * b[13] + a[i + 8] * b[14] + a[i + 12];
    r[3] = 0.0F;
    r[7] = 0.0F;
    r[11] = 0.0F;
    r[15] = 1.0F;
    std::memcpy(out->m_Data, r, sizeof(r));
}

void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4REF(a + i, b + i, out + i);
}

void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f tmp;
        MultiplyMatrices4x4REF(base, a + i, &tmp);
        MultiplyMatrices4x4REF(&tmp, b + i, out + i);
    }
}

void TransposeMatrix4x4REF(const float* src, float* dst)
{
    if (src == dst)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
                std::swap(dst[r + c * 4], dst[c + r * 4]);
        return;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst[r + c * 4] = src[c + r * 4];
}

void CopyMatrixREF(const float* src, float* dst)
{
    std::memmove(dst, src, 16 * sizeof(float));
}

// Element (row r, column c) of a column-major 4x4 array.
#define MAT(m, r, c) (m)[(c) * 4 + (r)]

bool InvertMatrix4x4_Full(const float* m, float* out)
{
    // Gaussian elimination with partial pivoting on the augmented rows [M | I]; a row exchange happens
    // only on a strictly larger magnitude.
    float wtmp[4][8];
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            wtmp[r][c] = MAT(m, r, c);
            wtmp[r][c + 4] = r == c ? 1.0F : 0.0F;
        }
    }

    auto fail = [out]() {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0F;
        return false;
    };

    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0F)
        return fail();

    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    for (int c = 1; c < 4; ++c)
    {
        float s = r0[c];
        r1[c] -= m1 * s;
        r2[c] -= m2 * s;
        r3[c] -= m3 * s;
    }
    for (int c = 4; c < 8; ++c)
    {
        float s = r0[c];
        if (s != 0.0F)
        {
            r1[c] -= m1 * s;
            r2[c] -= m2 * s;
            r3[c] -= m3 * s;
        }
    }

    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0F)
        return fail();

    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int c = 2; c < 4; ++c)
    {
        r2[c] -= m2 * r1[c];
        r3[c] -= m3 * r1[c];
    }
    for (int c = 4; c < 8; ++c)
    {
        float s = r1[c];
        if (s != 0.0F)
        {
            r2[c] -= m2 * s;
            r3[c] -= m3 * s;
        }
    }

    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0F)
        return fail();

    m3 = r3[2] / r2[2];
    for (int c = 3; c < 8; ++c)
        r3[c] -= m3 * r2[c];

    if (r3[3] == 0.0F)
        return fail();

    // Back substitution.
    float s = 1.0F / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    m2 = r2[3];
    s = 1.0F / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    m1 = r1[2];
    s = 1.0F / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0F / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    for (int c = 0; c < 4; ++c)
    {
        MAT(out, 0, c) = r0[c + 4];
        MAT(out, 1, c) = r1[c + 4];
        MAT(out, 2, c) = r2[c + 4];
        MAT(out, 3, c) = r3[c + 4];
    }
    return true;
}

bool InvertMatrix4x4_General3D(const float* in, float* outMatrix)
{
    // The positive and negative triple products are summed apart to lose less precision.
    float pos = 0.0F;
    float neg = 0.0F;
    auto accumulate = [&pos, &neg](float t) {
        if (t >= 0.0F)
            pos += t;
        else
            neg += t;
    };
    accumulate(MAT(in, 0, 0) * MAT(in, 1, 1) * MAT(in, 2, 2));
    accumulate(MAT(in, 1, 0) * MAT(in, 2, 1) * MAT(in, 0, 2));
    accumulate(MAT(in, 2, 0) * MAT(in, 0, 1) * MAT(in, 1, 2));
    accumulate(-MAT(in, 2, 0) * MAT(in, 1, 1) * MAT(in, 0, 2));
    accumulate(-MAT(in, 1, 0) * MAT(in, 0, 1) * MAT(in, 2, 2));
    accumulate(-MAT(in, 0, 0) * MAT(in, 2, 1) * MAT(in, 1, 2));
    float det = pos + neg;

    if (double(det) * double(det) < 1e-25)
    {
        for (int i = 0; i < 16; ++i)
            outMatrix[i] = 0.0F;
        return false;
    }

    det = 1.0F / det;
    float out[16];
    MAT(out, 0, 0) = (MAT(in, 1, 1) * MAT(in, 2, 2) - MAT(in, 2, 1) * MAT(in, 1, 2)) * det;
    MAT(out, 0, 1) = -(MAT(in, 0, 1) * MAT(in, 2, 2) - MAT(in, 2, 1) * MAT(in, 0, 2)) * det;
    MAT(out, 0, 2) = (MAT(in, 0, 1) * MAT(in, 1, 2) - MAT(in, 1, 1) * MAT(in, 0, 2)) * det;
    MAT(out, 1, 0) = -(MAT(in, 1, 0) * MAT(in, 2, 2) - MAT(in, 2, 0) * MAT(in, 1, 2)) * det;
    MAT(out, 1, 1) = (MAT(in, 0, 0) * MAT(in, 2, 2) - MAT(in, 2, 0) * MAT(in, 0, 2)) * det;
    MAT(out, 1, 2) = -(MAT(in, 0, 0) * MAT(in, 1, 2) - MAT(in, 1, 0) * MAT(in, 0, 2)) * det;
    MAT(out, 2, 0) = (MAT(in, 1, 0) * MAT(in, 2, 1) - MAT(in, 2, 0) * MAT(in, 1, 1)) * det;
    MAT(out, 2, 1) = -(MAT(in, 0, 0) * MAT(in, 2, 1) - MAT(in, 2, 0) * MAT(in, 0, 1)) * det;
    MAT(out, 2, 2) = (MAT(in, 0, 0) * MAT(in, 1, 1) - MAT(in, 1, 0) * MAT(in, 0, 1)) * det;

    for (int r = 0; r < 3; ++r)
        MAT(out, r, 3) = -(MAT(in, 0, 3) * MAT(out, r, 0) + MAT(in, 1, 3) * MAT(out, r, 1) + MAT(in, 2, 3) * MAT(out, r, 2));

    MAT(out, 3, 0) = 0.0F;
    MAT(out, 3, 1) = 0.0F;
    MAT(out, 3, 2) = 0.0F;
    MAT(out, 3, 3) = 1.0F;
    std::memcpy(outMatrix, out, sizeof(out));
    return true;
}

#undef MAT

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, size_t count)
{
    const float* m = matrix.m_Data;
    for (size_t i = 0; i < count; ++i)
    {
        Vector3f v = in[i];
        out[i].x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
        out[i].y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
        out[i].z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
    }
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, size_t count)
{
    const float* m = matrix.m_Data;
    for (size_t i = 0; i < count; ++i)
    {
        Vector3f v = in[i];
        out[i].x = m[0] * v.x + m[4] * v.y + m[8] * v.z;
        out[i].y = m[1] * v.x + m[5] * v.y + m[9] * v.z;
        out[i].z = m[2] * v.x + m[6] * v.y + m[10] * v.z;
    }
}

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    const float* m = matrix.m_Data;
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        float v[3];
        std::memcpy(v, src, sizeof(v));
        float r[3];
        r[0] = m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12];
        r[1] = m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13];
        r[2] = m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14];
        std::memcpy(dst, r, sizeof(r));
    }
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    const float* m = matrix.m_Data;
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        float v[3];
        std::memcpy(v, src, sizeof(v));
        float r[3];
        r[0] = m[0] * v[0] + m[4] * v[1] + m[8] * v[2];
        r[1] = m[1] * v[0] + m[5] * v[1] + m[9] * v[2];
        r[2] = m[2] * v[0] + m[6] * v[1] + m[10] * v[2];
        std::memcpy(dst, r, sizeof(r));
    }
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon)
{
    outUniformScale = 1.0F;
    float len0 = Magnitude(m.GetAxisX());
    float len1 = Magnitude(m.GetAxisY());
    float len2 = Magnitude(m.GetAxisZ());
    float lo = Min(len0, Min(len1, len2));
    float hi = Max(len0, Max(len1, len2));

    if (!(1.0 - double(epsilon) > double(lo)) && !(double(hi) > 1.0 + double(epsilon)))
        return kNoScaleTransform;
    if (lo == 0.0F)
        return kNonUniformScaleTransform;
    if (1.0F + epsilon > hi / lo)
    {
        outUniformScale = lo;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

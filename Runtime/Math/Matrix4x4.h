#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c; the translation of an affine
// matrix is in elements 12, 13, 14 and its bottom row (elements 3, 7, 11, 15) is (0, 0, 0, 1). Points and
// directions are columns multiplied on the right (p' = M * p), so in A * B the transform B applies first.
// The sixteen floats follow each other without gaps and are handed on as a float array in this order.
// The free multiply functions take pointers and need an output distinct from their inputs.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include <cstddef>
#include <cstdint>

class Matrix3x3f;
class Quaternionf;

// Scale classification of a transform: bits 1 and 2 from the upper 3x3; transforms add 4 for an odd
// number of negative scale factors.
enum TransformType : uint8_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1 << 0,
    kNonUniformScaleTransform = 1 << 1,
    kOddNegativeScaleTransform = 1 << 2,
};
inline TransformType operator|(TransformType a, TransformType b) { return TransformType(uint8_t(a) | uint8_t(b)); }
inline TransformType operator&(TransformType a, TransformType b) { return TransformType(uint8_t(a) & uint8_t(b)); }
inline TransformType operator^(TransformType a, TransformType b) { return TransformType(uint8_t(a) ^ uint8_t(b)); }
inline TransformType operator~(TransformType a) { return TransformType(~uint8_t(a)); }
inline TransformType& operator|=(TransformType& a, TransformType b) { a = a | b; return a; }
inline TransformType& operator&=(TransformType& a, TransformType b) { a = a & b; return a; }
inline TransformType& operator^=(TransformType& a, TransformType b) { a = a ^ b; return a; }

class Matrix4x4f
{
public:
    float m_Data[16];

    // The identity.
    constexpr Matrix4x4f()
        : m_Data{1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F} {}
    // Sixteen floats in storage (column-major) order.
    explicit Matrix4x4f(const float data[16]);
    // Upper-left block from m, zero translation, bottom row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);
    Matrix4x4f& operator=(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }
    Vector4f GetRow(int r) const { return Vector4f(Get(r, 0), Get(r, 1), Get(r, 2), Get(r, 3)); }
    Vector4f GetColumn(int c) const { return Vector4f(Get(0, c), Get(1, c), Get(2, c), Get(3, c)); }

    // v as a point through the upper 3x4 (translation included, no divide).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // v as a direction through the upper 3x3.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // v as a projective point through all sixteen elements, divided by the resulting w; false (and
    // output zero) when w is exactly zero.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& output) const
    {
        Vector3f r = MultiplyPoint3(v);
        float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
        if (w == 0.0F)
        {
            output = Vector3f::zero;
            return false;
        }
        output = r * (1.0F / w);
        return true;
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
            m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }

    Matrix4x4f& Copy(const Matrix4x4f& other);
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Diagonal (s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // this = this * S: columns 0 to 2 (all four rows) multiplied by s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // The identity with translation t.
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // this = this * T: column 3 += t.x * column 0 + t.y * column 1 + t.z * column 2.
    Matrix4x4f& Translate(const Vector3f& t);
    // Axes as columns 0 to 2, zero translation.
    Matrix4x4f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Axes as rows 0 to 2, zero translation.
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Axes as columns 0 to 2, position as the translation.
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);

    // Projections into clip space with z from -1 (near) to +1 (far), looking down -z. fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    // As SetPerspective with elements 0 and 5 both cotangent (no aspect).
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);

    // Rigid transforms: T(pos) * R(q), T(pos) * R(q) * S(s), and the inverse of SetTR for a unit q.
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    // Rotation turning the unit vector from onto the unit vector to, zero translation.
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Matrix4x4f& Transpose();
    // Full 4x4 determinant, expanded in double precision.
    double GetDeterminant() const;
    // True when every element is within epsilon of the identity's.
    bool IsIdentity(float epsilon = 0.00001F) const;

    // this = this * other.
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // Serialized row by row as "e00" .. "e33" (eRC: row R, column C), the transpose of memory order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(Get(0, 0), "e00"); transfer.Transfer(Get(0, 1), "e01"); transfer.Transfer(Get(0, 2), "e02"); transfer.Transfer(Get(0, 3), "e03");
        transfer.Transfer(Get(1, 0), "e10"); transfer.Transfer(Get(1, 1), "e11"); transfer.Transfer(Get(1, 2), "e12"); transfer.Transfer(Get(1, 3), "e13");
        transfer.Transfer(Get(2, 0), "e20"); transfer.Transfer(Get(2, 1), "e21"); transfer.Transfer(Get(2, 2), "e22"); transfer.Transfer(Get(2, 3), "e23");
        transfer.Transfer(Get(3, 0), "e30"); transfer.Transfer(Get(3, 1), "e31"); transfer.Transfer(Get(3, 2), "e32"); transfer.Transfer(Get(3, 3), "e33");
    }
    static const char* GetTypeString() { return "Matrix4x4f"; }

    static const Matrix4x4f identity;
};

inline constexpr Matrix4x4f Matrix4x4f::identity;

// out = a * b, full 4x4.
void MultiplyMatrices4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
inline void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out) { MultiplyMatrices4x4REF(a, b, out); }
// Affine product: both bottom rows taken as (0, 0, 0, 1); out's bottom row set to (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i < count.
void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = (base * a[i]) * b[i] for i < count.
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    MultiplyMatrices4x4REF(&a, &b, &r);
    return r;
}

void TransposeMatrix4x4REF(const float* src, float* dst);
void CopyMatrixREF(const float* src, float* dst);
inline void CopyMatrix(const float* src, float* dst) { CopyMatrixREF(src, dst); }
inline void TransposeMatrix4x4(const float* src, float* dst) { TransposeMatrix4x4REF(src, dst); }

// General inverse (Gaussian elimination with partial pivoting). False with all sixteen outputs zero for
// a singular matrix. src and dst may be the same.
bool InvertMatrix4x4_Full(const float* src, float* dst);
// Inverse of an affine matrix (the input's bottom row is ignored). False with all sixteen outputs zero
// when the square of the upper 3x3 determinant is below 1e-25.
bool InvertMatrix4x4_General3D(const float* src, float* dst);

// out[i] = upper 3x4 of m applied to (in[i], 1); in and out may be the same array.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// out[i] = upper 3x3 of m applied to in[i]; in and out may be the same array.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// The same over interleaved arrays whose consecutive elements are the given number of bytes apart.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);

// True when every element pair differs by less than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001F);

// Scale classification of m's upper 3x3 (never sets kOddNegativeScaleTransform); outUniformScale is the
// shortest column length for uniform scale, else 1.
TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon = 0.00001F);

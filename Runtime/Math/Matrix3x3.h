#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c. Vectors are columns
// multiplied on the right (v' = M * v).

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // The identity.
    constexpr Matrix3x3f() : m_Data{1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F} {}
    // Elements given row by row (mRC is row R, column C).
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22} {}
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(Get(0, c), Get(1, c), Get(2, c)); }
    Vector3f GetRow(int r) const { return Vector3f(Get(r, 0), Get(r, 1), Get(r, 2)); }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
            m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
            m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Multiplies by the transpose (the inverse of a rotation).
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
            m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
            m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Diagonal s.
    Matrix3x3f& SetScale(const Vector3f& s);
    // this = this * S: columns 0, 1, 2 multiplied by s.x, s.y, s.z.
    Matrix3x3f& Scale(const Vector3f& s);
    // The vectors become columns 0, 1, 2.
    Matrix3x3f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // The vectors become rows 0, 1, 2.
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rotation about the unit axis by angle radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation turning the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Matrix3x3f& Transpose();
    // Inverts in place; a singular matrix becomes all zero and false is returned.
    bool Invert();
    // Replaces the matrix by the transpose of its inverse (all zero when singular).
    void InvertTranspose();
    float GetDeterminant() const;
    bool IsIdentity(float epsilon = 0.00001F) const;

    Matrix3x3f& operator*=(float f);
    // this = this * other.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    // this = this * (upper-left 3x3 of other).
    Matrix3x3f& operator*=(const Matrix4x4f& other);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity;
inline constexpr Matrix3x3f Matrix3x3f::zero(0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F);

inline Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r(a);
    r *= b;
    return r;
}
inline Vector3f operator*(const Matrix3x3f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

// Orthonormalises columns 0, 1, 2 in place (OrthoNormalize of the three columns).
void OrthoNormalize(Matrix3x3f& m);

// Ry(euler.y) * Rx(euler.x) * Rz(euler.z).
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& out);
// Euler angles of a rotation matrix, each in [-0.0001, 2 pi - 0.0001]; false at the poles (|m(1,2)| >=
// 0.999), where the angles are still written with z = 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& outEuler);

// The nine column-major values of SetAxisAngle written to a float array.
void GetRotMatrixNormVec(float* out, const Vector3f& axis, float angle);
// Rotation turning the unit vector from onto the unit vector to, written as three rows of three.
void fromToRotation(const float from[3], const float to[3], float out[3][3]);

// Rotation whose z axis is view and whose y axis lies as near up as possible. False with the identity
// when view is shorter than 0.00001 or parallel to up; false with out unchanged when the basis it
// builds is not orthonormal within 0.000001.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);

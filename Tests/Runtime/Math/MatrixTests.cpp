#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

#include <glm/gtc/matrix_transform.hpp>

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationIn12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0F);
    EXPECT_EQ(m[13], 2.0F);
    EXPECT_EQ(m[14], 3.0F);
    m.Get(1, 2) = 7.0F;
    EXPECT_EQ(m[1 + 2 * 4], 7.0F);
    static_assert(sizeof(Matrix4x4f) == 64 && sizeof(Matrix3x3f) == 36 && sizeof(Vector3f) == 12);
}

TEST(Matrix4x4, ProductsMatchGlm)
{
    RandomSource rnd;
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f a = rnd.Matrix(-2, 2), b = rnd.Matrix(-2, 2), out;
        MultiplyMatrices4x4REF(&a, &b, &out);
        ExpectMatrixNear(out, ToGlm(a) * ToGlm(b), 1e-5F);

        Matrix4x4f c = a;
        c *= b;
        ExpectMatrixNear(c, ToGlm(a) * ToGlm(b), 1e-5F);

        // The affine product ignores both bottom rows.
        Matrix4x4f aa = a, ab = b;
        for (Matrix4x4f* m : {&aa, &ab})
        {
            m->Get(3, 0) = m->Get(3, 1) = m->Get(3, 2) = 0.0F;
            m->Get(3, 3) = 1.0F;
        }
        MultiplyMatrices3x4(&a, &b, &out);
        ExpectMatrixNear(out, ToGlm(aa) * ToGlm(ab), 1e-5F);
    }
}

TEST(Matrix4x4, ArrayProducts)
{
    RandomSource rnd;
    Matrix4x4f base = rnd.Matrix(-1, 1), a[3], b[3], out[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = rnd.Matrix(-1, 1);
        b[i] = rnd.Matrix(-1, 1);
    }
    MultiplyMatrixArray4x4REF(a, b, out, 3);
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(out[i], ToGlm(a[i]) * ToGlm(b[i]), 1e-5F);
    MultiplyMatrixArrayWithBase4x4REF(&base, a, b, out, 3);
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(out[i], ToGlm(base) * ToGlm(a[i]) * ToGlm(b[i]), 1e-5F);
}

TEST(Matrix4x4, TransposeAndCopy)
{
    RandomSource rnd;
    Matrix4x4f m = rnd.Matrix(-1, 1), t;
    TransposeMatrix4x4REF(m.GetPtr(), t.GetPtr());
    ExpectMatrixNear(t, glm::transpose(ToGlm(m)), 0.0F);
    Matrix4x4f inPlace = m;
    TransposeMatrix4x4REF(inPlace.GetPtr(), inPlace.GetPtr());
    ExpectMatrixNear(inPlace, glm::transpose(ToGlm(m)), 0.0F);
    inPlace = m;
    inPlace.Transpose();
    ExpectMatrixNear(inPlace, glm::transpose(ToGlm(m)), 0.0F);
    CopyMatrixREF(m.GetPtr(), t.GetPtr());
    ExpectMatrixNear(t, ToGlm(m), 0.0F);
}

TEST(Matrix4x4, FullInverseMatchesGlm)
{
    RandomSource rnd;
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m = rnd.Matrix(-2, 2), inv;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), inv.GetPtr()));
        Matrix4x4f product = m * inv;
        EXPECT_TRUE(product.IsIdentity(1e-3F));
        ExpectMatrixNear(inv, glm::inverse(ToGlm(m)), 2e-3F * std::max(1.0F, std::fabs(inv[0])));
    }
    // Source and destination may coincide.
    Matrix4x4f m = rnd.Matrix(-2, 2), expected;
    InvertMatrix4x4_Full(m.GetPtr(), expected.GetPtr());
    ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr()));
    ExpectMatrixNear(m, ToGlm(expected), 0.0F);
}

TEST(Matrix4x4, FullInverseRefusesSingularAndWritesZeros)
{
    RandomSource rnd;
    Matrix4x4f m = rnd.Matrix(-2, 2);
    // Rows 1 and 3 equal.
    for (int c = 0; c < 4; ++c)
        m.Get(3, c) = m.Get(1, c);
    Matrix4x4f out = rnd.Matrix(1, 2);
    EXPECT_FALSE(InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0F) << i;

    Matrix4x4f zero;
    zero.SetZero();
    EXPECT_FALSE(InvertMatrix4x4_Full(zero.GetPtr(), out.GetPtr()));
}

TEST(Matrix4x4, AffineInverse)
{
    RandomSource rnd;
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m;
        m.SetTRS(rnd.Vector(-10, 10), rnd.Rotation(), rnd.Vector(0.5F, 3.0F));
        // Bottom row is ignored.
        Matrix4x4f withJunk = m;
        withJunk.Get(3, 0) = 5.0F;
        withJunk.Get(3, 3) = 9.0F;
        Matrix4x4f inv;
        ASSERT_TRUE(InvertMatrix4x4_General3D(withJunk.GetPtr(), inv.GetPtr()));
        ExpectMatrixNear(inv, glm::inverse(ToGlm(m)), 1e-4F);
        // In place.
        ASSERT_TRUE(InvertMatrix4x4_General3D(withJunk.GetPtr(), withJunk.GetPtr()));
        ExpectMatrixNear(withJunk, ToGlm(inv), 0.0F);
    }
}

TEST(Matrix4x4, AffineInverseRefusesTinyDeterminant)
{
    // det = 1e-13, det^2 = 1e-26 < 1e-25.
    Matrix4x4f m;
    m.SetScale(Vector3f(1e-5F, 1e-4F, 1e-4F));
    m.SetPosition(Vector3f(1, 2, 3));
    Matrix4x4f out;
    EXPECT_FALSE(InvertMatrix4x4_General3D(m.GetPtr(), out.GetPtr()));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0F) << i;

    // det = 1e-12 (det^2 = 1e-24) still inverts.
    m.SetScale(Vector3f(1e-4F, 1e-4F, 1e-4F));
    EXPECT_TRUE(InvertMatrix4x4_General3D(m.GetPtr(), out.GetPtr()));
    EXPECT_NEAR(out[0], 1e4F, 1.0F);
}

TEST(Matrix4x4, DeterminantMatchesGlm)
{
    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Matrix4x4f m = rnd.Matrix(-2, 2);
        EXPECT_NEAR(m.GetDeterminant(), glm::determinant(glm::dmat4(ToGlm(m))), 1e-5);
    }
}

TEST(Matrix4x4, ProjectionsMatchGlm)
{
    Matrix4x4f m;
    m.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    ExpectMatrixNear(m, glm::perspective(glm::radians(60.0F), 1.5F, 0.3F, 1000.0F), 1e-5F);

    m.SetPerspectiveCotan(2.0F, 1.0F, 10.0F);
    glm::mat4 expected = glm::perspective(2.0F * std::atan(0.5F), 1.0F, 1.0F, 10.0F);
    ExpectMatrixNear(m, expected, 1e-5F);

    m.SetOrtho(-2.0F, 6.0F, -1.0F, 3.0F, 0.5F, 20.0F);
    ExpectMatrixNear(m, glm::ortho(-2.0F, 6.0F, -1.0F, 3.0F, 0.5F, 20.0F), 1e-6F);

    m.SetFrustum(-1.0F, 2.0F, -0.5F, 1.5F, 1.0F, 50.0F);
    ExpectMatrixNear(m, glm::frustum(-1.0F, 2.0F, -0.5F, 1.5F, 1.0F, 50.0F), 1e-6F);

    // Near plane to -1 and far plane to +1.
    m.SetPerspective(90.0F, 1.0F, 1.0F, 100.0F);
    Vector3f clip;
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -1), clip));
    EXPECT_NEAR(clip.z, -1.0F, 1e-6F);
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -100), clip));
    EXPECT_NEAR(clip.z, 1.0F, 1e-5F);
}

TEST(Matrix4x4, ScaleAndTranslateMultiplyOnTheRight)
{
    RandomSource rnd;
    Matrix4x4f m = rnd.Matrix(-1, 1);
    glm::mat4 g = ToGlm(m);
    Vector3f s(2, -3, 0.5F), t(1, 2, -4);

    Matrix4x4f scaled = m;
    scaled.Scale(s);
    ExpectMatrixNear(scaled, glm::scale(g, ToGlm(s)), 1e-6F);

    Matrix4x4f translated = m;
    translated.Translate(t);
    ExpectMatrixNear(translated, glm::translate(g, ToGlm(t)), 1e-5F);

    Matrix4x4f basis;
    basis.SetPositionAndOrthoNormalBasis(t, Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 2, -4, 1};
    ExpectNear(basis.GetPtr(), expected, 16, 0.0F);
    basis.SetOrthoNormalBasisInverse(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    const float expectedInverse[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    ExpectNear(basis.GetPtr(), expectedInverse, 16, 0.0F);
}

TEST(Matrix4x4, PointTransformsOverArrays)
{
    RandomSource rnd;
    Matrix4x4f m = rnd.Matrix(-2, 2);
    Vector3f points[5];
    for (Vector3f& p : points)
        p = rnd.Vector(-5, 5);

    Vector3f out3x4[5], out3x3[5];
    TransformPoints3x4(m, points, out3x4, 5);
    TransformPoints3x3(m, points, out3x3, 5);
    for (int i = 0; i < 5; ++i)
    {
        glm::vec4 p = ToGlm(m) * glm::vec4(ToGlm(points[i]), 1.0F);
        glm::vec4 d = ToGlm(m) * glm::vec4(ToGlm(points[i]), 0.0F);
        ExpectVectorNear(out3x4[i], Vector3f(p.x, p.y, p.z), 1e-5F);
        ExpectVectorNear(out3x3[i], Vector3f(d.x, d.y, d.z), 1e-5F);
        ExpectVectorNear(m.MultiplyPoint3(points[i]), out3x4[i], 0.0F);
        ExpectVectorNear(m.MultiplyVector3(points[i]), out3x3[i], 0.0F);
    }

    // Interleaved vertices (position, then 8 more bytes) transformed into a packed array and in place.
    struct Vertex
    {
        Vector3f position;
        float uv[2];
    };
    Vertex vertices[5];
    for (int i = 0; i < 5; ++i)
    {
        vertices[i].position = points[i];
        vertices[i].uv[0] = vertices[i].uv[1] = 42.0F;
    }
    Vector3f packed[5];
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), packed, sizeof(Vector3f), 5);
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 5);
    for (int i = 0; i < 5; ++i)
    {
        ExpectVectorNear(packed[i], out3x4[i], 0.0F);
        ExpectVectorNear(vertices[i].position, out3x3[i], 0.0F);
        EXPECT_EQ(vertices[i].uv[0], 42.0F);
        EXPECT_EQ(vertices[i].uv[1], 42.0F);
    }

    // In place over a packed array.
    TransformPoints3x4(m, points, points, 5);
    for (int i = 0; i < 5; ++i)
        ExpectVectorNear(points[i], out3x4[i], 0.0F);
}

TEST(Matrix4x4, ComputeTransformType)
{
    struct Case
    {
        Vector3f columnLengths;
        float epsilon;
        TransformType expected;
        float expectedScale;
    };
    const Case cases[] = {
        {Vector3f(1.00001F, 1, 1), 0.0001F, kNoScaleTransform, 1.0F},
        {Vector3f(1, 1, 1), 0.00001F, kNoScaleTransform, 1.0F},
        {Vector3f(2, 2, 2), 0.00001F, kUniformScaleTransform, 2.0F},
        {Vector3f(0.5F, 0.5F, 0.5F), 0.00001F, kUniformScaleTransform, 0.5F},
        {Vector3f(1, 2, 1), 0.00001F, kNonUniformScaleTransform, 1.0F},
        {Vector3f(0, 1, 1), 0.00001F, kNonUniformScaleTransform, 1.0F},
        {Vector3f(0, 0, 0), 0.00001F, kNonUniformScaleTransform, 1.0F},
    };
    RandomSource rnd;
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(rnd.Vector(-3, 3), rnd.Rotation(), Vector3f::one);
        m.Scale(c.columnLengths);
        float scale = -1.0F;
        EXPECT_EQ(ComputeTransformType(m, scale, c.epsilon), c.expected) << c.columnLengths.x << " " << c.columnLengths.y;
        EXPECT_NEAR(scale, c.expectedScale, 1e-5F);
    }
}

TEST(Matrix4x4, CompareApproximatelyIsStrict)
{
    Matrix4x4f a, b;
    b[7] = 0.5F;
    EXPECT_FALSE(CompareApproximately(a, b, 0.5F));
    EXPECT_TRUE(CompareApproximately(a, b, 0.50001F));
    EXPECT_TRUE(a.IsIdentity(0.0F));
    EXPECT_FALSE(b.IsIdentity(0.4F));
}

TEST(Matrix4x4, TransfersRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    RecordingTransfer<false> transfer;
    m.Transfer(transfer);

    const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                    "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    ASSERT_EQ(transfer.names.size(), 16U);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(transfer.names[i], kNames[i]);

    // Little-endian floats of storage elements 0, 4, 8, 12, 1, 5, ... written by hand.
    const unsigned char kExpected[64] = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x40, 0x41,
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x50, 0x41,
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x60, 0x41,
        0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0xE0, 0x40, 0x00, 0x00, 0x30, 0x41, 0x00, 0x00, 0x70, 0x41,
    };
    ASSERT_EQ(transfer.bytes.size(), 64U);
    EXPECT_EQ(0, std::memcmp(transfer.bytes.data(), kExpected, 64));
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m(2, 1, 0, 0, 3, 1, 1, 0, 4);
    glm::mat3 g = ToGlm(m);
    Matrix3x3f inv = m;
    ASSERT_TRUE(inv.Invert());
    ExpectMatrixNear(inv, glm::inverse(g), 1e-6F);
    Matrix3x3f invT = m;
    invT.InvertTranspose();
    ExpectMatrixNear(invT, glm::transpose(glm::inverse(g)), 1e-6F);
    EXPECT_NEAR(m.GetDeterminant(), glm::determinant(g), 1e-5F);

    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0F) << i;
}

TEST(Matrix3x3, ProductsAndConversions)
{
    RandomSource rnd;
    Matrix4x4f big = rnd.Matrix(-1, 1);
    Matrix3x3f a(big);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a.Get(r, c), big.Get(r, c));

    Matrix3x3f b(1, 2, 3, 4, 5, 6, 7, 8, 10);
    Matrix3x3f ab = a;
    ab *= b;
    ExpectMatrixNear(ab, ToGlm(a) * ToGlm(b), 1e-5F);
    Matrix3x3f aBig = a;
    aBig *= Matrix4x4f(b);
    ExpectMatrixNear(aBig, ToGlm(a) * ToGlm(b), 1e-5F);

    Matrix4x4f back(b);
    const float expected[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 10, 0, 0, 0, 0, 1};
    ExpectNear(back.GetPtr(), expected, 16, 0.0F);

    Matrix3x3f scaled = b;
    scaled.Scale(Vector3f(2, 3, 4));
    ExpectMatrixNear(scaled, glm::mat3(ToGlm(b)) * glm::mat3(glm::scale(glm::mat4(1.0F), glm::vec3(2, 3, 4))), 1e-6F);
}

TEST(Matrix3x3, OrthoNormalizeColumns)
{
    Matrix3x3f m(2, 0.1F, 0, 0.2F, 3, 0, 0, 0.3F, 0.5F);
    OrthoNormalize(m);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(Magnitude(m.GetColumn(i)), 1.0F, 1e-6F);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(Dot(m.GetColumn(i), m.GetColumn(j)), 0.0F, 1e-6F);
    }
    // The first column keeps its direction.
    ExpectVectorNear(m.GetColumn(0), Normalize(Vector3f(2, 0.2F, 0)), 1e-6F);
}

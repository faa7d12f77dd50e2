#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

TEST(Quaternion, HamiltonProductAndIdentity)
{
    EXPECT_EQ(Quaternionf(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(Quaternionf::identity, Quaternionf(0, 0, 0, 1));
    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Quaternionf a = rnd.Rotation(), b = rnd.Rotation();
        glm::quat expected = ToGlm(a) * ToGlm(b);
        Quaternionf p = a * b;
        ExpectSameRotation(p, Quaternionf(expected.x, expected.y, expected.z, expected.w), 1e-6F);
        // In a * b the rotation b applies first.
        Vector3f v = rnd.Vector(-2, 2);
        ExpectVectorNear(p * v, a * (b * v), 1e-5F);
        ExpectVectorNear(Inverse(a) * (a * v), v, 1e-5F);
    }
}

TEST(Quaternion, MatrixConversionsMatchGlm)
{
    RandomSource rnd;
    for (int i = 0; i < 30; ++i)
    {
        Quaternionf q = rnd.Rotation();
        Matrix3x3f m3;
        QuaternionToMatrix(q, m3);
        ExpectMatrixNear(m3, glm::mat3_cast(ToGlm(q)), 1e-6F);
        Matrix4x4f m4;
        m4.SetTranslate(Vector3f(5, 5, 5));
        QuaternionToMatrix(q, m4);
        ExpectMatrixNear(m4, glm::mat4_cast(ToGlm(q)), 1e-6F);

        // Rotating a vector equals multiplying by the matrix.
        Vector3f v = rnd.Vector(-3, 3);
        ExpectVectorNear(RotateVectorByQuat(q, v), m3.MultiplyVector3(v), 1e-5F);

        Quaternionf back;
        MatrixToQuaternion(m3, back);
        ExpectSameRotation(back, q, 1e-5F);
        EXPECT_NEAR(Magnitude(back), 1.0F, 1e-6F);
        MatrixToQuaternion(m4, back);
        ExpectSameRotation(back, q, 1e-5F);
    }
    // Each branch of the non-positive-trace path: half turns about x, y and z.
    const Vector3f axes[3] = {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis};
    for (const Vector3f& axis : axes)
    {
        Quaternionf q = AxisAngleToQuaternion(axis, kPI);
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        ExpectSameRotation(back, q, 1e-6F);
    }
}

TEST(Euler, QuaternionAndMatrixAreRyRxRz)
{
    RandomSource rnd;
    for (int i = 0; i < 20; ++i)
    {
        Vector3f e = rnd.Vector(-3, 3);
        glm::mat4 expected = glm::eulerAngleYXZ(e.y, e.x, e.z);
        Matrix3x3f m;
        EulerToMatrix(e, m);
        ExpectMatrixNear(m, glm::mat3(expected), 1e-5F);

        Quaternionf q = EulerToQuaternion(e);
        Matrix3x3f fromQ;
        QuaternionToMatrix(q, fromQ);
        ExpectMatrixNear(fromQ, glm::mat3(expected), 1e-5F);
    }
    // Applied to a vector: z first, then x, then y.
    Vector3f e(kHalfPI, kHalfPI, kHalfPI);
    Vector3f v = EulerToQuaternion(e) * Vector3f::xAxis;
    // Rz takes x to y, Rx takes y to z, Ry takes z to x.
    ExpectVectorNear(v, Vector3f::xAxis, 1e-6F);
}

TEST(Euler, MatrixToEulerWrapsAndFlagsPoles)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        bool expectedResult;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0), true},
        {Vector3f(0, 0, -0.00005F), Vector3f(0, 0, -0.00005F), true},
        {Vector3f(0, 0, -0.001F), Vector3f(0, 0, 6.2821856F), true},
        {Vector3f(0.5F, -1.0F, 2.0F), Vector3f(0.5F, 6.2831855F - 1.0F, 2.0F), true},
        // Poles: x = +-pi/2 (made positive), z folded into y, result false.
        {Vector3f(kHalfPI, 0.3F, 0.0F), Vector3f(1.5707964F, 0.3F, 0.0F), false},
        {Vector3f(-kHalfPI, 0.3F, 0.0F), Vector3f(4.712389F, 0.3F, 0.0F), false},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        EulerToMatrix(c.input, m);
        Vector3f e;
        EXPECT_EQ(MatrixToEuler(m, e), c.expectedResult);
        ExpectVectorNear(e, c.expected, 2e-6F);
        if (c.expectedResult)
            ExpectVectorNear(QuaternionToEuler(EulerToQuaternion(c.input)), c.expected, 1e-5F);
    }
}

TEST(Euler, RoundTripModuloTwoPi)
{
    RandomSource rnd;
    for (int i = 0; i < 50; ++i)
    {
        Vector3f e(rnd.Range(-1.5F, 1.5F), rnd.Range(-6.0F, 6.0F), rnd.Range(-6.0F, 6.0F));
        Vector3f back = QuaternionToEuler(EulerToQuaternion(e));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(back[k], -0.0001F);
            EXPECT_LE(back[k], 6.2830853F);
            float diff = std::remainder(back[k] - e[k], kTwoPI);
            EXPECT_NEAR(diff, 0.0F, 1e-4F) << "axis " << k << " of " << e.x << " " << e.y << " " << e.z;
        }
    }
}

TEST(Rotation, AxisAngleMatchesGlm)
{
    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Vector3f axis = rnd.UnitVector();
        float angle = rnd.Range(-3, 3);
        Matrix3x3f m;
        m.SetAxisAngle(axis, angle);
        ExpectMatrixNear(m, glm::mat3(glm::rotate(glm::mat4(1.0F), angle, ToGlm(axis))), 1e-6F);
        float raw[9];
        GetRotMatrixNormVec(raw, axis, angle);
        ExpectNear(raw, m.GetPtr(), 9, 0.0F);
        Quaternionf q = AxisAngleToQuaternion(axis, angle);
        Matrix3x3f fromQ;
        QuaternionToMatrix(q, fromQ);
        ExpectMatrixNear(fromQ, ToGlm(m), 1e-6F);
    }
}

TEST(Rotation, FromToRotation)
{
    // Opposite x vectors: the y-axis fallback gives the half turn diag(-1, 1, -1).
    const float from[3] = {1, 0, 0}, to[3] = {-1, 0, 0};
    float rows[3][3];
    fromToRotation(from, to, rows);
    const float expected[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    ExpectNear(&rows[0][0], expected, 9, 1e-6F);

    // Other opposite pairs and general pairs all map from onto to with a proper rotation.
    RandomSource rnd;
    std::vector<std::pair<Vector3f, Vector3f>> pairs = {
        {Vector3f::yAxis, -Vector3f::yAxis}, {Vector3f::zAxis, -Vector3f::zAxis}, {Vector3f::xAxis, Vector3f::xAxis}};
    for (int i = 0; i < 20; ++i)
        pairs.push_back({rnd.UnitVector(), rnd.UnitVector()});
    Vector3f u = rnd.UnitVector();
    pairs.push_back({u, -u});
    for (const auto& [f, t] : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(f, t);
        ExpectVectorNear(m.MultiplyVector3(f), t, 1e-5F);
        EXPECT_NEAR(m.GetDeterminant(), 1.0F, 1e-5F);
        ExpectVectorNear(FromToQuaternion(f, t) * f, t, 1e-5F);
        Matrix4x4f m4;
        m4.SetFromToRotation(f, t);
        ExpectVectorNear(m4.MultiplyPoint3(f), t, 1e-5F);
    }

    EXPECT_EQ(FromToQuaternionSafe(Vector3f(0.000001F, 0, 0), Vector3f::yAxis), Quaternionf::identity);
    ExpectVectorNear(FromToQuaternionSafe(Vector3f(5, 0, 0), Vector3f(0, 0, 2)) * Vector3f::xAxis, Vector3f::zAxis, 1e-6F);
}

TEST(Rotation, LookRotation)
{
    // Looking along +x with y up is a quarter turn about y.
    Quaternionf q(9, 9, 9, 9);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(3, 0, 0), Vector3f::yAxis, &q));
    ExpectSameRotation(q, AxisAngleToQuaternion(Vector3f::yAxis, kHalfPI), 1e-6F);

    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Vector3f view = rnd.Vector(-2, 2), up = rnd.UnitVector();
        Matrix3x3f m;
        ASSERT_TRUE(LookRotationToMatrix(view, up, &m));
        ExpectVectorNear(m.GetColumn(2), Normalize(view), 1e-5F);
        EXPECT_NEAR(Dot(m.GetColumn(0), up), 0.0F, 1e-5F);
        EXPECT_GT(Dot(m.GetColumn(1), up), 0.0F);
    }

    // View parallel to up, and a zero view: false with the identity.
    Matrix3x3f m(2, 2, 2, 2, 2, 2, 2, 2, 2);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::yAxis, Vector3f::yAxis, &m));
    EXPECT_TRUE(m.IsIdentity(0.0F));
    m = Matrix3x3f(2, 2, 2, 2, 2, 2, 2, 2, 2);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0.000001F), Vector3f::yAxis, &m));
    EXPECT_TRUE(m.IsIdentity(0.0F));
    // The quaternion form leaves its output alone on failure.
    q = Quaternionf(9, 9, 9, 9);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::yAxis, Vector3f::yAxis, &q));
    EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
}

TEST(Rotation, SlerpMatchesGlmAndTakesTheShortArc)
{
    RandomSource rnd;
    int compared = 0;
    for (int i = 0; i < 40; ++i)
    {
        Quaternionf a = rnd.Rotation(), b = rnd.Rotation();
        if (std::fabs(Dot(a, b)) >= 0.95F)
            continue;
        ++compared;
        for (float t : {0.0F, 0.3F, 0.5F, 1.0F})
        {
            Quaternionf s = Slerp(a, b, t);
            Quaternionf bb = Dot(a, b) < 0 ? -b : b;
            glm::quat g = glm::slerp(ToGlm(a), ToGlm(bb), t);
            ExpectSameRotation(s, Quaternionf(g.x, g.y, g.z, g.w), 1e-5F);
        }
    }
    EXPECT_GT(compared, 10);

    // q and -q: the sign flip makes them equal, so every t gives q.
    Quaternionf q = rnd.Rotation();
    for (float t : {0.0F, 0.25F, 0.5F, 1.0F})
        ExpectSameRotation(Slerp(q, -q, t), q, 1e-6F);

    // Dot 0.96: the normalised linear blend.
    Quaternionf a(0, 0, 0, 1);
    Quaternionf b(0.28F, 0, 0, 0.96F);
    Quaternionf expected = Normalize(Quaternionf(0.14F, 0, 0, 0.98F));
    Quaternionf s = Slerp(a, b, 0.5F);
    EXPECT_NEAR(s.x, expected.x, 1e-6F);
    EXPECT_NEAR(s.w, expected.w, 1e-6F);
}

TEST(Rotation, AngularDistance)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f::zAxis, 0.2F);
    Quaternionf b = AxisAngleToQuaternion(Vector3f::zAxis, 1.0F);
    EXPECT_NEAR(AngularDistance(a, b), 0.8F, 1e-5F);
    EXPECT_NEAR(AngularDistance(a, -b), 0.8F, 1e-5F);
    EXPECT_EQ(AngularDistance(a, a), 0.0F);
}

TEST(Rotation, RigidTransformMatrices)
{
    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Vector3f p = rnd.Vector(-10, 10), s = rnd.Vector(0.5F, 2);
        Quaternionf q = rnd.Rotation();
        glm::mat4 t = glm::translate(glm::mat4(1.0F), ToGlm(p));
        glm::mat4 r = glm::mat4_cast(ToGlm(q));

        Matrix4x4f m;
        m.SetTRS(p, q, s);
        ExpectMatrixNear(m, t * r * glm::scale(glm::mat4(1.0F), ToGlm(s)), 1e-5F);
        m.SetTR(p, q);
        ExpectMatrixNear(m, t * r, 1e-5F);
        Matrix4x4f inv;
        inv.SetTRInverse(p, q);
        EXPECT_TRUE((m * inv).IsIdentity(1e-5F));
        ExpectMatrixNear(inv, glm::inverse(t * r), 1e-4F);
    }
}

TEST(Quaternion, TransferRoundTrip)
{
    Quaternionf q(0.1F, 0.2F, 0.3F, 0.4F);
    RecordingTransfer<false> writer;
    q.Transfer(writer);
    EXPECT_EQ(writer.names, (std::vector<std::string>{"x", "y", "z", "w"}));
    ReplayTransfer<false> reader(writer.bytes);
    Quaternionf back(0, 0, 0, 0);
    back.Transfer(reader);
    EXPECT_EQ(back, q);
}

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

TEST(Vector3, ConstantsAndLayout)
{
    EXPECT_EQ(Vector3f::epsilon, 0.00001F);
    EXPECT_EQ(Vector2f::epsilon, 0.00001F);
    EXPECT_TRUE(std::isinf(Vector3f::infinity) && Vector3f::infinity > 0);
    EXPECT_EQ(Vector3f::infinityVec, Vector3f(Vector3f::infinity, Vector3f::infinity, Vector3f::infinity));
    EXPECT_EQ(Vector3f(), Vector3f::zero);
    Vector3f v(1, 2, 3);
    EXPECT_EQ(v[0], 1.0F);
    EXPECT_EQ(v.GetPtr()[2], 3.0F);
    static_assert(sizeof(Vector2f) == 8 && sizeof(Vector4f) == 16);
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float expectedL;
        float expectedDiv;
    };
    const float invSqrt2 = float(1.0 / std::sqrt(2.0));
    const Case cases[] = {
        // Components below 0.00001 count as zero.
        {Vector3f(0.000001F, 0, 0), Vector3f(0, 1, 0), 0.0F, 1.0F},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0F, 1.0F},
        {Vector3f(3, -4, 0), Vector3f(0.6F, -0.8F, 0), 0.8F, 4.0F},
        // x and y tie: x is taken as the largest.
        {Vector3f(2, 2, 0), Vector3f(invSqrt2, invSqrt2, 0), invSqrt2, 2.0F},
        {Vector3f(0, 0, -5), Vector3f(0, 0, -1), 1.0F, 5.0F},
        // Very small and very large components survive.
        {Vector3f(3e-4F, 4e-4F, 0), Vector3f(0.6F, 0.8F, 0), 0.8F, 4e-4F},
        {Vector3f(3e30F, 0, 4e30F), Vector3f(0.6F, 0, 0.8F), 0.8F, 4e30F},
    };
    for (const Case& c : cases)
    {
        float l = -1, div = -1;
        Vector3f r = NormalizeRobust(c.input, l, div);
        ExpectVectorNear(r, c.expected, 1e-6F);
        EXPECT_NEAR(l, c.expectedL, 1e-6F);
        EXPECT_FLOAT_EQ(div, c.expectedDiv);
        float invLength = -1;
        NormalizeRobust(c.input, invLength);
        EXPECT_FLOAT_EQ(invLength, c.expectedL / c.expectedDiv);
    }
    // The tie picks x: the place of the largest component holds outL exactly.
    float l, div;
    Vector3f r = NormalizeRobust(Vector3f(2, 2, 0), l, div);
    EXPECT_EQ(r.x, l);
}

TEST(Vector3, NormalizeSafeTreatsShortVectorsAsZero)
{
    EXPECT_EQ(NormalizeSafe(Vector3f(0.000009F, 0, 0)), Vector3f::zero);
    ExpectVectorNear(NormalizeSafe(Vector3f(0.00002F, 0, 0)), Vector3f::xAxis, 1e-6F);
    EXPECT_EQ(NormalizeSafe(Vector2f(0, 0.000005F)), Vector2f::zero);
}

TEST(Vector3, OrthoNormalVectorFast)
{
    RandomSource rnd;
    for (int i = 0; i < 50; ++i)
    {
        Vector3f n = rnd.UnitVector();
        Vector3f o = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(n, o), 0.0F, 1e-6F);
        EXPECT_NEAR(Magnitude(o), 1.0F, 1e-6F);
    }
    ExpectVectorNear(OrthoNormalVectorFast(Vector3f::zAxis), Vector3f(0, -1, 0), 0.0F);
    ExpectVectorNear(OrthoNormalVectorFast(Vector3f::xAxis), Vector3f(0, 1, 0), 0.0F);
}

TEST(Vector3, OrthoNormalizeFallbacks)
{
    // A zero u becomes the x axis; a v parallel to u falls back to a perpendicular; a w in their plane
    // becomes their cross product.
    Vector3f u(0, 0, 0), v(5, 0, 0), w(1, 1, 0);
    OrthoNormalize(&u, &v, &w);
    ExpectVectorNear(u, Vector3f::xAxis, 0.0F);
    ExpectVectorNear(v, OrthoNormalVectorFast(Vector3f::xAxis), 1e-6F);
    ExpectVectorNear(w, Cross(u, v), 1e-6F);

    Vector3f a(2, 0, 0), b(1, 3, 0), c(1, 1, 7);
    OrthoNormalize(&a, &b, &c);
    ExpectVectorNear(a, Vector3f::xAxis, 1e-6F);
    ExpectVectorNear(b, Vector3f::yAxis, 1e-6F);
    ExpectVectorNear(c, Vector3f::zAxis, 1e-6F);

    Vector3f p(0, 3, 0), q(0, -2, 0);
    OrthoNormalize(&p, &q);
    ExpectVectorNear(p, Vector3f::yAxis, 0.0F);
    EXPECT_NEAR(Dot(p, q), 0.0F, 1e-6F);
    EXPECT_NEAR(Magnitude(q), 1.0F, 1e-6F);

    Vector3f f(0, 0, 2), g(1, 0, 1), h(0, 1, 1);
    OrthoNormalizeFast(&f, &g, &h);
    ExpectVectorNear(f, Vector3f::zAxis, 1e-6F);
    ExpectVectorNear(g, Vector3f::xAxis, 1e-6F);
    ExpectVectorNear(h, Vector3f::yAxis, 1e-6F);
}

TEST(Vector3, MoveTowards)
{
    Vector3f a(1, 2, 3);
    Vector3f b(1, 2, 8);
    // Within reach: b exactly.
    EXPECT_EQ(MoveTowards(a, b, 5.0F), b);
    EXPECT_EQ(MoveTowards(a, b, 7.0F), b);
    ExpectVectorNear(MoveTowards(a, b, 2.0F), Vector3f(1, 2, 5), 1e-6F);
    // Closer than 0.00001 but farther than maxDistance: a unchanged.
    Vector3f near(1, 2, 3.000005F);
    EXPECT_EQ(MoveTowards(a, near, 0.000001F), a);
}

TEST(Vector3, SlerpInterpolatesDirectionAndLength)
{
    Vector3f a(2, 0, 0), b(0, 4, 0);
    Vector3f mid = Slerp(a, b, 0.5F);
    EXPECT_NEAR(Magnitude(mid), 3.0F, 1e-5F);
    ExpectVectorNear(Normalize(mid), Normalize(Vector3f(1, 1, 0)), 1e-6F);
    ExpectVectorNear(Slerp(a, b, 0.0F), a, 1e-6F);
    ExpectVectorNear(Slerp(a, b, 1.0F), b, 1e-5F);

    // Opposite vectors turn about a perpendicular axis.
    Vector3f opposite = Slerp(Vector3f(1, 0, 0), Vector3f(-3, 0, 0), 0.5F);
    EXPECT_NEAR(Magnitude(opposite), 2.0F, 1e-5F);
    EXPECT_NEAR(Dot(opposite, Vector3f::xAxis), 0.0F, 1e-5F);

    // A zero vector blends linearly.
    ExpectVectorNear(Slerp(Vector3f::zero, b, 0.25F), Vector3f(0, 1, 0), 1e-6F);
}

TEST(Vector3, RotateTowards)
{
    // Limited by the angle and by the length step.
    Vector3f r = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 3, 0), kPI / 4.0F, 0.5F);
    EXPECT_NEAR(Magnitude(r), 1.5F, 1e-5F);
    ExpectVectorNear(Normalize(r), Normalize(Vector3f(1, 1, 0)), 1e-5F);

    // Reaching the target direction and shrinking.
    r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 1, 0), 10.0F, 0.25F);
    ExpectVectorNear(r, Vector3f(0, 1.75F, 0), 1e-5F);

    // Opposite vectors turn by the full maxRadians, even beyond pi.
    r = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 1.5F * kPI, 0.0F);
    Vector3f axis = OrthoNormalVectorFast(Vector3f::xAxis);
    Matrix3x3f m;
    m.SetAxisAngle(axis, 1.5F * kPI);
    ExpectVectorNear(r, m.MultiplyVector3(Vector3f::xAxis), 1e-5F);

    // Same direction: plain MoveTowards.
    ExpectVectorNear(RotateTowards(Vector3f(1, 0, 0), Vector3f(5, 0, 0), 0.1F, 1.0F), Vector3f(2, 0, 0), 1e-6F);
}

TEST(Rect, CenterAndClamp)
{
    Rectf r(0, 0, 4, 2);
    r.SetCenterPos(10, 20);
    EXPECT_EQ(r, Rectf(8, 19, 4, 2));
    EXPECT_EQ(r.GetCenterPos(), Vector2f(10, 20));
    EXPECT_EQ(Rectf(), Rectf(0, 0, 0, 0));

    struct Case
    {
        Rectf rect;
        Rectf bounds;
        Rectf expected;
    };
    const Case cases[] = {
        {Rectf(2, 2, 4, 4), Rectf(0, 0, 10, 10), Rectf(2, 2, 4, 4)},
        {Rectf(-2, 5, 4, 10), Rectf(0, 0, 10, 10), Rectf(0, 5, 2, 5)},
        // Entirely to the right: keeps its x, width 0.
        {Rectf(20, 1, 5, 2), Rectf(0, 0, 10, 10), Rectf(20, 1, 0, 2)},
        // Entirely to the left: the other's x, width 0.
        {Rectf(-20, 1, 5, 2), Rectf(0, 0, 10, 10), Rectf(0, 1, 0, 2)},
        // The same for y and height.
        {Rectf(1, 30, 2, 5), Rectf(0, 0, 10, 10), Rectf(1, 30, 2, 0)},
        {Rectf(1, -30, 2, 5), Rectf(0, 0, 10, 10), Rectf(1, 0, 2, 0)},
    };
    for (const Case& c : cases)
    {
        Rectf clamped = c.rect;
        clamped.Clamp(c.bounds);
        EXPECT_EQ(clamped, c.expected) << c.rect.x << "," << c.rect.y;
    }
}

TEST(Rect, TransfersVersion2)
{
    Rectf r(1, 2, 3, 4);
    RecordingTransfer<false> transfer;
    r.Transfer(transfer);
    EXPECT_EQ(transfer.version, 2);
    EXPECT_EQ(transfer.names, (std::vector<std::string>{"x", "y", "width", "height"}));
}

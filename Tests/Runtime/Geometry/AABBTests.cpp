#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

TEST(AABB, EmptyMinMaxAndConversions)
{
    MinMaxAABB empty;
    EXPECT_EQ(empty.m_Min, Vector3f::infinityVec);
    EXPECT_EQ(empty.m_Max, -Vector3f::infinityVec);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(AABB::zero, AABB(Vector3f::zero, Vector3f::zero));

    MinMaxAABB mm(Vector3f(-1, 0, 2), Vector3f(3, 4, 6));
    EXPECT_TRUE(mm.IsValid());
    AABB box(mm);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 4));
    EXPECT_EQ(box.m_Extent, Vector3f(2, 2, 2));
    MinMaxAABB back(box);
    EXPECT_EQ(back.m_Min, mm.m_Min);
    EXPECT_EQ(back.m_Max, mm.m_Max);
}

TEST(AABB, CornerOrdersDiffer)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f v[8];
    box.GetVertices(v);
    const Vector3f expected[8] = {Vector3f(-1, -2, -3), Vector3f(1, -2, -3), Vector3f(-1, 2, -3), Vector3f(1, 2, -3),
                                  Vector3f(-1, -2, 3), Vector3f(1, -2, 3), Vector3f(-1, 2, 3), Vector3f(1, 2, 3)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    MinMaxAABB mm(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    mm.GetVertices(v);
    const Vector3f expectedMinMax[8] = {Vector3f(-1, -2, -3), Vector3f(1, -2, -3), Vector3f(1, 2, -3), Vector3f(-1, 2, -3),
                                        Vector3f(-1, -2, 3), Vector3f(1, -2, 3), Vector3f(1, 2, 3), Vector3f(-1, 2, 3)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expectedMinMax[i]) << i;
}

TEST(AABB, IsInsideIsBoundaryInclusive)
{
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.IsInside(Vector3f(2, 1, 1)));
    EXPECT_TRUE(box.IsInside(Vector3f(0, 0, 0)));
    EXPECT_FALSE(box.IsInside(Vector3f(2.000001F, 1, 1)));
    MinMaxAABB mm(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(mm.IsInside(Vector3f(2, 2, 2)));
    EXPECT_FALSE(mm.IsInside(Vector3f(2, 2.000001F, 2)));
}

TEST(AABB, ClosestPointAndDistance)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f point;
    float sqrDistance = -1;
    CalculateClosestPoint(Vector3f(3, 0, 0), box, point, sqrDistance);
    EXPECT_EQ(point, Vector3f(1, 0, 0));
    EXPECT_EQ(sqrDistance, 4.0F);
    CalculateClosestPoint(Vector3f(0.5F, -0.25F, 1), box, point, sqrDistance);
    EXPECT_EQ(point, Vector3f(0.5F, -0.25F, 1));
    EXPECT_EQ(sqrDistance, 0.0F);
    CalculateClosestPoint(Vector3f(-2, 3, 0.5F), box, point, sqrDistance);
    EXPECT_EQ(point, Vector3f(-1, 1, 0.5F));
    EXPECT_EQ(sqrDistance, 5.0F);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(-2, 3, 0.5F), box), 5.0F);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(0.2F, 0.2F, 0.2F), box), 0.0F);
}

TEST(AABB, EncapsulateAndUnion)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(1.5F, 2, 3));
    ExpectVectorNear(box.m_Center, Vector3f(1, 2, 3), 1e-6F);
    ExpectVectorNear(box.m_Extent, Vector3f(1, 1, 1), 1e-6F);
    box.Encapsulate(Vector3f(5, 2, 3));
    ExpectVectorNear(box.m_Center, Vector3f(2.5F, 2, 3), 1e-6F);
    ExpectVectorNear(box.m_Extent, Vector3f(2.5F, 1, 1), 1e-6F);

    MinMaxAABB mm;
    mm.Encapsulate(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    mm.Encapsulate(AABB(Vector3f(3, 0, 0), Vector3f(1, 2, 1)));
    EXPECT_EQ(mm.m_Min, Vector3f(-1, -2, -1));
    EXPECT_EQ(mm.m_Max, Vector3f(4, 2, 1));

    MinMaxAABB empty;
    MinMaxAABB valid(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    MinMaxAABB u = AddAABB(empty, valid);
    EXPECT_EQ(u.m_Min, valid.m_Min);
    EXPECT_EQ(u.m_Max, valid.m_Max);
    u = AddAABB(valid, empty);
    EXPECT_EQ(u.m_Max, valid.m_Max);
    u = AddAABB(empty, empty);
    EXPECT_FALSE(u.IsValid());
    u = AddAABB(valid, MinMaxAABB(Vector3f(-2, 0.5F, 0), Vector3f(0, 3, 0.5F)));
    EXPECT_EQ(u.m_Min, Vector3f(-2, 0, 0));
    EXPECT_EQ(u.m_Max, Vector3f(1, 3, 1));
}

TEST(AABB, Containment)
{
    AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsContainedInAABB(outer, outer));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1, 1, 1), Vector3f(1.01F, 1, 1)), outer));
    EXPECT_FALSE(IsContainedInAABB(outer, AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1))));
}

TEST(AABB, Transforms)
{
    AABB box(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    Quaternionf q = AxisAngleToQuaternion(Vector3f::yAxis, kPI / 4.0F);
    Matrix4x4f m;
    m.SetTR(Vector3f(0, 5, 0), q);

    AABB fast, slow;
    TransformAABB(box, m, fast);
    TransformAABBSlow(box, m, slow);
    const float s = 1.4142135F;
    ExpectVectorNear(fast.m_Extent, Vector3f(s, 1, s), 1e-6F);
    ExpectVectorNear(slow.m_Extent, Vector3f(s, 1, s), 1e-6F);
    ExpectVectorNear(fast.m_Center, m.MultiplyPoint3(box.m_Center), 1e-6F);
    ExpectVectorNear(slow.m_Center, fast.m_Center, 1e-6F);

    AABB rigid;
    TransformAABB(box, Vector3f(0, 5, 0), q, rigid);
    ExpectVectorNear(rigid.m_Center, fast.m_Center, 1e-6F);
    ExpectVectorNear(rigid.m_Extent, fast.m_Extent, 1e-6F);

    // The inverse rigid transform brings the centre back.
    AABB back;
    InverseTransformAABB(rigid, Vector3f(0, 5, 0), q, back);
    ExpectVectorNear(back.m_Center, box.m_Center, 1e-5F);

    // Negative scale keeps the extent non-negative.
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-2, 1, -1));
    TransformAABB(box, mirror, fast);
    EXPECT_EQ(fast.m_Extent, Vector3f(2, 1, 1));
    EXPECT_EQ(fast.m_Center, Vector3f(-2, 0, 0));

    // General affine matrices: the fast form equals the corner form.
    RandomSource rnd;
    for (int i = 0; i < 10; ++i)
    {
        Matrix4x4f a;
        a.SetTRS(rnd.Vector(-5, 5), rnd.Rotation(), rnd.Vector(-2, 2));
        AABB b(rnd.Vector(-3, 3), rnd.Vector(0, 2));
        TransformAABB(b, a, fast);
        TransformAABBSlow(b, a, slow);
        ExpectVectorNear(fast.m_Center, slow.m_Center, 1e-4F);
        ExpectVectorNear(fast.m_Extent, slow.m_Extent, 1e-4F);
    }
}

TEST(AABB, TransferNames)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    RecordingTransfer<false> transfer;
    box.Transfer(transfer);
    EXPECT_EQ(transfer.names, (std::vector<std::string>{"m_Center", "x", "y", "z", "m_Extent", "x", "y", "z"}));
    // Six little-endian floats, centre first.
    const unsigned char kExpected[24] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
                                         0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40};
    ASSERT_EQ(transfer.bytes.size(), 24U);
    EXPECT_EQ(0, std::memcmp(transfer.bytes.data(), kExpected, 24));
}

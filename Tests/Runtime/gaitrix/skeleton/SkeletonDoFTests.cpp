// Degrees of freedom of skeleton nodes: every decomposition type (the Euler one against scipy,
// euler_reference.py), limits and signs, the half-angle tangent and its clamp, the axes set-up from a
// reference pose, and aligning a node's axis, also to the opposite direction.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::skeleton;
using gaitrixtest::ExpectNear4;
using gaitrixtest::ExpectSameRotation;
using gaitrixtest::RandomRotation;
using gaitrixtest::Uniform;

namespace
{
math::float4 AxisAngle(float x, float y, float z, float angle)
{
    float s = std::sin(angle * 0.5F);
    return math::float4(x * s, y * s, z * s, std::cos(angle * 0.5F));
}

// Node 0 without axes, node 1 with one set of axes.
struct DoFFixture
{
    memory::ChainedAllocator allocator{ 1024 };
    Skeleton* skeleton;
    SkeletonPose* pose;
    DoFFixture()
    {
        skeleton = CreateSkeleton(2, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = 0;
        pose = CreateSkeletonPose(skeleton, allocator);
    }
    math::Axes& Axes() { return skeleton->m_AxesArray[0]; }
    math::float4 Get(const math::float4& q, int node = 1)
    {
        pose->m_X[node].q = q;
        return SkeletonGetDoF(skeleton, pose, node);
    }
    math::float4 Set(const math::float4& dof, int node = 1)
    {
        SkeletonSetDoF(skeleton, pose, dof, node);
        return pose->m_X[node].q;
    }
};
}

TEST(SkeletonDoF, ANodeWithoutAxesReadsTheHalfAngleTangent)
{
    DoFFixture f;
    ExpectNear4(f.Get(math::quatIdentity(), 0), math::float4(0, 0, 0, 0), 0.0F);
    ExpectNear4(f.Get(AxisAngle(1, 0, 0, 1.5707964F), 0), math::float4(1, 0, 0, 0), 1e-6F);
    EXPECT_EQ(1e6F, f.Get(math::float4(1, 0, 0, 0), 0).x);
    ExpectNear4(f.Set(math::float4(1, 0, 0, 0), 0), AxisAngle(1, 0, 0, 1.5707964F), 1e-6F);
}

TEST(SkeletonDoF, TwistAndSwingTypesSplitTheRotation)
{
    DoFFixture f;
    f.Axes().m_PreQ = RandomRotation();
    f.Axes().m_PostQ = RandomRotation();
    for (int i = 0; i < 40; ++i)
    {
        const float twist = Uniform(-2.5F, 2.5F), u = Uniform(-1, 1), v = Uniform(-1, 1);
        const math::float4 T = AxisAngle(1, 0, 0, twist);
        const math::float4 S = math::normalise(math::float4(0, u, v, 1));
        const math::float4 expected(twist, 2 * std::atan(u), 2 * std::atan(v), 0);
        struct
        {
            uint32_t type;
            math::float4 inFrame;
        } cases[] = { { 1, math::quatMul(S, T) }, { 2, math::quatMul(T, S) }, { 0, S } };
        for (const auto& c : cases)
        {
            f.Axes().m_Type = c.type;
            f.Axes().m_Sgn = math::float4(i % 2 ? -1.0F : 1.0F, 1.0F, i % 3 ? 1.0F : -0.0F, 1.0F);
            // The rotation seen from the parent: the DoF frame's rest rotation around the split.
            const math::float4 q = math::normalise(math::quatMul(math::quatMul(f.Axes().m_PreQ, c.inFrame), math::quatConj(f.Axes().m_PostQ)));
            math::float4 want = c.type == 0 ? math::float4(0, expected.y, expected.z, 0) : expected;
            want = want * math::sgn(f.Axes().m_Sgn);
            want.w = 0.0F;
            const std::string what = "type " + std::to_string(c.type) + " case " + std::to_string(i);
            ExpectNear4(f.Get(q), want, 2e-4F, what);
            // Writing what was read gives the rotation back, up to the tangent's approximation.
            ExpectSameRotation(f.Set(f.Get(q)), q, 3e-3F, what + " round trip");
        }
    }
}

TEST(SkeletonDoF, EulerTypeMatchesScipy)
{
    DoFFixture f;
    f.Axes().m_PreQ = RandomRotation();
    f.Axes().m_PostQ = RandomRotation();
    std::vector<math::float4> rotations, inFrame;
    while (rotations.size() < 100)
    {
        math::float4 q = RandomRotation();
        math::float4 o = math::normalise(math::quatMul(math::quatMul(math::quatConj(f.Axes().m_PreQ), q), f.Axes().m_PostQ));
        // Away from the poles, where the angles are ill-conditioned.
        if (std::fabs(o.x * o.z - o.y * o.w) > 0.49F)
            continue;
        rotations.push_back(q);
        inFrame.push_back(o);
    }
    const std::string input = gaitrixtest::TempPath("euler_in.txt");
    const std::string output = gaitrixtest::TempPath("euler_out.txt");
    {
        std::ofstream in(input);
        in.precision(9);
        for (const math::float4& o : inFrame)
            in << o.x << ' ' << o.y << ' ' << o.z << ' ' << o.w << '\n';
    }
    ASSERT_TRUE(gaitrixtest::RunReferenceScript("skeleton/euler_reference.py", input + " " + output));
    std::vector<double> expected = gaitrixtest::ReadNumbers(output);
    ASSERT_EQ(3 * rotations.size(), expected.size());
    for (size_t i = 0; i < rotations.size(); ++i)
    {
        const math::float4 e = f.Get(rotations[i]);
        ExpectNear4(e, math::float4(expected[3 * i], expected[3 * i + 1], expected[3 * i + 2], 0.0), 2e-5F, "rotation " + std::to_string(i));
        // With the pass-through limits the angles write back to the rotation.
        ExpectSameRotation(f.Set(e), rotations[i], 2e-5F, "round trip " + std::to_string(i));
    }
    // At the poles: the second angle is ±π/2 and the third 0.
    f.Axes().m_PreQ = f.Axes().m_PostQ = math::quatIdentity();
    const math::float4 pole = math::quatMul(AxisAngle(0, 1, 0, -1.5707964F), AxisAngle(1, 0, 0, 0.3F));
    ExpectNear4(f.Get(pole), math::float4(0.3F, -1.5707964F, 0, 0), 1e-5F, "pole");
}

TEST(SkeletonDoF, LimitsScaleAnglesToPlusMinusOne)
{
    math::Limit limit;
    limit.m_Min = math::float4(-0.5F, 0.0F, 0.5F, 0.0F);
    limit.m_Max = math::float4(1.0F, 0.0F, -0.5F, 0.0F);
    ExpectNear4(math::LimitProject(limit, math::float4(-0.5F, -0.5F, -0.5F, 0)), math::float4(-1.0F, 0.0F, -0.5F, 0), 1e-7F, "below");
    ExpectNear4(math::LimitProject(limit, math::float4(1.0F, 1.0F, 0.25F, 0)), math::float4(1.0F, 0.0F, 0.25F, 0), 1e-7F, "above");
    ExpectNear4(math::LimitProject(limit, math::float4(0.25F, 0, 0, 0)), math::float4(0.25F, 0, 0, 0), 1e-7F, "inside");
    ExpectNear4(math::LimitUnproject(limit, math::float4(-1.0F, 1.0F, -0.25F, 0)), math::float4(-0.5F, 0.0F, -0.25F, 0), 1e-7F, "unproject");

    DoFFixture f;
    f.Axes().m_Type = 1;
    f.Axes().m_Limit = limit;
    EXPECT_NEAR(-1.0F, f.Get(AxisAngle(1, 0, 0, -0.5F)).x, 1e-5F);
    EXPECT_NEAR(1.0F, f.Get(AxisAngle(1, 0, 0, 1.0F)).x, 1e-5F);
    // Beyond ±1 the rotation extrapolates past the limit.
    ExpectSameRotation(f.Set(math::float4(2.0F, 0, 0, 0)), AxisAngle(1, 0, 0, 2.0F), 3e-3F, "extrapolated");
    ExpectSameRotation(f.Set(math::float4(-1.0F, 0, 0, 0)), AxisAngle(1, 0, 0, -0.5F), 1e-4F, "at the minimum");
}

TEST(SkeletonDoF, HalfTangentApproximatesAndClampsNearAHalfTurn)
{
    for (float a = -2.5F; a <= 2.5F; a += 0.05F)
        EXPECT_NEAR(std::tan(a * 0.5), math::halfTan(math::float4(a)).x, 3e-4 * (1 + std::fabs(std::tan(a * 0.5)))) << a;
    EXPECT_EQ(0.0F, math::halfTan(math::float4(0.0F)).x);
    // Half angles beyond the clamp all give the clamp's value; π itself lies inside the upper clamp but
    // outside the lower one.
    const float upper = math::halfTan(math::float4(10.0F)).x;
    EXPECT_EQ(upper, math::halfTan(math::float4(1000.0F)).x);
    EXPECT_EQ(upper, math::halfTan(math::float4(3.16F)).x);
    EXPECT_NE(upper, math::halfTan(math::float4(3.14159274F)).x);
    const float lower = math::halfTan(math::float4(-10.0F)).x;
    EXPECT_EQ(lower, math::halfTan(math::float4(-3.14159274F)).x);
    EXPECT_TRUE(std::isfinite(upper) && std::isfinite(lower));
    EXPECT_GT(upper, 1000.0F);
    EXPECT_LT(lower, -1000.0F);
}

namespace
{
// Root at the origin, node 1 at (1, 2, 3) turned, its child 2 two units away along z.
struct SetupFixture : DoFFixture
{
    SetupFixture()
    {
        memory::ChainedAllocator& a = allocator;
        skeleton = CreateSkeleton(3, 1, a);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = 0;
        skeleton->m_Node[2].m_ParentId = 1;
        pose = CreateSkeletonPose(skeleton, a);
        pose->m_X[0].q = AxisAngle(0, 1, 0, 0.4F);
        pose->m_X[1].t = math::float4(1, 2, 3, 0);
        pose->m_X[1].q = AxisAngle(0.6F, 0.8F, 0, 0.9F);
        pose->m_X[2].t = math::float4(1, 2, 5, 0);
    }
    SetupAxesInfo Row(int32_t forceAxis) const
    {
        return SetupAxesInfo{ { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { -40, -30, -20, 0 }, { 40, 30, 20, 0 }, { 1, -1, 1, 0 }, 1, forceAxis };
    }
};
}

TEST(SetupAxes, TheReferencePoseReadsZeroAndTheBoneEndsAtTheChild)
{
    SetupFixture f;
    SetupAxes(f.skeleton, f.pose, f.Row(0), 1, 2, true, 1.0F);
    const math::Axes& axes = f.Axes();
    ExpectNear4(axes.m_Limit.m_Min, math::float4(-40, -30, -20, 0) * math::kDegToRad, 0.0F, "minimum");
    ExpectNear4(axes.m_Sgn, math::float4(1, -1, 1, 1), 0.0F, "left signs");
    EXPECT_EQ(1u, axes.m_Type);
    EXPECT_NEAR(2.0F, axes.m_Length, 1e-6F);
    ExpectNear4(SkeletonNodeEndPoint(f.skeleton, 1, f.pose), f.pose->m_X[2].t, 2e-5F, "end point");

    SkeletonPose* local = CreateSkeletonPose(f.skeleton, f.allocator);
    SkeletonPoseComputeLocal(f.skeleton, f.pose, local);
    ExpectNear4(SkeletonGetDoF(f.skeleton, local, 1), math::float4(0, 0, 0, 0), 1e-5F, "reference DoF");

    // The mirrored side, a negative length factor and forced axes.
    SetupAxes(f.skeleton, f.pose, f.Row(0), 1, 2, false, -1.5F);
    ExpectNear4(f.Axes().m_Sgn, math::float4(-1, -1, -1, -1), 0.0F, "right signs");
    EXPECT_NEAR(3.0F, f.Axes().m_Length, 1e-6F);
    ExpectNear4(math::quatXcos(math::quatMul(f.pose->m_X[1].q, f.Axes().m_PostQ)), math::float4(0, 0, -1, 0), 1e-5F, "away from the child");
    const struct
    {
        int32_t selector;
        math::float4 direction;
    } forced[] = { { 2, math::float4(0, 1, 0, 0) }, { -2, math::float4(0, -1, 0, 0) }, { -7, math::float4(0, 0, -1, 0) } };
    for (const auto& c : forced)
    {
        SetupAxes(f.skeleton, f.pose, f.Row(c.selector), 1, 2, true, 1.0F);
        ExpectNear4(math::quatXcos(math::quatMul(f.pose->m_X[1].q, f.Axes().m_PostQ)), c.direction, 1e-5F, "forced " + std::to_string(c.selector));
    }
    // Without a child and with selector 0 the frame is the node's own.
    SetupAxes(f.skeleton, f.pose, f.Row(0), 1, -1, true, 1.0F);
    ExpectSameRotation(math::quatMul(f.pose->m_X[1].q, f.Axes().m_PostQ), math::quatIdentity(), 1e-6F, "no child");
    EXPECT_EQ(1.0F, f.Axes().m_Length);
}

TEST(SkeletonAlign, TurnsTheAxisOntoTheReferenceAlsoFromTheOppositeDirection)
{
    DoFFixture f;
    f.Axes().m_PostQ = RandomRotation();
    SkeletonPose* reference = CreateSkeletonPose(f.skeleton, f.allocator);
    for (int i = 0; i < 20; ++i)
    {
        const math::float4 refQ = RandomRotation();
        const math::float4 target = math::quatXcos(math::quatMul(refQ, f.Axes().m_PostQ));
        // A half turn about an axis perpendicular to the target points the node's axis the other way.
        const math::float4 away = math::normalise(math::cross(target, math::float4(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), 0)));
        const math::float4 opposite = math::quatMul(math::float4(away.x, away.y, away.z, 0.0F), refQ);
        for (const math::float4& start : { opposite, RandomRotation() })
        {
            reference->m_X[1].q = refQ;
            f.pose->m_X[1].q = start;
            SkeletonAlign(f.skeleton, reference, f.pose, 1);
            const math::float4 aligned = f.pose->m_X[1].q;
            ExpectNear4(math::quatXcos(math::quatMul(aligned, f.Axes().m_PostQ)), target, 2e-5F, "case " + std::to_string(i));
            EXPECT_NEAR(1.0F, math::length(aligned), 1e-6F);
        }
    }
    const math::float4 halfTurn = quatArcRotate(math::float4(0, 0, 2, 0), math::float4(0, 0, -1, 0));
    EXPECT_EQ(0.0F, halfTurn.w);
    EXPECT_NEAR(0.0F, halfTurn.z, 1e-7F);
    EXPECT_NEAR(1.0F, math::length(halfTurn), 1e-6F);

    // A node without axes is left alone.
    math::float4 q = RandomRotation();
    const math::float4 before = q;
    SkeletonAlign(f.skeleton, math::quatIdentity(), q, 0);
    ExpectNear4(q, before, 0.0F, "no axes");
}

// Skeleton inverse kinematics on the synthetic humanoid's arm, leg and index finger, against the law of
// cosines: reachable goals (also straight limbs and goals straight opposite the limb) are reached with
// the middle angle acos((l1² + l2² − d²) / (2·l1·l2)), weight 0 restores the pose, unreachable goals
// straighten and aim, the top's solved share is 1 − (1 − w)⁴, the three-bone curl at −1 and +1 with the
// tip aimed, and the stretch factors around the threshold.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/skeleton/SkeletonIK.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"

using namespace gaitrix;
using namespace gaitrix::skeleton;

namespace
{
// The rig's T-pose as a local pose and its global pose, and one chain of it.
struct ChainFixture
{
    humanoidrig::HumanoidRig rig;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    int32_t a = -1, b = -1, c = -1;

    ChainFixture(const char* top, const char* middle, const char* end)
    {
        if (!rig.ok)
            return;
        local = rig.NewPose();
        global = rig.NewPose();
        SkeletonPoseComputeLocal(rig.skeleton, rig.globalPose, local);
        SkeletonPoseComputeGlobal(rig.skeleton, local, global);
        a = rig.NodeIndex(top);
        b = rig.NodeIndex(middle);
        c = rig.NodeIndex(end);
    }
    void Refresh() { SkeletonPoseComputeGlobal(rig.skeleton, local, global); }
    const math::float4& T(int32_t node) const { return global->m_X[node].t; }
    float L1() const { return math::length(T(b) - T(a)); }
    float L2() const { return math::length(T(c) - T(b)); }
    // The inner angle at the middle joint.
    float MiddleAngle() const
    {
        const math::float4 u = math::normalise(T(a) - T(b));
        const math::float4 v = math::normalise(T(c) - T(b));
        return std::acos(std::fmax(-1.0F, std::fmin(1.0F, math::dot(u, v))));
    }
};

bool IsFinite(const SkeletonPose* pose)
{
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        for (const math::float4* v : { &pose->m_X[i].t, &pose->m_X[i].q })
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
                return false;
    return true;
}

math::float4 Direction(float x, float y, float z) { return math::normalise(math::float4(x, y, z, 0.0F)); }
}

TEST(SkeletonIK, TwoBonesReachWithTheLawOfCosines)
{
    struct Case
    {
        const char* chain[3];
        float reach;      // distance of the goal as a share of l1 + l2; 0 means the end's own distance
        math::float4 dir; // direction from the top; zero means straight opposite the current end
    };
    const Case cases[] = {
        { { "LeftUpperArm", "LeftLowerArm", "LeftHand" }, 0.6F, Direction(-1, -1, 0.5F) },
        { { "LeftUpperArm", "LeftLowerArm", "LeftHand" }, 0.9F, Direction(0, 0, 1) },
        { { "LeftUpperArm", "LeftLowerArm", "LeftHand" }, 0.35F, Direction(-0.2F, 1, 0.3F) },
        // Straight opposite at the end's own distance: the middle keeps its bend and the top makes a
        // half turn.
        { { "LeftUpperArm", "LeftLowerArm", "LeftHand" }, 0.0F, math::float4(0, 0, 0, 0) },
        // The rig's legs are straight: the knee bends about its joint axis.
        { { "RightUpperLeg", "RightLowerLeg", "RightFoot" }, 0.7F, Direction(0.1F, -1, 0.4F) },
        { { "RightUpperLeg", "RightLowerLeg", "RightFoot" }, 0.0F, math::float4(0, 0, 0, 0) },
    };
    for (const Case& k : cases)
    {
        ChainFixture f(k.chain[0], k.chain[1], k.chain[2]);
        ASSERT_TRUE(f.rig.ok);
        const float l1 = f.L1(), l2 = f.L2();
        const math::float4 dir = math::lengthSquared(k.dir) > 0.0F ? k.dir : math::normalise(f.T(f.a) - f.T(f.c));
        const float d = k.reach > 0.0F ? k.reach * (l1 + l2) : math::length(f.T(f.c) - f.T(f.a));
        const math::float4 goal = f.T(f.a) + dir * d;
        const std::string what = std::string(k.chain[0]) + " at " + std::to_string(k.reach);
        Skeleton2BoneIK(f.rig.skeleton, f.a, f.b, f.c, goal, 1.0F, f.local, f.global);
        f.Refresh();
        ASSERT_TRUE(IsFinite(f.global)) << what;
        EXPECT_LT(math::length(f.T(f.c) - goal), 1e-4F) << what;
        const float cosine = (l1 * l1 + l2 * l2 - d * d) / (2.0F * l1 * l2);
        EXPECT_NEAR(std::acos(std::fmax(-1.0F, std::fmin(1.0F, cosine))), f.MiddleAngle(), 1e-3F) << what;
        EXPECT_NEAR(l1, f.L1(), 1e-5F) << what;
    }
}

TEST(SkeletonIK, WeightZeroGivesBackThePose)
{
    ChainFixture f("LeftUpperArm", "LeftLowerArm", "LeftHand");
    ASSERT_TRUE(f.rig.ok);
    // A bent elbow with all three DoF, so that the solver's reset of the middle joint shows if it stays.
    SkeletonSetDoF(f.rig.skeleton, f.local, math::float4(0.3F, 0.2F, -0.6F, 0.0F), f.b);
    f.Refresh();
    const math::float4 qa = f.local->m_X[f.a].q, qb = f.local->m_X[f.b].q;
    Skeleton2BoneIK(f.rig.skeleton, f.a, f.b, f.c, f.T(f.a) + Direction(0, -1, 1) * 0.3F, 0.0F, f.local, f.global);
    gaitrixtest::ExpectSameRotation(f.local->m_X[f.a].q, qa, 1e-6F, "top");
    gaitrixtest::ExpectSameRotation(f.local->m_X[f.b].q, qb, 1e-6F, "middle");
}

TEST(SkeletonIK, AnUnreachableGoalStraightensAndAims)
{
    ChainFixture f("LeftUpperArm", "LeftLowerArm", "LeftHand");
    ASSERT_TRUE(f.rig.ok);
    const float reach = f.L1() + f.L2();
    const math::float4 goal = f.T(f.a) + Direction(-0.3F, -1, 0.6F) * (2.0F * reach);
    Skeleton2BoneIK(f.rig.skeleton, f.a, f.b, f.c, goal, 1.0F, f.local, f.global);
    f.Refresh();
    EXPECT_NEAR(reach, math::length(f.T(f.c) - f.T(f.a)), 1e-4F);
    EXPECT_GT(math::dot(math::normalise(f.T(f.c) - f.T(f.a)), math::normalise(goal - f.T(f.a))), 1.0F - 1e-6F);
}

TEST(SkeletonIK, TheTopTakesOneMinusTheFourthPowerOfTheRest)
{
    for (float w : { 0.25F, 0.5F, 0.75F })
    {
        // Neutral middle DoF, so that the middle's reset changes nothing, and a goal at the end's own
        // distance, so that the middle does not bend: only the top turns.
        ChainFixture full("LeftUpperArm", "LeftLowerArm", "LeftHand");
        ChainFixture part("LeftUpperArm", "LeftLowerArm", "LeftHand");
        ASSERT_TRUE(full.rig.ok && part.rig.ok);
        for (ChainFixture* f : { &full, &part })
        {
            SkeletonSetDoF(f->rig.skeleton, f->local, math::float4(0, 0, 0, 0), f->b);
            f->Refresh();
        }
        const math::float4 qa0 = part.local->m_X[part.a].q;
        const float d = math::length(part.T(part.c) - part.T(part.a));
        const math::float4 goal = part.T(part.a) + Direction(-0.5F, -0.8F, 0.4F) * d;
        Skeleton2BoneIK(full.rig.skeleton, full.a, full.b, full.c, goal, 1.0F, full.local, full.global);
        Skeleton2BoneIK(part.rig.skeleton, part.a, part.b, part.c, goal, w, part.local, part.global);
        const math::float4 q1 = full.local->m_X[full.a].q;
        const float k = std::pow(1.0F - w, 4.0F);
        const math::float4 expected = math::normalise(q1 + ((math::dot(q1, qa0) < 0.0F ? -qa0 : qa0) - q1) * k);
        gaitrixtest::ExpectSameRotation(part.local->m_X[part.a].q, expected, 1e-5F, "weight " + std::to_string(w));
    }
}

TEST(SkeletonIK, ThreeBonesCurlByDistanceAndAimTheTip)
{
    struct Case
    {
        float reach; // the goal's distance from the top as a share of the finger's length
        float curl;
    };
    for (const Case& k : { Case{ 0.0F, -1.0F }, Case{ 1.0F, 1.0F }, Case{ 1.5F, 1.0F } })
    {
        ChainFixture f("LeftIndexProximal", "LeftIndexIntermediate", "LeftIndexDistal");
        ASSERT_TRUE(f.rig.ok);
        const float length = f.rig.NodeAxes(f.a).m_Length + f.rig.NodeAxes(f.b).m_Length + f.rig.NodeAxes(f.c).m_Length;
        const math::float4 goal = f.T(f.a) + Direction(-1, -0.3F, 0.5F) * (k.reach * length);
        Skeleton3BoneIK(f.rig.skeleton, f.a, f.b, f.c, goal, 1.0F, f.local, f.global);
        f.Refresh();
        ASSERT_TRUE(IsFinite(f.global));
        const std::string what = "reach " + std::to_string(k.reach);
        for (int32_t node : { f.b, f.c })
            gaitrixtest::ExpectNear4(SkeletonGetDoF(f.rig.skeleton, f.local, node), math::float4(0, 0, k.curl, 0), 1e-4F, what);
        if (k.reach > 0.0F)
        {
            const math::float4 tip = SkeletonNodeEndPoint(f.rig.skeleton, f.c, f.global);
            EXPECT_GT(math::dot(math::normalise(tip - f.T(f.a)), math::normalise(goal - f.T(f.a))), 1.0F - 1e-5F) << what;
        }
    }
    // Weight 0 does nothing at all.
    ChainFixture f("LeftIndexProximal", "LeftIndexIntermediate", "LeftIndexDistal");
    const math::float4 q = f.local->m_X[f.b].q;
    Skeleton3BoneIK(f.rig.skeleton, f.a, f.b, f.c, f.T(f.a), 0.0F, f.local, f.global);
    gaitrixtest::ExpectNear4(f.local->m_X[f.b].q, q, 0.0F, "weight 0");
}

TEST(SkeletonIK, StretchGrowsTheChainNearFullReach)
{
    const struct { float ratio; float factor; } cases[] = { { 0.9F, 1.0F }, { 0.975F, 1.003125F }, { 1.05F, 1.05F }, { 3.0F, 1.05F } };
    for (const auto& k : cases)
    {
        ChainFixture f("LeftUpperArm", "LeftLowerArm", "LeftHand");
        ASSERT_TRUE(f.rig.ok);
        const math::float4 tb = f.local->m_X[f.b].t, tc = f.local->m_X[f.c].t;
        const math::float4 goal = f.T(f.a) + Direction(0, -1, 0) * (k.ratio * (f.L1() + f.L2()));
        Skeleton2BoneAdjustLength(f.rig.skeleton, f.a, f.b, f.c, goal, math::float1(0.05F), f.local, f.global);
        const std::string what = "ratio " + std::to_string(k.ratio);
        gaitrixtest::ExpectNear4(f.local->m_X[f.b].t, tb * k.factor, 1e-6F, what);
        gaitrixtest::ExpectNear4(f.local->m_X[f.c].t, tc * k.factor, 1e-6F, what);
    }
}

// Full-body IK on the synthetic humanoid: all weights 0 change nothing; the look-at clamp (cone of 0 at
// clamp 1, also for a target straight behind the head, and no clamp at 0); the body turn with and without
// a chest and the neck's share of the head weight, against the turn that brings the look point onto the
// target's ray; a hand goal with stretch; a goal rotation; ReachGoalRotation; no NaN for opposite
// directions.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Runtime/gaitrix/human/FullBodyIK.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/skeleton/SkeletonIK.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"

using namespace gaitrix;
using namespace gaitrix::human;
using skeleton::SkeletonPose;

namespace
{
struct BodyFixture
{
    humanoidrig::HumanoidRig rig;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
    HumanPose pose;

    explicit BodyFixture(const std::set<std::string>& dropped = {}) : rig(false, dropped)
    {
        if (!rig.ok)
            return;
        local = rig.NewPose();
        global = rig.NewPose();
        scratch = rig.NewPose();
        skeleton::SkeletonPoseComputeLocal(rig.skeleton, rig.globalPose, local);
        Refresh();
    }
    void Refresh() { skeleton::SkeletonPoseComputeGlobal(rig.skeleton, local, global); }
    void Solve() { FullBodySolve(rig.human, &pose, local, global, scratch); }
    int32_t Node(int32_t bone) const { return rig.BoneNode(bone); }
    const math::xform& G(int32_t bone) const { return global->m_X[Node(bone)]; }
    math::float4 Frame(int32_t bone) const { return math::normalise(math::quatMul(G(bone).q, rig.NodeAxes(Node(bone)).m_PostQ)); }
    math::float4 Look() const { return math::quatMulVec(Frame(kHead), math::float4(0, -1, 0, 0)); }
    math::float4 EyeMidpoint() const { return (G(kLeftEye).t + G(kRightEye).t) * 0.5F; }
};

bool BodyPoseIsFinite(const SkeletonPose* pose)
{
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        for (const math::float4* v : { &pose->m_X[i].t, &pose->m_X[i].q })
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
                return false;
    return true;
}

float BodyAngle(const math::float4& u, const math::float4& v)
{
    return std::acos(std::fmax(-1.0F, std::fmin(1.0F, math::dot(math::normalise(u), math::normalise(v)))));
}

// The angle of a unit rotation.
float BodyTurnAngle(const math::float4& q) { return 2.0F * std::acos(std::fmin(1.0F, std::fabs(q.w))); }

// The turn of a global rotation between two poses.
math::float4 BodyTurn(const math::float4& before, const math::float4& after) { return math::normalise(math::quatMul(after, math::quatConj(before))); }

// A point 2 units from the eyes, the look direction turned about +Y by degrees.
math::float4 BodyTargetAt(const BodyFixture& f, float degrees)
{
    const float h = degrees * math::kDegToRad * 0.5F;
    return f.EyeMidpoint() + math::quatMulVec(math::float4(0, std::sin(h), 0, std::cos(h)), f.Look()) * 2.0F;
}
}

TEST(FullBodyIK, AllWeightsZeroChangeNothing)
{
    BodyFixture f;
    ASSERT_TRUE(f.rig.ok);
    f.pose.m_LookAtPosition = BodyTargetAt(f, 60.0F);
    for (HumanGoal& goal : f.pose.m_GoalArray)
        goal.m_X.t = math::float4(0.3F, 0.4F, 0.5F, 0.0F);
    f.pose.m_GoalArray[1].m_WeightT = std::nanf("");
    SkeletonPose* before = f.rig.NewPose();
    skeleton::SkeletonPoseCopy(f.local, before);
    f.Solve();
    for (uint32_t i = 0; i < before->m_Count; ++i)
    {
        gaitrixtest::ExpectNear4(f.local->m_X[i].q, before->m_X[i].q, 0.0F, "node " + std::to_string(i));
        gaitrixtest::ExpectNear4(f.local->m_X[i].t, before->m_X[i].t, 0.0F, "node " + std::to_string(i));
    }
}

TEST(FullBodyIK, TheClampConeLimitsTheHeadTurn)
{
    // Clamp 1: the cone's half angle is 0, so the turn r from the look direction to the target becomes
    // (r.xyz × r.w, 1), applied unnormalised; a target straight behind (r.w = 0) moves onto the look
    // direction at its own distance and nothing turns. Clamp 0 leaves the target as it is.
    struct Case
    {
        float clamp;
        float degrees; // the target's direction from the look direction, about +Y
    };
    const Case cases[] = { { 1.0F, 60.0F }, { 1.0F, 180.0F }, { 0.0F, 60.0F }, { 0.0F, 180.0F } };
    for (const Case& k : cases)
    {
        BodyFixture f;
        BodyFixture unclamped;
        ASSERT_TRUE(f.rig.ok && unclamped.rig.ok);
        const std::string what = "clamp " + std::to_string(k.clamp) + " at " + std::to_string(k.degrees);
        const math::float4 target = BodyTargetAt(f, k.degrees);
        math::float4 moved = target;
        if (k.clamp == 1.0F)
        {
            const math::float4 eyes = f.EyeMidpoint();
            const math::float4 v = f.Look() * math::length(target - eyes);
            const float h = k.degrees * math::kDegToRad * 0.5F;
            // r = (0, sin h, 0, cos h) clamped to (0, sin h cos h, 0, 1), rotating v by the formula as it is.
            const math::float4 axis = math::float4(0, std::sin(h) * std::cos(h), 0, 0);
            moved = eyes + v + axis * (2.0F * math::dot(axis, v)) + math::cross(axis, v) * 2.0F;
        }
        const math::float4 head = f.G(kHead).q;
        f.pose.m_LookAtPosition = target;
        f.pose.m_LookAtWeight = math::float4(k.clamp, 0.0F, 1.0F, 0.0F);
        f.Solve();
        f.Refresh();
        ASSERT_TRUE(BodyPoseIsFinite(f.global)) << what;
        unclamped.pose.m_LookAtPosition = moved;
        unclamped.pose.m_LookAtWeight = math::float4(0.0F, 0.0F, 1.0F, 0.0F);
        unclamped.Solve();
        unclamped.Refresh();
        gaitrixtest::ExpectSameRotation(f.G(kHead).q, unclamped.G(kHead).q, 1e-4F, what);
        if (k.clamp == 1.0F && k.degrees == 180.0F)
            gaitrixtest::ExpectSameRotation(f.G(kHead).q, head, 1e-5F, what + " behind");
        if (k.clamp == 0.0F && k.degrees < 90.0F)
        {
            EXPECT_LT(BodyAngle(target - f.EyeMidpoint(), f.Look()), 2.0F * math::kDegToRad) << what;
        }
    }
}

TEST(FullBodyIK, TheBodyTurnSplitsBetweenSpineAndChest)
{
    for (bool hasChest : { false, true })
    {
        BodyFixture f(hasChest ? std::set<std::string>{} : std::set<std::string>{ "Chest" });
        ASSERT_TRUE(f.rig.ok);
        const std::string what = hasChest ? "with a chest" : "without a chest";
        const math::float4 target = BodyTargetAt(f, 50.0F) + math::float4(0, 0.5F, 0, 0);
        const math::xform spine0 = f.G(kSpine);
        const math::float4 head0 = f.G(kHead).t;
        const math::float4 look0 = head0 + f.Look() * math::length(target - head0);
        f.pose.m_LookAtPosition = target;
        f.pose.m_LookAtWeight = math::float4(0.0F, 1.0F, 0.0F, 0.0F);
        f.Solve();
        f.Refresh();
        const math::float4 spineTurn = BodyTurn(spine0.q, f.G(kSpine).q);
        // The spine's turn is the shortest arc from the look point to the target about the spine,
        // weighted by 1 without a chest and by 0.5 with one.
        const float needed = BodyAngle(look0 - spine0.t, target - spine0.t);
        const float share = hasChest ? 0.5F : 1.0F;
        EXPECT_NEAR(2.0F * std::atan(share * std::tan(needed * 0.5F)), BodyTurnAngle(spineTurn), 1e-4F) << what;
        // The last node turned brings the look point, at the distance it measured, onto the target's ray.
        const int32_t last = hasChest ? kChest : kSpine;
        const math::float4 headBefore = hasChest ? spine0.t + math::quatMulVec(spineTurn, head0 - spine0.t) : head0;
        const math::float4 look = f.G(kHead).t + f.Look() * math::length(target - headBefore);
        EXPECT_LT(BodyAngle(look - f.G(last).t, target - f.G(last).t), 1e-3F) << what;
    }
}

TEST(FullBodyIK, TheNeckTakesHalfTheHeadWeight)
{
    BodyFixture f;
    ASSERT_TRUE(f.rig.ok);
    const math::float4 target = BodyTargetAt(f, 70.0F);
    const math::xform neck0 = f.G(kNeck);
    const math::float4 eyes0 = f.EyeMidpoint();
    const math::float4 look0 = eyes0 + f.Look() * math::length(target - eyes0);
    const math::float4 head0 = f.G(kHead).q;
    f.pose.m_LookAtPosition = target;
    f.pose.m_LookAtWeight = math::float4(0.0F, 0.0F, 0.5F, 0.0F);
    f.Solve();
    f.Refresh();
    const float needed = BodyAngle(look0 - neck0.t, target - neck0.t);
    EXPECT_NEAR(2.0F * std::atan(0.25F * std::tan(needed * 0.5F)), BodyTurnAngle(BodyTurn(neck0.q, f.G(kNeck).q)), 1e-4F);
    // Three head passes of weight 0.25 each turn the head further than the neck alone.
    EXPECT_GT(BodyTurnAngle(BodyTurn(head0, f.G(kHead).q)), BodyTurnAngle(BodyTurn(neck0.q, f.G(kNeck).q)) + 0.05F);
    EXPECT_LT(BodyTurnAngle(BodyTurn(head0, f.G(kHead).q)), needed);
}

TEST(FullBodyIK, AHandGoalStretchesByItsWeight)
{
    BodyFixture f;
    BodyFixture manual;
    ASSERT_TRUE(f.rig.ok && manual.rig.ok);
    ASSERT_EQ(0.05F, f.rig.human->m_ArmStretch);
    const math::float4 goal = f.G(kLeftUpperArm).t + math::float4(-0.52F, -0.1F, 0.05F, 0.0F);
    f.pose.m_GoalArray[kLeftHandGoal].m_X.t = goal;
    f.pose.m_GoalArray[kLeftHandGoal].m_WeightT = 0.5F;
    f.Solve();

    // The same by hand: the stretch of 0.025 towards the point halfway, then the limb IK at 0.5.
    const int32_t top = manual.Node(kLeftUpperArm), mid = manual.Node(kLeftLowerArm), end = manual.Node(kLeftHand);
    const math::float4 halfway = manual.G(kLeftHand).t + (goal - manual.G(kLeftHand).t) * 0.5F;
    skeleton::Skeleton2BoneAdjustLength(manual.rig.skeleton, top, mid, end, halfway, math::float1(0.025F), manual.local, manual.global);
    skeleton::SkeletonPoseComputeGlobal(manual.rig.skeleton, manual.local, manual.global, end, top);
    skeleton::Skeleton2BoneIK(manual.rig.skeleton, top, mid, end, goal, 0.5F, manual.local, manual.global);
    for (int32_t node : { top, mid, end })
    {
        gaitrixtest::ExpectNear4(f.local->m_X[node].t, manual.local->m_X[node].t, 1e-6F, "t " + std::to_string(node));
        gaitrixtest::ExpectSameRotation(f.local->m_X[node].q, manual.local->m_X[node].q, 1e-6F, "q " + std::to_string(node));
    }
    EXPECT_GT(math::length(f.local->m_X[mid].t), math::length(f.rig.globalPose->m_X[mid].t - f.rig.globalPose->m_X[top].t) * 1.0001F) << "stretched";
}

TEST(FullBodyIK, GoalRotationsSetTheEndBonesAxesFrame)
{
    for (int32_t goal : { int32_t(kLeftFootGoal), int32_t(kRightHandGoal) })
    {
        BodyFixture f;
        ASSERT_TRUE(f.rig.ok);
        const int32_t bone = GetGoalInfo(Goal(goal)).m_EndIndex;
        const math::float4 wanted = math::normalise(math::quatMul(math::float4(0.2F, -0.3F, 0.1F, 0.9F), f.Frame(bone)));
        f.pose.m_GoalArray[goal].m_X.q = wanted;
        f.pose.m_GoalArray[goal].m_WeightR = 1.0F;
        f.Solve();
        f.Refresh();
        gaitrixtest::ExpectSameRotation(f.Frame(bone), wanted, 1e-5F, "goal " + std::to_string(goal));
    }

    // Reaching the bone's own global rotation leaves it where it is.
    BodyFixture f;
    ASSERT_TRUE(f.rig.ok);
    skeleton::SkeletonSetDoF(f.rig.skeleton, f.local, math::float4(0.2F, -0.4F, 0.3F, 0.0F), f.Node(kRightHand));
    f.Refresh();
    const math::float4 hand = f.G(kRightHand).q;
    ReachGoalRotation(f.rig.human, hand, kRightHandGoal, f.local, f.global, f.scratch);
    f.Refresh();
    gaitrixtest::ExpectSameRotation(f.G(kRightHand).q, hand, 1e-5F, "reach");
}

TEST(FullBodyIK, OppositeDirectionsTurnHalfWay)
{
    // A target straight behind the head, for every look-at step at once, and a foot goal straight
    // opposite its leg at the leg's length.
    BodyFixture f;
    ASSERT_TRUE(f.rig.ok);
    const math::float4 hip = f.G(kLeftUpperLeg).t;
    f.pose.m_LookAtPosition = BodyTargetAt(f, 180.0F);
    f.pose.m_LookAtWeight = math::float4(0.0F, 1.0F, 1.0F, 1.0F);
    f.pose.m_GoalArray[kLeftFootGoal].m_X.t = hip + (hip - f.G(kLeftFoot).t);
    f.pose.m_GoalArray[kLeftFootGoal].m_WeightT = 1.0F;
    f.Solve();
    f.Refresh();
    EXPECT_TRUE(BodyPoseIsFinite(f.global));
    EXPECT_LT(math::length(f.G(kLeftFoot).t - f.pose.m_GoalArray[kLeftFootGoal].m_X.t), 1e-4F);

    const math::float4 q = GetLookAtDeltaQ(math::float4(0, 0, 0, 0), math::float4(0, 0, 0, 0), math::quatIdentity(), math::float4(0, 1, 0, 0),
        math::float4(0, 3, 0, 0), math::float1(1.0F));
    EXPECT_NEAR(0.0F, q.w, 1e-6F) << "a half turn";
    EXPECT_NEAR(1.0F, math::length(q), 1e-5F);
}

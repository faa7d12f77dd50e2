// Retargeting on the synthetic rig: where RetargetTo puts the body (the rig script's mass centre of the
// written skeleton against the pose's body position), the round trip through RetargetFrom, the feet
// goals and the ground, goals and muscles from a muscle pose, the hand and foot fix-up without
// iterations, and the twist solve at shares 1 and 0.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/Retarget.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace gaitrix;
using namespace gaitrix::human;
using gaitrixtest::ExpectNear4;
using gaitrixtest::ExpectSameRotation;
using gaitrixtest::Uniform;
using skeleton::SkeletonPose;

namespace
{
struct RetargetFixture
{
    humanoidrig::HumanoidRig rig;
    explicit RetargetFixture(bool requiredOnly = false) : rig(requiredOnly) { MakePoses(); }
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* sourceGlobal;
    SkeletonPose* workGlobal;
    SkeletonPose* workLocal;
    SkeletonPose* scratch;
    void MakePoses()
    {
        local = rig.NewPose();
        global = rig.NewPose();
        sourceGlobal = rig.NewPose();
        workGlobal = rig.NewPose();
        workLocal = rig.NewPose();
        scratch = rig.NewPose();
    }
    // The global pose of local, for measuring.
    SkeletonPose* Global(const SkeletonPose* pose)
    {
        SkeletonPose* g = rig.NewPose();
        skeleton::SkeletonPoseComputeGlobal(rig.skeleton, pose, g);
        return g;
    }
    void From(const SkeletonPose* source, HumanPose& out, int iterations)
    {
        RetargetFrom(rig.human, source, &out, sourceGlobal, workGlobal, workLocal, scratch, iterations);
    }
};

// Muscles well inside their limits, and a body somewhere.
HumanPose RandomMusclePose(float range = 0.6F)
{
    HumanPose p;
    for (float& m : p.m_DoFArray)
        m = Uniform(-range, range);
    for (int i = 0; i < hand::kLastDoF; ++i)
    {
        p.m_LeftHandPose.m_DoFArray[i] = Uniform(-range, range);
        p.m_RightHandPose.m_DoFArray[i] = Uniform(-range, range);
    }
    p.m_RootX = math::xform(math::float4(Uniform(-1, 1), Uniform(0, 1), Uniform(-1, 1), 0), gaitrixtest::RandomRotation(), math::float4(1, 1, 1, 1));
    return p;
}

// The rig script's body mass centre of a global pose.
math::float4 ScriptMassCenter(const humanoidrig::HumanoidRig& rig, const SkeletonPose* global)
{
    std::ostringstream line;
    line.precision(9);
    for (int b = 0; b < kLastBone; ++b)
    {
        const int node = rig.BoneNode(b);
        if (node < 0)
            line << "nan nan nan ";
        else
            line << global->m_X[node].t.x << ' ' << global->m_X[node].t.y << ' ' << global->m_X[node].t.z << ' ';
    }
    PythonScriptRun run;
    run.Write("positions", line.str() + "\n");
    EXPECT_TRUE(run.Run(humanoidrig::ScriptPath("human/humanoid_rig.py"), "masscenter " + run.Argument("positions")));
    std::istringstream out(run.OutputText());
    float c[3] = { NAN, NAN, NAN };
    out >> c[0] >> c[1] >> c[2];
    return math::float4(c[0], c[1], c[2], 0);
}
}

TEST(Retarget, NeutralPosePutsTheMassCentreAtTheOrigin)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    HumanPose neutral, out;
    RetargetTo(f.rig.human, &neutral, nullptr, math::xformIdentity(), &out, f.local, f.global);
    for (int b = 1; b < kLastBone; ++b)
        ExpectNear4(skeleton::SkeletonGetDoF(f.rig.skeleton, f.local, f.rig.BoneNode(b)), math::float4(0, 0, 0, 0), 1e-5F, BoneName(uint32_t(b)));
    SkeletonPose* g = f.Global(f.local);
    ExpectNear4(ScriptMassCenter(f.rig, g), math::float4(0, 0, 0, 0), 2e-6F, "script mass centre");
    ExpectNear4(HumanComputeMassCenter(f.rig.human, g), math::float4(0, 0, 0, 0), 2e-6F, "mass centre");
    ExpectSameRotation(HumanComputeOrientation(f.rig.human, g), math::quatIdentity(), 2e-6F, "body orientation");
}

TEST(Retarget, RetargetToThenFromGivesBackMusclesAndBody)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    const float scale = f.rig.human->m_Scale;
    for (int round = 0; round < 4; ++round)
    {
        const HumanPose pose = RandomMusclePose();
        HumanPose out;
        RetargetTo(f.rig.human, &pose, nullptr, math::xformIdentity(), &out, f.local, f.global);
        SkeletonPose* g = f.Global(f.local);
        // The body lands on the pose's body position.
        ExpectNear4(ScriptMassCenter(f.rig, g), pose.m_RootX.t * scale, 2e-5F, "script mass centre");

        HumanPose back;
        f.From(f.local, back, 2);
        const std::string what = "round " + std::to_string(round);
        for (int m = 0; m < kLastDoF; ++m)
            EXPECT_NEAR(pose.m_DoFArray[m], back.m_DoFArray[m], 5e-4F) << what << ' ' << MuscleName(uint32_t(m));
        for (int i = 0; i < hand::kLastDoF; ++i)
        {
            EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[i], back.m_LeftHandPose.m_DoFArray[i], 5e-4F) << what << " left finger " << i;
            EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[i], back.m_RightHandPose.m_DoFArray[i], 5e-4F) << what << " right finger " << i;
        }
        ExpectNear4(back.m_RootX.t, pose.m_RootX.t, 2e-5F, what + " body position");
        ExpectSameRotation(back.m_RootX.q, pose.m_RootX.q, 2e-5F, what + " body rotation");

        // Feet goals lie the foot height below the ankle along the goal frame's X axis.
        for (int g2 : { kLeftFootGoal, kRightFootGoal })
        {
            const math::xform& body = back.m_RootX;
            const math::xform& goal = back.m_GoalArray[g2].m_X;
            const math::float4 bodyT = body.t * scale;
            const math::float4 worldT = bodyT + math::quatMulVec(body.q, goal.t * scale);
            const math::float4 worldQ = math::normalise(math::quatMul(body.q, goal.q));
            const math::float4 ankle = f.sourceGlobal->m_X[f.rig.BoneNode(GetGoalInfo(Goal(g2)).m_EndIndex)].t;
            const float height = HumanGetFootHeight(f.rig.human, g2 == kLeftFootGoal);
            ExpectNear4(worldT - ankle, math::quatMulVec(worldQ, math::float4(height, 0, 0, 0)), 2e-5F, what + " foot goal");
        }
        // Brought from the body frame into the root frame, RetargetTo takes the feet goals back from
        // the ground to the ankles; the hand goals stay at the wrists.
        HumanPose rooted = back, again;
        for (HumanGoal& goal : rooted.m_GoalArray)
            goal.m_X = math::xformMul(back.m_RootX, goal.m_X);
        RetargetTo(f.rig.human, &rooted, nullptr, math::xformIdentity(), &again, f.local, f.global);
        for (int g2 = 0; g2 < kLastGoal; ++g2)
            ExpectNear4(again.m_GoalArray[g2].m_X.t, f.sourceGlobal->m_X[f.rig.BoneNode(GetGoalInfo(Goal(g2)).m_EndIndex)].t, 5e-5F, what + " goal at its bone");
    }
}

TEST(Retarget, MusclePoseSuppliesGoalsAndMuscles)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    const HumanPose pose = RandomMusclePose(), musclePose = RandomMusclePose();
    HumanPose withMuscles, plain, fromMuscles;
    const math::xform avatar(math::float4(0.5F, 0, -1, 0), math::normalise(math::float4(0, 0.3F, 0, 1)), math::float4(2, 2, 2, 1));
    SkeletonPose* musclesLocal = f.rig.NewPose();
    RetargetTo(f.rig.human, &pose, &musclePose, avatar, &withMuscles, f.local, f.global);
    RetargetTo(f.rig.human, &musclePose, nullptr, avatar, &fromMuscles, musclesLocal, f.global);
    SkeletonPose* plainLocal = f.rig.NewPose();
    RetargetTo(f.rig.human, &pose, nullptr, avatar, &plain, plainLocal, f.global);

    const int hips = f.rig.BoneNode(kHips);
    ExpectNear4(f.local->m_X[hips].t, plainLocal->m_X[hips].t, 0.0F, "hips placement from pose");
    ExpectNear4(f.local->m_X[0].t, plainLocal->m_X[0].t, 0.0F, "body from pose");
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_EQ(musclePose.m_DoFArray[m], withMuscles.m_DoFArray[m]);
    for (int g = 0; g < kLastGoal; ++g)
    {
        ExpectNear4(withMuscles.m_GoalArray[g].m_X.t, fromMuscles.m_GoalArray[g].m_X.t, 0.0F, "goal from the muscle pose");
        ExpectNear4(withMuscles.m_GoalArray[g].m_X.q, fromMuscles.m_GoalArray[g].m_X.q, 0.0F, "goal rotation from the muscle pose");
    }
    for (int b : { kLeftUpperArm, kRightLowerLeg, kHead, kLeftHand })
        ExpectNear4(f.local->m_X[f.rig.BoneNode(b)].q, musclesLocal->m_X[f.rig.BoneNode(b)].q, 0.0F, BoneName(uint32_t(b)));
    // The avatar's scale doubles the foot offset from the ground to the ankle.
    const math::xform& goal = musclePose.m_GoalArray[kLeftFootGoal].m_X;
    const math::xform ground = math::xformMul(avatar, math::xform(goal.t * f.rig.human->m_Scale, goal.q, goal.s));
    const float height = HumanGetFootHeight(f.rig.human, true);
    ExpectNear4(withMuscles.m_GoalArray[kLeftFootGoal].m_X.t, ground.t + math::quatMulVec(ground.q, math::float4(-2.0F * height, 0, 0, 0)), 2e-5F, "ankle");
}

TEST(Retarget, ZeroIterationsStillFixHandsAndFeet)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    const HumanPose pose = RandomMusclePose(0.4F);
    HumanPose out;
    RetargetTo(f.rig.human, &pose, nullptr, math::xformIdentity(), &out, f.local, f.global);
    HumanPose plain;
    f.From(f.local, plain, 0);

    // A twist of the hand about its own bone, which no hand muscle expresses, goes into the forearm.
    const int hand = f.rig.BoneNode(kLeftHand);
    const math::float4 axis = math::quatXcos(f.rig.NodeAxes(hand).m_PostQ);
    const float half = 0.2F;
    const math::float4 twist(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
    f.local->m_X[hand].q = math::normalise(math::quatMul(f.local->m_X[hand].q, twist));
    HumanPose twisted;
    f.From(f.local, twisted, 0);
    EXPECT_GT(std::fabs(twisted.m_DoFArray[40] - plain.m_DoFArray[40]), 0.05F) << "forearm twist";
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_TRUE(std::isfinite(twisted.m_DoFArray[m])) << m;
    // Written back, the muscles turn the hand as the source did, twist included.
    HumanPose rebuilt;
    SkeletonPose* source = f.rig.NewPose();
    skeleton::SkeletonPoseCopy(f.sourceGlobal, source);
    RetargetTo(f.rig.human, &twisted, nullptr, math::xformIdentity(), &rebuilt, f.local, f.global);
    SkeletonPose* g = f.Global(f.local);
    ExpectSameRotation(g->m_X[hand].q, source->m_X[hand].q, 1e-4F, "rebuilt hand");
    // The goal keeps the hand's twisted rotation.
    const math::float4 handQ = math::normalise(math::quatMul(f.sourceGlobal->m_X[hand].q, f.rig.NodeAxes(hand).m_PostQ));
    ExpectSameRotation(math::normalise(math::quatMul(twisted.m_RootX.q, twisted.m_GoalArray[kLeftHandGoal].m_X.q)), handQ, 2e-5F, "hand goal");
}

TEST(Retarget, TwistSolveSharesOneAndZero)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    Human* human = f.rig.human;
    const HumanPose pose = RandomMusclePose();
    HumanPose out;
    RetargetTo(human, &pose, nullptr, math::xformIdentity(), &out, f.local, f.global);
    SkeletonPose* before = f.rig.NewPose();
    skeleton::SkeletonPoseCopy(f.local, before);

    human->m_ArmTwist = human->m_ForeArmTwist = human->m_UpperLegTwist = human->m_LegTwist = 1.0F;
    TwistSolve(human, f.local, f.scratch);
    for (uint32_t i = 0; i < f.rig.skeleton->m_Count; ++i)
        ExpectSameRotation(f.local->m_X[i].q, before->m_X[i].q, 2e-5F, f.rig.nodes[i].name);

    // Share 0: the bone loses its twist, keeps its direction, and its child keeps its rotation.
    SkeletonPose* g0 = f.Global(before);
    const int upper = f.rig.BoneNode(kLeftUpperArm), lower = f.rig.BoneNode(kLeftLowerArm);
    HumanFixTwist(human, f.local, f.scratch, kLeftUpperArm, kLeftLowerArm, math::float1(0.0F));
    EXPECT_NEAR(0.0F, skeleton::SkeletonGetDoF(f.rig.skeleton, f.local, upper).x, 1e-4F);
    EXPECT_GT(std::fabs(skeleton::SkeletonGetDoF(f.rig.skeleton, before, upper).x), 1e-2F) << "there was a twist to take";
    SkeletonPose* g1 = f.Global(f.local);
    ExpectSameRotation(g1->m_X[lower].q, g0->m_X[lower].q, 2e-5F, "child rotation");
    const math::float4 post = f.rig.NodeAxes(upper).m_PostQ;
    ExpectNear4(math::quatXcos(math::quatMul(g1->m_X[upper].q, post)), math::quatXcos(math::quatMul(g0->m_X[upper].q, post)), 2e-5F, "bone direction");

    // The whole solve at 0 keeps the hands and feet where they were.
    skeleton::SkeletonPoseCopy(before, f.local);
    human->m_ArmTwist = human->m_ForeArmTwist = human->m_UpperLegTwist = human->m_LegTwist = 0.0F;
    TwistSolve(human, f.local, f.scratch);
    SkeletonPose* g2 = f.Global(f.local);
    for (int b : { kLeftHand, kRightHand, kLeftFoot, kRightFoot })
        ExpectSameRotation(g2->m_X[f.rig.BoneNode(b)].q, g0->m_X[f.rig.BoneNode(b)].q, 5e-5F, BoneName(uint32_t(b)));
    for (int b : { kLeftUpperArm, kRightUpperArm, kLeftUpperLeg, kRightUpperLeg })
        EXPECT_NEAR(0.0F, skeleton::SkeletonGetDoF(f.rig.skeleton, f.local, f.rig.BoneNode(b)).x, 1e-4F) << BoneName(uint32_t(b));
}

TEST(Retarget, FixMidDoFKeepsAPoseWithoutSwing)
{
    RetargetFixture f;
    ASSERT_TRUE(f.rig.ok);
    const HumanPose pose = RandomMusclePose();
    HumanPose out;
    RetargetTo(f.rig.human, &pose, nullptr, math::xformIdentity(), &out, f.local, f.global);
    SkeletonPose* before = f.rig.NewPose();
    skeleton::SkeletonPoseCopy(f.local, before);
    // Lower arms and legs have no Y muscle, so what RetargetTo wrote has no Y swing.
    HumanFixMidDoF(f.rig.human, f.local, f.scratch, kLeftUpperArm, kLeftLowerArm);
    HumanFixMidDoF(f.rig.human, f.local, f.scratch, kRightUpperLeg, kRightLowerLeg);
    for (int b : { kLeftUpperArm, kLeftLowerArm, kRightUpperLeg, kRightLowerLeg })
        ExpectSameRotation(f.local->m_X[f.rig.BoneNode(b)].q, before->m_X[f.rig.BoneNode(b)].q, 2e-5F, BoneName(uint32_t(b)));
}

TEST(Retarget, RequiredBonesOnlyRoundTrip)
{
    // Without chest, neck, shoulders, toes, eyes and jaw: the spine and chest fall back on the arms for
    // the mass centre, the upper arms align without a shoulder above them, and the absent bones'
    // muscles fold onto the present ones.
    RetargetFixture f(true);
    ASSERT_TRUE(f.rig.ok);
    HumanPose pose = RandomMusclePose();
    for (int m : { 3, 4, 5, 6, 7, 8, 34, 35, 43, 44, 12, 13, 14, 15, 16, 17, 25, 33 })
        pose.m_DoFArray[m] = 0.0F;
    HumanPose out;
    RetargetTo(f.rig.human, &pose, nullptr, math::xformIdentity(), &out, f.local, f.global);
    SkeletonPose* g = f.Global(f.local);
    ExpectNear4(ScriptMassCenter(f.rig, g), pose.m_RootX.t * f.rig.human->m_Scale, 2e-5F, "script mass centre");
    HumanPose back;
    f.From(f.local, back, 1);
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_NEAR(pose.m_DoFArray[m], back.m_DoFArray[m], 5e-4F) << MuscleName(uint32_t(m));
    ExpectNear4(back.m_RootX.t, pose.m_RootX.t, 2e-5F, "body position");
    ExpectSameRotation(back.m_RootX.q, pose.m_RootX.q, 2e-5F, "body rotation");

    // A chest bend given to a human without a chest goes to the spine.
    HumanPose bent;
    bent.m_DoFArray[3] = 0.2F;
    bent.m_DoFArray[0] = 0.1F;
    RetargetTo(f.rig.human, &bent, nullptr, math::xformIdentity(), &out, f.local, f.global);
    EXPECT_FLOAT_EQ(0.3F, out.m_DoFArray[0]);
    EXPECT_EQ(0.0F, out.m_DoFArray[3]);
    EXPECT_NEAR(0.3F, skeleton::SkeletonGetDoF(f.rig.skeleton, f.local, f.rig.BoneNode(kSpine)).z, 2e-4F);
}

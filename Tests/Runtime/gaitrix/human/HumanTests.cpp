// The body and hand model: its tables by invariants and spot checks, and the set-up of the synthetic
// rig (humanoid_rig.py): mass folding, axes lengths and fallbacks, colliders, and the reference body
// xform against the rig script's mass centre.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace gaitrix;
using namespace gaitrix::human;
using humanoidrig::HumanoidRig;

TEST(HumanTables, MassesAndMusclesAreConsistent)
{
    float sum = 0.0F;
    int required = 0;
    for (uint32_t b = 0; b < kLastBone; ++b)
    {
        sum += HumanBoneDefaultMass(b);
        required += RequiredBone(b) ? 1 : 0;
    }
    EXPECT_NEAR(82.5F, sum, 1e-4F);
    EXPECT_EQ(15, required);

    memory::ChainedAllocator allocator(4096);
    Human* human = CreateHuman(nullptr, nullptr, 2, 3, allocator);
    ASSERT_NE(nullptr, human);
    float share = 0.0F;
    for (int b = 0; b < kLastBone; ++b)
    {
        share += human->m_HumanBoneMass[b];
        EXPECT_EQ(-1, human->m_HumanBoneIndex[b]);
        EXPECT_EQ(-1, human->m_ColliderIndex[b]);
    }
    EXPECT_NEAR(1.0F, share, 1e-6F);
    EXPECT_FLOAT_EQ(12.0F / 82.5F, human->m_HumanBoneMass[kHips]);
    EXPECT_EQ(0xFFFFFFFFu, human->m_Handles[1].m_ParentHumanIndex);
    EXPECT_EQ(1u, human->m_ColliderArray[2].m_Type);
    EXPECT_FLOAT_EQ(1.0F, human->m_Scale);

    // Every muscle sits on exactly one bone axis, and back.
    int bodyMuscles = 0;
    for (int b = 0; b < kLastBone; ++b)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int m = MuscleFromBone(b, axis);
            if (m < 0)
                continue;
            ++bodyMuscles;
            EXPECT_EQ(b, BoneFromMuscle(m)) << MuscleName(uint32_t(m));
            EXPECT_EQ(axis, MuscleAxis(m)) << MuscleName(uint32_t(m));
        }
    EXPECT_EQ(int(kLastDoF), bodyMuscles);
    for (int b = 1; b < kLastBone; ++b)
        EXPECT_GE(MuscleFromBone(b, 2), 0) << BoneName(uint32_t(b)) << " has a muscle on Z";
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(-1, MuscleFromBone(kHips, axis));

    int handMuscles = 0;
    for (int b = 0; b < hand::kLastBone; ++b)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int m = hand::MuscleFromBone(b, axis);
            if (m < 0)
                continue;
            ++handMuscles;
            EXPECT_EQ(b, hand::BoneFromMuscle(m));
        }
    EXPECT_EQ(int(hand::kLastDoF), handMuscles);
    EXPECT_EQ(-1, hand::MuscleFromBone(0, 0));
    EXPECT_EQ(19, hand::MuscleFromBone(14, 2));

    EXPECT_STREQ("Hips", BoneName(0));
    EXPECT_STREQ("Jaw", BoneName(23));
    EXPECT_STREQ("Spine Front-Back", MuscleName(0));
    EXPECT_STREQ("Right Hand In-Out", MuscleName(51));
    EXPECT_STREQ("Little", hand::FingerName(4));
    EXPECT_STREQ("Distal", hand::PhalangeName(2));
    EXPECT_STREQ("Spread", hand::FingerDoFName(1));
}

TEST(HumanTables, HierarchicMassesFollowTheBoneTree)
{
    const float kUnset = std::numeric_limits<float>::quiet_NaN();
    float masses[kLastBone];
    for (float& m : masses)
        m = kUnset;
    EXPECT_FLOAT_EQ(38.0F, ComputeHierarchicMass(kChest, masses));
    for (int b = 0; b < kLastBone; ++b)
    {
        const bool visited = (b >= 8 && b <= 18) || b >= 21;
        EXPECT_EQ(visited, !std::isnan(masses[b])) << BoneName(uint32_t(b));
    }
    EXPECT_FLOAT_EQ(4.0F, masses[kHead]);
    EXPECT_NEAR(82.5F, ComputeHierarchicMass(kHips, masses), 1e-4F);
    EXPECT_FLOAT_EQ(10.0F + 4.0F + 0.8F + 0.2F, masses[kLeftUpperLeg]);
}

TEST(HumanSetup, RequiredBonesOnlyFoldMassesAndFallBack)
{
    HumanoidRig rig(true);
    ASSERT_TRUE(rig.ok);
    const Human* h = rig.human;
    EXPECT_FLOAT_EQ((2.5F + 24.0F + 1.0F + 0.5F + 0.5F) / 82.5F, h->m_HumanBoneMass[kSpine]);
    EXPECT_FLOAT_EQ((0.8F + 0.2F) / 82.5F, h->m_HumanBoneMass[kLeftFoot]);
    EXPECT_FLOAT_EQ((0.8F + 0.2F) / 82.5F, h->m_HumanBoneMass[kRightFoot]);
    float total = 0.0F;
    for (int b : { kChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kRightToes })
        EXPECT_EQ(0.0F, h->m_HumanBoneMass[b]) << BoneName(uint32_t(b));
    for (float m : h->m_HumanBoneMass)
        total += m;
    EXPECT_NEAR(1.0F, total, 1e-6F);

    // No chest or neck: the spine points at the head, the head back at the spine with a quarter of
    // the distance.
    const math::float4 spine = rig.globalPose->m_X[rig.BoneNode(kSpine)].t;
    const math::float4 head = rig.globalPose->m_X[rig.BoneNode(kHead)].t;
    const float distance = math::length(head - spine);
    EXPECT_NEAR(distance, rig.NodeAxes(rig.BoneNode(kSpine)).m_Length, 1e-6F);
    EXPECT_NEAR(0.25F * distance, rig.NodeAxes(rig.BoneNode(kHead)).m_Length, 1e-6F);

    float lo, hi;
    GetMuscleRange(h, 13, lo, hi);
    EXPECT_EQ(1.0F, lo);
    EXPECT_EQ(-1.0F, hi);
    const math::Axes absent = GetAxes(h, kJaw);
    EXPECT_EQ(3u, absent.m_Type);
    EXPECT_EQ(1.0F, absent.m_Length);
}

TEST(HumanSetup, FullRigAxesAndColliders)
{
    HumanoidRig rig;
    ASSERT_TRUE(rig.ok);
    const Human* h = rig.human;
    // The feet stand 0.09 above the ground.
    EXPECT_NEAR(0.09F, HumanGetFootHeight(h, true), 1e-6F);
    gaitrixtest::ExpectNear4(HumanGetFootBottom(h, false), math::float4(0.09F, 0, 0, 0), 1e-6F, "foot bottom");
    // A hand is half its lower arm long; an eye 0.1.
    const float lowerArm = math::length(rig.globalPose->m_X[rig.BoneNode(kLeftHand)].t - rig.globalPose->m_X[rig.BoneNode(kLeftLowerArm)].t);
    EXPECT_NEAR(0.5F * lowerArm, rig.NodeAxes(rig.BoneNode(kLeftHand)).m_Length, 1e-6F);
    EXPECT_NEAR(0.1F, rig.NodeAxes(rig.BoneNode(kLeftEye)).m_Length, 1e-7F);

    float range[2];
    GetMuscleRange(h, 21, range[0], range[1]);
    EXPECT_NEAR(-80.0F * math::kDegToRad, range[0], 1e-6F);
    EXPECT_NEAR(80.0F * math::kDegToRad, range[1], 1e-6F);

    // The reference posture reads back zero muscles where the row's pre-rotation is the identity.
    for (int b : { kSpine, kChest, kNeck, kLeftFoot, kRightHand, kLeftToes })
        gaitrixtest::ExpectNear4(skeleton::SkeletonGetDoF(rig.skeleton, h->m_SkeletonPose.Get(), rig.BoneNode(b)), math::float4(0, 0, 0, 0), 2e-6F, BoneName(uint32_t(b)));

    // One collider per present bone in bone order; the sides agree except the lower arms' X limits.
    for (int b = 0; b < kLastBone; ++b)
        EXPECT_EQ(b, h->m_ColliderIndex[b]);
    const int pairs[][2] = { { kLeftUpperLeg, kRightUpperLeg }, { kLeftLowerLeg, kRightLowerLeg }, { kLeftFoot, kRightFoot }, { kLeftShoulder, kRightShoulder },
        { kLeftUpperArm, kRightUpperArm }, { kLeftLowerArm, kRightLowerArm }, { kLeftHand, kRightHand }, { kLeftToes, kRightToes }, { kLeftEye, kRightEye } };
    for (auto& pair : pairs)
    {
        const math::Collider& l = h->m_ColliderArray[h->m_ColliderIndex[pair[0]]];
        const math::Collider& r = h->m_ColliderArray[h->m_ColliderIndex[pair[1]]];
        const std::string what = BoneName(uint32_t(pair[0]));
        gaitrixtest::ExpectNear4(l.m_X.t, r.m_X.t, 1e-6F, what + " t");
        gaitrixtest::ExpectNear4(l.m_X.s, r.m_X.s, 1e-6F, what + " s");
        EXPECT_EQ(l.m_Type, r.m_Type) << what;
        EXPECT_EQ(l.m_YMotionType, r.m_YMotionType) << what;
        EXPECT_EQ(l.m_MaxLimitY, r.m_MaxLimitY) << what;
        EXPECT_EQ(l.m_MaxLimitZ, r.m_MaxLimitZ) << what;
        if (pair[0] == kLeftLowerArm)
        {
            EXPECT_EQ(-130.0F, l.m_MinLimitX);
            EXPECT_EQ(0.0F, l.m_MaxLimitX);
            EXPECT_EQ(0.0F, r.m_MinLimitX);
            EXPECT_EQ(130.0F, r.m_MaxLimitX);
        }
        else
        {
            EXPECT_EQ(l.m_MinLimitX, r.m_MinLimitX) << what;
            EXPECT_EQ(l.m_MaxLimitX, r.m_MaxLimitX) << what;
        }
    }
    // The upper leg's collider runs along its bone, a sixth as thick as long (0.175).
    const math::Collider& leg = h->m_ColliderArray[h->m_ColliderIndex[kLeftUpperLeg]];
    const float len = rig.NodeAxes(rig.BoneNode(kLeftUpperLeg)).m_Length;
    EXPECT_FLOAT_EQ(len, leg.m_X.s.x);
    EXPECT_FLOAT_EQ(0.5F * len, leg.m_X.t.x);
    EXPECT_FLOAT_EQ(0.175F * len, leg.m_X.s.y);
    EXPECT_EQ(4u, leg.m_Type);

    // A collider's global xform and back.
    const math::xform boneX(math::float4(0.3F, 1.2F, -0.4F, 0), gaitrixtest::RandomRotation(), math::float4(1, 1, 1, 1));
    const math::xform colliderX = HumanGetColliderXform(h, boneX, kLeftUpperLeg);
    const math::xform back = HumanSubColliderXform(h, colliderX, kLeftUpperLeg);
    gaitrixtest::ExpectNear4(back.t, boneX.t, 2e-5F, "collider round trip t");
    gaitrixtest::ExpectSameRotation(back.q, boneX.q, 2e-6F, "collider round trip q");
    gaitrixtest::ExpectNear4(back.s, boneX.s, 2e-6F, "collider round trip s");

    // Finger lengths: proximal to intermediate, intermediate to distal, three quarters of that again.
    float lengths[5];
    hand::FingerLengths(h->m_LeftHand.Get(), rig.skeleton, lengths);
    const hand::Hand* left = h->m_LeftHand.Get();
    auto at = [&](int handBone) { return rig.globalPose->m_X[left->m_HandBoneIndex[handBone]].t; };
    const float a = math::length(at(4) - at(3)), b = math::length(at(5) - at(4));
    EXPECT_NEAR(a + b + 0.75F * b, lengths[hand::kIndex], 1e-6F);
}

TEST(HumanSetup, ReferenceBodyIsTheRigMassCentre)
{
    // The script's mass centre of the rig's bone positions, with and without the optional bones; a
    // symmetric posture's centre lies off the symmetry plane by the left lower arm's rule.
    for (bool requiredOnly : { false, true })
    {
        HumanoidRig rig(requiredOnly);
        ASSERT_TRUE(rig.ok);
        std::ostringstream line;
        for (int b = 0; b < kLastBone; ++b)
        {
            const int node = rig.BoneNode(b);
            if (node < 0)
                line << "nan nan nan ";
            else
                line << rig.nodes[node].x << ' ' << rig.nodes[node].y << ' ' << rig.nodes[node].z << ' ';
        }
        PythonScriptRun run;
        run.Write("positions", line.str() + "\n");
        ASSERT_TRUE(run.Run(humanoidrig::ScriptPath("human/humanoid_rig.py"), "masscenter " + run.Argument("positions")));
        std::istringstream out(run.OutputText());
        double c[3];
        ASSERT_TRUE(out >> c[0] >> c[1] >> c[2]);
        const math::xform& root = rig.human->m_RootX;
        EXPECT_NEAR(c[0], root.t.x, 1e-6);
        EXPECT_NEAR(c[1], root.t.y, 1e-6);
        EXPECT_NEAR(c[2], root.t.z, 1e-6);
        EXPECT_NE(0.0F, root.t.x);
        EXPECT_FLOAT_EQ(root.t.y, rig.human->m_Scale);
        // Facing +z with the right side at +x: the body frame is the identity.
        gaitrixtest::ExpectSameRotation(root.q, math::quatIdentity(), 1e-6F, "body rotation");
        gaitrixtest::ExpectSameRotation(HumanComputeOrientation(rig.human, rig.globalPose), math::quatIdentity(), 1e-6F, "relative rotation");
    }
}

TEST(HumanSetup, AxesFramesHandlesAndCopies)
{
    HumanoidRig rig, other;
    ASSERT_TRUE(rig.ok && other.ok);
    const Human* h = rig.human;
    const int node = rig.BoneNode(kRightLowerArm);
    const math::float4 q = gaitrixtest::RandomRotation();
    gaitrixtest::ExpectSameRotation(RemoveAxis(h, node, AddAxis(h, node, q)), q, 2e-6F, "axis frame round trip");
    gaitrixtest::ExpectSameRotation(AddAxis(h, node, math::quatIdentity()), rig.NodeAxes(node).m_PostQ, 1e-6F, "the axes frame of the identity");

    // A handle on the left hand with no offset sits at the hand in the hand's axes frame.
    memory::ChainedAllocator allocator(4096);
    Human* withHandle = CreateHuman(rig.skeleton, h->m_SkeletonPose.Get(), 1, 0, allocator);
    for (int b = 0; b < kLastBone; ++b)
        withHandle->m_HumanBoneIndex[b] = h->m_HumanBoneIndex[b];
    withHandle->m_Handles[0].m_ParentHumanIndex = kLeftHand;
    const math::xform handle = NormalizedHandleX(withHandle, 0);
    gaitrixtest::ExpectNear4(handle.t, math::float4(0, 0, 0, 0), 1e-7F, "handle t");
    gaitrixtest::ExpectSameRotation(handle.q, math::quatConj(rig.NodeAxes(rig.BoneNode(kLeftHand)).m_PostQ), 1e-6F, "handle q");
    DestroyHuman(withHandle, allocator);

    // Copying axes between two humans of the same rig, and of its hands.
    for (uint32_t i = 0; i < other.skeleton->m_AxesCount; ++i)
        other.skeleton->m_AxesArray[i] = math::Axes();
    HumanCopyAxes(h, other.human);
    hand::HandCopyAxes(h->m_LeftHand.Get(), rig.skeleton, other.human->m_LeftHand.Get(), other.skeleton);
    for (int b : { kHips, kLeftFoot, kJaw })
        gaitrixtest::ExpectNear4(GetAxes(other.human, b).m_PostQ, GetAxes(h, b).m_PostQ, 0.0F, BoneName(uint32_t(b)));
    const int thumb = h->m_LeftHand->m_HandBoneIndex[1];
    EXPECT_EQ(rig.NodeAxes(thumb).m_Length, other.NodeAxes(thumb).m_Length);
    const int rightThumb = h->m_RightHand->m_HandBoneIndex[1];
    EXPECT_EQ(1.0F, other.NodeAxes(rightThumb).m_Length) << "the right hand was not copied";
    EXPECT_GT(HumanComputeMomentumOfInertia(h, rig.globalPose), 0.0F);
}

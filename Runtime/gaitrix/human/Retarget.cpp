#include "Runtime/gaitrix/human/Retarget.h"

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace human
{
    namespace
    {
        const math::float4 kUnitScale(1.0F, 1.0F, 1.0F, 1.0F);

        int32_t NodeOf(const Human* human, int32_t bone) { return human->m_HumanBoneIndex[bone]; }
        int32_t ParentOf(const skeleton::Skeleton* skeleton, int32_t node) { return skeleton->m_Node[node].m_ParentId; }
        const math::Axes& AxesOf(const skeleton::Skeleton* skeleton, int32_t node) { return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId]; }

        // The bone's muscles as a DoF vector, 0 on axes without a muscle.
        math::float4 BoneDoF(const HumanPose* pose, int32_t bone)
        {
            float v[3];
            for (int32_t axis = 0; axis < 3; ++axis)
            {
                const int32_t muscle = MuscleFromBone(bone, axis);
                v[axis] = muscle >= 0 ? pose->m_DoFArray[muscle] : 0.0F;
            }
            return math::float4(v[0], v[1], v[2], 0.0F);
        }

        // Local rotations of the present bones 1..23 and the present hands from the pose's muscles.
        void MusclesToSkeleton(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose)
        {
            for (int32_t bone = 1; bone < kLastBone; ++bone)
                Human2SkeletonPose(human, pose, localPose, bone);
            if (human->m_HasLeftHand)
                hand::Hand2SkeletonPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), &pose->m_LeftHandPose, localPose);
            if (human->m_HasRightHand)
                hand::Hand2SkeletonPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), &pose->m_RightHandPose, localPose);
        }

        void CopyMuscles(HumanPose* out, const HumanPose* source)
        {
            for (int32_t i = 0; i < kHumanDoFCount; ++i)
                out->m_DoFArray[i] = source->m_DoFArray[i];
            hand::HandPoseCopy(&source->m_LeftHandPose, &out->m_LeftHandPose);
            hand::HandPoseCopy(&source->m_RightHandPose, &out->m_RightHandPose);
        }

        // (x.t × scale, x.q, x.s) brought into the avatar's frame.
        math::xform ToAvatar(const math::xform& avatarX, const math::xform& x, float scale)
        {
            return math::xformMul(avatarX, math::xform(x.t * scale, x.q, x.s));
        }
    }

    void RetargetTo(const Human* human, const HumanPose* pose, const HumanPose* musclePose, const math::xform& avatarX, HumanPose* out,
        skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const float scale = human->m_Scale;
        CopyMuscles(out, pose);
        out->m_RootX = ToAvatar(avatarX, pose->m_RootX, scale);
        const HumanPose* goalSource = musclePose != nullptr ? musclePose : pose;
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
        {
            const math::xform& goal = goalSource->m_GoalArray[g].m_X;
            math::xform& x = out->m_GoalArray[g].m_X;
            x = ToAvatar(avatarX, goal, scale);
            if (g == kLeftFootGoal || g == kRightFootGoal)
            {
                // From the ground up to the ankle.
                const float height = HumanGetFootHeight(human, g == kLeftFootGoal) * (avatarX.s * goal.s).x;
                x.t += math::quatMulVec(x.q, math::float4(-height, 0.0F, 0.0F, 0.0F));
            }
        }

        skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), localPose);
        HumanPoseAdjustForMissingBones(human, out);
        MusclesToSkeleton(human, out, localPose);
        skeleton::SkeletonPoseComputeGlobal(skeleton, localPose, globalPose);

        // The Hips relative to the body frame of the muscles' posture.
        const math::float4 q = HumanComputeOrientation(human, globalPose);
        const math::float4 c = HumanComputeMassCenter(human, globalPose);
        const int32_t hips = NodeOf(human, kHips);
        const math::float4 inverse = math::quatConj(q);
        const math::xform& hipsGlobal = globalPose->m_X[hips];
        localPose->m_X[hips] = math::xform(math::quatMulVec(inverse, hipsGlobal.t - c), math::normalise(math::quatMul(inverse, hipsGlobal.q)), hipsGlobal.s);

        if (musclePose != nullptr)
        {
            CopyMuscles(out, musclePose);
            HumanPoseAdjustForMissingBones(human, out);
            MusclesToSkeleton(human, out, localPose);
        }
        localPose->m_X[0] = out->m_RootX;
    }

    void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* referenceGlobal, HumanPose* pose, skeleton::SkeletonPose* workGlobal,
        skeleton::SkeletonPose* workLocal, int32_t bone, int32_t stopBone)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t node = NodeOf(human, bone), stop = NodeOf(human, stopBone);
        Skeleton2HumanPose(human, workLocal, pose, bone);
        skeleton::SkeletonSetDoF(skeleton, workLocal, BoneDoF(pose, bone), node);
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, workLocal, workGlobal, node, stop);
        skeleton::SkeletonAlign(skeleton, referenceGlobal, workGlobal, node);
        skeleton::SkeletonPoseComputeLocalQ(skeleton, workGlobal, workLocal, node, stop);
    }

    void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t topBone, int32_t midBone)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t t = NodeOf(human, topBone), m = NodeOf(human, midBone);
        const int32_t p = ParentOf(skeleton, t);
        const math::Axes& a = AxesOf(skeleton, m);

        scratch->m_X[p].q = math::quatIdentity();
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, m, t);
        const math::float4 qt = localPose->m_X[t].q;
        const math::float4 qm = scratch->m_X[m].q;

        // The twist-then-swing split with the Y swing dropped; limits and signs play no part.
        const math::float4 r = math::normalise(math::quatMul(math::quatMul(math::quatConj(a.m_PreQ), localPose->m_X[m].q), a.m_PostQ));
        const float d = r.w == 0.0F ? 0.000001F : r.w;
        const float tx = r.x / d, ty = r.y / d, tz = r.z / d;
        const float z = (tz + ty * tx) / (tx * tx + 1.0F);
        localPose->m_X[m].q = math::normalise(math::quatMul(math::quatMul(a.m_PreQ, math::normalise(math::float4(tx, tx * z, z, 1.0F))), math::quatConj(a.m_PostQ)));

        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, m, m);
        const math::float4 qm2 = scratch->m_X[m].q;
        localPose->m_X[t].q = math::normalise(math::quatMul(math::quatMul(qm, math::quatConj(qm2)), localPose->m_X[t].q));
        skeleton::SkeletonAlign(skeleton, qt, localPose->m_X[t].q, t);

        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, m, t);
        scratch->m_X[m].q = qm;
        skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, localPose, m, m);
    }

    void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t midBone, int32_t endBone)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t m = NodeOf(human, midBone), e = NodeOf(human, endBone);
        const int32_t p = ParentOf(skeleton, m);

        scratch->m_X[p].q = math::quatIdentity();
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, e, m);
        const math::float4 qm = localPose->m_X[m].q;
        const math::float4 qe = scratch->m_X[e].q;

        auto zeroMuscles = [&](int32_t node) {
            const math::Axes& a = AxesOf(skeleton, node);
            return math::normalise(math::quatMul(a.m_PreQ, math::quatConj(a.m_PostQ)));
        };
        const math::float4 zm = zeroMuscles(m);
        localPose->m_X[m].q = zm;
        localPose->m_X[e].q = zeroMuscles(e);
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, e, m);
        const math::float4 qe2 = scratch->m_X[e].q;

        localPose->m_X[m].q = math::normalise(math::quatMul(math::quatMul(qe, math::quatConj(qe2)), zm));
        skeleton::SkeletonAlign(skeleton, qm, localPose->m_X[m].q, m);

        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, e, m);
        scratch->m_X[e].q = qe;
        skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, localPose, e, e);
    }

    void HumanFixEndPointsSkeletonPose(const Human* human, const skeleton::SkeletonPose* referenceGlobal, HumanPose*, skeleton::SkeletonPose* workGlobal,
        skeleton::SkeletonPose* workLocal, skeleton::SkeletonPose* scratch, int32_t endBone, int32_t midBone)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t e = NodeOf(human, endBone), m = NodeOf(human, midBone);
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, workLocal, workGlobal, e, m);
        workGlobal->m_X[e].q = referenceGlobal->m_X[e].q;
        skeleton::SkeletonPoseComputeLocalQ(skeleton, workGlobal, workLocal, e, m);
        HumanFixEndDoF(human, workLocal, scratch, midBone, endBone);
    }

    void HumanFixTwist(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t bone, int32_t childBone, const math::float1& twistShare)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t n = NodeOf(human, bone), c = NodeOf(human, childBone);
        const int32_t p = ParentOf(skeleton, n);

        scratch->m_X[p].q = math::quatIdentity();
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, c, n);
        const math::float4 qn = localPose->m_X[n].q;
        const math::float4 qc = scratch->m_X[c].q;

        math::float4 v = skeleton::SkeletonGetDoF(skeleton, localPose, n);
        v = math::float4(v.x * twistShare.Get(), v.y, v.z, v.w);
        skeleton::SkeletonSetDoF(skeleton, localPose, v, n);
        localPose->m_X[n].q = math::normalise(localPose->m_X[n].q);
        skeleton::SkeletonAlign(skeleton, qn, localPose->m_X[n].q, n);

        skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, scratch, c, n);
        scratch->m_X[c].q = qc;
        skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, localPose, c, c);
    }

    void TwistSolve(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch)
    {
        const math::float1 arm(human->m_ArmTwist), foreArm(human->m_ForeArmTwist), upperLeg(human->m_UpperLegTwist), leg(human->m_LegTwist);
        HumanFixTwist(human, localPose, scratch, kLeftLowerArm, kLeftHand, foreArm);
        HumanFixTwist(human, localPose, scratch, kLeftUpperArm, kLeftLowerArm, arm);
        HumanFixTwist(human, localPose, scratch, kRightLowerArm, kRightHand, foreArm);
        HumanFixTwist(human, localPose, scratch, kRightUpperArm, kRightLowerArm, arm);
        HumanFixTwist(human, localPose, scratch, kLeftLowerLeg, kLeftFoot, leg);
        HumanFixTwist(human, localPose, scratch, kLeftUpperLeg, kLeftLowerLeg, upperLeg);
        HumanFixTwist(human, localPose, scratch, kRightLowerLeg, kRightFoot, leg);
        HumanFixTwist(human, localPose, scratch, kRightUpperLeg, kRightLowerLeg, upperLeg);
    }

    void RetargetFrom(const Human* human, const skeleton::SkeletonPose* sourceLocal, HumanPose* out, skeleton::SkeletonPose* sourceGlobal,
        skeleton::SkeletonPose* workGlobal, skeleton::SkeletonPose* workLocal, skeleton::SkeletonPose* scratch, int32_t iterations)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const skeleton::SkeletonPose* reference = human->m_SkeletonPose.Get();
        const float scale = human->m_Scale;
        skeleton::SkeletonPoseComputeGlobal(skeleton, sourceLocal, sourceGlobal);
        skeleton::SkeletonPoseCopy(sourceGlobal, workGlobal);
        // Nodes between human bones keep their reference rotations relative to their parents.
        for (uint32_t i = 1; i < skeleton->m_Count; ++i)
            if (skeleton->m_Node[i].m_AxesId < 0)
            {
                const int32_t parent = skeleton->m_Node[i].m_ParentId;
                workGlobal->m_X[i].q = parent < 0 ? reference->m_X[i].q
                                                  : math::normalise(math::quatMul(workGlobal->m_X[parent].q, reference->m_X[i].q));
            }
        skeleton::SkeletonPoseComputeLocalQ(skeleton, workGlobal, workLocal);

        auto align = [&](int32_t bone, int32_t stop) { HumanAlignSkeletonPose(human, sourceGlobal, out, workGlobal, workLocal, bone, stop); };
        auto present = [&](int32_t bone) { return NodeOf(human, bone) >= 0; };
        for (int32_t i = 0; i < iterations; ++i)
        {
            if (present(kLeftShoulder))
                align(kLeftShoulder, kLeftShoulder);
            if (present(kRightShoulder))
                align(kRightShoulder, kRightShoulder);
        }
        for (int32_t i = 0; i < iterations; ++i)
        {
            align(kLeftUpperArm, present(kLeftShoulder) ? kLeftShoulder : kLeftUpperArm);
            align(kRightUpperArm, present(kRightShoulder) ? kRightShoulder : kRightUpperArm);
            align(kLeftUpperLeg, kLeftUpperLeg);
            align(kRightUpperLeg, kRightUpperLeg);
        }
        for (int32_t i = 0; i < iterations; ++i)
        {
            HumanFixMidDoF(human, workLocal, scratch, kLeftUpperArm, kLeftLowerArm);
            HumanFixMidDoF(human, workLocal, scratch, kRightUpperArm, kRightLowerArm);
            HumanFixMidDoF(human, workLocal, scratch, kLeftUpperLeg, kLeftLowerLeg);
            HumanFixMidDoF(human, workLocal, scratch, kRightUpperLeg, kRightLowerLeg);
            align(kLeftLowerArm, kLeftUpperArm);
            align(kRightLowerArm, kRightUpperArm);
            align(kLeftLowerLeg, kLeftUpperLeg);
            align(kRightLowerLeg, kRightUpperLeg);
        }
        HumanFixEndPointsSkeletonPose(human, sourceGlobal, out, workGlobal, workLocal, scratch, kLeftHand, kLeftLowerArm);
        HumanFixEndPointsSkeletonPose(human, sourceGlobal, out, workGlobal, workLocal, scratch, kRightHand, kRightLowerArm);
        HumanFixEndPointsSkeletonPose(human, sourceGlobal, out, workGlobal, workLocal, scratch, kLeftFoot, kLeftLowerLeg);
        HumanFixEndPointsSkeletonPose(human, sourceGlobal, out, workGlobal, workLocal, scratch, kRightFoot, kRightLowerLeg);
        Skeleton2HumanPose(human, workLocal, out);

        // The muscles' own posture, with the reference bone lengths.
        skeleton::SkeletonPoseCopy(reference, workLocal);
        MusclesToSkeleton(human, out, workLocal);
        skeleton::SkeletonPoseComputeGlobal(skeleton, workLocal, workGlobal);

        // The body frame carried from the rebuilt skeleton to the source one through the Hips.
        const math::float4 q = HumanComputeOrientation(human, workGlobal);
        const math::float4 c = HumanComputeMassCenter(human, workGlobal);
        const math::xform& w = workGlobal->m_X[NodeOf(human, kHips)];
        const math::xform& r = sourceGlobal->m_X[NodeOf(human, kHips)];
        const math::float4 wInverse = math::quatConj(w.q);
        const math::float4 bt = math::quatMulVec(wInverse, c - w.t) / w.s;
        const math::float4 bq = math::normalise(math::quatMul(wInverse, q));
        out->m_RootX = math::xform(r.t + math::quatMulVec(r.q, bt * r.s), math::normalise(math::quatMul(r.q, bq)), kUnitScale);

        const math::xform body = out->m_RootX;
        const math::float4 bodyInverse = math::quatConj(body.q);
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
        {
            const int32_t e = NodeOf(human, GetGoalInfo(Goal(g)).m_EndIndex);
            const math::xform& end = sourceGlobal->m_X[e];
            math::float4 t = end.t;
            const math::float4 gq = math::normalise(math::quatMul(end.q, AxesOf(skeleton, e).m_PostQ));
            if (g == kLeftFootGoal || g == kRightFootGoal)
                t += math::quatMulVec(gq, math::float4(HumanGetFootHeight(human, g == kLeftFootGoal), 0.0F, 0.0F, 0.0F));
            out->m_GoalArray[g].m_X = math::xform(math::quatMulVec(bodyInverse, t - body.t) / math::float4(scale), math::normalise(math::quatMul(bodyInverse, gq)), kUnitScale);
        }
        out->m_RootX.t = out->m_RootX.t / math::float4(scale);
    }
}
}

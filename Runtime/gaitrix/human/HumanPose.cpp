#include "Runtime/gaitrix/human/HumanPose.h"

#include <cmath>
#include <utility>

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace
{
    const math::float4 kUnitScale(1.0F, 1.0F, 1.0F, 1.0F);

    // The xform scaled towards identity: translation × w, rotation's vector part × w, scale^w.
    math::xform WeightXform(const math::xform& x, float w)
    {
        return math::xform(x.t * w, math::normalise(math::float4(w * x.q.x, w * x.q.y, w * x.q.z, x.q.w)), math::copySign(math::powAbs(x.s, w), x.s));
    }

    // Per component |a|^(1 - w) × |b|^w with the sign of b when w > 0.5, else of a.
    math::float4 BlendScale(const math::float4& a, const math::float4& b, float w)
    {
        return math::copySign(math::powAbs(a, 1.0F - w) * math::powAbs(b, w), w > 0.5F ? b : a);
    }

    math::xform OverrideXform(const math::xform& pose, const math::xform& layer, float w)
    {
        const math::float4 target = math::dot(pose.q, layer.q) >= 0.0F ? layer.q : -layer.q;
        return math::xform(pose.t + (layer.t - pose.t) * w, math::normalise(pose.q + (target - pose.q) * w), BlendScale(pose.s, layer.s, w));
    }

    // The mirror image of a goal across the YZ plane, turned by the half turn of its limb.
    math::xform MirrorGoal(const math::xform& x, const math::float4& halfTurn)
    {
        const math::float4 q(x.q.x, -x.q.y, -x.q.z, x.q.w);
        return math::xform(math::float4(-x.t.x, x.t.y, x.t.z, x.t.w), math::normalise(math::quatMul(q, halfTurn)), x.s);
    }

    template<class F>
    void ForEachHandMuscle(F f)
    {
        for (int32_t i = 0; i < hand::kLastDoF; ++i)
            f(i);
    }
}

namespace hand
{
    void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose, HandPose* handPose, float offset)
    {
        for (int32_t finger = 0; finger < kLastFinger; ++finger)
            for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
            {
                const int32_t node = hand->m_HandBoneIndex[finger * kLastPhalange + phalange];
                if (node < 0)
                    continue;
                const math::float4 v = skeleton::SkeletonGetDoF(skeleton, localPose, node);
                float* dof = handPose->m_DoFArray + finger * kLastFingerDoF;
                if (phalange == kProximal)
                {
                    dof[kProximalInOut] = v.y + offset;
                    dof[kProximalDownUp] = v.z + offset;
                }
                else
                    dof[phalange == kIntermediate ? kIntermediateCloseOpen : kDistalCloseOpen] = v.z + offset;
            }
    }

    void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* handPose, skeleton::SkeletonPose* localPose)
    {
        for (int32_t finger = 0; finger < kLastFinger; ++finger)
            for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
            {
                const int32_t node = hand->m_HandBoneIndex[finger * kLastPhalange + phalange];
                if (node < 0)
                    continue;
                const float* dof = handPose->m_DoFArray + finger * kLastFingerDoF;
                const float y = phalange == kProximal ? dof[kProximalInOut] : 0.0F;
                const float z = dof[phalange == kProximal ? kProximalDownUp : (phalange == kIntermediate ? kIntermediateCloseOpen : kDistalCloseOpen)];
                skeleton::SkeletonSetDoF(skeleton, localPose, math::float4(0.0F, y, z, 0.0F), node);
            }
    }

    void HandPoseSolve(const HandPose* source, HandPose* destination)
    {
        for (int32_t finger = 0; finger < kLastFinger; ++finger)
            for (int32_t k = 0; k < kLastFingerDoF; ++k)
            {
                const int32_t i = finger * kLastFingerDoF + k;
                destination->m_DoFArray[i] = (1.0F - source->m_Override) * source->m_DoFArray[i] + (k == kProximalInOut ? source->m_InOut : source->m_CloseOpen);
            }
    }

    void HandPoseCopy(const HandPose* source, HandPose* destination)
    {
        ForEachHandMuscle([&](int32_t i) { destination->m_DoFArray[i] = source->m_DoFArray[i]; });
    }
}

namespace human
{
    HumanPoseMask FullBodyMask()
    {
        HumanPoseMask mask;
        for (uint32_t i = 0; i < HumanPoseMask::size(); ++i)
            mask.set(i);
        return mask;
    }

    bool MaskHasLegs(const HumanPoseMask& mask)
    {
        for (uint32_t muscle = 18; muscle <= 33; ++muscle)
            if (!mask.test(kMaskDoFStartIndex + muscle))
                return false;
        return true;
    }

    void DefaultToHumanPose(HumanPose& pose)
    {
        for (float& dof : pose.m_DoFArray)
            dof = 0.0F;
        for (float& dof : pose.m_LeftHandPose.m_DoFArray)
            dof = 0.0F;
        for (float& dof : pose.m_RightHandPose.m_DoFArray)
            dof = 0.0F;
    }

    void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int32_t bone)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        if (node < 0)
            return;
        const math::float4 v = skeleton::SkeletonGetDoF(human->m_Skeleton.Get(), localPose, node);
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = MuscleFromBone(bone, axis);
            if (muscle >= 0)
                pose->m_DoFArray[muscle] = v[axis];
        }
    }

    void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose)
    {
        for (int32_t bone = 1; bone < kLastBone; ++bone)
            Skeleton2HumanPose(human, localPose, pose, bone);
        if (human->m_HasLeftHand)
            hand::Skeleton2HandPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), localPose, &pose->m_LeftHandPose, 0.0F);
        if (human->m_HasRightHand)
            hand::Skeleton2HandPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), localPose, &pose->m_RightHandPose, 0.0F);
    }

    void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int32_t bone)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        if (node < 0)
            return;
        float v[3];
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = MuscleFromBone(bone, axis);
            v[axis] = muscle >= 0 ? pose->m_DoFArray[muscle] : 0.0F;
        }
        skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), localPose, math::float4(v[0], v[1], v[2], 0.0F), node);
    }

    void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose)
    {
        for (int32_t bone = 1; bone < kLastBone; ++bone)
            Human2SkeletonPose(human, pose, localPose, bone);
        if (human->m_HasLeftHand)
            hand::Hand2SkeletonPose(human->m_LeftHand.Get(), human->m_Skeleton.Get(), &pose->m_LeftHandPose, localPose);
        if (human->m_HasRightHand)
            hand::Hand2SkeletonPose(human->m_RightHand.Get(), human->m_Skeleton.Get(), &pose->m_RightHandPose, localPose);
    }

    void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose)
    {
        float* dof = pose->m_DoFArray;
        // Moves muscles [from, from + 3) onto [to, to + 3).
        auto fold3 = [&](int32_t from, int32_t to) {
            for (int32_t k = 0; k < 3; ++k)
            {
                dof[to + k] += dof[from + k];
                dof[from + k] = 0.0F;
            }
        };
        // A shoulder's down-up and front-back pass partly to the arm's.
        auto foldShoulder = [&](int32_t shoulder, int32_t arm) {
            dof[arm] += 0.15F * dof[shoulder];
            dof[arm + 1] += 0.28125F * dof[shoulder + 1];
            dof[shoulder] = dof[shoulder + 1] = 0.0F;
        };
        if (human->m_HumanBoneIndex[kNeck] < 0)
            fold3(6, 9);
        if (human->m_HumanBoneIndex[kChest] < 0)
            fold3(3, 0);
        if (human->m_HumanBoneIndex[kLeftShoulder] < 0)
            foldShoulder(34, 36);
        if (human->m_HumanBoneIndex[kRightShoulder] < 0)
            foldShoulder(43, 45);
    }

    void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
    {
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            destination.m_DoFArray[i] = source.m_DoFArray[i];
        hand::HandPoseCopy(&source.m_LeftHandPose, &destination.m_LeftHandPose);
        hand::HandPoseCopy(&source.m_RightHandPose, &destination.m_RightHandPose);
        if (musclesOnly)
            return;
        destination.m_RootX = source.m_RootX;
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }

    void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
    {
        const HumanPoseMask full = FullBodyMask();
        bool isFull = true;
        for (uint32_t w = 0; w < HumanPoseMask::kWordCount; ++w)
            isFull = isFull && mask.word(w) == full.word(w);
        if (isFull)
        {
            HumanPoseCopy(destination, source, false);
            return;
        }
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            destination.m_DoFArray[i] = mask.test(kMaskDoFStartIndex + i) ? source.m_DoFArray[i] : 0.0F;
        const bool left = mask.test(kMaskLeftHand), right = mask.test(kMaskRightHand);
        ForEachHandMuscle([&](int32_t i) {
            destination.m_LeftHandPose.m_DoFArray[i] = left ? source.m_LeftHandPose.m_DoFArray[i] : 0.0F;
            destination.m_RightHandPose.m_DoFArray[i] = right ? source.m_RightHandPose.m_DoFArray[i] : 0.0F;
        });
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = mask.test(kMaskGoalStartIndex + g) ? source.m_GoalArray[g].m_X : math::xformIdentity();
        destination.m_RootX = mask.test(kMaskRootIndex) ? source.m_RootX : math::xformIdentity();
    }

    void HumanPoseAdd(HumanPose& result, const HumanPose& a, const HumanPose& b)
    {
        result.m_RootX = math::xformMul(a.m_RootX, b.m_RootX);
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            result.m_GoalArray[g].m_X = math::xformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            result.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
        ForEachHandMuscle([&](int32_t i) {
            result.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
            result.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
        });
    }

    namespace
    {
        math::xform SubXform(const math::xform& x, const math::xform& y)
        {
            const math::float4 inverse = math::quatConj(y.q);
            return math::xform(math::quatMulVec(inverse, x.t - y.t), math::normalise(math::quatMul(inverse, x.q)), kUnitScale);
        }
    }

    void HumanPoseSub(HumanPose& result, const HumanPose& a, const HumanPose& b)
    {
        result.m_RootX = SubXform(a.m_RootX, b.m_RootX);
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            result.m_GoalArray[g].m_X = SubXform(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            result.m_DoFArray[i] = a.m_DoFArray[i] - b.m_DoFArray[i];
        ForEachHandMuscle([&](int32_t i) {
            result.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
            result.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
        });
    }

    void HumanPoseWeight(HumanPose& result, const HumanPose& source, float weight)
    {
        result.m_RootX = WeightXform(source.m_RootX, weight);
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            result.m_GoalArray[g].m_X = WeightXform(source.m_GoalArray[g].m_X, weight);
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            result.m_DoFArray[i] = source.m_DoFArray[i] * weight;
        ForEachHandMuscle([&](int32_t i) {
            result.m_LeftHandPose.m_DoFArray[i] = source.m_LeftHandPose.m_DoFArray[i] * weight;
            result.m_RightHandPose.m_DoFArray[i] = source.m_RightHandPose.m_DoFArray[i] * weight;
        });
    }

    void HumanPoseBlend(HumanPose& result, const HumanPose* const* poses, const float* weights, uint32_t count)
    {
        const math::xform zero(math::float4(0.0F, 0.0F, 0.0F, 0.0F), math::float4(0.0F, 0.0F, 0.0F, 0.0F), kUnitScale);
        DefaultToHumanPose(result);
        result.m_RootX = zero;
        for (HumanGoal& goal : result.m_GoalArray)
            goal.m_X = zero;
        auto accumulate = [](math::xform& sum, const math::xform& x, float w) {
            sum.t += x.t * w;
            sum.q += x.q * (math::dot(sum.q, x.q) < 0.0F ? -w : w);
            sum.s = sum.s * math::copySign(math::powAbs(x.s, w), x.s);
        };
        float total = 0.0F;
        for (uint32_t k = 0; k < count; ++k)
        {
            const HumanPose& p = *poses[k];
            const float w = weights[k];
            total += w;
            for (int32_t i = 0; i < kHumanDoFCount; ++i)
                result.m_DoFArray[i] += w * p.m_DoFArray[i];
            ForEachHandMuscle([&](int32_t i) {
                result.m_LeftHandPose.m_DoFArray[i] += w * p.m_LeftHandPose.m_DoFArray[i];
                result.m_RightHandPose.m_DoFArray[i] += w * p.m_RightHandPose.m_DoFArray[i];
            });
            accumulate(result.m_RootX, p.m_RootX, w);
            for (int32_t g = 0; g < kHumanGoalCount; ++g)
                accumulate(result.m_GoalArray[g].m_X, p.m_GoalArray[g].m_X, w);
        }
        float rest = 1.0F - total;
        rest = rest < 0.0F ? 0.0F : (rest > 1.0F ? 1.0F : rest);
        const math::float4 identityShare(0.0F, 0.0F, 0.0F, rest);
        result.m_RootX.q = math::normalise(result.m_RootX.q + identityShare);
        for (HumanGoal& goal : result.m_GoalArray)
            goal.m_X.q = math::normalise(goal.m_X.q + identityShare);
    }

    void HumanPoseMirror(HumanPose& pose, const HumanPose&)
    {
        float* dof = pose.m_DoFArray;
        for (int32_t i : { 1, 2, 4, 5 })
            dof[i] = -dof[i];
        // Neck, head, eyes and jaw: the left-right values change sign; the eyes are not exchanged.
        const float kHeadDoFMirror[12] = { 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1 };
        for (int32_t i = 0; i < 12; ++i)
            dof[6 + i] *= kHeadDoFMirror[i];
        for (int32_t i = 0; i < 9; ++i)
            std::swap(dof[34 + i], dof[43 + i]);
        for (int32_t i = 0; i < 8; ++i)
            std::swap(dof[18 + i], dof[26 + i]);

        const math::float4 footTurn(0.0F, 1.0F, 0.0F, 0.0F), handTurn(0.0F, 0.0F, 1.0F, 0.0F);
        const math::xform leftFoot = pose.m_GoalArray[kLeftFootGoal].m_X, rightFoot = pose.m_GoalArray[kRightFootGoal].m_X;
        const math::xform leftHand = pose.m_GoalArray[kLeftHandGoal].m_X, rightHand = pose.m_GoalArray[kRightHandGoal].m_X;
        pose.m_GoalArray[kLeftFootGoal].m_X = MirrorGoal(rightFoot, footTurn);
        pose.m_GoalArray[kRightFootGoal].m_X = MirrorGoal(leftFoot, footTurn);
        pose.m_GoalArray[kLeftHandGoal].m_X = MirrorGoal(rightHand, handTurn);
        pose.m_GoalArray[kRightHandGoal].m_X = MirrorGoal(leftHand, handTurn);

        math::xform& root = pose.m_RootX;
        root.t = math::float4(-root.t.x, root.t.y, root.t.z, root.t.w);
        root.q = math::float4(root.q.x, -root.q.y, -root.q.z, root.q.w);

        ForEachHandMuscle([&](int32_t i) { std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]); });
    }

    void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
    {
        if (!(weight > 0.0F))
            return;
        const bool full = weight >= 1.0F;
        auto muscle = [&](float& p, float l) { p = full ? l : p * (1.0F - weight) + l * weight; };
        auto xform = [&](math::xform& p, const math::xform& l) { p = full ? l : OverrideXform(p, l, weight); };
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            if (mask.test(kMaskDoFStartIndex + i))
                muscle(pose.m_DoFArray[i], layer.m_DoFArray[i]);
        const bool left = mask.test(kMaskLeftHand), right = mask.test(kMaskRightHand);
        ForEachHandMuscle([&](int32_t i) {
            if (left)
                muscle(pose.m_LeftHandPose.m_DoFArray[i], layer.m_LeftHandPose.m_DoFArray[i]);
            if (right)
                muscle(pose.m_RightHandPose.m_DoFArray[i], layer.m_RightHandPose.m_DoFArray[i]);
        });
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            if (mask.test(kMaskGoalStartIndex + g))
                xform(pose.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X);
        if (mask.test(kMaskRootIndex))
            xform(pose.m_RootX, layer.m_RootX);
    }

    void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
    {
        if (!(weight > 0.0F))
            return;
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
            if (mask.test(kMaskDoFStartIndex + i))
                pose.m_DoFArray[i] += layer.m_DoFArray[i] * weight;
        const bool left = mask.test(kMaskLeftHand), right = mask.test(kMaskRightHand);
        ForEachHandMuscle([&](int32_t i) {
            if (left)
                pose.m_LeftHandPose.m_DoFArray[i] += layer.m_LeftHandPose.m_DoFArray[i] * weight;
            if (right)
                pose.m_RightHandPose.m_DoFArray[i] += layer.m_RightHandPose.m_DoFArray[i] * weight;
        });
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
            if (mask.test(kMaskGoalStartIndex + g))
                pose.m_GoalArray[g].m_X = math::xformMul(pose.m_GoalArray[g].m_X, WeightXform(layer.m_GoalArray[g].m_X, weight));
        if (mask.test(kMaskRootIndex))
            pose.m_RootX = math::xformMul(pose.m_RootX, WeightXform(layer.m_RootX, weight));
    }

    float DeltaPoseQuality(const HumanPose& delta, float tolerance)
    {
        float masses[kLastBone] = {};
        ComputeHierarchicMass(kHips, masses);
        float weighted = 0.0F, total = 0.0F;
        for (int32_t i = 0; i < kHumanDoFCount; ++i)
        {
            const float w = masses[BoneFromMuscle(i)];
            float score = (tolerance - std::fabs(delta.m_DoFArray[i])) / tolerance;
            score = score < 0.0F ? 0.0F : (score > 1.0F ? 1.0F : score);
            weighted += w * score;
            total += w;
        }
        return weighted / total;
    }
}
}

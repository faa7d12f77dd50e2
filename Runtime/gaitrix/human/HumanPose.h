#pragma once
// Human poses as plain values: the body root, the look-at target and weights, the four IK goals (left
// foot, right foot, left hand, right hand), both hands' poses and the 52 body muscles. Defaults are
// identity transforms and zero weights and muscles. Stored with fixed-capacity arrays ("staticvector").
//
// Muscle values are normalised: 0 is a bone's neutral rotation in its axes frame, ±1 its limits. Body
// and goal positions are in units of the Human's m_Scale. Pose masks (bitset<59>) select bit 0 the root,
// bits 1..52 body muscles 0..51, bits 53..56 the goals' xforms, bit 57 the left and bit 58 the right
// hand's muscles; they never select look-at fields, goal weights or the hands' other fields.
//
// The operations are pure functions over caller-owned poses and allocate nothing. HumanPoseAdd, Sub
// and Weight may write into one of their inputs; HumanPoseBlend's result must not be one of them.

#include <cstdint>

#include "Runtime/gaitrix/generic/StaticArrayTransfer.h"
#include "Runtime/gaitrix/generic/bitset.h"
#include "Runtime/gaitrix/generic/xform.h"

namespace gaitrix
{
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
}
namespace human { struct Human; }

namespace hand
{
    struct Hand;

    enum { kHandDoFCount = 20 };

    struct HandPose
    {
        math::xform m_GrabX;
        float m_DoFArray[kHandDoFCount] = {};
        float m_Override = 0.0F;
        float m_CloseOpen = 0.0F;
        float m_InOut = 0.0F;
        float m_Grab = 0.0F;

        static const char* GetTypeString() { return "HandPose"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_GrabX, "m_GrabX");
            TransferFixedArray(transfer, m_DoFArray, "m_DoFArray");
            transfer.Transfer(m_Override, "m_Override");
            transfer.Transfer(m_CloseOpen, "m_CloseOpen");
            transfer.Transfer(m_InOut, "m_InOut");
            transfer.Transfer(m_Grab, "m_Grab");
        }
    };

    // The hand's muscles from a local pose of the skeleton, each plus offset; and back (rotations only).
    void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose, HandPose* handPose, float offset);
    void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* handPose, skeleton::SkeletonPose* localPose);
    // destination muscles = (1 - override) × source muscles + in-out (spread) or close-open (the others).
    void HandPoseSolve(const HandPose* source, HandPose* destination);
    // The 20 muscles only.
    void HandPoseCopy(const HandPose* source, HandPose* destination);
}

namespace human
{
    enum { kHumanGoalCount = 4, kHumanDoFCount = 52 };

    struct HumanGoal
    {
        math::xform m_X;
        float m_WeightT = 0.0F;
        float m_WeightR = 0.0F;

        static const char* GetTypeString() { return "HumanGoal"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_X, "m_X");
            transfer.Transfer(m_WeightT, "m_WeightT");
            transfer.Transfer(m_WeightR, "m_WeightR");
        }
    };

    struct HumanPose
    {
        math::xform m_RootX;
        math::float4 m_LookAtPosition;
        math::float4 m_LookAtWeight;
        HumanGoal m_GoalArray[kHumanGoalCount];
        hand::HandPose m_LeftHandPose;
        hand::HandPose m_RightHandPose;
        float m_DoFArray[kHumanDoFCount] = {};

        static const char* GetTypeString() { return "HumanPose"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_RootX, "m_RootX");
            transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
            transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
            TransferFixedArray(transfer, m_GoalArray, "m_GoalArray");
            transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
            transfer.Transfer(m_RightHandPose, "m_RightHandPose");
            TransferFixedArray(transfer, m_DoFArray, "m_DoFArray");
        }
    };

    typedef bitset<59u> HumanPoseMask;
    enum
    {
        kMaskRootIndex = 0,
        kMaskDoFStartIndex = 1,
        kMaskGoalStartIndex = kMaskDoFStartIndex + kHumanDoFCount,
        kMaskLeftHand = kMaskGoalStartIndex + kHumanGoalCount,
        kMaskRightHand = kMaskLeftHand + 1
    };

    // All 59 bits set.
    HumanPoseMask FullBodyMask();
    // True when every leg muscle (18 to 33) is selected.
    bool MaskHasLegs(const HumanPoseMask& mask);
    // Every body and hand muscle 0; nothing else changes.
    void DefaultToHumanPose(HumanPose& pose);

    // Muscles from a local pose of the human skeleton (one present bone, or bones 1..23 and the hands).
    void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int32_t bone);
    void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose);
    // Local rotations from the muscles.
    void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int32_t bone);
    void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose);
    // Moves the muscles of an absent neck, chest or shoulder onto the bones that take over their motion.
    void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose);

    // Muscles, and unless musclesOnly the root and goal xforms; never look-at, goal weights or hand extras.
    void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
    // Every field a mask bit controls: the source's where set, else 0 (muscles) or identity (xforms).
    void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
    // a ∘ b for the root and goals, a + b for muscles.
    void HumanPoseAdd(HumanPose& result, const HumanPose& a, const HumanPose& b);
    // The inverse of HumanPoseAdd in b: b⁻¹ ∘ a with unit scale, a - b for muscles.
    void HumanPoseSub(HumanPose& result, const HumanPose& a, const HumanPose& b);
    // Scales a pose towards the neutral pose.
    void HumanPoseWeight(HumanPose& result, const HumanPose& source, float weight);
    // The weighted sum; a shortfall of weight goes to the identity rotation.
    void HumanPoseBlend(HumanPose& result, const HumanPose* const* poses, const float* weights, uint32_t count);
    // Mirrors pose in place across the body's left-right plane; other is not read.
    void HumanPoseMirror(HumanPose& pose, const HumanPose& other);
    // Layers on the fields the mask selects; nothing unless weight > 0 (NaN included).
    void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);
    void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);
    // The share of body mass whose muscles in delta stay within tolerance (> 0).
    float DeltaPoseQuality(const HumanPose& delta, float tolerance);
}
}

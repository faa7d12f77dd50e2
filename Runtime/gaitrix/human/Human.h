#pragma once
// The humanoid body model: 24 body bones carrying 52 muscles, and two hands of 15 bones (finger × 3 +
// phalange) carrying 20 muscles each. A muscle is one axis of one bone's axes frame (Skeleton.h turns a
// node's local rotation into its three DoF values). The tables (names, required bones, which muscle sits
// on which axis, default masses, axis set-up rows, goals) are fixed; a Human maps them onto one
// character's skeleton: the node of each bone (-1 when absent), the bone masses as shares of the whole,
// the colliders and handles, the reference pose and the reference body xform (mass centre and body
// orientation of the reference posture, whose height m_Scale is the unit of human-pose positions).
//
// A Human is built once with an avatar (CreateHuman, then HumanAdjustMass, HumanSetupAxes,
// HumanSetupCollider and hand::HandSetupAxes on the global reference pose) and read-only afterwards,
// shared by any number of threads. Nothing here allocates except the creators; bone and muscle indices
// are not validated, and a required bone must be present (the avatar builder checks both).

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/StaticArrayTransfer.h"
#include "Runtime/gaitrix/generic/Axes.h"
#include "Runtime/gaitrix/generic/xform.h"

namespace gaitrix
{
namespace memory { class Allocator; }
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
    struct SetupAxesInfo;
}
}

namespace math
{
// A simple body volume on a body bone, in the bone's axes frame; type numbers are the caller's.
struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0F;
    float m_MaxLimitX = 0.0F;
    float m_MaxLimitY = 0.0F;
    float m_MaxLimitZ = 0.0F;

    static const char* GetTypeString() { return "Collider"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};
}

namespace gaitrix
{
namespace hand
{
    enum Fingers { kThumb = 0, kIndex, kMiddle, kRing, kLittle, kLastFinger };
    enum Phalanges { kProximal = 0, kIntermediate, kDistal, kLastPhalange };
    // The muscles of one finger: hand muscle finger × 4 + k.
    enum FingerDoF { kProximalDownUp = 0, kProximalInOut, kIntermediateCloseOpen, kDistalCloseOpen, kLastFingerDoF };
    enum { kLastBone = int(kLastFinger) * int(kLastPhalange), kLastDoF = int(kLastFinger) * int(kLastFingerDoF) };

    struct Hand
    {
        int32_t m_HandBoneIndex[kLastBone];
        Hand();

        static const char* GetTypeString() { return "Hand"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferFixedArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
        }
    };

    const char* FingerName(uint32_t finger);
    const char* PhalangeName(uint32_t phalange);
    const char* FingerDoFName(uint32_t fingerDoF);
    // The hand muscle of a hand bone on axis 0, 1 or 2, or -1; and the hand bone of a hand muscle.
    int32_t MuscleFromBone(int32_t handBone, int32_t axis);
    int32_t BoneFromMuscle(int32_t handMuscle);
    // The set-up row of a hand bone (left hand; SetupAxes mirrors it for the right).
    const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t handBone);

    // A record with every bone absent, 4-byte aligned; null when the allocator has no room.
    Hand* CreateHand(memory::Allocator& allocator);
    void DestroyHand(Hand* hand, memory::Allocator& allocator);

    // The axes of the present phalanges from the global reference pose; left false mirrors the rows.
    void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left);
    // Copies the axes of the hand bones present in both hands (whose nodes both have axes).
    void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand, skeleton::Skeleton* destinationSkeleton);
    // Per finger, the sum of its present phalanges' axes lengths (5 floats).
    void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float* lengths);
}

namespace human
{
    enum Bones
    {
        kHips = 0, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest,
        kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
        kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw, kLastBone
    };
    enum { kLastDoF = 52 };
    enum Goal { kLeftFootGoal = 0, kRightFootGoal, kLeftHandGoal, kRightHandGoal, kLastGoal };

    // An attachment point relative to a body bone.
    struct alignas(16) Handle
    {
        math::xform m_X;
        uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
        uint32_t m_ID = 0xFFFFFFFFu;

        static const char* GetTypeString() { return "Handle"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_X, "m_X");
            transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
            transfer.Transfer(m_ID, "m_ID");
        }
    };

    struct alignas(16) Human
    {
        math::xform m_RootX;
        OffsetPtr<skeleton::Skeleton> m_Skeleton;
        // The reference pose, local xforms.
        OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
        OffsetPtr<hand::Hand> m_LeftHand;
        OffsetPtr<hand::Hand> m_RightHand;
        uint32_t m_HandlesCount = 0;
        OffsetPtr<Handle> m_Handles;
        uint32_t m_ColliderCount = 0;
        OffsetPtr<math::Collider> m_ColliderArray;
        int32_t m_HumanBoneIndex[kLastBone];
        float m_HumanBoneMass[kLastBone];
        int32_t m_ColliderIndex[kLastBone];
        float m_Scale = 1.0F;
        float m_ArmTwist = 0.5F;
        float m_ForeArmTwist = 0.5F;
        float m_UpperLegTwist = 0.5F;
        float m_LegTwist = 0.5F;
        float m_ArmStretch = 0.05F;
        float m_LegStretch = 0.05F;
        float m_FeetSpacing = 0.0F;
        bool m_HasLeftHand = false;
        bool m_HasRightHand = false;

        Human();

        static const char* GetTypeString() { return "Human"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            transfer.Transfer(m_RootX, "m_RootX");
            transfer.Transfer(m_Skeleton, "m_Skeleton");
            transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
            transfer.Transfer(m_LeftHand, "m_LeftHand");
            transfer.Transfer(m_RightHand, "m_RightHand");
            if constexpr (kBlob)
                transfer.Transfer(m_HandlesCount, "m_HandlesCount");
            OffsetPtrArrayTransfer<Handle> handles(m_Handles, m_HandlesCount);
            transfer.Transfer(handles, "m_Handles");
            if constexpr (kBlob)
                transfer.Transfer(m_ColliderCount, "m_ColliderCount");
            OffsetPtrArrayTransfer<math::Collider> colliders(m_ColliderArray, m_ColliderCount);
            transfer.Transfer(colliders, "m_ColliderArray");
            TransferFixedArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
            TransferFixedArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
            TransferFixedArray(transfer, m_ColliderIndex, "m_ColliderIndex");
            transfer.Transfer(m_Scale, "m_Scale");
            transfer.Transfer(m_ArmTwist, "m_ArmTwist");
            transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
            transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
            transfer.Transfer(m_LegTwist, "m_LegTwist");
            transfer.Transfer(m_ArmStretch, "m_ArmStretch");
            transfer.Transfer(m_LegStretch, "m_LegStretch");
            transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
            transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
            transfer.Transfer(m_HasRightHand, "m_HasRightHand");
            transfer.Align();
        }
    };

    struct GoalInfo
    {
        int32_t m_Index;
        int32_t m_TopIndex;
        int32_t m_MidIndex;
        int32_t m_EndIndex;
    };

    const char* BoneName(uint32_t bone);
    const char* MuscleName(uint32_t muscle);
    bool RequiredBone(uint32_t bone);
    // The default mass of a body bone (the masses sum to 82.5).
    float HumanBoneDefaultMass(uint32_t bone);
    // The body muscle of a bone on axis 0 (X, twist), 1 or 2, or -1; and the bone and axis of a muscle.
    int32_t MuscleFromBone(int32_t bone, int32_t axis);
    int32_t BoneFromMuscle(int32_t muscle);
    int32_t MuscleAxis(int32_t muscle);
    const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone);
    const GoalInfo& GetGoalInfo(Goal goal);
    // The rotation between a goal's stored rotation and the script's: scripts' r is stored r ⊗ conj(offset).
    math::float4 HumanGetGoalOrientationOffset(Goal goal);

    // A Human with the defaults, linked to the skeleton and reference pose (which stay the caller's),
    // with handleCount handles and colliderCount colliders; null when the allocator has no room.
    Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* referencePose, uint32_t handleCount, uint32_t colliderCount, memory::Allocator& allocator);
    void DestroyHuman(Human* human, memory::Allocator& allocator);

    // Set-up, in this order, on the global reference pose whose node 0 is identity.
    // Folds the masses of absent neck, shoulders, chest and toes into the bones that carry them.
    void HumanAdjustMass(Human* human);
    // The reference body xform and m_Scale, the local reference pose and the axes of every present bone.
    void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose);
    // One collider per present bone, in bone order.
    void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose);

    // Measures on global poses of the human skeleton.
    math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose, int32_t bone);
    math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose);
    float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* globalPose);
    // The body rotation from the four limb roots, relative to the reference body rotation.
    math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* globalPose);
    math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* globalPose);
    // masses[bone] = the bone's default mass plus its descendants' (written for every visited bone).
    float ComputeHierarchicMass(int32_t bone, float* masses);
    // The foot's axes length: its height above the ground in the reference posture.
    float HumanGetFootHeight(const Human* human, bool left);
    math::float4 HumanGetFootBottom(const Human* human, bool left);
    // The axes of a bone's node; default axes when the bone is absent or has none.
    math::Axes GetAxes(const Human* human, int32_t bone);
    // The limits of a muscle's axis in radians; (1, -1) when its bone or axes are missing.
    void GetMuscleRange(const Human* human, int32_t muscle, float& min, float& max);
    void HumanCopyAxes(const Human* source, Human* destination);
    // A node's global rotation into its axes frame and back (node indices; the node must have axes).
    math::float4 AddAxis(const Human* human, int32_t node, const math::float4& q);
    math::float4 RemoveAxis(const Human* human, int32_t node, const math::float4& q);
    // The collider's global xform from the bone's, and the inverse; identity without a collider.
    math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int32_t bone);
    math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int32_t bone);
    // A handle expressed in its parent bone's axes frame.
    math::xform NormalizedHandleX(const Human* human, int32_t handle);
}
}

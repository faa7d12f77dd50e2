#include "Runtime/gaitrix/human/Human.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace
{
    constexpr int32_t kNone = -1;

    // The axes of a node, or null when it has none (or the node is -1).
    const math::Axes* NodeAxes(const skeleton::Skeleton* skeleton, int32_t node)
    {
        const int32_t axesId = node < 0 ? kNone : skeleton->m_Node[node].m_AxesId;
        return axesId < 0 ? nullptr : &skeleton->m_AxesArray[axesId];
    }
}

namespace human
{
    namespace
    {
        const char* const kBoneNames[kLastBone] = {
            "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
            "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
            "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw"
        };
        const bool kRequiredBones[kLastBone] = {
            true, true, true, true, true, true, true, true, false, false, true, false, false, true, true, true, true, true,
            true, false, false, false, false, false
        };
        const float kDefaultMasses[kLastBone] = {
            12.0F, 10.0F, 10.0F, 4.0F, 4.0F, 0.8F, 0.8F, 2.5F, 24.0F, 1.0F, 4.0F, 0.5F, 0.5F, 2.0F, 2.0F, 1.5F, 1.5F, 0.5F, 0.5F,
            0.2F, 0.2F, 0.0F, 0.0F, 0.0F
        };
        const float kDefaultMassSum = 82.5F;

        // The muscle on X, Y and Z of every bone.
        constexpr int32_t kBone2DoF[kLastBone][3] = {
            { kNone, kNone, kNone }, { 20, 19, 18 }, { 28, 27, 26 }, { 22, kNone, 21 }, { 30, kNone, 29 }, { kNone, 24, 23 },
            { kNone, 32, 31 }, { 2, 1, 0 }, { 5, 4, 3 }, { 8, 7, 6 }, { 11, 10, 9 }, { kNone, 35, 34 }, { kNone, 44, 43 },
            { 38, 37, 36 }, { 47, 46, 45 }, { 40, kNone, 39 }, { 49, kNone, 48 }, { kNone, 42, 41 }, { kNone, 51, 50 },
            { kNone, kNone, 25 }, { kNone, kNone, 33 }, { kNone, 13, 12 }, { kNone, 15, 14 }, { kNone, 17, 16 }
        };

        struct MuscleBone
        {
            int32_t bone;
            int32_t axis;
        };
        constexpr std::array<MuscleBone, kLastDoF> MakeDoF2Bone()
        {
            std::array<MuscleBone, kLastDoF> table{};
            for (int32_t bone = 0; bone < kLastBone; ++bone)
                for (int32_t axis = 0; axis < 3; ++axis)
                    if (kBone2DoF[bone][axis] != kNone)
                        table[size_t(kBone2DoF[bone][axis])] = MuscleBone{ bone, axis };
            return table;
        }
        constexpr std::array<MuscleBone, kLastDoF> kDoF2Bone = MakeDoF2Bone();

        const char* const kMuscleNames[kLastDoF] = {
            "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
            "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
            "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
            "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
            "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
            "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
            "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
            "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
            "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
            "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
            "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
            "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out"
        };

        // Children of bones 0 to 16 for hierarchic masses, -1 ending each list.
        const int32_t kBoneChildren[17][4] = {
            { 1, 2, 7, kNone }, { 3, kNone }, { 4, kNone }, { 5, kNone }, { 6, kNone }, { 19, kNone }, { 20, kNone }, { 8, kNone },
            { 9, 11, 12, kNone }, { 10, kNone }, { 21, 22, 23, kNone }, { 13, kNone }, { 14, kNone }, { 15, kNone }, { 16, kNone },
            { 17, kNone }, { 18, kNone }
        };

        const GoalInfo kGoalInfo[kLastGoal] = {
            { kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot },
            { kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot },
            { kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand },
            { kRightHand, kRightUpperArm, kRightLowerArm, kRightHand }
        };
        const float kGoalOrientationOffsets[kLastGoal][4] = {
            { 0.5F, -0.5F, 0.5F, 0.5F }, { 0.5F, -0.5F, 0.5F, 0.5F }, { 0.707107F, 0.0F, 0.707107F, 0.0F }, { 0.0F, 0.707107F, 0.0F, 0.707107F }
        };

        // m_ForceAxis: 0 towards the direction node, 2 +Y, -2 -Y, 3 +Z.
        const skeleton::SetupAxesInfo kSetupAxes[kLastBone] = {
            { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { -0.268F, 0, 0, 1 }, { 1, 0, 0, 0 }, { -60, -60, -90, 0 }, { 60, 60, 50, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { -0.268F, 0, 0, 1 }, { 1, 0, 0, 0 }, { -60, -60, -90, 0 }, { 60, 60, 50, 0 }, { -1, -1, 1, 1 }, 1, 0 },
            { { 0.839F, 0, 0, 1 }, { 1, 0, 0, 0 }, { -90, 0, -80, 0 }, { 90, 0, 80, 0 }, { 1, 1, -1, 1 }, 1, 0 },
            { { 0.839F, 0, 0, 1 }, { 1, 0, 0, 0 }, { -90, 0, -80, 0 }, { 90, 0, 80, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -30, -50, 0 }, { 0, 30, 50, 0 }, { 1, 1, 1, 1 }, 1, -2 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -30, -50, 0 }, { 0, 30, 50, 0 }, { 1, -1, 1, 1 }, 1, -2 },
            { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 2 },
            { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, -15, -15, 0 }, { 0, 15, 30, 0 }, { 1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, -15, -15, 0 }, { 0, 15, 30, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { 0, 0.268F, 0.364F, 1 }, { 0, 0, 1, 0 }, { -90, -100, -60, 0 }, { 90, 100, 100, 0 }, { 1, 1, -1, 1 }, 1, 0 },
            { { 0, -0.268F, -0.364F, 1 }, { 0, 0, 1, 0 }, { -90, -100, -60, 0 }, { 90, 100, 100, 0 }, { -1, 1, 1, 1 }, 1, 0 },
            { { 0, 0.839F, 0, 1 }, { 0, 1, 0, 0 }, { -90, 0, -80, 0 }, { 90, 0, 80, 0 }, { 1, 1, -1, 1 }, 1, 0 },
            { { 0, -0.839F, 0, 1 }, { 0, 1, 0, 0 }, { -90, 0, -80, 0 }, { 90, 0, 80, 0 }, { -1, 1, 1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, -40, -80, 0 }, { 0, 40, 80, 0 }, { 1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, -40, -80, 0 }, { 0, 40, 80, 0 }, { 1, 1, 1, 1 }, 1, 0 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, 0, -50, 0 }, { 0, 0, 50, 0 }, { 1, 1, 1, 1 }, 1, 3 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, 0, -50, 0 }, { 0, 0, 50, 0 }, { 1, 1, 1, 1 }, 1, 3 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -20, -10, 0 }, { 0, 20, 15, 0 }, { 1, 1, -1, 1 }, 1, 3 },
            { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -20, -10, 0 }, { 0, 20, 15, 0 }, { 1, -1, -1, 1 }, 1, 3 },
            { { 0.09F, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -10, -10, 0 }, { 0, 10, 10, 0 }, { 1, 1, -1, 1 }, 1, 3 }
        };

        bool IsPresent(const Human* human, int32_t bone) { return human->m_HumanBoneIndex[bone] >= 0; }
        const math::float4& Position(const Human* human, const skeleton::SkeletonPose* pose, int32_t bone)
        {
            return pose->m_X[human->m_HumanBoneIndex[bone]].t;
        }

        // The quaternion of the rotation matrix with columns X, Y, Z (not normalised).
        math::float4 MatrixColumnsToQuat(const math::float4& X, const math::float4& Y, const math::float4& Z)
        {
            if (X.x >= 0.0F)
            {
                if (Y.y + Z.z >= 0.0F)
                    return math::float4(Y.z - Z.y, Z.x - X.z, X.y - Y.x, 1.0F + X.x + Y.y + Z.z);
                return math::float4(1.0F + X.x - Y.y - Z.z, X.y + Y.x, Z.x + X.z, Y.z - Z.y);
            }
            if (Y.y - Z.z >= 0.0F)
                return math::float4(X.y + Y.x, 1.0F - X.x + Y.y - Z.z, Y.z + Z.y, Z.x - X.z);
            return math::float4(Z.x + X.z, Y.z + Z.y, 1.0F - X.x - Y.y + Z.z, X.y - Y.x);
        }

        // The first present bone of the list, or -1.
        int32_t FirstPresent(const Human* human, std::initializer_list<int32_t> bones)
        {
            for (int32_t bone : bones)
                if (IsPresent(human, bone))
                    return bone;
            return kNone;
        }
    }

    Human::Human()
    {
        for (int32_t i = 0; i < kLastBone; ++i)
        {
            m_HumanBoneIndex[i] = kNone;
            m_HumanBoneMass[i] = kDefaultMasses[i] / kDefaultMassSum;
            m_ColliderIndex[i] = kNone;
        }
    }

    const char* BoneName(uint32_t bone) { return kBoneNames[bone]; }
    const char* MuscleName(uint32_t muscle) { return kMuscleNames[muscle]; }
    bool RequiredBone(uint32_t bone) { return kRequiredBones[bone]; }
    float HumanBoneDefaultMass(uint32_t bone) { return kDefaultMasses[bone]; }
    int32_t MuscleFromBone(int32_t bone, int32_t axis) { return kBone2DoF[bone][axis]; }
    int32_t BoneFromMuscle(int32_t muscle) { return kDoF2Bone[size_t(muscle)].bone; }
    int32_t MuscleAxis(int32_t muscle) { return kDoF2Bone[size_t(muscle)].axis; }
    const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone) { return kSetupAxes[bone]; }
    const GoalInfo& GetGoalInfo(Goal goal) { return kGoalInfo[goal]; }

    math::float4 HumanGetGoalOrientationOffset(Goal goal)
    {
        const float* q = kGoalOrientationOffsets[goal];
        return math::float4(q[0], q[1], q[2], q[3]);
    }

    Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* referencePose, uint32_t handleCount, uint32_t colliderCount, memory::Allocator& allocator)
    {
        Human* human = allocator.Construct<Human>(16);
        if (human == nullptr)
            return nullptr;
        human->m_Skeleton = skeleton;
        human->m_SkeletonPose = referencePose;
        human->m_HandlesCount = handleCount;
        human->m_ColliderCount = colliderCount;
        bool ok = memory::AllocateArray(allocator, human->m_Handles, handleCount, 16);
        ok = ok && memory::AllocateArray(allocator, human->m_ColliderArray, colliderCount, 16);
        if (!ok)
        {
            DestroyHuman(human, allocator);
            return nullptr;
        }
        return human;
    }

    void DestroyHuman(Human* human, memory::Allocator& allocator)
    {
        if (human == nullptr)
            return;
        memory::DeallocateArray(allocator, human->m_Handles);
        memory::DeallocateArray(allocator, human->m_ColliderArray);
        allocator.Deallocate(human);
    }

    void HumanAdjustMass(Human* human)
    {
        float* mass = human->m_HumanBoneMass;
        auto fold = [&](int32_t absent, int32_t into) {
            if (IsPresent(human, absent))
                return;
            mass[into] += mass[absent];
            mass[absent] = 0.0F;
        };
        // The chest folds last, passing on what it received.
        fold(kNeck, kChest);
        fold(kLeftShoulder, kChest);
        fold(kRightShoulder, kChest);
        fold(kChest, kSpine);
        fold(kLeftToes, kLeftFoot);
        fold(kRightToes, kRightFoot);
    }

    math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose, int32_t bone)
    {
        auto p = [&](int32_t b) { return Position(human, globalPose, b); };
        const float kThird = 0.33333334F;
        switch (bone)
        {
            case kHips: return (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * kThird;
            case kLeftUpperLeg: return (p(kLeftUpperLeg) + p(kLeftLowerLeg)) * 0.5F;
            case kRightUpperLeg: return (p(kRightUpperLeg) + p(kRightLowerLeg)) * 0.5F;
            case kLeftLowerLeg: return (p(kLeftLowerLeg) + p(kLeftFoot)) * 0.5F;
            case kRightLowerLeg: return (p(kRightLowerLeg) + p(kRightFoot)) * 0.5F;
            case kSpine:
                if (IsPresent(human, kChest))
                    return (p(kSpine) + p(kChest)) * 0.5F;
                return p(kSpine) * 0.1F + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45F;
            case kChest:
                if (IsPresent(human, kNeck) && IsPresent(human, kLeftShoulder) && IsPresent(human, kRightShoulder))
                    return (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25F;
                return (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * kThird;
            case kNeck: return (p(kNeck) + p(kHead)) * 0.5F;
            case kLeftShoulder: return (p(kLeftShoulder) + p(kLeftUpperArm)) * 0.5F;
            case kRightShoulder: return (p(kRightShoulder) + p(kRightUpperArm)) * 0.5F;
            case kLeftUpperArm: return (p(kLeftUpperArm) + p(kLeftLowerArm)) * 0.5F;
            case kRightUpperArm: return (p(kRightUpperArm) + p(kRightLowerArm)) * 0.5F;
            // The left lower arm's centre is taken between the upper arm and the hand.
            case kLeftLowerArm: return (p(kLeftUpperArm) + p(kLeftHand)) * 0.5F;
            case kRightLowerArm: return (p(kRightLowerArm) + p(kRightHand)) * 0.5F;
            default: return p(bone);
        }
    }

    math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose)
    {
        math::float4 sum(0.0F, 0.0F, 0.0F, 0.0F);
        float massSum = 0.0F;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            if (!IsPresent(human, bone))
                continue;
            const float m = human->m_HumanBoneMass[bone];
            sum += HumanComputeBoneMassCenter(human, globalPose, bone) * m;
            massSum += m;
        }
        return sum / math::float4(massSum);
    }

    float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* globalPose)
    {
        const math::float4 c = HumanComputeMassCenter(human, globalPose);
        float sum = 0.0F;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
            if (IsPresent(human, bone))
                sum += human->m_HumanBoneMass[bone] * math::lengthSquared(HumanComputeBoneMassCenter(human, globalPose, bone) - c);
        return sum;
    }

    math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* globalPose)
    {
        auto p = [&](int32_t b) { return Position(human, globalPose, b); };
        const math::float4 right = math::normalise((p(kRightUpperArm) - p(kLeftUpperArm)) + (p(kRightUpperLeg) - p(kLeftUpperLeg)));
        const math::float4 up = math::normalise((p(kLeftUpperArm) + p(kRightUpperArm)) * 0.5F - (p(kLeftUpperLeg) + p(kRightUpperLeg)) * 0.5F);
        const math::float4 Z = math::cross(right, up);
        const math::float4 X = math::cross(up, Z);
        const math::float4 f = math::normalise(MatrixColumnsToQuat(X, up, Z));
        return math::normalise(math::quatMul(f, math::quatConj(human->m_RootX.q)));
    }

    math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* globalPose)
    {
        return math::xform(HumanComputeMassCenter(human, globalPose), HumanComputeOrientation(human, globalPose), math::float4(1.0F, 1.0F, 1.0F, 1.0F));
    }

    float ComputeHierarchicMass(int32_t bone, float* masses)
    {
        masses[bone] = kDefaultMasses[bone];
        if (bone < 17)
            for (const int32_t* child = kBoneChildren[bone]; *child != kNone; ++child)
                masses[bone] += ComputeHierarchicMass(*child, masses);
        return masses[bone];
    }

    void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose)
    {
        skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        human->m_RootX = math::xformIdentity();
        const math::float4 q = HumanComputeOrientation(human, globalPose);
        const math::float4 c = HumanComputeMassCenter(human, globalPose);
        human->m_RootX = math::xform(c, q, math::float4(1.0F, 1.0F, 1.0F, 1.0F));
        human->m_Scale = c.y;
        skeleton::SkeletonPoseComputeLocal(skeleton, globalPose, human->m_SkeletonPose.Get());

        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            if (!IsPresent(human, bone))
                continue;
            int32_t direction = kNone;
            float factor = 1.0F;
            switch (bone)
            {
                case kHips: direction = kSpine; break;
                case kLeftUpperLeg: direction = kLeftLowerLeg; break;
                case kRightUpperLeg: direction = kRightLowerLeg; break;
                case kLeftLowerLeg: direction = kLeftFoot; break;
                case kRightLowerLeg: direction = kRightFoot; break;
                case kLeftFoot:
                case kRightFoot: factor = -Position(human, globalPose, bone).y; break;
                case kSpine: direction = FirstPresent(human, { kChest, kNeck, kHead }); break;
                case kChest: direction = FirstPresent(human, { kNeck, kHead }); break;
                case kNeck: direction = kHead; break;
                case kHead:
                    direction = FirstPresent(human, { kNeck, kChest, kSpine });
                    factor = direction == kNeck ? -1.0F : (direction == kChest ? -0.5F : -0.25F);
                    break;
                case kLeftShoulder: direction = kLeftUpperArm; break;
                case kRightShoulder: direction = kRightUpperArm; break;
                case kLeftUpperArm: direction = kLeftLowerArm; break;
                case kRightUpperArm: direction = kRightLowerArm; break;
                case kLeftLowerArm: direction = kLeftHand; break;
                case kRightLowerArm: direction = kRightHand; break;
                case kLeftHand: direction = kLeftLowerArm; factor = -0.5F; break;
                case kRightHand: direction = kRightLowerArm; factor = -0.5F; break;
                case kLeftToes: direction = kLeftFoot; factor = 0.5F; break;
                case kRightToes: direction = kRightFoot; factor = 0.5F; break;
                default: factor = 0.1F; break;
            }
            const int32_t directionNode = direction == kNone || !IsPresent(human, direction) ? kNone : human->m_HumanBoneIndex[direction];
            skeleton::SetupAxes(skeleton, globalPose, kSetupAxes[bone], human->m_HumanBoneIndex[bone], directionNode, true, factor);
        }
    }

    void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose)
    {
        const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
        const float a = math::length(math::xyz0(Position(human, globalPose, kLeftUpperArm) - Position(human, globalPose, kRightUpperArm)));
        const float d = math::length(math::xyz0(Position(human, globalPose, kLeftUpperLeg) - Position(human, globalPose, kRightUpperLeg)));
        uint32_t i = 0;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            if (!IsPresent(human, bone))
                continue;
            human->m_ColliderIndex[bone] = int32_t(i);
            const math::Axes* axes = NodeAxes(skeleton, human->m_HumanBoneIndex[bone]);
            const float len = axes != nullptr ? axes->m_Length : 1.0F;
            math::Collider& c = human->m_ColliderArray[i++];
            math::xform& x = c.m_X;
            x.s.x = len;
            x.t.x = 0.5F * len;
            auto motion = [&](uint32_t mx, uint32_t my, uint32_t mz) {
                c.m_XMotionType = mx;
                c.m_YMotionType = my;
                c.m_ZMotionType = mz;
            };
            auto limits = [&](float minX, float maxX, float maxY, float maxZ) {
                c.m_MinLimitX = minX;
                c.m_MaxLimitX = maxX;
                c.m_MaxLimitY = maxY;
                c.m_MaxLimitZ = maxZ;
            };
            switch (bone)
            {
                case kHips:
                    c.m_Type = 1; x.t.x = 0.0F; x.s.y = d; x.s.z = 1.5F * d; motion(0, 0, 0);
                    break;
                case kLeftUpperLeg:
                case kRightUpperLeg:
                    c.m_Type = 4; x.s.y = x.s.z = 0.175F * len; motion(2, 2, 2); limits(-70, 10, 45, 60);
                    break;
                case kLeftLowerLeg:
                case kRightLowerLeg:
                    c.m_Type = 4; x.s.y = x.s.z = 0.175F * len; motion(2, 1, 2); limits(0, 130, 0, 10);
                    break;
                case kLeftFoot:
                case kRightFoot:
                    c.m_Type = 1; x.s.y = 0.85F * a; x.s.z = 0.4F * a; x.t.y = -0.25F * x.s.y; motion(2, 2, 2); limits(-45, 20, 30, 50);
                    break;
                case kSpine:
                    c.m_Type = 2; x.s.y = 0.8F * d; x.s.z = 1.2F * d; motion(2, 2, 2); limits(-7, 7, 7, 7);
                    break;
                case kChest:
                    c.m_Type = 1; x.s.y = 0.6F * a; x.s.z = a; motion(2, 2, 2); limits(-11, 11, 11, 11);
                    break;
                case kNeck:
                    c.m_Type = 2; x.t.y = 0.1F * len; x.s.y = x.s.z = 0.33F * len; motion(2, 2, 2); limits(-10, 10, 20, 5);
                    break;
                case kHead:
                    c.m_Type = 2; x.s.x = 0.6F * a; x.t.y = 0.2F * x.s.x; x.s.y = 0.45F * a; x.s.z = 0.4F * a; motion(2, 2, 2); limits(-5, 8, 20, 10);
                    break;
                case kLeftShoulder:
                case kRightShoulder:
                    c.m_Type = 0; x.s.y = 0.2F * a; x.s.z = 0.1F * a; motion(0, 0, 0);
                    break;
                case kLeftUpperArm:
                case kRightUpperArm:
                    c.m_Type = 4; x.s.y = x.s.z = 0.25F * len; motion(2, 2, 2); limits(-100, 100, 20, 45);
                    break;
                case kLeftLowerArm:
                    c.m_Type = 4; x.s.y = x.s.z = 0.25F * len; motion(2, 1, 2); limits(-130, 0, 5, 20);
                    break;
                case kRightLowerArm:
                    c.m_Type = 4; x.s.y = x.s.z = 0.25F * len; motion(2, 1, 2); limits(0, 130, 5, 20);
                    break;
                case kLeftHand:
                case kRightHand:
                    c.m_Type = 1; x.s.y = 0.2F * len; x.s.z = 0.5F * len; motion(2, 2, 2); limits(-30, 30, 40, 25);
                    break;
                case kLeftToes:
                case kRightToes:
                    c.m_Type = 0; x.s.y = 0.2F * a; x.s.z = 0.4F * a; x.t.y = -0.5F * x.s.y; motion(0, 0, 0);
                    break;
                default:
                    c.m_Type = 0; motion(0, 0, 0);
                    break;
            }
        }
    }

    float HumanGetFootHeight(const Human* human, bool left)
    {
        return NodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[left ? kLeftFoot : kRightFoot])->m_Length;
    }

    math::float4 HumanGetFootBottom(const Human* human, bool left)
    {
        return math::float4(HumanGetFootHeight(human, left), 0.0F, 0.0F, 0.0F);
    }

    math::Axes GetAxes(const Human* human, int32_t bone)
    {
        const math::Axes* axes = IsPresent(human, bone) ? NodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[bone]) : nullptr;
        return axes != nullptr ? *axes : math::Axes();
    }

    void GetMuscleRange(const Human* human, int32_t muscle, float& min, float& max)
    {
        const int32_t bone = BoneFromMuscle(muscle);
        const math::Axes* axes = IsPresent(human, bone) ? NodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[bone]) : nullptr;
        if (axes == nullptr)
        {
            min = 1.0F;
            max = -1.0F;
            return;
        }
        const int32_t axis = MuscleAxis(muscle);
        min = axes->m_Limit.m_Min[axis];
        max = axes->m_Limit.m_Max[axis];
    }

    void HumanCopyAxes(const Human* source, Human* destination)
    {
        const skeleton::Skeleton* from = source->m_Skeleton.Get();
        skeleton::Skeleton* to = destination->m_Skeleton.Get();
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            if (!IsPresent(source, bone) || !IsPresent(destination, bone))
                continue;
            const math::Axes* a = NodeAxes(from, source->m_HumanBoneIndex[bone]);
            const int32_t toAxes = to->m_Node[destination->m_HumanBoneIndex[bone]].m_AxesId;
            if (a != nullptr && toAxes >= 0)
                to->m_AxesArray[toAxes] = *a;
        }
    }

    math::float4 AddAxis(const Human* human, int32_t node, const math::float4& q)
    {
        return math::normalise(math::quatMul(q, NodeAxes(human->m_Skeleton.Get(), node)->m_PostQ));
    }

    math::float4 RemoveAxis(const Human* human, int32_t node, const math::float4& q)
    {
        return math::normalise(math::quatMul(q, math::quatConj(NodeAxes(human->m_Skeleton.Get(), node)->m_PostQ)));
    }

    namespace
    {
        // The bone's axes and collider, or null when the bone, its axes or its collider is missing.
        bool ColliderOf(const Human* human, int32_t bone, const math::Axes*& axes, const math::Collider*& collider)
        {
            if (!IsPresent(human, bone) || human->m_ColliderIndex[bone] < 0)
                return false;
            axes = NodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[bone]);
            collider = &human->m_ColliderArray[human->m_ColliderIndex[bone]];
            return axes != nullptr;
        }
    }

    math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int32_t bone)
    {
        const math::Axes* axes;
        const math::Collider* collider;
        if (!ColliderOf(human, bone, axes, collider))
            return math::xformIdentity();
        const math::xform& c = collider->m_X;
        const math::float4 a = math::normalise(math::quatMul(boneX.q, axes->m_PostQ));
        return math::xform(boneX.t + math::quatMulVec(a, boneX.s * c.t), math::normalise(math::quatMul(a, c.q)), boneX.s * c.s);
    }

    math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int32_t bone)
    {
        const math::Axes* axes;
        const math::Collider* collider;
        if (!ColliderOf(human, bone, axes, collider))
            return math::xformIdentity();
        const math::xform& c = collider->m_X;
        const math::float4 r = math::rcp(c.s);
        const math::float4 cq = math::quatConj(c.q);
        return math::xform(colliderX.t + math::quatMulVec(colliderX.q, math::quatMulVec(cq, -c.t) * r * colliderX.s),
            math::normalise(math::quatMul(math::normalise(math::quatMul(colliderX.q, cq)), math::quatConj(axes->m_PostQ))), r * colliderX.s);
    }

    math::xform NormalizedHandleX(const Human* human, int32_t handle)
    {
        const Handle& h = human->m_Handles[handle];
        const int32_t node = human->m_HumanBoneIndex[h.m_ParentHumanIndex];
        const math::xform& p = human->m_SkeletonPose->m_X[node];
        const math::float4 a = math::normalise(math::quatMul(p.q, NodeAxes(human->m_Skeleton.Get(), node)->m_PostQ));
        const math::float4 ca = math::quatConj(a);
        return math::xform(math::quatMulVec(ca, math::quatMulVec(p.q, h.m_X.t * p.s)), math::normalise(math::quatMul(ca, math::normalise(math::quatMul(p.q, h.m_X.q)))), p.s * h.m_X.s);
    }
}

namespace hand
{
    namespace
    {
        const char* const kFingerNames[kLastFinger] = { "Thumb", "Index", "Middle", "Ring", "Little" };
        const char* const kPhalangeNames[kLastPhalange] = { "Proximal", "Intermediate", "Distal" };
        const char* const kFingerDoFNames[kLastFingerDoF] = { "1 Stretched", "Spread", "2 Stretched", "3 Stretched" };
        // The finger muscle k of each phalange on X, Y and Z.
        const int32_t kPhalange2DoF[kLastPhalange][3] = { { kNone, kProximalInOut, kProximalDownUp }, { kNone, kNone, kIntermediateCloseOpen }, { kNone, kNone, kDistalCloseOpen } };
        const int32_t kDoF2Bone[kLastDoF] = { 0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14 };

        const skeleton::SetupAxesInfo kSetupAxes[kLastBone] = {
            { { 0, 0.125F, 0.125F, 1 }, { 0, 1, 0, 0 }, { 0, -25, -20, 0 }, { 0, 25, 20, 0 }, { -1, -1, 1, 1 }, 1, 0 },
            { { 0, -0.2F, 0, 1 }, { 0, 1, 0, 0 }, { 0, 0, -40, 0 }, { 0, 0, 35, 0 }, { -1, 1, 1, 1 }, 1, 0 },
            { { 0, -0.2F, 0, 1 }, { 0, 1, 0, 0 }, { 0, 0, -40, 0 }, { 0, 0, 35, 0 }, { -1, 1, 1, 1 }, 1, 0 },
            { { 0, 0.08F, 0.3F, 1 }, { 0, 0, 1, 0 }, { 0, -20, -50, 0 }, { 0, 20, 50, 0 }, { -1, -1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0.04F, 0.3F, 1 }, { 0, 0, 1, 0 }, { 0, -7.5F, -50, 0 }, { 0, 7.5F, 50, 0 }, { -1, -1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, -0.04F, 0.3F, 1 }, { 0, 0, 1, 0 }, { 0, -7.5F, -50, 0 }, { 0, 7.5F, 50, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, -0.08F, 0.3F, 1 }, { 0, 0, 1, 0 }, { 0, -20, -50, 0 }, { 0, 20, 50, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 },
            { { 0, 0, 0.33F, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, 1 }, 1, 0 }
        };
    }

    Hand::Hand()
    {
        for (int32_t& node : m_HandBoneIndex)
            node = kNone;
    }

    const char* FingerName(uint32_t finger) { return kFingerNames[finger]; }
    const char* PhalangeName(uint32_t phalange) { return kPhalangeNames[phalange]; }
    const char* FingerDoFName(uint32_t fingerDoF) { return kFingerDoFNames[fingerDoF]; }

    int32_t MuscleFromBone(int32_t handBone, int32_t axis)
    {
        const int32_t k = kPhalange2DoF[handBone % kLastPhalange][axis];
        return k == kNone ? kNone : (handBone / kLastPhalange) * kLastFingerDoF + k;
    }
    int32_t BoneFromMuscle(int32_t handMuscle) { return kDoF2Bone[handMuscle]; }
    const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t handBone) { return kSetupAxes[handBone]; }

    Hand* CreateHand(memory::Allocator& allocator) { return allocator.Construct<Hand>(4); }
    void DestroyHand(Hand* hand, memory::Allocator& allocator)
    {
        if (hand != nullptr)
            allocator.Deallocate(hand);
    }

    void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left)
    {
        for (int32_t finger = 0; finger < kLastFinger; ++finger)
            for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
            {
                const int32_t bone = finger * kLastPhalange + phalange;
                const int32_t node = hand->m_HandBoneIndex[bone];
                if (node < 0)
                    continue;
                int32_t direction = kNone;
                float factor = 1.0F;
                if (phalange < kDistal && hand->m_HandBoneIndex[bone + 1] >= 0)
                    direction = hand->m_HandBoneIndex[bone + 1];
                else if (phalange > kProximal && hand->m_HandBoneIndex[bone - 1] >= 0)
                {
                    direction = hand->m_HandBoneIndex[bone - 1];
                    factor = -0.75F;
                }
                skeleton::SetupAxes(skeleton, globalPose, kSetupAxes[bone], node, direction, left, factor);
            }
    }

    void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand, skeleton::Skeleton* destinationSkeleton)
    {
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            const int32_t from = sourceHand->m_HandBoneIndex[bone];
            const int32_t to = destinationHand->m_HandBoneIndex[bone];
            if (from < 0 || to < 0)
                continue;
            const math::Axes* a = NodeAxes(sourceSkeleton, from);
            const int32_t toAxes = destinationSkeleton->m_Node[to].m_AxesId;
            if (a != nullptr && toAxes >= 0)
                destinationSkeleton->m_AxesArray[toAxes] = *a;
        }
    }

    void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float* lengths)
    {
        for (int32_t finger = 0; finger < kLastFinger; ++finger)
        {
            lengths[finger] = 0.0F;
            for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
            {
                const math::Axes* a = NodeAxes(skeleton, hand->m_HandBoneIndex[finger * kLastPhalange + phalange]);
                if (a != nullptr)
                    lengths[finger] += a->m_Length;
            }
        }
    }
}
}

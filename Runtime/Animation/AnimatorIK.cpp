// What scripts do to a bound animator besides parameters: the IK goals and the look-at in the output
// human pose, the body and root, feet and pivot, the transforms of human bones, target matching requests
// and the matching step that the FK step runs on a worker.

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorTargetMatch.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
const char* const kInvalidGoalIndexText = "Invalid Goal Index";
const char* const kInvalidTargetIndexText = "Invalid Target Index";

Vector3f VectorOf(const math::float4& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf QuaternionOf(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
math::float4 Float4Of(const Vector3f& v) { return math::float4(v.x, v.y, v.z, 0.0F); }
math::float4 Float4Of(const Quaternionf& q) { return math::float4(q.x, q.y, q.z, q.w); }
math::float4 GoalOrientationOffset(int goal) { return gaitrix::human::HumanGetGoalOrientationOffset(gaitrix::human::Goal(goal)); }
}

bool Animator::ValidateGoalIndex(int goal)
{
    if (goal >= 0 && goal < gaitrix::human::kLastGoal)
        return true;
    ErrorString(kInvalidGoalIndexText);
    return false;
}

bool Animator::ValidateTargetIndex(int target)
{
    if (target >= 0 && target <= 5)
        return true;
    ErrorString(kInvalidTargetIndexText);
    return false;
}

Vector3f Animator::GetGoalPosition(int goal) const
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return Vector3f(0.0F, 0.0F, 0.0F);
    return VectorOf(m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.t);
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return;
    m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.t = Float4Of(position);
}

Quaternionf Animator::GetGoalRotation(int goal) const
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    return QuaternionOf(math::normalise(math::quatMul(m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.q, GoalOrientationOffset(goal))));
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return;
    m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.q = math::normalise(math::quatMul(Float4Of(rotation), math::quatConj(GoalOrientationOffset(goal))));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return 0.0F;
    return m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightT;
}

void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (m_AvatarMemory != nullptr && ValidateGoalIndex(goal))
        m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    if (m_AvatarMemory == nullptr || !ValidateGoalIndex(goal))
        return 0.0F;
    return m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightR;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (m_AvatarMemory != nullptr && ValidateGoalIndex(goal))
        m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_LookAtPosition = Float4Of(position);
}

void Animator::SetLookAtClampWeight(float weight)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_LookAtWeight.x = weight;
}

void Animator::SetLookAtBodyWeight(float weight)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_LookAtWeight.y = weight;
}

void Animator::SetLookAtHeadWeight(float weight)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_LookAtWeight.z = weight;
}

void Animator::SetLookAtEyesWeight(float weight)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_LookAtWeight.w = weight;
}

Vector3f Animator::GetLookAtPosition() const
{
    return m_AvatarMemory != nullptr ? VectorOf(m_AvatarOutput->m_HumanPose->m_LookAtPosition) : Vector3f(0.0F, 0.0F, 0.0F);
}

Vector4f Animator::GetLookAtWeights() const
{
    if (m_AvatarMemory == nullptr)
        return Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    const math::float4& w = m_AvatarOutput->m_HumanPose->m_LookAtWeight;
    return Vector4f(w.x, w.y, w.z, w.w);
}

Vector3f Animator::GetBodyPosition() const
{
    if (m_AvatarMemory == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    if (m_AvatarConstant->IsHuman())
        return VectorOf(m_AvatarOutput->m_HumanPose->m_RootX.t);
    using namespace gaitrix::skeleton;
    const Skeleton* skeleton = m_AvatarConstant->m_Skeleton.Get();
    SkeletonPose* global = m_AvatarWorkspace->m_BodySkeletonPoseWs;
    math::float4 position;
    if (m_AvatarConstant->m_RootMotionBoneIndex != -1)
    {
        SkeletonPoseComputeGlobal(skeleton, m_AvatarOutput->m_SkeletonPose, global, m_AvatarConstant->m_RootMotionBoneIndex, 0);
        position = global->m_X[m_AvatarConstant->m_RootMotionBoneIndex].t;
    }
    else
    {
        SkeletonPoseComputeGlobal(skeleton, m_AvatarOutput->m_SkeletonPose, global);
        position = SkeletonPoseMassCenter(*skeleton, *global, m_AvatarWorkspace->m_BodySkeletonPoseMask, 8);
    }
    const math::xform& root = m_AvatarMemory->m_AvatarX;
    return VectorOf(root.t + math::quatMulVec(root.q, position * root.s));
}

Quaternionf Animator::GetBodyRotation() const
{
    if (m_AvatarMemory == nullptr)
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    if (m_AvatarConstant->IsHuman())
        return QuaternionOf(math::normalise(m_AvatarOutput->m_HumanPose->m_RootX.q));
    math::float4 rotation(0.0F, 0.0F, 0.0F, 1.0F);
    if (m_AvatarConstant->m_RootMotionBoneIndex != -1)
    {
        using namespace gaitrix::skeleton;
        SkeletonPose* global = m_AvatarWorkspace->m_BodySkeletonPoseWs;
        SkeletonPoseComputeGlobal(m_AvatarConstant->m_Skeleton.Get(), m_AvatarOutput->m_SkeletonPose, global, m_AvatarConstant->m_RootMotionBoneIndex, 0);
        rotation = math::quatMul(global->m_X[m_AvatarConstant->m_RootMotionBoneIndex].q, math::quatConj(m_AvatarConstant->m_RootMotionBoneX.q));
    }
    return QuaternionOf(math::normalise(math::quatMul(m_AvatarMemory->m_AvatarX.q, rotation)));
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_RootX.t = Float4Of(position);
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarOutput->m_HumanPose->m_RootX.q = Float4Of(rotation);
}

Vector3f Animator::GetAvatarPosition() const
{
    return m_AvatarMemory != nullptr ? VectorOf(m_AvatarMemory->m_AvatarX.t) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Animator::SetAvatarPosition(const Vector3f& position)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_AvatarX.t = Float4Of(position);
}

Quaternionf Animator::GetAvatarRotation() const
{
    return m_AvatarMemory != nullptr ? QuaternionOf(math::normalise(m_AvatarMemory->m_AvatarX.q)) : Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
}

void Animator::SetAvatarRotation(const Quaternionf& rotation)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_AvatarX.q = Float4Of(rotation);
}

float Animator::GetPivotWeight() const { return m_AvatarMemory != nullptr ? m_AvatarMemory->m_PivotWeight : 0.0F; }
float Animator::GetFeetPivotActive() const { return m_AvatarInput != nullptr ? m_AvatarInput->m_FeetPivotActive : 0.0F; }

void Animator::SetFeetPivotActive(float weight)
{
    if (m_AvatarInput != nullptr)
        m_AvatarInput->m_FeetPivotActive = weight;
}

bool Animator::GetStabilizeFeet() const { return m_AvatarInput != nullptr && m_AvatarInput->m_StabilizeFeet; }

void Animator::SetStabilizeFeet(bool stabilize)
{
    if (m_AvatarInput != nullptr)
        m_AvatarInput->m_StabilizeFeet = stabilize;
}

float Animator::GetLeftFeetBottomHeight() const
{
    return m_AvatarConstant != nullptr && m_AvatarConstant->IsHuman() ? gaitrix::human::HumanGetFootHeight(m_AvatarConstant->m_Human.Get(), true) : 0.0F;
}

float Animator::GetRightFeetBottomHeight() const
{
    return m_AvatarConstant != nullptr && m_AvatarConstant->IsHuman() ? gaitrix::human::HumanGetFootHeight(m_AvatarConstant->m_Human.Get(), false) : 0.0F;
}

Transform* Animator::GetBoneTransform(int humanBone) const
{
    const Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_AvatarConstant == nullptr || !m_AvatarConstant->IsHuman())
        return nullptr;
    const int humanNode = HumanTrait::GetBoneId(*avatar, humanBone);
    if (humanNode == -1)
        return nullptr;
    const gaitrix::skeleton::Skeleton* humanSkeleton = m_AvatarConstant->m_Human->m_Skeleton.Get();
    const int node = gaitrix::skeleton::SkeletonFindNode(m_AvatarConstant->m_Skeleton.Get(), humanSkeleton->m_ID[humanNode]);
    if (node == -1)
        return nullptr;
    for (size_t i = 0; i < m_BoundNodes.size(); ++i)
        if (m_BoundNodes[i] == node)
            return GetBone(int(i));
    return nullptr;
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target, const MatchTargetWeightMask& mask, float startNormalizedTime,
                           float targetNormalizedTime)
{
    if (!ValidateTargetIndex(target))
        return;
    if (IsMatchingTarget() || !IsInitialize() || m_ControllerConstant->m_LayerCount == 0)
        return;
    StateInfo info;
    GetAnimatorStateInfo(0, true, info);
    const float loops = std::floor(info.normalizedTime);
    const float fraction = info.normalizedTime - loops;
    const float begin = std::max(fraction, startNormalizedTime) + loops;
    if (!info.loop && begin > targetNormalizedTime)
        return;
    float end = loops + targetNormalizedTime;
    if (begin > end)
        end += 1.0F;
    m_MatchTargetMask = mask;
    m_MatchStartTime = begin;
    m_MatchPosition = position;
    const bool zero = rotation.x == 0.0F && rotation.y == 0.0F && rotation.z == 0.0F && rotation.w == 0.0F;
    m_MatchRotation = zero ? Quaternionf(0.0F, 0.0F, 0.0F, 1.0F) : rotation;
    m_AvatarInput->m_TargetIndex = target;
    m_AvatarInput->m_TargetTime = end;
}

void Animator::InterruptMatchTarget(bool complete)
{
    if (complete)
        m_MustCompleteMatch = true;
    else
        m_MatchStartTime = -1.0F;
}

float Animator::GetMatchEndTime() const { return m_AvatarInput != nullptr ? m_AvatarInput->m_TargetTime : 1.0F; }
int Animator::GetTargetIndex() const { return m_AvatarInput != nullptr ? m_AvatarInput->m_TargetIndex : -1; }

void Animator::SetTarget(int target, float targetNormalizedTime)
{
    if (!ValidateTargetIndex(target) || m_AvatarInput == nullptr)
        return;
    if (IsMatchingTarget())
    {
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_AvatarInput->m_TargetIndex = target;
    m_AvatarInput->m_TargetTime = targetNormalizedTime;
}

Quaternionf Animator::GetTargetRotation() const
{
    const int target = GetTargetIndex();
    if (target < 2 || target > 5)
        return m_TargetRotation;
    return QuaternionOf(math::normalise(math::quatMul(Float4Of(m_TargetRotation), GoalOrientationOffset(target - 2))));
}

void SteerRootMotionOntoMatch(const math::xform& root, math::xform& step, float humanScale, const math::xform& target, const math::float4& matchPosition,
                              const math::float4& matchRotation, const math::float4& positionWeights, float rotationWeight)
{
    // Where the root will be after this step.
    const math::float4 q = math::normalise(math::quatMul(root.q, step.q));
    const math::float4 p = root.t + math::quatMulVec(root.q, step.t * humanScale * root.s);
    const math::float4 inverse = math::quatConj(q);
    const math::float4 stepRotation = step.q;

    math::float4 c = (math::quatMulVec(inverse, matchPosition - p) - target.t) * (1.0F / humanScale);
    c = math::xyz0(c * positionWeights * step.s);
    step.t = step.t + math::quatMulVec(stepRotation, c);

    math::float4 z = math::quatMul(math::normalise(math::quatMul(inverse, matchRotation)), math::quatConj(target.q));
    if (z.w < 0.0F)
        z = -z;
    const math::float4 identity = math::quatIdentity();
    const math::float4 blend = math::normalise(identity + (z - identity) * rotationWeight);
    step.q = math::normalise(math::quatMul(stepRotation, blend));
}

void Animator::TargetMatch(bool complete)
{
    if (!IsInitialize() || !IsMatchingTarget() || !m_AvatarConstant->IsHuman())
        return;
    // Layer 0's current state, read without the layer check's log: this runs on a worker.
    float time = 0.0F;
    float duration = 1.0F;
    if (m_ControllerConstant->m_LayerCount > 0)
    {
        const uint32_t machine = m_ControllerConstant->m_HumanLayerArray[0]->m_StateMachineIndex;
        const gaitrix::animation::ControllerMemory& controller = *m_AvatarMemory->m_ControllerMemory;
        const gaitrix::statemachine::StateMachineMemory* memory = machine < controller.m_StateMachineCount ? controller.m_StateMachineMemory[machine].Get() : nullptr;
        if (memory != nullptr && memory->m_CurrentStateIndex < memory->m_StateMemoryCount)
        {
            const gaitrix::statemachine::StateMemory& state = *memory->m_StateMemoryArray[memory->m_CurrentStateIndex];
            time = state.m_PreviousTime;
            duration = state.m_Duration;
        }
    }
    if (time < m_MatchStartTime)
        return;
    const float remaining = std::max(m_AvatarInput->m_TargetTime - time, 0.0F);
    const float share = remaining != 0.0F ? m_AvatarInput->m_DeltaTime / duration / remaining : 1.0F;
    const int target = m_AvatarInput->m_TargetIndex;
    math::xform targetX = m_AvatarOutput->m_TargetX;
    float weight = std::min(std::max(share, 0.0F), 1.0F);
    if (complete)
    {
        weight = 1.0F;
        if (target == 1)
            targetX = m_AvatarOutput->m_HumanPose->m_RootX;
        else if (target >= 2 && target <= 5)
            targetX = m_AvatarOutput->m_HumanPose->m_GoalArray[target - 2].m_X;
        else
            targetX = math::xform();
    }
    if (target >= 2 && target <= 5)
        targetX.q = math::normalise(math::quatMul(targetX.q, GoalOrientationOffset(target - 2)));
    const Vector3f& weights = m_MatchTargetMask.positionXYZWeight;
    SteerRootMotionOntoMatch(m_AvatarMemory->m_AvatarX, m_AvatarOutput->m_DX, m_AvatarConstant->m_Human->m_Scale, targetX, Float4Of(m_MatchPosition),
                             Float4Of(m_MatchRotation), math::float4(weights.x, weights.y, weights.z, 0.0F) * weight, m_MatchTargetMask.rotationWeight * weight);
    if (weight >= 1.0F)
        m_MatchStartTime = -1.0F;
}

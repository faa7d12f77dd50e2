#include "Runtime/gaitrix/animation/AvatarEvaluation.h"

#include <cmath>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/LayerPose.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/FullBodyIK.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/Retarget.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace gaitrix
{
namespace animation
{
// File-local helpers under a name of their own: the library compiles its sources in batches.
namespace avatarpasses
{
    enum : uint32_t
    {
        kComponentBits = 0x7FFu,
        kWrittenBits = 0x7F7000u,
        kAnimatedBits = 0x7FF000u,
        kDirtyBits = 0xF7000u
    };

    uint32_t AvatarNodeCount(const AvatarConstant& avatar) { return avatar.m_Skeleton.IsNull() ? 0 : avatar.m_Skeleton->m_Count; }

    // L merged into O by weight w, overriding.
    void OverrideMerge(math::xform& o, const math::xform& l, float w)
    {
        o.t = o.t + (l.t - o.t) * w;
        const math::float4 q = math::dot(o.q, l.q) < 0.0F ? -l.q : l.q;
        o.q = math::normalise(o.q + (q - o.q) * w);
        o.s = math::copySign(math::powAbs(o.s, 1.0F - w) * math::powAbs(l.s, w), w > 0.5F ? l.s : o.s);
    }

    // L applied on top of O by weight w.
    void AdditiveMerge(math::xform& o, const math::xform& l, float w)
    {
        o.t = o.t + math::quatMulVec(o.q, l.t * w * o.s);
        o.q = math::normalise(math::quatMul(o.q, math::normalise(math::float4(w * l.q.x, w * l.q.y, w * l.q.z, l.q.w))));
        o.s = o.s * math::copySign(math::powAbs(l.s, w), l.s);
    }

    math::float4 RotationVector(const math::float4& r)
    {
        const float w = r.w == 0.0F ? 1e-6F : r.w;
        return math::float4(2.0F * std::atan(r.x / w), 2.0F * std::atan(r.y / w), 2.0F * std::atan(r.z / w), 0.0F);
    }

    bool IsHumanWithController(const AvatarConstant& avatar, const ControllerConstant* controller) { return controller != nullptr && avatar.IsHuman(); }
}

void EvaluateAvatarSM(const AvatarConstant&, const AvatarInput& input, AvatarOutput&, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller)
{
    if (controller == nullptr)
        return;
    workspace.m_IKOnFeet = false;
    if (controller->m_StateMachineCount == 0)
        return;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    for (uint32_t s = 0; s < controller->m_StateMachineCount; ++s)
    {
        float* timing = controllerWorkspace.m_MotionSetTimingWeightArray;
        for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
        {
            const HumanLayerConstant& layer = *controller->m_HumanLayerArray[l];
            const uint32_t set = layer.m_StateMachineMotionSetIndex;
            if (layer.m_StateMachineIndex != s || set >= controllerWorkspace.m_MotionSetTimingWeightCount)
                continue;
            timing[set] = set == 0 ? 1.0F : (layer.m_SyncedLayerAffectsTiming ? controllerMemory.m_LayerWeights[l] : 0.0F);
        }
        statemachine::StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = controllerMemory.m_Values.Get();
        machineInput.m_MotionSetTimingWeightArray = timing;
        machineInput.m_ForceStateTime = s == 0 && input.m_ForceStateTime;
        machineInput.m_StateTime = s == 0 ? input.m_StateTime : 0.0F;
        statemachine::StateMachineWorkspace& machineWorkspace = *controllerWorkspace.m_StateMachineWorkspace[s];
        machineWorkspace.m_ValuesConstant = controller->m_Values.Get();
        statemachine::StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[s];
        statemachine::EvaluateStateMachine(*controller->m_StateMachineArray[s], machineInput, machineOutput, *controllerMemory.m_StateMachineMemory[s], machineWorkspace);
        if (machineOutput.m_CurrentBlendNode.m_IKOnFeet || machineOutput.m_NextBlendNode.m_IKOnFeet)
            workspace.m_IKOnFeet = true;
    }
}

void EvaluateAvatarFK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller, const AnimationSet& animationSet, const AnimationSetMemory& animationSetMemory)
{
    using namespace avatarpasses;
    output.m_DX = math::xformIdentity();
    output.m_TargetX = math::xformIdentity();
    output.m_GravityWeight = 0.0F;
    workspace.m_LeftFootSpeedT = workspace.m_LeftFootSpeedQ = workspace.m_RightFootSpeedT = workspace.m_RightFootSpeedQ = 0.0F;
    uint32_t* flags = workspace.m_BodySkeletonPoseMask;
    const uint32_t nodes = AvatarNodeCount(avatar);
    for (uint32_t j = 0; j < nodes; ++j)
        flags[j] = (flags[j] & ~kWrittenBits) | skeleton::kNodeDrivenBitA;
    if (controller == nullptr)
        return;

    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    if (!controller->m_Values.IsNull() && !controller->m_DefaultValues.IsNull() && !controllerMemory.m_IsAdditionalArray.IsNull())
        SetControlledParametersToDefault(*controllerMemory.m_Values, *controller->m_Values, *controller->m_DefaultValues, controllerMemory.m_IsAdditionalArray.Get());
    if (controllerMemory.m_StateMachineCount == 0 || controller->m_LayerCount == 0)
        return;

    const bool isHuman = avatar.IsHuman();
    const human::Human* human = isHuman ? avatar.m_Human.Get() : nullptr;
    const bool* controlled = controllerMemory.m_IsAdditionalArray.IsNull() ? nullptr : controllerMemory.m_IsAdditionalArray.Get();
    math::xform leftFoot;
    math::xform rightFoot;
    human::HumanPose layerPose;

    for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
    {
        const HumanLayerConstant& layer = *controller->m_HumanLayerArray[l];
        const skeleton::SkeletonMask* mask = controllerMemory.m_LayerSkeletonMask[l].IsNull() ? nullptr : controllerMemory.m_LayerSkeletonMask[l].Get();
        if (mask != nullptr)
        {
            for (uint32_t k = 0; k < mask->m_Count; ++k)
            {
                const skeleton::SkeletonMaskElement& element = mask->m_Data[k];
                if (element.m_Index >= nodes)
                    continue;
                if (element.m_Weight > 0.0F)
                    flags[element.m_Index] |= skeleton::kNodeDrivenBitA;
                else
                    flags[element.m_Index] &= ~skeleton::kNodeDrivenBitA;
            }
        }
        else
            for (uint32_t j = 0; j < nodes; ++j)
                flags[j] |= skeleton::kNodeDrivenBitA;

        layerPose = human::HumanPose();
        BlendingState<false> result;
        result.m_Pose = &layerPose;
        result.m_SkeletonPose = workspace.m_BodySkeletonPoseWs;
        const statemachine::StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[layer.m_StateMachineIndex];
        const float w = controllerMemory.m_LayerWeights[l] * machineMemory.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];

        for (uint32_t j = 0; j < nodes; ++j)
            flags[j] &= ~skeleton::kNodeDrivenBitB;
        EvaluateLayerPose(l, avatar, input, result, memory, workspace, *controller, animationSet, animationSetMemory);

        if (l == 0)
        {
            skeleton::SkeletonPoseCopy(result.m_SkeletonPose.Get(), output.m_SkeletonPose, flags);
            ValueArraySet(controller->m_Values.Get(), controllerMemory.m_Values.Get(), controllerWorkspace.m_LayerValues, 1.0F, controllerWorkspace.m_LayerValueWeights,
                controlled);
            output.m_DX = result.m_DX;
            output.m_GravityWeight = result.m_GravityWeight;
            if (isHuman)
            {
                human::HumanPoseCopy(*output.m_HumanPoseBase, layerPose, layer.m_BodyMask);
                human::HumanPoseCopy(*output.m_HumanPose, layerPose, layer.m_BodyMask);
                output.m_TargetX = result.m_TargetX;
                if (layer.m_BodyMask.test(uint32_t(human::kMaskGoalStartIndex) + uint32_t(human::kLeftFootGoal)))
                    leftFoot = result.m_PrevLeftFootX;
                if (layer.m_BodyMask.test(uint32_t(human::kMaskGoalStartIndex) + uint32_t(human::kRightFootGoal)))
                    rightFoot = result.m_PrevRightFootX;
            }
            continue;
        }
        if (!(w > 0.0F))
            continue;

        ValueArrayAdd(controller->m_Values.Get(), controllerMemory.m_Values.Get(), controllerWorkspace.m_LayerValues, w, controllerWorkspace.m_LayerValueWeights, controlled);
        human::HumanPoseMask bodyMask = layer.m_BodyMask;
        if (human != nullptr)
        {
            bodyMask.set(human::kMaskLeftHand, bodyMask.test(human::kMaskLeftHand) && human->m_HasLeftHand);
            bodyMask.set(human::kMaskRightHand, bodyMask.test(human::kMaskRightHand) && human->m_HasRightHand);
        }
        const bool additive = layer.m_LayerBlendingMode != kLayerBlendingModeOverride;
        if (additive)
            skeleton::SkeletonPoseAddAdditiveLayer(*output.m_SkeletonPose, *result.m_SkeletonPose, math::float1(w), flags);
        else
            skeleton::SkeletonPoseAddOverrideLayer(*output.m_SkeletonPose, *result.m_SkeletonPose, math::float1(w), flags);

        bool movesRoot = false;
        bool movesFeet = false;
        if (isHuman)
        {
            if (additive)
                human::HumanPoseAddAdditiveLayer(*output.m_HumanPose, layerPose, w, bodyMask);
            else
                human::HumanPoseAddOverrideLayer(*output.m_HumanPose, layerPose, w, bodyMask);
            movesRoot = bodyMask.test(human::kMaskRootIndex);
            movesFeet = human::MaskHasLegs(bodyMask);
            if (movesRoot)
            {
                if (additive)
                    human::HumanPoseAddAdditiveLayer(*output.m_HumanPoseBase, layerPose, w, bodyMask);
                else
                    human::HumanPoseAddOverrideLayer(*output.m_HumanPoseBase, layerPose, w, bodyMask);
            }
        }
        else if (avatar.m_RootMotionBoneIndex != -1)
        {
            const uint32_t f = flags[avatar.m_RootMotionBoneIndex];
            movesRoot = (f & kComponentBits) != 0 && (f & skeleton::kNodeDrivenBitA) != 0;
        }
        if (movesRoot)
        {
            if (additive)
            {
                AdditiveMerge(output.m_DX, result.m_DX, w);
                output.m_GravityWeight += w * result.m_GravityWeight;
            }
            else
            {
                OverrideMerge(output.m_DX, result.m_DX, w);
                output.m_GravityWeight += (result.m_GravityWeight - output.m_GravityWeight) * w;
            }
        }
        if (movesFeet)
        {
            if (additive)
            {
                AdditiveMerge(leftFoot, result.m_PrevLeftFootX, w);
                AdditiveMerge(rightFoot, result.m_PrevRightFootX, w);
            }
            else
            {
                OverrideMerge(leftFoot, result.m_PrevLeftFootX, w);
                OverrideMerge(rightFoot, result.m_PrevRightFootX, w);
            }
        }
    }

    if (!isHuman)
        return;
    if (!memory.m_FirstEval)
    {
        const math::float4 p = leftFoot.t + (rightFoot.t - leftFoot.t) * memory.m_PivotWeight;
        math::float4 d = memory.m_Pivot - p;
        d.y = 0.0F;
        output.m_DX.t += math::quatMulVec(output.m_DX.q, output.m_DX.s * (d * input.m_FeetPivotActive));
    }
    float pivotWeight = (workspace.m_LeftFootSpeedT + 0.25F) / (workspace.m_LeftFootSpeedT + workspace.m_RightFootSpeedT + 0.5F);
    memory.m_PivotWeight = pivotWeight < 0.0F ? 0.0F : (pivotWeight > 1.0F ? 1.0F : pivotWeight);
    const math::float4 left = output.m_HumanPose->m_GoalArray[human::kLeftFootGoal].m_X.t;
    const math::float4 right = output.m_HumanPose->m_GoalArray[human::kRightFootGoal].m_X.t;
    memory.m_Pivot = left + (right - left) * memory.m_PivotWeight;
    math::xform dx = output.m_DX;
    dx.t = dx.t * human->m_Scale;
    workspace.m_PredictedAvatarX = math::xformMul(memory.m_AvatarX, dx);
}

void EvaluateAvatarX(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace)
{
    using namespace avatarpasses;
    if (avatar.IsHuman() || avatar.m_RootMotionBoneIndex != -1)
    {
        math::xform dx = output.m_DX;
        if (avatar.IsHuman())
            dx.t = dx.t * avatar.m_Human->m_Scale;
        memory.m_AvatarX = math::xformMul(memory.m_AvatarX, dx);
        return;
    }
    if (AvatarNodeCount(avatar) == 0)
        return;
    if ((workspace.m_BodySkeletonPoseMask[0] & kAnimatedBits) != 0)
        memory.m_AvatarX = output.m_SkeletonPose->m_X[0];
    else if (memory.m_FirstEval)
        memory.m_AvatarX = avatar.m_SkeletonPose->m_X[0];
}

void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller)
{
    using namespace avatarpasses;
    if (!IsHumanWithController(avatar, controller))
        return;
    const math::xform avatarX = memory.m_AvatarX;
    human::HumanPose musclePose;
    const human::HumanPose* muscles = nullptr;
    if (input.m_LayersAffectMassCenter)
        human::HumanPoseCopy(*output.m_HumanPoseBase, *output.m_HumanPose);
    else if (controller->m_LayerCount > 1)
    {
        human::HumanPoseCopy(musclePose, *output.m_HumanPose);
        muscles = &musclePose;
    }
    human::RetargetTo(avatar.m_Human.Get(), output.m_HumanPoseBase, muscles, avatarX, output.m_HumanPose, workspace.m_HumanSkeletonPoseWs, workspace.m_HumanSkeletonPoseWsA);
    if (workspace.m_IKOnFeet)
    {
        SetIKOnFeet(true, avatar, input, memory, workspace, output);
        SetIKOnFeet(false, avatar, input, memory, workspace, output);
    }
    skeleton::SkeletonPoseCopy(output.m_SkeletonPose, workspace.m_BodySkeletonPoseWs);
}

void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace, AvatarOutput& output)
{
    using namespace avatarpasses;
    const human::Human& human = *avatar.m_Human;
    const float dt = input.m_DeltaTime;
    const math::float4 conjAvatar = math::quatConj(memory.m_AvatarX.q);
    const float rootSpeedT = math::length(math::quatMulVec(conjAvatar, workspace.m_PredictedAvatarX.t - memory.m_AvatarX.t)) / dt;
    const float rootSpeedQ = math::length(RotationVector(math::normalise(math::quatMul(conjAvatar, workspace.m_PredictedAvatarX.q)))) / dt;

    human::HumanGoal& goal = output.m_HumanPose->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
    goal.m_WeightT = 1.0F;
    goal.m_WeightR = 1.0F;

    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        math::xform& P = left ? memory.m_LeftFootX : memory.m_RightFootX;
        float allowedT = (left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT) + rootSpeedT;
        allowedT = allowedT > 0.1F ? (allowedT > 1.0F ? allowedT * 2.0F : allowedT) : 0.0F;
        float allowedQ = (left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ) + rootSpeedQ;
        allowedQ = allowedQ > 0.17453292F ? (allowedQ > 1.7453293F ? allowedQ * 2.0F : allowedQ) : 0.0F;

        const math::float4 conjP = math::quatConj(P.q);
        math::float4 D = math::quatMulVec(conjP, goal.m_X.t - P.t);
        const float distance = math::length(D);
        if (distance > 0.0F && distance / dt > allowedT)
            D = D * (allowedT / (distance / dt));
        math::float4 R = math::normalise(math::quatMul(conjP, goal.m_X.q));
        math::float4 v = RotationVector(R);
        const float angle = math::length(v);
        if (angle > 0.0F && angle / dt > allowedQ)
        {
            v = v * (allowedQ / (angle / dt));
            const math::float4 h = math::halfTan(v);
            R = math::normalise(math::float4(h.x, h.y, h.z, 1.0F));
        }
        const math::xform foot(P.t + math::quatMulVec(P.q, D * P.s), math::normalise(math::quatMul(P.q, R)), P.s);
        P = foot;
        goal.m_X = foot;
    }

    math::float4 spacing = math::quatMulVec(goal.m_X.q, math::float4(0.0F, 0.0F, (left ? -1.0F : 1.0F) * human.m_Scale * human.m_FeetSpacing, 0.0F));
    spacing.y = 0.0F;
    goal.m_X.t += spacing;
}

void EvaluateAvatarIK(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller)
{
    using namespace avatarpasses;
    if (!IsHumanWithController(avatar, controller))
        return;
    human::HumanPose& pose = *output.m_HumanPose;
    bool needed = pose.m_LookAtWeight.x > 0.0F || pose.m_LookAtWeight.y > 0.0F || pose.m_LookAtWeight.z > 0.0F || pose.m_LookAtWeight.w > 0.0F;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0.0F || goal.m_WeightR > 0.0F;
    workspace.m_HumanSkeletonPoseWs->m_X[0] = pose.m_RootX;
    if (needed)
    {
        skeleton::SkeletonPoseComputeGlobal(avatar.m_Human->m_Skeleton.Get(), workspace.m_HumanSkeletonPoseWs, workspace.m_HumanSkeletonPoseWsA);
        human::FullBodySolve(avatar.m_Human.Get(), &pose, workspace.m_HumanSkeletonPoseWs, workspace.m_HumanSkeletonPoseWsA, workspace.m_HumanSkeletonPoseWsB);
    }
    memory.m_LeftFootX = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    memory.m_RightFootX = pose.m_GoalArray[human::kRightFootGoal].m_X;
    pose.m_LookAtWeight = math::float4(0.0F, 0.0F, 0.0F, 0.0F);
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0.0F;
}

void EvaluateAvatarEnd(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant*)
{
    using namespace avatarpasses;
    if (!avatar.IsHuman())
        return;
    const human::Human* human = avatar.m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const skeleton::Skeleton* body = avatar.m_Skeleton.Get();
    skeleton::SkeletonPose* humanPose = workspace.m_HumanSkeletonPoseWsA;
    skeleton::SkeletonPose* out = output.m_SkeletonPose;

    skeleton::SkeletonPoseCopy(workspace.m_HumanSkeletonPoseWs, humanPose);
    human::TwistSolve(human, humanPose, workspace.m_HumanSkeletonPoseWsB);
    skeleton::SkeletonPoseCopy(workspace.m_BodySkeletonPoseWs, out);
    out->m_X[0] = math::xformMul(memory.m_AvatarX, out->m_X[0]);

    const int32_t* index = avatar.m_HumanSkeletonIndexArray.Get();
    const int32_t a = index[0];
    const int32_t b = avatar.m_HumanSkeletonIndexCount > 1 ? index[1] : a;
    skeleton::SkeletonPoseComputeGlobal(body, out, out, a, 0);
    if (humanSkeleton->m_Count > 1)
        skeleton::SkeletonPoseComputeGlobal(humanSkeleton, humanPose, humanPose, 1, 0);
    humanPose->m_X[0] = out->m_X[a];
    skeleton::SkeletonPoseComputeLocal(body, out, out, a, 0);
    if (humanSkeleton->m_Count > 1)
        skeleton::SkeletonPoseComputeLocal(humanSkeleton, humanPose, humanPose, 1, 1);
    humanPose->m_X[0] = out->m_X[a];

    skeleton::SkeletonPoseCopy(humanPose, out, avatar.m_HumanSkeletonIndexCount, index);
    uint32_t* flags = workspace.m_BodySkeletonPoseMask;
    skeleton::SkeletonPoseSetDirty(body, flags, b, 0, kDirtyBits);
    for (uint32_t i = 2; i < avatar.m_HumanSkeletonIndexCount; ++i)
        flags[index[i]] |= kDirtyBits;
}
}
}

#include "Runtime/gaitrix/animation/LayerPose.h"

#include <emmintrin.h>

#include <cmath>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluation.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace gaitrix
{
namespace animation
{
// File-local helpers under a name of their own: the library compiles its sources in batches.
namespace layerpose
{
    enum : uint32_t
    {
        kTranslationBits = 0x7u,
        kRotationBits = 0xF0u,
        kScaleBits = 0x700u,
        kComponentBits = kTranslationBits | kRotationBits | kScaleBits
    };

    float& Component(math::xform& x, int32_t component)
    {
        math::float4& v = component < 4 ? x.t : (component < 8 ? x.q : x.s);
        switch (component & 3)
        {
            case 0: return v.x;
            case 1: return v.y;
            case 2: return v.z;
            default: return v.w;
        }
    }

    // Lanes i of the mask whose bit i of the low four bits is set.
    __m128 LaneMask(uint32_t bits)
    {
        return _mm_castsi128_ps(_mm_setr_epi32(-int32_t(bits & 1u), -int32_t((bits >> 1) & 1u), -int32_t((bits >> 2) & 1u), -int32_t((bits >> 3) & 1u)));
    }

    // The components whose flag bit is clear take the default's (w of translation and scale always).
    void FillFromDefault(math::xform& x, const math::xform& d, uint32_t flags)
    {
        if ((flags & kComponentBits) == 0)
        {
            x = d;
            x.q = math::normalise(x.q);
            return;
        }
        x.t = math::select(x.t, d.t, LaneMask(flags & 0x7u));
        x.q = math::normalise(math::select(x.q, d.q, LaneMask((flags >> 4) & 0xFu)));
        x.s = math::select(x.s, d.s, LaneMask((flags >> 8) & 0x7u));
    }

    // The root motion bone r placed relative to the motion frame on the root instead of the root itself.
    void MoveRootMotionBone(const skeleton::Skeleton* s, skeleton::SkeletonPose& pose, skeleton::SkeletonPose& scratch, int32_t r, const math::xform& frame)
    {
        skeleton::SkeletonPoseComputeGlobal(s, &pose, &scratch, r, 0);
        pose.m_X[0] = frame;
        skeleton::SkeletonPoseComputeGlobal(s, &pose, &scratch, r - 1, 0);
        skeleton::SkeletonPoseComputeLocal(s, &scratch, &pose, r, r);
        pose.m_X[0] = math::xformIdentity();
    }

    // Σ wᵢ tᵢ; rotations summed in one hemisphere with the missing weight on identity; scales geometric.
    math::xform BlendXforms(const math::xform* x, const float* w, uint32_t n)
    {
        math::xform out(math::float4(0.0F, 0.0F, 0.0F, 0.0F), math::float4(0.0F, 0.0F, 0.0F, 0.0F), math::float4(1.0F, 1.0F, 1.0F, 1.0F));
        float sum = 0.0F;
        for (uint32_t i = 0; i < n; ++i)
        {
            out.t += x[i].t * w[i];
            const math::float4 q = x[i].q * w[i];
            out.q += math::dot(out.q, q) < 0.0F ? -q : q;
            out.s = math::copySign(math::powAbs(x[i].s, w[i]), x[i].s) * out.s;
            sum += w[i];
        }
        const float rest = 1.0F - sum;
        out.q = math::normalise(out.q + math::float4(0.0F, 0.0F, 0.0F, rest < 0.0F ? 0.0F : (rest > 1.0F ? 1.0F : rest)));
        return out;
    }

    // The length of a rotation's rotation vector (2 atan of each axis component over w).
    float RotationVectorLength(const math::float4& r)
    {
        const float w = r.w == 0.0F ? 1e-6F : r.w;
        const math::float4 v(2.0F * std::atan(r.x / w), 2.0F * std::atan(r.y / w), 2.0F * std::atan(r.z / w), 0.0F);
        return math::length(v);
    }

    void RaiseFootSpeed(const math::xform& dx, const math::xform& goal, const math::xform& previous, float deltaTime, float& speedT, float& speedQ)
    {
        const math::float4 t = dx.t + math::quatMulVec(dx.q, dx.s * goal.t);
        const math::float4 q = math::normalise(math::quatMul(dx.q, goal.q));
        const float linear = math::length(t - previous.t) / deltaTime;
        const float angular = RotationVectorLength(math::normalise(math::quatMul(math::quatConj(previous.q), q))) / deltaTime;
        speedT = linear > speedT ? linear : speedT;
        speedQ = angular > speedQ ? angular : speedQ;
    }

    struct LayerReader
    {
        uint32_t layer;
        uint32_t motionSet;
        const AvatarConstant& avatar;
        AvatarWorkspace& workspace;
        ControllerWorkspace& controllerWorkspace;
        const AnimationSet& set;
        const AnimationSetMemory& setMemory;
        BlendingState<true>& entries;
        ClipMuscleInput clipInput;
        bool isHuman;
        bool hasRootMotion;
        bool additive;
        uint32_t n = 0;

        void ReadNode(const statemachine::BlendNode& node, float sideWeight)
        {
            if (node.m_BlendNodeLayer == nullptr)
                return;
            const statemachine::BlendNodeLayer& motions = node.m_BlendNodeLayer[motionSet];
            for (uint32_t k = 0; k < motions.m_OutputCount; ++k)
                ReadMotion(node, motions, k, sideWeight);
        }

        void ReadMotion(const statemachine::BlendNode& node, const statemachine::BlendNodeLayer& motions, uint32_t k, float sideWeight)
        {
            const uint32_t motion = motions.m_OutputIndexArray[k];
            const ClipMuscleConstant* clip = set.m_ClipConstant[layer][motion].m_Clip;
            if (clip == nullptr || n >= entries.m_Size)
                return;
            ClipMuscleOutput& output = *controllerWorkspace.m_ClipMuscleOutputArray[layer][motion];
            ClipMuscleMemory& memory = *setMemory.m_ClipMemory[layer][motion];
            clipInput.m_Time = node.m_CurrentTime;
            clipInput.m_PreviousTime = node.m_PreviousTime;
            clipInput.m_Reverse = motions.m_ReverseArray[k];
            clipInput.m_Mirror = motions.m_MirrorArray[k];
            clipInput.m_CycleOffset = motions.m_CycleOffsetArray[k];
            if (isHuman)
                EvaluateClipMuscle(*clip, clipInput, output, memory);
            else
            {
                EvaluateClipRootMotionDeltaX(*clip, clipInput, output, memory);
                EvaluateClipGeneric(*clip, clipInput, output, memory);
            }

            uint32_t* flags = workspace.m_BodySkeletonPoseMask;
            for (uint32_t j = 0; j < avatar.m_Skeleton->m_Count; ++j)
                flags[j] &= ~kComponentBits;
            skeleton::SkeletonPose& pose = *entries.m_SkeletonPose[n];
            SkeletonPoseFromClip(avatar, pose, *workspace.m_BodySkeletonPoseWs, flags, *workspace.m_BodySkeletonPoseWsA, *workspace.m_BodySkeletonPoseWsB,
                *avatar.m_SkeletonPose, *clip, output, memory);
            entries.m_BlendFactor[n] = sideWeight * motions.m_OutputBlendArray[k];

            const ValueArrayConstant* binding = clip->m_Clip->m_Binding.Get();
            ValueArray* values = output.m_Output->m_Values;
            entries.m_AdditionalValueConstant[n] = binding;
            entries.m_AdditionalValue[n] = values;
            entries.m_AdditionalValueCount[n] = clip->m_AdditionalCurveIndexCount;
            entries.m_AdditionalValueIndexArray[n] = clip->m_AdditionalCurveIndexArray.IsNull() ? nullptr : const_cast<int32_t*>(clip->m_AdditionalCurveIndexArray.Get());
            if (additive && memory.m_SkeletonPose != nullptr)
                skeleton::SkeletonPoseSub(pose, pose, *memory.m_SkeletonPose);
            entries.m_DX[n] = output.m_MotionX;

            const int32_t gravity = FindValueIndex(binding, CRCKey(eGravityWeight));
            if (gravity >= 0)
                entries.m_GravityWeight[n] = values->m_FloatValues[binding->m_ValueArray[gravity].m_Index];
            else
                entries.m_GravityWeight[n] = hasRootMotion && clip->m_LoopBlendPositionY ? 1.0F : 0.0F;

            if (isHuman)
            {
                entries.m_Pose[n] = &output.m_HumanPose;
                if (additive && memory.m_HumanPose != nullptr)
                    human::HumanPoseSub(output.m_HumanPose, output.m_HumanPose, *memory.m_HumanPose);
                entries.m_TargetX[n] = output.m_TargetX;
                entries.m_PrevLeftFootX[n] = output.m_PrevLeftFootX;
                entries.m_PrevRightFootX[n] = output.m_PrevRightFootX;
            }
            ++n;
        }
    };
}

void SkeletonPoseFromClip(const AvatarConstant& avatar, skeleton::SkeletonPose& pose, skeleton::SkeletonPose& globalScratch, uint32_t* flags,
    skeleton::SkeletonPose& loopStart, skeleton::SkeletonPose& loopStop, const skeleton::SkeletonPose& defaultPose, const ClipMuscleConstant& clip,
    const ClipMuscleOutput& output, const ClipMuscleMemory& clipMemory)
{
    using namespace layerpose;
    const skeleton::Skeleton* s = avatar.m_Skeleton.Get();
    const Clip& data = *clip.m_Clip;
    const float* values = output.m_Output->m_Values->m_FloatValues.Get();
    const bool loopBlend = clip.m_LoopBlend;
    const int32_t (*binding)[2] = clipMemory.m_ClipMemory != nullptr ? clipMemory.m_ClipMemory->m_SkeletonBinding : nullptr;
    if (binding != nullptr)
    {
        const uint32_t curves = GetClipCurveCount(data);
        for (uint32_t i = 0; i < curves; ++i)
        {
            const int32_t node = binding[i][0];
            const int32_t component = binding[i][1];
            if (node < 0)
                continue;
            flags[node] |= (1u << component) | (1u << (component + 12)) | skeleton::kNodeDrivenBitB;
            Component(pose.m_X[node], component) = values[i];
            if (loopBlend && i < clip.m_ValueArrayDeltaCount)
            {
                Component(loopStart.m_X[node], component) = clip.m_ValueArrayDelta[i].m_Start;
                Component(loopStop.m_X[node], component) = clip.m_ValueArrayDelta[i].m_Stop;
            }
        }
    }

    const int32_t r = avatar.m_RootMotionBoneIndex;
    for (uint32_t j = 0; j < pose.m_Count; ++j)
    {
        if (int32_t(j) < r)
            flags[j] &= ~kComponentBits;
        const math::xform& d = defaultPose.m_X[j];
        FillFromDefault(pose.m_X[j], d, flags[j]);
        if (loopBlend)
        {
            FillFromDefault(loopStart.m_X[j], d, flags[j]);
            FillFromDefault(loopStop.m_X[j], d, flags[j]);
        }
    }

    if (r > 0)
    {
        MoveRootMotionBone(s, pose, globalScratch, r, output.m_MotionCurrentX);
        MoveRootMotionBone(s, loopStart, globalScratch, r, output.m_MotionStartX);
        MoveRootMotionBone(s, loopStop, globalScratch, r, output.m_MotionStopX);
    }

    if (loopBlend && pose.m_Count > 0)
    {
        const float u = output.m_NormalizedTime;
        for (uint32_t j = 0; j < pose.m_Count; ++j)
        {
            math::xform& x = pose.m_X[j];
            const math::xform& a = loopStart.m_X[j];
            const math::xform& b = loopStop.m_X[j];
            if (flags[j] & kTranslationBits)
                x.t += (a.t - b.t) * u;
            if (flags[j] & kRotationBits)
            {
                const math::float4 d = math::quatMul(math::quatConj(b.q), a.q);
                x.q = math::quatMul(x.q, math::normalise(math::float4(d.x * u, d.y * u, d.z * u, d.w)));
            }
            if (flags[j] & kScaleBits)
            {
                const math::float4 ratio = a.s / b.s;
                x.s = x.s * math::copySign(math::powAbs(ratio, u), ratio);
            }
        }
    }
}

void EvaluateLayerPose(uint32_t layerIndex, const AvatarConstant& avatar, const AvatarInput& input, BlendingState<false>& result, AvatarMemory& memory,
    AvatarWorkspace& workspace, const ControllerConstant& controller, const AnimationSet& animationSet, const AnimationSetMemory& animationSetMemory)
{
    using namespace layerpose;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    const HumanLayerConstant& layer = *controller.m_HumanLayerArray[layerIndex];
    const uint32_t machine = layer.m_StateMachineIndex;
    const statemachine::StateMachineConstant& stateMachine = *controller.m_StateMachineArray[machine];
    const statemachine::StateMachineMemory& stateMachineMemory = *controllerMemory.m_StateMachineMemory[machine];
    const statemachine::StateMachineOutput& stateMachineOutput = *controllerWorkspace.m_StateMachineOutput[machine];
    BlendingState<true>& entries = *controllerWorkspace.m_BlendingState;
    BlendingState<false>& snapshot = controllerMemory.m_InteruptedTransitionsBlendingStateArray[layerIndex];
    const float blendFactor = stateMachineOutput.m_BlendFactor;

    LayerReader reader{ layerIndex, layer.m_StateMachineMotionSetIndex, avatar, workspace, controllerWorkspace, animationSet, animationSetMemory, entries, {}, false,
        false, layer.m_LayerBlendingMode == kLayerBlendingModeAdditive };
    reader.isHuman = avatar.IsHuman();
    reader.hasRootMotion = reader.isHuman || avatar.m_RootMotionBoneIndex != -1;
    reader.clipInput.m_TargetIndex = input.m_TargetIndex < 0 ? 0 : (input.m_TargetIndex > 5 ? 5 : input.m_TargetIndex);
    reader.clipInput.m_TargetTime = input.m_TargetTime;
    const bool isHuman = reader.isHuman;

    if (stateMachineMemory.m_InInterruptedTransition && entries.m_Size > 0)
    {
        entries.m_BlendFactor[0] = 1.0F - blendFactor;
        skeleton::SkeletonPoseCopy(snapshot.m_SkeletonPose.Get(), entries.m_SkeletonPose[0]);
        entries.m_AdditionalValueConstant[0] = controller.m_Values.Get();
        entries.m_AdditionalValue[0] = snapshot.m_AdditionalValue.Get();
        entries.m_AdditionalValueCount[0] = snapshot.m_AdditionalValueCount;
        entries.m_AdditionalValueIndexArray[0] = snapshot.m_AdditionalValueIndexArray.Get();
        const uint32_t words = snapshot.m_SkeletonPoseMaskCount < entries.m_SkeletonPoseMaskCount[0] ? snapshot.m_SkeletonPoseMaskCount : entries.m_SkeletonPoseMaskCount[0];
        for (uint32_t w = 0; w < words; ++w)
            entries.m_SkeletonPoseMask[0][w] = snapshot.m_SkeletonPoseMask[w];
        entries.m_DX[0] = math::xformIdentity();
        entries.m_GravityWeight[0] = snapshot.m_GravityWeight;
        if (isHuman)
        {
            entries.m_Pose[0] = snapshot.m_Pose.Get();
            entries.m_TargetX[0] = snapshot.m_TargetX;
            entries.m_PrevLeftFootX[0] = snapshot.m_PrevLeftFootX;
            entries.m_PrevRightFootX[0] = snapshot.m_PrevRightFootX;
        }
        reader.n = 1;
    }
    else
        reader.ReadNode(stateMachineOutput.m_CurrentBlendNode, 1.0F - blendFactor);

    const uint32_t sourceCount = reader.n;
    if (isHuman && sourceCount >= 2)
        result.m_TargetX = BlendXforms(entries.m_TargetX, entries.m_BlendFactor, sourceCount);
    else if (isHuman && sourceCount == 1)
        result.m_TargetX = entries.m_TargetX[0];

    reader.ReadNode(stateMachineOutput.m_NextBlendNode, blendFactor);
    const uint32_t n = reader.n;

    result.m_GravityWeight = 0.0F;
    skeleton::SkeletonPose& pose = *result.m_SkeletonPose;
    if (n >= 2)
    {
        const float* weights = entries.m_BlendFactor;
        skeleton::SkeletonPoseBlend(pose, entries.m_SkeletonPose, weights, n);
        ValueArrayBlend(entries.m_AdditionalValueConstant, entries.m_AdditionalValue, weights, n, controller.m_Values.Get(), controller.m_DefaultValues.Get(),
            controllerWorkspace.m_LayerValues, controllerWorkspace.m_LayerValueWeights);
        result.m_DX = BlendXforms(entries.m_DX, weights, n);
        float sum = 0.0F, gravity = 0.0F;
        for (uint32_t i = 0; i < n; ++i)
        {
            sum += weights[i];
            gravity += weights[i] * entries.m_GravityWeight[i];
        }
        result.m_GravityWeight = sum > 0.0F ? gravity / sum : 0.0F;
        if (isHuman)
        {
            human::HumanPoseBlend(*result.m_Pose, entries.m_Pose, weights, n);
            result.m_PrevLeftFootX = BlendXforms(entries.m_PrevLeftFootX, weights, n);
            result.m_PrevRightFootX = BlendXforms(entries.m_PrevRightFootX, weights, n);
        }
    }
    else if (n == 1)
    {
        skeleton::SkeletonPoseCopy(entries.m_SkeletonPose[0], &pose);
        ValueArrayCopy(entries.m_AdditionalValueConstant[0], entries.m_AdditionalValue[0], entries.m_AdditionalValueIndexArray[0], int32_t(entries.m_AdditionalValueCount[0]),
            controller.m_Values.Get(), controllerWorkspace.m_LayerValues, controllerWorkspace.m_LayerValueWeights);
        result.m_DX = entries.m_DX[0];
        result.m_GravityWeight = entries.m_GravityWeight[0];
        if (isHuman)
        {
            *result.m_Pose = *entries.m_Pose[0];
            result.m_PrevLeftFootX = entries.m_PrevLeftFootX[0];
            result.m_PrevRightFootX = entries.m_PrevRightFootX[0];
        }
    }
    else
    {
        skeleton::SkeletonPoseCopy(avatar.m_SkeletonPose.Get(), &pose);
        if (isHuman)
            human::DefaultToHumanPose(*result.m_Pose);
    }

    if (isHuman && input.m_DeltaTime != 0.0F)
        for (uint32_t i = 0; i < n; ++i)
        {
            const human::HumanPose& entryPose = *entries.m_Pose[i];
            RaiseFootSpeed(entries.m_DX[i], entryPose.m_GoalArray[human::kLeftFootGoal].m_X, entries.m_PrevLeftFootX[i], input.m_DeltaTime, workspace.m_LeftFootSpeedT,
                workspace.m_LeftFootSpeedQ);
            RaiseFootSpeed(entries.m_DX[i], entryPose.m_GoalArray[human::kRightFootGoal].m_X, entries.m_PrevRightFootX[i], input.m_DeltaTime,
                workspace.m_RightFootSpeedT, workspace.m_RightFootSpeedQ);
        }

    if (stateMachineMemory.m_InTransition && !statemachine::IsCurrentTransitionAtomic(stateMachine, stateMachineMemory))
    {
        skeleton::SkeletonPoseCopy(&pose, snapshot.m_SkeletonPose.Get());
        const uint32_t words = result.m_SkeletonPoseMaskCount < snapshot.m_SkeletonPoseMaskCount ? result.m_SkeletonPoseMaskCount : snapshot.m_SkeletonPoseMaskCount;
        for (uint32_t w = 0; w < words; ++w)
            snapshot.m_SkeletonPoseMask[w] = result.m_SkeletonPoseMask[w];
        ValueArrayCopy(controllerWorkspace.m_LayerValues, snapshot.m_AdditionalValue.Get());
        const uint32_t parameters = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_Count;
        uint32_t listed = 0;
        for (uint32_t p = 0; p < parameters; ++p)
            if (controllerWorkspace.m_LayerValueWeights[p] > 0.0F)
                snapshot.m_AdditionalValueIndexArray[listed++] = int32_t(p);
        for (uint32_t p = listed; p < parameters; ++p)
            snapshot.m_AdditionalValueIndexArray[p] = -1;
        snapshot.m_AdditionalValueCount = listed;
        snapshot.m_GravityWeight = result.m_GravityWeight;
        if (isHuman)
        {
            *snapshot.m_Pose = *result.m_Pose;
            snapshot.m_TargetX = result.m_TargetX;
            snapshot.m_PrevLeftFootX = result.m_PrevLeftFootX;
            snapshot.m_PrevRightFootX = result.m_PrevRightFootX;
        }
    }
}
}
}

#pragma once
// The scene of the avatar evaluation tests and benchmarks: an avatar (the synthetic humanoid, or a generic
// chain root, Hips, Pelvis, Leg) with a two-layer controller over one state machine of two states (a
// motion set per layer; state 0 holds two transitions that never fire, one non-atomic and one atomic),
// two-frame clips written from value tables, and every instance record of one animator, made through
// the caller's allocator. Parameters: "speed", "curveParam" (curve-driven, default -1) and "go".

#include <string>
#include <utility>
#include <vector>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/AvatarEvaluation.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/LayerPose.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"

namespace avatarscene
{
using namespace gaitrix;
using namespace gaitrix::animation;
using namespace gaitrix::statemachine;

// One curve of a two-frame clip: its value at 0 s and at 1 s, and the node component it drives (-1 none).
struct EvalCurve
{
    std::string name;
    float start, stop;
    int32_t node = -1, component = -1;
};

// The constants of one scene and every instance record of one animator over them.
struct EvalScene
{
    memory::ChainedAllocator constants{ 65536 };
    memory::Allocator& allocator;
    humanoidrig::HumanoidRig* rig = nullptr;
    skeleton::Skeleton* body = nullptr;
    skeleton::SkeletonPose* defaultPose = nullptr;
    AvatarConstant* avatar = nullptr;
    ControllerConstant* controller = nullptr;
    StateMachineConstant* machine = nullptr;
    ValueArrayConstant* values = nullptr;

    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerMemory* controllerMemory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    AnimationSet* set = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    std::vector<ClipMuscleOutput*> clipOutputs;
    std::vector<ClipMuscleMemory*> clipMemories;

    // human: the synthetic humanoid; otherwise a generic chain root, Hips, Pelvis, Leg.
    // blendTree: state 0 of layer 0 blends three clips (motions 0 to 2) by "speed" at thresholds 0, 1, 2.
    EvalScene(memory::Allocator& instanceAllocator, bool human, int32_t rootMotionBone = -1, bool blendTree = false) : allocator(instanceAllocator)
    {
        human::Human* h = nullptr;
        if (human)
        {
            rig = new humanoidrig::HumanoidRig();
            body = rig->skeleton;
            defaultPose = rig->NewPose();
            skeleton::SkeletonPoseComputeLocal(body, rig->globalPose, defaultPose);
            h = rig->human;
        }
        else
        {
            body = skeleton::CreateSkeleton(4, 0, constants);
            for (int32_t i = 1; i < 4; ++i)
                body->m_Node[i].m_ParentId = i - 1;
            defaultPose = skeleton::CreateSkeletonPose(body, constants);
            defaultPose->m_X[0].t = math::float4(5.0F, 0.0F, 0.0F, 0.0F);
            defaultPose->m_X[1].t = math::float4(0.0F, 1.0F, 0.0F, 0.0F);
            defaultPose->m_X[2].t = math::float4(0.0F, 0.1F, 0.0F, 0.0F);
            defaultPose->m_X[3].t = math::float4(0.0F, -0.5F, 0.0F, 0.0F);
        }
        avatar = CreateAvatarConstant(body, defaultPose, h, constants);
        avatar->m_RootMotionBoneIndex = rootMotionBone;
        for (uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
            avatar->m_HumanSkeletonIndexArray[i] = int32_t(i);

        const uint32_t types[] = { kFloatType, kFloatType, kBoolType };
        values = CreateValueArrayConstant(types, 3, constants);
        const char* names[] = { "speed", "curveParam", "go" };
        for (uint32_t k = 0; k < 3; ++k)
            values->m_ValueArray[k].m_ID = processCRC32(names[k]);
        ValueArray* defaults = CreateValueArray(values, constants);
        defaults->m_FloatValues[1] = -1.0F;

        // Two states, a leaf per motion set each; state 0 has a non-atomic (0) and an atomic (1)
        // transition that never fire ("go" stays false).
        std::vector<StateConstant*> states;
        for (uint32_t s = 0; s < 2; ++s)
        {
            ConditionConstant* condition = CreateConditionConstant(kConditionModeIf, processCRC32("go"), 0.0F, 0.0F, constants);
            TransitionConstant* transitions[2] = { CreateTransitionConstant(&condition, 1, 1, 0.5F, 0.0F, false, 0, 0, constants),
                CreateTransitionConstant(&condition, 1, 1, 0.5F, 0.0F, true, 1, 0, constants) };
            BlendTreeConstant* trees[2] = { CreateBlendTreeConstant(0x100 + s, 1.0F, constants), CreateBlendTreeConstant(0x200 + s, 1.0F, constants) };
            if (blendTree && s == 0)
            {
                const uint32_t children[3] = { 1, 2, 3 };
                const float thresholds[3] = { 0.0F, 1.0F, 2.0F };
                BlendTreeNodeConstant* nodes[4] = { CreateBlendTreeNodeConstant(processCRC32("speed"), 3, children, thresholds, constants),
                    CreateBlendTreeNodeConstant(0x100, 1.0F, false, 0.0F, constants), CreateBlendTreeNodeConstant(0x110, 1.0F, false, 0.0F, constants),
                    CreateBlendTreeNodeConstant(0x120, 1.0F, false, 0.0F, constants) };
                trees[0] = CreateBlendTreeConstant(nodes, 4, constants);
            }
            states.push_back(CreateStateConstant(s == 0 ? transitions : nullptr, s == 0 ? 2 : 0, 1.0F, true, false, 0.0F, trees, 2, s, 0, true, constants));
        }
        machine = CreateStateMachineConstant(states.data(), 2, 0, nullptr, 0, 2, constants);
        HumanLayerConstant* layers[2] = { CreateHumanLayerConstant(0, 0, constants), CreateHumanLayerConstant(0, 1, constants) };
        layers[0]->m_DefaultWeight = 1.0F;
        layers[0]->m_BodyMask = human::FullBodyMask();
        layers[1]->m_BodyMask = human::FullBodyMask();
        controller = CreateControllerConstant(2, layers, 1, &machine, values, defaults, constants);

        input = CreateAvatarInput(*avatar, allocator);
        memory = CreateAvatarMemory(*avatar, allocator);
        workspace = CreateAvatarWorkspace(*avatar, allocator);
        output = CreateAvatarOutput(*avatar, allocator);
        controllerMemory = CreateControllerMemory(*controller, *avatar, allocator);
        controllerWorkspace = CreateControllerWorkspace(*controller, *avatar, allocator);
        set = CreateAnimationSet(*controller, allocator);
        setMemory = CreateAnimationSetMemory(*controller, allocator);
        memory->m_ControllerMemory = controllerMemory;
        workspace->m_ControllerWorkspace = controllerWorkspace;
        controllerMemory->m_IsAdditionalArray[1] = true;
        input->m_DeltaTime = 0.1F;
    }

    ~EvalScene()
    {
        for (ClipMuscleOutput* o : clipOutputs)
            DestroyClipMuscleOutput(o, allocator);
        for (ClipMuscleMemory* m : clipMemories)
            DestroyClipMuscleMemory(m, allocator);
        DestroyAnimationSetMemory(setMemory, allocator);
        DestroyAnimationSet(set, allocator);
        DestroyControllerWorkspace(controllerWorkspace, allocator);
        DestroyControllerMemory(controllerMemory, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarMemory(memory, allocator);
        DestroyAvatarInput(input, allocator);
        delete rig;
    }

    // A clip of the curves, linear from 0 s to 1 s, measured as the clip builder measures it.
    ClipMuscleConstant* MakeClip(const std::vector<EvalCurve>& curves, bool loopBlend = false)
    {
        const uint32_t n = uint32_t(curves.size());
        animation::Clip* clip = CreateClipSimple(n, constants);
        float* samples = constants.ConstructArray<float>(2 * n);
        for (uint32_t i = 0; i < n; ++i)
        {
            clip->m_Binding->m_ValueArray[i].m_ID = processCRC32(curves[i].name.c_str());
            samples[i] = curves[i].start;
            samples[n + i] = curves[i].stop;
        }
        clip->m_DenseClip.m_FrameCount = 2;
        clip->m_DenseClip.m_CurveCount = n;
        clip->m_DenseClip.m_SampleRate = 1.0F;
        clip->m_DenseClip.m_SampleArraySize = 2 * n;
        clip->m_DenseClip.m_SampleArray = samples;
        ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, constants);
        constant->m_LoopBlend = loopBlend;
        InitClipMuscleDeltaPose(*constant, constants);
        m_Curves.push_back(curves);
        return constant;
    }

    // Plays clip as motion `motion` of layer `layer`, with its output, memory and node bindings.
    void Bind(uint32_t layer, uint32_t motion, const ClipMuscleConstant* clip)
    {
        set->m_ClipConstant[layer][motion].m_Clip = clip;
        ClipMuscleOutput* o = CreateClipMuscleOutput(*clip, allocator);
        ClipMuscleMemory* m = CreateClipMuscleMemory(*clip, false, body, allocator);
        const std::vector<EvalCurve>* curves = nullptr;
        for (size_t k = 0; k < m_Clips.size(); ++k)
            if (m_Clips[k] == clip)
                curves = &m_Curves[k];
        const uint32_t n = GetClipCurveCount(*clip->m_Clip);
        int32_t (*pairs)[2] = m->m_ClipMemory->m_SkeletonBinding;
        for (uint32_t i = 0; i < n; ++i)
        {
            pairs[i][0] = curves != nullptr ? (*curves)[i].node : -1;
            pairs[i][1] = curves != nullptr ? (*curves)[i].component : -1;
        }
        clipOutputs.push_back(o);
        clipMemories.push_back(m);
        controllerWorkspace->m_ClipMuscleOutputArray[layer][motion] = o;
        setMemory->m_ClipMemory[layer][motion] = m;
    }
    ClipMuscleConstant* AddClip(const std::vector<EvalCurve>& curves, bool loopBlend = false)
    {
        ClipMuscleConstant* c = MakeClip(curves, loopBlend);
        m_Clips.push_back(c);
        return c;
    }

    StateMachineOutput& MachineOutput() { return *controllerWorkspace->m_StateMachineOutput[0]; }
    StateMachineMemory& MachineMemory() { return *controllerMemory->m_StateMachineMemory[0]; }
    // The layer's motions on a blend node: (motion, weight) pairs at the node's times.
    void SetMotions(BlendNode& node, uint32_t set, const std::vector<std::pair<uint32_t, float>>& motions, float previous, float current)
    {
        BlendNodeLayer& layer = node.m_BlendNodeLayer[set];
        layer.m_OutputCount = uint32_t(motions.size());
        for (size_t k = 0; k < motions.size(); ++k)
        {
            layer.m_OutputIndexArray[k] = motions[k].first;
            layer.m_OutputBlendArray[k] = motions[k].second;
            layer.m_ReverseArray[k] = false;
            layer.m_MirrorArray[k] = false;
            layer.m_CycleOffsetArray[k] = 0.0F;
        }
        node.m_PreviousTime = previous;
        node.m_CurrentTime = current;
    }

    // Layer 0's pose, the way the forward pass prepares its result.
    BlendingState<false> EvaluateLayer(human::HumanPose& pose)
    {
        BlendingState<false> result;
        result.m_Pose = &pose;
        result.m_SkeletonPose = workspace->m_BodySkeletonPoseWs;
        for (uint32_t j = 0; j < body->m_Count; ++j)
            workspace->m_BodySkeletonPoseMask[j] = skeleton::kNodeDrivenBitA;
        EvaluateLayerPose(0, *avatar, *input, result, *memory, *workspace, *controller, *set, *setMemory);
        return result;
    }

    void Forward()
    {
        EvaluateAvatarSM(*avatar, *input, *output, *memory, *workspace, controller);
        EvaluateAvatarFK(*avatar, *input, *output, *memory, *workspace, controller, *set, *setMemory);
        EvaluateAvatarX(*avatar, *input, *output, *memory, *workspace);
    }
    void RetargetIKEnd()
    {
        EvaluateAvatarRetarget(*avatar, *input, *output, *memory, *workspace, controller);
        EvaluateAvatarIK(*avatar, *input, *output, *memory, *workspace, controller);
        EvaluateAvatarEnd(*avatar, *input, *output, *memory, *workspace, controller);
    }

    std::vector<ClipMuscleConstant*> m_Clips;
    std::vector<std::vector<EvalCurve>> m_Curves;
};

}

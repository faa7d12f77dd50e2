#include "Runtime/gaitrix/animation/Avatar.h"

#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace gaitrix
{
namespace animation
{
namespace
{
    // count value-initialised elements (null pointers, zeros), or null for 0; ok turns false on failure.
    template<class T>
    T* NewArray(memory::Allocator& allocator, uint32_t count, bool& ok, size_t alignment = alignof(T) < 4 ? 4 : alignof(T))
    {
        if (count == 0 || !ok)
            return nullptr;
        T* p = allocator.ConstructArray<T>(count, alignment);
        ok = p != nullptr;
        return p;
    }

    template<class T>
    bool LinkArray(memory::Allocator& allocator, OffsetPtr<OffsetPtr<T>>& array, T* const* records, uint32_t count)
    {
        if (!memory::AllocateArray(allocator, array, count, 8))
            return false;
        for (uint32_t k = 0; k < count; ++k)
            array[k] = records[k];
        return true;
    }

    human::HumanPose* NewHumanPose(memory::Allocator& allocator, bool& ok)
    {
        if (!ok)
            return nullptr;
        human::HumanPose* pose = allocator.Construct<human::HumanPose>(16);
        ok = pose != nullptr;
        return pose;
    }

    skeleton::SkeletonPose* NewSkeletonPose(const skeleton::Skeleton* skeleton, memory::Allocator& allocator, bool& ok)
    {
        if (!ok)
            return nullptr;
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, allocator);
        ok = pose != nullptr;
        return pose;
    }

    void FreeHumanPose(human::HumanPose* pose, memory::Allocator& allocator)
    {
        if (pose != nullptr)
            allocator.Deallocate(pose);
    }

    uint32_t NodeCount(const AvatarConstant& avatar) { return avatar.m_Skeleton.IsNull() ? 0 : avatar.m_Skeleton->m_Count; }
    uint32_t ParameterCount(const ControllerConstant& controller) { return controller.m_Values.IsNull() ? 0 : controller.m_Values->m_Count; }

    uint32_t LargestMotionSetCount(const ControllerConstant& controller)
    {
        uint32_t count = 0;
        for (uint32_t k = 0; k < controller.m_StateMachineCount; ++k)
            if (controller.m_StateMachineArray[k]->m_MotionSetCount > count)
                count = controller.m_StateMachineArray[k]->m_MotionSetCount;
        return count;
    }

    // Per layer, an array of one T per motion of the layer's motion set.
    template<class T>
    T** NewPerLayerArrays(const ControllerConstant& controller, memory::Allocator& allocator, bool& ok)
    {
        if (controller.m_StateMachineCount == 0)
            return nullptr;
        T** arrays = NewArray<T*>(allocator, controller.m_LayerCount, ok, 8);
        for (uint32_t layer = 0; layer < controller.m_LayerCount && ok; ++layer)
            arrays[layer] = NewArray<T>(allocator, GetLayerMotionCount(controller, layer), ok);
        return arrays;
    }

    template<class T>
    void FreePerLayerArrays(T**& arrays, uint32_t layerCount, memory::Allocator& allocator)
    {
        if (arrays == nullptr)
            return;
        for (uint32_t layer = 0; layer < layerCount; ++layer)
            memory::DeallocateArray(allocator, arrays[layer]);
        memory::DeallocateArray(allocator, arrays);
    }
}

const char* LayerTypeName(uint32_t layerType)
{
    switch (layerType)
    {
    case kLayerTypeHuman:
        return "human";
    case kLayerTypePoseBlender:
        return "poseblender";
    default:
        return "unknow";
    }
}

bool AvatarConstant::IsHuman() const
{
    return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0;
}

void PoseBlenderLayerConstant::AwakeFromLoad(memory::Allocator& allocator)
{
    if (statemachine::StateMachineConstant* stateMachine = m_StateMachineConstant.Refresh())
        stateMachine->AwakeFromLoad(allocator);
}

void ControllerConstant::AwakeFromLoad(memory::Allocator& allocator)
{
    if (m_HumanLayerArray.Refresh() != nullptr)
        for (uint32_t k = 0; k < m_LayerCount; ++k)
            m_HumanLayerArray[k].Refresh();
    if (m_StateMachineArray.Refresh() != nullptr)
        for (uint32_t k = 0; k < m_StateMachineCount; ++k)
            if (statemachine::StateMachineConstant* stateMachine = m_StateMachineArray[k].Refresh())
                stateMachine->AwakeFromLoad(allocator);
    m_Values.Refresh();
    m_DefaultValues.Refresh();
}

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* defaultPose, human::Human* human, memory::Allocator& allocator)
{
    AvatarConstant* avatar = allocator.Construct<AvatarConstant>(16);
    if (avatar == nullptr)
        return nullptr;
    avatar->m_Skeleton = skeleton;
    avatar->m_SkeletonPose = defaultPose;
    avatar->m_Human = human;
    if (avatar->IsHuman())
    {
        const uint32_t count = human->m_Skeleton->m_Count;
        if (!memory::AllocateArray(allocator, avatar->m_HumanSkeletonIndexArray, count, 4))
        {
            allocator.Deallocate(avatar);
            return nullptr;
        }
        avatar->m_HumanSkeletonIndexCount = count;
    }
    return avatar;
}

void DestroyAvatarConstant(AvatarConstant* avatar, memory::Allocator& allocator)
{
    if (avatar == nullptr)
        return;
    memory::DeallocateArray(allocator, avatar->m_HumanSkeletonIndexArray);
    allocator.Deallocate(avatar);
}

void InitializeAvatarConstant(AvatarConstant*, memory::Allocator&) {}
void ClearAvatarConstant(AvatarConstant*, memory::Allocator&) {}

HumanLayerConstant* CreateHumanLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator)
{
    HumanLayerConstant* layer = allocator.Construct<HumanLayerConstant>(8);
    if (layer == nullptr)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyHumanLayerConstant(HumanLayerConstant* layer, memory::Allocator& allocator)
{
    if (layer != nullptr)
        allocator.Deallocate(layer);
}

PoseBlenderLayerConstant* CreatePoseBlenderLayerConstant(statemachine::StateMachineConstant* stateMachine, memory::Allocator& allocator)
{
    PoseBlenderLayerConstant* layer = allocator.Construct<PoseBlenderLayerConstant>(8);
    if (layer != nullptr)
        layer->m_StateMachineConstant = stateMachine;
    return layer;
}

void DestroyPoseBlenderLayerConstant(PoseBlenderLayerConstant* layer, memory::Allocator& allocator)
{
    if (layer != nullptr)
        allocator.Deallocate(layer);
}

ControllerConstant* CreateControllerConstant(uint32_t layerCount, HumanLayerConstant* const* layers, uint32_t stateMachineCount,
    statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values, ValueArray* defaultValues, memory::Allocator& allocator)
{
    ControllerConstant* controller = allocator.Construct<ControllerConstant>(8);
    if (controller == nullptr)
        return nullptr;
    if (!LinkArray(allocator, controller->m_HumanLayerArray, layers, layerCount)
        || !LinkArray(allocator, controller->m_StateMachineArray, stateMachines, stateMachineCount))
    {
        DestroyControllerConstant(controller, allocator);
        return nullptr;
    }
    controller->m_LayerCount = layerCount;
    controller->m_StateMachineCount = stateMachineCount;
    controller->m_Values = values;
    controller->m_DefaultValues = defaultValues;
    return controller;
}

void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator)
{
    if (controller == nullptr)
        return;
    memory::DeallocateArray(allocator, controller->m_HumanLayerArray);
    memory::DeallocateArray(allocator, controller->m_StateMachineArray);
    allocator.Deallocate(controller);
}

uint32_t GetLayerMotionCount(const ControllerConstant& controller, uint32_t layerIndex)
{
    if (controller.m_StateMachineCount == 0)
        return 0;
    const HumanLayerConstant& layer = *controller.m_HumanLayerArray[layerIndex];
    const statemachine::StateMachineConstant& stateMachine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
    uint32_t count = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
        count += stateMachine.m_StateConstantArray[s]->m_LeafInfoArray[layer.m_StateMachineMotionSetIndex].m_Count;
    return count;
}

uint32_t GetMaxBlendCount(const ControllerConstant& controller)
{
    uint32_t largest = 0;
    for (uint32_t layer = 0; layer < controller.m_LayerCount && controller.m_StateMachineCount > 0; ++layer)
    {
        const statemachine::StateMachineConstant& stateMachine = *controller.m_StateMachineArray[controller.m_HumanLayerArray[layer]->m_StateMachineIndex];
        for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant& state = *stateMachine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            {
                const uint32_t count = GetMaxBlendCount(*state.m_BlendTreeConstantArray[t]);
                largest = count > largest ? count : largest;
            }
        }
    }
    return largest * 2 > 2 ? largest * 2 : 2;
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>(4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>(16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>(16);
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    const skeleton::Skeleton* body = avatar.m_Skeleton.Get();
    workspace->m_BodySkeletonPoseWs = NewSkeletonPose(body, allocator, ok);
    workspace->m_BodySkeletonPoseWsA = NewSkeletonPose(body, allocator, ok);
    workspace->m_BodySkeletonPoseWsB = NewSkeletonPose(body, allocator, ok);
    workspace->m_BodySkeletonPoseMask = NewArray<uint32_t>(allocator, NodeCount(avatar), ok);
    if (avatar.IsHuman())
    {
        const skeleton::Skeleton* humanSkeleton = avatar.m_Human->m_Skeleton.Get();
        workspace->m_HumanSkeletonPoseWs = NewSkeletonPose(humanSkeleton, allocator, ok);
        workspace->m_HumanSkeletonPoseWsA = NewSkeletonPose(humanSkeleton, allocator, ok);
        workspace->m_HumanSkeletonPoseWsB = NewSkeletonPose(humanSkeleton, allocator, ok);
    }
    if (!ok)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWs, allocator);
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWsA, allocator);
    skeleton::DestroySkeletonPose(workspace->m_BodySkeletonPoseWsB, allocator);
    memory::DeallocateArray(allocator, workspace->m_BodySkeletonPoseMask);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseWs, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseWsA, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseWsB, allocator);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>(16);
    if (output == nullptr)
        return nullptr;
    bool ok = true;
    output->m_HumanPoseBase = NewHumanPose(allocator, ok);
    output->m_HumanPose = NewHumanPose(allocator, ok);
    output->m_SkeletonPose = NewSkeletonPose(avatar.m_Skeleton.Get(), allocator, ok);
    if (!ok)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    FreeHumanPose(output->m_HumanPoseBase, allocator);
    FreeHumanPose(output->m_HumanPose, allocator);
    skeleton::DestroySkeletonPose(output->m_SkeletonPose, allocator);
    allocator.Deallocate(output);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>(16);
    if (memory == nullptr)
        return nullptr;
    const uint32_t layers = controller.m_LayerCount;
    const uint32_t parameters = ParameterCount(controller);
    const uint32_t nodes = NodeCount(avatar);
    bool ok = memory::AllocateArray(allocator, memory->m_StateMachineMemory, controller.m_StateMachineCount, 8);
    if (ok)
    {
        memory->m_StateMachineCount = controller.m_StateMachineCount;
        for (uint32_t k = 0; k < controller.m_StateMachineCount && ok; ++k)
        {
            statemachine::StateMachineMemory* stateMachine = statemachine::CreateStateMachineMemory(*controller.m_StateMachineArray[k], allocator);
            memory->m_StateMachineMemory[k] = stateMachine;
            ok = stateMachine != nullptr;
        }
    }
    ok = ok && memory::AllocateArray(allocator, memory->m_InteruptedTransitionsBlendingStateArray, layers, 16)
        && memory::AllocateArray(allocator, memory->m_LayerWeights, layers, 4) && memory::AllocateArray(allocator, memory->m_LayerSkeletonMask, layers, 8);
    if (ok)
    {
        memory->m_HumanLayerCount = layers;
        for (uint32_t layer = 0; layer < layers; ++layer)
            memory->m_LayerWeights[layer] = controller.m_HumanLayerArray[layer]->m_DefaultWeight;
        for (uint32_t layer = 0; layer < layers && ok; ++layer)
        {
            BlendingState<false>& snapshot = memory->m_InteruptedTransitionsBlendingStateArray[layer];
            snapshot.m_Pose = NewHumanPose(allocator, ok);
            snapshot.m_SkeletonPose = NewSkeletonPose(avatar.m_Skeleton.Get(), allocator, ok);
            ok = ok && memory::AllocateArray(allocator, snapshot.m_SkeletonPoseMask, nodes, 4);
            snapshot.m_SkeletonPoseMaskCount = ok ? nodes : 0;
            if (ok)
            {
                ValueArray* values = CreateValueArray(controller.m_Values.Get(), allocator);
                snapshot.m_AdditionalValue = values;
                ok = values != nullptr;
            }
            ok = ok && memory::AllocateArray(allocator, snapshot.m_AdditionalValueIndexArray, parameters, 4);
            snapshot.m_AdditionalValueCount = ok ? parameters : 0;
        }
    }
    ok = ok && memory::AllocateArray(allocator, memory->m_IsAdditionalArray, parameters, 1);
    if (ok)
    {
        memory->m_AdditionalCount = parameters;
        ValueArray* values = CreateValueArray(controller.m_Values.Get(), allocator);
        memory->m_Values = values;
        ok = values != nullptr;
        if (ok && !controller.m_DefaultValues.IsNull())
            ValueArrayCopy(controller.m_DefaultValues.Get(), values);
    }
    if (!ok)
    {
        // Arrays that were made carry their counts; the blending states of a failed layer array have none.
        if (memory->m_InteruptedTransitionsBlendingStateArray.IsNull() || memory->m_LayerWeights.IsNull() || memory->m_LayerSkeletonMask.IsNull())
            memory->m_HumanLayerCount = 0;
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t layer = 0; layer < memory->m_HumanLayerCount; ++layer)
    {
        BlendingState<false>& snapshot = memory->m_InteruptedTransitionsBlendingStateArray[layer];
        FreeHumanPose(snapshot.m_Pose.Get(), allocator);
        skeleton::DestroySkeletonPose(snapshot.m_SkeletonPose.Get(), allocator);
        DestroyValueArray(snapshot.m_AdditionalValue.Get(), allocator);
        memory::DeallocateArray(allocator, snapshot.m_AdditionalValueIndexArray);
        memory::DeallocateArray(allocator, snapshot.m_SkeletonPoseMask);
    }
    if (!memory->m_StateMachineMemory.IsNull())
        for (uint32_t k = 0; k < memory->m_StateMachineCount; ++k)
            statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[k].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    memory::DeallocateArray(allocator, memory->m_StateMachineMemory);
    memory::DeallocateArray(allocator, memory->m_InteruptedTransitionsBlendingStateArray);
    memory::DeallocateArray(allocator, memory->m_LayerWeights);
    memory::DeallocateArray(allocator, memory->m_LayerSkeletonMask);
    memory::DeallocateArray(allocator, memory->m_IsAdditionalArray);
    allocator.Deallocate(memory);
}

BlendingState<true>* CreateBlendingState(uint32_t count, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    BlendingState<true>* state = allocator.Construct<BlendingState<true>>(8);
    if (state == nullptr)
        return nullptr;
    bool ok = true;
    const uint32_t nodes = NodeCount(avatar);
    state->m_Pose = NewArray<human::HumanPose*>(allocator, count, ok, 8);
    state->m_SkeletonPose = NewArray<skeleton::SkeletonPose*>(allocator, count, ok, 8);
    state->m_SkeletonPoseMaskCount = NewArray<uint32_t>(allocator, count, ok);
    state->m_SkeletonPoseMask = NewArray<uint32_t*>(allocator, count, ok, 8);
    state->m_DX = NewArray<math::xform>(allocator, count, ok, 16);
    state->m_TargetX = NewArray<math::xform>(allocator, count, ok, 16);
    state->m_PrevLeftFootX = NewArray<math::xform>(allocator, count, ok, 16);
    state->m_PrevRightFootX = NewArray<math::xform>(allocator, count, ok, 16);
    state->m_GravityWeight = NewArray<float>(allocator, count, ok);
    state->m_BlendFactor = NewArray<float>(allocator, count, ok);
    state->m_AdditionalValueCount = NewArray<uint32_t>(allocator, count, ok);
    state->m_AdditionalValueConstant = NewArray<const ValueArrayConstant*>(allocator, count, ok, 8);
    state->m_AdditionalValue = NewArray<ValueArray*>(allocator, count, ok, 8);
    state->m_AdditionalValueIndexArray = NewArray<int32_t*>(allocator, count, ok, 8);
    if (ok)
    {
        state->m_Size = count;
        for (uint32_t k = 0; k < count && ok; ++k)
        {
            state->m_SkeletonPose[k] = NewSkeletonPose(avatar.m_Skeleton.Get(), allocator, ok);
            state->m_SkeletonPoseMask[k] = NewArray<uint32_t>(allocator, nodes, ok);
            state->m_SkeletonPoseMaskCount[k] = nodes;
        }
    }
    if (!ok)
    {
        DestroyBlendingState(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    for (uint32_t k = 0; k < state->m_Size; ++k)
    {
        skeleton::DestroySkeletonPose(state->m_SkeletonPose[k], allocator);
        memory::DeallocateArray(allocator, state->m_SkeletonPoseMask[k]);
    }
    memory::DeallocateArray(allocator, state->m_Pose);
    memory::DeallocateArray(allocator, state->m_SkeletonPose);
    memory::DeallocateArray(allocator, state->m_SkeletonPoseMaskCount);
    memory::DeallocateArray(allocator, state->m_SkeletonPoseMask);
    memory::DeallocateArray(allocator, state->m_DX);
    memory::DeallocateArray(allocator, state->m_TargetX);
    memory::DeallocateArray(allocator, state->m_PrevLeftFootX);
    memory::DeallocateArray(allocator, state->m_PrevRightFootX);
    memory::DeallocateArray(allocator, state->m_GravityWeight);
    memory::DeallocateArray(allocator, state->m_BlendFactor);
    memory::DeallocateArray(allocator, state->m_AdditionalValueCount);
    memory::DeallocateArray(allocator, state->m_AdditionalValueConstant);
    memory::DeallocateArray(allocator, state->m_AdditionalValue);
    memory::DeallocateArray(allocator, state->m_AdditionalValueIndexArray);
    allocator.Deallocate(state);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>(8);
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    const uint32_t machines = controller.m_StateMachineCount;
    workspace->m_StateMachineWorkspace = NewArray<statemachine::StateMachineWorkspace*>(allocator, machines, ok, 8);
    workspace->m_StateMachineOutput = NewArray<statemachine::StateMachineOutput*>(allocator, machines, ok, 8);
    if (ok)
    {
        workspace->m_StateMachineCount = machines;
        ValueArray* values = CreateValueArray(controller.m_Values.Get(), allocator);
        workspace->m_LayerValues = values;
        ok = values != nullptr;
    }
    workspace->m_LayerValueWeights = NewArray<float>(allocator, ParameterCount(controller), ok);
    workspace->m_ClipMuscleOutputArray = NewPerLayerArrays<ClipMuscleOutput*>(controller, allocator, ok);
    workspace->m_LayerCount = controller.m_LayerCount;
    const uint32_t timingCount = LargestMotionSetCount(controller);
    workspace->m_MotionSetTimingWeightArray = NewArray<float>(allocator, timingCount, ok);
    workspace->m_MotionSetTimingWeightCount = ok ? timingCount : 0;
    const uint32_t blendCount = GetMaxBlendCount(controller);
    if (ok)
    {
        workspace->m_BlendingState = CreateBlendingState(blendCount, avatar, allocator);
        ok = workspace->m_BlendingState != nullptr;
    }
    for (uint32_t k = 0; k < machines && ok; ++k)
    {
        const statemachine::StateMachineConstant& stateMachine = *controller.m_StateMachineArray[k];
        workspace->m_StateMachineOutput[k] = statemachine::CreateStateMachineOutput(stateMachine, blendCount, allocator);
        workspace->m_StateMachineWorkspace[k] = statemachine::CreateStateMachineWorkspace(stateMachine, blendCount, allocator);
        ok = workspace->m_StateMachineOutput[k] != nullptr && workspace->m_StateMachineWorkspace[k] != nullptr;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t k = 0; k < workspace->m_StateMachineCount; ++k)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[k], allocator);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[k], allocator);
    }
    FreePerLayerArrays(workspace->m_ClipMuscleOutputArray, workspace->m_LayerCount, allocator);
    DestroyBlendingState(workspace->m_BlendingState, allocator);
    DestroyValueArray(workspace->m_LayerValues, allocator);
    memory::DeallocateArray(allocator, workspace->m_StateMachineWorkspace);
    memory::DeallocateArray(allocator, workspace->m_StateMachineOutput);
    memory::DeallocateArray(allocator, workspace->m_LayerValueWeights);
    memory::DeallocateArray(allocator, workspace->m_MotionSetTimingWeightArray);
    allocator.Deallocate(workspace);
}

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, memory::Allocator& allocator)
{
    AnimationSet* set = allocator.Construct<AnimationSet>(8);
    if (set == nullptr)
        return nullptr;
    bool ok = true;
    set->m_ClipConstant = NewPerLayerArrays<AnimationSetClip>(controller, allocator, ok);
    set->m_LayerCount = controller.m_LayerCount;
    if (!ok)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    FreePerLayerArrays(set->m_ClipConstant, set->m_LayerCount, allocator);
    allocator.Deallocate(set);
}

AnimationSetMemory* CreateAnimationSetMemory(const ControllerConstant& controller, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = allocator.Construct<AnimationSetMemory>(8);
    if (memory == nullptr)
        return nullptr;
    bool ok = true;
    memory->m_ClipMemory = NewPerLayerArrays<ClipMuscleMemory*>(controller, allocator, ok);
    memory->m_LayerCount = controller.m_LayerCount;
    if (!ok)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    FreePerLayerArrays(memory->m_ClipMemory, memory->m_LayerCount, allocator);
    allocator.Deallocate(memory);
}

void SetControlledParametersToDefault(ValueArray& values, const ValueArrayConstant& constant, const ValueArray& defaultValues, const bool* controlled)
{
    for (uint32_t k = 0; k < constant.m_Count; ++k)
    {
        if (!controlled[k])
            continue;
        const uint32_t index = constant.m_ValueArray[k].m_Index;
        if (index < values.m_FloatCount && index < defaultValues.m_FloatCount)
            values.m_FloatValues[index] = defaultValues.m_FloatValues[index];
    }
}
}
}

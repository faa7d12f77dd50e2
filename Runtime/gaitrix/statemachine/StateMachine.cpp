#include "Runtime/gaitrix/statemachine/StateMachine.h"

#include <cmath>
#include <utility>

#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace gaitrix
{
namespace statemachine
{
namespace
{
    // An array of links to the given records; false when out of memory.
    template<class T>
    bool LinkArray(memory::Allocator& allocator, OffsetPtr<OffsetPtr<T>>& array, uint32_t& count, T* const* records, uint32_t recordCount)
    {
        if (!memory::AllocateArray(allocator, array, recordCount, 8))
            return false;
        count = recordCount;
        for (uint32_t k = 0; k < recordCount; ++k)
            array[k] = records[k];
        return true;
    }

    template<class T>
    void RefreshLinks(OffsetPtr<OffsetPtr<T>>& array, uint32_t count)
    {
        if (array.Refresh() == nullptr)
            return;
        for (uint32_t k = 0; k < count; ++k)
            array[k].Refresh();
    }

    template<class T>
    T* AllocatePlainArray(memory::Allocator& allocator, uint32_t count, bool& ok)
    {
        if (count == 0)
            return nullptr;
        T* p = allocator.ConstructArray<T>(count, alignof(T) < 4 ? 4 : alignof(T));
        ok = ok && p != nullptr;
        return p;
    }

    bool HasParameterEvent(uint32_t mode)
    {
        return (mode >= kConditionModeIf && mode <= kConditionModeLess) || mode == kConditionModeEquals || mode == kConditionModeNotEqual;
    }
    bool HasThreshold(uint32_t mode)
    {
        return mode == kConditionModeGreater || mode == kConditionModeLess || mode == kConditionModeEquals || mode == kConditionModeNotEqual;
    }

    bool TestExitTime(float e, float p, float c)
    {
        if (e > 1.0F)
            return p < e && e <= c;
        const float pf = std::fmod(p, 1.0F);
        const float cf = std::fmod(c, 1.0F);
        float a = pf, b = cf;
        if (pf > cf)
        {
            a = pf - 1.0F;
            b = cf + 1.0F;
        }
        return (a < e && e <= cf) || (pf < e && e <= b);
    }

    bool TestCondition(const ConditionConstant& condition, const TransitionInput& input, const TransitionMemory& memory, TransitionOutput& output)
    {
        const uint32_t mode = condition.m_ConditionMode;
        if (mode == kConditionModeExitTime)
        {
            if (!TestExitTime(condition.m_ExitTime, input.m_PreviousTime, input.m_CurrentTime))
                return false;
            output.m_TransitionStartTime = 0.0F;
            output.m_NextStateStartTime = output.m_TransitionOffset;
            return true;
        }
        if (!HasParameterEvent(mode) || input.m_Values == nullptr)
            return false;
        const int32_t entry = FindValueIndex(memory.m_ValuesConstant, condition.m_EventID);
        if (entry < 0)
            return false;
        const ValueConstant& value = memory.m_ValuesConstant->m_ValueArray[entry];
        const ValueArray& values = *input.m_Values;
        const float threshold = condition.m_EventThreshold;
        switch (mode)
        {
        case kConditionModeIf:
        case kConditionModeIfNot:
        {
            // A condition reads only the array of its parameter's type.
            if (value.m_Type != kBoolType)
                return false;
            const bool b = values.m_BoolValues[value.m_Index];
            return mode == kConditionModeIf ? b : !b;
        }
        case kConditionModeGreater:
        case kConditionModeLess:
        {
            float v;
            if (value.m_Type == kInt32Type)
                v = float(values.m_IntValues[value.m_Index]);
            else if (value.m_Type == kFloatType)
                v = values.m_FloatValues[value.m_Index];
            else
                return false;
            return mode == kConditionModeGreater ? v > threshold : v < threshold;
        }
        default:
        {
            if (value.m_Type != kInt32Type)
                return false;
            const bool equal = float(values.m_IntValues[value.m_Index]) == threshold;
            return mode == kConditionModeEquals ? equal : !equal;
        }
        }
    }

    void DestroyBlendNodeLayer(BlendNodeLayer& layer, memory::Allocator& allocator)
    {
        memory::DeallocateArray(allocator, layer.m_OutputIndexArray);
        memory::DeallocateArray(allocator, layer.m_OutputBlendArray);
        memory::DeallocateArray(allocator, layer.m_ReverseArray);
        memory::DeallocateArray(allocator, layer.m_MirrorArray);
        memory::DeallocateArray(allocator, layer.m_CycleOffsetArray);
    }

    void DestroyBlendNode(BlendNode& node, uint32_t motionSetCount, memory::Allocator& allocator)
    {
        if (node.m_BlendNodeLayer == nullptr)
            return;
        for (uint32_t m = 0; m < motionSetCount; ++m)
            DestroyBlendNodeLayer(node.m_BlendNodeLayer[m], allocator);
        memory::DeallocateArray(allocator, node.m_BlendNodeLayer);
    }

    bool CreateBlendNode(BlendNode& node, uint32_t motionSetCount, uint32_t maxBlendCount, memory::Allocator& allocator)
    {
        bool ok = true;
        node.m_BlendNodeLayer = AllocatePlainArray<BlendNodeLayer>(allocator, motionSetCount, ok);
        for (uint32_t m = 0; m < motionSetCount && ok; ++m)
        {
            BlendNodeLayer& layer = node.m_BlendNodeLayer[m];
            layer.m_OutputIndexArray = AllocatePlainArray<uint32_t>(allocator, maxBlendCount, ok);
            layer.m_OutputBlendArray = AllocatePlainArray<float>(allocator, maxBlendCount, ok);
            layer.m_ReverseArray = AllocatePlainArray<bool>(allocator, maxBlendCount, ok);
            layer.m_MirrorArray = AllocatePlainArray<bool>(allocator, maxBlendCount, ok);
            layer.m_CycleOffsetArray = AllocatePlainArray<float>(allocator, maxBlendCount, ok);
        }
        return ok;
    }

    void ClearOutputCounts(BlendNode& node, uint32_t motionSetCount)
    {
        for (uint32_t m = 0; m < motionSetCount; ++m)
            node.m_BlendNodeLayer[m].m_OutputCount = 0;
    }

    StateMemory& StateMemoryAt(StateMachineMemory& memory, uint32_t index) { return *memory.m_StateMemoryArray[index]; }
}

void TransitionConstant::AwakeFromLoad(memory::Allocator& allocator)
{
    RefreshLinks(m_ConditionConstantArray, m_ConditionConstantCount);
    for (uint32_t k = 0; k < m_ConditionConstantCount; ++k)
        m_ConditionConstantArray[k]->AwakeFromLoad(allocator);
}

void StateConstant::AwakeFromLoad(memory::Allocator& allocator)
{
    RefreshLinks(m_TransitionConstantArray, m_TransitionConstantCount);
    for (uint32_t k = 0; k < m_TransitionConstantCount; ++k)
        m_TransitionConstantArray[k]->AwakeFromLoad(allocator);
    RefreshLinks(m_BlendTreeConstantArray, m_BlendTreeCount);
    m_BlendTreeConstantIndexArray.Refresh();
    if (m_LeafInfoArray.Refresh() != nullptr)
        for (uint32_t m = 0; m < m_MotionSetCount; ++m)
            m_LeafInfoArray[m].m_IDArray.Refresh();
}

void StateMachineConstant::AwakeFromLoad(memory::Allocator& allocator)
{
    RefreshLinks(m_StateConstantArray, m_StateConstantCount);
    for (uint32_t k = 0; k < m_StateConstantCount; ++k)
        m_StateConstantArray[k]->AwakeFromLoad(allocator);
    RefreshLinks(m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount);
    for (uint32_t k = 0; k < m_AnyStateTransitionConstantCount; ++k)
        m_AnyStateTransitionConstantArray[k]->AwakeFromLoad(allocator);
}

ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float threshold, float exitTime, memory::Allocator& allocator)
{
    ConditionConstant* condition = allocator.Construct<ConditionConstant>(4);
    if (condition == nullptr)
        return nullptr;
    condition->m_ConditionMode = mode;
    if (HasParameterEvent(mode))
        condition->m_EventID = eventID;
    if (HasThreshold(mode))
        condition->m_EventThreshold = threshold;
    if (mode == kConditionModeExitTime)
        condition->m_ExitTime = exitTime;
    return condition;
}

void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator)
{
    if (condition != nullptr)
        allocator.Deallocate(condition);
}

TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount, uint32_t destinationState, float duration,
    float offset, bool atomic, uint32_t id, uint32_t userID, memory::Allocator& allocator)
{
    TransitionConstant* transition = allocator.Construct<TransitionConstant>(8);
    if (transition == nullptr)
        return nullptr;
    if (!LinkArray(allocator, transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, conditions, conditionCount))
    {
        allocator.Deallocate(transition);
        return nullptr;
    }
    transition->m_DestinationState = destinationState;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_Atomic = atomic;
    transition->m_ID = id;
    transition->m_UserID = userID;
    return transition;
}

void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator)
{
    if (transition == nullptr)
        return;
    memory::DeallocateArray(allocator, transition->m_ConditionConstantArray);
    allocator.Deallocate(transition);
}

StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet, bool mirror,
    float cycleOffset, animation::BlendTreeConstant* const* blendTrees, uint32_t motionSetCount, uint32_t id, uint32_t tagID, bool loop,
    memory::Allocator& allocator)
{
    StateConstant* state = allocator.Construct<StateConstant>(8);
    if (state == nullptr)
        return nullptr;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_ID = id;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    uint32_t treeCount = 0;
    for (uint32_t m = 0; m < motionSetCount; ++m)
        treeCount += blendTrees[m] != nullptr ? 1 : 0;
    bool ok = LinkArray(allocator, state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions, transitionCount)
        && memory::AllocateArray(allocator, state->m_BlendTreeConstantIndexArray, motionSetCount, 4)
        && memory::AllocateArray(allocator, state->m_LeafInfoArray, motionSetCount, 8)
        && memory::AllocateArray(allocator, state->m_BlendTreeConstantArray, treeCount, 8);
    if (ok)
    {
        state->m_MotionSetCount = motionSetCount;
        state->m_BlendTreeCount = treeCount;
        uint32_t tree = 0;
        for (uint32_t m = 0; m < motionSetCount && ok; ++m)
        {
            if (blendTrees[m] == nullptr)
            {
                state->m_BlendTreeConstantIndexArray[m] = -1;
                continue;
            }
            state->m_BlendTreeConstantIndexArray[m] = int32_t(tree);
            state->m_BlendTreeConstantArray[tree++] = blendTrees[m];
            LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
            const uint32_t leafCount = animation::GetLeafCount(*blendTrees[m]);
            ok = memory::AllocateArray(allocator, leaves.m_IDArray, leafCount, 4);
            if (ok)
            {
                leaves.m_Count = leafCount;
                animation::FillLeafIDArray(*blendTrees[m], leaves.m_IDArray.Get());
            }
        }
    }
    if (!ok)
    {
        DestroyStateConstant(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    if (!state->m_LeafInfoArray.IsNull())
        for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
            memory::DeallocateArray(allocator, state->m_LeafInfoArray[m].m_IDArray);
    memory::DeallocateArray(allocator, state->m_LeafInfoArray);
    memory::DeallocateArray(allocator, state->m_BlendTreeConstantIndexArray);
    memory::DeallocateArray(allocator, state->m_BlendTreeConstantArray);
    memory::DeallocateArray(allocator, state->m_TransitionConstantArray);
    allocator.Deallocate(state);
}

StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
    TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount, uint32_t motionSetCount, memory::Allocator& allocator)
{
    StateMachineConstant* constant = allocator.Construct<StateMachineConstant>(8);
    if (constant == nullptr)
        return nullptr;
    if (!LinkArray(allocator, constant->m_StateConstantArray, constant->m_StateConstantCount, states, stateCount)
        || !LinkArray(allocator, constant->m_AnyStateTransitionConstantArray, constant->m_AnyStateTransitionConstantCount, anyStateTransitions,
            anyStateTransitionCount))
    {
        DestroyStateMachineConstant(constant, allocator);
        return nullptr;
    }
    constant->m_DefaultState = defaultState;
    constant->m_MotionSetCount = motionSetCount;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        uint32_t offset = 0;
        for (uint32_t s = 0; s < stateCount; ++s)
        {
            LeafInfoConstant& leaves = states[s]->m_LeafInfoArray[m];
            leaves.m_IndexOffset = offset;
            offset += leaves.m_Count;
        }
    }
    return constant;
}

void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    memory::DeallocateArray(allocator, constant->m_StateConstantArray);
    memory::DeallocateArray(allocator, constant->m_AnyStateTransitionConstantArray);
    allocator.Deallocate(constant);
}

StateMachineInput* CreateStateMachineInput(const StateMachineConstant&, memory::Allocator& allocator)
{
    return allocator.Construct<StateMachineInput>(8);
}

void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

StateMemory* CreateStateMemory(const StateConstant&, memory::Allocator& allocator)
{
    return allocator.Construct<StateMemory>(4);
}

void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>(8);
    if (memory == nullptr)
        return nullptr;
    bool ok = memory::AllocateArray(allocator, memory->m_MotionSetAutoWeightArray, constant.m_MotionSetCount, 4)
        && memory::AllocateArray(allocator, memory->m_StateMemoryArray, constant.m_StateConstantCount, 8);
    if (ok)
    {
        memory->m_MotionSetCount = constant.m_MotionSetCount;
        for (uint32_t s = 0; s < constant.m_StateConstantCount && ok; ++s)
        {
            StateMemory* state = CreateStateMemory(*constant.m_StateConstantArray[s], allocator);
            memory->m_StateMemoryArray[s] = state;
            ok = state != nullptr;
        }
        memory->m_StateMemoryCount = constant.m_StateConstantCount;
    }
    if (!ok)
    {
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    if (!memory->m_StateMemoryArray.IsNull())
        for (uint32_t s = 0; s < memory->m_StateMemoryCount; ++s)
            DestroyStateMemory(memory->m_StateMemoryArray[s].Get(), allocator);
    memory::DeallocateArray(allocator, memory->m_StateMemoryArray);
    memory::DeallocateArray(allocator, memory->m_MotionSetAutoWeightArray);
    allocator.Deallocate(memory);
}

TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant& transition, memory::Allocator& allocator)
{
    TransitionWorkspace* workspace = allocator.Construct<TransitionWorkspace>(4);
    if (workspace != nullptr)
        workspace->m_ConditionCount = transition.m_ConditionConstantCount;
    return workspace;
}

void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace != nullptr)
        allocator.Deallocate(workspace);
}

StateWorkspace* CreateStateWorkspace(const StateConstant& state, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateWorkspace* workspace = allocator.Construct<StateWorkspace>(8);
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    const uint32_t transitions = state.m_TransitionConstantCount;
    const uint32_t sets = state.m_MotionSetCount;
    workspace->m_TransitionWorkspaceArray = AllocatePlainArray<TransitionWorkspace*>(allocator, transitions, ok);
    workspace->m_BlendTreeInputArray = AllocatePlainArray<animation::BlendTreeInput*>(allocator, sets, ok);
    workspace->m_BlendTreeOutputArray = AllocatePlainArray<animation::BlendTreeOutput*>(allocator, sets, ok);
    workspace->m_BlendTreeWorkspaceArray = AllocatePlainArray<animation::BlendTreeWorkspace*>(allocator, sets, ok);
    if (ok)
    {
        workspace->m_TransitionWorkspaceCount = transitions;
        workspace->m_MotionSetCount = sets;
        for (uint32_t k = 0; k < transitions; ++k)
            workspace->m_TransitionWorkspaceArray[k] = nullptr;
        for (uint32_t m = 0; m < sets; ++m)
        {
            workspace->m_BlendTreeInputArray[m] = nullptr;
            workspace->m_BlendTreeOutputArray[m] = nullptr;
            workspace->m_BlendTreeWorkspaceArray[m] = nullptr;
        }
        for (uint32_t k = 0; k < transitions && ok; ++k)
            ok = (workspace->m_TransitionWorkspaceArray[k] = CreateTransitionWorkspace(*state.m_TransitionConstantArray[k], allocator)) != nullptr;
        for (uint32_t m = 0; m < sets && ok; ++m)
        {
            const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, m);
            if (tree == nullptr)
                continue;
            workspace->m_BlendTreeInputArray[m] = animation::CreateBlendTreeInput(*tree, allocator);
            workspace->m_BlendTreeOutputArray[m] = animation::CreateBlendTreeOutput(*tree, maxBlendCount, allocator);
            workspace->m_BlendTreeWorkspaceArray[m] = animation::CreateBlendTreeWorkspace(*tree, allocator);
            ok = workspace->m_BlendTreeInputArray[m] != nullptr && workspace->m_BlendTreeOutputArray[m] != nullptr
                && workspace->m_BlendTreeWorkspaceArray[m] != nullptr;
        }
    }
    if (!ok)
    {
        // Counts of arrays that were not all made: only what is set gets released.
        workspace->m_TransitionWorkspaceCount = workspace->m_TransitionWorkspaceArray != nullptr ? transitions : 0;
        workspace->m_MotionSetCount = workspace->m_BlendTreeInputArray != nullptr && workspace->m_BlendTreeOutputArray != nullptr
                && workspace->m_BlendTreeWorkspaceArray != nullptr
            ? sets
            : 0;
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_TransitionWorkspaceArray != nullptr)
        for (uint32_t k = 0; k < workspace->m_TransitionWorkspaceCount; ++k)
            DestroyTransitionWorkspace(workspace->m_TransitionWorkspaceArray[k], allocator);
    for (uint32_t m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[m], allocator);
        animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[m], allocator);
        animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[m], allocator);
    }
    memory::DeallocateArray(allocator, workspace->m_TransitionWorkspaceArray);
    memory::DeallocateArray(allocator, workspace->m_BlendTreeInputArray);
    memory::DeallocateArray(allocator, workspace->m_BlendTreeOutputArray);
    memory::DeallocateArray(allocator, workspace->m_BlendTreeWorkspaceArray);
    allocator.Deallocate(workspace);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>(8);
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    const uint32_t states = constant.m_StateConstantCount;
    const uint32_t anyStates = constant.m_AnyStateTransitionConstantCount;
    workspace->m_StateWorkspaceArray = AllocatePlainArray<StateWorkspace*>(allocator, states, ok);
    workspace->m_AnyStateTransitionWorkspaceArray = AllocatePlainArray<TransitionWorkspace*>(allocator, anyStates, ok);
    if (ok)
    {
        for (uint32_t s = 0; s < states; ++s)
            workspace->m_StateWorkspaceArray[s] = nullptr;
        for (uint32_t k = 0; k < anyStates; ++k)
            workspace->m_AnyStateTransitionWorkspaceArray[k] = nullptr;
        workspace->m_StateWorkspaceCount = states;
        workspace->m_AnyStateTransitionWorkspaceCount = anyStates;
        for (uint32_t s = 0; s < states && ok; ++s)
            ok = (workspace->m_StateWorkspaceArray[s] = CreateStateWorkspace(*constant.m_StateConstantArray[s], maxBlendCount, allocator)) != nullptr;
        for (uint32_t k = 0; k < anyStates && ok; ++k)
            ok = (workspace->m_AnyStateTransitionWorkspaceArray[k] = CreateTransitionWorkspace(*constant.m_AnyStateTransitionConstantArray[k], allocator))
                != nullptr;
    }
    if (!ok)
    {
        if ((states > 0 && workspace->m_StateWorkspaceArray == nullptr) || (anyStates > 0 && workspace->m_AnyStateTransitionWorkspaceArray == nullptr))
        {
            workspace->m_StateWorkspaceCount = 0;
            workspace->m_AnyStateTransitionWorkspaceCount = 0;
        }
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t s = 0; s < workspace->m_StateWorkspaceCount; ++s)
        DestroyStateWorkspace(workspace->m_StateWorkspaceArray[s], allocator);
    for (uint32_t k = 0; k < workspace->m_AnyStateTransitionWorkspaceCount; ++k)
        DestroyTransitionWorkspace(workspace->m_AnyStateTransitionWorkspaceArray[k], allocator);
    memory::DeallocateArray(allocator, workspace->m_StateWorkspaceArray);
    memory::DeallocateArray(allocator, workspace->m_AnyStateTransitionWorkspaceArray);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>(8);
    if (output == nullptr)
        return nullptr;
    const uint32_t sets = constant.m_MotionSetCount;
    output->m_MotionSetCount = sets;
    const bool ok = CreateBlendNode(output->m_CurrentBlendNode, sets, maxBlendCount, allocator)
        && CreateBlendNode(output->m_NextBlendNode, sets, maxBlendCount, allocator);
    if (!ok)
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyBlendNode(output->m_CurrentBlendNode, output->m_MotionSetCount, allocator);
    DestroyBlendNode(output->m_NextBlendNode, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

StateOutput* CreateStateOutput(const StateConstant&, memory::Allocator& allocator)
{
    return allocator.Construct<StateOutput>(8);
}

void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output, const TransitionMemory& memory,
    TransitionWorkspace&)
{
    output.m_TransitionDuration = transition.m_TransitionDuration;
    output.m_TransitionOffset = transition.m_TransitionOffset;
    output.m_NextStateStartTime = transition.m_TransitionOffset;
    output.m_TransitionStartTime = 0.0F;
    output.m_DoTransition = transition.m_ConditionConstantCount > 0;
    for (uint32_t k = 0; k < transition.m_ConditionConstantCount; ++k)
    {
        output.m_DoTransition = false;
        output.m_DoTransition = TestCondition(*transition.m_ConditionConstantArray[k], input, memory, output);
        if (!output.m_DoTransition)
            break;
    }
}

float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace, const ValueArrayConstant* values,
    const StateMachineInput& input, float weight)
{
    BlendNode& node = *output.m_BlendNode;
    const uint32_t sets = state.m_MotionSetCount;
    const float* timing = input.m_MotionSetTimingWeightArray;
    float duration = 0.0F;
    for (uint32_t m = 0; m < sets; ++m)
    {
        const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, m);
        if (tree == nullptr)
            continue;
        animation::BlendTreeInput& treeInput = *workspace.m_BlendTreeInputArray[m];
        animation::BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputArray[m];
        if (const ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get(); parameters != nullptr && treeInput.m_BlendValueArray != nullptr)
        {
            for (uint32_t k = 0; k < parameters->m_Count; ++k)
            {
                const ValueConstant& entry = parameters->m_ValueArray[k];
                const int32_t found = FindValueIndex(values, entry.m_ID);
                float v = 0.0F;
                if (found >= 0 && input.m_Values != nullptr && values->m_ValueArray[found].m_Index < input.m_Values->m_FloatCount)
                    v = input.m_Values->m_FloatValues[values->m_ValueArray[found].m_Index];
                treeInput.m_BlendValueArray->m_FloatValues[entry.m_Index] = v;
            }
        }
        animation::EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaceArray[m]);

        BlendNodeLayer& layer = node.m_BlendNodeLayer[m];
        const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
        uint32_t search = 0;
        for (uint32_t k = 0; k < treeOutput.m_OutputClipCapacity; ++k)
        {
            const animation::BlendTreeOutputClip& clip = treeOutput.m_OutputClipArray[k];
            if (clip.m_ID == animation::kBlendTreeNone)
                break;
            const uint32_t n = layer.m_OutputCount;
            layer.m_OutputBlendArray[n] = clip.m_BlendValue * weight;
            layer.m_ReverseArray[n] = clip.m_Reverse != (state.m_Speed < 0.0F);
            layer.m_MirrorArray[n] = clip.m_Mirror != state.m_Mirror;
            layer.m_CycleOffsetArray[n] = clip.m_CycleOffset + state.m_CycleOffset;
            while (search < leaves.m_Count && leaves.m_IDArray[search] != clip.m_ID)
                ++search;
            if (search < leaves.m_Count)
            {
                layer.m_OutputIndexArray[n] = leaves.m_IndexOffset + search;
                ++layer.m_OutputCount;
                ++search;
            }
        }

        float share = treeOutput.m_Duration * (timing != nullptr ? timing[m] : 1.0F);
        for (uint32_t j = m + 1; j < sets; ++j)
            if (GetBlendTreeConstant(state, j) != nullptr)
                share *= 1.0F - (timing != nullptr ? timing[j] : 1.0F);
        duration += share;
    }
    return duration;
}

void EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input, StateOutput& output,
    StateMemory& memory, StateWorkspace& workspace)
{
    BlendNode& node = *output.m_BlendNode;
    for (uint32_t m = 0; m < state.m_MotionSetCount; ++m)
        node.m_BlendNodeLayer[m].m_OutputCount = 0;
    node.m_IKOnFeet = state.m_IKOnFeet;
    const float raw = DoBlendTreeEvaluation(state, output, workspace, values, input, 1.0F);
    // Speed 0 freezes the time; a state that lasts 0 s at speed 0 keeps duration 0 instead of 0 / 0.
    const float speed = std::fabs(state.m_Speed);
    const float duration = raw == 0.0F ? 0.0F : raw / speed;
    float step = duration != 0.0F ? input.m_DeltaTime / duration : input.m_DeltaTime;
    if (speed == 0.0F)
        step = 0.0F;
    if (input.m_ForceStateTime)
    {
        node.m_CurrentTime = input.m_StateTime;
        node.m_PreviousTime = input.m_StateTime - step;
    }
    else
    {
        node.m_CurrentTime = memory.m_PreviousTime + step;
        node.m_PreviousTime = memory.m_PreviousTime;
    }
    output.m_StateDuration = duration;
    memory.m_PreviousTime = node.m_CurrentTime;
    memory.m_Duration = duration;
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
    StateMachineWorkspace& workspace)
{
    const uint32_t sets = constant.m_MotionSetCount;
    output.m_BlendFactor = 0.0F;
    ClearOutputCounts(output.m_CurrentBlendNode, sets);
    ClearOutputCounts(output.m_NextBlendNode, sets);
    if (constant.m_StateConstantCount == 0)
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            memory.m_MotionSetAutoWeightArray[m] = 0.0F;
        return;
    }

    const uint32_t current = memory.m_CurrentStateIndex;
    const StateConstant& source = *constant.m_StateConstantArray[current];
    StateWorkspace& sourceWorkspace = *workspace.m_StateWorkspaceArray[current];
    StateOutput sourceOutput;
    sourceOutput.m_BlendNode = &output.m_CurrentBlendNode;
    EvaluateState(workspace.m_ValuesConstant, source, input, sourceOutput, StateMemoryAt(memory, current), sourceWorkspace);

    TransitionInput transitionInput;
    transitionInput.m_Values = input.m_Values;
    transitionInput.m_StateTime = input.m_StateTime;
    transitionInput.m_StateDuration = sourceOutput.m_StateDuration;
    transitionInput.m_CurrentTime = output.m_CurrentBlendNode.m_CurrentTime;
    transitionInput.m_PreviousTime = output.m_CurrentBlendNode.m_PreviousTime;

    for (uint32_t m = 0; m < sets; ++m)
        memory.m_MotionSetAutoWeightArray[m] = output.m_CurrentBlendNode.m_BlendNodeLayer[m].m_OutputCount > 0 ? 1.0F : 0.0F;

    const bool wasInTransition = memory.m_InTransition;
    uint32_t anyStateLimit = constant.m_AnyStateTransitionConstantCount;
    uint32_t ownLimit = source.m_TransitionConstantCount;
    if (wasInTransition)
    {
        if (IsCurrentTransitionAtomic(constant, memory))
        {
            anyStateLimit = 0;
            ownLimit = 0;
        }
        else if (memory.m_TransitionId >= kAnyStateTransitionBase)
        {
            anyStateLimit = memory.m_TransitionId - kAnyStateTransitionBase;
            ownLimit = 0;
        }
        else
        {
            ownLimit = memory.m_TransitionId;
        }
    }

    TransitionMemory transitionMemory;
    transitionMemory.m_ValuesConstant = workspace.m_ValuesConstant;
    transitionMemory.m_InTransition = memory.m_InTransition;
    TransitionOutput taken;
    const TransitionConstant* fired = nullptr;
    uint32_t firedID = 0;
    for (uint32_t k = 0; k < anyStateLimit && fired == nullptr; ++k)
    {
        const TransitionConstant& transition = *constant.m_AnyStateTransitionConstantArray[k];
        EvaluateTransition(transition, transitionInput, taken, transitionMemory, *workspace.m_AnyStateTransitionWorkspaceArray[k]);
        if (taken.m_DoTransition)
        {
            fired = &transition;
            firedID = kAnyStateTransitionBase + k;
        }
    }
    for (uint32_t k = 0; k < ownLimit && fired == nullptr; ++k)
    {
        const TransitionConstant& transition = *source.m_TransitionConstantArray[k];
        EvaluateTransition(transition, transitionInput, taken, transitionMemory, *sourceWorkspace.m_TransitionWorkspaceArray[k]);
        if (taken.m_DoTransition)
        {
            fired = &transition;
            firedID = k;
        }
    }
    if (fired != nullptr)
    {
        memory.m_InTransition = true;
        memory.m_NextStateIndex = fired->m_DestinationState;
        memory.m_TransitionId = firedID;
        memory.m_TransitionTime = taken.m_TransitionStartTime;
        memory.m_TransitionDuration = taken.m_TransitionDuration;
        memory.m_TransitionOffset = taken.m_TransitionOffset;
        StateMemoryAt(memory, fired->m_DestinationState).m_PreviousTime = taken.m_NextStateStartTime;
        memory.m_InInterruptedTransition = wasInTransition;
    }
    if (!memory.m_InTransition)
        return;

    if (wasInTransition)
    {
        const float sourceDuration = sourceOutput.m_StateDuration != 0.0F ? sourceOutput.m_StateDuration : 1.0F;
        memory.m_TransitionTime += memory.m_TransitionDuration != 0.0F ? input.m_DeltaTime / (memory.m_TransitionDuration * sourceDuration) : 1.0F;
    }
    const float t = memory.m_TransitionTime;
    output.m_BlendFactor = t < 0.0F ? 0.0F : (t > 1.0F ? 1.0F : t);

    const uint32_t next = memory.m_NextStateIndex;
    StateOutput destinationOutput;
    destinationOutput.m_BlendNode = &output.m_NextBlendNode;
    EvaluateState(workspace.m_ValuesConstant, *constant.m_StateConstantArray[next], input, destinationOutput, StateMemoryAt(memory, next),
        *workspace.m_StateWorkspaceArray[next]);

    for (uint32_t m = 0; m < sets; ++m)
    {
        const bool sourceHas = output.m_CurrentBlendNode.m_BlendNodeLayer[m].m_OutputCount > 0;
        const bool destinationHas = output.m_NextBlendNode.m_BlendNodeLayer[m].m_OutputCount > 0;
        if (destinationHas && !sourceHas)
            memory.m_MotionSetAutoWeightArray[m] = output.m_BlendFactor;
        else if (sourceHas && !destinationHas)
            memory.m_MotionSetAutoWeightArray[m] = 1.0F - output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1.0F)
    {
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_TransitionTime = 0.0F;
        memory.m_TransitionDuration = 0.0F;
        memory.m_TransitionOffset = 0.0F;
        memory.m_CurrentStateIndex = next;
        std::swap(output.m_CurrentBlendNode.m_BlendNodeLayer, output.m_NextBlendNode.m_BlendNodeLayer);
        output.m_CurrentBlendNode.m_CurrentTime = output.m_NextBlendNode.m_CurrentTime;
        output.m_CurrentBlendNode.m_PreviousTime = output.m_NextBlendNode.m_PreviousTime;
        output.m_CurrentBlendNode.m_IKOnFeet = output.m_NextBlendNode.m_IKOnFeet;
        output.m_BlendFactor = 0.0F;
    }
}

const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateConstant& state, uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionBase)
        return state.m_TransitionConstantArray[transitionID].Get();
    return constant.m_AnyStateTransitionConstantArray[transitionID - kAnyStateTransitionBase].Get();
}

TransitionWorkspace* GetTransitionWorkspace(const StateMachineWorkspace& workspace, const StateWorkspace& stateWorkspace, uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionBase)
        return stateWorkspace.m_TransitionWorkspaceArray[transitionID];
    return workspace.m_AnyStateTransitionWorkspaceArray[transitionID - kAnyStateTransitionBase];
}

bool IsCurrentTransitionAtomic(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    const StateConstant& state = *constant.m_StateConstantArray[memory.m_CurrentStateIndex];
    return GetTransitionConstant(constant, state, memory.m_TransitionId)->m_Atomic;
}

const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSetIndex)
{
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSetIndex];
    return index < 0 ? nullptr : state.m_BlendTreeConstantArray[index].Get();
}
}
}

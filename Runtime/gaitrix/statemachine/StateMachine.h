#pragma once
// State machines: which state of a layer plays, when a transition starts, how far it has come, and which
// leaf motions of the states' blend trees contribute. A StateMachineConstant holds states (each with one
// blend tree per motion set, its own transitions in priority order, a speed and flags) and any-state
// transitions; one evaluation advances the current state, tests the transitions that may fire, advances
// a running transition and evaluates its destination. Transition IDs below 20000 index the current
// state's transitions, IDs from 20000 the any-state transitions.
//
// Everything is pre-sized at creation to the largest number of blended motions, so an evaluation
// allocates nothing. The constants are trusted: destination states, blend tree indices and motion set
// counts must be consistent (the loader of stored controllers checks them). A condition on a missing
// parameter, on a parameter of another type than its mode reads, or with an unknown mode is false.
// Pure functions over caller-owned records; one instance set per evaluation at a time, no locks.

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"

namespace gaitrix
{
namespace memory { class Allocator; }
struct ValueArrayConstant;
struct ValueArray;
namespace animation
{
    struct BlendTreeConstant;
    struct BlendTreeInput;
    struct BlendTreeOutput;
    struct BlendTreeWorkspace;
}

namespace statemachine
{
    enum ConditionMode : uint32_t
    {
        kConditionModeIf = 1,
        kConditionModeIfNot = 2,
        kConditionModeGreater = 3,
        kConditionModeLess = 4,
        kConditionModeExitTime = 5,
        kConditionModeEquals = 6,
        kConditionModeNotEqual = 7
    };

    constexpr uint32_t kAnyStateTransitionBase = 20000;

    struct ConditionConstant
    {
        uint32_t m_ConditionMode = kConditionModeIf;
        uint32_t m_EventID = 0;
        float m_EventThreshold = 0.0F;
        float m_ExitTime = 0.0F;

        void AwakeFromLoad(memory::Allocator&) {}

        static const char* GetTypeString() { return "ConditionConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ConditionMode, "m_ConditionMode");
            transfer.Transfer(m_EventID, "m_EventID");
            transfer.Transfer(m_EventThreshold, "m_EventThreshold");
            transfer.Transfer(m_ExitTime, "m_ExitTime");
        }
    };

    struct TransitionConstant
    {
        uint32_t m_ConditionConstantCount = 0;
        OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
        uint32_t m_DestinationState = 0;
        uint32_t m_ID = 0;
        uint32_t m_UserID = 0;
        float m_TransitionDuration = 0.0F;
        float m_TransitionOffset = 0.0F;
        bool m_Atomic = true;

        void AwakeFromLoad(memory::Allocator& allocator);

        static const char* GetTypeString() { return "TransitionConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_ConditionConstantCount, "m_ConditionConstantCount");
            OffsetPtrArrayTransfer<OffsetPtr<ConditionConstant>> conditions(m_ConditionConstantArray, m_ConditionConstantCount);
            transfer.Transfer(conditions, "m_ConditionConstantArray");
            transfer.Transfer(m_DestinationState, "m_DestinationState");
            transfer.Transfer(m_ID, "m_ID");
            transfer.Transfer(m_UserID, "m_UserID");
            transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
            transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
            transfer.Transfer(m_Atomic, "m_Atomic");
            transfer.Align();
        }
    };

    struct LeafInfoConstant
    {
        uint32_t m_Count = 0;
        OffsetPtr<uint32_t> m_IDArray;
        uint32_t m_IndexOffset = 0;

        static const char* GetTypeString() { return "LeafInfoConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_Count, "m_Count");
            OffsetPtrArrayTransfer<uint32_t> ids(m_IDArray, m_Count);
            transfer.Transfer(ids, "m_IDArray");
            transfer.Transfer(m_IndexOffset, "m_IndexOffset");
        }
    };

    struct StateConstant
    {
        uint32_t m_TransitionConstantCount = 0;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
        // One entry per motion set in both arrays.
        uint32_t m_MotionSetCount = 0;
        OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
        OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
        uint32_t m_BlendTreeCount = 0;
        OffsetPtr<OffsetPtr<animation::BlendTreeConstant>> m_BlendTreeConstantArray;
        uint32_t m_ID = 0;
        uint32_t m_TagID = 0;
        float m_Speed = 1.0F;
        float m_CycleOffset = 0.0F;
        bool m_IKOnFeet = true;
        bool m_Loop = false;
        bool m_Mirror = false;

        void AwakeFromLoad(memory::Allocator& allocator);

        static const char* GetTypeString() { return "StateConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            if constexpr (kBlob)
                transfer.Transfer(m_TransitionConstantCount, "m_TransitionConstantCount");
            OffsetPtrArrayTransfer<OffsetPtr<TransitionConstant>> transitions(m_TransitionConstantArray, m_TransitionConstantCount);
            transfer.Transfer(transitions, "m_TransitionConstantArray");
            if constexpr (kBlob)
                transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
            // Both per-motion-set arrays share the count; a stream stores it in front of each.
            uint32_t indexCount = m_MotionSetCount;
            OffsetPtrArrayTransfer<int32_t> indices(m_BlendTreeConstantIndexArray, indexCount);
            transfer.Transfer(indices, "m_BlendTreeConstantIndexArray");
            OffsetPtrArrayTransfer<LeafInfoConstant> leaves(m_LeafInfoArray, m_MotionSetCount);
            transfer.Transfer(leaves, "m_LeafInfoArray");
            // Unequal stored counts unlink the index array, which the loaded-constant check refuses.
            if constexpr (TransferFunction::IsReading())
                if (indexCount != m_MotionSetCount)
                    m_BlendTreeConstantIndexArray = nullptr;
            if constexpr (kBlob)
                transfer.Transfer(m_BlendTreeCount, "m_BlendTreeCount");
            OffsetPtrArrayTransfer<OffsetPtr<animation::BlendTreeConstant>> trees(m_BlendTreeConstantArray, m_BlendTreeCount);
            transfer.Transfer(trees, "m_BlendTreeConstantArray");
            transfer.Transfer(m_ID, "m_ID");
            transfer.Transfer(m_TagID, "m_TagID");
            transfer.Transfer(m_Speed, "m_Speed");
            transfer.Transfer(m_CycleOffset, "m_CycleOffset");
            transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
            transfer.Transfer(m_Loop, "m_Loop");
            transfer.Transfer(m_Mirror, "m_Mirror");
            transfer.Align();
        }
    };

    struct StateMachineConstant
    {
        uint32_t m_StateConstantCount = 0;
        OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
        uint32_t m_AnyStateTransitionConstantCount = 0;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
        uint32_t m_DefaultState = 0;
        uint32_t m_MotionSetCount = 0;

        void AwakeFromLoad(memory::Allocator& allocator);

        static const char* GetTypeString() { return "StateMachineConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            if constexpr (kBlob)
                transfer.Transfer(m_StateConstantCount, "m_StateConstantCount");
            OffsetPtrArrayTransfer<OffsetPtr<StateConstant>> states(m_StateConstantArray, m_StateConstantCount);
            transfer.Transfer(states, "m_StateConstantArray");
            if constexpr (kBlob)
                transfer.Transfer(m_AnyStateTransitionConstantCount, "m_AnyStateTransitionConstantCount");
            OffsetPtrArrayTransfer<OffsetPtr<TransitionConstant>> anyState(m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount);
            transfer.Transfer(anyState, "m_AnyStateTransitionConstantArray");
            transfer.Transfer(m_DefaultState, "m_DefaultState");
            transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
        }
    };

    struct StateMachineInput
    {
        float m_DeltaTime = 0.0F;
        const ValueArray* m_Values = nullptr;
        const float* m_MotionSetTimingWeightArray = nullptr;
        float m_StateTime = 0.0F;
        bool m_ForceStateTime = false;
    };

    struct StateMemory
    {
        float m_PreviousTime = 0.0F;
        float m_Duration = 0.0F;

        static const char* GetTypeString() { return "StateMemory"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_PreviousTime, "m_PreviousTime");
            transfer.Transfer(m_Duration, "m_Duration");
        }
    };

    struct StateMachineMemory
    {
        uint32_t m_MotionSetCount = 0;
        OffsetPtr<float> m_MotionSetAutoWeightArray;
        uint32_t m_StateMemoryCount = 0;
        OffsetPtr<OffsetPtr<StateMemory>> m_StateMemoryArray;
        uint32_t m_CurrentStateIndex = 0;
        uint32_t m_NextStateIndex = 0;
        uint32_t m_TransitionId = 0;
        float m_TransitionTime = 0.0F;
        float m_TransitionDuration = 0.0F;
        float m_TransitionOffset = 0.0F;
        bool m_InInterruptedTransition = false;
        bool m_InTransition = false;

        // The blob copy of an animator's memory (the recorder's frames).
        static const char* GetTypeString() { return "StateMachineMemory"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
            OffsetPtrArrayTransfer<float> weights(m_MotionSetAutoWeightArray, m_MotionSetCount);
            transfer.Transfer(weights, "m_MotionSetAutoWeightArray");
            transfer.Transfer(m_StateMemoryCount, "m_StateMemoryCount");
            OffsetPtrArrayTransfer<OffsetPtr<StateMemory>> states(m_StateMemoryArray, m_StateMemoryCount);
            transfer.Transfer(states, "m_StateMemoryArray");
            transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
            transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
            transfer.Transfer(m_TransitionId, "m_TransitionId");
            transfer.Transfer(m_TransitionTime, "m_TransitionTime");
            transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
            transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
            transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
            transfer.Transfer(m_InTransition, "m_InTransition");
        }
    };

    struct BlendNodeLayer
    {
        uint32_t m_OutputCount = 0;
        uint32_t* m_OutputIndexArray = nullptr;
        float* m_OutputBlendArray = nullptr;
        bool* m_ReverseArray = nullptr;
        bool* m_MirrorArray = nullptr;
        float* m_CycleOffsetArray = nullptr;
    };

    struct BlendNode
    {
        BlendNodeLayer* m_BlendNodeLayer = nullptr;
        float m_CurrentTime = 0.0F;
        float m_PreviousTime = 0.0F;
        bool m_IKOnFeet = false;
    };

    struct StateMachineOutput
    {
        float m_BlendFactor = 0.0F;
        BlendNode m_CurrentBlendNode;
        BlendNode m_NextBlendNode;
        uint32_t m_MotionSetCount = 0;
    };

    struct StateOutput
    {
        float m_StateDuration = 0.0F;
        BlendNode* m_BlendNode = nullptr;
    };

    struct TransitionWorkspace
    {
        uint32_t m_ConditionCount = 0;
    };

    struct StateWorkspace
    {
        TransitionWorkspace** m_TransitionWorkspaceArray = nullptr;
        animation::BlendTreeInput** m_BlendTreeInputArray = nullptr;
        animation::BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
        animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
        uint32_t m_TransitionWorkspaceCount = 0;
        uint32_t m_MotionSetCount = 0;
    };

    struct StateMachineWorkspace
    {
        StateWorkspace** m_StateWorkspaceArray = nullptr;
        uint32_t m_StateWorkspaceCount = 0;
        TransitionWorkspace** m_AnyStateTransitionWorkspaceArray = nullptr;
        uint32_t m_AnyStateTransitionWorkspaceCount = 0;
        const ValueArrayConstant* m_ValuesConstant = nullptr;
    };

    struct TransitionInput
    {
        const ValueArray* m_Values = nullptr;
        float m_StateTime = 0.0F;
        float m_StateDuration = 0.0F;
        float m_CurrentTime = 0.0F;
        float m_PreviousTime = 0.0F;
    };

    struct TransitionOutput
    {
        bool m_DoTransition = false;
        float m_TransitionStartTime = 0.0F;
        float m_NextStateStartTime = 0.0F;
        float m_TransitionDuration = 0.0F;
        float m_TransitionOffset = 0.0F;
    };

    struct TransitionMemory
    {
        const ValueArrayConstant* m_ValuesConstant = nullptr;
        bool m_InTransition = false;
    };

    // Builders; each returns null, having released what it made, when the allocator runs out. The
    // linked records stay their caller's, and the destroyers free only what their builder made.
    // The event ID is kept for the parameter modes, the threshold for 3, 4, 6 and 7, the exit time for 5.
    ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float threshold, float exitTime, memory::Allocator& allocator);
    void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator);
    TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount, uint32_t destinationState, float duration,
        float offset, bool atomic, uint32_t id, uint32_t userID, memory::Allocator& allocator);
    void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator);
    // blendTrees: one per motion set, null where the state has no motion in that set.
    StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet, bool mirror,
        float cycleOffset, animation::BlendTreeConstant* const* blendTrees, uint32_t motionSetCount, uint32_t id, uint32_t tagID, bool loop,
        memory::Allocator& allocator);
    void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator);
    // Also numbers every state's leaves within each motion set (the leaf infos' index offsets).
    StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
        TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount, uint32_t motionSetCount, memory::Allocator& allocator);
    void DestroyStateMachineConstant(StateMachineConstant* stateMachine, memory::Allocator& allocator);

    // Instance data; destroyers ignore null. maxBlendCount is the largest number of blended motions
    // (at least what one blend tree of the machine can output).
    StateMachineInput* CreateStateMachineInput(const StateMachineConstant& constant, memory::Allocator& allocator);
    void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator);
    StateMemory* CreateStateMemory(const StateConstant& state, memory::Allocator& allocator);
    void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator);
    // Null, leaving nothing allocated, when the allocator runs out.
    StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
    void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
    TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant& transition, memory::Allocator& allocator);
    void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator);
    StateWorkspace* CreateStateWorkspace(const StateConstant& state, uint32_t maxBlendCount, memory::Allocator& allocator);
    void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
    // Null, leaving nothing allocated, when the allocator runs out.
    StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t maxBlendCount, memory::Allocator& allocator);
    void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
    StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t maxBlendCount, memory::Allocator& allocator);
    void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
    StateOutput* CreateStateOutput(const StateConstant& state, memory::Allocator& allocator);
    void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator);

    // One step of the machine; the caller fills the input and the workspace's value constant first.
    void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
        StateMachineWorkspace& workspace);
    // One state alone into output.m_BlendNode, advancing its memory.
    void EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input, StateOutput& output,
        StateMemory& memory, StateWorkspace& workspace);
    void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output, const TransitionMemory& memory,
        TransitionWorkspace& workspace);
    // Fills the state's motion lists from its blend trees (weights scaled by weight); the duration in
    // seconds before the state's speed.
    float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace, const ValueArrayConstant* values,
        const StateMachineInput& input, float weight);

    const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateConstant& state, uint32_t transitionID);
    TransitionWorkspace* GetTransitionWorkspace(const StateMachineWorkspace& workspace, const StateWorkspace& stateWorkspace, uint32_t transitionID);
    // The active transition's atomic flag, whether or not a transition runs.
    bool IsCurrentTransitionAtomic(const StateMachineConstant& constant, const StateMachineMemory& memory);
    const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSetIndex);
}
}

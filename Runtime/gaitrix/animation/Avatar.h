#pragma once
// Controller and avatar data: the read-only constants of an avatar (skeleton, bind pose, optional human)
// and of a controller (layers, state machines, parameters), the clip tables bound to a controller, and
// the per-animator instance data that the evaluation runs on: input (set each frame), memory (kept
// between frames, linked by offset pointers so it can be copied as one blob), workspaces and output
// (scratch and result, plain pointers). Every per-frame array is sized here from the constants (largest
// blend count, motion counts, parameter and node counts), so evaluation allocates nothing.
//
// Each creator returns null, having released what it made, when the allocator runs out; each destroyer
// frees what its creator made (not linked records) and ignores null. The constants are trusted: state
// machine and motion set indices of the layers must be valid (the loader checks stored controllers).

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/float4.h"
#include "Runtime/gaitrix/generic/xform.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace memory { class Allocator; }
struct ValueArrayConstant;
struct ValueArray;
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
    struct SkeletonMask;
}
namespace human { struct Human; }
namespace statemachine
{
    struct StateMachineConstant;
    struct StateMachineMemory;
    struct StateMachineWorkspace;
    struct StateMachineOutput;
}

namespace animation
{
    struct ClipMuscleConstant;
    struct ClipMuscleMemory;
    struct ClipMuscleOutput;

    enum LayerType : uint32_t
    {
        kLayerTypeHuman = 0,
        kLayerTypePoseBlender = 1
    };
    // "human", "poseblender", or "unknow" for any other value.
    const char* LayerTypeName(uint32_t layerType);

    enum LayerBlendingMode : int32_t
    {
        kLayerBlendingModeOverride = 0,
        kLayerBlendingModeAdditive = 1
    };

    struct alignas(16) AvatarConstant
    {
        OffsetPtr<skeleton::Skeleton> m_Skeleton;
        OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
        OffsetPtr<human::Human> m_Human;
        uint32_t m_HumanSkeletonIndexCount = 0;
        OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
        int32_t m_RootMotionBoneIndex = -1;
        math::xform m_RootMotionBoneX;

        // A human is linked and its skeleton has nodes.
        bool IsHuman() const;
        void AwakeFromLoad(memory::Allocator&) {}

        static const char* GetTypeString() { return "AvatarConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Skeleton, "m_Skeleton");
            transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
            transfer.Transfer(m_Human, "m_Human");
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_HumanSkeletonIndexCount, "m_HumanSkeletonIndexCount");
            OffsetPtrArrayTransfer<int32_t> indices(m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount);
            transfer.Transfer(indices, "m_HumanSkeletonIndexArray");
            transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
            transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        }
    };

    // The stored form of a layer's body mask: its two words, "word0" holding bits 0 to 31.
    struct HumanPoseMaskWords
    {
        uint32_t word0 = 0;
        uint32_t word1 = 0;

        static const char* GetTypeString() { return "HumanPoseMask"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(word0, "word0");
            transfer.Transfer(word1, "word1");
        }
    };

    struct HumanLayerConstant
    {
        uint32_t m_StateMachineIndex = 0;
        uint32_t m_StateMachineMotionSetIndex = 0;
        human::HumanPoseMask m_BodyMask;
        OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;
        uint32_t m_Binding = 0;
        int32_t m_LayerBlendingMode = kLayerBlendingModeOverride;
        float m_DefaultWeight = 0.0F;
        bool m_IKPass = true;
        bool m_SyncedLayerAffectsTiming = false;

        void AwakeFromLoad(memory::Allocator&) {}

        static const char* GetTypeString() { return "HumanLayerConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
            transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
            HumanPoseMaskWords mask;
            mask.word0 = m_BodyMask.word(0);
            mask.word1 = m_BodyMask.word(1);
            transfer.Transfer(mask, "m_BodyMask");
            if constexpr (TransferFunction::IsReading())
            {
                m_BodyMask.word(0) = mask.word0;
                // Bits above the mask's 59 stay clear.
                m_BodyMask.word(1) = mask.word1 & 0x07FFFFFFu;
            }
            transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
            transfer.Transfer(m_Binding, "m_Binding");
            transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
            transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
            transfer.Transfer(m_IKPass, "m_IKPass");
            transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
            transfer.Align();
        }
    };

    struct PoseBlenderLayerConstant
    {
        OffsetPtr<statemachine::StateMachineConstant> m_StateMachineConstant;

        void AwakeFromLoad(memory::Allocator& allocator);
    };

    struct ControllerConstant
    {
        uint32_t m_LayerCount = 0;
        OffsetPtr<OffsetPtr<HumanLayerConstant>> m_HumanLayerArray;
        uint32_t m_StateMachineCount = 0;
        OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
        OffsetPtr<ValueArrayConstant> m_Values;
        OffsetPtr<ValueArray> m_DefaultValues;

        // Refreshes the resolved links of the layers and state machines; changes no value.
        void AwakeFromLoad(memory::Allocator& allocator);

        static const char* GetTypeString() { return "ControllerConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            if constexpr (kBlob)
                transfer.Transfer(m_LayerCount, "m_LayerCount");
            OffsetPtrArrayTransfer<OffsetPtr<HumanLayerConstant>> layers(m_HumanLayerArray, m_LayerCount);
            transfer.Transfer(layers, "m_HumanLayerArray");
            if constexpr (kBlob)
                transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
            OffsetPtrArrayTransfer<OffsetPtr<statemachine::StateMachineConstant>> machines(m_StateMachineArray, m_StateMachineCount);
            transfer.Transfer(machines, "m_StateMachineArray");
            transfer.Transfer(m_Values, "m_Values");
            transfer.Transfer(m_DefaultValues, "m_DefaultValues");
        }
    };

    struct AnimationSetClip
    {
        const ClipMuscleConstant* m_Clip = nullptr;
        uint32_t m_ClipSize = 0;
    };

    struct AnimationSet
    {
        uint32_t m_LayerCount = 0;
        // Per layer, one entry per motion of the layer's motion set (null arrays without state machines).
        AnimationSetClip** m_ClipConstant = nullptr;
    };

    struct AnimationSetMemory
    {
        uint32_t m_LayerCount = 0;
        ClipMuscleMemory*** m_ClipMemory = nullptr;
    };

    struct AvatarInput
    {
        float m_DeltaTime = 0.0F;
        int32_t m_TargetIndex = -1;
        float m_TargetTime = 1.0F;
        float m_FeetPivotActive = 1.0F;
        bool m_StabilizeFeet = false;
        bool m_ForceStateTime = false;
        float m_StateTime = 0.0F;
        bool m_LayersAffectMassCenter = false;
    };

    struct ControllerMemory;

    struct alignas(16) AvatarMemory
    {
        OffsetPtr<ControllerMemory> m_ControllerMemory;
        math::xform m_AvatarX;
        math::xform m_LeftFootX;
        math::xform m_RightFootX;
        math::float4 m_Pivot = math::float4(0.0F, 0.0F, 0.0F, 0.0F);
        float m_PivotWeight = 0.5F;
        bool m_FirstEval = true;

        // The memory is only ever copied as a blob (CopyBlob): the recorder's frames.
        static const char* GetTypeString() { return "AvatarMemory"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ControllerMemory, "m_ControllerMemory");
            transfer.Transfer(m_AvatarX, "m_AvatarX");
            transfer.Transfer(m_LeftFootX, "m_LeftFootX");
            transfer.Transfer(m_RightFootX, "m_RightFootX");
            transfer.Transfer(m_Pivot, "m_Pivot");
            transfer.Transfer(m_PivotWeight, "m_PivotWeight");
            transfer.Transfer(m_FirstEval, "m_FirstEval");
        }
    };

    template<bool kIsWorkspace>
    struct BlendingState;

    // One layer's blended result (the snapshot of an interrupted transition).
    template<>
    struct alignas(16) BlendingState<false>
    {
        OffsetPtr<human::HumanPose> m_Pose;
        OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
        uint32_t m_SkeletonPoseMaskCount = 0;
        OffsetPtr<uint32_t> m_SkeletonPoseMask;
        math::xform m_DX;
        math::xform m_TargetX;
        math::xform m_PrevLeftFootX;
        math::xform m_PrevRightFootX;
        float m_GravityWeight = 0.0F;
        float m_BlendFactor = 0.0F;
        uint32_t m_AdditionalValueCount = 0;
        OffsetPtr<ValueArrayConstant> m_AdditionalValueConstant;
        OffsetPtr<ValueArray> m_AdditionalValue;
        OffsetPtr<int32_t> m_AdditionalValueIndexArray;

        static const char* GetTypeString() { return "BlendingState"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Pose, "m_Pose");
            transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
            transfer.Transfer(m_SkeletonPoseMaskCount, "m_SkeletonPoseMaskCount");
            OffsetPtrArrayTransfer<uint32_t> mask(m_SkeletonPoseMask, m_SkeletonPoseMaskCount);
            transfer.Transfer(mask, "m_SkeletonPoseMask");
            transfer.Transfer(m_DX, "m_DX");
            transfer.Transfer(m_TargetX, "m_TargetX");
            transfer.Transfer(m_PrevLeftFootX, "m_PrevLeftFootX");
            transfer.Transfer(m_PrevRightFootX, "m_PrevRightFootX");
            transfer.Transfer(m_GravityWeight, "m_GravityWeight");
            transfer.Transfer(m_BlendFactor, "m_BlendFactor");
            transfer.Transfer(m_AdditionalValueCount, "m_AdditionalValueCount");
            transfer.Transfer(m_AdditionalValueConstant, "m_AdditionalValueConstant");
            transfer.Transfer(m_AdditionalValue, "m_AdditionalValue");
            uint32_t indexCount = m_AdditionalValueCount;
            OffsetPtrArrayTransfer<int32_t> indices(m_AdditionalValueIndexArray, indexCount);
            transfer.Transfer(indices, "m_AdditionalValueIndexArray");
        }
    };

    // The blend workspace: one entry per blended motion in every array.
    template<>
    struct BlendingState<true>
    {
        human::HumanPose** m_Pose = nullptr;
        skeleton::SkeletonPose** m_SkeletonPose = nullptr;
        uint32_t* m_SkeletonPoseMaskCount = nullptr;
        uint32_t** m_SkeletonPoseMask = nullptr;
        math::xform* m_DX = nullptr;
        math::xform* m_TargetX = nullptr;
        math::xform* m_PrevLeftFootX = nullptr;
        math::xform* m_PrevRightFootX = nullptr;
        float* m_GravityWeight = nullptr;
        float* m_BlendFactor = nullptr;
        uint32_t* m_AdditionalValueCount = nullptr;
        const ValueArrayConstant** m_AdditionalValueConstant = nullptr;
        ValueArray** m_AdditionalValue = nullptr;
        int32_t** m_AdditionalValueIndexArray = nullptr;
        uint32_t m_Size = 0;
    };

    struct ControllerMemory
    {
        uint32_t m_StateMachineCount = 0;
        OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
        uint32_t m_HumanLayerCount = 0;
        OffsetPtr<BlendingState<false>> m_InteruptedTransitionsBlendingStateArray;
        OffsetPtr<float> m_LayerWeights;
        OffsetPtr<OffsetPtr<skeleton::SkeletonMask>> m_LayerSkeletonMask;
        uint32_t m_AdditionalCount = 0;
        OffsetPtr<bool> m_IsAdditionalArray;
        OffsetPtr<ValueArray> m_Values;

        static const char* GetTypeString() { return "ControllerMemory"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
            OffsetPtrArrayTransfer<OffsetPtr<statemachine::StateMachineMemory>> machines(m_StateMachineMemory, m_StateMachineCount);
            transfer.Transfer(machines, "m_StateMachineMemory");
            transfer.Transfer(m_HumanLayerCount, "m_HumanLayerCount");
            OffsetPtrArrayTransfer<BlendingState<false>> snapshots(m_InteruptedTransitionsBlendingStateArray, m_HumanLayerCount);
            transfer.Transfer(snapshots, "m_InteruptedTransitionsBlendingStateArray");
            uint32_t weightCount = m_HumanLayerCount;
            OffsetPtrArrayTransfer<float> weights(m_LayerWeights, weightCount);
            transfer.Transfer(weights, "m_LayerWeights");
            uint32_t maskCount = m_HumanLayerCount;
            OffsetPtrArrayTransfer<OffsetPtr<skeleton::SkeletonMask>> masks(m_LayerSkeletonMask, maskCount);
            transfer.Transfer(masks, "m_LayerSkeletonMask");
            transfer.Transfer(m_AdditionalCount, "m_AdditionalCount");
            OffsetPtrArrayTransfer<bool> additional(m_IsAdditionalArray, m_AdditionalCount);
            transfer.Transfer(additional, "m_IsAdditionalArray");
            transfer.Transfer(m_Values, "m_Values");
        }
    };

    struct ControllerWorkspace
    {
        statemachine::StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
        statemachine::StateMachineOutput** m_StateMachineOutput = nullptr;
        ValueArray* m_LayerValues = nullptr;
        float* m_LayerValueWeights = nullptr;
        uint32_t m_StateMachineCount = 0;
        uint32_t m_LayerCount = 0;
        ClipMuscleOutput*** m_ClipMuscleOutputArray = nullptr;
        float* m_MotionSetTimingWeightArray = nullptr;
        uint32_t m_MotionSetTimingWeightCount = 0;
        BlendingState<true>* m_BlendingState = nullptr;
        bool m_RunIKAndEnd = false;
        bool m_WriteSkeletonPose = false;
    };

    struct alignas(16) AvatarWorkspace
    {
        skeleton::SkeletonPose* m_BodySkeletonPoseWs = nullptr;
        skeleton::SkeletonPose* m_BodySkeletonPoseWsA = nullptr;
        skeleton::SkeletonPose* m_BodySkeletonPoseWsB = nullptr;
        uint32_t* m_BodySkeletonPoseMask = nullptr;
        skeleton::SkeletonPose* m_HumanSkeletonPoseWs = nullptr;
        skeleton::SkeletonPose* m_HumanSkeletonPoseWsA = nullptr;
        skeleton::SkeletonPose* m_HumanSkeletonPoseWsB = nullptr;
        ControllerWorkspace* m_ControllerWorkspace = nullptr;
        math::xform m_PredictedAvatarX;
        float m_LeftFootSpeedT = 0.0F;
        float m_LeftFootSpeedQ = 0.0F;
        float m_RightFootSpeedT = 0.0F;
        float m_RightFootSpeedQ = 0.0F;
        bool m_IKOnFeet = false;
    };

    struct alignas(16) AvatarOutput
    {
        human::HumanPose* m_HumanPoseBase = nullptr;
        human::HumanPose* m_HumanPose = nullptr;
        skeleton::SkeletonPose* m_SkeletonPose = nullptr;
        math::xform m_DX;
        math::xform m_TargetX;
        float m_GravityWeight = 0.0F;
    };

    // Constants. The linked parts stay their caller's.
    // For a human, the index array is sized to the human skeleton's nodes, left for the caller to fill.
    AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* defaultPose, human::Human* human, memory::Allocator& allocator);
    void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
    void InitializeAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
    void ClearAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
    HumanLayerConstant* CreateHumanLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator);
    void DestroyHumanLayerConstant(HumanLayerConstant* layer, memory::Allocator& allocator);
    PoseBlenderLayerConstant* CreatePoseBlenderLayerConstant(statemachine::StateMachineConstant* stateMachine, memory::Allocator& allocator);
    void DestroyPoseBlenderLayerConstant(PoseBlenderLayerConstant* layer, memory::Allocator& allocator);
    ControllerConstant* CreateControllerConstant(uint32_t layerCount, HumanLayerConstant* const* layers, uint32_t stateMachineCount,
        statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values, ValueArray* defaultValues, memory::Allocator& allocator);
    void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator);

    // The motions of a layer's motion set: the leaf counts of that set over the states of its machine.
    uint32_t GetLayerMotionCount(const ControllerConstant& controller, uint32_t layer);
    // The largest number of motions blended at once: twice the largest blend tree bound, at least 2.
    uint32_t GetMaxBlendCount(const ControllerConstant& controller);

    // Instance data.
    AvatarInput* CreateAvatarInput(const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
    // Frees the record only: a linked controller memory belongs to whoever made the combined blob.
    AvatarMemory* CreateAvatarMemory(const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
    AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
    AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
    // Does not destroy the layer skeleton masks: the caller does that first.
    ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
    // Does not destroy the clip outputs, which the caller creates when binding.
    ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
    BlendingState<true>* CreateBlendingState(uint32_t count, const AvatarConstant& avatar, memory::Allocator& allocator);
    void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator);
    // The entries are left for the binder; the destroyers do not free clips or clip memories.
    AnimationSet* CreateAnimationSet(const ControllerConstant& controller, memory::Allocator& allocator);
    void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
    AnimationSetMemory* CreateAnimationSetMemory(const ControllerConstant& controller, memory::Allocator& allocator);
    void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

    // For every parameter whose flag is set, copies the default's float slot into the values.
    void SetControlledParametersToDefault(ValueArray& values, const ValueArrayConstant& constant, const ValueArray& defaultValues, const bool* controlled);
}
}

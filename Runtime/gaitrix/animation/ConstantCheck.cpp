#include "Runtime/gaitrix/animation/ConstantCheck.h"

#include <cmath>
#include <cstdint>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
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
    // A stored array: a count with no storage means its storage could not be made or was unlinked.
    template<class T>
    bool Linked(const OffsetPtr<T>& array, uint32_t count)
    {
        return count == 0 || !array.IsNull();
    }

    bool InRange(int32_t index, uint32_t count)
    {
        return index == -1 || (index >= 0 && uint32_t(index) < count);
    }

    const char* CheckSkeleton(const skeleton::Skeleton& s)
    {
        if (!Linked(s.m_Node, s.m_Count) || !Linked(s.m_ID, s.m_Count) || !Linked(s.m_AxesArray, s.m_AxesCount))
            return "a skeleton array has no storage";
        for (uint32_t i = 0; i < s.m_Count; ++i)
        {
            const skeleton::Node& node = s.m_Node[i];
            const bool parentOk = i == 0 ? node.m_ParentId == -1 : node.m_ParentId >= 0 && uint32_t(node.m_ParentId) < i;
            if (!parentOk)
                return "a skeleton node does not follow its parent";
            if (!InRange(node.m_AxesId, s.m_AxesCount))
                return "a skeleton node's axes are out of range";
        }
        return nullptr;
    }

    // The skeleton's fault, or the pose's when it does not hold one xform per node.
    const char* CheckSkeletonAndPose(const OffsetPtr<skeleton::Skeleton>& s, const OffsetPtr<skeleton::SkeletonPose>& pose)
    {
        const uint32_t count = s.IsNull() ? 0 : s->m_Count;
        if (!s.IsNull())
            if (const char* fault = CheckSkeleton(*s))
                return fault;
        const uint32_t poseCount = pose.IsNull() ? 0 : pose->m_Count;
        if (poseCount != count || (!pose.IsNull() && !Linked(pose->m_X, pose->m_Count)))
            return "a pose does not hold one transform per skeleton node";
        return nullptr;
    }

    const char* CheckHuman(const human::Human& h)
    {
        if (const char* fault = CheckSkeletonAndPose(h.m_Skeleton, h.m_SkeletonPose))
            return fault;
        const uint32_t nodes = h.m_Skeleton.IsNull() ? 0 : h.m_Skeleton->m_Count;
        if (!Linked(h.m_Handles, h.m_HandlesCount) || !Linked(h.m_ColliderArray, h.m_ColliderCount))
            return "a human array has no storage";
        for (int b = 0; b < human::kLastBone; ++b)
        {
            if (!InRange(h.m_HumanBoneIndex[b], nodes))
                return "a human bone index is out of range";
            if (!InRange(h.m_ColliderIndex[b], h.m_ColliderCount))
                return "a human collider index is out of range";
        }
        const OffsetPtr<hand::Hand>* hands[] = {&h.m_LeftHand, &h.m_RightHand};
        for (const OffsetPtr<hand::Hand>* hand : hands)
        {
            if (hand->IsNull())
                continue;
            for (int b = 0; b < hand::kLastBone; ++b)
                if (!InRange((*hand)->m_HandBoneIndex[b], nodes))
                    return "a hand bone index is out of range";
        }
        for (uint32_t i = 0; i < h.m_HandlesCount; ++i)
            if (h.m_Handles[i].m_ParentHumanIndex >= uint32_t(human::kLastBone))
                return "a handle's bone is out of range";
        return nullptr;
    }

    uint32_t TypedCount(const ValueArray& values, uint32_t type)
    {
        switch (type)
        {
        case kVectorType: return values.m_VectorCount;
        case kFloatType: return values.m_FloatCount;
        case kInt32Type: return values.m_IntCount;
        case kBoolType: return values.m_BoolCount;
        default: return 0;
        }
    }

    // Every entry with storage must name a slot of the value array made for the constant and, when
    // given, of the stored values.
    const char* CheckValues(const ValueArrayConstant& constant, const ValueArray* stored)
    {
        if (!Linked(constant.m_ValueArray, constant.m_Count))
            return "a parameter array has no storage";
        uint32_t counts[kLastType] = {};
        for (uint32_t i = 0; i < constant.m_Count; ++i)
        {
            const uint32_t type = constant.m_ValueArray[i].m_Type;
            if (type == kVectorType || type == kFloatType || type == kInt32Type || type == kBoolType)
                ++counts[type];
        }
        if (stored != nullptr
            && (!Linked(stored->m_BoolValues, stored->m_BoolCount) || !Linked(stored->m_IntValues, stored->m_IntCount)
                || !Linked(stored->m_FloatValues, stored->m_FloatCount) || !Linked(stored->m_VectorValues, stored->m_VectorCount)))
            return "a value array has no storage";
        for (uint32_t i = 0; i < constant.m_Count; ++i)
        {
            const ValueConstant& value = constant.m_ValueArray[i];
            if (value.m_Type != kVectorType && value.m_Type != kFloatType && value.m_Type != kInt32Type && value.m_Type != kBoolType)
                continue;
            if (value.m_Index >= counts[value.m_Type] || (stored != nullptr && value.m_Index >= TypedCount(*stored, value.m_Type)))
                return "a parameter's slot is out of range";
        }
        return nullptr;
    }

    const char* CheckBlendTree(const BlendTreeConstant& tree)
    {
        if (!Linked(tree.m_NodeArray, tree.m_NodeCount))
            return "a blend tree has no node storage";
        for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        {
            if (tree.m_NodeArray[i].IsNull())
                return "a blend tree node is missing";
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
            if (!Linked(node.m_ChildIndices, node.m_ChildCount))
                return "a blend tree node has no child storage";
            // A duration that is no number would make the state's time and length none either.
            if (!std::isfinite(node.m_Duration) || !std::isfinite(node.m_CycleOffset))
                return "a blend tree leaf's duration or cycle offset is not a finite number";
            for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            {
                const uint32_t child = node.m_ChildIndices[c];
                if (child <= i || child >= tree.m_NodeCount)
                    return "a blend tree child does not follow its node inside the tree";
            }
            if (!node.m_Blend1dData.IsNull())
            {
                const Blend1dDataConstant& data = *node.m_Blend1dData;
                if (!Linked(data.m_ChildThresholdArray, data.m_ChildCount))
                    return "a blend tree threshold array has no storage";
                for (uint32_t c = 0; c < data.m_ChildCount; ++c)
                    if (!std::isfinite(data.m_ChildThresholdArray[c]))
                        return "a blend tree threshold is not a finite number";
            }
            if (!node.m_Blend2dData.IsNull())
            {
                const Blend2dDataConstant& data = *node.m_Blend2dData;
                if (!Linked(data.m_ChildPositionArray, data.m_ChildCount) || !Linked(data.m_ChildMagnitudeArray, data.m_ChildMagnitudeCount)
                    || !Linked(data.m_ChildPairVectorArray, data.m_ChildPairVectorCount)
                    || !Linked(data.m_ChildPairAvgMagInvArray, data.m_ChildPairAvgMagInvCount)
                    || !Linked(data.m_ChildNeighborListArray, data.m_ChildNeighborListCount))
                    return "a blend tree array has no storage";
                for (uint32_t n = 0; n < data.m_ChildNeighborListCount; ++n)
                {
                    const MotionNeighborList& list = data.m_ChildNeighborListArray[n];
                    if (!Linked(list.m_NeighborArray, list.m_Count))
                        return "a blend tree array has no storage";
                    for (uint32_t k = 0; k < list.m_Count; ++k)
                        if (list.m_NeighborArray[k] >= data.m_ChildCount)
                            return "a blend tree neighbour is out of range";
                }
            }
        }
        if (!tree.m_BlendEventArrayConstant.IsNull())
            return CheckValues(*tree.m_BlendEventArrayConstant, nullptr);
        return nullptr;
    }

    const char* CheckTransition(const OffsetPtr<statemachine::TransitionConstant>& link, uint32_t stateCount)
    {
        if (link.IsNull())
            return "a transition is missing";
        const statemachine::TransitionConstant& t = *link;
        if (!Linked(t.m_ConditionConstantArray, t.m_ConditionConstantCount))
            return "a transition has no condition storage";
        for (uint32_t c = 0; c < t.m_ConditionConstantCount; ++c)
            if (t.m_ConditionConstantArray[c].IsNull())
                return "a condition is missing";
        if (t.m_DestinationState >= stateCount)
            return "a transition's destination state is out of range";
        if (!std::isfinite(t.m_TransitionDuration) || !std::isfinite(t.m_TransitionOffset))
            return "a transition's duration or offset is not a finite number";
        return nullptr;
    }

    // Every motion set of a machine is played by one of the controller's layers; the instance data are
    // sized from the count, so it must not exceed them (a machine without states stores no per-set data).
    const char* CheckStateMachine(const statemachine::StateMachineConstant& machine, uint32_t layerCount)
    {
        if (machine.m_MotionSetCount > (layerCount > 1 ? layerCount : 1))
            return "a state machine has more motion sets than the controller has layers";
        if (!Linked(machine.m_StateConstantArray, machine.m_StateConstantCount)
            || !Linked(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount))
            return "a state machine array has no storage";
        const uint32_t states = machine.m_StateConstantCount;
        if (states != 0 && machine.m_DefaultState >= states)
            return "a default state is out of range";
        for (uint32_t i = 0; i < machine.m_AnyStateTransitionConstantCount; ++i)
            if (const char* fault = CheckTransition(machine.m_AnyStateTransitionConstantArray[i], states))
                return fault;
        for (uint32_t s = 0; s < states; ++s)
        {
            if (machine.m_StateConstantArray[s].IsNull())
                return "a state is missing";
            const statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            if (!std::isfinite(state.m_Speed) || !std::isfinite(state.m_CycleOffset))
                return "a state's speed or cycle offset is not a finite number";
            if (state.m_MotionSetCount != machine.m_MotionSetCount || !Linked(state.m_BlendTreeConstantIndexArray, state.m_MotionSetCount)
                || !Linked(state.m_LeafInfoArray, state.m_MotionSetCount))
                return "a state's per-motion-set arrays do not match the motion sets";
            if (!Linked(state.m_TransitionConstantArray, state.m_TransitionConstantCount) || !Linked(state.m_BlendTreeConstantArray, state.m_BlendTreeCount))
                return "a state array has no storage";
            for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
                if (const char* fault = CheckTransition(state.m_TransitionConstantArray[t], states))
                    return fault;
            for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
            {
                if (state.m_BlendTreeConstantArray[b].IsNull())
                    return "a blend tree is missing";
                if (const char* fault = CheckBlendTree(*state.m_BlendTreeConstantArray[b]))
                    return fault;
            }
            for (uint32_t m = 0; m < state.m_MotionSetCount; ++m)
            {
                if (!InRange(state.m_BlendTreeConstantIndexArray[m], state.m_BlendTreeCount))
                    return "a state's blend tree index is out of range";
                if (!Linked(state.m_LeafInfoArray[m].m_IDArray, state.m_LeafInfoArray[m].m_Count))
                    return "a leaf array has no storage";
            }
        }
        // The leaves of one motion set share the layer's clip slots: each state's run must lie inside.
        for (uint32_t m = 0; m < machine.m_MotionSetCount; ++m)
        {
            uint64_t slots = 0;
            for (uint32_t s = 0; s < states; ++s)
                slots += machine.m_StateConstantArray[s]->m_LeafInfoArray[m].m_Count;
            for (uint32_t s = 0; s < states; ++s)
            {
                const statemachine::LeafInfoConstant& leaves = machine.m_StateConstantArray[s]->m_LeafInfoArray[m];
                if (uint64_t(leaves.m_IndexOffset) + leaves.m_Count > slots)
                    return "a state's leaf offset is out of range";
            }
        }
        return nullptr;
    }
}

const char* ValidateAvatarConstant(const AvatarConstant& constant)
{
    if (const char* fault = CheckSkeletonAndPose(constant.m_Skeleton, constant.m_SkeletonPose))
        return fault;
    const uint32_t nodes = constant.m_Skeleton.IsNull() ? 0 : constant.m_Skeleton->m_Count;
    if (!constant.m_Human.IsNull())
        if (const char* fault = CheckHuman(*constant.m_Human))
            return fault;
    if (!Linked(constant.m_HumanSkeletonIndexArray, constant.m_HumanSkeletonIndexCount))
        return "the human skeleton index array has no storage";
    // An array of another length than the human skeleton is rebuilt by the avatar's consistency check.
    const uint32_t humanNodes = constant.m_Human.IsNull() || constant.m_Human->m_Skeleton.IsNull() ? 0 : constant.m_Human->m_Skeleton->m_Count;
    if (humanNodes == 0 || constant.m_HumanSkeletonIndexCount == humanNodes)
        for (uint32_t i = 0; i < constant.m_HumanSkeletonIndexCount; ++i)
            if (!InRange(constant.m_HumanSkeletonIndexArray[i], nodes))
                return "a human skeleton index is out of range";
    if (!InRange(constant.m_RootMotionBoneIndex, nodes))
        return "the root motion bone is out of range";
    return nullptr;
}

const char* ValidateControllerConstant(const ControllerConstant& constant)
{
    if (!Linked(constant.m_HumanLayerArray, constant.m_LayerCount) || !Linked(constant.m_StateMachineArray, constant.m_StateMachineCount))
        return "a controller array has no storage";
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        if (constant.m_StateMachineArray[i].IsNull())
            return "a state machine is missing";
        if (const char* fault = CheckStateMachine(*constant.m_StateMachineArray[i], constant.m_LayerCount))
            return fault;
    }
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        if (constant.m_HumanLayerArray[i].IsNull())
            return "a layer is missing";
        const HumanLayerConstant& layer = *constant.m_HumanLayerArray[i];
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return "a layer's state machine is out of range";
        if (layer.m_StateMachineMotionSetIndex >= constant.m_StateMachineArray[layer.m_StateMachineIndex]->m_MotionSetCount)
            return "a layer's motion set is out of range";
        if (!layer.m_SkeletonMask.IsNull() && !Linked(layer.m_SkeletonMask->m_Data, layer.m_SkeletonMask->m_Count))
            return "a skeleton mask has no storage";
    }
    if (!constant.m_Values.IsNull())
        return CheckValues(*constant.m_Values, constant.m_DefaultValues.Get());
    return nullptr;
}
}
}

// Controller and avatar data: workspaces sized from the largest blend tree, per-layer motion tables,
// controllers without state machines, layer type names, a new controller memory's weights and values,
// resetting curve-driven parameters, and every record made and released in pairs, also when the
// allocator refuses a request part-way.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::animation;
using namespace gaitrix::statemachine;

namespace
{
// Constants from a chained allocator (released at once): an avatar of 3 nodes, optionally human with a
// human skeleton of 5, and a controller whose largest tree blends treeChildren leaves (0: none).
struct Constants
{
    memory::ChainedAllocator allocator{ 8192 };
    AvatarConstant* avatar = nullptr;
    ControllerConstant* controller = nullptr;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;

    Constants(uint32_t treeChildren, bool human, bool withStateMachine = true)
    {
        skeleton::Skeleton* body = skeleton::CreateSkeleton(3, 0, allocator);
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(body, allocator);
        human::Human* h = nullptr;
        if (human)
        {
            h = allocator.Construct<human::Human>(16);
            h->m_Skeleton = skeleton::CreateSkeleton(5, 0, allocator);
        }
        avatar = CreateAvatarConstant(body, pose, h, allocator);

        const uint32_t types[] = { kFloatType, kFloatType, kInt32Type, kBoolType };
        values = CreateValueArrayConstant(types, 4, allocator);
        const char* names[] = { "speed", "curve", "count", "flag" };
        for (uint32_t k = 0; k < 4; ++k)
            values->m_ValueArray[k].m_ID = processCRC32(names[k]);
        defaults = CreateValueArray(values, allocator);
        defaults->m_FloatValues[0] = 1.5F;
        defaults->m_FloatValues[1] = -2.0F;
        defaults->m_IntValues[0] = 7;
        defaults->m_BoolValues[0] = true;

        HumanLayerConstant* layers[2] = { CreateHumanLayerConstant(0, 0, allocator), CreateHumanLayerConstant(0, 1, allocator) };
        layers[0]->m_DefaultWeight = 1.0F;
        layers[1]->m_DefaultWeight = 0.25F;
        StateMachineConstant* machine = nullptr;
        if (withStateMachine)
        {
            // State 0: a 2D tree of treeChildren leaves in set 0, a leaf in set 1; state 1: a leaf in set 0.
            BlendTreeConstant* first = nullptr;
            if (treeChildren > 0)
            {
                std::vector<BlendTreeNodeConstant*> nodes(1);
                std::vector<uint32_t> children;
                std::vector<Vector2f> positions;
                for (uint32_t k = 0; k < treeChildren; ++k)
                {
                    children.push_back(k + 1);
                    positions.push_back(Vector2f(float(k), 1.0F));
                    nodes.push_back(CreateBlendTreeNodeConstant(10 + k, 1.0F, false, 0.0F, allocator));
                }
                nodes[0] = CreateBlendTreeNodeConstant(processCRC32("speed"), processCRC32("curve"), kSimpleDirectional2D, treeChildren, children.data(),
                    positions.data(), allocator);
                first = CreateBlendTreeConstant(nodes.data(), uint32_t(nodes.size()), allocator);
            }
            BlendTreeConstant* state0[2] = { first, CreateBlendTreeConstant(30, 1.0F, allocator) };
            BlendTreeConstant* state1[2] = { CreateBlendTreeConstant(20, 1.0F, allocator), nullptr };
            StateConstant* states[2] = { CreateStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, state0, 2, 0, 0, false, allocator),
                CreateStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, state1, 2, 1, 0, false, allocator) };
            machine = CreateStateMachineConstant(states, 2, 1, nullptr, 0, 2, allocator);
        }
        controller = CreateControllerConstant(2, layers, withStateMachine ? 1 : 0, &machine, values, defaults, allocator);
    }
};

// Every instance record of one animator, made from a tracking allocator and released in reverse.
struct Instance
{
    AvatarInput* input = nullptr;
    AvatarMemory* avatarMemory = nullptr;
    AvatarWorkspace* avatarWorkspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    AnimationSet* set = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    ControllerMemory* controllerMemory = nullptr;

    // True when every creator succeeded.
    bool Create(const Constants& c, memory::Allocator& allocator)
    {
        input = CreateAvatarInput(*c.avatar, allocator);
        avatarMemory = CreateAvatarMemory(*c.avatar, allocator);
        avatarWorkspace = CreateAvatarWorkspace(*c.avatar, allocator);
        output = CreateAvatarOutput(*c.avatar, allocator);
        controllerWorkspace = CreateControllerWorkspace(*c.controller, *c.avatar, allocator);
        set = CreateAnimationSet(*c.controller, allocator);
        setMemory = CreateAnimationSetMemory(*c.controller, allocator);
        controllerMemory = CreateControllerMemory(*c.controller, *c.avatar, allocator);
        return input && avatarMemory && avatarWorkspace && output && controllerWorkspace && set && setMemory && controllerMemory;
    }
    void Destroy(memory::Allocator& allocator)
    {
        DestroyControllerMemory(controllerMemory, allocator);
        DestroyAnimationSetMemory(setMemory, allocator);
        DestroyAnimationSet(set, allocator);
        DestroyControllerWorkspace(controllerWorkspace, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(avatarWorkspace, allocator);
        DestroyAvatarMemory(avatarMemory, allocator);
        DestroyAvatarInput(input, allocator);
    }
};
}

TEST(AvatarData, WorkspacesAreSizedByTheLargestBlendTree)
{
    struct Case
    {
        uint32_t treeChildren;
        bool withStateMachine;
        uint32_t entries;
    };
    const Case cases[] = { { 3, true, 6 }, { 1, true, 2 }, { 0, true, 2 }, { 0, false, 2 } };
    for (const Case& c : cases)
    {
        Constants constants(c.treeChildren, false, c.withStateMachine);
        gaitrixtest::TrackingAllocator allocator;
        Instance instance;
        ASSERT_TRUE(instance.Create(constants, allocator));
        const ControllerWorkspace& ws = *instance.controllerWorkspace;
        EXPECT_EQ(c.entries, GetMaxBlendCount(*constants.controller)) << c.treeChildren;
        ASSERT_NE(nullptr, ws.m_BlendingState);
        EXPECT_EQ(c.entries, ws.m_BlendingState->m_Size) << c.treeChildren;
        for (uint32_t k = 0; k < c.entries; ++k)
        {
            EXPECT_EQ(3u, ws.m_BlendingState->m_SkeletonPose[k]->m_Count);
            EXPECT_EQ(1.0F, ws.m_BlendingState->m_DX[k].q.w);
            EXPECT_EQ(nullptr, ws.m_BlendingState->m_Pose[k]);
        }
        if (!c.withStateMachine)
        {
            EXPECT_EQ(0u, ws.m_StateMachineCount);
            EXPECT_EQ(nullptr, ws.m_ClipMuscleOutputArray);
            EXPECT_EQ(nullptr, ws.m_MotionSetTimingWeightArray);
            EXPECT_EQ(nullptr, instance.set->m_ClipConstant);
            EXPECT_EQ(nullptr, instance.setMemory->m_ClipMemory);
            EXPECT_EQ(0u, instance.controllerMemory->m_StateMachineCount);
        }
        else
        {
            ASSERT_EQ(1u, ws.m_StateMachineCount);
            // Layer 0 plays set 0 (the tree's leaves and state 1's leaf), layer 1 set 1 (one leaf).
            EXPECT_EQ(c.treeChildren + 1, GetLayerMotionCount(*constants.controller, 0));
            EXPECT_EQ(1u, GetLayerMotionCount(*constants.controller, 1));
            EXPECT_EQ(2u, ws.m_MotionSetTimingWeightCount);
            ASSERT_NE(nullptr, ws.m_ClipMuscleOutputArray);
            EXPECT_EQ(nullptr, ws.m_ClipMuscleOutputArray[1][0]);
            EXPECT_EQ(nullptr, instance.set->m_ClipConstant[1][0].m_Clip);
            const StateWorkspace& state = *ws.m_StateMachineWorkspace[0]->m_StateWorkspaceArray[0];
            EXPECT_EQ(c.entries, state.m_BlendTreeOutputArray[1]->m_OutputClipCapacity);
            EXPECT_EQ(1u, instance.controllerMemory->m_StateMachineMemory[0]->m_CurrentStateIndex);
        }
        instance.Destroy(allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
}

TEST(AvatarData, LayerTypeNames)
{
    EXPECT_STREQ("human", LayerTypeName(0));
    EXPECT_STREQ("poseblender", LayerTypeName(1));
    EXPECT_STREQ("unknow", LayerTypeName(7));
}

TEST(AvatarData, ANewMemoryHoldsTheDefaults)
{
    Constants constants(2, true);
    gaitrixtest::TrackingAllocator allocator;
    Instance instance;
    ASSERT_TRUE(instance.Create(constants, allocator));
    const ControllerMemory& memory = *instance.controllerMemory;
    ASSERT_EQ(2u, memory.m_HumanLayerCount);
    EXPECT_EQ(1.0F, memory.m_LayerWeights[0]);
    EXPECT_EQ(0.25F, memory.m_LayerWeights[1]);
    EXPECT_TRUE(memory.m_LayerSkeletonMask[0].IsNull());
    EXPECT_EQ(1.5F, memory.m_Values->m_FloatValues[0]);
    EXPECT_EQ(-2.0F, memory.m_Values->m_FloatValues[1]);
    EXPECT_EQ(7, memory.m_Values->m_IntValues[0]);
    EXPECT_TRUE(memory.m_Values->m_BoolValues[0]);
    ASSERT_EQ(4u, memory.m_AdditionalCount);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(memory.m_IsAdditionalArray[k]);
    const BlendingState<false>& snapshot = memory.m_InteruptedTransitionsBlendingStateArray[1];
    EXPECT_FALSE(snapshot.m_Pose.IsNull());
    EXPECT_EQ(3u, snapshot.m_SkeletonPose->m_Count);
    EXPECT_EQ(3u, snapshot.m_SkeletonPoseMaskCount);
    EXPECT_EQ(4u, snapshot.m_AdditionalValueCount);
    EXPECT_TRUE(snapshot.m_AdditionalValueConstant.IsNull());

    // The avatar side: a human avatar gets human-skeleton scratch, identity transforms, a first frame.
    EXPECT_TRUE(constants.avatar->IsHuman());
    EXPECT_EQ(5u, constants.avatar->m_HumanSkeletonIndexCount);
    EXPECT_EQ(-1, constants.avatar->m_RootMotionBoneIndex);
    EXPECT_EQ(5u, instance.avatarWorkspace->m_HumanSkeletonPoseWsB->m_Count);
    EXPECT_EQ(3u, instance.avatarWorkspace->m_BodySkeletonPoseWs->m_Count);
    EXPECT_EQ(nullptr, instance.avatarWorkspace->m_ControllerWorkspace);
    EXPECT_TRUE(instance.avatarMemory->m_FirstEval);
    EXPECT_EQ(0.5F, instance.avatarMemory->m_PivotWeight);
    EXPECT_TRUE(instance.avatarMemory->m_ControllerMemory.IsNull());
    EXPECT_EQ(1.0F, instance.avatarMemory->m_AvatarX.q.w);
    EXPECT_EQ(-1, instance.input->m_TargetIndex);
    EXPECT_EQ(1.0F, instance.input->m_TargetTime);
    EXPECT_EQ(0.0F, instance.output->m_GravityWeight);
    EXPECT_EQ(3u, instance.output->m_SkeletonPose->m_Count);
    instance.Destroy(allocator);
    EXPECT_EQ(0u, allocator.LiveCount());

    Constants generic(1, false);
    EXPECT_FALSE(generic.avatar->IsHuman());
    AvatarWorkspace* ws = CreateAvatarWorkspace(*generic.avatar, allocator);
    EXPECT_EQ(nullptr, ws->m_HumanSkeletonPoseWs);
    DestroyAvatarWorkspace(ws, allocator);
    EXPECT_EQ(0u, allocator.LiveCount());
}

TEST(AvatarData, ControlledParametersReturnToTheirDefaults)
{
    Constants constants(1, false);
    gaitrixtest::TrackingAllocator allocator;
    ValueArray* values = CreateValueArray(constants.values, allocator);
    values->m_FloatValues[0] = 9.0F;
    values->m_FloatValues[1] = 9.0F;
    const bool controlled[] = { false, true, false, false };
    SetControlledParametersToDefault(*values, *constants.values, *constants.defaults, controlled);
    EXPECT_EQ(9.0F, values->m_FloatValues[0]);
    EXPECT_EQ(-2.0F, values->m_FloatValues[1]);
    DestroyValueArray(values, allocator);
}

TEST(AvatarData, FailedAllocationsReturnNullAndLeaveNothing)
{
    Constants constants(3, true);
    int firstSuccess = -1;
    for (int budget = 0; budget < 400; ++budget)
    {
        gaitrixtest::TrackingAllocator allocator(budget);
        ControllerMemory* memory = CreateControllerMemory(*constants.controller, *constants.avatar, allocator);
        ControllerWorkspace* workspace = memory ? CreateControllerWorkspace(*constants.controller, *constants.avatar, allocator) : nullptr;
        AvatarWorkspace* avatarWorkspace = workspace ? CreateAvatarWorkspace(*constants.avatar, allocator) : nullptr;
        AvatarOutput* output = avatarWorkspace ? CreateAvatarOutput(*constants.avatar, allocator) : nullptr;
        AnimationSet* set = output ? CreateAnimationSet(*constants.controller, allocator) : nullptr;
        if (set != nullptr && firstSuccess < 0)
            firstSuccess = budget;
        DestroyAnimationSet(set, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(avatarWorkspace, allocator);
        DestroyControllerWorkspace(workspace, allocator);
        DestroyControllerMemory(memory, allocator);
        EXPECT_EQ(0u, allocator.LiveCount()) << "budget " << budget;
    }
    EXPECT_GT(firstSuccess, 0) << "every creator succeeds with enough memory";
}

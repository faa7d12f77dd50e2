// Layer pose evaluation and the avatar passes, on a generic four-node rig and on the synthetic humanoid
// with a two-layer controller (one state machine, a motion set per layer). Layer cases drive the state
// machine's output directly: a single clip copied, transition weights, weights summing to 0.5, the
// gravity weight rule, nodes above the root motion bone, loop blending at the end of the clip, and the
// snapshot of an interrupted transition (frozen once an atomic one runs). Avatar cases run the passes:
// base and later layers at weight 0, an override layer without the root, the feet pivot weight, foot
// stabilization, IK solving once, generic root motion with and without a root motion bone, and a count
// of every heap allocation while the passes run.

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/AvatarEvaluation.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/LayerPose.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/generic/vector.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/animation/AvatarScene.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"

// The sanitizer runtime's allocation hooks, absent from a build without one.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*))
    __attribute__((weak));

using namespace gaitrix;
using namespace gaitrix::animation;
using namespace gaitrix::statemachine;

namespace
{
using avatarscene::EvalCurve;

struct TrackedInstanceAllocator
{
    gaitrixtest::TrackingAllocator allocator;
};
struct EvalScene : TrackedInstanceAllocator, avatarscene::EvalScene
{
    explicit EvalScene(bool human, int32_t rootMotionBone = -1) : avatarscene::EvalScene(TrackedInstanceAllocator::allocator, human, rootMotionBone) {}
    gaitrixtest::TrackingAllocator& Tracking() { return TrackedInstanceAllocator::allocator; }
};

const math::float4& NodeT(const EvalScene& s, int32_t node) { return s.workspace->m_BodySkeletonPoseWs->m_X[node].t; }

// A generic clip moving Leg along z from z0 to z1 and turning it about x, with root motion along +z at
// 2 units per second and the curve-driven parameter going from 0 to 1.
std::vector<EvalCurve> LegCurves(float z0, float z1)
{
    return { { "Leg.z", z0, z1, 3, 2 }, { "Leg.qx", 0.0F, 0.6F, 3, 4 }, { "Leg.qw", 1.0F, 0.8F, 3, 7 }, { "MotionT.x", 0.0F, 0.0F }, { "MotionT.z", 0.0F, 2.0F },
        { "curveParam", 0.0F, 1.0F } };
}
}

TEST(LayerPose, ASingleClipIsThatClip)
{
    EvalScene s(false);
    ClipMuscleConstant* clip = s.AddClip(LegCurves(1.0F, 3.0F));
    s.Bind(0, 0, clip);
    s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
    human::HumanPose pose;
    BlendingState<false> result = s.EvaluateLayer(pose);
    gaitrixtest::ExpectNear4(NodeT(s, 3), math::float4(0.0F, -0.5F, 2.0F, 0.0F), 1e-6F, "leg");
    gaitrixtest::ExpectSameRotation(s.workspace->m_BodySkeletonPoseWs->m_X[3].q, math::normalise(math::float4(0.3F, 0, 0, 0.9F)), 1e-6F, "leg");
    gaitrixtest::ExpectNear4(NodeT(s, 1), math::float4(0.0F, 1.0F, 0.0F, 0.0F), 0.0F, "hips keeps its default");
    // No root motion bone: the clip's motion curves still give the layer's root motion.
    EXPECT_NEAR(0.6F, result.m_DX.t.z, 1e-5F);
    EXPECT_NEAR(0.5F, s.controllerWorkspace->m_LayerValues->m_FloatValues[1], 1e-6F);
    EXPECT_EQ(1.0F, s.controllerWorkspace->m_LayerValueWeights[1]);
    EXPECT_EQ(0.0F, s.controllerWorkspace->m_LayerValueWeights[0]);
    const uint32_t flags = s.workspace->m_BodySkeletonPoseMask[3];
    EXPECT_EQ((1u << 2) | (1u << 4) | (1u << 7), flags & 0x7FFu);
    EXPECT_EQ((1u << 14) | (1u << 16) | (1u << 19), flags & 0x7FF000u);
    EXPECT_TRUE(flags & skeleton::kNodeDrivenBitB);
}

TEST(LayerPose, ATransitionWeighsSourceAndDestination)
{
    EvalScene s(false);
    s.Bind(0, 0, s.AddClip(LegCurves(1.0F, 1.0F)));
    s.Bind(0, 1, s.AddClip(LegCurves(5.0F, 5.0F)));
    StateMachineOutput& out = s.MachineOutput();
    out.m_BlendFactor = 0.25F;
    s.SetMotions(out.m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
    s.SetMotions(out.m_NextBlendNode, 0, { { 1, 1.0F } }, 0.0F, 0.1F);
    human::HumanPose pose;
    s.EvaluateLayer(pose);
    EXPECT_EQ(0.75F, s.controllerWorkspace->m_BlendingState->m_BlendFactor[0]);
    EXPECT_EQ(0.25F, s.controllerWorkspace->m_BlendingState->m_BlendFactor[1]);
    EXPECT_NEAR(2.0F, NodeT(s, 3).z, 1e-6F);
    EXPECT_NEAR(1.0F, s.controllerWorkspace->m_LayerValueWeights[1], 1e-6F);
}

TEST(LayerPose, MissingWeightGoesToIdentity)
{
    EvalScene s(false);
    ClipMuscleConstant* clip = s.AddClip(LegCurves(2.0F, 2.0F));
    s.Bind(0, 0, clip);
    s.Bind(0, 1, clip);
    s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 0.25F }, { 1, 0.25F } }, 0.2F, 0.5F);
    human::HumanPose pose;
    BlendingState<false> result = s.EvaluateLayer(pose);
    EXPECT_NEAR(1.0F, NodeT(s, 3).z, 1e-6F) << "translations are the weighted sum";
    const math::float4 q = math::normalise(math::float4(0.3F, 0, 0, 0.9F));
    gaitrixtest::ExpectSameRotation(s.workspace->m_BodySkeletonPoseWs->m_X[3].q, math::normalise(q * 0.5F + math::float4(0, 0, 0, 0.5F)), 1e-6F, "halfway to identity");
    EXPECT_NEAR(0.3F, result.m_DX.t.z, 1e-5F);
}

TEST(LayerPose, GravityWeightRule)
{
    struct Case
    {
        bool gravityCurve;
        bool loopBlendY;
        int32_t rootMotionBone;
        float expected;
    };
    const Case cases[] = { { true, true, 2, 0.3F }, { true, false, -1, 0.3F }, { false, true, 2, 1.0F }, { false, true, -1, 0.0F }, { false, false, 2, 0.0F } };
    for (const Case& k : cases)
    {
        EvalScene s(false, k.rootMotionBone);
        std::vector<EvalCurve> curves = LegCurves(1.0F, 1.0F);
        if (k.gravityCurve)
            curves.push_back({ "GravityWeight", 0.3F, 0.3F });
        ClipMuscleConstant* clip = s.AddClip(curves);
        clip->m_LoopBlendPositionY = k.loopBlendY;
        s.Bind(0, 0, clip);
        s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
        human::HumanPose pose;
        EXPECT_NEAR(k.expected, s.EvaluateLayer(pose).m_GravityWeight, 1e-6F) << k.gravityCurve << k.loopBlendY << k.rootMotionBone;
    }
}

TEST(LayerPose, NodesAboveTheRootMotionBoneKeepTheDefault)
{
    EvalScene s(false, 2);
    std::vector<EvalCurve> curves = LegCurves(1.0F, 1.0F);
    curves.push_back({ "Hips.x", 7.0F, 7.0F, 1, 0 });
    s.Bind(0, 0, s.AddClip(curves));
    s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
    human::HumanPose pose;
    s.EvaluateLayer(pose);
    gaitrixtest::ExpectNear4(NodeT(s, 1), math::float4(0.0F, 1.0F, 0.0F, 0.0F), 1e-6F, "hips");
    EXPECT_EQ(0u, s.workspace->m_BodySkeletonPoseMask[1] & 0x7FFu);
    // The root carries the motion now: the root node is identity, the pelvis placed relative to the
    // motion frame (0.6 along z at the current time).
    gaitrixtest::ExpectNear4(s.workspace->m_BodySkeletonPoseWs->m_X[0].t, math::float4(0, 0, 0, 0), 0.0F, "root");
    gaitrixtest::ExpectNear4(NodeT(s, 2), math::float4(5.0F, 0.1F, -1.0F, 0.0F), 1e-5F, "pelvis");
}

TEST(LayerPose, LoopBlendingMeetsTheStartAtTheEnd)
{
    EvalScene s(false);
    // Leg runs from z 1 to 3; at the end of the cycle the loop blend shifts it back by start − stop.
    s.Bind(0, 0, s.AddClip({ { "Leg.z", 1.0F, 3.0F, 3, 2 } }, true));
    s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.9F, 0.99999F);
    human::HumanPose pose;
    s.EvaluateLayer(pose);
    EXPECT_NEAR(1.0F, NodeT(s, 3).z, 1e-3F);
    s.SetMotions(s.MachineOutput().m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
    s.EvaluateLayer(pose);
    EXPECT_NEAR(1.0F, NodeT(s, 3).z, 1e-5F) << "halfway: 2 shifted by half of -2";
}

TEST(LayerPose, AnInterruptedTransitionBlendsFromTheSnapshot)
{
    EvalScene s(false);
    s.Bind(0, 0, s.AddClip(LegCurves(1.0F, 1.0F)));
    s.Bind(0, 1, s.AddClip(LegCurves(5.0F, 5.0F)));
    StateMachineOutput& out = s.MachineOutput();
    StateMachineMemory& memory = s.MachineMemory();
    const BlendingState<false>& snapshot = s.controllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
    human::HumanPose pose;

    // A non-atomic transition at 0.5: the snapshot follows the layer's result.
    memory.m_InTransition = true;
    memory.m_TransitionId = 0;
    out.m_BlendFactor = 0.5F;
    s.SetMotions(out.m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.2F, 0.5F);
    s.SetMotions(out.m_NextBlendNode, 0, { { 1, 1.0F } }, 0.0F, 0.1F);
    s.EvaluateLayer(pose);
    EXPECT_NEAR(3.0F, snapshot.m_SkeletonPose->m_X[3].t.z, 1e-6F);
    // Both float parameters received weight (the one no clip has, its default's); the bool none.
    EXPECT_EQ(2u, snapshot.m_AdditionalValueCount);
    EXPECT_EQ(0, snapshot.m_AdditionalValueIndexArray[0]);
    EXPECT_EQ(1, snapshot.m_AdditionalValueIndexArray[1]);
    EXPECT_EQ(-1, snapshot.m_AdditionalValueIndexArray[2]);

    // Interrupted: the snapshot is the source at 1 − 0.25, the source clip is not read.
    memory.m_InInterruptedTransition = true;
    out.m_BlendFactor = 0.25F;
    s.SetMotions(out.m_CurrentBlendNode, 0, { { 0, 1.0F } }, 0.5F, 0.7F);
    const float sourceTime = s.clipOutputs[0]->m_NormalizedTime;
    s.EvaluateLayer(pose);
    EXPECT_NEAR(0.75F * 3.0F + 0.25F * 5.0F, NodeT(s, 3).z, 1e-5F);
    EXPECT_EQ(sourceTime, s.clipOutputs[0]->m_NormalizedTime);
    EXPECT_NEAR(3.5F, snapshot.m_SkeletonPose->m_X[3].t.z, 1e-5F) << "the snapshot keeps following";

    // An atomic transition interrupted: the snapshot stays as it was.
    memory.m_TransitionId = 1;
    out.m_BlendFactor = 0.75F;
    s.EvaluateLayer(pose);
    EXPECT_NEAR(0.25F * 3.5F + 0.75F * 5.0F, NodeT(s, 3).z, 1e-5F);
    EXPECT_NEAR(3.5F, snapshot.m_SkeletonPose->m_X[3].t.z, 1e-5F);
}

namespace
{
// The humanoid's muscle clip: the root still at height 1, "Spine Front-Back" at muscle, the left foot
// moving along z at leftSpeed units per second, the right foot still.
std::vector<EvalCurve> HumanCurves(float muscle, float leftSpeed, float rootSpeed = 0.0F)
{
    return { { "RootT.y", 1.0F, 1.0F }, { "RootT.z", 0.0F, rootSpeed }, { "RootQ.w", 1.0F, 1.0F }, { "Spine Front-Back", muscle, muscle },
        { "LeftFootT.x", -0.1F, -0.1F }, { "LeftFootT.y", 0.08F, 0.08F }, { "LeftFootT.z", 0.0F, leftSpeed }, { "LeftFootQ.w", 1.0F, 1.0F },
        { "RightFootT.x", 0.1F, 0.1F }, { "RightFootT.y", 0.08F, 0.08F }, { "RightFootQ.w", 1.0F, 1.0F }, { "curveParam", 0.5F, 0.5F } };
}

float SpineMuscle(const human::HumanPose& pose) { return pose.m_DoFArray[0]; }
}

TEST(AvatarPasses, LayersAtWeightZero)
{
    EvalScene s(true);
    ASSERT_TRUE(s.rig->ok);
    s.Bind(0, 0, s.AddClip(HumanCurves(0.4F, 0.0F)));
    s.Bind(1, 0, s.AddClip(HumanCurves(-0.6F, 0.0F)));
    s.controllerMemory->m_LayerWeights[0] = 0.0F;
    s.controllerMemory->m_LayerWeights[1] = 0.0F;
    s.Forward();
    // The base layer applies fully at weight 0; the later layer at 0 changes nothing but is read.
    EXPECT_NEAR(0.4F, SpineMuscle(*s.output->m_HumanPose), 1e-6F);
    EXPECT_NEAR(0.4F, SpineMuscle(*s.output->m_HumanPoseBase), 1e-6F);
    EXPECT_NEAR(0.1F, s.clipOutputs[1]->m_NormalizedTime, 1e-6F);
    EXPECT_NEAR(0.5F, s.controllerMemory->m_Values->m_FloatValues[1], 1e-6F) << "the base layer's curve";
}

TEST(AvatarPasses, AnOverrideLayerWithoutTheRootLeavesTheBase)
{
    EvalScene s(true);
    ASSERT_TRUE(s.rig->ok);
    s.Bind(0, 0, s.AddClip(HumanCurves(0.4F, 0.0F, 2.0F)));
    s.Bind(1, 0, s.AddClip(HumanCurves(-0.6F, 0.0F, 5.0F)));
    s.controllerMemory->m_LayerWeights[1] = 1.0F;
    HumanLayerConstant& layer = *s.controller->m_HumanLayerArray[1];
    layer.m_BodyMask.set(human::kMaskRootIndex, false);
    s.Forward();
    EXPECT_NEAR(-0.6F, SpineMuscle(*s.output->m_HumanPose), 1e-6F);
    EXPECT_NEAR(0.4F, SpineMuscle(*s.output->m_HumanPoseBase), 1e-6F);
    EXPECT_NEAR(0.2F, s.output->m_DX.t.z, 1e-4F) << "the base layer's root motion";
    // With the root in the mask the later layer moves the body and the root as well.
    layer.m_BodyMask.set(human::kMaskRootIndex, true);
    s.Forward();
    EXPECT_NEAR(-0.6F, SpineMuscle(*s.output->m_HumanPoseBase), 1e-6F);
    EXPECT_NEAR(0.5F, s.output->m_DX.t.z, 1e-4F);
}

TEST(AvatarPasses, TheSlowerFootIsThePivot)
{
    const struct { float leftSpeed; float weight; } cases[] = { { 0.0F, 0.5F }, { 1.0F, 1.25F / 1.5F } };
    for (const auto& k : cases)
    {
        EvalScene s(true);
        ASSERT_TRUE(s.rig->ok);
        s.Bind(0, 0, s.AddClip(HumanCurves(0.0F, k.leftSpeed)));
        s.Forward();
        s.Forward();
        EXPECT_NEAR(k.leftSpeed, s.workspace->m_LeftFootSpeedT, 1e-4F);
        EXPECT_NEAR(0.0F, s.workspace->m_RightFootSpeedT, 1e-4F);
        EXPECT_NEAR(k.weight, s.memory->m_PivotWeight, 1e-4F);
        const math::float4& left = s.output->m_HumanPose->m_GoalArray[0].m_X.t;
        const math::float4& right = s.output->m_HumanPose->m_GoalArray[1].m_X.t;
        gaitrixtest::ExpectNear4(s.memory->m_Pivot, left + (right - left) * k.weight, 1e-5F, "pivot");
    }
}

TEST(AvatarPasses, StabilizedFeetMoveOnlyAsFastAsTheAnimation)
{
    // The root stands still; the goal lies 1 unit from the foot's last position, 0.1 s later.
    const struct { float footSpeed; float moved; } cases[] = { { 0.05F, 0.0F }, { 0.5F, 0.05F }, { 2.0F, 0.4F }, { 20.0F, 1.0F } };
    for (const auto& k : cases)
    {
        EvalScene s(true);
        ASSERT_TRUE(s.rig->ok);
        s.input->m_StabilizeFeet = true;
        s.memory->m_FirstEval = false;
        s.memory->m_LeftFootX.t = math::float4(0.2F, 0.0F, 0.0F, 0.0F);
        s.workspace->m_LeftFootSpeedT = k.footSpeed;
        s.output->m_HumanPose->m_GoalArray[0].m_X.t = math::float4(0.2F, 0.0F, 1.0F, 0.0F);
        SetIKOnFeet(true, *s.avatar, *s.input, *s.memory, *s.workspace, *s.output);
        const human::HumanGoal& goal = s.output->m_HumanPose->m_GoalArray[0];
        gaitrixtest::ExpectNear4(goal.m_X.t, math::float4(0.2F, 0.0F, k.moved, 0.0F), 1e-5F, "speed " + std::to_string(k.footSpeed));
        gaitrixtest::ExpectNear4(s.memory->m_LeftFootX.t, goal.m_X.t, 0.0F, "kept");
        EXPECT_EQ(1.0F, goal.m_WeightT);
        EXPECT_EQ(1.0F, goal.m_WeightR);
    }
}

TEST(AvatarPasses, IKSolvesOnceAndResetsItsWeights)
{
    EvalScene s(true);
    ASSERT_TRUE(s.rig->ok);
    s.Bind(0, 0, s.AddClip(HumanCurves(0.2F, 0.3F)));
    s.Forward();
    EXPECT_TRUE(s.workspace->m_IKOnFeet);
    EvaluateAvatarRetarget(*s.avatar, *s.input, *s.output, *s.memory, *s.workspace, s.controller);
    human::HumanPose& pose = *s.output->m_HumanPose;
    EXPECT_EQ(1.0F, pose.m_GoalArray[0].m_WeightT);
    pose.m_GoalArray[0].m_X.t = pose.m_GoalArray[0].m_X.t + math::float4(0.05F, 0.1F, 0.1F, 0.0F);
    skeleton::SkeletonPose* before = s.rig->NewPose();
    skeleton::SkeletonPoseCopy(s.workspace->m_HumanSkeletonPoseWs, before);
    EvaluateAvatarIK(*s.avatar, *s.input, *s.output, *s.memory, *s.workspace, s.controller);
    const int32_t knee = s.rig->BoneNode(human::kLeftLowerLeg);
    EXPECT_GT(std::fabs(math::dot(before->m_X[knee].q, s.workspace->m_HumanSkeletonPoseWs->m_X[knee].q)), 0.0F);
    EXPECT_LT(std::fabs(math::dot(before->m_X[knee].q, s.workspace->m_HumanSkeletonPoseWs->m_X[knee].q)), 0.99999F) << "the knee bent";
    for (const human::HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(0.0F, goal.m_WeightT);
        EXPECT_EQ(0.0F, goal.m_WeightR);
    }
    gaitrixtest::ExpectNear4(s.memory->m_LeftFootX.t, pose.m_GoalArray[0].m_X.t, 0.0F, "left foot kept");

    skeleton::SkeletonPoseCopy(s.workspace->m_HumanSkeletonPoseWs, before);
    EvaluateAvatarIK(*s.avatar, *s.input, *s.output, *s.memory, *s.workspace, s.controller);
    for (uint32_t i = 1; i < before->m_Count; ++i)
        gaitrixtest::ExpectNear4(s.workspace->m_HumanSkeletonPoseWs->m_X[i].q, before->m_X[i].q, 0.0F, "second solve, node " + std::to_string(i));
}

TEST(AvatarPasses, GenericRootMotion)
{
    {
        // With a root motion bone the avatar root moves by the clips' motion of that bone.
        EvalScene s(false, 2);
        s.Bind(0, 0, s.AddClip(LegCurves(1.0F, 1.0F)));
        s.Forward();
        EXPECT_NEAR(0.2F, s.memory->m_AvatarX.t.z, 1e-5F);
        s.Forward();
        EXPECT_NEAR(0.4F, s.memory->m_AvatarX.t.z, 1e-5F);
    }
    {
        // Without one, and with no clip animating the root, the root holds its default on the first
        // frame and is left to the caller afterwards.
        EvalScene s(false);
        s.Bind(0, 0, s.AddClip(LegCurves(1.0F, 1.0F)));
        s.Forward();
        gaitrixtest::ExpectNear4(s.memory->m_AvatarX.t, math::float4(5, 0, 0, 0), 0.0F, "first frame");
        s.memory->m_FirstEval = false;
        s.memory->m_AvatarX.t = math::float4(1, 2, 3, 0);
        s.Forward();
        gaitrixtest::ExpectNear4(s.memory->m_AvatarX.t, math::float4(1, 2, 3, 0), 0.0F, "left to the caller");
    }
    {
        // A clip animating the root gives the root its xform.
        EvalScene s(false);
        std::vector<EvalCurve> curves = LegCurves(1.0F, 1.0F);
        curves.push_back({ "Root.y", 4.0F, 4.0F, 0, 1 });
        s.Bind(0, 0, s.AddClip(curves));
        s.memory->m_FirstEval = false;
        s.Forward();
        gaitrixtest::ExpectNear4(s.memory->m_AvatarX.t, math::float4(5, 4, 0, 0), 0.0F, "animated root");
    }
}

namespace
{
// Heap requests while counting: the memory manager's entry points (wrapped at link time for this
// program, CMakeLists.txt) and the system allocator (the sanitizer's hook, which only observes).
int s_EvalAllocations = 0;
bool s_EvalCounting = false;
void CountEvalAllocation(const volatile void*, size_t)
{
    if (s_EvalCounting)
        ++s_EvalAllocations;
}
void IgnoreEvalFree(const volatile void*) {}
void CountEvalRequest()
{
    if (s_EvalCounting)
        ++s_EvalAllocations;
}
}

extern "C"
{
void* __real__Z15malloc_internalmi10MemLabelIdiPKci(size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z15malloc_internalmi10MemLabelIdiPKci(size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountEvalRequest();
    return __real__Z15malloc_internalmi10MemLabelIdiPKci(size, align, label, options, file, line);
}
void* __real__Z15calloc_internalmmi10MemLabelIdiPKci(size_t, size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z15calloc_internalmmi10MemLabelIdiPKci(size_t count, size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountEvalRequest();
    return __real__Z15calloc_internalmmi10MemLabelIdiPKci(count, size, align, label, options, file, line);
}
void* __real__Z16realloc_internalPvmi10MemLabelIdiPKci(void*, size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z16realloc_internalPvmi10MemLabelIdiPKci(void* p, size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountEvalRequest();
    return __real__Z16realloc_internalPvmi10MemLabelIdiPKci(p, size, align, label, options, file, line);
}
void* __real__Znwm(size_t);
void* __wrap__Znwm(size_t size)
{
    CountEvalRequest();
    return __real__Znwm(size);
}
void* __real__Znam(size_t);
void* __wrap__Znam(size_t size)
{
    CountEvalRequest();
    return __real__Znam(size);
}
void* __real__ZnwmSt11align_val_t(size_t, std::align_val_t);
void* __wrap__ZnwmSt11align_val_t(size_t size, std::align_val_t align)
{
    CountEvalRequest();
    return __real__ZnwmSt11align_val_t(size, align);
}
void* __real__ZnamSt11align_val_t(size_t, std::align_val_t);
void* __wrap__ZnamSt11align_val_t(size_t size, std::align_val_t align)
{
    CountEvalRequest();
    return __real__ZnamSt11align_val_t(size, align);
}
}

TEST(AvatarPasses, NoPassAllocates)
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_install_malloc_and_free_hooks(CountEvalAllocation, IgnoreEvalFree) != 0;
    (void)hooked;
    // The count sees a heap request of this file, and one of the library's.
    s_EvalAllocations = 0;
    s_EvalCounting = true;
    // Kept in a volatile pointer: an optimiser may drop a new whose result is deleted unused.
    std::vector<int>* volatile probe = new std::vector<int>(3);
    s_EvalCounting = false;
    delete probe;
    ASSERT_GE(s_EvalAllocations, 2);
    {
        gaitrix::vector<int> grown;
        s_EvalAllocations = 0;
        s_EvalCounting = true;
        grown.push_back(1);
        s_EvalCounting = false;
        ASSERT_GE(s_EvalAllocations, 1);
    }
    EvalScene s(true);
    ASSERT_TRUE(s.rig->ok);
    s.Bind(0, 0, s.AddClip(HumanCurves(0.2F, 1.0F, 2.0F)));
    s.Bind(0, 1, s.AddClip(HumanCurves(0.3F, 0.0F, 1.0F)));
    s.Bind(1, 0, s.AddClip(HumanCurves(-0.2F, 0.5F)));
    s.controllerMemory->m_LayerWeights[1] = 0.5F;
    s.controller->m_HumanLayerArray[1]->m_LayerBlendingMode = kLayerBlendingModeOverride;
    s.input->m_StabilizeFeet = true;
    const int requests = s.Tracking().Requests();
    s_EvalAllocations = 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        s_EvalCounting = true;
        s.Forward();
        s.RetargetIKEnd();
        s.output->m_HumanPose->m_LookAtWeight = math::float4(0.5F, 0.5F, 0.5F, 0.5F);
        s.output->m_HumanPose->m_LookAtPosition = math::float4(1.0F, 1.6F, 2.0F, 0.0F);
        EvaluateAvatarIK(*s.avatar, *s.input, *s.output, *s.memory, *s.workspace, s.controller);
        EvaluateAvatarEnd(*s.avatar, *s.input, *s.output, *s.memory, *s.workspace, s.controller);
        s_EvalCounting = false;
        s.memory->m_FirstEval = false;
    }
    EXPECT_EQ(0, s_EvalAllocations);
    EXPECT_EQ(requests, s.Tracking().Requests());
    for (uint32_t i = 0; i < s.output->m_SkeletonPose->m_Count; ++i)
        EXPECT_TRUE(std::isfinite(s.output->m_SkeletonPose->m_X[i].q.w) && std::isfinite(s.output->m_SkeletonPose->m_X[i].t.y)) << i;
}

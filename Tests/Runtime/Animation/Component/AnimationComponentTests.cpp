// The Animation component: playing, cross-fading, blending, queueing, stopping, rewinding and layer
// synchronisation of its states, their weight fades and ends, and its clip list.

#include <cmath>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Runtime/Animation/Component/AnimationTestScene.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace animationtest;

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kDeformationModule, &kAnimationModule},
    EngineTestEnvironment::kWithMessageHandlers));

class AnimationPlaybackTest : public AnimationScene
{
};
const Vector3f kPlayZero(0, 0, 0);
const Vector3f kPlayFar(2, 4, 6);
}  // namespace

TEST_F(AnimationPlaybackTest, PlaySamplesTheClipAtTheStatesTime)
{
    AddClip("walk", kPlayZero, kPlayFar);
    EXPECT_TRUE(animation->Play("walk", Animation::kStopSameLayer));
    AnimationState* walk = animation->GetState("walk");
    ASSERT_NE(nullptr, walk);
    EXPECT_TRUE(walk->GetEnabled());
    EXPECT_EQ(1.0F, walk->GetWeight());
    Advance(0.5);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), ArmPosition(), 1e-5F);
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_TRUE(animation->IsPlaying("walk"));
    EXPECT_FALSE(animation->IsPlaying("run"));
}

TEST_F(AnimationPlaybackTest, ImmediateCrossFadeStopsTheLayerOnly)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("c", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    animation->GetState("c")->SetLayer(1);
    animation->Play("a", Animation::kStopSameLayer);
    animation->Play("c", Animation::kStopSameLayer);
    for (float fade : {0.0F, 0.001F})
    {
        SCOPED_TRACE(fade);
        animation->Play("a", Animation::kStopSameLayer);
        animation->CrossFade("b", fade, Animation::kStopSameLayer);
        EXPECT_FALSE(animation->GetState("a")->GetEnabled());
        EXPECT_EQ(0.0F, animation->GetState("a")->GetWeight());
        EXPECT_TRUE(animation->GetState("b")->GetEnabled());
        EXPECT_EQ(1.0F, animation->GetState("b")->GetWeight());
        EXPECT_TRUE(animation->GetState("c")->GetEnabled());
    }
    // All layers.
    animation->CrossFade("a", 0.0F, Animation::kStopAll);
    EXPECT_FALSE(animation->GetState("c")->GetEnabled());
}

TEST_F(AnimationPlaybackTest, CrossFadeMovesWeightsOverTheFadeAndStopsTheOther)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    animation->Play("a", Animation::kStopSameLayer);
    animation->CrossFade("b", 0.5F, Animation::kStopSameLayer);
    AnimationState* a = animation->GetState("a");
    AnimationState* b = animation->GetState("b");
    Advance(0.25);
    EXPECT_NEAR(0.5F, a->GetWeight(), 1e-5F);
    EXPECT_NEAR(0.5F, b->GetWeight(), 1e-5F);
    EXPECT_TRUE(a->GetEnabled());
    Advance(0.75);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_EQ(0.0F, a->GetWeight());
    EXPECT_EQ(1.0F, b->GetWeight());
    EXPECT_TRUE(b->GetEnabled());
}

TEST_F(AnimationPlaybackTest, BlendLeavesTheOtherStatesAlone)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    animation->Play("a", Animation::kStopSameLayer);
    animation->Blend("b", 0.5F, 0.5F);
    Advance(0.25);
    EXPECT_NEAR(0.25F, animation->GetState("b")->GetWeight(), 1e-5F);
    EXPECT_EQ(1.0F, animation->GetState("a")->GetWeight());
    Advance(1.0);
    EXPECT_EQ(0.5F, animation->GetState("b")->GetWeight());
    EXPECT_TRUE(animation->GetState("a")->GetEnabled());
}

TEST_F(AnimationPlaybackTest, PlayQueuedPlaysACloneOnceTheOnceStateEnds)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeOnce);
    AddClip("b", kPlayFar, kPlayZero, 1.0F, kWrapModeOnce);
    animation->Play("a", Animation::kStopSameLayer);
    animation->Play("b", Animation::kPlayQueuedDeprecated);
    ASSERT_EQ(1u, animation->GetQueued().size());
    AnimationState* clone = animation->GetQueued()[0].state;
    EXPECT_EQ("b - Queued Clone", clone->GetName());
    EXPECT_EQ("b", clone->GetParentName());
    EXPECT_TRUE(clone->IsClone());
    EXPECT_FALSE(animation->IsPlaying("b"));

    Advance(0.5);
    EXPECT_FALSE(clone->GetEnabled());
    Advance(1.0);  // nothing of "a" remains to play
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(animation->GetQueued().empty());
    EXPECT_TRUE(animation->IsPlaying("b"));
    EXPECT_FALSE(animation->GetState("a")->GetEnabled());
    Advance(1.5);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), ArmPosition(), 1e-5F);
    // The clone goes with the update in which it ends.
    Advance(2.25);
    EXPECT_FALSE(animation->IsPlaying("b"));
    EXPECT_EQ(2u, animation->GetStates().size());
}

TEST_F(AnimationPlaybackTest, QueuedEntriesWaitForTheirLayer)
{
    AddClip("loop", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("once", kPlayZero, kPlayFar, 1.0F, kWrapModeOnce);
    AddClip("next", kPlayZero, kPlayFar, 1.0F, kWrapModeOnce);

    // Behind a looping state: never.
    animation->Play("loop", Animation::kStopSameLayer);
    AnimationState* behindLoop = animation->QueueCrossFade("next", 0.25F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, behindLoop);
    for (double t : {1.0, 5.0, 20.0})
        Advance(t);
    EXPECT_FALSE(behindLoop->GetEnabled());
    animation->Stop();
    EXPECT_TRUE(animation->GetQueued().empty());

    // Behind a once state: when what remains of it drops to the fade length.
    SetNow(20.0);
    animation->Play("once", Animation::kStopSameLayer);
    AnimationState* behindOnce = animation->QueueCrossFade("next", 0.25F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    Advance(20.5);
    EXPECT_FALSE(behindOnce->GetEnabled());
    Advance(20.75);
    EXPECT_TRUE(behindOnce->GetEnabled());
    EXPECT_TRUE(behindOnce->IsFading());
    EXPECT_TRUE(animation->GetState("once")->IsFading());
}

TEST_F(AnimationPlaybackTest, StopAndRewindByName)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AnimationState* now = animation->QueueCrossFade("b", 0.0F, Animation::kPlayNow, Animation::kStopAll);
    AnimationState* queued = animation->QueueCrossFade("a", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, queued);
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(now->GetEnabled());
    animation->GetState("b")->SetEnabled(true);
    Advance(0.5);
    animation->Rewind("b");
    EXPECT_EQ(0.0, animation->GetState("b")->GetTime());
    EXPECT_EQ(0.5, now->GetTime());
    animation->Rewind();
    EXPECT_EQ(0.0, now->GetTime());

    animation->Stop("b");
    EXPECT_FALSE(animation->GetState("b")->GetEnabled());
    EXPECT_FALSE(now->GetEnabled());
    EXPECT_EQ(1u, animation->GetQueued().size());
    animation->Stop("a");
    EXPECT_TRUE(animation->GetQueued().empty());
    // Names nobody has change nothing and say nothing.
    LogCapture log;
    animation->Stop("nobody");
    animation->Rewind("nobody");
    EXPECT_FALSE(animation->IsPlaying("nobody"));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AnimationPlaybackTest, SyncedLayersRunAtTheirWeightedMeanSpeed)
{
    AddClip("short", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("long", kPlayZero, kPlayFar, 2.0F, kWrapModeLoop);
    animation->SyncLayer(0);
    animation->SyncLayer(0);
    EXPECT_EQ(std::vector<int>{0}, animation->GetSyncLayers());
    for (const char* name : {"short", "long"})
    {
        animation->GetState(name)->SetEnabled(true);
        animation->GetState(name)->SetWeight(1.0F);
    }
    Advance(0.5);
    // Mean normalised speed (1/1 + 1/2) / 2 = 0.75 per second of the whole clip.
    EXPECT_NEAR(0.375, animation->GetState("short")->GetTime(), 1e-6);
    EXPECT_NEAR(0.75, animation->GetState("long")->GetTime(), 1e-6);
    EXPECT_NEAR(0.75F, animation->GetState("short")->GetSyncedSpeed(), 1e-6F);
    EXPECT_NEAR(1.5F, animation->GetState("long")->GetSyncedSpeed(), 1e-6F);
    EXPECT_EQ(1.0F, animation->GetState("long")->GetSpeed());
}

TEST_F(AnimationPlaybackTest, ASyncedLayerIgnoresAClipWithoutLength)
{
    AddClip("walk", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AnimationClip& still = MakeClip("still", kPlayZero, kPlayFar);
    still.ClearCurves();
    AnimationCurveVec3 single;
    single.AddKey(KeyframeTpl<Vector3f>(0.0F, kPlayFar));
    still.AddPositionCurve(single, "");
    still.ClipWasModified();
    animation->AddClip(still);
    ASSERT_EQ(0.0F, animation->GetState("still")->GetLength());
    animation->SyncLayer(0);
    for (const char* name : {"walk", "still"})
    {
        animation->GetState(name)->SetEnabled(true);
        animation->GetState(name)->SetWeight(1.0F);
    }
    Advance(0.5);
    EXPECT_NEAR(0.5, animation->GetState("walk")->GetTime(), 1e-6);
    EXPECT_FALSE(std::isnan(animation->GetState("still")->GetTime()));
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), ArmPosition(), 1e-5F);
}

TEST_F(AnimationPlaybackTest, AddClipWithAKnownNameReplacesItsEntryAndState)
{
    AddClip("a", kPlayZero, kPlayFar);
    animation->Play("a", Animation::kStopSameLayer);
    AnimationClip& other = MakeClip("a", kPlayFar, kPlayZero);
    animation->AddClip(other);
    EXPECT_EQ(1, animation->GetClipCount());
    ASSERT_EQ(1u, animation->GetStates().size());
    AnimationState* state = animation->GetState("a");
    EXPECT_EQ(&other, state->GetClip());
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationPlaybackTest, AddClipUnderAFrameRangeCutsACopy)
{
    AnimationClip& clip = MakeClip("walk", kPlayZero, kPlayFar);
    clip.SetSampleRate(10.0F);
    animation->AddClip(clip, "half", 0, 5, false);
    ASSERT_EQ(1, animation->GetClipCount());
    AnimationClip* half = animation->GetClipWithNameSerialized("half");
    ASSERT_NE(nullptr, half);
    EXPECT_NE(&clip, half);
    EXPECT_NEAR(0.5F, half->GetRange().second, 1e-5F);
    animation->Play("half", Animation::kStopSameLayer);
    Advance(0.25);
    EXPECT_VECTOR_NEAR(Vector3f(0.5F, 1, 1.5F), ArmPosition(), 1e-4F);
    clips.push_back(half);
}

TEST_F(AnimationPlaybackTest, MisuseIsReported)
{
    AddClip("a", kPlayZero, kPlayFar);
    AnimationClip& human = MakeClip("human", kPlayZero, kPlayFar);
    human.SetAnimationType(AnimationClip::kHumanoidAnimationType);
    AnimationClip& absent = MakeClip("absent", kPlayZero, kPlayFar);
    LogCapture log;

    animation->AddClip(human);
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_TRUE(log.Contains("The AnimationClip 'human' used by the Animation component 'Root' must be marked as Legacy."));

    animation->CrossFade("nope", 0.2F, 0);
    EXPECT_TRUE(log.Contains("The animation state nope could not be played because it couldn't be found!\nPlease attach an animation clip "
                             "with the name 'nope' or call this function only for existing animations."));
    EXPECT_TRUE(animation->Play("nope", 0));

    animation->SetClip(PPtr<AnimationClip>(&absent));
    EXPECT_FALSE(animation->Play(Animation::kStopAll));
    EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
    animation->SetClip(PPtr<AnimationClip>(clips[0]));
    EXPECT_TRUE(animation->Play(Animation::kStopAll));

    AnimationState stranger;
    stranger.SetName("stranger");
    animation->Blend(stranger, 1.0F, 0.0F);
    EXPECT_EQ(nullptr, animation->QueueCrossFade(stranger, 0.0F, 0, 0));
    EXPECT_EQ(2, log.Count("The animation state stranger could not be played because it is not attached to the animation component!"));
}

TEST_F(AnimationPlaybackTest, RemovingAClipDeletesItsStatesAndClones)
{
    AnimationClip& a = AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    animation->Play("a", 0);
    animation->QueueCrossFade("a", 0.0F, Animation::kCompleteOthers, 0);
    EXPECT_EQ(3u, animation->GetStates().size());
    animation->RemoveClip(a);
    EXPECT_EQ(1u, animation->GetStates().size());
    EXPECT_TRUE(animation->GetQueued().empty());
    animation->RemoveClip("b");
    EXPECT_TRUE(animation->GetStates().empty());
    EXPECT_EQ(0, animation->GetClipCount());
}

// ---------------------------------------------------------------------------------------------------------
// States on their own: fades, ends, wrap modes.

TEST_F(AnimationPlaybackTest, ShortFadesReachTheirTargetWithinTheNextUpdate)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeLoop);
    AnimationState& state = *animation->GetState("a");
    state.SetEnabled(true);
    state.SetWeightTarget(1.0F, 0.0005F, false);
    EXPECT_FLOAT_EQ(100000.0F, state.GetWeightDelta());
    EXPECT_FALSE(state.UpdateFading(0.00002F));
    EXPECT_EQ(1.0F, state.GetWeight());
    EXPECT_FALSE(state.IsFading());

    // A faster fade towards the same target keeps its rate.
    state.SetWeightTarget(0.0F, 0.1F, false);
    EXPECT_FLOAT_EQ(-10.0F, state.GetWeightDelta());
    state.SetWeightTarget(0.0F, 1.0F, false);
    EXPECT_FLOAT_EQ(-10.0F, state.GetWeightDelta());
    // A rate of nearly nothing becomes immediate.
    state.SetWeightTargetImmediate(0.5F, false);
    state.SetWeightTarget(0.50001F, 1.0F, false);
    EXPECT_EQ(100000.0F, state.GetWeightDelta());
}

TEST_F(AnimationPlaybackTest, OnceStatesStopPastTheirEnd)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeOnce);
    animation->Play("a", 0);
    AnimationState& state = *animation->GetState("a");
    EXPECT_FALSE(state.UpdateAnimationState(0.5, *animation));
    EXPECT_FALSE(state.UpdateAnimationState(1.0, *animation));
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_TRUE(state.UpdateAnimationState(1.01, *animation));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0, state.GetTime());
    EXPECT_EQ(0.0F, state.GetWeight());
}

TEST_F(AnimationPlaybackTest, AStateMadeLongBeforeItIsEnabledStartsFromThatMoment)
{
    // Both states are made at 0; the cross-fade to "b" at 1.1 gives its first update a step of 0.1.
    AddClip("a", kPlayZero, kPlayFar, 2.0F, kWrapModeLoop);
    AddClip("b", kPlayZero, kPlayFar, 2.0F, kWrapModeLoop);
    animation->Play("a", Animation::kStopSameLayer);
    Advance(0.5);
    Advance(1.0);
    SetNow(1.1);
    animation->CrossFade("b", 0.5F, Animation::kStopSameLayer);
    Advance(1.2);
    const AnimationState& b = *animation->GetState("b");
    EXPECT_NEAR(0.2F, b.GetWeight(), 1e-4F);
    EXPECT_NEAR(0.1, b.GetTime(), 1e-4);
    // "a" fades from its own last update at 1.0.
    EXPECT_NEAR(0.6F, animation->GetState("a")->GetWeight(), 1e-4F);
}

TEST_F(AnimationPlaybackTest, TheAutomaticFadeOutEndsOnTime)
{
    AddClip("a", kPlayZero, kPlayFar, 1.0F, kWrapModeOnce);
    animation->CrossFade("a", 0.25F, 0);
    AnimationState& state = *animation->GetState("a");
    Advance(0.5);
    EXPECT_EQ(1.0F, state.GetWeight());
    Advance(0.75);
    EXPECT_EQ(1.0F, state.GetWeight());
    // 0.0625 s into the fade-out window: once for the time past its start and once for the step.
    Advance(0.8125);
    EXPECT_NEAR(0.5F, state.GetWeight(), 1e-5F);
    EXPECT_TRUE(state.GetEnabled());
    Advance(0.875);
    EXPECT_NEAR(0.25F, state.GetWeight(), 1e-5F);
    Advance(1.0);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0F, state.GetWeight());
}

TEST_F(AnimationPlaybackTest, WrapModesMapTheStatesTime)
{
    struct Case
    {
        int wrapMode;
        double time;
        float wrapped;
        bool stopped;
    };
    const Case cases[] = {
        {kWrapModeLoop, 2.25, 0.25F, false},      {kWrapModePingPong, 1.25, 0.75F, false},
        {kWrapModePingPong, 2.25, 0.25F, false},  {kWrapModeClampForever, 3.0, 1.0F, false},
        {kWrapModeOnce, 0.5, 0.5F, false},        {kWrapModeDefault, 0.75, 0.75F, false},
    };
    AddClip("a", kPlayZero, kPlayFar);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wrapMode << " at " << c.time);
        AnimationState& state = *animation->GetState("a");
        state.SetWrapMode(c.wrapMode);
        state.SetTime(0.0F);
        SetNow(0.0);
        state.SetEnabled(false);
        state.SetEnabled(true);
        state.SetWeight(1.0F);
        EXPECT_EQ(c.stopped, state.UpdateAnimationState(c.time, *animation));
        EXPECT_NEAR(c.wrapped, state.GetWrappedTime(), 1e-5F);
        EXPECT_DOUBLE_EQ(c.time, state.GetTime());
    }
    LogCapture log;
    AnimationState& state = *animation->GetState("a");
    state.SetWrapMode(3);
    state.SetTime(0.5F);
    SetNow(0.0);
    state.SetEnabled(false);
    state.SetEnabled(true);
    state.UpdateAnimationState(4.0, *animation);
    EXPECT_TRUE(log.Contains("Unknown wrapMode"));
    EXPECT_NEAR(4.5F, state.GetWrappedTime(), 1e-5F);
}

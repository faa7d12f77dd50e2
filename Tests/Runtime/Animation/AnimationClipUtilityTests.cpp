// Copying and cutting a clip's curves.

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

struct Clips
{
    AnimationClip* source = CreateObjectFromCode<AnimationClip>();
    AnimationClip* destination = CreateObjectFromCode<AnimationClip>();
    ~Clips()
    {
        DestroySingleObject(source);
        DestroySingleObject(destination);
    }
};

AnimationCurve Ramp(float from, float to, float fromValue, float toValue)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(from, fromValue));
    curve.AddKey(Keyframe(to, toValue));
    return curve;
}
}  // namespace

TEST(AnimationClipUtility, CopyReplacesEveryCurveList)
{
    Clips clips;
    clips.source->AddFloatCurve(Ramp(0, 1, 0, 1), "a", 4, "m_LocalPosition.x");
    AnimationCurveVec3 move;
    move.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(1, 2, 3)));
    clips.source->AddPositionCurve(move, "b");
    clips.destination->AddFloatCurve(Ramp(0, 1, 5, 5), "old", 23, "m_Enabled");
    CopyAnimation(*clips.source, *clips.destination);
    ASSERT_EQ(clips.destination->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clips.destination->GetFloatCurves()[0].path, "a");
    EXPECT_EQ(clips.destination->GetFloatCurves()[0].classID, 4);
    EXPECT_EQ(clips.destination->GetFloatCurves()[0].attribute, "m_LocalPosition.x");
    EXPECT_EQ(clips.destination->GetFloatCurves()[0].curve.GetKeyCount(), 2);
    ASSERT_EQ(clips.destination->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clips.destination->GetPositionCurves()[0].curve.GetKey(0).value, Vector3f(1, 2, 3));
}

TEST(AnimationClipUtility, ClipCutsTheRangeInEitherOrderAndDropsWhatCannotBeCut)
{
    Clips clips;
    clips.source->AddFloatCurve(Ramp(0, 4, 0, 8), "ramp", 4, "m_LocalPosition.x");
    AnimationCurve single;
    single.AddKey(Keyframe(1.5F, 3.0F));
    clips.source->AddFloatCurve(single, "single", 4, "m_LocalPosition.y");
    clips.source->AddFloatCurve(Ramp(3, 4, 1, 1), "late", 4, "m_LocalPosition.z");
    clips.destination->AddFloatCurve(Ramp(0, 1, 5, 5), "kept", 4, "m_LocalScale.x");

    ClipAnimation(*clips.source, *clips.destination, 2.0F, 1.0F, false);
    const AnimationClip::FloatCurves& out = clips.destination->GetFloatCurves();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].path, "kept");
    EXPECT_EQ(out[1].path, "ramp");
    EXPECT_EQ(out[1].attribute, "m_LocalPosition.x");
    const AnimationCurve& cut = out[1].curve;
    ASSERT_EQ(cut.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(cut.GetKey(0).time, 0.0F);
    EXPECT_FLOAT_EQ(cut.GetKey(1).time, 1.0F);
    EXPECT_EQ(cut.GetPreInfinityInternal(), kInternalClamp);
    EXPECT_EQ(cut.GetPostInfinityInternal(), kInternalClamp);
}

TEST(AnimationClipUtility, LoopFlagAddsAClosingKeyOneSampleLater)
{
    Clips clips;
    clips.source->SetSampleRate(30.0F);
    clips.source->AddFloatCurve(Ramp(0, 2, 4, 6), "ramp", 4, "m_LocalPosition.x");
    ClipAnimation(*clips.source, *clips.destination, 0.0F, 1.0F, true);
    ASSERT_EQ(clips.destination->GetFloatCurves().size(), 1u);
    const AnimationCurve& cut = clips.destination->GetFloatCurves()[0].curve;
    ASSERT_EQ(cut.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(cut.GetKey(2).time, 1.0F + 1.0F / 30.0F);
    EXPECT_FLOAT_EQ(cut.GetKey(2).value, cut.GetKey(0).value);

    // Without a sample rate there is no sample interval: no closing key rather than one at infinity.
    Clips still;
    still.source->SetSampleRate(0.0F);
    still.source->AddFloatCurve(Ramp(0, 2, 4, 6), "ramp", 4, "m_LocalPosition.x");
    ClipAnimation(*still.source, *still.destination, 0.0F, 1.0F, true);
    ASSERT_EQ(still.destination->GetFloatCurves().size(), 1u);
    EXPECT_EQ(still.destination->GetFloatCurves()[0].curve.GetKeyCount(), 2);
}

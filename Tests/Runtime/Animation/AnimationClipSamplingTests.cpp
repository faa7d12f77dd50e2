// Posing a hierarchy from a clip: wrap modes, one-key curves, zero rotations and curves that do not bind.

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

class SampleAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = CreateGameObject("Root", "Transform", nullptr);
        arm = CreateGameObject("Arm", "Transform", nullptr);
        arm->QueryTransform()->SetParent(root->QueryTransform());
        clip = CreateObjectFromCode<AnimationClip>();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(root);
        DestroySingleObject(clip);
    }

    // Arm moves from (0, 0, 0) at 0 to (2, 4, 6) at 1.
    void AddArmMove()
    {
        AnimationCurveVec3 move;
        move.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
        move.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(2, 4, 6)));
        // Straight segments: slopes of the line.
        for (int i = 0; i < 2; ++i)
        {
            move.GetKey(i).inSlope = Vector3f(2, 4, 6);
            move.GetKey(i).outSlope = Vector3f(2, 4, 6);
        }
        clip->AddPositionCurve(move, "Arm");
    }

    Nerin::GameObject* root = nullptr;
    Nerin::GameObject* arm = nullptr;
    AnimationClip* clip = nullptr;
};
}  // namespace

TEST_F(SampleAnimationTest, WrapModesPickTheSampledTime)
{
    AddArmMove();
    const struct
    {
        int wrapMode;
        float time;
        Vector3f expected;
    } cases[] = {
        {2, 2.5F, Vector3f(1, 2, 3)},   // repeats to 0.5
        {8, 2.5F, Vector3f(2, 4, 6)},   // clamps to 1
        {0, 2.5F, Vector3f(2, 4, 6)},   // 2.5 as is, held by the last key
        {4, 1.25F, Vector3f(1.5F, 3, 4.5F)},  // bounces back to 0.75
        {1, -3.0F, Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SampleAnimation(*root, *clip, c.time, c.wrapMode);
        const Vector3f p = arm->QueryTransform()->GetLocalPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5F) << c.wrapMode;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5F) << c.wrapMode;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5F) << c.wrapMode;
    }
}

TEST_F(SampleAnimationTest, ZeroRotationsBecomeTheIdentityAndOneKeyCurvesAreSkipped)
{
    arm->QueryTransform()->SetLocalRotation(Quaternionf(0, 0.6F, 0, 0.8F));
    AnimationCurveQuat zero;
    zero.AddKey(KeyframeTpl<Quaternionf>(0.0F, Quaternionf(0, 0, 0, 0)));
    zero.AddKey(KeyframeTpl<Quaternionf>(1.0F, Quaternionf(0, 0, 0, 0)));
    clip->AddRotationCurve(zero, "Arm");
    AnimationCurveVec3 single;
    single.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(9, 9, 9)));
    clip->AddScaleCurve(single, "Arm");
    AnimationCurve one;
    one.AddKey(Keyframe(0.0F, 5.0F));
    clip->AddFloatCurve(one, "", 4, "m_LocalPosition.x");
    // Nothing below the root by this name.
    AnimationCurveVec3 elsewhere;
    elsewhere.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(1, 1, 1)));
    elsewhere.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(1, 1, 1)));
    clip->AddPositionCurve(elsewhere, "Leg");

    SampleAnimation(*root, *clip, 0.5F, 2);
    const Quaternionf q = arm->QueryTransform()->GetLocalRotation();
    EXPECT_EQ(q.x, 0.0F);
    EXPECT_EQ(q.y, 0.0F);
    EXPECT_EQ(q.z, 0.0F);
    EXPECT_EQ(q.w, 1.0F);
    EXPECT_EQ(arm->QueryTransform()->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(root->QueryTransform()->GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(SampleAnimationTest, FloatCurvesWriteComponentsAndLaterCurvesWin)
{
    AddArmMove();
    AnimationCurve lift;
    lift.AddKey(Keyframe(0.0F, 10.0F));
    lift.AddKey(Keyframe(1.0F, 10.0F));
    clip->AddFloatCurve(lift, "Arm", 4, "m_LocalPosition.y");
    SampleAnimation(*root, *clip, 0.5F, 2);
    const Vector3f p = arm->QueryTransform()->GetLocalPosition();
    EXPECT_NEAR(p.x, 1.0F, 1e-5F);
    EXPECT_EQ(p.y, 10.0F);
    EXPECT_NEAR(p.z, 3.0F, 1e-5F);
}

#pragma once
// A small animated hierarchy for the Animation component's tests: a root with an Animation component and
// a child "Arm", clips that move the arm along straight lines, the animation manager in its slot and the
// world playing. Times are handed to the updates directly; without a time manager "now" is 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationWrapTime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/TimeManager.h"

namespace animationtest
{
// A straight position curve from `from` at 0 to `to` at `length`.
inline AnimationCurveVec3 Line(const Vector3f& from, const Vector3f& to, float length)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0F, from));
    curve.AddKey(KeyframeTpl<Vector3f>(length, to));
    const Vector3f slope = (to - from) * (1.0F / length);
    for (int i = 0; i < 2; ++i)
    {
        curve.GetKey(i).inSlope = slope;
        curve.GetKey(i).outSlope = slope;
    }
    return curve;
}

inline AnimationCurveQuat Hold(const Quaternionf& q, float length)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0F, q));
    curve.AddKey(KeyframeTpl<Quaternionf>(length, q));
    for (int i = 0; i < 2; ++i)
    {
        curve.GetKey(i).inSlope = Quaternionf(0, 0, 0, 0);
        curve.GetKey(i).outSlope = Quaternionf(0, 0, 0, 0);
    }
    return curve;
}

class AnimationScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIsWorldPlaying(true);
        time = CreateObjectFromCode<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        manager = CreateObjectFromCode<AnimationManager>();
        SetManagerPtrInContext(ManagerContext::kAnimationManager, manager);
        root = CreateGameObject("Root", "Transform", nullptr);
        arm = CreateGameObject("Arm", "Transform", nullptr);
        arm->QueryTransform()->SetParent(root->QueryTransform());
        animation = static_cast<Animation*>(AddComponent(*root, "Animation", nullptr));
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(root, true);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        SetManagerPtrInContext(ManagerContext::kAnimationManager, nullptr);
        DestroySingleObject(manager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
    }

    // Game time moves to `t` and the component is updated there.
    void Advance(double t)
    {
        time->SetTime(t);
        animation->UpdateAnimation(t);
    }
    void SetNow(double t) { time->SetTime(t); }

    // A legacy clip named `name` moving the arm (or the root, with path "") along a line.
    AnimationClip& MakeClip(const std::string& name, const Vector3f& from, const Vector3f& to, float length = 1.0F, int wrapMode = 0,
                            const char* path = "Arm")
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name.c_str());
        clip->SetAnimationType(AnimationClip::kLegacyAnimationType);
        clip->SetWrapMode(wrapMode);
        clip->AddPositionCurve(Line(from, to, length), path);
        clip->ClipWasModified();
        clips.push_back(clip);
        return *clip;
    }
    AnimationClip& AddClip(const std::string& name, const Vector3f& from, const Vector3f& to, float length = 1.0F, int wrapMode = 0)
    {
        AnimationClip& clip = MakeClip(name, from, to, length, wrapMode);
        animation->AddClip(clip);
        return clip;
    }
    Vector3f ArmPosition() const { return arm->QueryTransform()->GetLocalPosition(); }

    TimeManager* time = nullptr;
    AnimationManager* manager = nullptr;
    Nerin::GameObject* root = nullptr;
    Nerin::GameObject* arm = nullptr;
    Animation* animation = nullptr;
    std::vector<AnimationClip*> clips;
};

#define EXPECT_VECTOR_NEAR(expected, actual, tolerance)          \
    do                                                           \
    {                                                            \
        const Vector3f e_ = (expected);                          \
        const Vector3f a_ = (actual);                            \
        EXPECT_NEAR(e_.x, a_.x, tolerance);                      \
        EXPECT_NEAR(e_.y, a_.y, tolerance);                      \
        EXPECT_NEAR(e_.z, a_.z, tolerance);                      \
    } while (0)
}  // namespace animationtest

// The avatar, animator controller, animator clip and animator lines of scene descriptions: parsed with
// their settings and defaults, malformed lines refused with the line at fault; a made clip and controller
// played by an animator.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tools/SerializedFileWriter/AnimatorDescription.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));
}

TEST(AnimatorDescription, ParsesAvatarsAndControllers)
{
    const char* const text = "gameobject Hero\n"
                             "gameobject Hips\n"
                             "  parent Hero\n"
                             "avatar HeroAvatar\n"
                             "  skeleton Hero Hips\n"
                             "animatorcontroller Brain\n"
                             "  parameter float Speed 0.5\n"
                             "  parameter bool Jump\n"
                             "  state Idle loop\n"
                             "  state Walk speed -1.5\n"
                             "  transition Idle Walk exittime 0.9 duration 0.25\n"
                             "  transition Walk Idle\n"
                             "  transition Idle Walk if Jump ifnot Jump\n"
                             "  transition Walk Idle if Jump exittime 0.5\n"
                             "  state Wave clip Hello\n"
                             "animatorclip Hello\n"
                             "  length 2\n"
                             "  rotation Hips 0 10 0 0\n"
                             "  rotation Hips 1 20 0 0\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(1u, assets.Part<SceneAnimatorAssetsDescription>().avatars.size());
    EXPECT_EQ("HeroAvatar", assets.Part<SceneAnimatorAssetsDescription>().avatars[0].name);
    EXPECT_EQ((std::vector<std::string>{"Hero", "Hips"}), assets.Part<SceneAnimatorAssetsDescription>().avatars[0].skeleton);
    ASSERT_EQ(1u, assets.Part<SceneAnimatorAssetsDescription>().animatorControllers.size());
    const SceneAnimatorControllerDescription& brain = assets.Part<SceneAnimatorAssetsDescription>().animatorControllers[0];
    ASSERT_EQ(2u, brain.parameters.size());
    EXPECT_EQ(SceneAnimatorParameter::Float, brain.parameters[0].type);
    EXPECT_EQ(0.5F, brain.parameters[0].value);
    EXPECT_EQ(SceneAnimatorParameter::Bool, brain.parameters[1].type);
    EXPECT_EQ(0.0F, brain.parameters[1].value);
    ASSERT_EQ(3u, brain.states.size());
    EXPECT_EQ("", brain.states[0].clip);
    EXPECT_EQ("Hello", brain.states[2].clip);
    EXPECT_TRUE(brain.states[0].loop);
    EXPECT_EQ(1.0F, brain.states[0].speed);
    EXPECT_EQ(-1.5F, brain.states[1].speed);
    ASSERT_EQ(4u, brain.transitions.size());
    EXPECT_EQ(0.9F, brain.transitions[0].exitTime);
    EXPECT_EQ(0.25F, brain.transitions[0].duration);
    EXPECT_TRUE(brain.transitions[0].hasExitTime);
    EXPECT_EQ(1.0F, brain.transitions[1].exitTime);
    EXPECT_EQ(0.0F, brain.transitions[1].duration);
    EXPECT_TRUE(brain.transitions[1].hasExitTime) << "no condition: the exit time";
    EXPECT_FALSE(brain.transitions[2].hasExitTime) << "bool conditions alone";
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Jump", true}, {"Jump", false}}), brain.transitions[2].conditions);
    EXPECT_TRUE(brain.transitions[3].hasExitTime);
    EXPECT_EQ(0.5F, brain.transitions[3].exitTime);
    ASSERT_EQ(1u, assets.Part<SceneAnimatorAssetsDescription>().animatorClips.size());
    const SceneAnimatorClipDescription& hello = assets.Part<SceneAnimatorAssetsDescription>().animatorClips[0];
    EXPECT_EQ(2.0F, hello.length);
    ASSERT_EQ(2u, hello.rotationKeys.size());
    EXPECT_EQ("Hips", hello.rotationKeys[1].object);
    EXPECT_EQ(1.0F, hello.rotationKeys[1].time);
    EXPECT_EQ(20.0F, hello.rotationKeys[1].euler[0]);
    EXPECT_EQ("", scene[0].Part<SceneAnimatorDescription>().avatar);
}

// A made clip binds the object's rotation curves, and an animator playing a made controller turns the
// object as the keys say; a bool condition switches the state. The clip turns "Arm" from 0 to 90 degrees
// about x over its one second, linearly between the keys' quaternions; the state loops.
TEST(AnimatorDescription, MadeClipAndControllerPlayOnAnAnimator)
{
    SceneAnimatorClipDescription turn;
    turn.name = "Turn";
    turn.rotationKeys = {{"Arm", 0.0F, {0.0F, 0.0F, 0.0F}}, {"Arm", 1.0F, {90.0F, 0.0F, 0.0F}}};
    SceneAnimatorControllerDescription brain;
    brain.name = "Brain";
    brain.parameters.push_back({SceneAnimatorParameter::Bool, "Go", 0.0F});
    brain.states.push_back({"Rest", 1.0F, true, ""});
    brain.states.push_back({"Turning", 1.0F, true, "Turn"});
    SceneAnimatorTransition go;
    go.from = "Rest";
    go.to = "Turning";
    go.conditions.emplace_back("Go", true);
    brain.transitions.push_back(go);

    std::vector<Object*> made;
    std::string error;
    AnimationClip* clip = MakeAnimatorClip(turn, made, error);
    ASSERT_NE(nullptr, clip) << error;
    const gaitrix::animation::Clip& curves = *clip->GetRuntimeAsset()->m_Clip;
    ASSERT_EQ(4u, curves.m_Binding->m_Count);
    for (uint32_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(gaitrix::processCRC32("Arm"), curves.m_Binding->m_ValueArray[c].m_ID);
        EXPECT_EQ(gaitrix::CRCKey(gaitrix::eString(gaitrix::eQuaternionX + c)), curves.m_Binding->m_ValueArray[c].m_TypeID);
    }
    EXPECT_EQ(nullptr, MakeAnimatorController(brain, {}, made, error)) << "the clip is not among the given ones";
    EXPECT_EQ("the state \"Turning\" of \"Brain\" plays \"Turn\", which is not an animator clip of the description", error);
    SceneAnimatorControllerDescription wrong = brain;
    wrong.transitions[0].conditions[0].first = "Stop";
    EXPECT_EQ(nullptr, MakeAnimatorController(wrong, {{"Turn", clip}}, made, error));
    EXPECT_EQ("the transition \"Rest\" -> \"Turning\" of \"Brain\" names \"Stop\", which is not one of its bool parameters", error);
    AnimatorController* controller = MakeAnimatorController(brain, {{"Turn", clip}}, made, error);
    ASSERT_NE(nullptr, controller) << error;
    ASSERT_EQ(1u, controller->GetAnimationClips().size());
    EXPECT_EQ(clip, static_cast<AnimationClip*>(controller->GetAnimationClips()[0]));

    Nerin::GameObject* root = CreateGameObject("Post", "Transform", "Animator", nullptr);
    Nerin::GameObject* arm = CreateGameObject("Arm", "Transform", nullptr);
    arm->QueryTransform()->SetParent(root->QueryTransform());
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(*root, "");
    Animator& animator = *root->QueryComponent<Animator>();
    animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
    animator.SetAvatar(avatar);
    animator.SetAnimatorController(controller);
    ASSERT_TRUE(animator.IsInitialize());
    animator.Update(0.1F);
    EXPECT_EQ("Rest", animator.GetAnimatorStateName(0, true));
    EXPECT_FLOAT_EQ(1.0F, arm->QueryTransform()->GetLocalRotation().w) << "no clip: the arm stays";
    ASSERT_EQ(Animator::kParameterMatchesType, animator.SetBool(gaitrix::processCRC32("Go"), true));
    animator.Update(0.0F);
    animator.Update(0.5F);
    EXPECT_EQ("Turning", animator.GetAnimatorStateName(0, true));
    Animator::StateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
    const double angle = std::fmod(double(info.normalizedTime), 1.0) * 90.0;
    // Linear between the keys' quaternions (0, 0, 0, 1) and (sin 45, 0, 0, cos 45), then normalised.
    const double u = angle / 90.0;
    const double x = u * std::sin(std::acos(-1.0) / 4.0), w = 1.0 - u + u * std::cos(std::acos(-1.0) / 4.0);
    const double n = std::sqrt(x * x + w * w);
    EXPECT_NEAR(x / n, arm->QueryTransform()->GetLocalRotation().x, 2e-3) << info.normalizedTime;
    EXPECT_NEAR(w / n, arm->QueryTransform()->GetLocalRotation().w, 2e-3) << info.normalizedTime;

    DestroyObjectHighLevel(root, true);
    DestroySingleObject(avatar);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
}

TEST(AnimatorDescription, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"avatar\n", "line 1: an avatar needs a name"},
        {"avatar A\navatar A\n", "line 2: the avatar name \"A\" is used twice"},
        {"avatar A\n  skeleton\n", "line 2: skeleton names at least one game object"},
        {"avatar A\n  bones B\n", "line 2: unknown avatar property \"bones\""},
        {"animatorcontroller\n", "line 1: an animatorcontroller needs a name"},
        {"animatorcontroller C\n  parameter vector V\n", "line 2: parameter needs a type (float, int or bool) and a name"},
        {"animatorcontroller C\n  parameter float V x\n", "line 2: parameter needs a type, a name and at most one finite default"},
        {"animatorcontroller C\n  state\n", "line 2: state needs a name"},
        {"animatorcontroller C\n  state S speed\n", "line 2: state takes speed <s>, loop and clip <clip>"},
        {"animatorcontroller C\n  state S clip\n", "line 2: state takes speed <s>, loop and clip <clip>"},
        {"animatorcontroller C\n  transition S T if\n", "line 2: if needs the name of a bool parameter"},
        {"animatorclip\n", "line 1: an animatorclip needs a name"},
        {"animatorclip K\nanimatorclip K\n", "line 2: the animatorclip name \"K\" is used twice"},
        {"animatorclip K\n  length 0\n", "line 2: length needs one positive number of seconds"},
        {"animatorclip K\n  rotation Arm 0 1 2\n", "line 2: rotation needs a game object, a time of at least 0 and three Euler angles"},
        {"animatorclip K\n  rotation Arm 1 0 0 0\n  rotation Arm 0.5 0 0 0\n", "line 3: the rotation keys of \"Arm\" must follow each other in time"},
        {"animatorclip K\n  scale Arm 0 1 1 1\n", "line 2: unknown animatorclip property \"scale\""},
        {"gameobject G\n  animator A\n", "line 2: animator needs the names of an avatar and of an animator controller"},
        {"gameobject G\n  animator A C culling 2\n", "line 2: animator takes culling <0|1>"},
        {"gameobject G\n  animator A C\n  animator A C\n", "line 3: a game object has one animator"},
        {"animatorcontroller C\n  transition S\n", "line 2: transition needs the names of two states"},
        {"animatorcontroller C\n  transition S T duration -1\n",
         "line 2: transition takes exittime <t> and duration <d>, each at least 0, and if <bool> and ifnot <bool>"},
        {"animatorcontroller C\n  layer L\n", "line 2: unknown animatorcontroller property \"layer\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

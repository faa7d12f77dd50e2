// The Animator component: its stored layout against hand-written bytes in both byte orders, a safe read
// of data without its last three fields, its defaults, and the neutral answers of an unbound animator.

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

// Behaviour part (game object reference, enabled byte, aligned), then the two references as (instance
// ID, 0), the culling mode and the two flags back to back: 34 bytes.
std::vector<uint8_t> StoredAnimator(bool big, int gameObject, int avatar, int controller, int culling, bool rootMotion, bool physics)
{
    ByteTable t;
    t.big = big;
    t.At(0, uint32_t(gameObject), 4).At(8, 1, 1);
    t.At(12, uint32_t(avatar), 4).At(20, uint32_t(controller), 4);
    t.At(28, uint32_t(culling), 4).At(32, rootMotion ? 1 : 0, 1).At(33, physics ? 1 : 0, 1);
    return t.Size(34).out;
}

struct Scene
{
    Nerin::GameObject* go = CreateGameObject("Animated", "Transform", "Animator", nullptr);
    Animator& animator = *go->QueryComponent<Animator>();
    ~Scene() { DestroyObjectHighLevel(go, true); }
};
}

TEST(AnimatorComponent, StoredLayoutMatchesHandWrittenBytes)
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "swapped" : "native");
        Scene scene;
        const std::vector<uint8_t> bytes =
            StoredAnimator(big, scene.go->GetInstanceID(), avatar->GetInstanceID(), controller->GetInstanceID(), 0, false, true);
        ASSERT_TRUE(ReadAllObjectBytes(scene.animator, bytes, big));
        EXPECT_EQ(avatar, scene.animator.GetAvatar());
        EXPECT_EQ(controller, scene.animator.GetAnimatorController());
        EXPECT_EQ(0, scene.animator.GetCullingMode());
        EXPECT_FALSE(scene.animator.GetApplyRootMotion());
        EXPECT_TRUE(scene.animator.GetAnimatePhysics());
        EXPECT_TRUE(scene.animator.IsValid());
        if (!big)
            EXPECT_EQ(bytes, WriteObjectBytes(scene.animator));
    }
    DestroySingleObject(controller);
    DestroySingleObject(avatar);
}

// Data written before the culling mode and the two flags existed keeps the defaults 1, true and false.
TEST(AnimatorComponent, SafeReadWithoutTheLastThreeFieldsKeepsTheDefaults)
{
    Scene scene;
    TypeTree tree;
    GenerateTypeTree(scene.animator, tree, kNoTransferInstructionFlags);
    const size_t before = tree.m_Children.size();
    tree.m_Children.erase(std::remove_if(tree.m_Children.begin(), tree.m_Children.end(),
                                         [](const TypeTree& child) {
                                             return child.m_Name == "m_CullingMode" || child.m_Name == "m_ApplyRootMotion" ||
                                                    child.m_Name == "m_AnimatePhysics";
                                         }),
                          tree.m_Children.end());
    ASSERT_EQ(before - 3, tree.m_Children.size());
    std::vector<uint8_t> bytes = StoredAnimator(false, scene.go->GetInstanceID(), 0, 0, 0, false, true);
    bytes.resize(28);
    ASSERT_TRUE(SafeReadObjectBytes(scene.animator, tree, bytes));
    EXPECT_EQ(1, scene.animator.GetCullingMode());
    EXPECT_TRUE(scene.animator.GetApplyRootMotion());
    EXPECT_FALSE(scene.animator.GetAnimatePhysics());
    EXPECT_EQ(nullptr, scene.animator.GetAvatar());
}

TEST(AnimatorComponent, ResetRestoresTheDefaults)
{
    Scene scene;
    ASSERT_TRUE(ReadAllObjectBytes(scene.animator, StoredAnimator(false, scene.go->GetInstanceID(), 0, 0, 0, false, true), false));
    scene.animator.Reset();
    EXPECT_EQ(1, scene.animator.GetCullingMode());
    EXPECT_TRUE(scene.animator.GetApplyRootMotion());
    EXPECT_FALSE(scene.animator.GetAnimatePhysics());
}

// Without avatar and controller the animator is not valid and answers neutral values; only animator
// controllers are taken as runtime controllers.
TEST(AnimatorComponent, UnboundAnimatorAnswersNeutralValues)
{
    Scene scene;
    Animator& a = scene.animator;
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.IsAvatarInitialize());
    EXPECT_FALSE(a.IsInitialize());
    EXPECT_FALSE(a.IsHuman());
    EXPECT_EQ(1.0F, a.GetHumanScale());
    EXPECT_EQ(0, a.GetBoneCount());
    EXPECT_EQ(nullptr, a.GetBone(0));
    EXPECT_EQ(1.0F, a.GetSpeed());
    EXPECT_EQ(Animator::kRecorderNormal, a.GetRecorderMode());
    EXPECT_EQ(-1, a.GetRecorder().GetFrameCount());

    RuntimeAnimatorController* plain = CreateObjectFromCode<RuntimeAnimatorController>();
    a.SetRuntimeAnimatorController(plain);
    EXPECT_EQ(nullptr, a.GetAnimatorController());
    a.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(nullptr, a.GetAnimatorController());
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    a.SetRuntimeAnimatorController(controller);
    EXPECT_EQ(controller, a.GetRuntimeAnimatorController());
    EXPECT_FALSE(a.IsValid());
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    a.SetAvatar(avatar);
    EXPECT_TRUE(a.IsValid());
    a.SetAvatar(nullptr);
    a.SetAnimatorController(nullptr);
    DestroySingleObject(avatar);
    DestroySingleObject(controller);
    DestroySingleObject(plain);
}

TEST(AnimatorComponent, WarningsFollowTheLogWarningsFlag)
{
    Scene scene;
    LogCapture log(LogCapture::kConsoleEntries);
    scene.animator.WarningStringIfLoggingActive("first warning");
    scene.animator.SetLogWarnings(false);
    scene.animator.WarningStringIfLoggingActive("second warning");
    EXPECT_EQ(1, log.Count("first warning"));
    EXPECT_EQ(0, log.Count("second warning"));
    EXPECT_EQ(scene.animator.GetInstanceID(), log.Find("first warning").instanceID);
}

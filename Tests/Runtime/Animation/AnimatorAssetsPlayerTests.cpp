// What a game sees: a level written by the data-folder writer from a scene description with an avatar
// over its game objects and an animator controller loads in the player without errors, and both assets
// arrive usable: the avatar valid with its skeleton and names, the controller with its constant. The
// engine is started here the way the player starts it, so this program has no shared object-model
// environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const ::testing::Environment* const s_Modules = ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule, &kAnimationModule}));
}

TEST(AnimatorAssetsInThePlayer, ALevelWithAnAvatarAndAControllerLoadsBothValid)
{
    char pattern[] = "/tmp/nerin-avatar-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    setenv("HOME", folder.c_str(), 1);
    std::ofstream(folder + "/level.scene") << "gameobject Hero\n"
                                              "gameobject Hips\n"
                                              "  parent Hero\n"
                                              "  position 0 1 0\n"
                                              "gameobject Head\n"
                                              "  parent Hips\n"
                                              "  position 0 0.7 0\n"
                                              "  rotation 0 90 0\n"
                                              "avatar HeroAvatar\n"
                                              "  skeleton Hero Hips Head\n"
                                              "animatorcontroller HeroBrain\n"
                                              "  parameter float Speed 0.5\n"
                                              "  parameter bool Jump\n"
                                              "  state Idle loop\n"
                                              "  state Walk speed 1.5\n"
                                              "  transition Idle Walk exittime 0.9 duration 0.25\n";
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder + "/Data", "mainData=129@1,13@2,30@7,55@11,141@12,47@13",
                                                                 "--scene", "mainData=" + folder + "/level.scene", "sharedassets0.assets=" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder + "/Data"));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    PlayerLoadFirstLevel();

    std::vector<Object*> avatars, controllers;
    Object::FindObjectsOfType(ClassID(Avatar), &avatars);
    Object::FindObjectsOfType(ClassID(AnimatorController), &controllers);
    ASSERT_EQ(1u, avatars.size());
    ASSERT_EQ(1u, controllers.size());
    Avatar& avatar = *static_cast<Avatar*>(avatars[0]);
    EXPECT_STREQ("HeroAvatar", avatar.GetName());
    ASSERT_TRUE(avatar.IsValid());
    EXPECT_FALSE(avatar.IsHuman());
    const gaitrix::skeleton::Skeleton& skeleton = *avatar.GetAsset()->m_Skeleton;
    ASSERT_EQ(3u, skeleton.m_Count);
    EXPECT_EQ(1, skeleton.m_Node[2].m_ParentId);
    EXPECT_EQ("Head", FindString(avatar.GetTOS(), skeleton.m_ID[2]));
    EXPECT_FLOAT_EQ(0.7F, avatar.GetAsset()->m_SkeletonPose->m_X[2].t.y);

    AnimatorController& controller = *static_cast<AnimatorController*>(controllers[0]);
    EXPECT_STREQ("HeroBrain", controller.GetName());
    gaitrix::animation::ControllerConstant* constant = controller.GetAsset();
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(1u, constant->m_StateMachineCount);
    const gaitrix::statemachine::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(2u, machine.m_StateConstantCount);
    EXPECT_EQ("Walk", controller.StringFromID(machine.m_StateConstantArray[1]->m_ID));
    EXPECT_EQ(1.5F, machine.m_StateConstantArray[1]->m_Speed);
    ASSERT_EQ(1u, machine.m_StateConstantArray[0]->m_TransitionConstantCount);
    EXPECT_EQ(1u, machine.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState);
    EXPECT_EQ(0.5F, constant->m_DefaultValues->m_FloatValues[0]);
    EXPECT_EQ("Base Layer", controller.StringFromID(constant->m_HumanLayerArray[0]->m_Binding));

    for (size_t i = 0; i < log.Types().size(); ++i)
        EXPECT_NE(LogType_Error, log.Types()[i]) << log.Messages()[i];
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

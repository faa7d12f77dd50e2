// What a game sees: the data-folder writer stores the physics settings in "mainData" and the player,
// starting on that folder, loads the physics manager and pushes its settings into the kit. The engine is
// started here the way the player starts it, so this program has no shared object-model environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Modules =
    ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule, &kDynamicsModule}));
}

TEST(PhysicsStartup, WrittenSettingsReachTheKitWhenThePlayerStarts)
{
    char pattern[] = "/tmp/nerin-physics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string command = std::string(NERIN_WRITER_TOOL) + " " + folder +
                                " mainData=129@1,13@2,30@7,55@11,141@12,47@13 --physics-gravity 0.5,-3,0.25 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // Both start-up phases as the player runs them in batch mode; the global managers load in the second.
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder, folder));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsPersistent());
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -3.0F);
    const Vector3f gravity = kit->GetGravity(GetDynamicsScene());
    EXPECT_FLOAT_EQ(gravity.x, 0.5F);
    EXPECT_FLOAT_EQ(gravity.y, -3.0F);
    EXPECT_FLOAT_EQ(gravity.z, 0.25F);
    // The kit-held settings the writer stored: the manager's defaults.
    EXPECT_FLOAT_EQ(kit->GetParameter(physkit::Parameter::SkinWidth), 0.01F);
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2.0F);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_TRUE(kit->GetGroupCollisionFlag(GetDynamicsScene(), 31, 31));
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

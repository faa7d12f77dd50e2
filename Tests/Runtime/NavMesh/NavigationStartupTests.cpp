// What a game sees: the data-folder writer stores the navigation layers in "mainData" (local file ID 17,
// manager slot 16) and the player, starting on that folder, loads them with the other global managers.
// The engine is started here the way the player starts it, so this program has no shared environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Runtime/Modules/EngineModule.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const ::testing::Environment* const s_Modules =
    ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule, &kNavigationModule}));
}

// The module's row is in the program's table; its script bindings are the bindings library's, registered
// with the engine's, so the module registers none of its own.
TEST(NavigationStartup, ModuleRowIsInTheProgramTableWithoutBindingsOfItsOwn)
{
    const std::span<const EngineModule* const> modules = GetProgramEngineModules();
    EXPECT_NE(std::find(modules.begin(), modules.end(), &kNavigationModule), modules.end());
    EXPECT_EQ(kNavigationModule.registerInternalCalls, nullptr);
}

TEST(NavigationStartup, MainDataWithNavigationLayersLoads)
{
    char pattern[] = "/tmp/nerin-navigation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder, "mainData=129@1,13@2,30@7,141@12,47@13,126@17" } });
    ASSERT_EQ(written.exitStatus, 0) << written.Describe() << "\n" << written.output;

    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder, folder));
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(layers->IsPersistent());
    EXPECT_EQ(layers->GetNavMeshLayerFromName("Jump"), 2U);
    EXPECT_EQ(layers->GetLayerCost(2), 2.0F);
    EXPECT_EQ(layers->GetLayer(1).name, "Not Walkable");
    EXPECT_TRUE(PlayerCleanup(true, false));
    std::filesystem::remove_all(folder);
}

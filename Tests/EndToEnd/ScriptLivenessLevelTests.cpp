// Assets that only a game script's static fields hold stay loaded through the unused-asset collection
// and the one a level load runs, in a game assembly whose name begins like the runtime's own libraries
// ("SystemsInventory.dll", Scripts/Liveness/SystemsInventory.cs): plain statics, statics of struct type
// (nested too), statics of a generic class's instance (Registry<Texture2D>), of a generic struct and of
// a struct type. The texture nothing holds any more goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

TEST(ScriptLivenessLevel, TexturesHeldByAnyStaticOfAGameAssemblySurviveUnloadingAndALevelLoad)
{
    PlayerSandbox sandbox;
    const std::string keeper = sandbox.Root() + "/keeper.scene", reporter = sandbox.Root() + "/reporter.scene";
    WriteTextFile(keeper, "gameobject Keeper\n  script SystemsInventory.dll InventoryKeeper\n");
    WriteTextFile(reporter, "gameobject Reporter\n  script SystemsInventory.dll InventoryReporter\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--levels",
                                                  "Assets/Keeper.scene,Assets/Reporter.scene", "--scene", "mainData=" + keeper,
                                                  "sharedassets0.assets=", "level0=", "--scene", "level0=" + reporter,
                                                  "sharedassets1.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code error;
    fs::copy_file(NERIN_SYSTEMS_INVENTORY, sandbox.AppFolder() + "/Data/Managed/SystemsInventory.dll", error);
    ASSERT_FALSE(error) << error.message();

    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile });
    const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    const std::string held = "generic class list, generic class static, generic struct, plain static, static of a struct, "
                             "struct in a struct, struct static\n";
    EXPECT_NE(std::string::npos, log.find("Inventory made: dropped, " + held)) << log;
    EXPECT_NE(std::string::npos, log.find("Inventory after unloading: " + held)) << log;
    EXPECT_NE(std::string::npos, log.find("Inventory after the level load: " + held)) << log;
}

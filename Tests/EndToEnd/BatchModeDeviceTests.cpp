// Batch-mode levels and the graphics device: a level whose files hold nothing graphical starts without the
// graphics driver, and its script's first rendering makes the device on the spot; a level with a camera
// has the driver from the start.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
// The settings managers and the script manager only: the standard set brings the sample game's levels.
const char* const kManagers = "mainData=129@1,13@2,78@3,116@6,30@7,5@8,141@12,47@13";

// Plays the one-level game of the watcher's game object (its lines besides the script) in batch mode and
// answers the log; the test has failed when the run did not end well.
std::string PlayLateDeviceLevel(PlayerSandbox& sandbox, const std::string& watcher)
{
    const std::string scene = sandbox.Root() + "/level.scene";
    WriteTextFile(scene, "gameobject Watcher\n" + watcher + "  script EndToEndScripts.dll LateDevice\n");
    std::string output;
    if (!AddAssemblies(sandbox) || !sandbox.WriteDataFolder("Data", {kManagers, "--scene", "mainData=" + scene, "sharedassets0.assets="}, &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", log});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    return ReadTextFile(log);
}
} // namespace

// The camera the script makes clears its render texture to (0.25, 0.5, 0.75): read back as bytes, within
// one step of rounding; the device's name is the driver's.
TEST(BatchModeDevice, ALevelWithoutGraphicsMakesTheDeviceWhenItsScriptRenders)
{
    PlayerSandbox sandbox;
    const std::string log = PlayLateDeviceLevel(sandbox, "");
    EXPECT_NE(std::string::npos, log.find("LateDevice first frame: driver not loaded")) << log;
    std::smatch match;
    const std::regex rendered("LateDevice rendered: (\\d+) (\\d+) (\\d+), device '([^']+)', driver loaded");
    ASSERT_TRUE(std::regex_search(log, match, rendered)) << log;
    EXPECT_NEAR(64, std::stoi(match[1].str()), 1) << log;
    EXPECT_NEAR(128, std::stoi(match[2].str()), 1) << log;
    EXPECT_NEAR(191, std::stoi(match[3].str()), 1) << log;
}

TEST(BatchModeDevice, ALevelWithACameraHasTheDriverFromTheStart)
{
    PlayerSandbox sandbox;
    const std::string log = PlayLateDeviceLevel(sandbox, "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n");
    EXPECT_NE(std::string::npos, log.find("LateDevice first frame: driver loaded")) << log;
    EXPECT_NE(std::string::npos, log.find("LateDevice rendered: ")) << log;
}

// The level's files hold nothing graphical, its script mounts a bundle that does and loads it on the loading
// thread: the device is made on the main thread when the bundle is mounted, so the bundle's shader is taken
// and the crate is drawn.
TEST(BatchModeDevice, ABundleLoadedInTheBackgroundIntoALevelWithoutGraphicsIsDrawn)
{
    PlayerSandbox sandbox;
    std::error_code error;
    std::filesystem::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/Diffuse.shader", sandbox.Root() + "/Diffuse.shader", error);
    const std::string crate = sandbox.Root() + "/crate.scene";
    WriteTextFile(crate, "texture Orange\n  size 4 4\n  color 255 160 40 255\nmaterial CrateMat\n  shader Diffuse.shader\n"
                         "  texture _MainTex Orange\ngameobject Crate\n  meshfilter cube\n  meshrenderer CrateMat\n");
    const std::string scene = sandbox.Root() + "/level.scene";
    WriteTextFile(scene, "gameobject Loader\n  script EndToEndScripts.dll LateBundle\n");
    std::string output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {kManagers, "--scene", "mainData=" + scene, "sharedassets0.assets=", "--bundle", "crate.bundle=" + crate},
                                        &output))
        << output;
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(logFile);
    EXPECT_EQ(std::string::npos, log.find("is refused")) << log;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex("LateBundle rendered: (\\d+) (\\d+) (\\d+)"))) << log;
    EXPECT_GT(std::stoi(match[1].str()), std::stoi(match[3].str())) << "the orange crate is drawn: " << match[0].str();
}

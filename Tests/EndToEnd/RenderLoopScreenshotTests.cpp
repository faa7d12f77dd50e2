// The player draws a lit level written by the data-folder writer: a C# script takes the frame with
// Application.CaptureScreenshot and render_check.py compares it with the values the lighting formulas
// give (clear colour, unlit colour, Lambert shading of a forward base pass, the fixed-function result
// of the vertex-lit Diffuse).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
    ::testing::AssertionResult AddRenderTestAssemblies(PlayerSandbox& sandbox)
    {
        fs::create_directories(sandbox.AppFolder() + "/Data/Managed");
        for (const char* assembly : {NERIN_ENGINE_ASSEMBLY, NERIN_END_TO_END_SCRIPTS})
        {
            std::error_code error;
            fs::copy_file(assembly, sandbox.AppFolder() + "/Data/Managed/" + fs::path(assembly).filename().string(), error);
            if (error)
                return ::testing::AssertionFailure() << assembly << ": " << error.message();
        }
        return ::testing::AssertionSuccess();
    }

    ProgramResult RunPython(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all = {NERIN_RENDER_CHECK};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram("/usr/bin/python3", all, sandbox.Root() + "/home", 120, sandbox.Root());
    }
}

TEST(RenderLoopScreenshot, LitLevelMatchesTheLightingFormulas)
{
    PlayerSandbox sandbox;
    ProgramResult scene = RunPython(sandbox, {"scene", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    std::error_code copyError;
    fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/Diffuse.shader", sandbox.Root() + "/Diffuse.shader", copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/lit.scene",
                                                 "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddRenderTestAssemblies(sandbox));
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ProgramResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.hung);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ASSERT_TRUE(fs::exists(sandbox.AppFolder() + "/Data/shot.png")) << ReadTextFile(log);
    ProgramResult checked = RunPython(sandbox, {"check", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

TEST(RenderLoopScreenshot, OverlappingCamerasDrawInDepthThenAddedOrder)
{
    PlayerSandbox sandbox;
    ProgramResult scene = RunPython(sandbox, {"cameras", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/cameras.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddRenderTestAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ProgramResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.hung);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ProgramResult checked = RunPython(sandbox, {"check-cameras", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

// The sample game's level with a script that takes its second frame: the ground and the crate are lit
// by the sun.
TEST(RenderLoopScreenshot, SampleGameShowsTheLitGroundAndCrate)
{
    PlayerSandbox sandbox;
    WriteTextFile(sandbox.Root() + "/capture.scene", "gameobject Shooter\n  script EndToEndScripts.dll CaptureFrame\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" NERIN_SAMPLE_LEVEL,
                                                 "--scene", "mainData=" + sandbox.Root() + "/capture.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddRenderTestAssemblies(sandbox));
    std::error_code copyError;
    fs::copy_file(std::string(NERIN_SAMPLE_DATA_FOLDER) + "/Managed/SampleGame.dll", sandbox.AppFolder() + "/Data/Managed/SampleGame.dll",
                  copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ProgramResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.hung);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ProgramResult checked = RunPython(sandbox, {"check-sample", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

// A camera that clears with the skybox: the level's skybox material fills what the opaque box leaves.
TEST(RenderLoopScreenshot, SkyboxOfTheRenderSettingsFillsWhatNothingCovers)
{
    PlayerSandbox sandbox;
    ProgramResult scene = RunPython(sandbox, {"sky", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/sky.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddRenderTestAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ProgramResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.hung);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ProgramResult checked = RunPython(sandbox, {"check-sky", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

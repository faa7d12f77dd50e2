// The player draws a lit level written by the data-folder writer: a C# script takes the frame with
// Application.CaptureScreenshot and render_check.py compares it with the values the lighting formulas
// give (clear colour, unlit colour, Lambert shading of a forward base pass, the fixed-function result
// of the vertex-lit VertexLit), and with the default Diffuse a box casting its shadow onto the ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
    ChildResult RunPython(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"/usr/bin/python3", NERIN_RENDER_CHECK};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return sandbox.Run(command, 120);
    }

    // Writes the level render_check.py makes for `level` into a data folder, runs the player on it and
    // has render_check.py check its screenshot with `check`.
    // With a log line, the player's log must hold it too.
    void RunLevelAndCheckScreenshot(const std::string& level, const std::string& check, const std::vector<std::string>& defaultShaders = {},
                                    const char* logLine = nullptr);

    ::testing::AssertionResult CopyDefaultShader(PlayerSandbox& sandbox, const std::string& name)
    {
        std::error_code error;
        fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + name, sandbox.Root() + "/" + name, error);
        if (error)
            return ::testing::AssertionFailure() << name << ": " << error.message();
        return ::testing::AssertionSuccess();
    }
}

TEST(RenderLoopScreenshot, LitLevelMatchesTheLightingFormulas)
{
    PlayerSandbox sandbox;
    ChildResult scene = RunPython(sandbox, {"scene", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    ASSERT_TRUE(CopyDefaultShader(sandbox, "VertexLit.shader"));
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/lit.scene",
                                                 "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ASSERT_TRUE(fs::exists(sandbox.AppFolder() + "/Data/shot.png")) << ReadTextFile(log);
    ChildResult checked = RunPython(sandbox, {"check", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

TEST(RenderLoopScreenshot, OverlappingCamerasDrawInDepthThenAddedOrder)
{
    PlayerSandbox sandbox;
    ChildResult scene = RunPython(sandbox, {"cameras", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/cameras.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ChildResult checked = RunPython(sandbox, {"check-cameras", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

// The sample game's level with a script that keeps it playing for three seconds of game time: the crate,
// raised 2.5 m above the ground, falls and comes to rest on the ground (the height its watcher logs each
// frame settles at the ground's top, 0, plus half its size), and the shot then shows the ground and the
// crate at rest there, lit by the sun.
TEST(RenderLoopScreenshot, SampleGameCrateFallsAndRestsOnTheLitGround)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteSampleGameWith(sandbox, "gameobject Shooter\n  script EndToEndScripts.dll CaptureAtRest\n"));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 180, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);

    // "CrateWatcher: at 0.150 s the crate is at height 2.890", once a frame.
    std::vector<std::pair<double, double>> heights;
    std::istringstream lines(ReadTextFile(log));
    for (std::string line; std::getline(lines, line);)
    {
        double at = 0.0, height = 0.0;
        if (std::sscanf(line.c_str(), "CrateWatcher: at %lf s the crate is at height %lf", &at, &height) == 2)
            heights.push_back({at, height});
    }
    ASSERT_GE(heights.size(), 50u) << ReadTextFile(log);
    EXPECT_GT(heights.front().second, 2.8) << "the crate starts raised";
    double lowest = heights.front().second;
    for (const auto& entry : heights)
        lowest = std::min(lowest, entry.second);
    // At 50 steps a second the landing step may press it a few centimetres in, never through.
    EXPECT_GT(lowest, 0.3) << "the crate sank into the ground";
    // The last second: at rest on the ground.
    for (const auto& [at, height] : heights)
        if (at >= heights.back().first - 1.0)
        {
            EXPECT_NEAR(height, 0.5, 0.02) << "at " << at << " s";
        }

    ChildResult checked = RunPython(sandbox, {"check-sample", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

// A camera that clears with the skybox: the level's skybox material fills what the opaque box leaves.
TEST(RenderLoopScreenshot, SkyboxOfTheRenderSettingsFillsWhatNothingCovers)
{
    PlayerSandbox sandbox;
    ChildResult scene = RunPython(sandbox, {"sky", sandbox.Root()});
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/sky.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
    ChildResult checked = RunPython(sandbox, {"check-sky", sandbox.AppFolder() + "/Data/shot.png"});
    EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
}

// The default Diffuse lit by a directional light with hard shadows (the quality level's shadows are on): its
// forward base pass shades the box and the ground, the box's caster pass fills the shadow map, the ground's
// collector pass turns it into the screen-space shadow the base pass reads, so the ground inside the box's
// footprint along the light is darker by the shadow strength.
TEST(RenderLoopScreenshot, BoxCastsItsShadowFootprintOntoTheGround)
{
    RunLevelAndCheckScreenshot("shadow", "check-shadow", {"Diffuse.shader", "VertexLit.shader"});
}

namespace
{
    void RunLevelAndCheckScreenshot(const std::string& level, const std::string& check, const std::vector<std::string>& defaultShaders,
                                    const char* logLine)
    {
        PlayerSandbox sandbox;
        ChildResult scene = RunPython(sandbox, {level, sandbox.Root()});
        ASSERT_EQ(0, scene.exitStatus) << scene.output;
        for (const std::string& shader : defaultShaders)
            ASSERT_TRUE(CopyDefaultShader(sandbox, shader));
        std::string output;
        ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                     "mainData=" + sandbox.Root() + "/" + level + ".scene", "sharedassets0.assets="},
                                            &output))
            << output;
        ASSERT_TRUE(AddAssemblies(sandbox));
        std::error_code copyError;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();

        const std::string log = sandbox.Root() + "/run.log";
        ChildResult run = sandbox.RunPlayer({"-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_FALSE(run.timedOut);
        ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
        ASSERT_TRUE(fs::exists(sandbox.AppFolder() + "/Data/shot.png")) << ReadTextFile(log);
        ChildResult checked = RunPython(sandbox, {check, sandbox.AppFolder() + "/Data/shot.png"});
        EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
        if (logLine != nullptr)
        {
            EXPECT_NE(std::string::npos, ReadTextFile(log).find(logLine)) << ReadTextFile(log);
        }
    }
}

// The default Diffuse lit by a point light alone: its add pass adds the light with the engine's attenuation
// curve (from the built-in attenuation texture) over the ambient of the base pass.
TEST(RenderLoopScreenshot, PointLightAddPassFallsOffAsTheAttenuationCurve)
{
    RunLevelAndCheckScreenshot("pointlight", "check-pointlight", {"Diffuse.shader", "VertexLit.shader"});
}

// A skinned bar of two bones whose upper bone a script turns by 90 degrees: the screenshot shows the bar
// bent as a numpy skinning of the same mesh and bones predicts, not the straight bar.
TEST(RenderLoopScreenshot, SkinnedBarBendsAsItsScriptTurnsTheBone)
{
    RunLevelAndCheckScreenshot("skinned", "check-skinned");
}

// A line of two points and the trail of an object that a script moves 4 units to the right: both strips
// cover their projected outlines, the trail from where the object was to where it is.
TEST(RenderLoopScreenshot, LineAndTheTrailOfAMovingObjectShow)
{
    RunLevelAndCheckScreenshot("trail", "check-trail");
}

// A second camera renders into a temporary texture of the pool that a script makes its target, and a box
// in front of the main camera shows that texture: the box's face has the second camera's clear colour, and
// the script reads the camera's target texture back.
TEST(RenderLoopScreenshot, SecondCameraRendersIntoAPooledTextureShownOnABox)
{
    RunLevelAndCheckScreenshot("target", "check-target", {}, "ShowTargetTexture: the feeder renders into 64 x 64\n");
}


// A shot at twice the window's size takes the GUI with it: OnGUI's red rectangle covers twice its place
// in the shot of 2048 x 1536, on the render thread and with the device called directly.
TEST(RenderLoopScreenshot, SuperSizedShotHoldsTheGUIAtTwiceItsPlace)
{
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-direct"})
    {
        SCOPED_TRACE(threading);
        PlayerSandbox sandbox;
        const std::string scene = sandbox.Root() + "/supersize.scene";
        WriteTextFile(scene, "gameobject Main Camera\n  camera fov 60 near 0.3 far 100 clear 2 background 0.2 0.4 0.6 1\n"
                             "  script EndToEndScripts.dll SuperSizedShot\n");
        std::string output;
        ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene, "sharedassets0.assets="},
                                            &output))
            << output;
        ASSERT_TRUE(AddAssemblies(sandbox));
        std::error_code copyError;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();
        const std::string log = sandbox.Root() + "/run.log";
        ChildResult run = sandbox.RunPlayer({"-logfile", log, threading}, 120, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_FALSE(run.timedOut);
        ASSERT_EQ(0, run.exitStatus) << run.output << ReadTextFile(log);
        ChildResult checked = RunPython(sandbox, {"check-supersize", sandbox.AppFolder() + "/Data/shot.png", "1024", "768"});
        EXPECT_EQ(0, checked.exitStatus) << checked.output << ReadTextFile(log);
    }
}

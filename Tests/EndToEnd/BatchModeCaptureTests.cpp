// A level whose camera script renders the camera itself and takes the screenshot, played in batch mode
// and in a window (SDL's offscreen driver) of the same 640 x 480: batch mode's screen is 640 x 480 for the
// camera, the screen and the back buffer, so both runs write the same picture, on the forward, the
// vertex-lit and the deferred-lighting rendering path. In the window the camera's pixel size read in Start
// is the window's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
    ChildResult RunRenderCheck(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"/usr/bin/python3", NERIN_RENDER_CHECK};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return sandbox.Run(command, 120);
    }

    struct CaptureRun
    {
        std::string shot;  // the screenshot's path, empty when the run failed
        std::string log;
    };

    // Plays the capture level of the rendering path in its own sandbox; the sandbox is kept by the caller
    // so that the screenshot outlives the run.
    CaptureRun PlayCaptureLevel(PlayerSandbox& sandbox, int renderingPath, bool batchMode)
    {
        CaptureRun result;
        ChildResult scene = RunRenderCheck(sandbox, {"capture", sandbox.Root(), std::to_string(renderingPath)});
        EXPECT_EQ(0, scene.exitStatus) << scene.output;
        std::error_code error;
        fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/VertexLit.shader", sandbox.Root() + "/VertexLit.shader", error);
        EXPECT_FALSE(error) << error.message();
        std::string output;
        EXPECT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                     "mainData=" + sandbox.Root() + "/capture.scene", "sharedassets0.assets="},
                                            &output))
            << output;
        EXPECT_TRUE(AddAssemblies(sandbox));
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();

        const std::string log = sandbox.Root() + "/run.log";
        std::vector<std::string> arguments = {"-logfile", log};
        if (batchMode)
            arguments.insert(arguments.begin(), "-batchmode");
        ChildResult run = sandbox.RunPlayer(arguments, 120, {"SDL_VIDEODRIVER=offscreen"});
        result.log = ReadTextFile(log);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.exitStatus) << run.output << result.log;
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        EXPECT_TRUE(fs::exists(shot)) << result.log;
        if (fs::exists(shot))
            result.shot = shot;
        return result;
    }

    class BatchModeCapture : public ::testing::TestWithParam<int>
    {
    };
}

TEST_P(BatchModeCapture, GivesTheWindowsPicture)
{
    PlayerSandbox batchSandbox, windowSandbox;
    const CaptureRun batch = PlayCaptureLevel(batchSandbox, GetParam(), true);
    const CaptureRun window = PlayCaptureLevel(windowSandbox, GetParam(), false);
    EXPECT_NE(std::string::npos, batch.log.find("RenderAndCapture start: camera 640 x 480, screen 640 x 480")) << batch.log;
    EXPECT_NE(std::string::npos, batch.log.find("RenderAndCapture frame: camera 640 x 480, screen 640 x 480")) << batch.log;
    // The window opens at the game's default size, and the script asks for 640 x 480 in Start.
    EXPECT_NE(std::string::npos, window.log.find("RenderAndCapture start: camera 1024 x 768, screen 1024 x 768")) << window.log;
    EXPECT_NE(std::string::npos, window.log.find("RenderAndCapture frame: camera 640 x 480, screen 640 x 480")) << window.log;
    ASSERT_FALSE(batch.shot.empty());
    ASSERT_FALSE(window.shot.empty());
    ChildResult same = RunRenderCheck(batchSandbox, {"same", batch.shot, window.shot});
    EXPECT_EQ(0, same.exitStatus) << same.output;
}

// Rendering path 0 is vertex-lit, 1 forward, 2 deferred lighting.
namespace
{
    std::string RenderingPathName(const ::testing::TestParamInfo<int>& info)
    {
        static const char* const kNames[] = {"VertexLit", "Forward", "Deferred"};
        return kNames[info.param];
    }
}
INSTANTIATE_TEST_SUITE_P(RenderingPaths, BatchModeCapture, ::testing::Values(0, 1, 2), RenderingPathName);

// The windowed player program on a virtual X server, made a 1024 x 768 window by its script, then resized
// from outside as a user's window manager would (xdotool): the screen size, the camera's pixel rectangle and the next screenshot follow
// the window's new size, and the camera's aspect follows it (the box in the middle stays square). Skips
// when no X server can be started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
// A camera looking at the front face of a unit box of one unlit colour; frame_check.py knows the colours.
const char kResizeLevel[] = "gameobject Main Camera\n"
                            "  position 0 0 -5\n"
                            "  camera fov 60 near 0.3 far 100 clear 2 background 0.2 0.4 0.6 1\n"
                            "  script EndToEndScripts.dll WindowResize\n"
                            "gameobject Box\n"
                            "  meshfilter cube\n"
                            "  meshrenderer Unlit\n"
                            "material Unlit\n"
                            "  shader Unlit.shader\n"
                            "  color _Color 0.8 0.2 0.4 1\n";
const char kUnlitShader[] = "Shader \"Test/Unlit\" {\n"
                            "  Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                            "  SubShader { Pass { Lighting Off Color [_Color] } }\n"
                            "}\n";
const int kNewWidth = 900;
const int kNewHeight = 500;

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

TEST(WindowResizeInThePlayer, TheScreenTheCameraAndTheScreenshotFollowTheWindow)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1280, 1024, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    if (FindChildProgram("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";

    PlayerSandbox sandbox;
    WriteTextFile(sandbox.Root() + "/resize.scene", kResizeLevel);
    WriteTextFile(sandbox.Root() + "/Unlit.shader", kUnlitShader);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/resize.scene", "sharedassets0.assets=", "--resolution-dialog", "0"},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run;
    std::thread player([&] { run = sandbox.RunPlayer({"-logfile", log}, 90, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.GetDisplay()}); });
    const bool ready = WaitForFileText(log, "WindowResize ready", 60);
    std::string window, resizeOutput;
    int resizeStatus = -1;
    for (int attempt = 0; ready && attempt < 100 && window.empty(); ++attempt)
    {
        window = Trimmed(RunCommandOutput("xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1"));
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window.empty())
        resizeOutput = RunCommandOutput("timeout 10 xdotool windowsize --sync " + window + " " + std::to_string(kNewWidth) + " " + std::to_string(kNewHeight) +
                                            " 2>&1",
                                        &resizeStatus);
    player.join();

    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    ASSERT_TRUE(ready) << "the player's window never became 1024 x 768:\n" << written << run.output;
    ASSERT_FALSE(window.empty()) << "no player window on the X server";
    EXPECT_EQ(0, resizeStatus) << resizeOutput;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, written.find("WindowResize ready: screen 1024 x 768, camera 1024 x 768, rect 0 0 1024 768")) << written;
    const std::string after = "screen 900 x 500, camera 900 x 500, rect 0 0 900 500";
    EXPECT_NE(std::string::npos, written.find("WindowResize resized: " + after)) << written;
    EXPECT_NE(std::string::npos, written.find("WindowResize shot: " + after)) << written;
    EXPECT_EQ(std::string::npos, written.find("kept its size")) << written;

    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << written;
    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_FRAME_CHECK, "resized", shot, std::to_string(kNewWidth), std::to_string(kNewHeight)}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output;
}

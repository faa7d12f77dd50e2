// A script's GUI.Button in the windowed player program on a virtual X server, clicked with xdotool as a
// user would: a press and release over the button is a click, a release outside is none, and a disabled
// button does not react. The button draws with the game skin of the default resources. A text field
// scrolls the text typed into it. Skips when no X server can be started.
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
struct ButtonCase
{
    const char* name;
    bool disabled;
    // xdotool commands after "--window <id>" is prepended to each mouse move; the button covers
    // (100, 100) to (300, 150) of the window.
    std::vector<std::string> pointer;
    bool clicked;
};

const ButtonCase kButtonCases[] = {
    { "press and release over the button", false, { "mousemove --window %w 200 125", "mousedown 1", "mouseup 1" }, true },
    { "released outside", false, { "mousemove --window %w 200 125", "mousedown 1", "mousemove --window %w 400 300", "mouseup 1" }, false },
    { "disabled", true, { "mousemove --window %w 200 125", "mousedown 1", "mouseup 1" }, false },
};

std::string Substitute(std::string command, const std::string& window)
{
    for (size_t at; (at = command.find("%w")) != std::string::npos;)
        command.replace(at, 2, window);
    return command;
}
}

TEST(GUIButtonInThePlayer, XdotoolClicksReachTheScriptsButton)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1024, 768, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    if (FindChildProgram("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";

    for (const ButtonCase& c : kButtonCases)
    {
        SCOPED_TRACE(c.name);
        PlayerSandbox sandbox;
        const std::string scene = sandbox.Root() + "/button.scene";
        WriteTextFile(scene, "gameobject Clicker\n  script EndToEndScripts.dll GUIButtonClick\n");
        std::string output;
        ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                      "sharedassets0.assets=", "--resolution-dialog", "0" },
                                            &output))
            << output;
        ASSERT_TRUE(AddAssemblies(sandbox));
        std::error_code copyError;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();

        const std::string log = sandbox.Root() + "/run.log";
        std::vector<std::string> environment = { "DISPLAY=" + server.GetDisplay() };
        if (c.disabled)
            environment.push_back("GUI_BUTTON_DISABLED=1");
        ChildResult run;
        std::thread player([&] { run = sandbox.RunPlayer({ "-logfile", log }, 120, environment); });

        const bool ready = WaitForFileText(log, "GUI button ready", 60);
        std::string window;
        for (int attempt = 0; ready && attempt < 100 && window.empty(); ++attempt)
        {
            window = RunCommandOutput("xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1");
            while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
                window.pop_back();
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ready && !window.empty())
        {
            RunCommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
            for (const std::string& step : c.pointer)
            {
                RunCommandOutput("xdotool " + Substitute(step, window));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        }
        player.join();
        const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
        ASSERT_TRUE(ready) << written << run.output;
        ASSERT_FALSE(window.empty()) << "no player window";
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_NE(std::string::npos, written.find("Skin button: button 6,6,6,4 hover button hover font Arial custom 8")) << written;
        EXPECT_NE(std::string::npos, written.find("Mouse up at ")) << written;
        EXPECT_EQ(c.clicked, written.find("Button clicked") != std::string::npos) << written;
    }
}

// Text typed with xdotool into a focused single-line field until it is wider than the field: the field
// scrolls to keep the cursor at the end inside, so it shows the text's tail exactly as a label of the same
// style aligned to the right does (render_check.py compares the two pixel for pixel).
TEST(TextFieldInThePlayer, TypedTextWiderThanTheFieldScrollsToTheCursor)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1024, 768, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    if (FindChildProgram("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    const std::string typed = "0123456789abcdefghijklmnopqrstuvwxyz";
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/field.scene";
    WriteTextFile(scene, "gameobject Main Camera\n  camera fov 60 near 0.3 far 100 clear 2 background 0.1 0.1 0.1 1\n"
                         "gameobject Typist\n  script EndToEndScripts.dll TextFieldScroll\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                  "sharedassets0.assets=", "--resolution-dialog", "0" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run;
    std::thread player([&] {
        run = sandbox.RunPlayer({ "-logfile", log }, 120,
                                { "DISPLAY=" + server.GetDisplay(), "TEXT_FIELD_LENGTH=" + std::to_string(typed.size()) });
    });
    const bool ready = WaitForFileText(log, "text field ready", 60);
    std::string window;
    for (int attempt = 0; ready && attempt < 100 && window.empty(); ++attempt)
    {
        window = RunCommandOutput("xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
            window.pop_back();
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ready && !window.empty())
    {
        RunCommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
        RunCommandOutput("xdotool type --delay 40 " + typed);
    }
    player.join();
    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    ASSERT_TRUE(ready) << written << run.output;
    ASSERT_FALSE(window.empty()) << "no player window";
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, written.find("Text field holds \"" + typed + "\"")) << written;
    ChildResult checked = sandbox.Run({ "/usr/bin/python3", NERIN_RENDER_CHECK, "check-textfield", sandbox.AppFolder() + "/Data/shot.png" }, 60);
    EXPECT_EQ(0, checked.exitStatus) << checked.output << written;
}

// The sample game played in a window on a virtual X server as a person plays it: once the grounds are
// loaded and the crate has landed, a frame is grabbed, the ground in front of the wall is clicked with
// xdotool, and once the walker has arrived a second frame is grabbed. showcase_check.py finds in the
// frames the crate at rest on the ground, the walker gone from behind the wall to the click, the smoke
// column standing above its chimney and the grounds showing grass and their sandy path. The window is
// then closed as a window manager's close button closes it (WM_DELETE_WINDOW), the player's question
// whether to quit is answered with Return, and the game ends with status 0. Skips when no X server or
// X tools are at hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace fs = std::filesystem;

// Named, not anonymous: the test files are compiled in batches, and other files have helpers of these names.
namespace sample_showcase
{
    bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::string Trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    // Grabs the screen into <stem>.png and the same pixels into <stem>.ppm for the check.
    bool Grab(const std::string& stem)
    {
        int status = -1;
        RunProgramOutput({"import", "-window", "root", stem + ".png"}, &status);
        if (status != 0)
            return false;
        RunProgramOutput({"convert", stem + ".png", stem + ".ppm"}, &status);
        return status == 0;
    }

    // Answers the player's question whether to quit with Return once it shows; false when no question
    // showed within the time.
    bool AnswerQuitQuestion(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const std::string question = Trimmed(RunCommandOutput(
                "xwininfo -root -tree 2>/dev/null | awk '/\"Do you really want to quit\\?\"/ { print $1; exit }'"));
            if (!question.empty() && Holds(RunCommandOutput("xwininfo -id " + question + " 2>/dev/null"), "IsViewable"))
            {
                int status = -1;
                RunCommandOutput("timeout 5 xdotool windowfocus --sync " + question + " >/dev/null 2>&1 && timeout 5 xdotool key Return",
                                 &status);
                if (status == 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    }
}

TEST(SampleGameShowcase, PlaysInAWindowWalksToTheClickAndEndsWhenTheWindowIsClosed)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1280, 800, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    for (const char* tool : {"xdotool", "import", "convert", "xwininfo"})
        if (FindChildProgram(tool).empty())
            GTEST_SKIP() << tool << " is not installed";

    PlayerSandbox sandbox;
    std::error_code error;
    fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();

    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run;
    std::atomic<pid_t> playerProcess{0};
    std::thread player([&] {
        run = sandbox.RunPlayer({"-logfile", logFile}, 400, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.GetDisplay()},
                                [&](pid_t process) { playerProcess = process; });
    });

    // What the test saw on the way; the first step that did not happen ends the way.
    std::string stopped;
    std::string window;
    const std::string early = sandbox.Root() + "/early", late = sandbox.Root() + "/late";
    if (!WaitForFileText(logFile, "ShowcasePanel: the grounds are loaded\n", 180))
        stopped = "the grounds were not loaded";
    else if (!WaitForFileText(logFile, "CrateWatcher: landed at ", 120))
        stopped = "the crate did not land";
    if (stopped.empty())
    {
        for (int attempt = 0; attempt < 100 && window.empty(); ++attempt)
        {
            window = sample_showcase::Trimmed(RunCommandOutput("xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1"));
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window.empty())
            stopped = "no player window";
    }
    // The crate's slow lid swing and the first sparks take a moment after the landing.
    if (stopped.empty())
        std::this_thread::sleep_for(std::chrono::seconds(2));
    if (stopped.empty() && !sample_showcase::Grab(early))
        stopped = "the first frame could not be grabbed";
    if (stopped.empty())
    {
        // (385, 665) of the 1280 x 800 window is the ground at (-2, 0, -5), in front of the wall; the
        // walker stands behind it at (-2.5, 0, -1.5).
        RunCommandOutput("xdotool mousemove --window " + window + " 385 665");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunCommandOutput("xdotool click 1");
        if (!WaitForFileText(logFile, "ClickToWalk: clicked ", 60))
            stopped = "the click did not reach the game";
        else if (!WaitForFileText(logFile, "ClickToWalk: arrived at ", 120))
            stopped = "the walker did not arrive";
        // It stands at the goal from then on.
        if (stopped.empty())
            std::this_thread::sleep_for(std::chrono::seconds(1));
        if (stopped.empty() && !sample_showcase::Grab(late))
            stopped = "the second frame could not be grabbed";
    }
    bool closed = false;
    if (!window.empty())
    {
        PythonScriptRun closer;
        if (!closer.Run(NERIN_SHOWCASE_CHECK, "close " + window))
            stopped = stopped.empty() ? "the window could not be asked to close" : stopped;
        else if (sample_showcase::AnswerQuitQuestion(60))
            closed = true;
        else
            stopped = stopped.empty() ? "no question whether to quit showed" : stopped;
    }
    // A game that could not be closed is ended, so that the test does not wait for the guard.
    if (!closed && playerProcess != 0)
        kill(playerProcess, SIGTERM);
    player.join();
    const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    ASSERT_TRUE(stopped.empty()) << stopped << "\n" << log << run.output;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    EXPECT_TRUE(sample_showcase::Holds(log, "PlayerController: placed Barrel(Clone) from the asset bundle\n")) << log;
    EXPECT_TRUE(sample_showcase::Holds(log, "PlayerController: OnApplicationQuit\n")) << log;
    EXPECT_FALSE(sample_showcase::Holds(log, "played 3 frames, quitting")) << log;
    EXPECT_FALSE(sample_showcase::Holds(log, "Exception")) << log;

    PythonScriptRun check;
    const bool checked = check.Run(NERIN_SHOWCASE_CHECK, "check " + ShellQuote(early + ".ppm") + " " + ShellQuote(late + ".ppm") + " -2 -5");
    if (!checked)
    {
        // The frames, kept for a look.
        std::string kept = (fs::temp_directory_path() / "nerin-showcase-frames-XXXXXX").string();
        if (mkdtemp(kept.data()) != nullptr)
        {
            fs::copy_file(early + ".png", kept + "/early.png", error);
            fs::copy_file(late + ".png", kept + "/late.png", error);
        }
        ADD_FAILURE() << check.OutputText() << "the frames are kept in " << kept << "\n" << log;
    }
    else
        std::printf("%s", check.OutputText().c_str());
}

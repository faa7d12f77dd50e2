#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

// The quit path from Application.Quit to the end of the process: whatever the game and the script
// runtime leave to the quit must be on disk once the process is gone, and the status is the player's.
namespace
{
    bool EndsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    // The one preferences file the player keeps under the configuration folder, or "".
    std::string FindPreferencesFile(const std::string& configFolder)
    {
        std::string found;
        std::error_code error;
        for (fs::recursive_directory_iterator it(configFolder, error), end; !error && it != end; it.increment(error))
        {
            if (it->path().extension() == ".playerprefs")
                found = it->path().string();
        }
        return found;
    }

    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    ::testing::AssertionResult PrepareGame(PlayerSandbox& sandbox, const char* script = "SaveAtQuit")
    {
        const std::string scene = sandbox.Root() + "/quit.scene";
        WriteTextFile(scene, std::string("gameobject Saver\n  script EndToEndScripts.dll ") + script + "\n");
        std::string output;
        if (!sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Quit Game",
                                               "--resolution-dialog", "0", "--scene", "mainData=" + scene, "sharedassets0.assets=" },
                                     &output))
            return ::testing::AssertionFailure() << output;
        return AddAssemblies(sandbox);
    }
}

TEST(QuitPath, WhatTheGameLeavesToTheQuitIsOnDiskWhenTheProcessEnds)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(PrepareGame(sandbox));
    const std::string outputs = sandbox.Root() + "/outputs";
    fs::create_directories(outputs);

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log }, 120, { "NERIN_TEST_QUIT_FOLDER=" + outputs });
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;

    // Both preferences, the one stored while quitting included, in the file's own line format.
    const std::string prefsPath = FindPreferencesFile(sandbox.Root() + "/home/.config");
    ASSERT_FALSE(prefsPath.empty()) << "no .playerprefs file under " << sandbox.Root() << "/home/.config";
    const std::vector<std::string> prefs = Lines(ReadTextFile(prefsPath));
    EXPECT_NE(prefs.end(), std::find(prefs.begin(), prefs.end(), "i:set-in-frame=42")) << ReadTextFile(prefsPath);
    EXPECT_NE(prefs.end(), std::find(prefs.begin(), prefs.end(), "s:set-at-quit=saved")) << ReadTextFile(prefsPath);

    // The script runtime's shut-down: the foreground thread was waited for, the exit handler and the
    // finalizer ran.
    const struct
    {
        const char* file;
        const char* text;
    } kWritten[] = {
        { "thread.txt", "thread finished\n" },
        { "process-exit.txt", "process exit ran\n" },
        { "finalizer.txt", "finalizer ran\n" },
    };
    for (const auto& written : kWritten)
        EXPECT_EQ(written.text, ReadTextFile(outputs + "/" + written.file)) << written.file;

    // The log holds the quit's lines up to the very last one, written by the exit handler.
    const std::string text = ReadTextFile(log);
    const size_t quitLine = text.find("OnApplicationQuit: preferences set\n");
    EXPECT_NE(std::string::npos, quitLine) << text;
    EXPECT_TRUE(EndsWith(text, "process exit handler: last line\n")) << text;
}

// A game that never quits, sent a quit signal once it plays: the quit runs as Application.Quit runs it,
// in batch mode and in a window (SDL's offscreen driver, and an X server where there is one); a second
// signal during a quit that takes minutes ends the process at once.
namespace
{
    enum class QuitSignalMode
    {
        BatchTerminate,
        BatchInterrupt,
        BatchHangUp,
        OffscreenWindowTerminate,
        XWindowTerminate,
    };

    const char* QuitSignalModeName(QuitSignalMode mode)
    {
        switch (mode)
        {
        case QuitSignalMode::BatchTerminate: return "BatchSIGTERM";
        case QuitSignalMode::BatchInterrupt: return "BatchSIGINT";
        case QuitSignalMode::BatchHangUp: return "BatchSIGHUP";
        case QuitSignalMode::OffscreenWindowTerminate: return "OffscreenWindowSIGTERM";
        case QuitSignalMode::XWindowTerminate: return "XWindowSIGTERM";
        }
        return "Unknown";
    }

    class QuitSignal : public ::testing::TestWithParam<QuitSignalMode>
    {
    };
}

// Each mode is an entry of its own, so that its two plays (a quick and a slow quit) get their own time.
TEST_P(QuitSignal, QuitsThroughTheGameAndASecondOneEndsTheProcess)
{
    std::vector<std::string> modeArguments;
    std::vector<std::string> modeEnvironment;
    int signalNumber = SIGTERM;
    XvfbServer server;
    switch (GetParam())
    {
    case QuitSignalMode::BatchTerminate: modeArguments = {"-batchmode"}; break;
    case QuitSignalMode::BatchInterrupt: modeArguments = {"-batchmode"}; signalNumber = SIGINT; break;
    case QuitSignalMode::BatchHangUp: modeArguments = {"-batchmode"}; signalNumber = SIGHUP; break;
    case QuitSignalMode::OffscreenWindowTerminate: modeEnvironment = {"SDL_VIDEODRIVER=offscreen"}; break;
    case QuitSignalMode::XWindowTerminate:
    {
        std::string serverError;
        if (!server.Start(640, 480, serverError))
        {
            std::printf("no X server for the windowed run: %s\n", serverError.c_str());
            return;
        }
        modeEnvironment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.GetDisplay()};
        break;
    }
    }
    for (bool slowQuit : {false, true})
    {
        SCOPED_TRACE(slowQuit ? "slow quit" : "quick quit");
        PlayerSandbox sandbox;
        ASSERT_TRUE(PrepareGame(sandbox, "QuitOnSignal"));
        std::error_code copyError;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();
        const std::string outputs = sandbox.Root() + "/outputs";
        fs::create_directories(outputs);
        std::vector<std::string> environment = modeEnvironment;
        environment.push_back("NERIN_TEST_QUIT_FOLDER=" + outputs);
        if (slowQuit)
            environment.push_back("NERIN_TEST_SLOW_QUIT=1");
        std::vector<std::string> arguments = modeArguments;
        const std::string log = sandbox.Root() + "/run.log";
        arguments.insert(arguments.end(), {"-logfile", log});

        int sent = 0;
        // A hang guard only, wide: on a loaded machine the end of a sanitized process alone takes minutes.
        ChildResult run = sandbox.RunPlayer(arguments, 300, environment, [&](pid_t pid) {
            if (sent == 0 && fs::exists(outputs + "/running.txt"))
            {
                kill(pid, signalNumber);
                sent = 1;
            }
            else if (sent == 1 && slowQuit && fs::exists(outputs + "/quitting.txt"))
            {
                kill(pid, signalNumber);
                sent = 2;
            }
        });
        ASSERT_FALSE(run.timedOut) << run.output << ReadTextFile(log);
        ASSERT_EQ(slowQuit ? 2 : 1, sent) << run.output << ReadTextFile(log);
        const std::string text = ReadTextFile(log);
        EXPECT_NE(std::string::npos, text.find("OnApplicationQuit: quit by a signal\n")) << text;
        if (slowQuit)
        {
            // Ended by the second signal, without waiting for the quit.
            EXPECT_EQ(signalNumber, run.signal) << run.output;
            continue;
        }
        EXPECT_EQ(0, run.exitStatus) << run.output << text;
        const std::string prefsPath = FindPreferencesFile(sandbox.Root() + "/home/.config");
        ASSERT_FALSE(prefsPath.empty()) << "no .playerprefs file under " << sandbox.Root() << "/home/.config";
        const std::vector<std::string> prefs = Lines(ReadTextFile(prefsPath));
        EXPECT_NE(prefs.end(), std::find(prefs.begin(), prefs.end(), "i:set-in-frame=7")) << ReadTextFile(prefsPath);
        EXPECT_NE(prefs.end(), std::find(prefs.begin(), prefs.end(), "s:set-at-quit=signalled")) << ReadTextFile(prefsPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, QuitSignal,
                         ::testing::Values(QuitSignalMode::BatchTerminate, QuitSignalMode::BatchInterrupt, QuitSignalMode::BatchHangUp,
                                           QuitSignalMode::OffscreenWindowTerminate, QuitSignalMode::XWindowTerminate),
                         [](const ::testing::TestParamInfo<QuitSignalMode>& info) { return std::string(QuitSignalModeName(info.param)); });

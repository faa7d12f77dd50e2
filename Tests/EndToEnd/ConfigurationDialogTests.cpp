// The configuration dialog in the real player program on a virtual X server: a data folder whose
// settings ask for the dialog shows "<product> Configuration" before the game starts; xdotool answers it
// as a user would. Tests skip when no X server can be started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
    const char* const kDialogTitle = "Dialog Game Configuration";

    bool Succeeds(const std::string& command)
    {
        int status = -1;
        RunCommandOutput(command + " >/dev/null 2>&1", &status);
        return status == 0;
    }

    // Waits for the dialog, gives it the keyboard and types the keys (xdotool key names).
    bool AnswerDialog(const std::string& keys)
    {
        for (int attempt = 0; attempt < 1200; ++attempt)
        {
            std::string id = RunCommandOutput(std::string("xdotool search --onlyvisible --name '^") + kDialogTitle + "$' 2>/dev/null | head -n 1");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            if (!id.empty())
                return Succeeds("xdotool windowfocus --sync " + id) && Succeeds("xdotool key --delay 50 " + keys);
            usleep(50000);
        }
        return false;
    }

    // The entries of the player preferences file the run left in the sandbox's home folder.
    std::string StoredPreferences(const PlayerSandbox& sandbox)
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sandbox.Root() + "/home", error))
            if (entry.path().extension() == ".playerprefs")
                return ReadTextFile(entry.path().string());
        return std::string();
    }

    class ConfigurationDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            if (!m_Server.Start(1280, 1024, error))
                GTEST_SKIP() << "no X server: " << error;
            if (!Succeeds("command -v xdotool"))
                GTEST_SKIP() << "xdotool is not installed";
            const std::string scene = m_Sandbox.Root() + "/quit.scene";
            WriteTextFile(scene, "gameobject Quitter\n  script EndToEndScripts.dll QuitAfterCancel\n");
            std::string output;
            ASSERT_TRUE(m_Sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin",
                                                           "Dialog Game", "--resolution-dialog", "1", "--scene", "mainData=" + scene,
                                                           "sharedassets0.assets="},
                                                  &output))
                << output;
            ASSERT_TRUE(AddAssemblies(m_Sandbox));
            std::error_code copyError;
            fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, m_Sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
            ASSERT_FALSE(copyError) << copyError.message();
        }

        // Runs the windowed player while the user answers the dialog with the keys.
        ChildResult RunAnswering(const std::string& keys)
        {
            std::atomic<bool> answered(false);
            std::thread user([&] { answered = AnswerDialog(keys); });
            ChildResult run = m_Sandbox.RunPlayer({}, 120, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + m_Server.GetDisplay()});
            user.join();
            EXPECT_TRUE(answered) << "no \"" << kDialogTitle << "\" window came up:\n" << run.output;
            return run;
        }

        XvfbServer m_Server;
        PlayerSandbox m_Sandbox;
    };
}

TEST_F(ConfigurationDialogTest, PlayOpensTheGameInTheWindowTheUserChose)
{
    // The display's largest mode is selected (the game's default is larger); Windowed ticked, Play.
    ChildResult run = RunAnswering("alt+w alt+p");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(m_Sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_NE(std::string::npos, log.find("quit accepted")) << log;
    // The screen manager stores the mode each window opens in: the window agrees with the choice.
    const std::string stored = StoredPreferences(m_Sandbox);
    EXPECT_NE(std::string::npos, stored.find("i:Screenmanager Resolution Width=1280\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i:Screenmanager Resolution Height=1024\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i:Screenmanager Is Fullscreen mode=0\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i:Screenmanager Press alt to display=0\n")) << stored;
}

TEST_F(ConfigurationDialogTest, QuitEndsThePlayerWithOneBeforeTheGameStarts)
{
    ChildResult run = RunAnswering("alt+q");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(1, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(m_Sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_EQ(std::string::npos, log.find("frame 1")) << log;
}

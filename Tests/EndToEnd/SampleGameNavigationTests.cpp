// The sample game's navigation levels in batch mode. Each test bakes the level's tiles with the tile
// baker beside a copy of the level, writes its data folder with the game's assembly and plays it; the
// walker's script logs where it stands every tenth of a second of game time and its arrival, and
// nav_path_check.py measures how far the logged positions stray from the ground polygons and links the
// bake started from.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace fs = std::filesystem;

namespace
{
    struct LoggedPosition
    {
        double time;
        double x, y, z;
    };

    struct NavigationLevelRun
    {
        std::string log;
        std::vector<LoggedPosition> positions;
        // How far the farthest logged position lies from the walkable ground and links.
        double farthest = -1.0;
    };

    // Bakes SampleGame/Navigation/<tiles>.json into <tiles>.tiles beside a copy of SampleGame/<level>,
    // writes the data folder from it, plays it in batch mode and reads the walker's log.
    void PlayNavigationLevel(const std::string& level, const std::string& tiles, NavigationLevelRun& out)
    {
        PlayerSandbox sandbox;
        PythonScriptRun python;
        const std::string description = std::string(NERIN_SAMPLE_GAME_FOLDER) + "/Navigation/" + tiles + ".json";
        ASSERT_TRUE(python.Run(NERIN_NAV_BAKER, ShellQuote(description) + " " + ShellQuote(sandbox.Root() + "/" + tiles + ".tiles")));
        std::error_code error;
        fs::copy_file(std::string(NERIN_SAMPLE_GAME_FOLDER) + "/" + level, sandbox.Root() + "/" + level, error);
        ASSERT_FALSE(error) << error.message();
        std::string output;
        ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/" + level,
                                                     "sharedassets0.assets="},
                                            &output))
            << output;
        fs::create_directories(sandbox.AppFolder() + "/Data/Managed");
        for (const std::string& assembly : {std::string(NERIN_ENGINE_ASSEMBLY), std::string(NERIN_SAMPLE_DATA_FOLDER) + "/Managed/SampleGame.dll"})
        {
            fs::copy_file(assembly, sandbox.AppFolder() + "/Data/Managed/" + fs::path(assembly).filename().string(), error);
            ASSERT_FALSE(error) << assembly << ": " << error.message();
        }
        const std::string logFile = sandbox.Root() + "/run.log";
        ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
        EXPECT_FALSE(run.timedOut);
        ASSERT_EQ(0, run.exitStatus) << run.output;
        out.log = ReadTextFile(logFile);

        const std::regex stands("AgentWalker: at ([0-9.]+) s stands at ([0-9.-]+) ([0-9.-]+) ([0-9.-]+)");
        std::string positions;
        for (std::sregex_iterator it(out.log.begin(), out.log.end(), stands), end; it != end; ++it)
        {
            const std::smatch& m = *it;
            out.positions.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
            positions += m[2].str() + " " + m[3].str() + " " + m[4].str() + "\n";
        }
        python.Write("positions.txt", positions);
        ASSERT_TRUE(python.Run(NERIN_NAV_PATH_CHECK, ShellQuote(description) + " " + python.Argument("positions.txt")));
        const std::string report(python.Output().begin(), python.Output().end());
        std::smatch farthest;
        ASSERT_TRUE(std::regex_search(report, farthest, std::regex("farthest ([0-9.]+)"))) << report;
        out.farthest = std::stod(farthest[1]);
    }

    // The walker's arrival: where and when (game time), or false when the log has none.
    bool Arrival(const std::string& log, double& x, double& z, double& time)
    {
        std::smatch m;
        if (!std::regex_search(log, m, std::regex("AgentWalker: arrived at ([0-9.-]+) ([0-9.-]+) ([0-9.-]+) after ([0-9.]+) s")))
            return false;
        x = std::stod(m[1]);
        z = std::stod(m[3]);
        time = std::stod(m[4]);
        return true;
    }
}

TEST(SampleGameNavigation, TheWalkerGoesRoundTheCornerToItsGoalOnTheWalkway)
{
    NavigationLevelRun run;
    ASSERT_NO_FATAL_FAILURE(PlayNavigationLevel("AgentWalk.scene", "Walkway", run));
    ASSERT_NE(std::string::npos, run.log.find("AgentWalker: heading for 8.000 0.000 9.000\n")) << run.log;
    double x = 0, z = 0, time = 0;
    ASSERT_TRUE(Arrival(run.log, x, z, time)) << run.log;
    EXPECT_NEAR(8.0, x, 0.1);
    EXPECT_NEAR(9.0, z, 0.1);
    // Round the inner corner (6, 4) the way is 2 x sqrt(29) = 10.77 m; at 3.5 m/s, starting from rest with
    // an acceleration of 8 and braking at the end, that takes a little over 3.1 s.
    EXPECT_GT(time, 3.0);
    EXPECT_LT(time, 4.5);
    ASSERT_GE(run.positions.size(), 20U) << run.log;
    EXPECT_LT(run.farthest, 0.01) << run.log;
    // It turns the corner: early on it walks along the first leg, later up the arm.
    EXPECT_LT(run.positions[5].z, 4.0);
    EXPECT_GT(run.positions.back().x, 6.0);
}

TEST(SampleGameNavigation, TheWalkerWaitsAtTheClosedDoorAndCrossesOnceTheKeeperOpensIt)
{
    NavigationLevelRun run;
    ASSERT_NO_FATAL_FAILURE(PlayNavigationLevel("DoorLink.scene", "DoorLink", run));
    const size_t closed = run.log.find("DoorKeeper: the door is closed\n");
    const size_t opened = run.log.find("DoorKeeper: opened the door at ");
    ASSERT_NE(std::string::npos, closed) << run.log;
    ASSERT_NE(std::string::npos, opened) << run.log;
    double x = 0, z = 0, time = 0;
    ASSERT_TRUE(Arrival(run.log, x, z, time)) << run.log;
    EXPECT_LT(opened, run.log.find("AgentWalker: arrived at ")) << run.log;
    EXPECT_NEAR(11.0, x, 0.1);
    EXPECT_NEAR(2.0, z, 0.1);
    EXPECT_GT(time, 3.0);
    EXPECT_LT(time, 6.0);
    EXPECT_LT(run.farthest, 0.01) << run.log;
    // While the door is closed the walker stays on its own platform, and from 2 s on it waits at the
    // platform's edge nearest the goal; past the door it is on the far platform.
    bool waited = false;
    for (const LoggedPosition& p : run.positions)
    {
        if (p.time < 3.0)
        {
            EXPECT_LE(p.x, 4.0 + 1e-3) << "at " << p.time << " s";
        }
        if (p.time >= 2.0 && p.time < 3.0)
        {
            EXPECT_NEAR(4.0, p.x, 0.5) << "at " << p.time << " s";
            waited = true;
        }
    }
    EXPECT_TRUE(waited) << run.log;
    EXPECT_GE(run.positions.back().x, 8.0);
}

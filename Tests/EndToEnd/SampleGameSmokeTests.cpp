// The sample game's smoke in batch mode: a script beside the level plays 300 frames on a frame clock (two
// simulation steps a frame in the second half) and logs each frame's time step and the particle counts of
// the smoke and of its death sub-emitter, the sparks; smoke_model.py, reading the level's settings and the
// logged time steps, gives the counts every frame must show.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/PythonScript/PythonScript.h"

TEST(SampleGameSmoke, TheSmokeAndItsSparksCountAsTheModelSays)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteSampleGameWith(sandbox, "gameobject Smoke Clock\n  script EndToEndScripts.dll SmokeCounts\n"));

    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    struct Counts
    {
        int frame, smoke, sparks;
        std::string dt;
    };
    std::vector<Counts> logged;
    const std::regex line("SmokeCounts: frame (\\d+) dt ([0-9.eE+-]+) smoke (\\d+) sparks (\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        logged.push_back({std::stoi((*it)[1]), std::stoi((*it)[3]), std::stoi((*it)[4]), (*it)[2]});
    ASSERT_EQ(logged.size(), 300u) << log;

    PythonScriptRun model;
    ASSERT_TRUE(model.Run(NERIN_SMOKE_MODEL, ShellQuote(NERIN_SAMPLE_LEVEL) + " " + ShellQuote(logFile)));
    std::istringstream expected(model.OutputText());
    int mostSparks = 0, twoStepFrames = 0, mismatches = 0;
    for (const Counts& counts : logged)
    {
        int frame = 0, smoke = 0, sparks = 0;
        ASSERT_TRUE(bool(expected >> frame >> smoke >> sparks)) << "the model stopped before frame " << counts.frame;
        ASSERT_EQ(frame, counts.frame);
        if (smoke != counts.smoke || sparks != counts.sparks)
        {
            ADD_FAILURE() << "frame " << frame << " (dt " << counts.dt << "): smoke " << counts.smoke << ", the model " << smoke
                          << "; sparks " << counts.sparks << ", the model " << sparks;
            if (++mismatches == 10)
                break;
        }
        mostSparks = std::max(mostSparks, counts.sparks);
        twoStepFrames += counts.dt == "0.04" ? 1 : 0;
    }
    // The run shows what the check is for: the smoke at its steady count, sparks thrown, frames of two steps.
    EXPECT_GE(logged.back().smoke, 25) << log;
    EXPECT_GE(mostSparks, 30) << log;
    EXPECT_GE(twoStepFrames, 100) << log;
}

// The sample game's signal post in batch mode: an animator plays the level's two-state controller through
// a generic avatar, with clips the data-folder writer made; the post's script sets the "Raised" bool in
// frame 2 and logs the state and the arm's turn after each frame's animation. The arm is down (0 degrees)
// in frames 1 and 2, the transition taken in frame 2 completes by frame 3, whose pose is the up clip's
// (-90 degrees).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

TEST(SampleGameSignal, TheAnimatorRaisesTheArmAfterTheScriptSetsItsBool)
{
    PlayerSandbox sandbox;
    std::error_code error;
    fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(logFile);

    const char* const expected[] = {"SignalWatcher: frame 1 state Down arm 0.0 degrees\n", "SignalWatcher: frame 2 state Down arm 0.0 degrees\n",
                                    "SignalWatcher: frame 3 state Up arm -90.0 degrees\n"};
    size_t position = 0;
    for (const char* line : expected)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order in:\n" << log;
        position = found;
    }
    EXPECT_EQ(std::string::npos, log.find("SignalWatcher: frame 4")) << log;
    EXPECT_EQ(std::string::npos, log.find("Binding Skeleton to Avatar failed")) << log;
    EXPECT_EQ(std::string::npos, log.find("failed to load AnimationClip")) << log;
}

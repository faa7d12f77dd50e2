// A level written by the data-folder writer, played by the player program: a character controller walks
// across the ground with SimpleMove, climbs a step lower than its step offset, stops at a wall, and its
// script logs the first hit of each collider it touches.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

TEST(CharacterControllerLevel, WalkerClimbsTheStepStopsAtTheWallAndLogsItsHits)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/walk.scene";
    // The ground's top at y 0; a step 0.2 high from x 3 to 5 (the controller's step offset is 0.3); a
    // wall whose face is at x 7.5. The walker's capsule (height 2, radius 0.5) stands on the ground at x 0.
    WriteTextFile(scene, "gameobject Ground\n"
                         "  position 0 -0.5 0\n"
                         "  boxcollider size 40 1 10\n"
                         "gameobject Step\n"
                         "  position 4 0.1 0\n"
                         "  boxcollider size 2 0.2 4\n"
                         "gameobject Wall\n"
                         "  position 8 1 0\n"
                         "  boxcollider size 1 2 4\n"
                         "gameobject Walker\n"
                         "  position 0 1.05 0\n"
                         "  charactercontroller radius 0.5 height 2 stepoffset 0.3\n"
                         "  script EndToEndScripts.dll ControllerHitLog\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                 "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(logFile);

    // Each collider once, in the order the walk meets them; the ground from below, the wall facing back.
    const size_t ground = log.find("Walker: OnControllerColliderHit Ground normal 0.00 1.00 0.00");
    const size_t step = log.find("Walker: OnControllerColliderHit Step ");
    const size_t wall = log.find("Walker: OnControllerColliderHit Wall normal -1.00 0.00 0.00");
    ASSERT_NE(std::string::npos, ground) << log;
    ASSERT_NE(std::string::npos, step) << log;
    ASSERT_NE(std::string::npos, wall) << log;
    EXPECT_LT(ground, step) << log;
    EXPECT_LT(step, wall) << log;
    EXPECT_EQ(std::string::npos, log.find("Walker: OnControllerColliderHit Walker")) << log;

    // The capsule keeps its skin width, 0.08, off what it stands on and walks against: 1.08 on the ground,
    // 0.2 higher on the step, and at the end back on the ground against the wall (its face at 7.5, the
    // capsule's radius 0.5).
    std::smatch highest;
    ASSERT_TRUE(std::regex_search(log, highest, std::regex("Walker: stood at most at y ([0-9.-]+)"))) << log;
    EXPECT_NEAR(1.28, std::stod(highest[1]), 0.02) << log;
    std::smatch stands;
    ASSERT_TRUE(std::regex_search(log, stands, std::regex("Walker: stands at x ([0-9.-]+) y ([0-9.-]+) grounded (True|False)"))) << log;
    EXPECT_NEAR(6.92, std::stod(stands[1]), 0.02) << log;
    EXPECT_NEAR(1.08, std::stod(stands[2]), 0.02) << log;
    EXPECT_EQ("True", stands[3].str()) << log;
}

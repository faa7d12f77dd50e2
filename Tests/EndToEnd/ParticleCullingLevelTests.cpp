// Particle culling in batch mode, where only a script's Camera.Render draws: a level with a camera and two
// equal particle systems, one in front of the camera and one behind it, played by Scripts/CullingCounts.cs,
// which renders once in frame 30 and in every frame from 60 to 70 and logs both systems' particle counts
// each frame. A system that was never seen keeps playing; the one in front is culled a frame after its
// last render left it unseen, and comes back with the particles it would have had when it is seen again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
const char kCullingLevel[] = "gameobject Main Camera\n"
                             "  position 0 0 -10\n"
                             "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                             "  script EndToEndScripts.dll CullingCounts\n"
                             "gameobject Seen\n"
                             "  particlesystem lifetime 2 startspeed 0 rate 10 seed 3 shape off\n"
                             "  particlerenderer material Puff\n"
                             "gameobject Behind\n"
                             "  position 0 0 -30\n"
                             "  particlesystem lifetime 2 startspeed 0 rate 10 seed 3 shape off\n"
                             "  particlerenderer material Puff\n"
                             "material Puff\n"
                             "  shader Puff.shader\n";
const char kPuffShader[] = "Shader \"Test/Puff\" {\n"
                           "  SubShader { Pass { Lighting Off ZWrite Off Blend One One Color (0.2,0.2,0.2,1) } }\n"
                           "}\n";

struct Counts
{
    int seen = -1;
    int behind = -1;
};
} // namespace

TEST(ParticleCullingLevel, OnlyASystemThatWasSeenIsCulledAndItCatchesUpWhenSeenAgain)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    WriteTextFile(sandbox.Root() + "/culling.scene", kCullingLevel);
    WriteTextFile(sandbox.Root() + "/Puff.shader", kPuffShader);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/culling.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    std::map<int, Counts> frames;
    const std::regex line("CullingCounts: frame (\\d+) seen (\\d+) behind (\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        frames[std::stoi((*it)[1])] = Counts{std::stoi((*it)[2]), std::stoi((*it)[3])};
    ASSERT_EQ(frames.size(), 80u) << log;
    for (const auto& [frame, counts] : frames)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ": seen " << counts.seen << ", behind " << counts.behind);
        if (frame <= 31)
        {
            // Never seen, then seen in frame 30 and still in the frame after: both play alike.
            EXPECT_EQ(counts.seen, counts.behind);
        }
        else if (frame < 60 || frame > 71)
        {
            // Unseen since the last render: culled, empty.
            EXPECT_EQ(counts.seen, 0);
        }
        else
        {
            // Seen again: caught up with the system that played on.
            EXPECT_GT(counts.seen, 0);
            EXPECT_LE(std::abs(counts.seen - counts.behind), 1);
        }
        // The system behind the camera is never seen, so never culled: ten particles a second living 2 s.
        if (frame >= 10)
        {
            EXPECT_NEAR(counts.behind, std::min(frame, 100) / 5, 1);
        }
    }
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "the player's log:\n" << log;
}

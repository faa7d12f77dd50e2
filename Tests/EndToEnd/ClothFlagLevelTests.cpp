// A flag of interactive cloth held by a pole's collider, blown by wind, in a level written by the
// data-folder writer and played by the player program: in batch mode the flag's vertices move and wave
// while the edge at the pole stays where it was, and in a window on a virtual X server the cloth renderer
// draws the flag beside its pole on the grabbed screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
// The pole's box collider covers x -0.1 to 0.1 and y up to 4.1; the flag (a 10 x 10 plane of 11 x 11
// vertices scaled to 2 x 1.2 and stood up facing the camera) spans x 0 to 2 and y 2.8 to 4, so its
// column at x = 0 lies inside the pole.
const char kFlagLevel[] =
    "texture Stripes\n  size 8 8\n  color 220 30 40 255\n  checker 245 245 245 255\n"
    "texture Wood\n  size 1 1\n  color 120 80 40 255\n"
    "material FlagCloth\n  shader Cloth.shader\n  texture _MainTex Stripes\n"
    "material PoleWood\n  shader Cloth.shader\n  texture _MainTex Wood\n"
    "gameobject Pole\n  position 0 2 0\n  scale 0.2 2.1 0.2\n  meshfilter cylinder\n  meshrenderer PoleWood\n  boxcollider size 1 2 1\n"
    "gameobject Flag\n  position 1 3.4 0\n  rotation -90 0 0\n  scale 0.2 1 0.12\n  meshfilter plane\n"
    "  interactivecloth attach Pole thickness 0.02 bending 0.3 damping 0.1\n  clothrenderer FlagCloth\n"
    "gameobject Sun\n  rotation 40 30 0\n  light directional\n"
    "gameobject Main Camera\n  position 1 3 -5\n  camera fov 50 near 0.3 far 100 clear 2 background 0.45 0.65 0.9 1\n"
    "  script EndToEndScripts.dll ClothFlag\n";
const char kClothShader[] = "Shader \"Test/Cloth\" {\n"
                            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                            "  SubShader { Pass { Lighting Off Cull Off SetTexture [_MainTex] { combine texture } } }\n"
                            "}\n";

bool FlagLogHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

::testing::AssertionResult WriteFlagLevel(PlayerSandbox& sandbox)
{
    WriteTextFile(sandbox.Root() + "/flag.scene", kFlagLevel);
    WriteTextFile(sandbox.Root() + "/Cloth.shader", kClothShader);
    std::string output;
    if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Flag", "--scene",
                                          "mainData=" + sandbox.Root() + "/flag.scene", "sharedassets0.assets=", "--resolution-dialog", "0"},
                                 &output))
        return ::testing::AssertionFailure() << output;
    return AddAssemblies(sandbox);
}

// The flag waves (its vertices moved between frames 20 and 40 and since the start), its pole edge (the
// eleven vertices at x = 0) stays put, and nothing fell away (all of it above 1.5 m).
void ExpectFlagLog(const std::string& log)
{
    EXPECT_FALSE(FlagLogHas(log, "Exception")) << log;
    EXPECT_TRUE(FlagLogHas(log, "ClothFlag: 121 vertices\n")) << log;
    const size_t at = log.find("ClothFlag: edge ");
    ASSERT_NE(at, std::string::npos) << log;
    std::istringstream words(log.substr(at + 16));
    int edge = 0;
    float drift = 0, moved = 0, waved = 0, lowest = 0;
    std::string word;
    words >> edge >> word >> drift >> word >> moved >> word >> waved >> word >> lowest;
    EXPECT_EQ(edge, 11) << log;
    EXPECT_LT(drift, 0.1F) << log;
    EXPECT_GT(moved, 0.1F) << log;
    EXPECT_GT(waved, 0.01F) << log;
    EXPECT_GT(lowest, 1.5F) << log;
}

// The share of the picture's pixels in the flag's reds (its red and white checks, filtered into pinks)
// and in the pole's brown.
void CountFlagColours(const std::string& png, double& red, double& wood)
{
    int status = -1;
    const std::string rgb = RunProgramOutput({"convert", png, "-depth", "8", "rgb:-"}, &status);
    ASSERT_EQ(0, status) << png;
    ASSERT_FALSE(rgb.empty());
    size_t redCount = 0, woodCount = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    {
        const int R = uint8_t(rgb[i]), G = uint8_t(rgb[i + 1]), B = uint8_t(rgb[i + 2]);
        if (R > 170 && R > G + 50 && R > B + 40)
            ++redCount;
        else if (R > 90 && R < 150 && G > 55 && G < 105 && B < 65)
            ++woodCount;
    }
    red = double(redCount) / double(rgb.size() / 3);
    wood = double(woodCount) / double(rgb.size() / 3);
}

} // namespace

TEST(ClothFlagLevel, TheFlagWavesAndStaysOnItsPoleInBatchMode)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    ASSERT_TRUE(WriteFlagLevel(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 180);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    ExpectFlagLog(log);
    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << log;
    double red = 0, wood = 0;
    CountFlagColours(shot, red, wood);
    EXPECT_GT(red, 0.02) << "the cloth renderer drew no flag";
    EXPECT_GT(wood, 0.003) << "no pole";
}

TEST(ClothFlagLevel, TheFlagIsSeenInThePlayersWindow)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(800, 600, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    ASSERT_TRUE(WriteFlagLevel(sandbox));
    const char* keep = std::getenv("NERIN_FLAG_SCREENSHOT");
    const std::string grabbed = keep != nullptr ? std::string(keep) : sandbox.Root() + "/screen.png";
    const WindowedRun windowed = RunWindowedAndGrab(sandbox, server.GetDisplay(), "ClothFlag: ready", grabbed, 180);
    ASSERT_TRUE(windowed.ready) << windowed.log << windowed.run.output;
    EXPECT_FALSE(windowed.run.timedOut) << windowed.run.output;
    EXPECT_EQ(0, windowed.run.exitStatus) << windowed.run.output;
    ExpectFlagLog(windowed.log);
    ASSERT_EQ(0, windowed.grabStatus) << "the screen could not be grabbed";
    double red = 0, wood = 0;
    CountFlagColours(grabbed, red, wood);
    EXPECT_GT(red, 0.01) << "the flag is not on the screen";
    EXPECT_GT(wood, 0.002) << "the pole is not on the screen";
}

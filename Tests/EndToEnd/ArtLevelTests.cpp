// Levels of an author's art written by the data-folder writer and played by the release player, in a
// window on a virtual X server and in batch mode (where the camera's script renders it itself): the
// COLLADA duck drawn lit with its texture, a block-compressed texture with its mip chain sampled near and
// far, a cube map of six images as the skybox, and a terrain from a 16-bit heightmap with its splat and
// detail maps from images, the terrain's heights equal to the image's samples. The frames are checked by
// art_check.py, which writes the images.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
ChildResult RunArtCheck(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"/usr/bin/python3", NERIN_ART_CHECK};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return sandbox.Run(command, 120);
}

// Writes the level, plays it (windowed on `display`, or in batch mode when it is empty) and gives the
// player's log; `expected` gets what the level's script prints for the test to compare.
std::string PlayArtLevel(PlayerSandbox& sandbox, const std::string& name, const std::string& display, std::string* expected = nullptr,
                         const std::vector<std::string>& writerOptions = {})
{
    ChildResult level = RunArtCheck(sandbox, {"level", name, sandbox.Root()});
    EXPECT_EQ(0, level.exitStatus) << level.output;
    if (expected != nullptr)
        *expected = level.output;
    std::vector<std::string> arguments = {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/" + name + ".scene",
                                          "sharedassets0.assets=", "--resolution-dialog", "0"};
    arguments.insert(arguments.end(), writerOptions.begin(), writerOptions.end());
    std::string output;
    if (!sandbox.WriteDataFolder("Data", arguments, &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    EXPECT_TRUE(AddAssemblies(sandbox));
    std::error_code error;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
    EXPECT_FALSE(error) << error.message();
    const std::string log = sandbox.Root() + "/run.log";
    std::vector<std::string> player = {"-logfile", log};
    if (display.empty())
        player.insert(player.begin(), "-batchmode");
    ChildResult run = sandbox.RunPlayer(player, 120, display.empty() ? std::vector<std::string>() : std::vector<std::string>{"DISPLAY=" + display});
    const std::string text = fs::exists(log) ? ReadTextFile(log) : std::string();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output << text;
    return text;
}

class ArtLevel : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (GetParam() != "window")
            return;
        std::string error;
        if (!m_Server.Start(1024, 768, error))
            GTEST_SKIP() << "no X server: " << error;
    }
    std::string Display() const { return GetParam() == "window" ? m_Server.GetDisplay() : std::string(); }

    // The level's frame ("shot.png", which its camera's script renders and captures) passes its check.
    void PlayAndCheck(const std::string& name)
    {
        PlayerSandbox sandbox;
        const std::string log = PlayArtLevel(sandbox, name, Display());
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        ASSERT_TRUE(fs::exists(shot)) << log;
        ChildResult checked = RunArtCheck(sandbox, {"check", name, shot});
        EXPECT_EQ(0, checked.exitStatus) << checked.output << log;
        for (const char* fault : {"is refused", "damaged", "Exception"})
            EXPECT_EQ(std::string::npos, log.find(fault)) << log;
    }

    XvfbServer m_Server;
};
} // namespace

TEST_P(ArtLevel, TheColladaDuckIsDrawnLitWithItsTexture)
{
    PlayAndCheck("duck");
}

TEST_P(ArtLevel, ACompressedTextureShowsItsFirstLevelNearAndItsSmallLevelsFar)
{
    PlayAndCheck("mips");
}

TEST_P(ArtLevel, ACubeMapOfSixImagesIsTheSkybox)
{
    PlayAndCheck("sky");
}

INSTANTIATE_TEST_SUITE_P(WindowAndBatch, ArtLevel, ::testing::Values("window", "batch"));

// The heightmap's samples are the terrain's heights (their 15 bits), its splat map's channels the layers'
// weights and its detail map's brightness the detail counts.
TEST(ArtTerrain, HeightsSplatWeightsAndDetailCountsAreTheImages)
{
    PlayerSandbox sandbox;
    std::string expected;
    // A level with scripts and a terrain is written without type trees.
    const std::string log = PlayArtLevel(sandbox, "terrain", std::string(), &expected, {"--no-type-trees"});
    ASSERT_NE(std::string::npos, log.find("terrain 33 x 33")) << log;
    std::map<std::string, double> seen;
    const std::regex line("^((?:height|splat|detail) [0-9 ]+) (\\S+)$");
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);)
    {
        std::smatch match;
        if (std::regex_match(text, match, line))
            seen[match[1]] = std::stod(match[2]);
    }
    std::istringstream wanted(expected);
    int compared = 0;
    for (std::string text; std::getline(wanted, text);)
    {
        std::smatch match;
        if (!std::regex_match(text, match, line))
            continue;
        ASSERT_TRUE(seen.count(match[1])) << text << "\n" << log;
        // Heights within a float's rounding of the 15-bit sample; weights within a byte's.
        EXPECT_NEAR(std::stod(match[2]), seen[match[1]], 1e-5) << text;
        ++compared;
    }
    EXPECT_EQ(20, compared);
}

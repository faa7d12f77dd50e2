// The sample game's second frame taken by the player with the device run directly, through the render
// thread, and as the player chooses by itself (the render thread on this many-core machine): the
// screenshots hold the same pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
    std::vector<char> ReadBytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The sample level with the script that captures a frame once the crate is at rest on a fixed frame
    // clock (so that both runs show the same scene), played with the option; the screenshot's bytes.
    std::vector<char> SampleGameShot(const std::string& option, bool threaded)
    {
        PlayerSandbox sandbox;
        WriteTextFile(sandbox.Root() + "/capture.scene", "gameobject Shooter\n  script EndToEndScripts.dll CaptureAtRest\n");
        std::string output;
        EXPECT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" NERIN_SAMPLE_LEVEL,
                                                     "--scene", "mainData=" + sandbox.Root() + "/capture.scene", "sharedassets0.assets="},
                                            &output))
            << output;
        EXPECT_TRUE(AddAssemblies(sandbox));
        std::error_code copyError;
        fs::copy_file(std::string(NERIN_SAMPLE_DATA_FOLDER) + "/Managed/SampleGame.dll", sandbox.AppFolder() + "/Data/Managed/SampleGame.dll",
                      copyError);
        EXPECT_FALSE(copyError) << copyError.message();
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        EXPECT_FALSE(copyError) << copyError.message();

        const std::string log = sandbox.Root() + "/run.log";
        std::vector<std::string> arguments = {"-logfile", log};
        if (!option.empty())
            arguments.insert(arguments.begin(), option);
        ChildResult run = sandbox.RunPlayer(arguments, 180, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_FALSE(run.timedOut) << option;
        EXPECT_EQ(0, run.exitStatus) << option << run.output << ReadTextFile(log);
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        EXPECT_TRUE(fs::exists(shot)) << option << ReadTextFile(log);
        const std::string text = ReadTextFile(log);
        EXPECT_EQ(threaded, text.find("GfxDevice: creating device client; threaded=1") != std::string::npos) << option << text;
        return ReadBytes(shot);
    }
}

TEST(DeviceThreadingScreenshot, DirectAndRenderThreadFramesAreEqual)
{
    const std::vector<char> direct = SampleGameShot("-force-gfx-direct", false);
    const std::vector<char> threaded = SampleGameShot("-force-gfx-mt", true);
    ASSERT_FALSE(direct.empty());
    EXPECT_TRUE(direct == threaded) << "screenshot sizes " << direct.size() << " and " << threaded.size();
    if (std::thread::hardware_concurrency() > 1)
    {
        const std::vector<char> chosen = SampleGameShot("", true);
        EXPECT_TRUE(direct == chosen) << "screenshot sizes " << direct.size() << " and " << chosen.size();
    }
}

// The sample game's second frame taken by the player with the device run directly and through the
// render thread: the two screenshots hold the same pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

    // The sample level with the frame-capturing script, played with the option; the screenshot's bytes.
    std::vector<char> SampleGameShot(const char* option)
    {
        PlayerSandbox sandbox;
        WriteTextFile(sandbox.Root() + "/capture.scene", "gameobject Shooter\n  script EndToEndScripts.dll CaptureFrame\n");
        std::string output;
        EXPECT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" NERIN_SAMPLE_LEVEL,
                                                     "--scene", "mainData=" + sandbox.Root() + "/capture.scene", "sharedassets0.assets="},
                                            &output))
            << output;
        fs::create_directories(sandbox.AppFolder() + "/Data/Managed");
        std::error_code copyError;
        for (const std::string& assembly : {std::string(NERIN_ENGINE_ASSEMBLY), std::string(NERIN_END_TO_END_SCRIPTS),
                                            std::string(NERIN_SAMPLE_DATA_FOLDER) + "/Managed/SampleGame.dll"})
        {
            fs::copy_file(assembly, sandbox.AppFolder() + "/Data/Managed/" + fs::path(assembly).filename().string(), copyError);
            EXPECT_FALSE(copyError) << assembly << ": " << copyError.message();
        }
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        EXPECT_FALSE(copyError) << copyError.message();

        const std::string log = sandbox.Root() + "/run.log";
        ProgramResult run = sandbox.RunPlayer({option, "-logfile", log}, 120, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_FALSE(run.hung) << option;
        EXPECT_EQ(0, run.exitStatus) << option << run.output << ReadTextFile(log);
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        EXPECT_TRUE(fs::exists(shot)) << option << ReadTextFile(log);
        const std::string text = ReadTextFile(log);
        const bool threaded = std::string(option) == "-force-gfx-mt";
        EXPECT_EQ(threaded, text.find("GfxDevice: creating device client; threaded=1") != std::string::npos) << option << text;
        return ReadBytes(shot);
    }
}

TEST(DeviceThreadingScreenshot, DirectAndRenderThreadFramesAreEqual)
{
    const std::vector<char> direct = SampleGameShot("-force-gfx-direct");
    const std::vector<char> threaded = SampleGameShot("-force-gfx-mt");
    ASSERT_FALSE(direct.empty());
    EXPECT_TRUE(direct == threaded) << "screenshot sizes " << direct.size() << " and " << threaded.size();
}

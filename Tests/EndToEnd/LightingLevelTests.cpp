// Lit levels of the default Diffuse, written by the data-folder writer and played by the player program in
// a window on a virtual X server, each frame taken with Application.CaptureScreenshot and checked by
// lighting_check.py against its ray caster: a yard lit by the sun with hard shadows and by a lamp, drawn
// on the forward and on the deferred-lighting path, on the render thread and with the device called
// directly, the deferred yard equal to the forward one within two levels; a box face the sun or a spot
// light meets at 75 degrees, lit all over (no shadow acne), and 2,000 turned cubes whose lit sides are lit
// and whose shadows fall on the ground in every cascade, on both paths; a box under two directional
// lights that both cast its shadow, on both paths, and only the sun's when the second casts none;
// a level whose renderers show their lightmaps on the vertex-lit, forward and deferred paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
const char kReleasingActive[] = "Releasing render texture that is set to be RenderTexture.active!";

ChildResult RunLightingCheck(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"/usr/bin/python3", NERIN_LIGHTING_CHECK};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return sandbox.Run(command, 240);
}

class LightingLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!m_Server.Start(1024, 768, error))
            GTEST_SKIP() << "no X server: " << error;
    }

    // Writes the level that `arguments` make (lighting_check.py <level> <folder> ...) into a sandbox of its
    // own, plays it in a window with the player's extra arguments and gives the screenshot's path (empty
    // after a failure). The sandbox lives as long as the test.
    std::string Play(const std::vector<std::string>& arguments, const std::string& sceneName,
                     const std::vector<std::string>& playerArguments = {})
    {
        m_Sandboxes.push_back(std::make_unique<PlayerSandbox>());
        PlayerSandbox& sandbox = *m_Sandboxes.back();
        std::vector<std::string> level = {arguments.front(), sandbox.Root()};
        level.insert(level.end(), arguments.begin() + 1, arguments.end());
        ChildResult scene = RunLightingCheck(sandbox, level);
        EXPECT_EQ(0, scene.exitStatus) << scene.output;
        for (const char* shader : {"Diffuse.shader", "VertexLit.shader"})
        {
            std::error_code error;
            fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + shader, sandbox.Root() + "/" + shader, error);
            EXPECT_FALSE(error) << error.message();
        }
        std::string output;
        if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                              "mainData=" + sandbox.Root() + "/" + sceneName, "sharedassets0.assets=", "--resolution-dialog", "0"},
                                     &output))
        {
            ADD_FAILURE() << output;
            return std::string();
        }
        EXPECT_TRUE(AddAssemblies(sandbox));
        std::error_code error;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();

        const std::string log = sandbox.Root() + "/run.log";
        std::vector<std::string> command = {"-logfile", log};
        command.insert(command.end(), playerArguments.begin(), playerArguments.end());
        ChildResult run = sandbox.RunPlayer(command, 180, {"DISPLAY=" + m_Server.GetDisplay()});
        m_Log = fs::exists(log) ? ReadTextFile(log) : std::string();
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.exitStatus) << run.output << m_Log;
        EXPECT_EQ(std::string::npos, m_Log.find(kReleasingActive)) << m_Log;
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        if (!fs::exists(shot))
        {
            ADD_FAILURE() << "no screenshot\n" << m_Log;
            return std::string();
        }
        return shot;
    }

    void Check(const std::vector<std::string>& arguments)
    {
        ChildResult checked = RunLightingCheck(*m_Sandboxes.back(), arguments);
        EXPECT_EQ(0, checked.exitStatus) << checked.output << m_Log;
    }

    XvfbServer m_Server;
    std::vector<std::unique_ptr<PlayerSandbox>> m_Sandboxes;
    std::string m_Log;
};
} // namespace

TEST_F(LightingLevel, DeferredYardEqualsTheForwardYardOnBothDeviceThreadings)
{
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-direct"})
    {
        SCOPED_TRACE(threading);
        const std::string forward = Play({"yard", "1"}, "yard.scene", {threading});
        ASSERT_FALSE(forward.empty());
        Check({"check-yard", forward});
        const std::string deferred = Play({"yard", "2"}, "yard.scene", {threading});
        ASSERT_FALSE(deferred.empty());
        Check({"check-yard", deferred});
        Check({"close", forward, deferred, "2"});
    }
}

TEST_F(LightingLevel, AFaceTheSunMeetsAt75DegreesIsLitAllOver)
{
    for (const char* path : {"1", "2"})
    {
        SCOPED_TRACE(path);
        const std::string shot = Play({"acne", "sun", "1", path}, "acne.scene");
        ASSERT_FALSE(shot.empty());
        Check({"check-acne", shot});
    }
}

TEST_F(LightingLevel, AFaceASpotLightMeetsAt75DegreesShowsNoShadowOfItsOwn)
{
    for (const char* path : {"1", "2"})
    {
        SCOPED_TRACE(path);
        const std::string shadowed = Play({"acne", "spot", "1", path}, "acne.scene");
        const std::string unshadowed = Play({"acne", "spot", "0", path}, "acne.scene");
        ASSERT_FALSE(shadowed.empty());
        ASSERT_FALSE(unshadowed.empty());
        Check({"check-spot", shadowed, unshadowed});
    }
}

// Out to where the shadows fade, through both cascades of the quality level.
TEST_F(LightingLevel, TwoThousandTurnedCubesAreLitOnTheirLitSidesAndShadowedInEveryCascade)
{
    for (const char* path : {"1", "2"})
    {
        SCOPED_TRACE(path);
        const std::string shot = Play({"cubes", path}, "cubes.scene");
        ASSERT_FALSE(shot.empty());
        Check({"check-cubes", shot});
    }
}

// On the forward path the second directional light is an add light: its shadows are collected on screen
// into a texture of its own, beside the sun's.
TEST_F(LightingLevel, TwoDirectionalLightsEachCastTheBoxsShadow)
{
    for (const char* path : {"1", "2"})
        for (const char* shadows : {"1", "0"})
        {
            SCOPED_TRACE(testing::Message() << "path " << path << ", second light's shadows " << shadows);
            const std::string shot = Play({"twosuns", shadows, path}, "twosuns.scene");
            ASSERT_FALSE(shot.empty());
            Check({"check-twosuns", shot, shadows});
        }
}

TEST_F(LightingLevel, LightmappedRenderersShowTheirMapsOnEveryRenderingPath)
{
    for (const char* path : {"0", "1", "2"})
    {
        SCOPED_TRACE(path);
        const std::string shot = Play({"lightmap", path}, "lightmap.scene");
        ASSERT_FALSE(shot.empty());
        Check({"check-lightmap", shot});
    }
}

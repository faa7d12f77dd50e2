// A level of the lit standard shaders, written by the data-folder writer (its materials naming the
// shaders with "shader standard <name>") and played by the player program in a window on a virtual X
// server, each frame taken with Application.CaptureScreenshot and checked by shading_check.py against the
// lighting formulas: a Specular ball's highlight where and as bright as Blinn-Phong puts it, two Bumped
// Diffuse tiles (a compressed and a plain normal map) shaded cell by cell as their normals say, and a
// Transparent/Cutout/Diffuse tile showing the background through its transparent texels, a
// Transparent/VertexLit tile blended over the background; on the forward and the deferred-lighting path,
// the two alike, and on the vertex-lit path the fallback's per-vertex lighting with the cutout's holes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/EndToEnd/WindowedLevel.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
class ShadingLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!m_Server.Start(1024, 768, error))
            GTEST_SKIP() << "no X server: " << error;
    }

    ChildResult RunCheck(PlayerSandbox& sandbox, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"/usr/bin/python3", NERIN_SHADING_CHECK};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return sandbox.Run(command, 240);
    }

    // The level drawn on rendering path `path`, checked; the screenshot's path (empty after a failure).
    std::string PlayAndCheck(int path)
    {
        SCOPED_TRACE("rendering path " + std::to_string(path));
        m_Sandboxes.push_back(std::make_unique<PlayerSandbox>());
        PlayerSandbox& sandbox = *m_Sandboxes.back();
        const ChildResult level = RunCheck(sandbox, {"level", sandbox.Root(), std::to_string(path)});
        EXPECT_EQ(0, level.exitStatus) << level.output;
        const WindowedLevelRun run = PlayWindowedLevel(sandbox, m_Server.GetDisplay(), sandbox.Root() + "/shading.scene");
        if (!run.written)
        {
            ADD_FAILURE() << run.writerOutput;
            return std::string();
        }
        EXPECT_FALSE(run.run.timedOut);
        EXPECT_EQ(0, run.run.exitStatus) << run.run.output << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("GLSL")) << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("Shader error")) << run.log;
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        if (!fs::exists(shot))
        {
            ADD_FAILURE() << "no screenshot\n" << run.log;
            return std::string();
        }
        const ChildResult checked = RunCheck(sandbox, {"check", shot, std::to_string(path)});
        EXPECT_EQ(0, checked.exitStatus) << checked.output;
        return shot;
    }

    XvfbServer m_Server;
    std::vector<std::unique_ptr<PlayerSandbox>> m_Sandboxes;
};
} // namespace

TEST_F(ShadingLevel, HighlightsNormalMapsAndCutoutsMatchTheirFormulasForwardAndDeferred)
{
    const std::string forward = PlayAndCheck(1);
    const std::string deferred = PlayAndCheck(2);
    ASSERT_FALSE(forward.empty());
    ASSERT_FALSE(deferred.empty());
    // Within what the 8-bit light buffer's rounding of exp2(-light), seen through -log2, leaves at the
    // highlight's brightest.
    const ChildResult close = RunCheck(*m_Sandboxes.back(), {"close", forward, deferred, "7"});
    EXPECT_EQ(0, close.exitStatus) << close.output;
}

TEST_F(ShadingLevel, TheVertexLitPathDrawsTheFallbackWithTheCutoutsHoles)
{
    EXPECT_FALSE(PlayAndCheck(0).empty());
}

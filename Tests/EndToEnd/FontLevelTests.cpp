// Text in dynamic fonts played by the player program in a window on a virtual X server: a font the
// data-folder writer made of a TrueType file, one it made of an installed family, and one a script makes
// with new Font("DejaVu Sans"), each drawn at 14, 24 and 36 pixels with GUI labels and measured as the
// fonts' own tables say (font_check.py reads them with fontTools), and GUI texts in the written fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/EndToEnd/WindowedLevel.h"
#include "Tests/Support/Display/XvfbServer.h"

TEST(FontLevel, TextInThreeFontsAtThreeSizesIsDrawnAndMeasuredAsTheFontsSay)
{
    XvfbServer server;
    std::string why;
    if (!server.Start(1024, 768, why))
        GTEST_SKIP() << "no X server: " << why;
    PlayerSandbox sandbox;
    ChildResult scene = sandbox.Run({"/usr/bin/python3", NERIN_FONT_CHECK, "level", sandbox.Root()}, 60);
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    const WindowedLevelRun played = PlayWindowedLevel(sandbox, server.GetDisplay(), sandbox.Root() + "/fonts.scene");
    ASSERT_TRUE(played.written) << played.writerOutput;
    EXPECT_FALSE(played.run.timedOut);
    EXPECT_EQ(0, played.run.exitStatus) << played.run.output << played.log;
    EXPECT_EQ(std::string::npos, played.log.find("Font.names can only be set")) << played.log;
    EXPECT_EQ(std::string::npos, played.log.find("Failed to")) << played.log;
    const std::string shot = sandbox.AppFolder() + "/Data/fonts.png";
    ASSERT_TRUE(std::filesystem::exists(shot)) << played.log;
    ChildResult checked = sandbox.Run({"/usr/bin/python3", NERIN_FONT_CHECK, "check", sandbox.Root() + "/run.log", shot}, 120);
    EXPECT_EQ(0, checked.exitStatus) << checked.output << played.log;
}

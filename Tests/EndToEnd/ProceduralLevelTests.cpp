// A level whose box draws with a procedural material, written by the data-folder writer with a package
// that no procedural kit here can read: the player keeps the baked pixels of the material's output, so
// the screenshot of batch mode shows the box in exactly the stored colour.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
const char kProceduralLevel[] = "gameobject Main Camera\n"
                                "  position 0 0 -3\n"
                                "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                                "  script EndToEndScripts.dll RenderAndCapture\n"
                                "gameobject Box\n"
                                "  meshfilter cube\n"
                                "  meshrenderer Wall\n"
                                "texture Baked\n"
                                "  size 4 4\n"
                                "  color 40 200 90 255\n"
                                "material Wall\n"
                                "  shader Textured.shader\n"
                                "  procedural\n"
                                "  texture _MainTex Baked\n";
const char kTexturedShader[] = "Shader \"Test/Textured\" {\n"
                               "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                               "  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }\n"
                               "}\n";
} // namespace

TEST(ProceduralLevel, AProceduralMaterialDrawsWithItsBakedPixels)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    WriteTextFile(sandbox.Root() + "/procedural.scene", kProceduralLevel);
    WriteTextFile(sandbox.Root() + "/Textured.shader", kTexturedShader);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/procedural.scene", "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string log = sandbox.Root() + "/run.log";
    ProgramResult run = sandbox.RunPlayer({"-batchmode", "-logfile", log}, 120);
    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(0, run.exitStatus) << run.output << written;
    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << written;

    // The middle of the picture is the box's face; a corner is the black background.
    int status = -1;
    const std::string middle = RunCommandOutput("convert '" + shot + "' -format '%[fx:int(255*p{320,240}.r)] %[fx:int(255*p{320,240}.g)] "
                                                "%[fx:int(255*p{320,240}.b)]' info: 2>&1", &status);
    EXPECT_EQ(0, status) << middle;
    int r = -1, g = -1, b = -1;
    ASSERT_EQ(3, std::sscanf(middle.c_str(), "%d %d %d", &r, &g, &b)) << middle;
    SCOPED_TRACE(written);
    EXPECT_NEAR(40, r, 1) << middle;
    EXPECT_NEAR(200, g, 1) << middle;
    EXPECT_NEAR(90, b, 1) << middle;
    const std::string corner = RunCommandOutput("convert '" + shot + "' -format '%[fx:int(255*p{2,2}.r)] %[fx:int(255*p{2,2}.g)] "
                                                "%[fx:int(255*p{2,2}.b)]' info: 2>&1");
    EXPECT_EQ("0 0 0", corner) << corner;
}

// A level of classes written by their stored fields (object and set lines), of mesh colliders and of light
// probes, played by the player program in batch mode: balls rest on mesh colliders (a convex one and
// one of the mesh's triangles), a weight hangs from a kinematic anchor by a spring joint, a
// top without a collider stays on the falling base it is fixed to, a rocket rises under its constant force,
// a reverb zone holds its preset and distances, and the level's light probes light a position inside their
// hull as its probes' colours make there and one outside it as the hull face it lies beyond. A second level
// draws spheres lit by light probes alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
// The number logged after `key`; -1000 when the key is missing.
float WorldLogNumber(const std::string& log, const std::string& key)
{
    const size_t at = log.find(key);
    return at == std::string::npos ? -1000.0F : std::stof(log.substr(at + key.size()));
}
} // namespace

TEST(WorldClassesLevel, JointsAConstantForceAReverbZoneAndLightProbesReachTheGame)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/world.scene";
    // The probes' red grows with x, green with y and blue with z over the box [0, 4] x [0, 2] x [0, 2].
    std::string probes = "lightprobes Probes\n";
    for (int x : {0, 4})
        for (int y : {0, 2})
            for (int z : {0, 2})
                probes += "  probe " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(x / 4.0) +
                          " " + std::to_string(y / 2.0) + " " + std::to_string(z / 2.0) + "\n";
    WriteTextFile(scene, probes +
                             "object LightmapSettings\n"
                             "  set m_LightProbes Probes\n"
                             "gameobject Floor\n"
                             "  position 0 -0.5 0\n"
                             "  boxcollider size 40 1 40\n"
                             "gameobject Anchor\n"
                             "  position -6 8 0\n"
                             "  rigidbody kinematic\n"
                             "gameobject Weight\n"
                             "  position -6 6 0\n"
                             "  rigidbody\n"
                             "  spherecollider\n"
                             "  object SpringJoint\n"
                             "  set m_ConnectedBody Anchor\n"
                             "  set m_Spring 50\n"
                             "  set m_Damper 5\n"
                             "  set m_MaxDistance 1\n"
                             "gameobject Base\n"
                             "  position 6 3 0\n"
                             "  rigidbody\n"
                             "  boxcollider\n"
                             "gameobject Top\n"
                             "  position 6 4.5 0\n"
                             "  rigidbody\n"
                             "  object FixedJoint\n"
                             "  set m_ConnectedBody Base\n"
                             "gameobject Rocket\n"
                             "  position 0 1 -6\n"
                             "  rigidbody\n"
                             "  object ConstantForce\n"
                             "  set m_Force 0 20 0\n"
                             "gameobject Pedestal\n"
                             "  position 0 0 6\n"
                             "  meshfilter cylinder\n"
                             "  meshcollider convex\n"
                             "gameobject Ball\n"
                             "  position 0.1 4 6\n"
                             "  rigidbody\n"
                             "  spherecollider radius 0.25\n"
                             "gameobject Block\n"
                             "  position 0 0 9\n"
                             "  meshfilter cube\n"
                             "  meshcollider\n"
                             "gameobject Marble\n"
                             "  position 0.1 4 9\n"
                             "  rigidbody\n"
                             "  spherecollider radius 0.25\n"
                             "gameobject Hall\n"
                             "  object AudioReverbZone\n"
                             "  set m_ReverbPreset 9\n"
                             "  set m_MinDistance 5\n"
                             "  set m_MaxDistance 30\n"
                             "gameobject Director\n"
                             "  script EndToEndScripts.dll WorldClassesLog\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene, "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile});
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(logFile);

    // The weight hangs below the anchor, stretched past its free metre by its weight on a spring of 50
    // (about 0.2 m), instead of falling the 5.5 m to the floor.
    ASSERT_NE(log.find("spring to Anchor spring 50.00 dropped "), std::string::npos) << log;
    const float dropped = WorldLogNumber(log, " dropped ");
    EXPECT_GT(dropped, 1.05F) << log;
    EXPECT_LT(dropped, 1.4F) << log;
    // The base has landed on the floor, its centre half a metre up; the top, which alone would fall
    // through everything, is where it was fixed, 1.5 m above it.
    EXPECT_NE(log.find("fixed to Base base at 6.00 0.50 0.00 top beside it 0.00 1.50 0.00\n"), std::string::npos) << log;
    // 20 N up on a body of 1 kg under gravity: 10.19 m/s² up for 150 steps of 0.02 s, about 46 m.
    ASSERT_NE(log.find("constant force 0.00 20.00 0.00 rose "), std::string::npos) << log;
    const float rose = WorldLogNumber(log, " rose ");
    EXPECT_GT(rose, 44.0F) << log;
    EXPECT_LT(rose, 48.0F) << log;
    // The ball rests on the convex hull of the pedestal's mesh, its radius above the cylinder's top, and the
    // marble on the block's mesh, its radius above the cube's top, not on the floor.
    EXPECT_NEAR(1.25F, WorldLogNumber(log, "ball rests at "), 0.03F) << log;
    EXPECT_NEAR(0.75F, WorldLogNumber(log, "marble rests at "), 0.03F) << log;
    EXPECT_NE(log.find(" on a MeshCollider\n"), std::string::npos) << log;
    EXPECT_NE(log.find("reverb zone Cave min 5.00 max 30.00\n"), std::string::npos) << log;
    // Inside: the probes' colours at (1, 1, 1); outside beyond the face x = 4, on the ray from the probes'
    // centre through the face's centre: that face's colours at its centre.
    // Six cells fill the box and twelve cover its faces' halves outside.
    EXPECT_NE(log.find("light probes 8 cells 18 "), std::string::npos) << log;
    EXPECT_NE(log.find(" inside 0.25 0.50 0.50 outside 1.00 0.50 0.50\n"), std::string::npos) << log;
}

namespace
{
// The colour at a pixel of the PNG, 0 to 255 per channel; false when it cannot be read.
bool PixelAt(const std::string& png, int x, int y, int rgb[3], std::string& output)
{
    int status = -1;
    const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    output = RunCommandOutput("convert '" + png + "' -format '%[fx:int(255*" + at + ".r+0.5)] %[fx:int(255*" + at + ".g+0.5)] %[fx:int(255*" + at +
                                  ".b+0.5)]' info: 2>&1",
                              &status);
    return status == 0 && std::sscanf(output.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) == 3;
}
} // namespace

// Spheres of the default Diffuse in a level without lights or ambient light, lit by light probes red at
// x = -4 and blue at x = 4: the one at x = -2 takes three quarters of the red and a quarter of the blue,
// the one at x = 2 the other way round, and the one between them that does not use the probes stays black; in batch mode
// and in a window.
TEST(WorldClassesLevel, RenderersThatUseTheLightProbesAreLitByThemInTheFrame)
{
    PlayerSandbox sandbox;
    std::error_code copyError;
    fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/Diffuse.shader", sandbox.Root() + "/Diffuse.shader", copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    std::string text = "lightprobes Probes\n";
    for (int x : {-4, 4})
        for (int y : {-2, 2})
            for (int z : {-2, 2})
                text += "  probe " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + (x < 0 ? " 1 0 0\n" : " 0 0 1\n");
    text += "object LightmapSettings\n"
            "  set m_LightProbes Probes\n"
            "rendersettings\n"
            "  ambient 0 0 0 1\n"
            "texture White\n"
            "  size 1 1\n"
            "  color 255 255 255 255\n"
            "material Matte\n"
            "  shader Diffuse.shader\n"
            "  texture _MainTex White\n"
            "gameobject Main Camera\n"
            "  position 0 0 -8\n"
            "  camera fov 60 near 0.3 far 100 clear 2 background 0 0.5 0 1\n"
            "  script EndToEndScripts.dll RenderAndCapture\n";
    for (const auto& [name, x, probes] : {std::tuple<const char*, int, int>{"West", -2, 1}, {"Middle", 0, 0}, {"East", 2, 1}})
        text += std::string("gameobject ") + name + "\n  position " + std::to_string(x) + " 0 0\n  meshfilter sphere\n  object MeshRenderer\n"
                "  set m_Materials Matte\n  set m_UseLightProbes " + std::to_string(probes) + "\n";
    WriteTextFile(sandbox.Root() + "/probes.scene", text);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/probes.scene", "sharedassets0.assets=", "--resolution-dialog", "0"},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    // The spheres' centres: 2 m off the axis at 8 m, of a half width of 8 tan 30° x 4 / 3 over 320 pixels.
    const struct
    {
        int x, y;
        int rgb[3];
    } expected[] = {
        {216, 240, {191, 0, 64}}, // West
        {320, 240, {0, 0, 0}},    // Middle
        {424, 240, {64, 0, 191}}, // East
        {20, 20, {0, 128, 0}},    // the background
    };
    // In batch mode, and in a window of SDL's offscreen video driver.
    for (const bool window : {false, true})
    {
        SCOPED_TRACE(window ? "window" : "batch mode");
        const std::string logFile = sandbox.Root() + (window ? "/window.log" : "/batch.log");
        const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
        fs::remove(shot, copyError);
        std::vector<std::string> arguments = {"-logfile", logFile};
        if (!window)
            arguments.insert(arguments.begin(), "-batchmode");
        ChildResult run = sandbox.RunPlayer(arguments, 120, window ? std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"} : std::vector<std::string>{});
        const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(0, run.exitStatus) << run.output << log;
        ASSERT_TRUE(fs::exists(shot)) << log;
        for (const auto& e : expected)
        {
            int rgb[3] = {-1, -1, -1};
            ASSERT_TRUE(PixelAt(shot, e.x, e.y, rgb, output)) << output;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(e.rgb[ch], rgb[ch], 3) << "pixel " << e.x << " " << e.y << " channel " << ch << "\n" << log;
        }
    }
}

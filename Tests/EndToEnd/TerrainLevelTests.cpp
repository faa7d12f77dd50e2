// Levels with terrains, written by the data-folder writer and run by the player program. In the first a
// C# script logs the terrain's heights, which equal numpy's two-triangle interpolation of the writer's
// formula (terrain_reference.py), the wind zone's settings, and the change notice its disabled behaviour
// receives once it uses the terrain data. The second is a forest: the engine's terrain component draws
// ground of four splat layers, grass and 2,000 trees (meshes near the camera, billboards far away) in
// batch mode and in a window on a virtual X server, and a dropped ball rests on the terrain collider; each
// painted layer shows where its weight is. The third is a terrain data stored without alphamaps, which
// reads layer 0 everywhere and which a script paints.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace fs = std::filesystem;

namespace
{
    bool LogHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    const char* const kTerrainLevel =
        "texture Grass\n"
        "  size 2 2\n"
        "terraindata Hills\n"
        "  resolution 65\n"
        "  size 200 40 120\n"
        "  heights wave 0.4 0.3 1.5 0.75\n"
        "  splat Grass 10 10\n"
        "  detailprototype 1 2 1 2\n"
        "  treeprototype 0.5\n"
        "  tree 0.5 0 0.5 1 1.2 0\n"
        "gameobject Wind\n"
        "  position 10 0 5\n"
        "  windzone mode 1 radius 50 main 2 pulsefrequency 0.25\n"
        "gameobject Probe\n"
        "  script EndToEndScripts.dll TerrainHeights\n";

    // A 64 x 64 terrain of gentle waves; the camera stands at its south edge looking north over it.
    const char* const kForestLevel =
        "texture Sand\n  size 4 4\n  color 190 160 110 255\n  checker 176 146 98 255\n"
        "texture Moss\n  size 2 2\n  color 90 120 60 255\n"
        "texture Rock\n  size 2 2\n  color 120 120 120 255\n"
        "texture Snow\n  size 2 2\n  color 240 240 250 255\n"
        "texture Blade\n  size 2 2\n  color 200 255 120 255\n"
        "texture Red\n  size 1 1\n  color 230 30 30 255\n"
        "material PineNeedles\n  shader Tree.shader\n  color _Color 0.1 0.42 0.12 1\n"
        "material OakLeaves\n  shader Tree.shader\n  color _Color 0.16 0.4 0.08 1\n"
        "material BallPaint\n  shader Unlit.shader\n  texture _MainTex Red\n"
        "terraindata Forest\n"
        "  resolution 65\n"
        "  size 64 8 64\n"
        "  heights wave 0.3 0.2 1 0.5\n"
        "  alphamapresolution 64\n"
        "  basemapresolution 64\n"
        "  splat Sand 4 4\n  splat Moss\n  splat Rock\n  splat Snow\n"
        "  paint 1 rect 0.5 0 1 0.3\n"
        "  paint 2 rect 0 0.3 0.5 0.6\n"
        "  paint 3 rect 0.5 0.3 1 0.6\n"
        "  detailresolution 64 16\n"
        "  detailprototype 0.3 0.5 0.3 0.6 0 texture Blade\n"
        "  details 0 1\n"
        "  treeprototype 0.5 prefab Pine\n"
        "  treeprototype 0.3 prefab Oak\n"
        "  trees 2000 7\n"
        "gameobject Pine\n  position 0 -500 0\n  meshfilter capsule\n  meshrenderer PineNeedles\n"
        "gameobject Oak\n  position 0 -500 0\n  meshfilter sphere\n  meshrenderer OakLeaves\n"
        "gameobject Ground\n"
        "  terrain Forest billboarddistance 14 crossfade 3 maxmeshtrees 300 detaildistance 25 treedistance 200\n"
        "  terraincollider Forest\n"
        "gameobject Sun\n  rotation 50 30 0\n  light directional\n"
        "gameobject Ball\n  position 32 12 12\n  meshfilter sphere\n  meshrenderer BallPaint\n  spherecollider\n  rigidbody\n"
        "gameobject Main Camera\n"
        "  position 32 7.5 -3\n"
        "  rotation 14 0 0\n"
        "  camera fov 60 near 0.3 far 300 clear 2 background 0.45 0.65 0.9 1\n"
        "  script EndToEndScripts.dll TerrainForest\n";

    // Trees bend with the wind matrix, scale with their instance and squash towards the camera-facing
    // plane while they fade into billboards; their imposter image comes from the built-in imposter shader.
    const char* const kTreeShader =
        "Shader \"Test/Forest Tree\" {\n"
        "  Properties { _Color (\"Main Color\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {} }\n"
        "  SubShader {\n"
        "    Pass {\n"
        "      ZWrite On Cull Off Lighting Off\n"
        "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
        "varying float treeLight;\n"
        "#ifdef VERTEX\n"
        "uniform vec4 _Scale;\n"
        "uniform mat4 _TerrainEngineBendTree;\n"
        "uniform vec4 _SquashPlaneNormal;\n"
        "uniform float _SquashAmount;\n"
        "void main()\n"
        "{\n"
        "    vec4 pos = vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);\n"
        "    pos.xyz = mix(pos.xyz, (_TerrainEngineBendTree * pos).xyz, clamp(pos.y * 0.3, 0.0, 1.0));\n"
        "    float d = dot(_SquashPlaneNormal.xyz, pos.xyz) + _SquashPlaneNormal.w;\n"
        "    pos.xyz -= _SquashPlaneNormal.xyz * d * (1.0 - _SquashAmount);\n"
        "    gl_Position = gl_ModelViewProjectionMatrix * pos;\n"
        "    treeLight = 0.55 + 0.45 * max(normalize(gl_Normal).y, 0.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform vec4 _Color;\n"
        "void main() { gl_FragColor = vec4(_Color.rgb * treeLight, 1.0); }\n"
        "#endif\n"
        "\" } }\n"
        "    }\n"
        "  }\n"
        "  Dependency \"BillboardShader\" = \"Hidden/TerrainEngine/Tree Imposter\"\n"
        "}\n";
    const char* const kUnlitShader = "Shader \"Test/Unlit\" {\n"
                                     "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                     "  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }\n"
                                     "}\n";

    // Terrain data stored by its fields, as a file written before the writer painted layers holds it: a flat
    // 32 x 32 heightmap (one level: 33 x 33 samples, five patches) and two splat layers without
    // alphamaps. The camera looks straight down on its middle, the terrain's x along the picture's width.
    const char* const kUnpaintedLevel =
        "texture Sand\n  size 2 2\n  color 200 170 110 255\n"
        "texture Moss\n  size 2 2\n  color 60 140 60 255\n"
        "object TerrainData Unpainted\n"
        "  set m_Heightmap.m_Levels 1\n"
        "  set m_Heightmap.m_Width 33\n"
        "  set m_Heightmap.m_Height 33\n"
        "  set m_Heightmap.m_Heights.size 1089\n"
        "  set m_Heightmap.m_PrecomputedError.size 5\n"
        "  set m_Heightmap.m_MinMaxPatchHeights.size 10\n"
        "  set m_SplatDatabase.m_Splats[0].texture Sand\n"
        "  set m_SplatDatabase.m_Splats[0].tileSize 4 4\n"
        "  set m_SplatDatabase.m_Splats[1].texture Moss\n"
        "  set m_SplatDatabase.m_Splats[1].tileSize 4 4\n"
        "  set m_SplatDatabase.m_AlphamapResolution 32\n"
        "  set m_SplatDatabase.m_BaseMapResolution 32\n"
        "gameobject Ground\n  terrain Unpainted\n"
        "gameobject Sun\n  rotation 60 0 0\n  light directional\n"
        "gameobject Main Camera\n"
        "  position 16 30 16\n"
        "  rotation 90 0 0\n"
        "  camera fov 40 near 1 far 100 clear 2 background 0 0 0 1\n"
        "  script EndToEndScripts.dll PaintTerrain\n";

    // Writes the forest's data folder into the sandbox; the writer's output on failure. The terrain
    // component's stored fields are its own layout of the script behaviour class, so the level goes
    // without type trees.
    ::testing::AssertionResult WriteForest(PlayerSandbox& sandbox)
    {
        WriteTextFile(sandbox.Root() + "/forest.scene", kForestLevel);
        WriteTextFile(sandbox.Root() + "/Tree.shader", kTreeShader);
        WriteTextFile(sandbox.Root() + "/Unlit.shader", kUnlitShader);
        std::string output;
        if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Forest",
                                              "--scene", "mainData=" + sandbox.Root() + "/forest.scene", "sharedassets0.assets=",
                                              "--resolution-dialog", "0", "--no-type-trees"},
                                    &output))
            return ::testing::AssertionFailure() << output;
        return AddAssemblies(sandbox);
    }

    // What every run of the forest logs: the terrain as loaded, the ball at rest on the collider, and a ray
    // down at (16, 48) of the terrain meeting the ground there, with the terrain's texture coordinates.
    void ExpectForestLog(const std::string& log)
    {
        EXPECT_FALSE(LogHas(log, "Exception")) << log;
        EXPECT_FALSE(LogHas(log, "Unable to find shaders")) << log;
        EXPECT_TRUE(LogHas(log, "TerrainForest: terrain Forest trees 2000 tree prototypes 2 detail prototypes 1 splats 4 detail resolution 64\n")) << log;
        const size_t ball = log.find("TerrainForest: ball above ground ");
        ASSERT_NE(ball, std::string::npos) << log;
        EXPECT_NEAR(std::strtof(log.c_str() + ball + 33, nullptr), 0.0F, 0.06F) << log;
        const size_t ray = log.find("TerrainForest: ray hit TerrainCollider at height ");
        ASSERT_NE(ray, std::string::npos) << log;
        std::istringstream words(log.substr(ray + 49));
        float height = 0, ground = 0, u = 0, v = 0;
        std::string word;
        words >> height >> word >> ground >> word >> u >> v;
        EXPECT_NEAR(height, ground, 0.01F);
        EXPECT_NEAR(u, 0.25F, 0.001F);
        EXPECT_NEAR(v, 0.75F, 0.001F);
    }

    ChildResult CheckForestPicture(PlayerSandbox& sandbox, const std::string& png)
    {
        return sandbox.Run({"/usr/bin/python3", NERIN_FOREST_CHECK, png}, 120);
    }
}

TEST(TerrainLevel, AScriptReadsTheTerrainsHeightsAndTheWindZone)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    const std::string scene = sandbox.Root() + "/terrain.scene";
    WriteTextFile(scene, kTerrainLevel);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Terrain Game",
                                                 "--scene", "mainData=" + scene, "sharedassets0.assets="},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(LogHas(log, "Exception")) << log;
    EXPECT_TRUE(LogHas(log, "terrain data: 1\n")) << log;
    EXPECT_TRUE(LogHas(log, "terrain Hills 65 x 65 size 200 40 120\n")) << log;
    EXPECT_TRUE(LogHas(log, "wind zone 1 50 2 0.25\n")) << log;
    // The disabled behaviour hears of the resize; a script-made terrain data has 33 x 33 samples.
    EXPECT_TRUE(LogHas(log, "terrain changed 1 enabled False\n")) << log;
    EXPECT_TRUE(LogHas(log, "script-made terrain 33 x 33\n")) << log;

    // The logged heights against numpy, from the samples of the writer's formula.
    PythonScriptRun reference;
    ASSERT_TRUE(reference.Run(NERIN_TERRAIN_REFERENCE, "samples 65 wave 0.4 0.3 1.5 0.75"));
    const std::vector<uint8_t> samples = reference.Output();
    ASSERT_EQ(samples.size(), 65U * 65U * 2U);
    std::vector<float> points;
    std::vector<float> logged;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("terrain height ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 15));
        float u = 0, v = 0, h = 0;
        words >> u >> v >> h;
        points.push_back(u);
        points.push_back(v);
        logged.push_back(h);
    }
    ASSERT_EQ(logged.size(), 8U) << log;
    PythonScriptRun interp;
    interp.Write("points.bin", std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float)));
    ASSERT_TRUE(interp.Run(NERIN_TERRAIN_REFERENCE, "interp 65 40 " + interp.Argument("points.bin"), samples));
    std::istringstream expected(interp.OutputText());
    for (size_t k = 0; k < logged.size(); ++k)
    {
        float h = 0;
        expected >> h;
        EXPECT_FLOAT_EQ(logged[k], h) << points[2 * k] << "," << points[2 * k + 1];
    }
    // One sample and a block of two, as stored.
    const auto sample = [&](int x, int z) {
        const size_t i = size_t(x) * 65 + size_t(z);
        return int(samples[2 * i]) | (int(samples[2 * i + 1]) << 8);
    };
    EXPECT_TRUE(LogHas(log, "terrain sample 7 40 ")) << log;
    const size_t at = log.find("terrain sample 7 40 ");
    EXPECT_FLOAT_EQ(std::strtof(log.c_str() + at + 20, nullptr), float(sample(7, 40)) * 40.0F / 32766.0F);
    const size_t block = log.find("terrain block ");
    ASSERT_NE(block, std::string::npos);
    char* next = nullptr;
    EXPECT_FLOAT_EQ(std::strtof(log.c_str() + block + 14, &next), float(sample(3, 5)) / 32766.0F);
    EXPECT_FLOAT_EQ(std::strtof(next, nullptr), float(sample(4, 5)) / 32766.0F);
}

TEST(TerrainLevel, AForestPlaysInBatchModeWithGroundGrassAndTrees)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    ASSERT_TRUE(WriteForest(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 240);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    ExpectForestLog(log);
    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << log;
    if (const char* keep = std::getenv("NERIN_FOREST_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    ChildResult check = CheckForestPicture(sandbox, shot);
    EXPECT_EQ(0, check.exitStatus) << check.output;
}

// The windowed player on a virtual X server: the screen grabbed from the server shows the forest as the
// player's window draws it every frame.
TEST(TerrainLevel, AForestIsSeenInThePlayersWindow)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(800, 600, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    ASSERT_TRUE(WriteForest(sandbox));
    const char* keep = std::getenv("NERIN_FOREST_SCREENSHOT");
    const std::string grabbed = keep != nullptr ? std::string(keep) : sandbox.Root() + "/screen.png";
    const WindowedRun windowed = RunWindowedAndGrab(sandbox, server.GetDisplay(), "TerrainForest: ready", grabbed, 240);
    ASSERT_TRUE(windowed.ready) << windowed.log << windowed.run.output;
    EXPECT_FALSE(windowed.run.timedOut) << windowed.run.output;
    EXPECT_EQ(0, windowed.run.exitStatus) << windowed.run.output;
    ExpectForestLog(windowed.log);
    ASSERT_EQ(0, windowed.grabStatus) << "the screen could not be grabbed";
    // The window (640 x 480) sits somewhere on the 800 x 600 screen; the rest of the screen is black,
    // which counts as none of the classes.
    ChildResult check = CheckForestPicture(sandbox, grabbed);
    EXPECT_EQ(0, check.exitStatus) << check.output;
}

// A terrain data stored without the alphamaps its two layers need reads layer 0's weight 1 everywhere, a
// script paints half of it with the second layer, and the frame shows each layer where its weight is.
TEST(TerrainLevel, ATerrainStoredWithoutAlphamapsReadsLayerZeroAndIsPaintedByAScript)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    WriteTextFile(sandbox.Root() + "/unpainted.scene", kUnpaintedLevel);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Unpainted",
                                                 "--scene", "mainData=" + sandbox.Root() + "/unpainted.scene", "sharedassets0.assets=",
                                                 "--resolution-dialog", "0", "--no-type-trees"},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(LogHas(log, "Exception")) << log;
    EXPECT_FALSE(LogHas(log, "splatdatabase alphamap")) << log;
    EXPECT_TRUE(LogHas(log, "PaintTerrain: read 32 x 32 layers 2 layer 0 1.000 to 1.000 layer 1 0.000 to 0.000\n")) << log;
    EXPECT_TRUE(LogHas(log, "PaintTerrain: painted left layer 0 1.000 to 1.000 layer 1 0.000 to 0.000, right layer 0 0.000 to 0.000 layer 1 "
                            "1.000 to 1.000\n"))
        << log;
    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << log;
    if (const char* keep = std::getenv("NERIN_PAINTED_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_FOREST_CHECK, "halves", shot});
    EXPECT_EQ(0, check.exitStatus) << check.output;
}

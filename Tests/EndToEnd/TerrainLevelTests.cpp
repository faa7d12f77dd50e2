// A level with a terrain data and a wind zone, written by the data-folder writer and run by the player
// program: a C# script logs the terrain's heights, which equal numpy's two-triangle interpolation of the
// writer's formula (terrain_reference.py), the wind zone's settings, and the change notice its disabled
// behaviour receives once it uses the terrain data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/PythonScript/PythonScript.h"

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
    ProgramResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.hung) << run.output;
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

// Texture sheet animation: the sheet positions of whole-sheet and single-row animation for the cases the
// module is defined by, its load clamps, random rows against the generator of the numpy module model,
// and the per-draw array the module pass makes for the renderer.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
ParticleSystemParticles Particles(const std::vector<float>& ages)
{
    ParticleSystemParticles ps;
    ps.array_resize(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
    {
        ps.startLifetime[i] = 2.0F;
        ps.lifetime[i] = 2.0F - 2.0F * ages[i];
        ps.randomSeed[i] = uint32_t(1000 + i);
    }
    return ps;
}

void SetLinear(MinMaxCurve& curve)
{
    Keyframe keys[2] = {Keyframe(0.0F, 0.0F), Keyframe(1.0F, 1.0F)};
    for (Keyframe& k : keys)
        k.inSlope = k.outSlope = 1.0F;
    curve.minMaxState = kMMCCurve;
    curve.scalar = 1.0F;
    curve.GetMaxCurve().Assign(keys, keys + 2);
    BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
}

std::vector<float> Sheet(const UVModule& module, const ParticleSystemParticles& ps)
{
    std::vector<float> sheet(ps.array_size(), -1.0F);
    module.Update(ps, sheet.data(), 0, ps.array_size());
    return sheet;
}

UVModule Module(int tilesX, int tilesY)
{
    UVModule module;
    module.SetEnabled(true);
    module.tilesX = tilesX;
    module.tilesY = tilesY;
    SetLinear(module.frameOverTime);
    return module;
}

int Frame(float sheet, int tiles) { return int(sheet * float(tiles)); }
} // namespace

TEST(ParticleTextureSheet, WholeSheetFollowsTheCurveAndCycles)
{
    UVModule module = Module(4, 4);
    const ParticleSystemParticles ps = Particles({0.0F, 0.5F, 1.0F, 0.25F});
    std::vector<float> sheet = Sheet(module, ps);
    EXPECT_EQ(Frame(sheet[1], 16), 8);
    EXPECT_NEAR(sheet[1] * 16.0F - 8.0F, 0.0F, 1e-4);
    EXPECT_EQ(sheet[2], 0.0F); // the end of a life wraps to the first frame
    EXPECT_EQ(sheet[0], 0.0F);
    EXPECT_NEAR(sheet[3], 0.25F, 1e-5);

    module.cycles = 2.0F;
    sheet = Sheet(module, ps);
    EXPECT_NEAR(sheet[1], 0.0F, 1e-4); // twice through: back at frame 0 half-way
    EXPECT_NEAR(sheet[3], 0.5F, 1e-5);

    module.cycles = 1.0F;
    module.frameOverTime.minMaxState = kMMCScalar;
    module.frameOverTime.scalar = -0.25F;
    sheet = Sheet(module, ps);
    EXPECT_NEAR(sheet[0], 0.75F, 1e-6);
}

TEST(ParticleTextureSheet, SingleFixedRowPlaysThatRowsFrames)
{
    UVModule module = Module(4, 4);
    module.animationType = 1;
    module.randomRow = false;
    module.rowIndex = 2;
    const ParticleSystemParticles ps = Particles({0.0F, 0.3F, 0.6F, 0.9F, 0.999F});
    const std::vector<float> sheet = Sheet(module, ps);
    for (size_t i = 0; i < sheet.size(); ++i)
    {
        EXPECT_GE(sheet[i], 0.5F);
        EXPECT_LT(sheet[i], 0.75F);
    }
    EXPECT_EQ(sheet[0], 0.5F);
    EXPECT_EQ(Frame(sheet[4], 16), 11);
    EXPECT_EQ(Frame(sheet[1], 16), 9);

    // 1 x 25 tiles, row 5: 25 x (5 x 0.04) in single precision is just below 5, so row 4 plays.
    UVModule tall = Module(1, 25);
    tall.animationType = 1;
    tall.randomRow = false;
    tall.rowIndex = 5;
    const std::vector<float> rows = Sheet(tall, Particles({0.0F, 0.5F}));
    EXPECT_EQ(Frame(rows[0], 25), 4);
    EXPECT_EQ(Frame(rows[1], 25), 4);
}

TEST(ParticleTextureSheet, RandomRowComesFromTheParticlesSeed)
{
    UVModule module = Module(4, 4);
    module.animationType = 1;
    module.randomRow = true;
    const ParticleSystemParticles ps = Particles({0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F});
    const std::vector<float> sheet = Sheet(module, ps);
    std::string commands;
    for (size_t i = 0; i < ps.array_size(); ++i)
        commands += "draws " + std::to_string(ps.randomSeed[i]) + " " + std::to_string(0xAF502044U) + " 1\n";
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/modules_model.py", "",
                        std::vector<uint8_t>(commands.begin(), commands.end())));
    std::vector<float> draws;
    std::string text = run.OutputText();
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            draws.push_back(std::stof(text.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_EQ(draws.size(), ps.array_size());
    for (size_t i = 0; i < sheet.size(); ++i)
    {
        // At age 0 the position is the first frame of the particle's row.
        const int row = int(std::floor(draws[i] * 4.0F));
        EXPECT_EQ(sheet[i], float(row) * 0.25F) << "particle " << i;
    }
}

TEST(ParticleTextureSheet, LoadClamps)
{
    struct Case
    {
        int tilesX, tilesY, type, row;
        float cycles, scalar;
        int wantX, wantY, wantType, wantRow;
        float wantCycles, wantScalar;
    } cases[] = {
        {0, 4, 2, 9, 0.5F, 2.0F, 1, 4, 1, 3, 1.0F, 1.0F},
        {3, -2, -1, -1, 2.7F, -0.5F, 3, 1, 0, 0, 2.0F, 0.0F},
        {5, 5, 1, 4, 7.0F, 0.5F, 5, 5, 1, 4, 7.0F, 0.5F},
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.tilesX = c.tilesX;
        module.tilesY = c.tilesY;
        module.animationType = c.type;
        module.rowIndex = c.row;
        module.cycles = c.cycles;
        module.frameOverTime.scalar = c.scalar;
        module.CheckConsistency();
        EXPECT_EQ(module.tilesX, c.wantX);
        EXPECT_EQ(module.tilesY, c.wantY);
        EXPECT_EQ(module.animationType, c.wantType);
        EXPECT_EQ(module.rowIndex, c.wantRow);
        EXPECT_EQ(module.cycles, c.wantCycles);
        EXPECT_EQ(module.frameOverTime.scalar, c.wantScalar);
    }
}

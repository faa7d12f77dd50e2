// MinMaxGradient and the two-lane colour blend: Lerp32 against the same integer arithmetic in numpy's
// uint32, the random-between-two-colours state, the flattened gradient against the gradient's own
// evaluation, and the stored layout against hand-made bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Math/Rand.h"
#include "Tests/Runtime/Particles/CurveTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// Lerp32 in numpy uint32 lanes, and the same blend per channel as p + floor((q - p) · w / 256).
const char* const kLerpScript = R"(
import sys
import numpy as np
rows = np.array([[int(x, 16) for x in line.split()] for line in sys.stdin if line.strip()], dtype=np.uint64)
p, q, w = (rows[:, i].astype(np.uint32) for i in range(3))
with np.errstate(over="ignore"):
    m = np.uint32(0x00FF00FF)
    lo = (((q & m) - (p & m)) * w) >> np.uint32(8)
    red = (p + lo) & np.uint32(0xFF)
    blue = ((p & m) + lo) & np.uint32(0x00FF0000)
    hi = (p & np.uint32(0xFF00FF00)) + (((q >> np.uint32(8)) & m) - ((p >> np.uint32(8)) & m)) * w
    packed = red | (hi & np.uint32(0x0000FF00)) | blue | (hi & np.uint32(0xFF000000))
channels = []
for shift in (0, 8, 16, 24):
    pc = ((p >> np.uint32(shift)) & np.uint32(0xFF)).astype(np.int64)
    qc = ((q >> np.uint32(shift)) & np.uint32(0xFF)).astype(np.int64)
    channels.append(pc + np.floor_divide((qc - pc) * w.astype(np.int64), 256))
for i in range(len(rows)):
    print("%08x %s" % (packed[i], " ".join(str(int(c[i])) for c in channels)))
)";

uint32_t Channel(uint32_t packed, int i) { return (packed >> (8 * i)) & 0xFF; }

TEST(Lerp32, MatchesNumpyIntegerArithmetic)
{
    std::vector<uint32_t> p, q, w;
    const uint32_t fixed[][3] = {{0x00000000, 0xFFFFFFFF, 255}, {0x00000000, 0xFFFFFFFF, 0}, {0xFFFFFFFF, 0x00000000, 255},
                                 {0x12345678, 0x9ABCDEF0, 256}, {0xFF00FF00, 0x00FF00FF, 128}, {0x80808080, 0x7F7F7F7F, 1}};
    for (const auto& f : fixed)
    {
        p.push_back(f[0]);
        q.push_back(f[1]);
        w.push_back(f[2]);
    }
    Rand rand(1234);
    for (int i = 0; i < 200; ++i)
    {
        p.push_back(rand.Get());
        q.push_back(rand.Get());
        w.push_back(rand.Get() % 257);
    }
    std::string input;
    char line[64];
    for (size_t i = 0; i < p.size(); ++i)
    {
        std::snprintf(line, sizeof(line), "%x %x %x\n", p[i], q[i], w[i]);
        input += line;
    }
    PythonScriptRun run;
    run.Write("lerp32.py", kLerpScript);
    ASSERT_TRUE(run.Run(run.Path("lerp32.py"), "", std::vector<uint8_t>(input.begin(), input.end())));
    std::istringstream lines(run.OutputText());
    for (size_t i = 0; i < p.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::string hex;
        long channels[4];
        ASSERT_TRUE(lines >> hex >> channels[0] >> channels[1] >> channels[2] >> channels[3]);
        const uint32_t actual = Lerp32(p[i], q[i], w[i]);
        EXPECT_EQ(actual, uint32_t(std::stoul(hex, nullptr, 16)));
        // Each lane stays within one step of the exact per-channel blend.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::labs(long(Channel(actual, c)) - channels[c]), 1) << "channel " << c;
    }
}

TEST(MinMaxGradient, RandomBetweenTwoColoursByByte)
{
    MinMaxGradient gradient;
    EXPECT_EQ(gradient.maxColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(gradient.minColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(Evaluate(gradient, 0.3F, 17).GetPacked(), 0xFFFFFFFFu);
    gradient.minMaxState = kMMGRandomBetweenTwoColors;
    gradient.minColor = ColorRGBA32(0x00000000U);
    gradient.maxColor = ColorRGBA32(0xFFFFFFFFU);
    EXPECT_EQ(Evaluate(gradient, 0.3F, 255).GetPacked(), 0xFEFEFEFEu);
    EXPECT_EQ(Evaluate(gradient, 0.3F, 0).GetPacked(), 0x00000000u);
    EXPECT_EQ(GetGradientEvalMode(gradient), MinMaxGradientEvalMode::Slow);
}

// Three colour keys and two alpha keys at other times.
GradientNEW MakeGradient(float shift)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0F}, {ColorRGBAf(0, 1, 0.5F, 1), 0.35F + shift}, {ColorRGBAf(0.2F, 0.1F, 1, 1), 1.0F}};
    const GradientNEW::AlphaKey alphas[2] = {{0.1F, 0.2F}, {1.0F, 0.8F - shift}};
    g.SetKeys(colors, 3, alphas, 2);
    return g;
}

TEST(MinMaxGradient, FlattenedGradientFollowsTheGradient)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGRandomBetweenTwoGradients;
    gradient.maxGradient = MakeGradient(0);
    gradient.minGradient = MakeGradient(0.1F);
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    EXPECT_EQ(optimized.maxGradient.keyCount, 5u);
    EXPECT_EQ(GetGradientEvalMode(gradient), MinMaxGradientEvalMode::RandomBetweenTwoGradients);
    for (int i = -2; i <= 42; ++i)
    {
        const float t = i / 40.0F;
        SCOPED_TRACE(t);
        const uint32_t fast = EvaluateOptimizedGradient(optimized.maxGradient, t).GetPacked();
        const uint32_t slow = gradient.maxGradient.Evaluate(t).GetPacked();
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(int(Channel(fast, c)) - int(Channel(slow, c))), 2) << "channel " << c;
        for (uint32_t b : {0u, 100u, 255u})
        {
            const uint32_t random = EvaluateRandomGradient(optimized, t, b).GetPacked();
            const uint32_t reference = Evaluate(gradient, t, b).GetPacked();
            for (int c = 0; c < 4; ++c)
                EXPECT_LE(std::abs(int(Channel(random, c)) - int(Channel(reference, c))), 3) << "channel " << c << " byte " << b;
        }
    }
    // A particle of no lifetime has a NaN normalized age: it reads as the start (not a NaN converted to
    // an integer, which is undefined).
    EXPECT_EQ(EvaluateOptimizedGradient(optimized.maxGradient, std::nanf("")).GetPacked(),
              EvaluateOptimizedGradient(optimized.maxGradient, 0.0F).GetPacked());
}

TEST(MinMaxGradient, InitializeOptimizedFillsTheMinOnlyForTwoGradients)
{
    MinMaxGradient gradient;
    gradient.maxGradient = MakeGradient(0);
    gradient.minGradient = MakeGradient(0.1F);
    OptimizedMinMaxGradient optimized;
    optimized.minGradient.keyCount = 99;
    for (int state : {kMMGColor, kMMGGradient, kMMGRandomBetweenTwoColors})
    {
        gradient.minMaxState = int16_t(state);
        gradient.InitializeOptimized(optimized);
        EXPECT_EQ(optimized.minGradient.keyCount, 99u);
        EXPECT_EQ(optimized.maxGradient.keyCount, 5u);
    }
    gradient.minMaxState = kMMGGradient;
    EXPECT_EQ(GetGradientEvalMode(gradient), MinMaxGradientEvalMode::OptimizedGradient);
    gradient.minMaxState = kMMGRandomBetweenTwoGradients;
    gradient.InitializeOptimized(optimized);
    EXPECT_EQ(optimized.minGradient.keyCount, 5u);
}

TEST(MinMaxGradient, AStateBeyondTheFourBlendsTheTwoGradients)
{
    MinMaxGradient gradient;
    gradient.maxGradient = MakeGradient(0);
    gradient.minGradient = MakeGradient(0.1F);
    gradient.maxColor = ColorRGBA32(0x11223344U);
    for (int state : {4, -1, 32767})
    {
        gradient.minMaxState = int16_t(state);
        EXPECT_EQ(GetGradientEvalMode(gradient), MinMaxGradientEvalMode::Slow) << state;
        for (uint32_t b : {0u, 100u, 255u})
            EXPECT_EQ(Evaluate(gradient, 0.4F, b).GetPacked(),
                      Lerp32(gradient.minGradient.Evaluate(0.4F), gradient.maxGradient.Evaluate(0.4F), b).GetPacked())
                << state << " byte " << b;
    }
}

// One colour key and one alpha key at the same time flatten to one entry, which evaluates to white.
TEST(MinMaxGradient, SingleEntryIsOpaqueWhite)
{
    GradientNEW g;
    g.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    OptimizedGradient flat;
    g.InitializeOptimized(flat);
    ASSERT_EQ(flat.keyCount, 1u);
    for (float t : {0.0F, 0.5F, 1.0F})
        EXPECT_EQ(EvaluateOptimizedGradient(flat, t).GetPacked(), 0xFFFFFFFFu);
}
}

namespace
{
// "maxGradient" and "minGradient" (eight "rgba" words, eight colour and eight alpha times as UInt16, the
// two counts as UInt8, aligned), "minColor", "maxColor", "minMaxState" (SInt16), aligned.
TEST(MinMaxGradient, StoredLayout)
{
    MinMaxGradient gradient;
    gradient.maxGradient.SetConstantColor(ColorRGBA32(1, 2, 3, 4));
    gradient.minColor = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    gradient.maxColor = ColorRGBA32(0x55, 0x66, 0x77, 0x88);
    gradient.minMaxState = kMMGRandomBetweenTwoGradients;
    ByteTable expected;
    // The constant form: slot 0 the colour, both counts 1, the default's white second keys at time 1
    // left behind; the default gradient: white keys at 0 and 1.
    expected.At(0, 0x04030201, 4).At(4, 0xFFFFFFFF, 4).At(34, 0xFFFF, 2).At(50, 0xFFFF, 2).At(64, 1, 1).At(65, 1, 1);
    expected.At(68, 0xFFFFFFFF, 4).At(72, 0xFFFFFFFF, 4).At(68 + 34, 0xFFFF, 2).At(68 + 50, 0xFFFF, 2);
    expected.At(68 + 64, 2, 1).At(68 + 65, 2, 1);
    expected.At(136, 0x44332211, 4).At(140, 0x88776655, 4).At(144, 3, 2).Size(148);
    EXPECT_EQ(curvetest::WriteValueBytes(gradient), expected.out);
    MinMaxGradient read;
    ASSERT_TRUE(curvetest::ReadValueBytes(read, expected.out));
    EXPECT_EQ(read.minMaxState, kMMGRandomBetweenTwoGradients);
    EXPECT_EQ(read.maxColor, gradient.maxColor);
    EXPECT_EQ(read.maxGradient.GetConstantColor(), ColorRGBA32(1, 2, 3, 4));
}
}

// The particles' xorshift generator against Marsaglia's xorshift128 written in Python with the same
// seeding: the state after seeding, successive draws, float and byte draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Rand.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const char* const kXorshiftScript = R"(
import sys
import numpy as np
M = 0xFFFFFFFF
def seeded(s):
    x = s & M
    y = (x * 1812433253 + 1) & M
    z = (y * 1812433253 + 1) & M
    w = (z * 1812433253 + 1) & M
    return [x, y, z, w]
def step(st):
    x, y, z, w = st
    t = (x ^ (x << 11)) & M
    st[0], st[1], st[2] = y, z, w
    st[3] = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
    return st[3]
scale = np.frombuffer(np.uint32(0x34000001).tobytes(), dtype=np.float32)[0]
for line in sys.stdin:
    seed = int(line)
    st = seeded(seed)
    out = ["%08x" % v for v in st]
    out += ["%08x" % step(st) for _ in range(8)]
    st = seeded(seed)
    floats = [np.float32(step(st) & 0x7FFFFF) * scale for _ in range(4)]
    out += ["%08x" % int(np.frombuffer(f.tobytes(), dtype=np.uint32)[0]) for f in floats]
    st = seeded(seed)
    out += ["%02x" % ((step(st) >> 15) & 0xFF) for _ in range(4)]
    print(" ".join(out))
)";

std::string Hex(uint32_t v, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, v);
    return text;
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}

TEST(Rand, MatchesXorshift128WithTheSameSeeding)
{
    const uint32_t seeds[] = {0, 1, 5489, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x96AA4DE3};
    std::string input;
    for (uint32_t s : seeds)
        input += std::to_string(s) + "\n";
    PythonScriptRun run;
    run.Write("xorshift.py", kXorshiftScript);
    ASSERT_TRUE(run.Run(run.Path("xorshift.py"), "", std::vector<uint8_t>(input.begin(), input.end())));
    std::istringstream lines(run.OutputText());
    for (uint32_t s : seeds)
    {
        SCOPED_TRACE(s);
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        std::string actual;
        Rand rand(s);
        for (uint32_t word : {rand.x, rand.y, rand.z, rand.w})
            actual += Hex(word, 8) + " ";
        for (int i = 0; i < 8; ++i)
            actual += Hex(rand.Get(), 8) + " ";
        Rand floats(s);
        for (int i = 0; i < 4; ++i)
            actual += Hex(Bits(floats.GetFloat()), 8) + " ";
        Rand bytes;
        bytes.SetSeed(s);
        for (int i = 0; i < 4; ++i)
            actual += Hex(bytes.GetByte(), 2) + (i < 3 ? " " : "");
        EXPECT_EQ(actual, expected);
    }
}

TEST(Rand, DefaultStateIsSeedZero)
{
    Rand rand;
    EXPECT_EQ(rand.x, 0u);
    EXPECT_EQ(rand.y, 1u);
    EXPECT_EQ(rand.z, 0x6C078966u);
    EXPECT_EQ(rand.w, 0x714ACB3Fu);
}

TEST(Rand, FloatDrawReachesBothEnds)
{
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFF), 1.0F);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFF800000), 0.0F);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFFFFFFFF), 1.0F);
    EXPECT_EQ(Rand::GetByteFromInt(0x7FFFFF), 0xFF);
    EXPECT_EQ(Rand::GetByteFromInt(0x00007FFF), 0x00);
    EXPECT_EQ(Rand::GetByteFromInt(0x00008000), 0x01);
}

// hi · (1 - u) + lo · u: u 0 gives hi, so an angle range (0, 2π) starts at 2π.
TEST(Rand, RangedDrawWeightsTheUpperEndByOneMinusU)
{
    Rand rand(3);
    Rand copy = rand;
    const float u = copy.GetFloat();
    EXPECT_EQ(RangedRandom(rand, -2.0F, 6.0F), 6.0F * (1.0F - u) + -2.0F * u);
}

// MurmurHash64A against the published algorithm written again in Python, for every tail length and
// the particle collision's 12-byte cell keys with its seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Utilities/MurmurHash64.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const char* const kMurmurScript = R"(
import sys
M64 = (1 << 64) - 1
def murmur64a(data, seed):
    m = 0xc6a4a7935bd1e995
    r = 47
    h = (seed ^ (len(data) * m)) & M64
    n = len(data) // 8
    for i in range(n):
        k = int.from_bytes(data[8 * i:8 * i + 8], "little")
        k = (k * m) & M64
        k ^= k >> r
        k = (k * m) & M64
        h ^= k
        h = (h * m) & M64
    tail = data[8 * n:]
    if tail:
        for i, b in enumerate(tail):
            h ^= b << (8 * i)
        h = (h * m) & M64
    h ^= h >> r
    h = (h * m) & M64
    h ^= h >> r
    return h
for line in sys.stdin:
    hexbytes, seed = line.split()
    data = bytes.fromhex(hexbytes) if hexbytes != "-" else b""
    print("%016x" % murmur64a(data, int(seed, 16)))
)";
}

TEST(MurmurHash64A, MatchesThePublishedAlgorithm)
{
    std::vector<std::vector<uint8_t>> keys;
    std::vector<uint64_t> seeds;
    for (int length = 0; length <= 17; ++length)
    {
        std::vector<uint8_t> key;
        for (int i = 0; i < length; ++i)
            key.push_back(uint8_t(0x31 * i + 0xA5));
        keys.push_back(key);
        seeds.push_back(uint64_t(length) * 0x9E3779B97F4A7C15ULL);
    }
    // Cell keys of three 32-bit coordinates with the collision module's seed.
    const int32_t cells[][3] = {{0, 0, 0}, {-1, 2, -3}, {1000000, -7, 123456}};
    for (const auto& cell : cells)
    {
        std::vector<uint8_t> key(12);
        std::memcpy(key.data(), cell, 12);
        keys.push_back(key);
        seeds.push_back(0xdeadbeef186726feULL);
    }
    std::string input;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        std::string hex;
        char byte[3];
        for (uint8_t b : keys[k])
        {
            std::snprintf(byte, sizeof(byte), "%02x", b);
            hex += byte;
        }
        char seed[24];
        std::snprintf(seed, sizeof(seed), "%llx", (unsigned long long)seeds[k]);
        input += (hex.empty() ? "-" : hex) + " " + seed + "\n";
    }
    PythonScriptRun run;
    run.Write("murmur.py", kMurmurScript);
    ASSERT_TRUE(run.Run(run.Path("murmur.py"), "", std::vector<uint8_t>(input.begin(), input.end())));
    std::istringstream lines(run.OutputText());
    for (size_t k = 0; k < keys.size(); ++k)
    {
        SCOPED_TRACE(k);
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        char actual[24];
        std::snprintf(actual, sizeof(actual), "%016llx", (unsigned long long)MurmurHash64A(keys[k].data(), int(keys[k].size()), seeds[k]));
        EXPECT_EQ(std::string(actual), expected);
    }
}

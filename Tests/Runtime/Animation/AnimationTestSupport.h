#pragma once
// Shared help of the animation tests: the reference scripts beside the tests (run with Debian's Python,
// numpy and scipy, each in a folder of its own), their numbers, and a plain value's stored bytes in
// either byte order compared with bytes written independently.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace animationtest
{
const float kInf = std::numeric_limits<float>::infinity();

inline Keyframe Key(float t, float v, float in = 0.0F, float out = 0.0F)
{
    Keyframe k(t, v);
    k.inSlope = in;
    k.outSlope = out;
    return k;
}

inline std::vector<uint8_t> RunCurveScript(const std::string& script, const std::string& arguments, const std::string& input)
{
    return RunPythonScript(std::string(NERIN_ANIMATION_TEST_SCRIPTS) + "/" + script, arguments, std::vector<uint8_t>(input.begin(), input.end()));
}

inline std::vector<double> ParseNumbers(const std::vector<uint8_t>& text)
{
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<double> numbers;
    std::string word;
    while (in >> word)
        numbers.push_back(word == "inf" ? INFINITY : word == "-inf" ? -INFINITY : std::stod(word));
    return numbers;
}

template<bool kSwap, class T>
std::vector<uint8_t> WriteValueBytes(T& value)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// False when the read ran past the bytes or stopped before their end.
template<bool kSwap, class T>
bool ReadValueBytes(T& value, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& cache = transfer.Init(kSwap ? kFlagSwapBytes : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    value.Transfer(transfer);
    const size_t end = cache.End();
    return !cache.IsOutOfBounds() && end == bytes.size();
}

// Our writer reproduces the expected bytes, and reading them back gives a value that writes them again.
template<class T>
void ExpectStoredForm(T& value, const std::vector<uint8_t>& expected, bool big)
{
    const std::vector<uint8_t> written = big ? WriteValueBytes<true>(value) : WriteValueBytes<false>(value);
    EXPECT_EQ(expected, written) << (big ? "big-endian" : "little-endian");
    T read;
    EXPECT_TRUE(big ? ReadValueBytes<true>(read, expected) : ReadValueBytes<false>(read, expected));
    const std::vector<uint8_t> again = WriteValueBytes<false>(read);
    EXPECT_EQ(WriteValueBytes<false>(value), again) << "read back from " << (big ? "big" : "little") << "-endian bytes";
}
}

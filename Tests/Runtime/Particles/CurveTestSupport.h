#pragma once
// Shared help of the value-curve tests: key-frame curves from key lists, the scipy and numpy reference
// script beside the tests (curve_reference.py), fed one JSON request and read back as numbers, and a
// value's stored little-endian bytes written and read with the streamed binary transfer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace curvetest
{
struct Key
{
    float time, value, inSlope, outSlope;
};
typedef std::vector<Key> Keys;

inline AnimationCurve MakeCurve(const Keys& keys)
{
    std::vector<Keyframe> frames;
    for (const Key& k : keys)
    {
        Keyframe f(k.time, k.value);
        f.inSlope = k.inSlope;
        f.outSlope = k.outSlope;
        frames.push_back(f);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}

inline std::string Number(double v)
{
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

inline std::string Json(const Keys& keys)
{
    std::string out = "[";
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const Key& k = keys[i];
        out += (i ? ",[" : "[") + Number(k.time) + "," + Number(k.value) + "," + Number(k.inSlope) + "," + Number(k.outSlope) + "]";
    }
    return out + "]";
}

inline std::string Json(const std::vector<Keys>& curves)
{
    std::string out = "[";
    for (size_t i = 0; i < curves.size(); ++i)
        out += (i ? "," : "") + Json(curves[i]);
    return out + "]";
}

inline std::string Json(const std::vector<float>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + Number(values[i]);
    return out + "]";
}

// The reference script's numbers for one request; empty (and the test failed) when it could not run.
inline std::vector<double> Reference(const std::string& request)
{
    const std::vector<uint8_t> text = RunPythonScript(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/curve_reference.py", "",
                                                      std::vector<uint8_t>(request.begin(), request.end()));
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<double> numbers;
    std::string word;
    while (in >> word)
        numbers.push_back(word == "inf" ? INFINITY : word == "-inf" ? -INFINITY : std::stod(word));
    return numbers;
}

template<class T>
std::vector<uint8_t> WriteValueBytes(T& value)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// False when the read ran past the bytes or stopped before their end.
template<class T>
bool ReadValueBytes(T& value, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> transfer;
    CachedReader& cache = transfer.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    value.Transfer(transfer);
    const size_t end = cache.End();
    return !cache.IsOutOfBounds() && end == bytes.size();
}
}

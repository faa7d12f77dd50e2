#pragma once
// Shared help of the value-curve tests: key-frame curves from key lists, and the scipy and numpy
// reference script beside the tests (curve_reference.py), fed one JSON request and read back as numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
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
}

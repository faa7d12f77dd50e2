#pragma once
// Reading the words of a description's property lines.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <istream>
#include <sstream>
#include <string>

#include "Runtime/Math/Vector3.h"

// A word as a finite number within a float's range; false (with `out` unchanged) otherwise.
inline bool ParseDescriptionNumber(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != 0 || !std::isfinite(value) || std::fabs(value) > 3.0e38)
        return false;
    out = float(value);
    return true;
}

// The next word as a finite number within a float's range; false (with `out` unchanged) otherwise.
inline bool ReadDescriptionNumber(std::istringstream& words, float& out)
{
    std::string text;
    return words >> text && ParseDescriptionNumber(text, out);
}

// Exactly as many finite numbers as outputs, and nothing after them.
inline bool ParseDescriptionFloats(std::istream& words, std::initializer_list<float*> outs)
{
    for (float* out : outs)
    {
        std::string word;
        if (!(words >> word) || !ParseDescriptionNumber(word, *out))
            return false;
    }
    std::string extra;
    return !(words >> extra);
}

// Exactly as many whole numbers in [low, high] as outputs, and nothing after them.
inline bool ParseDescriptionInts(std::istream& words, int low, int high, std::initializer_list<int*> outs)
{
    for (int* out : outs)
    {
        std::string word;
        if (!(words >> word))
            return false;
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        if (*end != 0 || value < low || value > high)
            return false;
        *out = int(value);
    }
    std::string extra;
    return !(words >> extra);
}

// Exactly three finite numbers, and nothing after them.
inline bool ParseDescriptionVector(std::istream& words, Vector3f& out)
{
    return ParseDescriptionFloats(words, {&out.x, &out.y, &out.z});
}

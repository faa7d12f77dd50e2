#pragma once
// Reading the words of a description's property lines.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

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

#pragma once
// The UTF-8/UTF-16 conversions between std::string and dynamic_array of 16-bit units (lenient).

#include <cstdint>
#include <string>

#include "Runtime/Utilities/dynamic_array.h"

// Sizes the string to 4 bytes per unit, then to the bytes written; empty and false on illegal input.
bool ConvertUTF16toUTF8(const dynamic_array<uint16_t>& units, std::string& out);
// Sizes the array to one unit per byte, then to the units written; size 0 and false on illegal input.
bool ConvertUTF8toUTF16(const std::string& bytes, dynamic_array<uint16_t>& out);

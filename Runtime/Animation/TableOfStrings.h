#pragma once
// Tables of strings: the names behind the 32-bit IDs that avatar and controller constants store. A key
// is the CRC-32 of the name's bytes (no terminator); a key keeps the first string recorded under it.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Utilities/NerinString.h"

typedef std::map<uint32_t, NerinStr> TOSVector;

// The string's key; records the string unless the key is taken (then the table is unchanged).
uint32_t ProccessString(TOSVector& table, const std::string& text);
// The string under the key, or "" when there is none.
std::string FindString(const TOSVector& table, uint32_t key);
// a, " -> ", b.
std::string BuildTransitionName(const std::string& a, const std::string& b);
// The last component of a path written with either slash, and the same without its extension.
std::string FileName(const std::string& path);
std::string FileNameNoExt(const std::string& path);

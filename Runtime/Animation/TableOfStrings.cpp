#include "Runtime/Animation/TableOfStrings.h"

#include <algorithm>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/gaitrix/generic/CRC32.h"

uint32_t ProccessString(TOSVector& table, const std::string& text)
{
    const uint32_t key = gaitrix::processCRC32(text.c_str());
    table.emplace(key, NerinStr(text.c_str(), text.size()));
    return key;
}

std::string FindString(const TOSVector& table, uint32_t key)
{
    TOSVector::const_iterator it = table.find(key);
    return it == table.end() ? std::string() : std::string(it->second.c_str(), it->second.size());
}

std::string BuildTransitionName(const std::string& a, const std::string& b) { return a + " -> " + b; }

std::string FileName(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return GetLastPathNameComponent(StandardizePathName(slashed));
}

std::string FileNameNoExt(const std::string& path) { return FileName(DeletePathNameExtension(path)); }

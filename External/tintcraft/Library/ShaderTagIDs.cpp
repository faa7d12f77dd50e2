#include "External/tintcraft/Library/ShaderTagIDs.h"

#include <map>

namespace Tintcraft
{
std::map<std::string, int> s_ShaderTagIDs;

int GetShaderTagID(const std::string& text)
{
    std::map<std::string, int>::iterator it = s_ShaderTagIDs.find(text);
    if (it != s_ShaderTagIDs.end())
        return it->second;
    int id = (int)s_ShaderTagIDs.size();
    s_ShaderTagIDs.insert(std::make_pair(text, id));
    return id;
}

std::string GetShaderTagName(int id)
{
    for (const std::pair<const std::string, int>& entry : s_ShaderTagIDs)
        if (entry.second == id)
            return entry.first;
    return "<unknown tag>";
}

void ClearShaderTagIDs()
{
    s_ShaderTagIDs.clear();
}
}  // namespace Tintcraft

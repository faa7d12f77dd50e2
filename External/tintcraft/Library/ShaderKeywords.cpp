#include "External/tintcraft/Library/ShaderKeywords.h"

#include <map>

ShaderKeywordSet g_ShaderKeywords;

namespace
{
typedef std::map<std::string, int> KeywordMap;
KeywordMap* s_KeywordMap = nullptr;

// Light set-up treats 0..4 as one group; never reorder.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};
}  // namespace

namespace keywords
{
int Create(const std::string& name)
{
    if (s_KeywordMap == nullptr)
        Initialize();

    KeywordMap::iterator it = s_KeywordMap->find(name);
    if (it != s_KeywordMap->end())
        return it->second;

    int count = (int)s_KeywordMap->size();
    if (count >= kMaxShaderKeywords)
        return count;
    s_KeywordMap->insert(std::make_pair(name, count));
    return count;
}

void Initialize()
{
    if (s_KeywordMap != nullptr)
        return;
    // Installed before the built-ins are created so the nested Create calls find it.
    s_KeywordMap = new KeywordMap();
    for (const char* name : kBuiltinKeywords)
        Create(name);
}

void Cleanup()
{
    delete s_KeywordMap;
    s_KeywordMap = nullptr;
}

int GetKeywordCount()
{
    return s_KeywordMap ? (int)s_KeywordMap->size() : 0;
}
}  // namespace keywords

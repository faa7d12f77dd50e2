#include "External/tintcraft/Library/FastPropertyName.h"

#include <cstring>
#include <map>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace Tintcraft
{
typedef std::map<const char*, int, CStringCompare> FastPropertyMap;

FastPropertyMap* gFastPropertyMap = nullptr;
int gFastPropertyFreeIndex = 0;

bool CStringCompare::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

void FastPropertyName::Init(const char* name)
{
    if (gFastPropertyMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gFastPropertyMap = new FastPropertyMap();
    }

    FastPropertyMap::iterator it = gFastPropertyMap->find(name);
    if (it != gFastPropertyMap->end())
    {
        index = it->second;
        return;
    }

    int builtinIndex = 0;
    if (IsVectorBuiltinParam(name, &builtinIndex))
        index = kFastPropertyVectorTag | builtinIndex;
    else if (IsMatrixBuiltinParam(name, &builtinIndex))
        index = kFastPropertyMatrixTag | builtinIndex;
    else if (IsTexEnvBuiltinParam(name, &builtinIndex))
        index = kFastPropertyTexEnvTag | builtinIndex;
    else
        index = gFastPropertyFreeIndex++;

    size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    gFastPropertyMap->insert(std::make_pair(copy, index));
}

const char* FastPropertyName::GetName() const
{
    if (index == kFastPropertyNameNone)
        return "<noninit>";
    int tag = index & kFastPropertyTagMask;
    int builtinIndex = index & kFastPropertyIndexMask;
    if (tag == kFastPropertyVectorTag)
        return builtinIndex < kShaderVecBuiltinCount ? GetBuiltinVectorParamName(builtinIndex) : "<noninit>";
    if (tag == kFastPropertyMatrixTag)
        return builtinIndex < kShaderMatBuiltinCount ? GetBuiltinMatrixParamName(builtinIndex) : "<noninit>";
    if (tag == kFastPropertyTexEnvTag)
        return builtinIndex < kShaderTexEnvBuiltinCount ? GetBuiltinTexEnvParamName(builtinIndex) : "<noninit>";

    if (gFastPropertyMap != nullptr)
        for (const FastPropertyMap::value_type& entry : *gFastPropertyMap)
            if (entry.second == index)
                return entry.first;
    return "<noninit>";
}

void CleanupFastPropertyNames()
{
    if (gFastPropertyMap != nullptr)
    {
        for (const FastPropertyMap::value_type& entry : *gFastPropertyMap)
            delete[] entry.first;
        delete gFastPropertyMap;
        gFastPropertyMap = nullptr;
    }
    CleanupBuiltinShaderParamNames();
}
}  // namespace Tintcraft

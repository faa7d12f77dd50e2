#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

namespace
{
const char* const kShaderChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};

// The natural component of each channel.
const VertexComponent kNaturalComponent[kShaderChannelCount] = {
    kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, VertexComponent(kVertexCompTexCoord0 + 1), VertexComponent(kVertexCompTexCoord0 + 2)};

bool IsNaturalPair(int source, int target)
{
    return source >= 0 && source < kShaderChannelCount && kNaturalComponent[source] == target;
}
} // namespace

ShaderChannel GetShaderChannelFromName(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kShaderChannelNames[i])
            return ShaderChannel(i);
    return kShaderChannelNone;
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    std::memset(m_Channels, -1, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (source < 0 || source >= kShaderChannelCount || target < 0 || target >= kVertexCompCount)
        return;
    m_Channels[target] = int8_t(source);
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    if (m_DirectlyWired)
        m_DirectlyWired = IsNaturalPair(source, target);
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = -1;
    RecalculateIsDirectlyWired();
}

void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    for (int target = 0; target < kVertexCompCount; ++target)
        if (other.m_Channels[target] != -1)
            Bind(ShaderChannel(other.m_Channels[target]), VertexComponent(target));
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount; ++target)
        if (m_Channels[target] != -1 && !IsNaturalPair(m_Channels[target], target))
            m_DirectlyWired = false;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}

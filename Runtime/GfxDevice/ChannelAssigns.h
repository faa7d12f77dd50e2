#pragma once
// Which shader input channel feeds each device vertex component, as a material pass sets it up and
// every draw consumes it. A record is "directly wired" when every binding is the natural one
// (vertex to position, normal to normal, ...), which lets a device take its fast path.

#include <cstdint>
#include <string>

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

// Bit masks of ShaderChannel values.
enum
{
    kShaderChannelMaskVertex = 1 << kShaderChannelVertex,
    kShaderChannelMaskNormal = 1 << kShaderChannelNormal,
    kShaderChannelMaskColor = 1 << kShaderChannelColor,
    kShaderChannelMaskTexCoord0 = 1 << kShaderChannelTexCoord0,
    kShaderChannelMaskTexCoord1 = 1 << kShaderChannelTexCoord1,
    kShaderChannelMaskTangent = 1 << kShaderChannelTangent,
    kShaderChannelMaskAll = (1 << kShaderChannelCount) - 1
};

// The ShaderChannel whose name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT") equals
// name with ASCII letters upper-cased, or kShaderChannelNone.
ShaderChannel GetShaderChannelFromName(const std::string& name);

class ChannelAssigns
{
public:
    ChannelAssigns();

    void Bind(ShaderChannel source, VertexComponent target);
    // Clears the target's binding; the source mask keeps its bits.
    void Unbind(VertexComponent target);
    void MergeWith(const ChannelAssigns& other);
    void RecalculateIsDirectlyWired();

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    // The channel bound to a component, or kShaderChannelNone.
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return ShaderChannel(m_Channels[target]); }
    bool IsEmpty() const { return m_TargetMap == 0; }

    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};

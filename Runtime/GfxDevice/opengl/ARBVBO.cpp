#include "Runtime/GfxDevice/opengl/ARBVBO.h"

#include <cstring>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ChannelsGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"

extern const GLenum kTopologyGL[kPrimitiveTypeCount];

namespace
{
const uint32_t kMaxIndicesPerDraw = 63000;
}

int SplitIndexDrawGL(uint32_t indexCount, GfxPrimitiveType topology, uint32_t* outStarts, uint32_t* outCounts, int maxPieces)
{
    const uint32_t overlap = topology == kPrimitiveTriangleStripDeprecated ? 2 : (topology == kPrimitiveLineStrip ? 1 : 0);
    int pieces = 0;
    uint32_t start = 0;
    while (start < indexCount && pieces < maxPieces)
    {
        uint32_t count = indexCount - start;
        if (count > kMaxIndicesPerDraw)
            count = kMaxIndicesPerDraw;
        outStarts[pieces] = start;
        outCounts[pieces] = count;
        ++pieces;
        if (start + count >= indexCount)
            break;
        start = start + count - overlap;
    }
    return pieces;
}

int PrimitiveCountGL(uint32_t count, GfxPrimitiveType topology)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return int(count / 3);
        case kPrimitiveTriangleStripDeprecated: return count >= 2 ? int(count - 2) : 0;
        case kPrimitiveQuads: return int(count / 4);
        case kPrimitiveLines: return int(count / 2);
        case kPrimitiveLineStrip: return count >= 1 ? int(count - 1) : 0;
        case kPrimitivePoints: return int(count);
        default: return 0;
    }
}

ARBVBO::ARBVBO() : m_VertexCount(0), m_VertexBufferID(0), m_IndexBufferID(0), m_VBSize(0), m_IBSize(0) {}

ARBVBO::~ARBVBO()
{
    // After the device is gone the entry points are unloaded and the context's objects with them.
    if (NERINGL_glDeleteBuffersARB == nullptr)
        return;
    if (m_VertexBufferID != 0)
    {
        ForgetARBBufferGL(m_VertexBufferID);
        NERINGL_glDeleteBuffersARB(1, &m_VertexBufferID);
    }
    if (m_IndexBufferID != 0)
    {
        ForgetARBBufferGL(m_IndexBufferID);
        NERINGL_glDeleteBuffersARB(1, &m_IndexBufferID);
    }
}

void ARBVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    const StreamMode mode = m_StreamModes[0];
    const GLenum usage = (mode == kStreamModeDynamic || (mode == kStreamModeNoAccess && m_VertexBufferID != 0)) ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB;
    if (m_VertexBufferID == 0)
        NERINGL_glGenBuffersARB(1, &m_VertexBufferID);
    BindARBVertexBuffer(m_VertexBufferID);
    GL_CHK(NERINGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, buffer.bufferSize, buffer.buffer, usage));
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    if (stats.IsEnabled())
    {
        stats.GetStateStats().vboUploads++;
        stats.GetStateStats().vboUploadBytes += int(buffer.bufferSize);
    }
    m_VBSize = int(buffer.bufferSize);
    m_VertexCount = int(buffer.vertexCount);
}

void ARBVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    if (buffer.indices == nullptr)
    {
        m_IBSize = 0;
        return;
    }
    m_IBSize = int(buffer.count * 2);
    if (m_IBSize == 0)
        return;
    if (m_IndexBufferID == 0)
    {
        NERINGL_glGenBuffersARB(1, &m_IndexBufferID);
        BindARBIndexBuffer(m_IndexBufferID);
        GL_CHK(NERINGL_glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IBSize, nullptr, GL_STATIC_DRAW_ARB));
    }
    else
    {
        BindARBIndexBuffer(m_IndexBufferID);
        GL_CHK(NERINGL_glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IBSize, nullptr, GL_DYNAMIC_DRAW_ARB));
    }
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    if (stats.IsEnabled())
    {
        stats.GetStateStats().ibUploads++;
        stats.GetStateStats().ibUploadBytes += m_IBSize;
    }
    void* mapped = NERINGL_glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
    if (mapped == nullptr)
        return;
    std::memcpy(mapped, buffer.indices, size_t(buffer.count) * 2);
    NERINGL_glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
}

bool ARBVBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    m_IsStreamMapped[stream] = true;
    BindARBVertexBuffer(m_VertexBufferID);
    bool othersEmpty = true;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        if (s != stream && m_Streams[s].channelMask != 0)
            othersEmpty = false;
    if (othersEmpty && m_StreamModes[stream] != kStreamModeDynamic)
        GL_CHK(NERINGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, m_VBSize, nullptr, GL_DYNAMIC_DRAW_ARB));
    void* mapped = NERINGL_glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
    if (mapped == nullptr)
        return false;
    const StreamInfo& info = m_Streams[stream];
    outData.buffer = static_cast<uint8_t*>(mapped) + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = uint32_t(m_VertexCount);
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    if (stats.IsEnabled())
    {
        stats.GetStateStats().vboUploads++;
        stats.GetStateStats().vboUploadBytes += int(info.stride) * m_VertexCount;
    }
    return true;
}

void ARBVBO::UnmapVertexStream(uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_IsStreamMapped[stream] = false;
    BindARBVertexBuffer(m_VertexBufferID);
    NERINGL_glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
}

void ARBVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t,
                     uint32_t vertexCount)
{
    if (m_IBSize == 0 || firstIndexByte >= uint32_t(m_IBSize))
        return;
    // Never let OpenGL read past the indices held, whatever the caller asked for.
    const uint32_t available = (uint32_t(m_IBSize) - firstIndexByte) / 2;
    if (indexCount > available)
        indexCount = available;
    BindARBIndexBuffer(m_IndexBufferID);
    DrawInternal(channels, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount, topology, vertexCount);
}

void ARBVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t, uint32_t,
                               uint32_t drawVertexCount)
{
    BindARBIndexBuffer(0);
    DrawInternal(channels, indices, indexCount, topology, drawVertexCount);
}

void ARBVBO::DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount)
{
    BindARBVertexBuffer(m_VertexBufferID);
    ClearActiveChannelsGL();
    const uint32_t targets = channels.GetTargetMap();
    for (int c = 0; c < kVertexCompCount; ++c)
    {
        if ((targets & (1u << c)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(c));
        if (source < 0 || source >= kShaderChannelCount || m_Channels[source].dimension == 0)
            continue;
        SetChannelDataGL(m_Channels[source], m_Streams, VertexComponent(c), nullptr);
    }
    ActivateChannelsGL();
    GetRealGfxDevice().BeforeDrawCall(false);
    if (indexCount != 0 && topology < kPrimitiveTypeCount)
    {
        uint32_t starts[64], counts[64];
        uint32_t done = 0;
        while (done < indexCount)
        {
            // Pieces are computed in batches so that any index count is covered.
            const int n = SplitIndexDrawGL(indexCount - done, topology, starts, counts, 64);
            const uint8_t* base = static_cast<const uint8_t*>(indices) + size_t(done) * 2;
            for (int i = 0; i < n; ++i)
                GL_CHK(glDrawElements(kTopologyGL[topology], GLsizei(counts[i]), GL_UNSIGNED_SHORT, base + size_t(starts[i]) * 2));
            if (n < 64)
                break;
            done += starts[63] + counts[63];
            if (done >= indexCount)
                break;
            done -= topology == kPrimitiveTriangleStripDeprecated ? 2 : (topology == kPrimitiveLineStrip ? 1 : 0);
        }
    }
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    if (stats.IsEnabled())
    {
        const int primitives = PrimitiveCountGL(indexCount, topology);
        stats.GetDrawStats().calls++;
        stats.GetDrawStats().tris += primitives;
        stats.GetDrawStats().trisSent += primitives;
        stats.GetDrawStats().verts += int(vertexCount);
    }
}

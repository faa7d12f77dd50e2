#include "Runtime/GfxDevice/opengl/NullVBO.h"

#include <cstring>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/ChannelsGL.h"

extern const GLenum kTopologyGL[kPrimitiveTypeCount];

namespace
{
void CountDraw(int primitives, uint32_t vertexCount)
{
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    if (!stats.IsEnabled())
        return;
    stats.GetDrawStats().calls++;
    stats.GetDrawStats().tris += primitives;
    stats.GetDrawStats().trisSent += primitives;
    stats.GetDrawStats().verts += int(vertexCount);
}
}

NullVBO::NullVBO() : m_IndexBytes(0) {}

NullVBO::~NullVBO() {}

void NullVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    BufferAllVertexData(buffer);
    std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
}

void NullVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    m_IndexBytes = buffer.count * 2;
    if (m_IndexData.size() < m_IndexBytes)
        m_IndexData.resize(m_IndexBytes);
    if (m_IndexBytes != 0 && buffer.indices != nullptr)
        std::memcpy(m_IndexData.data(), buffer.indices, m_IndexBytes);
    else if (buffer.indices == nullptr)
        m_IndexBytes = 0;
}

void NullVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                      uint32_t vertexCount)
{
    if (m_IndexBytes == 0 || firstIndexByte >= m_IndexBytes)
        return;
    // Never read past the indices held, whatever the caller asked for.
    const uint32_t available = (m_IndexBytes - firstIndexByte) / 2;
    if (indexCount > available)
        indexCount = available;
    DrawCustomIndexed(channels, m_IndexData.data() + firstIndexByte, indexCount, topology, firstVertex, firstVertex + vertexCount, vertexCount);
}

void NullVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t, uint32_t,
                                uint32_t drawVertexCount)
{
    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    const uint32_t targets = channels.GetTargetMap();
    for (int c = 0; c < kVertexCompCount; ++c)
    {
        if ((targets & (1u << c)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(c));
        if (source < 0 || source >= kShaderChannelCount || !m_Channels[source].IsValid())
            continue;
        SetChannelDataGL(m_Channels[source], m_BufferedStreams, VertexComponent(c), m_VertexData);
    }
    ActivateChannelsGL();
    GetRealGfxDevice().BeforeDrawCall(false);
    if (topology < kPrimitiveTypeCount && indexCount != 0)
        glDrawElements(kTopologyGL[topology], GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    CountDraw(PrimitiveCountGL(indexCount, topology), drawVertexCount);
}

DynamicNullVBO::DynamicNullVBO() : m_VertexBuffer(nullptr), m_VertexCapacity(0), m_IndexBuffer(nullptr), m_IndexCapacity(0)
{
    std::memset(m_ChannelPointers, 0, sizeof(m_ChannelPointers));
}

DynamicNullVBO::~DynamicNullVBO()
{
    if (m_VertexBuffer != nullptr)
        NERIN_FREE(kMemDynamicGeometry, m_VertexBuffer);
    if (m_IndexBuffer != nullptr)
        NERIN_FREE(kMemDynamicGeometry, m_IndexBuffer);
}

bool DynamicNullVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                              void** outIndices)
{
    // Held draws use this buffer too: they go before the chunk is taken.
    FlushDeferredDraws();
    m_IsInsideChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((shaderChannelMask & (1u << c)) != 0)
            stride += uint32_t(VBO::GetDefaultChannelByteSize(c));
    m_LastChunkStride = stride;

    const size_t vertexBytes = size_t(stride) * (maxVertices != 0 ? maxVertices : 8);
    if (m_VertexCapacity < vertexBytes)
    {
        if (m_VertexBuffer != nullptr)
            NERIN_FREE(kMemDynamicGeometry, m_VertexBuffer);
        m_VertexBuffer = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemDynamicGeometry, vertexBytes, 16));
        m_VertexCapacity = m_VertexBuffer != nullptr ? vertexBytes : 0;
    }
    *outVertices = m_VertexBuffer;
    if (renderMode == kDrawTriangleStrip || renderMode == kDrawQuads || maxIndices == 0)
    {
        if (outIndices != nullptr)
            *outIndices = nullptr;
    }
    else
    {
        const size_t indexBytes = size_t(maxIndices) * 2;
        if (m_IndexCapacity < indexBytes)
        {
            if (m_IndexBuffer != nullptr)
                NERIN_FREE(kMemDynamicGeometry, m_IndexBuffer);
            m_IndexBuffer = static_cast<uint16_t*>(NERIN_MALLOC_ALIGNED(kMemDynamicGeometry, indexBytes, 16));
            m_IndexCapacity = m_IndexBuffer != nullptr ? indexBytes : 0;
        }
        if (outIndices != nullptr)
            *outIndices = m_IndexBuffer;
    }
    return m_VertexBuffer != nullptr;
}

void DynamicNullVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_IsInsideChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    const bool indexed = m_LastRenderMode == kDrawIndexedTriangles || m_LastRenderMode == kDrawIndexedTriangleStrip;
    if (actualVertices == 0 || (indexed && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((m_LastChunkShaderChannelMask & (1u << c)) != 0)
        {
            m_ChannelPointers[c] = m_VertexBuffer + offset;
            offset += uint32_t(VBO::GetDefaultChannelByteSize(c));
        }
        else
            m_ChannelPointers[c] = nullptr;
    }
}

void DynamicNullVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    const uint32_t targets = channels.GetTargetMap();
    for (int c = 0; c < kVertexCompCount; ++c)
    {
        if ((targets & (1u << c)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(c));
        if (source < 0 || source >= kShaderChannelCount || (m_LastChunkShaderChannelMask & (1u << source)) == 0)
            continue;
        SetChannelDataGL(source, VertexComponent(c), m_ChannelPointers[source], int(m_LastChunkStride));
    }
    ActivateChannelsGL();
    GetRealGfxDevice().BeforeDrawCall(false);
    int primitives = 0;
    switch (m_LastRenderMode)
    {
        case kDrawQuads:
            glDrawArrays(GL_QUADS, 0, GLsizei(m_LastChunkVertices));
            primitives = int(m_LastChunkVertices / 2);
            break;
        case kDrawTriangleStrip:
            glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices));
            primitives = m_LastChunkVertices >= 2 ? int(m_LastChunkVertices - 2) : 0;
            break;
        case kDrawIndexedTriangleStrip:
            glDrawElements(GL_TRIANGLE_STRIP, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_IndexBuffer);
            primitives = m_LastChunkIndices >= 2 ? int(m_LastChunkIndices - 2) : 0;
            break;
        default:
            glDrawElements(GL_TRIANGLES, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_IndexBuffer);
            primitives = int(m_LastChunkIndices / 3);
            break;
    }
    CountDraw(primitives, m_LastChunkVertices);
}

#pragma once
// Vertex buffers kept in client memory and drawn with client-side vertex arrays: NullVBO for meshes on
// a driver without buffer objects, and DynamicNullVBO, the device's per-frame scratch buffer, handed
// out one chunk at a time. Device thread only.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/VBO.h"

class NullVBO : public BufferedVBO
{
public:
    NullVBO();
    ~NullVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    bool IsVertexBufferLost() const override { return false; }

private:
    std::vector<uint8_t> m_IndexData;
    uint32_t m_IndexBytes;
};

class DynamicNullVBO : public DynamicVBO
{
public:
    DynamicNullVBO();
    ~DynamicNullVBO() override;

    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    size_t GetVertexCapacity() const { return m_VertexCapacity; }
    size_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    uint8_t* m_ChannelPointers[kShaderChannelCount];
    uint8_t* m_VertexBuffer;
    size_t m_VertexCapacity;
    uint16_t* m_IndexBuffer;
    size_t m_IndexCapacity;
};

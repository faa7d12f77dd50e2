#pragma once
// A mesh's vertices and 16-bit indices in OpenGL buffer objects. Bindings go through the process-wide
// cache of ChannelsGL, so consecutive draws from one buffer make no binding calls. Index draws are
// split into pieces of at most 63000 indices.

#include "Runtime/GfxDevice/VBO.h"

class ARBVBO : public VBO
{
public:
    ARBVBO();
    ~ARBVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return m_VBSize + m_IBSize; }

    unsigned int GetVertexBufferID() const { return m_VertexBufferID; }
    unsigned int GetIndexBufferID() const { return m_IndexBufferID; }

private:
    void DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount);

    ChannelInfo m_Channels[kShaderChannelCount];
    int m_VertexCount;
    unsigned int m_VertexBufferID;
    unsigned int m_IndexBufferID;
    int m_VBSize;
    int m_IBSize;
};

// The pieces an index draw is split into: start index and count of each, at most maxPieces written;
// returns the number of pieces.
int SplitIndexDrawGL(uint32_t indexCount, GfxPrimitiveType topology, uint32_t* outStarts, uint32_t* outCounts, int maxPieces);
// Primitives drawn by count indices of a topology, for the statistics.
int PrimitiveCountGL(uint32_t count, GfxPrimitiveType topology);

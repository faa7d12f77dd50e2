#pragma once
// The vertex buffers the client device hands out. A ThreadedVBO keeps on the main thread what the engine
// reads back (stream modes, mapped flags, sizes last sent, a CPU copy of the streams the caller may map,
// none for a buffer the render thread skins into)
// and turns every operation on device memory into a command while the client serializes; otherwise it
// calls the real vertex buffer directly. The real buffer lives in the client handle, where the worker
// stores it (or the proxy itself, when the client runs without a render thread).
//
// ThreadedDynamicVBO is the client's dynamic buffer with a render thread: chunks are written into arrays
// on the main thread and streamed to the render thread when released. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;
struct ClientDeviceVBO;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& device);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool IsVertexBufferLost() const override;
    // The render thread writes this buffer's vertices (skinning): vertex updates keep no CPU copy.
    void SetMappedFromRenderThread(bool mapped) override { m_MappedFromRenderThread = mapped; }
    void SetVertexStreamMode(uint32_t stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int GetRuntimeMemorySize() const override;
    void UseAsStreamOutput() override;
    // After the device dropped its dynamic buffers: a buffer with a dynamic stream must be refilled.
    void ResetDynamicVB();

    ClientDeviceVBO* GetClientHandle() const { return m_ClientVBO; }
    // The buffer created directly on the real device when the client had no render thread; else null.
    VBO* GetNonThreadedVBO() const { return m_NonThreadedVBO; }
    int GetVertexBufferSize() const { return m_VertexBufferSize; }
    int GetIndexBufferSize() const { return m_IndexBufferSize; }

private:
    // The real buffer for a direct call: the one made directly, else the one the worker made, which
    // exists once the render thread has run every earlier command (the caller holds thread ownership).
    VBO* GetRealVBO() const;

    GfxDeviceClient& m_ClientDevice;
    ClientDeviceVBO* m_ClientVBO;
    VBO* m_NonThreadedVBO;
    bool m_MappedFromRenderThread;
    bool m_VertexBufferLost;
    int m_VertexBufferSize;
    int m_IndexBufferSize;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& device);

    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    GfxDeviceClient& m_ClientDevice;
    dynamic_array<uint8_t> m_ChunkVertices;
    dynamic_array<uint16_t> m_ChunkIndices;
    bool m_ValidChunk;
};

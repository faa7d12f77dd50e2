#pragma once
// Device vertex and index buffers. A VBO holds one mesh's vertices (up to four streams) and 16-bit
// indices on the device; the DynamicVBO is the device's per-frame scratch buffer, handed out one chunk
// at a time (GetChunk, write, ReleaseChunk, DrawChunk). VBOs are created and deleted only through their
// device (GfxDevice::CreateVBO / DeleteVBO), which keeps every live one in a list for recreation.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

enum { kMaxVertexStreams = 4 };

// Per-component byte sizes: float 4, half 2, colour 4 (one packed RGBA32), byte 1.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatCount
};

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;    // bytes within a vertex of the stream
    uint8_t format = 0;    // VertexChannelFormat
    uint8_t dimension = 0; // 0: channel absent

    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    uint32_t channelMask = 0; // bit n for ShaderChannel n; 0: the stream holds nothing
    uint32_t offset = 0;      // byte offset of the stream in the vertex memory
    uint16_t frequency = 0;   // copied, never read here
    uint8_t stride = 0;       // bytes per vertex
    uint8_t dividerOp = 0;    // copied, never read here

    bool operator==(const StreamInfo& o) const
    {
        return channelMask == o.channelMask && offset == o.offset && frequency == o.frequency && stride == o.stride && dividerOp == o.dividerOp;
    }
};

// A mesh's vertices as prepared for upload and batching; the memory is borrowed for the call.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
    uint32_t vertexCount = 0;
};

// A mesh's 16-bit indices as prepared for upload and batching; the memory is borrowed for the call.
struct IndexBufferData
{
    const void* indices = nullptr;
    uint32_t count = 0;
    uint32_t hasTopologies = 0;
};

struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};

class VBO
{
public:
    enum StreamMode : uint8_t
    {
        kStreamModeNoAccess = 0,
        kStreamModeWritePersist = 1,
        kStreamModeDynamic = 2,
        kStreamModeCount = 3
    };

    VBO();
    virtual ~VBO();

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t firstVertex, uint32_t vertexCount) = 0;
    // Draws the uploaded vertices with caller-owned indices (borrowed for the call).
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                   uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) = 0;
    // A device that loses its buffers re-uploads here.
    virtual void Recreate() {}

    virtual bool MapVertexStream(VertexStreamData& outData, uint32_t stream) = 0;
    virtual void UnmapVertexStream(uint32_t stream) = 0;
    virtual bool IsVertexStreamMapped(uint32_t stream) const { return stream < kMaxVertexStreams && m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetMappedFromRenderThread(bool) {}
    virtual void SetVertexStreamMode(uint32_t stream, StreamMode mode);
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    virtual void UseAsStreamOutput() {}

    // A buffer hidden from the statistics is left out of the device's VBO count and byte total; false
    // when the buffer is created.
    void SetHideFromRuntimeStats(bool hide) { m_HideFromRuntimeStats = hide; }
    bool GetHideFromRuntimeStats() const { return m_HideFromRuntimeStats; }

    bool IsAnyStreamMapped() const;
    // True when a used stream (non-zero channel mask) has that mode.
    bool HasStreamWithMode(StreamMode mode) const;
    StreamMode GetVertexStreamMode(uint32_t stream) const { return m_StreamModes[stream]; }
    const StreamInfo& GetStream(uint32_t stream) const { return m_Streams[stream]; }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }

    // The device list of live buffers; maintained by GfxDevice::OnCreateVBO / OnDeleteVBO.
    bool IsInDeviceList() const { return m_ListOwner != nullptr; }
    void UnlinkFromDeviceList();

    static int GetDefaultChannelByteSize(int channel);
    static int GetDefaultChannelFormat(int channel);
    static int GetDefaultChannelDimension(int channel);

protected:
    friend class GfxDevice;
    VBO* m_ListPrev;
    VBO* m_ListNext;
    GfxDevice* m_ListOwner;

    StreamInfo m_Streams[kMaxVertexStreams];
    StreamMode m_StreamModes[kMaxVertexStreams];
    bool m_IsStreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;
    bool m_HideFromRuntimeStats;
};

class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,   // no indices
        kDrawQuads = 2,           // no indices
        kDrawIndexedTriangleStrip = 3
    };

    DynamicVBO()
        : m_LastChunkShaderChannelMask(0), m_LastChunkStride(0), m_LastChunkVertices(0), m_LastChunkIndices(0),
          m_LastRenderMode(kDrawIndexedTriangles), m_IsInsideChunk(false) {}
    virtual ~DynamicVBO() {}

    // Room for maxVertices in the default layout of the mask (and maxIndices for the indexed modes);
    // false means nothing may be written or drawn for this chunk.
    virtual bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode,
                          void** outVertices, void** outIndices) = 0;
    // Closes the chunk; one without vertices (or without indices in an indexed mode) is not drawn.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

protected:
    uint32_t m_LastChunkShaderChannelMask;
    uint32_t m_LastChunkStride;
    uint32_t m_LastChunkVertices;
    uint32_t m_LastChunkIndices;
    RenderMode m_LastRenderMode;
    bool m_IsInsideChunk;
};

// Layout helpers.
int GetChannelFormatSize(uint8_t format);
// Bytes per vertex of the channels in the mask, in the default layout.
int GetVertexSize(uint32_t shaderChannelMask);
size_t CalculateVertexStreamSize(const StreamInfo& stream, int vertexCount);
size_t CalculateVertexStreamSize(const VertexBufferData& data, uint32_t stream);
// Per channel: base + stream offset + channel offset, or 0 (null) for an absent channel.
void GetVertexStreamOffsets(const VertexBufferData& data, size_t* offsets, size_t base, uint32_t streamMask = 0xFFFFFFFF);
void GetVertexStreamPointers(const VertexBufferData& data, void** pointers, void* base, uint32_t streamMask = 0xFFFFFFFF);
void CopyVertexBuffer(const VertexBufferData& data, void* dest);
void CopyVertexStream(const VertexBufferData& data, void* dest, uint32_t stream);
// Quads (a, b, c, d) become triangles (a, b, c), (a, c, d); converts min(quadCount, destBytes / 12)
// quads and returns how many.
int FillIndexBufferForQuads(uint16_t* dest, int destBytes, const uint16_t* quads, int quadCount);

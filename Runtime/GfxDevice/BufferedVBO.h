#pragma once
// Common base of device buffers that keep a CPU copy of the streams the engine still reads or writes
// (skinning, particles). The copy holds the kept streams packed at 16-byte-aligned offsets; mapping a
// stream hands out its place in the copy.

#include "Runtime/GfxDevice/VBO.h"

class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    // Copies the streams whose mode has keepMode set (one flag per StreamMode) into the CPU copy.
    void BufferVertexData(const VertexBufferData& data, const bool* keepMode);
    void BufferAccessibleVertexData(const VertexBufferData& data);
    void BufferAllVertexData(const VertexBufferData& data);
    void UnbufferVertexData();

    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    void UnloadSourceVertices() override { UnbufferVertexData(); }
    int GetRuntimeMemorySize() const override { return int(m_AllocatedSize); }

    uint8_t* GetStreamBuffer(uint32_t stream);
    // A channel's address in the copy and its stream's stride; null and 0 for an absent channel.
    uint8_t* GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride);
    void GetChannelDataAndStrides(void** outData, uint32_t* outStrides);
    // Offsets relative to the copy (stream offset plus channel offset), for all six channels.
    void GetChannelOffsetsAndStrides(void** outOffsets, uint32_t* outStrides);

    const uint8_t* GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexDataSize() const { return m_VertexDataSize; }
    uint32_t GetBufferedVertexCount() const { return m_VertexCount; }
    const StreamInfo& GetBufferedStream(uint32_t stream) const { return m_BufferedStreams[stream]; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    uint8_t* m_VertexData;
    uint32_t m_VertexDataSize;
    uint32_t m_VertexCount;
    size_t m_AllocatedSize;
};

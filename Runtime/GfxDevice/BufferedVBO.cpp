#include "Runtime/GfxDevice/BufferedVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kVertexDataAlignment = 32;
const uint32_t kStreamPadding = 16;

uint32_t AlignStreamSize(size_t size) { return uint32_t((size + kStreamPadding - 1) & ~size_t(kStreamPadding - 1)); }
} // namespace

BufferedVBO::BufferedVBO() : m_VertexData(nullptr), m_VertexDataSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
}

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

void BufferedVBO::BufferVertexData(const VertexBufferData& data, const bool* keepMode)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
        m_Channels[i] = data.channels[i];

    size_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        const VBO::StreamMode mode = m_StreamModes[s];
        const bool keep = mode < kStreamModeCount && keepMode[mode] && source.channelMask != 0;
        if (keep)
        {
            m_BufferedStreams[s] = source;
            m_BufferedStreams[s].offset = uint32_t(offset);
            offset += AlignStreamSize(CalculateVertexStreamSize(source, int(data.vertexCount)));
        }
        else
            m_BufferedStreams[s] = StreamInfo();
    }

    const size_t allocSize = offset + kStreamPadding;
    if (m_AllocatedSize != allocSize)
    {
        UnbufferVertexData();
        m_VertexData = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemVertexData, allocSize, kVertexDataAlignment));
        m_AllocatedSize = m_VertexData != nullptr ? allocSize : 0;
    }
    m_VertexDataSize = uint32_t(offset);
    m_VertexCount = data.vertexCount;
    if (m_VertexData == nullptr)
        return;

    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& kept = m_BufferedStreams[s];
        if (kept.channelMask == 0)
            continue;
        const StreamInfo& source = data.streams[s];
        const size_t size = CalculateVertexStreamSize(source, int(data.vertexCount));
        // Without source memory the stream is laid out for the caller to map and fill.
        if (data.buffer == nullptr)
        {
            std::memset(m_VertexData + kept.offset, 0, size);
            continue;
        }
        // A description that points outside the source memory leaves the stream zeroed, never reads past it.
        if (source.offset > data.bufferSize || size > data.bufferSize - source.offset)
        {
            ErrorString("BufferedVBO: vertex stream lies outside the vertex data");
            std::memset(m_VertexData + kept.offset, 0, size);
            continue;
        }
        std::memcpy(m_VertexData + kept.offset, data.buffer + source.offset, size);
    }
}

void BufferedVBO::BufferAccessibleVertexData(const VertexBufferData& data)
{
    const bool keep[kStreamModeCount] = {false, true, true};
    BufferVertexData(data, keep);
}

void BufferedVBO::BufferAllVertexData(const VertexBufferData& data)
{
    const bool keep[kStreamModeCount] = {true, true, true};
    BufferVertexData(data, keep);
}

void BufferedVBO::UnbufferVertexData()
{
    if (m_VertexData != nullptr)
        NERIN_FREE(kMemVertexData, m_VertexData);
    m_VertexData = nullptr;
    m_AllocatedSize = 0;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_VertexData == nullptr)
        return false;
    const StreamInfo& info = m_BufferedStreams[stream];
    outData.buffer = m_VertexData + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(uint32_t stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

uint8_t* BufferedVBO::GetStreamBuffer(uint32_t stream)
{
    if (stream >= kMaxVertexStreams || m_VertexData == nullptr)
        return nullptr;
    return m_VertexData + m_BufferedStreams[stream].offset;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride)
{
    const ChannelInfo& info = m_Channels[channel];
    if (!info.IsValid() || info.stream >= kMaxVertexStreams || m_VertexData == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_BufferedStreams[info.stream];
    outStride = stream.stride;
    return m_VertexData + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void** outData, uint32_t* outStrides)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
        outData[i] = GetChannelDataAndStride(ShaderChannel(i), outStrides[i]);
}

void BufferedVBO::GetChannelOffsetsAndStrides(void** outOffsets, uint32_t* outStrides)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& info = m_Channels[i];
        const StreamInfo& stream = m_BufferedStreams[info.stream < kMaxVertexStreams ? info.stream : 0];
        outOffsets[i] = reinterpret_cast<void*>(uintptr_t(stream.offset + info.offset));
        outStrides[i] = stream.stride;
    }
}

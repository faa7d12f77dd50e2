#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const int kDefaultChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kDefaultChannelFormats[kShaderChannelCount] = {kChannelFormatFloat, kChannelFormatFloat, kChannelFormatColor,
                                                         kChannelFormatFloat, kChannelFormatFloat, kChannelFormatFloat};
const int kDefaultChannelDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
const int kChannelFormatSizes[kChannelFormatCount] = {4, 2, 4, 1};
} // namespace

VBO::VBO() : m_ListPrev(nullptr), m_ListNext(nullptr), m_ListOwner(nullptr), m_IndicesDynamic(false), m_HideFromRuntimeStats(false)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        m_StreamModes[i] = kStreamModeNoAccess;
        m_IsStreamMapped[i] = false;
    }
}

VBO::~VBO()
{
    UnlinkFromDeviceList();
}

void VBO::UnlinkFromDeviceList()
{
    if (m_ListOwner != nullptr)
        m_ListOwner->OnDeleteVBO(this);
}

void VBO::SetVertexStreamMode(uint32_t stream, StreamMode mode)
{
    if (stream < kMaxVertexStreams)
        m_StreamModes[stream] = mode;
}

bool VBO::IsAnyStreamMapped() const
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        if (m_IsStreamMapped[i])
            return true;
    return false;
}

bool VBO::HasStreamWithMode(StreamMode mode) const
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        if (m_Streams[i].channelMask != 0 && m_StreamModes[i] == mode)
            return true;
    return false;
}

int VBO::GetDefaultChannelByteSize(int channel) { return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelSizes[channel] : 0; }
int VBO::GetDefaultChannelFormat(int channel) { return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelFormats[channel] : 0; }
int VBO::GetDefaultChannelDimension(int channel) { return channel >= 0 && channel < kShaderChannelCount ? kDefaultChannelDimensions[channel] : 0; }

int GetChannelFormatSize(uint8_t format)
{
    return format < kChannelFormatCount ? kChannelFormatSizes[format] : 0;
}

int GetVertexSize(uint32_t shaderChannelMask)
{
    int size = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (shaderChannelMask & (1u << i))
            size += kDefaultChannelSizes[i];
    return size;
}

size_t CalculateVertexStreamSize(const StreamInfo& stream, int vertexCount)
{
    return size_t(stream.stride) * size_t(vertexCount);
}

size_t CalculateVertexStreamSize(const VertexBufferData& data, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return 0;
    return size_t(data.streams[stream].stride) * data.vertexCount;
}

void GetVertexStreamOffsets(const VertexBufferData& data, size_t* offsets, size_t base, uint32_t)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& channel = data.channels[i];
        offsets[i] = channel.IsValid() && channel.stream < kMaxVertexStreams ? base + data.streams[channel.stream].offset + channel.offset : 0;
    }
}

void GetVertexStreamPointers(const VertexBufferData& data, void** pointers, void* base, uint32_t)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& channel = data.channels[i];
        pointers[i] = channel.IsValid() && channel.stream < kMaxVertexStreams
                          ? static_cast<uint8_t*>(base) + data.streams[channel.stream].offset + channel.offset
                          : nullptr;
    }
}

void CopyVertexBuffer(const VertexBufferData& data, void* dest)
{
    if (data.buffer != nullptr && dest != nullptr)
        std::memcpy(dest, data.buffer, data.bufferSize);
}

void CopyVertexStream(const VertexBufferData& data, void* dest, uint32_t stream)
{
    if (data.buffer == nullptr || dest == nullptr || stream >= kMaxVertexStreams)
        return;
    const StreamInfo& info = data.streams[stream];
    const size_t size = CalculateVertexStreamSize(data, stream);
    // Never read past the source memory, whatever the description claims.
    if (info.offset > data.bufferSize || size > data.bufferSize - info.offset)
        return;
    std::memcpy(dest, data.buffer + info.offset, size);
}

int FillIndexBufferForQuads(uint16_t* dest, int destBytes, const uint16_t* quads, int quadCount)
{
    const int count = std::max(0, std::min(quadCount, destBytes / 12));
    for (int i = 0; i < count; ++i)
    {
        const uint16_t* q = quads + i * 4;
        uint16_t* t = dest + i * 6;
        t[0] = q[0];
        t[1] = q[1];
        t[2] = q[2];
        t[3] = q[0];
        t[4] = q[2];
        t[5] = q[3];
    }
    return count;
}

#include "Runtime/Mesh/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kComponentSizes[kChannelFormatCount] = {4, 2, 4, 1};
const int kBlockAlignment = 32;
const int kBlockSlack = 16;

inline int ComponentSize(uint8_t format) { return format < kChannelFormatCount ? kComponentSizes[format] : 0; }
inline uint32_t AlignUp16(uint64_t value) { return uint32_t((value + 15) & ~uint64_t(15)); }
} // namespace

const VertexStreamsLayout VertexDataInfo::kVertexStreamsDefault = {{kShaderChannelMaskAll, 0, 0, 0}};
const VertexStreamsLayout VertexDataInfo::kVertexStreamsSkinnedHotColdSplit = {
    {kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTangent,
     kShaderChannelMaskColor | kShaderChannelMaskTexCoord0 | kShaderChannelMaskTexCoord1, 0, 0}};
const VertexChannelsLayout VertexDataInfo::kVertexChannelsDefault = {{
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 1},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}}};
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressed = {{
    {kChannelFormatFloat, 3}, {kChannelFormatFloat16, 4}, {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}}};
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressedAggressive = {{
    {kChannelFormatFloat, 3}, {kChannelFormatByte, 4}, {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}}};

// ------------------------------------------------------------------------------------------------
// Encodings.

signed char f32_to_s8(float value)
{
    return static_cast<signed char>(std::trunc((255.0F * value - 1.0F) / 2.0F));
}

float s8_to_f32(signed char value)
{
    return (2.0F * float(value) + 1.0F) / 255.0F;
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half is a normal float: shift the mantissa up until its leading bit is implicit.
        exponent = 113;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

// ------------------------------------------------------------------------------------------------
// Layout.

VertexDataInfo::VertexDataInfo()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
}

int VertexDataInfo::GetActiveStreamCount() const
{
    int count = 0;
    for (const StreamInfo& stream : m_Streams)
        count += stream.channelMask != 0 ? 1 : 0;
    return count;
}

int VertexDataInfo::GetStreamIndex(ShaderChannel channel) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask & (1u << channel))
            return s;
    return -1;
}

VertexStreamsLayout VertexDataInfo::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

bool VertexDataInfo::ConformsToStreamsLayout(const VertexStreamsLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
            return false;
    return true;
}

bool VertexDataInfo::ConformsToChannelsLayout(const VertexChannelsLayout& layout) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (info.dimension != 0 && (info.format != layout.channels[c].format || info.dimension != layout.channels[c].dimension))
            return false;
    }
    return true;
}

void VertexDataInfo::UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels)
{
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    uint64_t end = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        stream.channelMask = channelMask & streams.channelMasks[s];
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(stream.channelMask & (1u << c)))
                continue;
            ChannelInfo& info = m_Channels[c];
            info.stream = uint8_t(s);
            info.offset = stream.stride;
            info.format = channels.channels[c].format;
            info.dimension = channels.channels[c].dimension;
            stream.stride = uint8_t(stream.stride + info.dimension * ComponentSize(info.format));
        }
        end = AlignUp16(end);
        stream.offset = uint32_t(end);
        m_VertexSize += stream.stride;
        end += uint64_t(vertexCount) * stream.stride;
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Channels[c] = ChannelInfo();
    m_DataSize = uint32_t(end);
}

bool IsVertexLayoutValid(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                         const VertexChannelsLayout& channels, uint64_t* outDataSize, const char** outReason)
{
    uint64_t end = 0;
    const char* reason = nullptr;
    uint32_t usedChannels = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const uint32_t mask = channelMask & streams.channelMasks[s];
        if (mask == 0)
            continue;
        usedChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            if (channels.channels[c].format >= kChannelFormatCount)
                reason = "its channel formats or strides are invalid";
            // A channel of no size has no data: whoever reads or writes it would go through no memory.
            else if (channels.channels[c].dimension == 0 && reason == nullptr)
                reason = "it names a vertex channel of no size";
            stride += uint32_t(channels.channels[c].dimension) * uint32_t(ComponentSize(channels.channels[c].format));
        }
        if (stride > 255)
            reason = "its channel formats or strides are invalid";
        end = (end + 15) & ~uint64_t(15);
        end += uint64_t(vertexCount) * stride;
    }
    // Vertices with no channel at all hold nothing, yet every walk over them would take their count.
    if (vertexCount != 0 && usedChannels == 0 && reason == nullptr)
        reason = "it has vertices but no vertex channels";
    if (end > uint64_t(UINT32_MAX) - kBlockSlack)
    {
        reason = "its channel formats or strides are invalid";
        end = 0;
    }
    if (outDataSize != nullptr)
        *outDataSize = end;
    if (outReason != nullptr)
        *outReason = reason;
    return reason == nullptr;
}

// ------------------------------------------------------------------------------------------------
// Channel copies.

void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData)
{
    for (int c = 0; c < kShaderChannelCount && (channelMask >> c) != 0; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        const ChannelInfo& sc = srcChannels[c];
        const ChannelInfo& dc = dstChannels[c];
        const StreamInfo& ss = srcStreams[sc.stream];
        const StreamInfo& ds = dstStreams[dc.stream];
        const uint8_t* src = srcData + ss.offset + sc.offset;
        uint8_t* dst = dstData + ds.offset + dc.offset;
        const size_t srcStride = ss.stride, dstStride = ds.stride;

        if (sc.format == dc.format)
        {
            const size_t bytes = size_t(sc.dimension) * ComponentSize(sc.format);
            switch (bytes)
            {
                case 12:
                    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    {
                        uint32_t w[3];
                        std::memcpy(w, src, 12);
                        std::memcpy(dst, w, 12);
                    }
                    break;
                case 8:
                    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    {
                        uint32_t w[2];
                        std::memcpy(w, src, 8);
                        std::memcpy(dst, w, 8);
                    }
                    break;
                case 4:
                    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    {
                        uint32_t w;
                        std::memcpy(&w, src, 4);
                        std::memcpy(dst, &w, 4);
                    }
                    break;
                default:
                    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                        std::memcpy(dst, src, bytes);
                    break;
            }
            continue;
        }
        if (dc.format == kChannelFormatFloat && (sc.format == kChannelFormatFloat16 || sc.format == kChannelFormatByte))
        {
            const int shared = std::min<int>(sc.dimension, dc.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            {
                float out[255];
                for (int k = 0; k < shared; ++k)
                {
                    if (sc.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        std::memcpy(&half, src + 2 * k, 2);
                        out[k] = HalfToFloat(half);
                    }
                    else
                        out[k] = s8_to_f32(static_cast<signed char>(src[k]));
                }
                for (int k = shared; k < dc.dimension; ++k)
                    out[k] = 0.0F;
                std::memcpy(dst, out, size_t(dc.dimension) * sizeof(float));
            }
            continue;
        }
        ErrorString("Unsupported conversion of vertex formats");
    }
}

void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    CopyChannels(vertexCount, channelMask, source.GetStreams(), source.GetChannels(), source.GetDataPtr(),
                 destination.GetStreams(), destination.GetChannels(), destination.GetDataPtr());
}

// ------------------------------------------------------------------------------------------------
// VertexData.

VertexData::VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels)
    : m_ReadError(nullptr)
{
    UpdateStreams(channelMask, source.GetVertexCount(), streams, channels);
    AllocateBlock(m_DataSize);
    if (source.GetDataPtr() == nullptr)
        return;
    if (m_DataSize == source.GetDataSize() && source.GetChannelMask() == channelMask &&
        std::memcmp(m_Channels, source.m_Channels, sizeof(m_Channels)) == 0 &&
        std::memcmp(m_Streams, source.m_Streams, sizeof(m_Streams)) == 0)
        std::memcpy(m_Data, source.GetDataPtr(), m_DataSize);
    else
        CopyChannels(m_VertexCount, channelMask, source.m_Streams, source.m_Channels, source.m_Data, m_Streams, m_Channels, m_Data);
}

VertexData::~VertexData()
{
    Deallocate();
}

void VertexData::AllocateBlock(uint32_t bytes)
{
    m_Data = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemVertexData, size_t(bytes) + kBlockSlack, kBlockAlignment));
}

void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        NERIN_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

void VertexData::MakeEmpty()
{
    Deallocate();
    static_cast<VertexDataInfo&>(*this) = VertexDataInfo();
}

void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;

    UpdateStreams(channelMask, vertexCount, streams, channels);

    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        m_Data = static_cast<uint8_t*>(NERIN_REALLOC_ALIGNED(kMemVertexData, oldData, size_t(m_DataSize) + kBlockSlack, kBlockAlignment));
        return;
    }
    AllocateBlock(m_DataSize);
    if (oldData != nullptr)
    {
        CopyChannels(std::min(vertexCount, oldCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData, m_Streams,
                     m_Channels, m_Data);
        NERIN_FREE(kMemVertexData, oldData);
    }
}

void VertexData::SwapEndianess()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0 || m_VertexCount == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            size_t offset = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if (!(stream.channelMask & (1u << c)))
                    continue;
                const ChannelInfo& info = m_Channels[c];
                const int size = ComponentSize(info.format);
                if (info.format != kChannelFormatColor && (size == 2 || size == 4))
                    for (int k = 0; k < info.dimension; ++k)
                        std::reverse(vertex + offset + size_t(k) * size, vertex + offset + size_t(k + 1) * size);
                offset += size_t(info.dimension) * size;
            }
        }
    }
}

void swap(VertexData& a, VertexData& b)
{
    std::swap(static_cast<VertexDataInfo&>(a), static_cast<VertexDataInfo&>(b));
    std::swap(a.m_ReadError, b.m_ReadError);
}

// ------------------------------------------------------------------------------------------------
// Serialization. The device records carry no transfer of their own, so the stored forms are visited
// through these records.

namespace
{
struct ChannelRecord
{
    ChannelInfo info;
    static const char* GetTypeString() { return "ChannelInfo"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(info.stream, "stream", kHideInEditorMask);
        transfer.Transfer(info.offset, "offset", kHideInEditorMask);
        transfer.Transfer(info.format, "format", kHideInEditorMask);
        transfer.Transfer(info.dimension, "dimension", kHideInEditorMask);
    }
};

struct StreamRecord
{
    StreamInfo info;
    static const char* GetTypeString() { return "StreamInfo"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(info.channelMask, "channelMask", kHideInEditorMask);
        transfer.Transfer(info.offset, "offset", kHideInEditorMask);
        transfer.Transfer(info.stride, "stride", kHideInEditorMask);
        transfer.Transfer(info.dividerOp, "dividerOp", kHideInEditorMask);
        transfer.Transfer(info.frequency, "frequency", kHideInEditorMask);
    }
};

struct OlderStreamRecord
{
    uint32_t channelMask = 0, offset = 0, stride = 0, align = 0;
    static const char* GetTypeString() { return "StreamInfo"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask", kHideInEditorMask);
        transfer.Transfer(offset, "offset", kHideInEditorMask);
        transfer.Transfer(stride, "stride", kHideInEditorMask);
        transfer.Transfer(align, "align", kHideInEditorMask);
    }
};
} // namespace

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    if (transfer.GetFlags() & kFlagFromOldMeshFormat)
        TransferOlder(transfer);
    else
        TransferCurrent(transfer);
}

template<class TransferFunction>
void VertexData::ReadBlock(TransferFunction& transfer, uint32_t neededBytes, const char* layoutError)
{
    int32_t stored = 0;
    transfer.TransferTypeless(&stored, "m_DataSize", kHideInEditorMask);
    Deallocate();
    if (layoutError != nullptr)
        m_ReadError = layoutError;
    else if (uint32_t(stored) != neededBytes)
        m_ReadError = "its byte count does not match its layout";
    if (m_ReadError != nullptr)
    {
        transfer.TransferTypelessData(uint32_t(stored), nullptr);
        MakeEmpty();
        return;
    }
    m_DataSize = uint32_t(stored);
    AllocateBlock(m_DataSize);
    transfer.TransferTypelessData(m_DataSize, m_Data);
}

template<class TransferFunction>
void VertexData::TransferCurrent(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);

    std::vector<ChannelRecord> channels;
    std::vector<StreamRecord> streams;
    if (!TransferFunction::IsReading() || TransferFunction::IsSafeBinaryRead())
    {
        channels.resize(kShaderChannelCount);
        streams.resize(kMaxVertexStreams);
        for (int c = 0; c < kShaderChannelCount; ++c)
            channels[c].info = m_Channels[c];
        for (int s = 0; s < kMaxVertexStreams; ++s)
            streams[s].info = m_Streams[s];
    }
    transfer.Transfer(channels, "m_Channels", kHideInEditorMask);
    transfer.Transfer(streams, "m_Streams", kHideInEditorMask);

    if constexpr (TransferFunction::IsReading())
    {
        m_ReadError = nullptr;
        if (channels.size() == size_t(kShaderChannelCount))
            for (int c = 0; c < kShaderChannelCount; ++c)
                m_Channels[c] = channels[c].info;
        if (streams.size() == size_t(kMaxVertexStreams))
            for (int s = 0; s < kMaxVertexStreams; ++s)
                m_Streams[s] = streams[s].info;
        else
            for (StreamInfo& stream : m_Streams)
                stream = StreamInfo();

        VertexStreamsLayout streamsLayout = kVertexStreamsDefault;
        VertexChannelsLayout channelsLayout = kVertexChannelsDefault;
        uint32_t mask = 0;
        for (const StreamInfo& stream : m_Streams)
            mask |= stream.channelMask;
        if (mask != 0)
        {
            streamsLayout = GetStreamsLayout();
            for (int c = 0; c < kShaderChannelCount; ++c)
                channelsLayout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
        }
        else
            mask = m_CurrentChannels;
        uint64_t needed = 0;
        const char* layoutError = nullptr;
        if (IsVertexLayoutValid(mask, m_VertexCount, streamsLayout, channelsLayout, &needed, &layoutError))
            UpdateStreams(mask, m_VertexCount, streamsLayout, channelsLayout);
        ReadBlock(transfer, uint32_t(needed), layoutError);
    }
    else
    {
        int32_t size = int32_t(m_Data != nullptr ? m_DataSize : 0);
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(uint32_t(size), m_Data);
    }
}

template<class TransferFunction>
void VertexData::TransferOlder(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);
    static const char* const kNames[kMaxVertexStreams] = {"m_Streams[0]", "m_Streams[1]", "m_Streams[2]", "m_Streams[3]"};
    OlderStreamRecord older[kMaxVertexStreams];
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        older[s].channelMask = m_Streams[s].channelMask;
        older[s].offset = m_Streams[s].offset;
        older[s].stride = m_Streams[s].stride;
        transfer.Transfer(older[s], kNames[s]);
    }
    if constexpr (TransferFunction::IsReading())
    {
        m_ReadError = nullptr;
        uint32_t mask = m_CurrentChannels;
        if (m_VertexCount != 0 && mask == 0)
            for (const OlderStreamRecord& stream : older)
                mask |= stream.channelMask;
        uint64_t needed = 0;
        const char* layoutError = nullptr;
        if (IsVertexLayoutValid(mask, m_VertexCount, kVertexStreamsDefault, kVertexChannelsDefault, &needed, &layoutError))
            UpdateStreams(mask, m_VertexCount, kVertexStreamsDefault, kVertexChannelsDefault);
        ReadBlock(transfer, uint32_t(needed), layoutError);
    }
    else
    {
        int32_t size = int32_t(m_Data != nullptr ? m_DataSize : 0);
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(uint32_t(size), m_Data);
    }
}

template void VertexData::Transfer(StreamedBinaryWrite<false>& transfer);
template void VertexData::Transfer(StreamedBinaryRead<false>& transfer);
template void VertexData::Transfer(StreamedBinaryRead<true>& transfer);
template void VertexData::Transfer(SafeBinaryRead& transfer);
template void VertexData::Transfer(ProxyTransfer& transfer);
template void VertexData::Transfer(RemapPPtrTransfer& transfer);

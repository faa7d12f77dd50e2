#pragma once
// The vertex storage of a mesh: up to six channels (position, normal, colour, two UV sets, tangent),
// each with its own component format and count, interleaved in up to four streams that share one
// 32-byte-aligned block. The channel and stream tables are the device layer's records, so a device
// buffer takes them as they are.
//
// Every layout computation (UpdateStreams) lays the present channels of each stream out in channel
// order without padding, starts each stream with channels at the next multiple of 16 bytes and sets
// the block size to the end of the last stream. Stored tables are never trusted: reading recomputes
// them from the stored channel masks and formats, and refuses data whose formats are unknown, whose
// strides do not fit a byte, that names a channel of no size, that has vertices but no channel, or
// whose byte count is not what the layout needs (GetReadError).
//
// Plain classes without virtual functions; one owner, one thread at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/VBO.h"

// Which channels each stream may hold.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// How each channel is stored when present.
struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

class VertexDataInfo
{
public:
    static const VertexStreamsLayout kVertexStreamsDefault;
    static const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;
    static const VertexChannelsLayout kVertexChannelsDefault;
    static const VertexChannelsLayout kVertexChannelsCompressed;
    static const VertexChannelsLayout kVertexChannelsCompressedAggressive;

    VertexDataInfo();

    // Streams with at least one channel.
    int GetActiveStreamCount() const;
    // The first stream whose mask holds the channel, or -1.
    int GetStreamIndex(ShaderChannel channel) const;
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    // Every stream mask is a subset of the layout's.
    bool ConformsToStreamsLayout(const VertexStreamsLayout& layout) const;
    // Every present channel has exactly the layout's format and dimension.
    bool ConformsToChannelsLayout(const VertexChannelsLayout& layout) const;

    // Recomputes every table and count; leaves the block alone. A channel no stream accepts is dropped.
    void UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels);

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool HasChannel(ShaderChannel channel) const { return m_Channels[channel].dimension != 0; }
    // Bytes between vertices of the channel's stream (0 for an absent channel).
    uint32_t GetChannelStride(ShaderChannel channel) const
    {
        return HasChannel(channel) ? m_Streams[m_Channels[channel].stream].stride : 0;
    }
    // First vertex of the channel in the block; null without block or channel.
    uint8_t* GetChannelDataPtr(ShaderChannel channel) const
    {
        if (m_Data == nullptr || !HasChannel(channel))
            return nullptr;
        const ChannelInfo& info = m_Channels[channel];
        return m_Data + m_Streams[info.stream].offset + info.offset;
    }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint64_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

class VertexData : public VertexDataInfo
{
public:
    VertexData() : m_ReadError(nullptr) {}
    // The source's vertices with the given channels in the given layouts.
    VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams,
               const VertexChannelsLayout& channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Changes count, channels or layout in place, keeping the surviving channels of the surviving
    // vertices; new channels and new vertices are left unwritten.
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);
    // Frees the block; tables and counts stay.
    void Deallocate();
    // Reverses the byte order of every 2- and 4-byte component (colours are bytes and stay).
    void SwapEndianess();

    // Why the last read refused the stored data (the vertex data is then empty), or null.
    const char* GetReadError() const { return m_ReadError; }

    // Current form, or the older form under kFlagFromOldMeshFormat; instantiated for every visitor.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }

    friend void swap(VertexData& a, VertexData& b);

private:
    template<class TransferFunction> void TransferCurrent(TransferFunction& transfer);
    template<class TransferFunction> void TransferOlder(TransferFunction& transfer);
    template<class TransferFunction> void ReadBlock(TransferFunction& transfer, uint32_t neededBytes, const char* layoutError);
    void AllocateBlock(uint32_t bytes);
    void MakeEmpty();

    const char* m_ReadError;
};

// Copies (or converts: float16 and byte to float only) the masked channels of vertexCount vertices
// between two layouts; both sides must describe every masked channel.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData);
void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);

// Signed byte encoding of [-1, 1]: s = trunc((255 x - 1) / 2); read back as (2 s + 1) / 255.
signed char f32_to_s8(float value);
float s8_to_f32(signed char value);
// Exact IEEE half to single conversion (zeros, subnormals, infinities and NaNs kept).
float HalfToFloat(uint16_t half);

// Whether a channel mask and layouts describe a layout whose strides fit a byte, whose formats are known,
// whose channels each have a size and, with vertices, that has a channel at all; outDataSize gets the
// block size without overflow (0 when it does not fit 32 bits), outReason (when given) why a layout is
// refused, or null.
bool IsVertexLayoutValid(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                         const VertexChannelsLayout& channels, uint64_t* outDataSize, const char** outReason = nullptr);

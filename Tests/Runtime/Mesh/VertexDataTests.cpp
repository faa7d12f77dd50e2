#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
const uint32_t kAll = kShaderChannelMaskAll;

struct ExpectedChannel
{
    int stream, offset, format, dimension;
};

// Reads one VertexData from bytes; false when the reader left its range.
bool ReadVertexData(VertexData& vd, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    bool ok;
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(TransferInstructionFlags(flags | kFlagSwapBytes));
        cache.InitRead(cacher, 0, bytes.size());
        reader.Transfer(vd, "m_VertexData");
        ok = !cache.IsOutOfBounds() && cache.End() == bytes.size();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(TransferInstructionFlags(flags));
        cache.InitRead(cacher, 0, bytes.size());
        reader.Transfer(vd, "m_VertexData");
        ok = !cache.IsOutOfBounds() && cache.End() == bytes.size();
    }
    return ok;
}

std::vector<uint8_t> WriteVertexData(VertexData& vd)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    writer.Transfer(vd, "m_VertexData");
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template<class T>
T At(const VertexData& vd, ShaderChannel channel, uint32_t vertex)
{
    T value;
    std::memcpy(&value, vd.GetChannelDataPtr(channel) + size_t(vertex) * vd.GetChannelStride(channel), sizeof(T));
    return value;
}
} // namespace

TEST(VertexData, LayoutsOfTheStandardTables)
{
    const struct
    {
        const char* what;
        uint32_t mask;
        uint32_t vertices;
        const VertexStreamsLayout* streams;
        const VertexChannelsLayout* channels;
        uint32_t dataSize;
        uint64_t vertexSize;
        ExpectedChannel expected[kShaderChannelCount];
        uint32_t streamOffset[2];
        uint8_t streamStride[2];
    } cases[] = {
        {"default", kAll, 5, &VertexDataInfo::kVertexStreamsDefault, &VertexDataInfo::kVertexChannelsDefault, 300, 60,
         {{0, 0, 0, 3}, {0, 12, 0, 3}, {0, 24, 2, 1}, {0, 28, 0, 2}, {0, 36, 0, 2}, {0, 44, 0, 4}}, {0, 0}, {60, 0}},
        {"compressed", kAll, 2, &VertexDataInfo::kVertexStreamsDefault, &VertexDataInfo::kVertexChannelsCompressed, 80, 40,
         {{0, 0, 0, 3}, {0, 12, 1, 4}, {0, 20, 2, 1}, {0, 24, 1, 2}, {0, 28, 1, 2}, {0, 32, 1, 4}}, {0, 0}, {40, 0}},
        {"aggressive", kAll, 2, &VertexDataInfo::kVertexStreamsDefault, &VertexDataInfo::kVertexChannelsCompressedAggressive, 64, 32,
         {{0, 0, 0, 3}, {0, 12, 3, 4}, {0, 16, 2, 1}, {0, 20, 1, 2}, {0, 24, 1, 2}, {0, 28, 3, 4}}, {0, 0}, {32, 0}},
        // Hot/cold: 3 x 40 = 120 bytes of stream 0, stream 1 from 128.
        {"hot/cold", kAll, 3, &VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, &VertexDataInfo::kVertexChannelsDefault, 188, 60,
         {{0, 0, 0, 3}, {0, 12, 0, 3}, {1, 0, 2, 1}, {1, 4, 0, 2}, {1, 12, 0, 2}, {0, 24, 0, 4}}, {0, 128}, {40, 20}},
        {"position and UV1, compressed", kShaderChannelMaskVertex | kShaderChannelMaskTexCoord1, 1, &VertexDataInfo::kVertexStreamsDefault,
         &VertexDataInfo::kVertexChannelsCompressed, 16, 16,
         {{0, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 12, 1, 2}, {0, 0, 0, 0}}, {0, 0}, {16, 0}},
        {"nothing", 0, 7, &VertexDataInfo::kVertexStreamsDefault, &VertexDataInfo::kVertexChannelsDefault, 0, 0, {}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VertexDataInfo info;
        info.UpdateStreams(c.mask, c.vertices, *c.streams, *c.channels);
        EXPECT_EQ(c.mask, info.GetChannelMask());
        EXPECT_EQ(c.dataSize, info.GetDataSize());
        EXPECT_EQ(c.vertexSize, info.GetVertexSize());
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
        {
            const ChannelInfo& got = info.GetChannel(ch);
            EXPECT_EQ(c.expected[ch].stream, got.stream) << ch;
            EXPECT_EQ(c.expected[ch].offset, got.offset) << ch;
            EXPECT_EQ(c.expected[ch].format, got.format) << ch;
            EXPECT_EQ(c.expected[ch].dimension, got.dimension) << ch;
        }
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(c.streamOffset[s], info.GetStream(s).offset) << s;
            EXPECT_EQ(c.streamStride[s], info.GetStream(s).stride) << s;
            EXPECT_EQ(0, info.GetStream(s).frequency);
        }
    }
}

TEST(VertexData, ResizeKeepsBytesOfUnchangedTables)
{
    VertexData vd;
    vd.Resize(10, kShaderChannelMaskVertex | kShaderChannelMaskColor, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    for (uint32_t i = 0; i < vd.GetDataSize(); ++i)
        vd.GetDataPtr()[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> before(vd.GetDataPtr(), vd.GetDataPtr() + vd.GetDataSize());
    vd.Resize(20, kShaderChannelMaskVertex | kShaderChannelMaskColor, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(320u, vd.GetDataSize());
    EXPECT_EQ(0, std::memcmp(before.data(), vd.GetDataPtr(), before.size()));

    // A layout change moves every surviving channel to its new place.
    vd.Resize(20, kShaderChannelMaskColor | kShaderChannelMaskTangent, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    for (uint32_t v = 0; v < 10; ++v)
        EXPECT_EQ(0, std::memcmp(vd.GetChannelDataPtr(kShaderChannelColor) + v * vd.GetChannelStride(kShaderChannelColor), &before[v * 16 + 12], 4)) << v;
}

TEST(VertexData, ResizeConvertsCompressedChannelsToFloats)
{
    VertexData vd;
    const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    vd.Resize(2, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    for (uint32_t v = 0; v < 2; ++v)
    {
        const float p[3] = {1.0F + v, 2.0F, 3.0F};
        std::memcpy(vd.GetChannelDataPtr(kShaderChannelVertex) + v * vd.GetChannelStride(kShaderChannelVertex), p, 12);
        const uint16_t n[4] = {0x3C00, 0xBC00, 0x3800, 0x4000}; // 1, -1, 0.5, 2
        std::memcpy(vd.GetChannelDataPtr(kShaderChannelNormal) + v * vd.GetChannelStride(kShaderChannelNormal), n, 8);
        const uint8_t c[4] = {1, 2, 3, uint8_t(v)};
        std::memcpy(vd.GetChannelDataPtr(kShaderChannelColor) + v * vd.GetChannelStride(kShaderChannelColor), c, 4);
        const uint16_t uv[2] = {0x3400, 0x0001}; // 0.25 and the smallest subnormal
        std::memcpy(vd.GetChannelDataPtr(kShaderChannelTexCoord0) + v * vd.GetChannelStride(kShaderChannelTexCoord0), uv, 4);
    }
    vd.Resize(2, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_TRUE(vd.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault));
    for (uint32_t v = 0; v < 2; ++v)
    {
        const Vector3f p = At<Vector3f>(vd, kShaderChannelVertex, v);
        EXPECT_EQ(Vector3f(1.0F + v, 2.0F, 3.0F), p);
        EXPECT_EQ(Vector3f(1.0F, -1.0F, 0.5F), At<Vector3f>(vd, kShaderChannelNormal, v));
        EXPECT_EQ(ColorRGBA32(1, 2, 3, uint8_t(v)), At<ColorRGBA32>(vd, kShaderChannelColor, v));
        const Vector2f uv = At<Vector2f>(vd, kShaderChannelTexCoord0, v);
        EXPECT_EQ(0.25F, uv.x);
        EXPECT_EQ(std::ldexp(1.0F, -24), uv.y);
    }
}

TEST(VertexData, ByteChannelsDecodeAndUnsupportedConversionsAreRefused)
{
    const struct
    {
        int8_t stored;
        float expected;
    } bytes[] = {{127, 1.0F}, {-128, -1.0F}, {0, 1.0F / 255.0F}};
    for (const auto& b : bytes)
        EXPECT_FLOAT_EQ(b.expected, s8_to_f32(b.stored)) << int(b.stored);
    EXPECT_EQ(127, f32_to_s8(1.0F));
    EXPECT_EQ(-128, f32_to_s8(-1.0F));

    // A byte channel of dimension 2 into a float channel of dimension 4: two decoded, two zeros.
    StreamInfo srcStreams[kMaxVertexStreams] = {}, dstStreams[kMaxVertexStreams] = {};
    ChannelInfo srcChannels[kShaderChannelCount] = {}, dstChannels[kShaderChannelCount] = {};
    srcStreams[0].stride = 2;
    srcStreams[0].channelMask = kShaderChannelMaskTangent;
    srcChannels[kShaderChannelTangent] = {0, 0, kChannelFormatByte, 2};
    dstStreams[0].stride = 16;
    dstStreams[0].channelMask = kShaderChannelMaskTangent;
    dstChannels[kShaderChannelTangent] = {0, 0, kChannelFormatFloat, 4};
    const int8_t src[2] = {127, -128};
    float dst[4] = {9, 9, 9, 9};
    CopyChannels(1, kShaderChannelMaskTangent, srcStreams, srcChannels, reinterpret_cast<const uint8_t*>(src), dstStreams, dstChannels,
                 reinterpret_cast<uint8_t*>(dst));
    EXPECT_EQ(1.0F, dst[0]);
    EXPECT_EQ(-1.0F, dst[1]);
    EXPECT_EQ(0.0F, dst[2]);
    EXPECT_EQ(0.0F, dst[3]);

    // Nothing converts towards a smaller format.
    std::swap(srcStreams[0], dstStreams[0]);
    std::swap(srcChannels[kShaderChannelTangent], dstChannels[kShaderChannelTangent]);
    srcChannels[kShaderChannelTangent] = {0, 0, kChannelFormatFloat, 4};
    dstChannels[kShaderChannelTangent] = {0, 0, kChannelFormatFloat16, 4};
    uint16_t halves[4] = {7, 7, 7, 7};
    LogCapture log;
    CopyChannels(1, kShaderChannelMaskTangent, srcStreams, srcChannels, reinterpret_cast<const uint8_t*>(dst), dstStreams, dstChannels,
                 reinterpret_cast<uint8_t*>(halves));
    EXPECT_EQ(1, log.Count("Unsupported conversion of vertex formats"));
    EXPECT_EQ(7, halves[0]);
}

TEST(VertexData, HalfConversionMatchesNumpyForEveryPattern)
{
    const std::vector<uint32_t> expected = FromBytes<uint32_t>(RunReferenceScript("float16_reference.py", ""));
    ASSERT_EQ(65536u, expected.size());
    int mismatches = 0;
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const float f = HalfToFloat(uint16_t(h));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        if (bits != expected[h] && ++mismatches < 5)
            ADD_FAILURE() << std::hex << "half 0x" << h << ": 0x" << bits << " instead of 0x" << expected[h];
    }
    EXPECT_EQ(0, mismatches);
}

TEST(VertexData, SwappingTwiceRestoresTheBlockAndNeverTouchesColours)
{
    VertexData vd;
    vd.Resize(4, kAll, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsCompressed);
    for (uint32_t i = 0; i < vd.GetDataSize(); ++i)
        vd.GetDataPtr()[i] = uint8_t(i * 13 + 1);
    const std::vector<uint8_t> before(vd.GetDataPtr(), vd.GetDataPtr() + vd.GetDataSize());
    vd.SwapEndianess();
    EXPECT_NE(0, std::memcmp(before.data(), vd.GetDataPtr(), before.size()));
    const size_t colour = vd.GetStream(1).offset + vd.GetChannel(kShaderChannelColor).offset;
    EXPECT_EQ(0, std::memcmp(&before[colour], vd.GetDataPtr() + colour, 4));
    // A float16 normal component swaps as two bytes.
    const size_t normal = vd.GetChannel(kShaderChannelNormal).offset;
    EXPECT_EQ(before[normal], vd.GetDataPtr()[normal + 1]);
    vd.SwapEndianess();
    EXPECT_EQ(0, std::memcmp(before.data(), vd.GetDataPtr(), before.size()));
}

TEST(VertexData, StoredFormsReadFromIndependentBytes)
{
    for (const char* order : {"le", "be"})
    {
        SCOPED_TRACE(order);
        const bool swap = std::string(order) == "be";
        const std::vector<uint8_t> current = RunReferenceScript("vertex_data_bytes.py", std::string("current ") + order);
        VertexData vd;
        ASSERT_TRUE(ReadVertexData(vd, current, swap));
        if (swap)
            vd.SwapEndianess();
        EXPECT_EQ(nullptr, vd.GetReadError());
        EXPECT_EQ(0x0Du, vd.GetChannelMask());
        EXPECT_EQ(3u, vd.GetVertexCount());
        EXPECT_EQ(24, vd.GetStream(0).stride);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Vector3f(float(i), i + 0.5F, -float(i)), At<Vector3f>(vd, kShaderChannelVertex, i));
            EXPECT_EQ(ColorRGBA32(uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i), 255), At<ColorRGBA32>(vd, kShaderChannelColor, i));
            EXPECT_EQ(Vector2f(0.25F * i, 1.0F - 0.25F * i), At<Vector2f>(vd, kShaderChannelTexCoord0, i));
        }
        if (!swap)
        {
            EXPECT_EQ(current, WriteVertexData(vd)) << "the writer lays the record out as stored";
        }

        const std::vector<uint8_t> older = RunReferenceScript("vertex_data_bytes.py", std::string("older ") + order);
        VertexData old;
        ASSERT_TRUE(ReadVertexData(old, older, swap, kFlagFromOldMeshFormat));
        if (swap)
            old.SwapEndianess();
        EXPECT_EQ(0x0Bu, old.GetChannelMask());
        EXPECT_EQ(32, old.GetStream(0).stride);
        EXPECT_EQ(256u, old.GetDataSize());
        EXPECT_EQ(Vector3f(7.0F, 7.5F, -7.0F), At<Vector3f>(old, kShaderChannelVertex, 7));
        EXPECT_EQ(Vector3f(0.0F, 0.0F, 1.0F), At<Vector3f>(old, kShaderChannelNormal, 7));
        EXPECT_EQ(Vector2f(1.75F, -0.75F), At<Vector2f>(old, kShaderChannelTexCoord0, 7));
    }
}

TEST(VertexData, StreamMasksAllZeroSelectTheDefaultLayout)
{
    Bytes b;
    b.U32(0x09).U32(2);
    b.U32(6);
    for (int c = 0; c < 6; ++c)
        b.U32(0);
    b.U32(4);
    for (int s = 0; s < 4; ++s)
        b.U32(0).U32(0).U32(0);
    b.U32(40);
    for (int i = 0; i < 40; ++i)
        b.U8(uint8_t(i));
    VertexData vd;
    ASSERT_TRUE(ReadVertexData(vd, b.data(), false));
    EXPECT_EQ(nullptr, vd.GetReadError());
    EXPECT_EQ(20, vd.GetStream(0).stride);
    EXPECT_EQ(12, vd.GetChannel(kShaderChannelTexCoord0).offset);
}

TEST(VertexData, DamagedStoredLayoutsAreRefused)
{
    // Stored records: one stream of three channels whose format, dimension or byte count is damaged.
    const struct
    {
        const char* what;
        uint8_t format;
        uint8_t dimension;
        int32_t byteCountDelta;
    } cases[] = {
        {"format above 3", 4, 3, 0},
        {"a channel of no size", 0, 0, 0},
        {"dimensions whose bytes wrap the 8-bit stride", 0, 64, 0},
        {"byte count short of the layout", 0, 3, -4},
        {"byte count beyond the layout", 0, 3, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t count = 2;
        const uint32_t stride = 12 + uint32_t(c.dimension) * 4 + 4;
        Bytes b;
        b.U32(0x23).U32(count);
        b.U32(6);
        b.U8(0).U8(0).U8(0).U8(3);                       // position
        b.U8(0).U8(12).U8(c.format).U8(c.dimension);     // normal
        for (int k = 0; k < 3; ++k)
            b.U32(0);
        b.U8(0).U8(uint8_t(12 + c.dimension * 4)).U8(0).U8(1);  // tangent
        b.U32(4);
        b.U32(0x23).U32(0).U8(uint8_t(stride)).U8(0).U16(0);
        for (int s = 0; s < 3; ++s)
            b.U32(0).U32(0).U32(0);
        const uint32_t bytes = uint32_t(int32_t(count * stride) + c.byteCountDelta);
        b.U32(bytes);
        for (uint32_t i = 0; i < bytes; ++i)
            b.U8(1);
        b.Align();
        VertexData vd;
        EXPECT_TRUE(ReadVertexData(vd, b.data(), false)) << "the stored bytes are skipped whole";
        EXPECT_NE(nullptr, vd.GetReadError());
        EXPECT_EQ(0u, vd.GetVertexCount());
        EXPECT_EQ(0u, vd.GetChannelMask());
        EXPECT_EQ(nullptr, vd.GetDataPtr());
    }
}

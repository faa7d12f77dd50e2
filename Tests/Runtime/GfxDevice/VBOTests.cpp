#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
TEST(ShaderChannels, NamesMatchWithoutRegardToCase)
{
    const struct { const char* name; int channel; } cases[] = {
        {"VERTEX", 0}, {"normal", 1}, {"Color", 2}, {"TEXCOORD", 3}, {"texcoord1", 4}, {"TanGent", 5},
        {"TEXCOORD2", -1}, {"", -1}, {"VERTEX ", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.channel, GetShaderChannelFromName(c.name)) << c.name;
}

TEST(ShaderChannels, DefaultLayout)
{
    const struct { int channel; int bytes; int format; int dimension; } cases[] = {
        {0, 12, 0, 3}, {1, 12, 0, 3}, {2, 4, 2, 1}, {3, 8, 0, 2}, {4, 8, 0, 2}, {5, 16, 0, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bytes, VBO::GetDefaultChannelByteSize(c.channel));
        EXPECT_EQ(c.format, VBO::GetDefaultChannelFormat(c.channel));
        EXPECT_EQ(c.dimension, VBO::GetDefaultChannelDimension(c.channel));
    }
    EXPECT_EQ(60, GetVertexSize(0x3F));
    EXPECT_EQ(12 + 4 + 16, GetVertexSize(kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTangent));
    EXPECT_EQ(0, GetVertexSize(0));
    const int formatSizes[] = {4, 2, 4, 1};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(formatSizes[f], GetChannelFormatSize(uint8_t(f)));
}

TEST(ChannelAssigns, DirectWiringFollowsTheNaturalPairs)
{
    ChannelAssigns a;
    EXPECT_TRUE(a.IsDirectlyWired());
    a.Bind(kShaderChannelVertex, kVertexCompVertex);
    a.Bind(kShaderChannelNormal, kVertexCompNormal);
    EXPECT_TRUE(a.IsDirectlyWired());
    EXPECT_EQ((1u << 1) | (1u << 3), a.GetTargetMap());
    EXPECT_EQ(3u, a.GetSourceMap());
    a.Bind(kShaderChannelTangent, kVertexCompAttrib0);
    EXPECT_FALSE(a.IsDirectlyWired());
    a.Unbind(kVertexCompAttrib0);
    EXPECT_TRUE(a.IsDirectlyWired());
    EXPECT_EQ(kShaderChannelNone, a.GetSourceForTarget(kVertexCompAttrib0));
    EXPECT_EQ(0x23u, a.GetSourceMap()); // unbinding keeps the source bit

    ChannelAssigns natural;
    const VertexComponent targets[] = {kVertexCompVertex, kVertexCompNormal, kVertexCompColor, VertexComponent(5), VertexComponent(6), VertexComponent(7)};
    for (int c = 0; c < kShaderChannelCount; ++c)
        natural.Bind(ShaderChannel(c), targets[c]);
    EXPECT_TRUE(natural.IsDirectlyWired());
    ChannelAssigns crossed;
    crossed.Bind(kShaderChannelTexCoord1, VertexComponent(5));
    EXPECT_FALSE(crossed.IsDirectlyWired());
}

TEST(ChannelAssigns, EqualityIgnoresBindingOrderAndMergeBindsEveryPair)
{
    ChannelAssigns a, b;
    a.Bind(kShaderChannelVertex, kVertexCompVertex);
    a.Bind(kShaderChannelColor, kVertexCompColor);
    b.Bind(kShaderChannelColor, kVertexCompColor);
    b.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_TRUE(a == b);
    b.Bind(kShaderChannelTexCoord0, VertexComponent(5));
    EXPECT_FALSE(a == b);

    ChannelAssigns merged = a;
    ChannelAssigns extra;
    extra.Bind(kShaderChannelTangent, VertexComponent(14));
    merged.MergeWith(extra);
    EXPECT_EQ(kShaderChannelTangent, merged.GetSourceForTarget(VertexComponent(14)));
    EXPECT_EQ(kShaderChannelVertex, merged.GetSourceForTarget(kVertexCompVertex));
    EXPECT_FALSE(merged.IsDirectlyWired());
}

TEST(VertexLayout, QuadsBecomeTwoTrianglesWithinTheDestination)
{
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint16_t out[12] = {};
    EXPECT_EQ(1, FillIndexBufferForQuads(out, 20, quads, 2));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0}), std::vector<uint16_t>(out, out + 7));
    EXPECT_EQ(2, FillIndexBufferForQuads(out, 24, quads, 2));
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 4, 6, 7}), std::vector<uint16_t>(out + 6, out + 12));
    EXPECT_EQ(0, FillIndexBufferForQuads(out, 24, quads, -3));
}

// Two used streams, 100 vertices, strides 12 and 8, stream 1 stored after a gap in the source.
struct TwoStreams
{
    std::vector<uint8_t> memory;
    VertexBufferData data;
    TwoStreams()
    {
        memory.resize(1200 + 64 + 800);
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = uint8_t(i * 7);
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {1, 0, kChannelFormatFloat, 2};
        data.streams[0] = {kShaderChannelMaskVertex, 0, 0, 12, 0};
        data.streams[1] = {kShaderChannelMaskTexCoord0, 1264, 0, 8, 0};
        data.buffer = memory.data();
        data.bufferSize = uint32_t(memory.size());
        data.vertexCount = 100;
    }
};

TEST(BufferedVBO, KeptStreamsArePackedAt16ByteOffsets)
{
    RecordingGfxDevice device;
    RecordingVBO vbo(device);
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.SetVertexStreamMode(1, VBO::kStreamModeWritePersist);
    TwoStreams s;
    vbo.BufferAccessibleVertexData(s.data);
    EXPECT_EQ(0u, vbo.GetBufferedStream(0).offset);
    EXPECT_EQ(1200u, vbo.GetBufferedStream(1).offset);
    EXPECT_EQ(2016, vbo.GetRuntimeMemorySize());
    EXPECT_EQ(2000u, vbo.GetVertexDataSize());
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamBuffer(1), s.memory.data() + 1264, 800));
    EXPECT_EQ(0, std::memcmp(vbo.GetStreamBuffer(0), s.memory.data(), 1200));

    uint32_t stride = 0;
    EXPECT_EQ(vbo.GetStreamBuffer(1), vbo.GetChannelDataAndStride(kShaderChannelTexCoord0, stride));
    EXPECT_EQ(8u, stride);
    EXPECT_EQ(nullptr, vbo.GetChannelDataAndStride(kShaderChannelNormal, stride));
    EXPECT_EQ(0u, stride);

    VertexStreamData mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(vbo.GetStreamBuffer(1), mapped.buffer);
    EXPECT_EQ(uint32_t(kShaderChannelMaskTexCoord0), mapped.channelMask);
    EXPECT_EQ(8u, mapped.stride);
    EXPECT_EQ(100u, mapped.vertexCount);
    EXPECT_TRUE(vbo.IsAnyStreamMapped());
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsAnyStreamMapped());
}

TEST(BufferedVBO, OnlyAccessibleStreamsAreKeptAndMappable)
{
    RecordingGfxDevice device;
    RecordingVBO vbo(device);
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    TwoStreams s;
    vbo.BufferAccessibleVertexData(s.data);
    EXPECT_EQ(0u, vbo.GetBufferedStream(0).channelMask);
    EXPECT_EQ(0u, vbo.GetBufferedStream(1).offset);
    EXPECT_EQ(800 + 16, vbo.GetRuntimeMemorySize());
    VertexStreamData mapped;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)); // no CPU access
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));

    vbo.UnloadSourceVertices();
    EXPECT_EQ(0, vbo.GetRuntimeMemorySize());
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)); // no copy any more
}

TEST(BufferedVBO, AStreamDescribedOutsideItsMemoryIsNotRead)
{
    RecordingGfxDevice device;
    RecordingVBO vbo(device);
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    TwoStreams s;
    s.data.bufferSize = 1300; // stream 1 claims bytes 1264..2064
    vbo.BufferAccessibleVertexData(s.data);
    const uint8_t* copy = vbo.GetStreamBuffer(1);
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(0, copy[i]);
}

TEST(VBO, StreamModesAndLayoutHelpers)
{
    RecordingGfxDevice device;
    RecordingVBO vbo(device);
    TwoStreams s;
    vbo.UpdateVertexData(s.data);
    EXPECT_TRUE(vbo.HasStreamWithMode(VBO::kStreamModeNoAccess));
    EXPECT_FALSE(vbo.HasStreamWithMode(VBO::kStreamModeDynamic));
    vbo.SetVertexStreamMode(3, VBO::kStreamModeDynamic); // unused stream does not count
    EXPECT_FALSE(vbo.HasStreamWithMode(VBO::kStreamModeDynamic));

    EXPECT_EQ(800u, CalculateVertexStreamSize(s.data, 1));
    void* pointers[kShaderChannelCount];
    GetVertexStreamPointers(s.data, pointers, s.memory.data());
    EXPECT_EQ(s.memory.data(), pointers[kShaderChannelVertex]);
    EXPECT_EQ(s.memory.data() + 1264, pointers[kShaderChannelTexCoord0]);
    EXPECT_EQ(nullptr, pointers[kShaderChannelNormal]);
    size_t offsets[kShaderChannelCount];
    GetVertexStreamOffsets(s.data, offsets, 100);
    EXPECT_EQ(1364u, offsets[kShaderChannelTexCoord0]);
    EXPECT_EQ(0u, offsets[kShaderChannelColor]);
    std::vector<uint8_t> stream(800);
    CopyVertexStream(s.data, stream.data(), 1);
    EXPECT_EQ(0, std::memcmp(stream.data(), s.memory.data() + 1264, 800));
}
} // namespace

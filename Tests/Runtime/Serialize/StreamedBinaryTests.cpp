// Byte layouts of the streamed reader and writer, checked against byte tables built here by hand, in
// both byte orders; round trips; block boundaries; damaged and hostile streams.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
    // Expected bytes, written without the serialization code: each value in the chosen byte order.
    struct Bytes
    {
        bool big;
        std::vector<uint8_t> out;
        Bytes& U8(uint8_t v) { out.push_back(v); return *this; }
        Bytes& U16(uint16_t v) { return Raw(v, 2); }
        Bytes& U32(uint32_t v) { return Raw(v, 4); }
        Bytes& F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); return U32(u); }
        Bytes& Str(const char* s) { for (; *s; ++s) out.push_back(uint8_t(*s)); return *this; }
        Bytes& Pad() { while (out.size() % 4) out.push_back(0); return *this; }
        Bytes& Raw(uint64_t v, int n)
        {
            for (int i = 0; i < n; ++i)
                out.push_back(uint8_t(v >> (8 * (big ? n - 1 - i : i))));
            return *this;
        }
    };

    struct Sample
    {
        int32_t number = 0;
        uint8_t small = 0;
        float real = 0;
        bool truth = false;
        std::string text;
        std::vector<int16_t> shorts;
        std::vector<Vector3f> points;
        PPtr<Object> reference;
        Matrix4x4f matrix;
        ColorRGBA32 color;
        std::map<int32_t, std::string> names;

        DECLARE_SERIALIZE(Sample)
    };

    template<class TransferFunction>
    void Sample::Transfer(TransferFunction& transfer)
    {
        TRANSFER(number);
        TRANSFER(small);
        transfer.Align();
        TRANSFER(real);
        TRANSFER(truth);
        transfer.Align();
        TRANSFER(text);
        TRANSFER(shorts);
        transfer.Align();
        TRANSFER(points);
        TRANSFER(reference);
        TRANSFER(matrix);
        TRANSFER(color);
        TRANSFER(names);
    }

    Sample MakeSample()
    {
        Sample s;
        s.number = 0x01020304;
        s.small = 0xAB;
        s.real = 1.5f;
        s.truth = true;
        s.text = "hello";
        s.shorts = { 1, -2, 3 };
        s.points = { Vector3f(1, 2, 3) };
        s.reference = PPtr<Object>(42);
        float data[16];
        for (int i = 0; i < 16; ++i)
            data[i] = float(i);
        s.matrix = Matrix4x4f(data);
        s.color = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
        s.names = { { 7, "b" }, { 3, "" } };
        return s;
    }

    std::vector<uint8_t> ExpectedSampleBytes(bool big)
    {
        Bytes b{ big, {} };
        b.U32(0x01020304).U8(0xAB).Pad();
        b.F32(1.5f).U8(1).Pad();
        b.U32(5).Str("hello").Pad();
        b.U32(3).U16(1).U16(uint16_t(-2)).U16(3).Pad();
        b.U32(1).F32(1).F32(2).F32(3);
        b.U32(42).U32(0);
        // Row by row: element (r, c) of a column-major matrix is data[r + 4c].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                b.F32(float(r + 4 * c));
        // One word whose bytes are r, g, b, a in either byte order.
        b.U8(0x11).U8(0x22).U8(0x33).U8(0x44);
        // Map in key order; each string padded.
        b.U32(2).U32(3).U32(0).U32(7).U32(1).Str("b").Pad();
        return b.out;
    }

    void ExpectSampleEqual(const Sample& a, const Sample& b)
    {
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.small, b.small);
        EXPECT_EQ(a.real, b.real);
        EXPECT_EQ(a.truth, b.truth);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.shorts, b.shorts);
        ASSERT_EQ(a.points.size(), b.points.size());
        EXPECT_EQ(a.points[0].x, b.points[0].x);
        EXPECT_EQ(a.points[0].z, b.points[0].z);
        EXPECT_EQ(a.reference.GetInstanceID(), b.reference.GetInstanceID());
        EXPECT_EQ(0, std::memcmp(a.matrix.GetPtr(), b.matrix.GetPtr(), 64));
        EXPECT_TRUE(a.color == b.color);
        EXPECT_EQ(a.names, b.names);
    }
}

TEST(StreamedBinary, LayoutMatchesHandMadeBytesInBothByteOrders)
{
    Sample sample = MakeSample();
    EXPECT_EQ(ExpectedSampleBytes(false), WriteValue<false>(sample));
    EXPECT_EQ(ExpectedSampleBytes(true), WriteValue<true>(sample));
}

TEST(StreamedBinary, ReadsHandMadeBytesInBothByteOrders)
{
    const Sample expected = MakeSample();
    for (bool big : { false, true })
    {
        std::vector<uint8_t> bytes = ExpectedSampleBytes(big);
        Sample read;
        read.names = { { 99, "stale" } };
        size_t end = big ? ReadValue<true>(read, bytes) : ReadValue<false>(read, bytes);
        EXPECT_EQ(bytes.size(), end) << "big endian " << big;
        ExpectSampleEqual(expected, read);
    }
}

TEST(StreamedBinary, SmallCasesOfTheConventions)
{
    // Empty string: 4-byte zero length, no padding. One character: 4 + 1 + 3.
    std::string empty, one = "x";
    EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0, 0 }), WriteValue<false>(empty));
    EXPECT_EQ((std::vector<uint8_t>{ 1, 0, 0, 0, 'x', 0, 0, 0 }), WriteValue<false>(one));
    std::vector<float> none;
    EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0, 0 }), WriteValue<false>(none));
    // A reference to no object without the file flag is (0, 0) and reads back as 0.
    PPtr<Object> null;
    std::vector<uint8_t> bytes = WriteValue<false>(null);
    EXPECT_EQ(std::vector<uint8_t>(8, 0), bytes);
    PPtr<Object> back(77);
    ReadValue<false>(back, bytes);
    EXPECT_EQ(0, back.GetInstanceID());
}

namespace
{
    struct Flag
    {
        bool m_Flag = false;
        DECLARE_SERIALIZE(Flag)
    };
    template<class TransferFunction>
    void Flag::Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
    }
}

TEST(StreamedBinary, StoredBoolByteOfTwoReadsAsTrue)
{
    for (bool swap : { false, true })
    {
        Flag value;
        const std::vector<uint8_t> bytes = { 2 };
        EXPECT_EQ(1u, swap ? ReadValue<true>(value, bytes) : ReadValue<false>(value, bytes));
        // The bool holds the pattern of true: any other byte would be undefined to read.
        unsigned char pattern;
        std::memcpy(&pattern, &value.m_Flag, 1);
        EXPECT_EQ(1, pattern) << swap;
    }
}

TEST(StreamedBinary, CoreValueTypesRoundTripAndKeepTheirLayout)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Bytes expected{ true, {} };
    expected.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    EXPECT_EQ(expected.out, WriteValue<true>(box));
    AABB read;
    EXPECT_EQ(24u, ReadValue<true>(read, expected.out));
    EXPECT_EQ(6.0f, read.GetExtent().z);

    Rectf rect(1, 2, 3, 4);
    Bytes rectBytes{ false, {} };
    rectBytes.F32(1).F32(2).F32(3).F32(4);
    EXPECT_EQ(rectBytes.out, WriteValue<false>(rect));
}

TEST(StreamedBinary, MapWithRepeatedKeyKeepsTheFirstValue)
{
    Bytes b{ false, {} };
    b.U32(2).U32(5).U32(1).Str("a").Pad().U32(5).U32(1).Str("z").Pad();
    std::map<int32_t, std::string> map;
    ReadValue<false>(map, b.out);
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ("a", map[5]);
}

TEST(CachedReader, ValueAcrossBlockBoundaryIsAssembled)
{
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 0, bytes.size());
    reader.SetPosition(254);
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected;
    std::memcpy(&expected, &bytes[254], 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(258u, reader.GetPosition());
    // A bulk read that spans whole blocks goes past the cache and lands at the right place.
    std::vector<uint8_t> bulk(560);
    reader.SetPosition(3);
    reader.Read(bulk.data(), bulk.size());
    EXPECT_TRUE(std::equal(bulk.begin(), bulk.end(), bytes.begin() + 3));
    EXPECT_EQ(563u, reader.End());
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(CachedReader, AlignmentCountsFromTheStartOfTheRange)
{
    // An object need not start on a 4-byte boundary of its source (a file inside a bundle may start at
    // any offset); its fields align within the object.
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 5, 500);
    uint8_t first = 0;
    reader.Read(first);
    reader.Align4Read();
    EXPECT_EQ(9u, reader.GetPosition());
    reader.Align4Read();
    EXPECT_EQ(9u, reader.GetPosition());
    // Padding that reaches into the next block.
    reader.SetPosition(255);
    reader.Align4Read();
    EXPECT_EQ(257u, reader.GetPosition());
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected;
    std::memcpy(&expected, &bytes[257], 4);
    EXPECT_EQ(expected, value);
    reader.End();
}

TEST(CachedReader, ReadingPastTheRangeLogsOnceAndYieldsZeros)
{
    LogCapture log;
    std::vector<uint8_t> bytes(16, 0xFF);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 4, 8);
    uint32_t a = 0, b = 0, c = 1, d = 1;
    reader.Read(a);
    reader.Read(b);
    EXPECT_EQ(0xFFFFFFFFu, b);
    EXPECT_FALSE(reader.IsOutOfBounds());
    reader.Read(c);
    reader.Read(d);
    EXPECT_EQ(0u, c);
    EXPECT_EQ(0u, d);
    EXPECT_TRUE(reader.IsOutOfBounds());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("The file 'MemoryStream' is corrupted! Remove it and launch nerin again!\n[Position out of bounds! 16 > 12]"));
}

TEST(CachedWriter, AlignAndGrowthAcrossBlocks)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.InitWrite(cacher);
    uint8_t five[5] = { 1, 2, 3, 4, 5 };
    writer.Write(five, 5);
    writer.Align4Write();
    EXPECT_EQ(8u, writer.GetPosition());
    std::vector<uint8_t> big(1000, 0x5A);
    writer.Write(big.data(), big.size());
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(1008u, bytes.size());
    EXPECT_EQ(0, bytes[5]);
    EXPECT_EQ(0, bytes[7]);
    EXPECT_EQ(0x5A, bytes[1007]);
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(StreamedBinary, TypelessDataOfLengthZeroNeitherReadsNorAligns)
{
    std::vector<uint8_t> bytes = { 7, 0, 0, 0, 0, 9, 9, 9 };
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    uint8_t skip = 0;
    reader.Transfer(skip, "b");
    int32_t length = -1;
    reader.TransferTypeless(&length, "t");
    EXPECT_EQ(0, length);
    reader.TransferTypelessData(0, nullptr);
    EXPECT_EQ(5u, cache.GetPosition());
    cache.End();
}

// Damaged data: counts and lengths that do not fit the bytes left, and every truncation of a valid
// stream, give an error and never a crash, a huge allocation or a hang.
TEST(StreamedBinary, HostileCountsAreReportedAndLeaveContainersEmpty)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        { "array count far beyond the data", { 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4 } },
        { "negative count", { 0xFE, 0xFF, 0xFF, 0xFF } },
        { "count one more than fits", { 3, 0, 0, 0, 1, 0, 2, 0 } },
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::vector<int16_t> shorts = { 5 };
        EXPECT_EQ(SIZE_MAX, ReadValue<false>(shorts, c.bytes)) << c.what;
        EXPECT_TRUE(shorts.empty()) << c.what;
        EXPECT_EQ(1u, log.Count("corrupted")) << c.what;

        std::string text = "keep";
        ReadValue<true>(text, c.bytes);
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

TEST(StreamedBinary, EveryTruncationOfAValidStreamFailsCleanly)
{
    Sample sample = MakeSample();
    std::vector<uint8_t> bytes = WriteValue<false>(sample);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        LogCapture log;
        std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + length);
        Sample read;
        EXPECT_EQ(SIZE_MAX, ReadValue<false>(read, truncated)) << length;
        EXPECT_EQ(1u, log.Count("corrupted")) << length;
    }
}

TEST(StreamedBinary, ResourceImageArrayTakesEightBytesAndChecksTheImageRange)
{
    ResourceImage image("unused.resS", true);
    const uint8_t imageBytes[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    image.SetData(imageBytes, 16);
    ResourceImageGroup group;
    group.resourceImages[kResourceImageGroupStreamed] = &image;

    struct Case { uint32_t count, offset; bool expectData; };
    const Case cases[] = { { 4, 8, true }, { 4, 13, false }, { 0x40000001, 0, false } };
    for (const Case& c : cases)
    {
        LogCapture log;
        Bytes b{ false, {} };
        b.U32(c.count).U32(c.offset).U32(0xDEADBEEF);
        MemoryCacheReader cacher(b.out.data(), b.out.size());
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, b.out.size());
        cache.InitResourceImages(group);
        cache.SetActiveResourceImage(kResourceImageGroupStreamed);
        dynamic_array<uint8_t> data;
        reader.TransferSTLStyleArray(data);
        EXPECT_EQ(8u, cache.GetPosition());
        EXPECT_EQ(nullptr, cache.GetActiveResourceImage());
        if (c.expectData)
        {
            ASSERT_EQ(4u, data.size());
            EXPECT_EQ(8, data[0]);
            EXPECT_FALSE(data.owns_data());
        }
        else
        {
            EXPECT_TRUE(data.empty());
            EXPECT_EQ(1u, log.Count("Resource image for 'MemoryStream' couldn't be loaded!"));
        }
        cache.End();
    }
}

TEST(ResourceImage, AnImageThatCannotBeReadCompletelyHoldsNoData)
{
    // A missing file; a folder; a file whose stated length (a page) is longer than what it yields, so
    // that the image is allocated and then read only in part.
    const char* partial = "/sys/devices/system/cpu/online";
    if (!std::filesystem::exists(partial))
        GTEST_SKIP() << partial << " is not there to stand for a file shorter than it says";
    for (const char* path : { "/nonexistent/file.resS", "/", partial })
    {
        LogCapture log;
        ResourceImage image(path, false);
        EXPECT_FALSE(image.IsLoaded()) << path;
        EXPECT_EQ(0u, image.GetSize()) << path;
        EXPECT_EQ(nullptr, image.GetData()) << path;
        EXPECT_EQ(1u, log.Count("Resource image couldn't be loaded completely")) << path;
    }
}

TEST(StreamedBinary, StreamingInfoComesFromTheActiveImage)
{
    ResourceImage image("clip.resS", true);
    ResourceImageGroup group;
    group.resourceImages[kResourceImageGroupStreamed] = &image;
    const std::vector<uint8_t> bytes = { 0x10, 0, 0, 0, 0x20, 0, 0, 0 };
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    cache.InitResourceImages(group);
    StreamingInfo info;
    EXPECT_FALSE(reader.ReadStreamingInfo(&info));
    cache.SetActiveResourceImage(kResourceImageGroupStreamed);
    ASSERT_TRUE(reader.ReadStreamingInfo(&info));
    EXPECT_EQ(0x10u, info.size);
    EXPECT_EQ(0x20u, info.offset);
    EXPECT_EQ("clip.resS", info.path);
    EXPECT_EQ(8u, cache.End());
}

TEST(StreamedBinary, MutatedStreamsNeverCrash)
{
    Sample sample = MakeSample();
    const std::vector<uint8_t> bytes = WriteValue<false>(sample);
    uint32_t seed = 777;
    auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> damaged = bytes;
        for (int k = 0; k < 2; ++k)
            damaged[next() % damaged.size()] = uint8_t(next());
        LogCapture log;
        Sample read;
        size_t end = (round & 1) ? ReadValue<true>(read, damaged) : ReadValue<false>(read, damaged);
        EXPECT_LE(log.Count("corrupted"), 1u);
        EXPECT_TRUE(end == SIZE_MAX || end <= damaged.size());
    }
}

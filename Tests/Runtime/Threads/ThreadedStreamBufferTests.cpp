#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
struct PlacementCase
{
    uint32_t size;
    uint32_t alignment;
    uint32_t offset;  // where both sides must place the item
    uint32_t lap;     // the writer's and reader's wrap count after it
};

// A 64-byte ring, each item written, published, read and released in turn.
// An item that wraps needs room before the reader's released position, so wrapping items stay at most
// the bytes before the wrap.
const PlacementCase kPlacementTable[] = {
    {4, 4, 0, 0},
    {8, 8, 8, 0},    // 4 rounds up to 8
    {40, 4, 16, 0},  // ends at 56
    {8, 8, 56, 0},   // ends exactly at the ring's end: stays
    {4, 4, 0, 1},    // nothing fits behind 64: next lap
    {13, 1, 4, 1},
    {4, 4, 20, 1},   // 17 rounds up to 20
    {24, 8, 24, 1},  // ends at 48
    {20, 4, 0, 2},   // 48 + 20 passes the end
    {4, 4, 20, 2},
    {9, 1, 24, 2},
    {31, 1, 33, 2},  // ends exactly at 64
    {1, 1, 0, 3},
    {16, 16, 16, 3},
    {32, 4, 32, 3},  // ends exactly at 64
    {2, 2, 0, 4},
    {53, 1, 2, 4},   // ends at 55
    {10, 1, 0, 5},   // 65 would pass the end by one byte
    {32, 4, 12, 5},
    {24, 8, 0, 6},   // 48 + 24 passes the end
};
} // namespace

TEST(ThreadedStreamBuffer, WriterAndReaderPlaceItemsByTheSameRule)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    uint8_t* base = stream.GetBuffer();
    for (size_t i = 0; i < sizeof(kPlacementTable) / sizeof(kPlacementTable[0]); ++i)
    {
        const PlacementCase& c = kPlacementTable[i];
        uint8_t* w = static_cast<uint8_t*>(stream.GetWriteDataPointer(c.size, c.alignment));
        std::memset(w, int(i + 1), c.size);
        stream.WriteSubmitData();
        EXPECT_EQ(uint32_t(w - base), c.offset) << "writer, item " << i;
        EXPECT_EQ(stream.GetWriterState().bufferCount, c.lap) << "writer, item " << i;

        const uint8_t* r = static_cast<const uint8_t*>(stream.GetReadDataPointer(c.size, c.alignment));
        EXPECT_EQ(uint32_t(r - base), c.offset) << "reader, item " << i;
        EXPECT_EQ(stream.GetReaderState().bufferCount, c.lap) << "reader, item " << i;
        EXPECT_EQ(r[0], uint8_t(i + 1));
        EXPECT_EQ(r[c.size - 1], uint8_t(i + 1));
        stream.ReadReleaseData();
    }
    EXPECT_FALSE(stream.HasDataToRead());
}

TEST(ThreadedStreamBuffer, WriterOneLapAheadWaitsForTheReadersRelease)
{
    // 16 bytes: a 12-byte item at position 8 moves to 0 of the next lap and needs 12 released bytes.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 16);
    stream.WriteValueType<uint64_t>(7);
    stream.WriteSubmitData();
    std::atomic<bool> released{false};
    std::thread reader([&] {
        EXPECT_EQ(stream.ReadValueType<uint64_t>(), 7u);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        stream.ReadReleaseData();
        const uint8_t* item = static_cast<const uint8_t*>(stream.GetReadDataPointer(12, 4));
        EXPECT_EQ(item, stream.GetBuffer());
        EXPECT_EQ(item[11], 0xAB);
        stream.ReadReleaseData();
    });
    uint8_t* item = static_cast<uint8_t*>(stream.GetWriteDataPointer(12, 4));
    EXPECT_TRUE(released.load()) << "the writer went on before the reader released";
    EXPECT_EQ(item, stream.GetBuffer());
    std::memset(item, 0xAB, 12);
    stream.WriteSubmitData();
    reader.join();
    EXPECT_GT(stream.GetWriteWaitTime(), 0.0);
}

TEST(ThreadedStreamBuffer, WriterOneLapAheadMayWriteUpToTheReleasedPosition)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 16);
    stream.GetWriteDataPointer(12, 4);
    stream.WriteSubmitData();
    stream.GetReadDataPointer(12, 4);
    stream.ReadReleaseData();
    EXPECT_EQ(stream.GetWriteDataPointer(8, 4), stream.GetBuffer()) << "12 + 8 passes the end";
    EXPECT_EQ(stream.GetWriterState().bufferCount, 1u);
    EXPECT_EQ(stream.GetWriterState().bufferEnd, 12u);
    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), stream.GetBuffer() + 8) << "ends exactly at the released position";
}

// A 128-byte ring. The reader has released lap 0 up to 96 and read nothing beyond. The writer fills the
// rest of lap 0, all of lap 1 up to 96, then meets an item that wraps once more: it can place nothing in
// lap 2 and sleeps, having published everything before that item. The reader, two laps behind the
// writer's published count, must still read the rest of lap 0 and all of lap 1.
TEST(ThreadedStreamBuffer, ReaderTwoLapsBehindThePublishedCountStillReadsItsLap)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 128);
    auto put = [&](uint32_t seq) { std::memcpy(stream.GetWriteDataPointer(16, 4), &seq, 4); };
    auto get = [&] {
        stream.MarkReadSafePoint();
        uint32_t seq;
        std::memcpy(&seq, stream.GetReadDataPointer(16, 4), 4);
        return seq;
    };
    for (uint32_t i = 0; i < 6; ++i)
        put(i);
    stream.WriteSubmitData();
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(get(), i);
    stream.ReadReleaseData();
    ASSERT_EQ(stream.GetReaderState().publishedPos.load(), 96u);

    // 16-byte items to the end of lap 0 and up to 96 in lap 1; then 48 bytes at 96 wrap into lap 2.
    std::thread writer([&] {
        for (uint32_t i = 6; i < 14; ++i)
            put(i);
        uint8_t* last = static_cast<uint8_t*>(stream.GetWriteDataPointer(48, 4));
        EXPECT_EQ(last, stream.GetBuffer()) << "the 48-byte item starts lap 2";
        EXPECT_EQ(stream.GetWriterState().bufferCount, 2u);
        std::memset(last, 0x3C, 48);
        stream.WriteSubmitData();
    });
    for (uint32_t i = 6; i < 14; ++i)
        EXPECT_EQ(get(), i);
    const uint8_t* last = static_cast<const uint8_t*>(stream.GetReadDataPointer(48, 4));
    EXPECT_EQ(last[47], 0x3C);
    stream.ReadReleaseData();
    writer.join();
    EXPECT_EQ(stream.GetReaderState().bufferCount, 2u);
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsByTheStepOrTheItem)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    EXPECT_EQ(stream.GetBufferSize(), 0u);
    stream.WriteValueType<uint32_t>(0x11223344);
    EXPECT_EQ(stream.GetBufferSize(), 8192u);
    EXPECT_EQ(stream.GetCurrentSize(), 4u);
    std::vector<uint8_t> big(10000, 0x5A);
    stream.WriteData(big.data(), uint32_t(big.size()), 4);
    EXPECT_EQ(stream.GetBufferSize(), 8192u + 10000u);
    EXPECT_EQ(stream.GetCurrentSize(), 10004u);
    uint32_t first;
    std::memcpy(&first, stream.GetBuffer(), 4);
    EXPECT_EQ(first, 0x11223344u) << "growing keeps the contents";
    EXPECT_EQ(stream.GetBuffer()[10003], 0x5A);

    stream.ResetGrowable();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetBufferSize(), 18192u) << "a reset keeps the memory";
}

TEST(ThreadedStreamBuffer, StreamedBlocksHaveSizeWordChunksAndMarkers)
{
    struct Case
    {
        uint32_t size;
        uint32_t totalBytes;             // what the block occupies
        std::vector<uint32_t> markers;   // offsets of the 1234 markers
    };
    const Case cases[] = {
        {0, 4, {}},
        {4096, 4 + 4096 + 4, {4100}},
        {4097, 4 + 4096 + 4 + 4 + 4, {4100, 4108}},
        {10, 4 + 12 + 4, {16}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            data[i] = uint8_t(i * 7 + 1);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
        stream.WriteStreamingData(data.data(), c.size, 4, 4096);
        ASSERT_EQ(stream.GetCurrentSize(), c.totalBytes) << c.size;
        const uint8_t* bytes = stream.GetBuffer();
        const uint8_t sizeWord[4] = {uint8_t(c.size), uint8_t(c.size >> 8), uint8_t(c.size >> 16), uint8_t(c.size >> 24)};
        EXPECT_EQ(std::memcmp(bytes, sizeWord, 4), 0) << c.size;
        const uint8_t marker[4] = {0xD2, 0x04, 0x00, 0x00};
        for (uint32_t m : c.markers)
            EXPECT_EQ(std::memcmp(bytes + m, marker, 4), 0) << c.size << " marker at " << m;
        if (c.size > 0)
        {
            EXPECT_EQ(bytes[4], data[0]);
        }
        if (c.size > 4096)
        {
            EXPECT_EQ(bytes[4104], data[4096]) << "the second chunk follows the first marker";
        }

        ThreadedStreamBuffer view;
        view.CreateReadOnly(bytes, stream.GetCurrentSize());
        std::vector<uint8_t> back(c.size, 0);
        view.ReadStreamingData(back.data(), c.size, 4, 4096);
        EXPECT_EQ(back, data) << c.size;
        EXPECT_EQ(view.GetReaderState().bufferPos, c.totalBytes);

        ThreadedStreamBuffer skip;
        skip.CreateReadOnly(bytes, stream.GetCurrentSize());
        skip.ReadStreamingData(nullptr, c.size, 4, 4096);
        EXPECT_EQ(skip.GetReaderState().bufferPos, c.totalBytes) << "a null destination consumes the block";
        skip.Destroy();  // a read-only view never frees the caller's memory
    }
}

TEST(ThreadedStreamBuffer, ProducedChunksCarryTheirCountAndContinuation)
{
    struct Source
    {
        std::vector<uint8_t> bytes;
        size_t sent = 0;
    } source;
    for (int i = 0; i < 300; ++i)
        source.bytes.push_back(uint8_t(i));
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    stream.WriteStreamingData(
        [](void* dest, uint32_t maxSize, uint32_t& written, void* userData) {
            Source& s = *static_cast<Source*>(userData);
            written = uint32_t(std::min<size_t>(maxSize, s.bytes.size() - s.sent));
            std::memcpy(dest, s.bytes.data() + s.sent, written);
            s.sent += written;
            return s.sent < s.bytes.size();
        },
        &source, 4, 128);
    // Three chunks of 4 + 128 bytes, marker and continuation byte (padded to 4 before the next area).
    const uint8_t* b = stream.GetBuffer();
    EXPECT_EQ(b[0], 128);
    EXPECT_EQ(b[132], 0xD2);
    EXPECT_EQ(b[136], 1);
    EXPECT_EQ(b[140], 128);
    EXPECT_EQ(b[280 + 0], 44);  // the last chunk holds 300 - 256 bytes
    EXPECT_EQ(b[280 + 136], 0);

    ThreadedStreamBuffer view;
    view.CreateReadOnly(b, stream.GetCurrentSize());
    std::vector<uint8_t> back;
    uint32_t total = view.ReadStreamingData(
        [](const void* src, uint32_t size, void* userData) {
            auto& out = *static_cast<std::vector<uint8_t>*>(userData);
            out.insert(out.end(), static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + size);
        },
        &back, 4, 128);
    EXPECT_EQ(total, 300u);
    EXPECT_EQ(back, source.bytes);
}

TEST(ThreadedStreamBuffer, StreamLargerThanTheRingPassesBetweenThreads)
{
    const uint32_t kSize = 20 * 1024 * 1024;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8 * 1024 * 1024);
    std::vector<uint8_t> data(kSize);
    for (uint32_t i = 0; i < kSize; ++i)
        data[i] = uint8_t((i * 2654435761u) >> 24);
    std::vector<uint8_t> back(kSize, 0);
    std::thread reader([&] {
        stream.ReadStreamingData(back.data(), kSize, 4, 4096);
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xC0FFEEu);
        stream.ReadReleaseData();
    });
    stream.WriteStreamingData(data.data(), kSize, 4, 4096);
    stream.WriteValueType<uint32_t>(0xC0FFEE);
    stream.WriteSubmitData();
    reader.join();
    EXPECT_TRUE(back == data);
    EXPECT_GE(stream.GetWriterState().bufferCount, 2u);
}

namespace
{
struct StressItem
{
    uint32_t size;
    uint32_t alignment;
    bool publish;
    bool release;
};

std::vector<StressItem> MakeStressItems(uint32_t seed, int count, uint32_t maxSize)
{
    std::mt19937 rng(seed);
    std::vector<StressItem> items;
    for (int i = 0; i < count; ++i)
    {
        StressItem item;
        item.size = 4 + rng() % (maxSize - 3);
        item.alignment = 1u << (rng() % 5);
        item.publish = rng() % 4 == 0;
        item.release = rng() % 5 == 0;
        items.push_back(item);
    }
    return items;
}
} // namespace

// Random sizes (4 to 100 bytes) and alignments (1 to 16) through a 256-byte ring, each item stamped with its sequence number and a
// fill byte. The reader releases at random points and marks each item boundary; neither side may see
// a torn or misplaced item, and neither may sleep forever.
TEST(ThreadedStreamBuffer, TwoThreadStressKeepsEveryItemInOrder)
{
    const int kItems = 200000;
    const std::vector<StressItem> items = MakeStressItems(12345, kItems, 100);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
    std::atomic<int> errors{0};
    std::thread reader([&] {
        for (int i = 0; i < kItems; ++i)
        {
            const StressItem& item = items[i];
            const uint8_t* p = static_cast<const uint8_t*>(stream.GetReadDataPointer(item.size, item.alignment));
            uint32_t seq;
            std::memcpy(&seq, p, 4);
            bool ok = seq == uint32_t(i) && (reinterpret_cast<uintptr_t>(p) & (item.alignment - 1)) == 0;
            for (uint32_t b = 4; b < item.size && ok; ++b)
                ok = p[b] == uint8_t(i);
            if (!ok && errors.fetch_add(1) < 5)
                ADD_FAILURE() << "item " << i << " arrived damaged (sequence " << seq << ")";
            stream.MarkReadSafePoint();
            if (item.release)
                stream.ReadReleaseData();
        }
        stream.ReadReleaseData();
    });
    for (int i = 0; i < kItems; ++i)
    {
        const StressItem& item = items[i];
        uint8_t* p = static_cast<uint8_t*>(stream.GetWriteDataPointer(item.size, item.alignment));
        uint32_t seq = uint32_t(i);
        std::memcpy(p, &seq, 4);
        std::memset(p + 4, uint8_t(i), item.size - 4);
        if (item.publish)
            stream.WriteSubmitData();
    }
    stream.WriteSubmitData();
    reader.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_GT(stream.GetWriterState().bufferCount, 1000u);
}

// A writer that never publishes and a reader that never releases, through a ring far smaller than the
// data: the writer publishes before it sleeps for space and the reader gives back what lies before its
// safe point before it sleeps for data, so the hand-over goes on instead of both sleeping for ever.
TEST(ThreadedStreamBuffer, SidesThatNeverPublishOrReleaseStillHandOver)
{
    const int kItems = 5000;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 128);
    std::atomic<int> received{0};
    std::thread reader([&] {
        for (int i = 0; i < kItems; ++i)
        {
            stream.MarkReadSafePoint();
            if (stream.ReadValueType<uint32_t>() == uint32_t(i))
                received.fetch_add(1);
            stream.GetReadDataPointer(36, 4);
        }
    });
    for (int i = 0; i < kItems; ++i)
    {
        stream.WriteValueType<uint32_t>(uint32_t(i));
        std::memset(stream.GetWriteDataPointer(36, 4), 0x11, 36);
    }
    stream.WriteSubmitData();
    reader.join();
    EXPECT_EQ(received.load(), kItems);
}

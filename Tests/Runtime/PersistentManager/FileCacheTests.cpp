// The block cache over files and the block view over memory.

#include <numeric>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    std::vector<uint8_t> Pattern(size_t n)
    {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(i * 7 + (i >> 8));
        return bytes;
    }

    // Counts locks and unlocks per block around a real source.
    class CountingSource : public CacheReaderBase
    {
    public:
        explicit CountingSource(CacheReaderBase& inner) : m_Inner(inner) {}
        void DirectRead(void* d, size_t p, size_t s) override { m_Inner.DirectRead(d, p, s); }
        void LockCacheBlock(int b, uint8_t** s, uint8_t** e) override { locks.push_back(b); m_Inner.LockCacheBlock(b, s, e); }
        void UnlockCacheBlock(int b) override { unlocks.push_back(b); m_Inner.UnlockCacheBlock(b); }
        int GetCacheSize() const override { return m_Inner.GetCacheSize(); }
        std::string GetPathName() const override { return m_Inner.GetPathName(); }
        size_t GetFileLength() const override { return m_Inner.GetFileLength(); }
        std::vector<int> locks, unlocks;

    private:
        CacheReaderBase& m_Inner;
    };
}

TEST(FileCacherRead, RangeAcrossTwoBlocksLocksEachOnceAndYieldsBytesInOrder)
{
    TempFolder folder;
    std::vector<uint8_t> content = Pattern(10000);
    folder.Write("data", content);
    FileCacherRead cacher(folder.Path("data"), 7168, 2);
    CountingSource counting(cacher);

    std::vector<uint8_t> out(200, 0xEE);
    ReadFileCache(counting, out.data(), 7100, 200);
    EXPECT_EQ(std::vector<uint8_t>(content.begin() + 7100, content.begin() + 7300), out);
    EXPECT_EQ((std::vector<int>{ 0, 1 }), counting.locks);
    EXPECT_EQ((std::vector<int>{ 0, 1 }), counting.unlocks);
}

TEST(FileCacherRead, LastBlockHasTheRemainingLengthAndBlocksPastTheEndAreRefused)
{
    TempFolder folder;
    folder.Write("data", Pattern(10000));
    FileCacherRead cacher(folder.Path("data"), 7168, 2);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(1, &start, &end);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(2832, end - start);
    cacher.UnlockCacheBlock(1);

    cacher.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(nullptr, end);
    cacher.UnlockCacheBlock(2);
    EXPECT_FALSE(cacher.IsBlockCached(2));
}

TEST(FileCacherRead, EvictsTheLeastRecentlyUsedUnlockedBlock)
{
    TempFolder folder;
    folder.Write("data", Pattern(4 * 64));
    FileCacherRead cacher(folder.Path("data"), 64, 2);
    uint8_t* s;
    uint8_t* e;
    for (int block = 0; block < 3; ++block)
    {
        cacher.LockCacheBlock(block, &s, &e);
        cacher.UnlockCacheBlock(block);
    }
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_TRUE(cacher.IsBlockCached(1));
    EXPECT_TRUE(cacher.IsBlockCached(2));
    EXPECT_EQ(2u, cacher.GetCachedBlockCount());
}

TEST(FileCacherRead, GrowsPastTheBlockCountWhileAllBlocksAreLocked)
{
    TempFolder folder;
    std::vector<uint8_t> content = Pattern(4 * 64);
    folder.Write("data", content);
    FileCacherRead cacher(folder.Path("data"), 64, 2);
    uint8_t* s0; uint8_t* e0; uint8_t* s1; uint8_t* e1; uint8_t* s2; uint8_t* e2;
    cacher.LockCacheBlock(0, &s0, &e0);
    cacher.LockCacheBlock(1, &s1, &e1);
    cacher.LockCacheBlock(2, &s2, &e2);
    EXPECT_EQ(3u, cacher.GetCachedBlockCount());
    EXPECT_EQ(0, std::memcmp(s2, content.data() + 128, 64));
    cacher.UnlockCacheBlock(0);
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_EQ(2u, cacher.GetCachedBlockCount());
    cacher.UnlockCacheBlock(1);
    cacher.UnlockCacheBlock(2);
}

TEST(FileCacherRead, MissingFileHasLengthZeroAndLogsOnce)
{
    TempFolder folder;
    LogCapture log;
    FileCacherRead cacher(folder.Path("missing"), 7168, 2);
    EXPECT_EQ(0u, cacher.GetFileLength());
    EXPECT_EQ(1u, log.Count("Could not open file " + folder.Path("missing") + " for read"));
    uint8_t* s;
    uint8_t* e;
    cacher.LockCacheBlock(0, &s, &e);
    EXPECT_EQ(nullptr, s);
    cacher.UnlockCacheBlock(0);
}

TEST(MemoryCacherReadBlocks, PresentsCallerBlocksWithoutCopying)
{
    std::vector<uint8_t> a(16), b(16);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 16);
    uint8_t* blocks[2] = { a.data(), b.data() };
    MemoryCacherReadBlocks cacher(blocks, 20, 16);
    EXPECT_EQ("none", cacher.GetPathName());
    EXPECT_EQ(a.data(), cacher.GetAddressOfMemory());

    uint8_t* s;
    uint8_t* e;
    cacher.LockCacheBlock(1, &s, &e);
    EXPECT_EQ(b.data(), s);
    EXPECT_EQ(4, e - s);
    cacher.UnlockCacheBlock(1);
    cacher.UnlockCacheBlock(1);  // no effect

    uint8_t out[8] = {};
    cacher.DirectRead(out, 12, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(12 + i, out[i]);
}

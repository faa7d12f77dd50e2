#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/LogCapture.h"

using webtest::CacheRootTest;

using webtest::Bytes;

namespace
{
    const char kCantReadDirectory[] = "Invalid Nerin Web File (Can't read Directory).";

    // Records what the directory parser hands over, for a payload of a given total size.
    class RecordingFileStream : public FileStream
    {
    public:
        explicit RecordingFileStream(uint64_t total) : m_Total(total) {}
        void AddFile(const std::string& name, uint32_t offset, uint64_t end) override { added.emplace_back(name, offset, end); }
        void Finish() override {}
        void Feed(const uint8_t*, size_t) override {}
        Kind GetType() const override { return kUncompressedMemory; }
        uint64_t GetTotalSize() const override { return m_Total; }
        uint64_t GetProcessedBytes() const override { return 0; }

        std::vector<std::tuple<std::string, uint32_t, uint64_t>> added;

    private:
        uint64_t m_Total;
    };

    // The payload of a fixture container: its bytes after the header.
    std::string Payload(const std::string& container)
    {
        const std::string bytes = webtest::ReadFixture("containers/" + container);
        NerinWebStreamHeader header;
        EXPECT_EQ(ParseStreamHeader(header, Bytes(bytes), Bytes(bytes) + bytes.size()), kParseStreamHeaderDone);
        return bytes.substr(header.headerSize);
    }

    std::string ReadEntry(const FileStream::Data& data)
    {
        std::string bytes(size_t(data.end - data.offset), '\0');
        data.blocks->Read(data.offset, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return bytes;
    }

    std::vector<std::string> Names(const std::vector<FileStream::Data>& directory)
    {
        std::vector<std::string> names;
        for (const FileStream::Data& data : directory)
            names.push_back(data.name);
        return names;
    }
}

TEST(FileStreamDirectory, ReadsValidDirectoriesAndRefusesTheRest)
{
    typedef std::vector<std::tuple<std::string, uint32_t, uint64_t>> Files;
    struct Case
    {
        const char* name;
        bool read;
        Files files;
    };
    const Case cases[] = {
        { "two_files", true, { { "CAB-a", 40, 140 }, { "CAB-b", 140, 200 } } },
        { "touching_payload_end", true, { { "CAB-a", 900, 1000 } } },
        { "adjacent_and_empty", true, { { "a", 40, 140 }, { "b", 140, 140 }, { "c", 140, 150 } } },
        { "one_byte_short", false },
        { "empty_name", false },
        { "dot", false },
        { "dot_dot", false },
        { "slash", false },
        { "backslash", false },
        { "info_file", false },
        { "lock_file", false },
        { "line_break", false },
        { "repeated_name", false },
        { "overlapping", false },
        { "wrapping", false },
        { "outside_payload", false },
        { "huge_count", false },
    };
    for (const Case& c : cases)
    {
        const std::string bytes = webtest::ReadFixture(std::string("directory/") + c.name + ".bin");
        RecordingFileStream stream(1000);
        EXPECT_EQ(stream.ParseDirectoryHeaders(Bytes(bytes), bytes.size()), c.read) << c.name;
        EXPECT_EQ(stream.added, c.files) << c.name;
        EXPECT_EQ(stream.GetError(), c.read ? "" : kCantReadDirectory) << c.name;
    }
}

TEST(FileStreamDirectory, EndingExactlyAtTheLengthIsReadOneByteLessIsNot)
{
    const std::string bytes = webtest::ReadFixture("directory/two_files.bin");
    RecordingFileStream whole(1000);
    EXPECT_TRUE(whole.ParseDirectoryHeaders(Bytes(bytes), bytes.size()));
    RecordingFileStream cut(1000);
    EXPECT_FALSE(cut.ParseDirectoryHeaders(Bytes(bytes), bytes.size() - 1));
    EXPECT_TRUE(cut.added.empty());
}

// After every piece the directory lists exactly the files whose last byte has been decoded.
TEST(CompressedFileStreamMemory, ListsAFileOnlyOnceItIsComplete)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    const std::string payload = Payload("mixed.lzma_alone.nerinweb");
    CompressedFileStreamMemory stream;
    std::vector<std::string> seen;
    for (size_t at = 0; at < payload.size(); at += 4096)
    {
        stream.Feed(Bytes(payload) + at, std::min<size_t>(4096, payload.size() - at));
        stream.LoadFiles(true);
        ASSERT_EQ(stream.GetError(), "") << at;
        const uint64_t produced = stream.GetProcessedBytes();
        std::vector<std::string> complete;
        for (const FileStream::Data& data : stream.GetDirectory())
        {
            EXPECT_LE(data.end, produced) << data.name;
            complete.push_back(data.name);
        }
        // Files complete in directory order here, so the listing only ever grows at its end.
        ASSERT_GE(complete.size(), seen.size());
        seen = complete;
    }
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetProcessedBytes(), stream.GetTotalSize());
    const std::vector<FileStream::Data> directory = stream.GetDirectory();
    ASSERT_EQ(Names(directory), expected.files);
    for (size_t i = 0; i < directory.size(); ++i)
        EXPECT_EQ(ReadEntry(directory[i]), expected.contents[i]) << directory[i].name;
    ASSERT_NE(stream.Find("CAB-shared"), nullptr);
    EXPECT_EQ(stream.Find("CAB-shared")->offset, 204800u);
    EXPECT_EQ(stream.Find("missing"), nullptr);
}

TEST(CompressedFileStreamMemory, ChecksTheCRCOfTheFilesInDirectoryOrder)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    const std::string payload = Payload("mixed.lzma_alone.nerinweb");
    for (uint32_t crc : { expected.crc, 0x1234u })
    {
        CompressedFileStreamMemory stream;
        stream.SetExpectedCRC(crc);
        stream.Feed(Bytes(payload), payload.size());
        stream.Finish();
        if (crc == expected.crc)
            EXPECT_EQ(stream.GetError(), "");
        else
            EXPECT_EQ(stream.GetError(), Format("CRC Mismatch. Expected 1234, got %x. Will not load AssetBundle", expected.crc));
    }
}

// A payload of exactly one output chunk is decoded to its end in one call.
TEST(CompressedFileStreamMemory, DecodesAPayloadOfExactlyOneChunk)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("exact262144");
    const std::string payload = Payload("exact262144.lzma_alone.nerinweb");
    CompressedFileStreamMemory stream;
    stream.Feed(Bytes(payload), payload.size());
    EXPECT_EQ(stream.GetTotalSize(), 262144u);
    EXPECT_EQ(stream.GetProcessedBytes(), 262144u);
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    const std::vector<FileStream::Data> directory = stream.GetDirectory();
    ASSERT_EQ(Names(directory), expected.files);
    EXPECT_EQ(ReadEntry(directory[1]), expected.contents[1]);
}

// A declared size is only a claim: the block-pointer array is made for it at once, each 100 KiB block
// only when the payload reaches it.
TEST(FileStreamBlocks, EachBlockIsAllocatedWhenThePayloadReachesIt)
{
    webtest::DecompressionLimit limit(UINT64_MAX);
    FileStreamBlocks blocks;
    const uint64_t claimed = 0xFFFFFFF0u;
    ASSERT_TRUE(blocks.Allocate(claimed));
    ASSERT_EQ(blocks.GetBlockCount(), size_t(claimed / FileStreamBlocks::kBlockSize + 1));
    for (size_t i = 0; i < blocks.GetBlockCount(); ++i)
        ASSERT_EQ(blocks.GetBlock(i), nullptr) << i;

    // Ten bytes across the first block boundary make the first two blocks and no other.
    const std::string bytes = "0123456789";
    ASSERT_TRUE(blocks.Write(FileStreamBlocks::kBlockSize - 5, Bytes(bytes), bytes.size()));
    EXPECT_NE(blocks.GetBlock(0), nullptr);
    EXPECT_NE(blocks.GetBlock(1), nullptr);
    for (size_t i = 2; i < blocks.GetBlockCount(); ++i)
        ASSERT_EQ(blocks.GetBlock(i), nullptr) << i;
    std::string back(bytes.size(), '\0');
    blocks.Read(FileStreamBlocks::kBlockSize - 5, reinterpret_cast<uint8_t*>(back.data()), back.size());
    EXPECT_EQ(back, bytes);

    // Nothing is written past the array.
    EXPECT_FALSE(blocks.Write(uint64_t(blocks.GetBlockCount()) * FileStreamBlocks::kBlockSize, Bytes(bytes), 1));
}

TEST(FileStreamBlocks, AnArrayThatCannotBeMadeFailsWithItsMessage)
{
    webtest::DecompressionLimit limit(UINT64_MAX);
    LogCapture log(LogCapture::kConsoleLines);
    FileStreamBlocks blocks;
    EXPECT_FALSE(blocks.Allocate(UINT64_MAX));
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
    EXPECT_FALSE(blocks.IsAllocated());
    EXPECT_TRUE(log.Contains("Could not allocate decompress buffer blocks array (size "));
    EXPECT_FALSE(blocks.Write(0, Bytes("x"), 1));
}

// An LZMA payload that claims almost 4 GiB but holds a small bundle keeps only the blocks its bytes fill.
TEST(CompressedFileStreamMemory, AClaimedSizeAllocatesOnlyTheBlocksThatArrive)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("small");
    webtest::DecompressionLimit limit(UINT64_MAX);
    std::string payload = Payload("small.lzma_alone.nerinweb");
    const uint32_t claimed = 0xFFFFFFF0u;
    for (int i = 0; i < 4; ++i)
        payload[5 + i] = char(claimed >> (8 * i));
    CompressedFileStreamMemory stream;
    stream.Feed(Bytes(payload), payload.size());
    EXPECT_EQ(stream.GetTotalSize(), claimed);
    EXPECT_LT(stream.GetProcessedBytes(), uint64_t(FileStreamBlocks::kBlockSize));
    ASSERT_TRUE(stream.LoadFiles(true));
    const std::vector<FileStream::Data> directory = stream.GetDirectory();
    ASSERT_EQ(Names(directory), expected.files);
    EXPECT_EQ(ReadEntry(directory[0]), expected.contents[0]);
    const FileStreamBlocks& blocks = *directory[0].blocks;
    EXPECT_EQ(blocks.GetBlockCount(), size_t(claimed / FileStreamBlocks::kBlockSize + 1));
    EXPECT_NE(blocks.GetBlock(0), nullptr);
    for (size_t i = 1; i < blocks.GetBlockCount(); ++i)
        ASSERT_EQ(blocks.GetBlock(i), nullptr) << i;
    stream.Finish();
}

// All memory streams draw their declared sizes from one budget: a size that does not fit what is left
// is refused before its array exists, and what a stream held comes back when its blocks are freed.
TEST(FileStreamBlocks, DeclaredSizesShareOneBudget)
{
    webtest::DecompressionLimit limit(1000000);
    FileStreamBlocks first;
    ASSERT_TRUE(first.Allocate(600000));
    EXPECT_EQ(GetDecompressedMemoryInUse(), 600000u);

    FileStreamBlocks second;
    std::string refusal;
    EXPECT_FALSE(second.Allocate(400001, &refusal));
    EXPECT_FALSE(second.IsAllocated());
    EXPECT_EQ(refusal, "Not enough memory to decompress the asset bundle: it unpacks to 400001 bytes, and 600000 of "
                       "the 1000000 bytes that asset bundles may unpack into memory are in use.");
    EXPECT_EQ(GetDecompressedMemoryInUse(), 600000u);
    ASSERT_TRUE(second.Allocate(400000));
    second.Free();

    first.Free();
    EXPECT_FALSE(first.IsAllocated());
    EXPECT_EQ(first.GetBlock(0), nullptr);
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
    ASSERT_TRUE(second.Allocate(1000000));
}

// A payload declaring more than the budget is refused on its first piece, before the decoder or any
// block is allocated, whichever memory kind reads it.
TEST(FileStream, AMemoryStreamRefusesADeclaredSizeAboveTheBudget)
{
    webtest::DecompressionLimit limit(16 << 20);
    const std::string refusal = "Not enough memory to decompress the asset bundle: it unpacks to %llu bytes, and 0 of "
                                "the 16777216 bytes that asset bundles may unpack into memory are in use.";
    {
        CompressedFileStreamMemory stream;
        const std::string payload = Payload("bomb_declared.nerinweb");
        stream.Feed(Bytes(payload), payload.size());
        EXPECT_EQ(stream.GetError(), Format(refusal.c_str(), 0xE0000000ull));
        EXPECT_EQ(stream.GetProcessedBytes(), 0u);
        stream.Finish();
    }
    {
        CompressedFileStreamMemory stream;
        const std::string payload = Payload("bomb_zeros.nerinweb");
        stream.Feed(Bytes(payload), payload.size());
        EXPECT_EQ(stream.GetError(), Format(refusal.c_str(), 64ull << 20));
        EXPECT_EQ(stream.GetProcessedBytes(), 0u);
        stream.Finish();
    }
    {
        UncompressedFileStream stream;
        stream.SetTotalSize(0xE0000000ull);
        const std::string payload = Payload("bomb_raw.nerinraw");
        stream.Feed(Bytes(payload), payload.size());
        EXPECT_EQ(stream.GetError(), Format(refusal.c_str(), 0xE0000000ull));
        stream.Finish();
        EXPECT_TRUE(stream.GetDirectory().empty());
    }
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
}

TEST(UncompressedFileStream, BytesBeyondTheTotalAreLoggedAndNotKept)
{
    const std::string payload = Payload("small.nerinraw");
    UncompressedFileStream stream;
    stream.SetTotalSize(payload.size());
    LogCapture log;
    stream.Feed(Bytes(payload), payload.size() - 5);
    stream.Feed(Bytes(payload) + payload.size() - 5, 15);
    EXPECT_EQ(log.Count(Format("Processing more than expected, %d < %d", int(payload.size() + 10), int(payload.size()))), 1);
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetProcessedBytes(), payload.size() + 10);
    // The file's last bytes never arrived, so it is not listed.
    stream.Finish();
    EXPECT_TRUE(stream.GetDirectory().empty());
}

namespace
{
    class DiskCacheFileStreamTest : public CacheRootTest
    {
    protected:
        const std::string url = "http://example.test/bundles/mixed.nerinbundle";

        void SetUp() override
        {
            CacheRootTest::SetUp();
            cache = GetCachingManager().GetCurrentCache();
            ASSERT_TRUE(webtest::WaitUntil([&] { return cache->IsReady(); }));
            payload = Payload("mixed.nerinraw");
        }

        std::string Target() const { return cache->GetFolder(cache->URLToPath(url, 1), false); }

        // The one temporary folder a writer made.
        std::string WritersTempFolder() const
        {
            std::set<std::string> entries;
            GetFolderContentsAtPath(root + "/Temp", entries);
            return entries.size() == 1 ? *entries.begin() : std::string();
        }

        std::unique_ptr<UncompressedFileStreamDiskCache> MakeStream()
        {
            auto stream = std::make_unique<UncompressedFileStreamDiskCache>(url, 1);
            stream->SetTotalSize(payload.size());
            return stream;
        }

        std::shared_ptr<Cache> cache;
        std::string payload;
    };

    // Sets or clears the immutable flag, which even the superuser cannot delete past.
    bool SetImmutable(const std::string& path, bool immutable)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }
}

TEST_F(DiskCacheFileStreamTest, WritesTheFilesAndInfoIntoTheCacheAndNothingElse)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    LogCapture log(LogCapture::kConsoleLines);
    auto stream = MakeStream();
    // Pieces that start and end inside files.
    for (size_t at = 0; at < payload.size(); at += 100000)
        stream->Feed(Bytes(payload) + at, std::min<size_t>(100000, payload.size() - at));
    stream->Finish();
    ASSERT_EQ(stream->GetError(), "");
    stream.reset();

    const std::string target = Target();
    std::vector<std::string> files = expected.files;
    files.push_back("__info");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(webtest::ListFilesBelow(target), files);
    for (size_t i = 0; i < expected.files.size(); ++i)
        EXPECT_EQ(testutil::ReadFile(target + "/" + expected.files[i]), expected.contents[i]) << expected.files[i];
    std::vector<std::string> names;
    ASSERT_TRUE(CachingManager::ReadInfoFile(target, nullptr, &names));
    EXPECT_EQ(names, expected.files);
    EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
    EXPECT_TRUE(log.Contains(url + " cached to " + target));

    const std::vector<Cache::CachedFile> index = cache->GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].path, target);
    size_t fileBytes = 0;
    for (const std::string& contents : expected.contents)
        fileBytes += contents.size();
    EXPECT_EQ(index[0].size, fileBytes + testutil::ReadFile(target + "/__info").size());
    for (const std::string& file : webtest::ListFilesBelow(home.path))
        EXPECT_EQ(file.rfind("cache/Nerin-BundleCache/", 0), 0u) << file;
}

TEST_F(DiskCacheFileStreamTest, NotEnoughSpaceFailsTheFirstPieceAndLeavesNothing)
{
    GetCachingManager().SetMaximumDiskSpaceAvailable(1000);
    auto stream = MakeStream();
    stream->Feed(Bytes(payload), 100000);
    EXPECT_EQ(stream->GetError(), "Not enough space in cache to write file.");
    stream->Finish();
    stream.reset();
    EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
    EXPECT_FALSE(IsDirectoryCreated(Target()));
}

TEST_F(DiskCacheFileStreamTest, AFileThatCannotBeCreatedFailsTheStream)
{
    auto stream = MakeStream();
    const std::string temp = WritersTempFolder();
    ASSERT_FALSE(temp.empty());
    ASSERT_TRUE(CreateDirectory(temp + "/CAB-level0"));
    stream->Feed(Bytes(payload), 100000);
    EXPECT_EQ(stream->GetError(), "Couldn't write to cache file!");
    stream.reset();
    EXPECT_FALSE(IsDirectoryCreated(temp));
}

TEST_F(DiskCacheFileStreamTest, AnInfoFileThatCannotBeWrittenFailsTheFinish)
{
    auto stream = MakeStream();
    const std::string temp = WritersTempFolder();
    stream->Feed(Bytes(payload), payload.size());
    ASSERT_TRUE(CreateDirectory(temp + "/__info"));
    stream->Finish();
    EXPECT_EQ(stream->GetError(), "Couldn't write cache header file.");
    stream.reset();
    EXPECT_FALSE(IsDirectoryCreated(temp));
    EXPECT_FALSE(IsDirectoryCreated(Target()));
}

TEST_F(DiskCacheFileStreamTest, AnOlderCopyThatCannotBeRemovedFailsTheFinish)
{
    const std::string stale = Target() + "/CAB-old";
    ASSERT_TRUE(CreateDirectoryRecursive(Target()));
    testutil::WriteFile(stale, "old");
    if (!SetImmutable(stale, true))
        GTEST_SKIP() << "this file system cannot make a file immutable";
    auto stream = MakeStream();
    stream->Feed(Bytes(payload), payload.size());
    stream->Finish();
    EXPECT_EQ(stream->GetError(), "Couldn't remove existing cached file.");
    SetImmutable(stale, false);
    stream.reset();
    EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
}

TEST_F(DiskCacheFileStreamTest, AFolderThatCannotBeMovedFailsTheFinish)
{
    // The cache folder's place is taken by a file, so nothing can move below it.
    const std::string cacheFolder = cache->GetFolder(std::string(), false);
    ASSERT_TRUE(CreateDirectoryRecursive(root));
    ASSERT_FALSE(IsDirectoryCreated(cacheFolder));
    testutil::WriteFile(cacheFolder, "not a folder");
    ASSERT_TRUE(IsFileCreated(cacheFolder));
    auto stream = MakeStream();
    stream->Feed(Bytes(payload), payload.size());
    stream->Finish();
    EXPECT_EQ(stream->GetError(), "Couldn't move cache data into place.");
    stream.reset();
    EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
}

TEST_F(DiskCacheFileStreamTest, ADirectoryBeyondTheFirstPieceIsNotRead)
{
    auto stream = MakeStream();
    stream->Feed(Bytes(payload), 20);
    EXPECT_EQ(stream->GetError(), kCantReadDirectory);
}

// The automatic budget of decompressed payloads is half the physical memory, and under an address-space
// limit an eighth of that limit if less: a process limited to 4 GB may decompress 512 MB. Each limit is
// set in a child of its own, which reads the budget and nothing else (an instrumented child may not map
// more under it).
TEST(FileStreamBlocks, AnAddressSpaceLimitLeavesPayloadsAnEighthOfIt)
{
    const uint64_t halfPhysical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)) / 2;
    rlimit current;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &current), 0);
    struct Case { rlim_t limit; uint64_t budget; };
    const Case cases[] = {
        {rlim_t(4) << 30, std::min<uint64_t>(halfPhysical, uint64_t(512) << 20)},
        {rlim_t(64) << 20, uint64_t(8) << 20},
        {rlim_t(1) << 50, halfPhysical},
        {RLIM_INFINITY, halfPhysical},
    };
    for (const Case& c : cases)
    {
        if (c.limit > current.rlim_max)
            continue;
        const int status = RunInChild([&] {
            rlimit limited = current;
            limited.rlim_cur = c.limit;
            if (setrlimit(RLIMIT_AS, &limited) != 0)
                return 2;
            return ReadAutomaticDecompressedMemoryLimit() == c.budget ? 0 : 1;
        }, 30);
        EXPECT_EQ(status, 0) << "limit " << uint64_t(c.limit) << " bytes: 1 is another budget, 2 a refused limit";
    }
}

// A budget lowered below what streams already hold refuses every further size, the smallest too, until
// enough is given back.
TEST(FileStreamBlocks, ABudgetLoweredBelowWhatIsInUseRefusesEveryFurtherSize)
{
    webtest::DecompressionLimit limit(1000000);
    FileStreamBlocks first;
    ASSERT_TRUE(first.Allocate(600000));
    SetMaximumDecompressedMemory(500000);
    FileStreamBlocks second;
    EXPECT_FALSE(second.Allocate(1));
    EXPECT_EQ(GetDecompressedMemoryInUse(), 600000u);
    first.Free();
    EXPECT_TRUE(second.Allocate(500000));
}

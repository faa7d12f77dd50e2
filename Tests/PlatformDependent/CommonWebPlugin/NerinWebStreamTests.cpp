#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamModule.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

using webtest::WaitUntil;

using webtest::Bytes;

namespace
{
    // One holder's reference for the test's lifetime.
    class StreamRef
    {
    public:
        StreamRef(const char* cacheURL = nullptr, int version = 0, uint32_t crc = 0)
            : m_Stream(new NerinWebStream(cacheURL, version, crc))
        {
            m_Stream->Retain();
        }
        ~StreamRef()
        {
            if (m_Stream)
                m_Stream->Release();
        }
        void Release()
        {
            m_Stream->Release();
            m_Stream = nullptr;
        }
        NerinWebStream* operator->() const { return m_Stream; }
        NerinWebStream& operator*() const { return *m_Stream; }

    private:
        NerinWebStream* m_Stream;
    };

    enum class Feeding
    {
        Whole,
        ByteByByte,
        RandomPiecesFromAnotherThread
    };

    // Feeds the container and waits until the stream is finished, advancing it as the player loop does.
    void FeedAndFinish(NerinWebStream& stream, const std::string& bytes, Feeding feeding)
    {
        if (feeding == Feeding::Whole)
            stream.FeedDownloadData(Bytes(bytes), bytes.size(), true);
        else if (feeding == Feeding::ByteByByte)
        {
            for (size_t i = 0; i < bytes.size(); ++i)
                stream.FeedDownloadData(Bytes(bytes) + i, 1, i + 1 == bytes.size());
        }
        else
        {
            std::thread producer([&] {
                std::mt19937 random(3);
                for (size_t at = 0; at < bytes.size();)
                {
                    const size_t piece = std::min(bytes.size() - at, size_t(1 + random() % 300000));
                    stream.FeedDownloadData(Bytes(bytes) + at, piece, at + piece == bytes.size());
                    at += piece;
                }
            });
            EXPECT_TRUE(WaitUntil([&] {
                NerinWebStream::UpdateAllNerinWebStreams();
                return stream.IsFinished() && stream.IsDecompressionFinished();
            }));
            producer.join();
        }
        stream.WaitForThreadDecompression();
    }

    // The files of a finished memory stream, in directory order.
    std::vector<std::pair<std::string, std::string>> MemoryFiles(NerinWebStream& stream)
    {
        std::vector<std::pair<std::string, std::string>> files;
        Mutex::AutoLock lock(NerinWebStream::GetGlobalMutex());
        FileStream* fileStream = stream.GetFileStream();
        if (fileStream == nullptr || !fileStream->IsInMemory())
            return files;
        for (const FileStream::Data& data : fileStream->GetDirectory())
        {
            std::string bytes(size_t(data.end - data.offset), '\0');
            data.blocks->Read(data.offset, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
            files.emplace_back(data.name, bytes);
        }
        return files;
    }

    std::vector<std::pair<std::string, std::string>> ExpectedFiles(const webtest::ContainerFiles& expected)
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (size_t i = 0; i < expected.files.size(); ++i)
            files.emplace_back(expected.files[i], expected.contents[i]);
        return files;
    }

    void ExpectFinishedWith(NerinWebStream& stream, const webtest::ContainerFiles& expected, const std::string& what)
    {
        EXPECT_EQ(stream.GetError(), "") << what;
        EXPECT_TRUE(stream.IsFinished()) << what;
        EXPECT_TRUE(stream.IsReadyToPlay()) << what;
        EXPECT_EQ(stream.GetLoadableLevels(), int(stream.GetHeader().levelEnds.size())) << what;
        EXPECT_TRUE(MemoryFiles(stream) == ExpectedFiles(expected)) << what;
    }
}

// Every flavour and fixture gives the same files however the bytes arrive; the expected CRC is zlib's
// over the files in directory order, so a wrong file or order would also fail the stream.
TEST(NerinWebStream, GivesIdenticalFilesHoweverTheBytesArrive)
{
    struct Case
    {
        const char* container;
        const char* files;
        Feeding feeding;
    };
    const Case cases[] = {
        { "mixed.lzma_alone.nerinweb", "mixed", Feeding::Whole },
        { "mixed.lzma_alone.nerinweb", "mixed", Feeding::RandomPiecesFromAnotherThread },
        { "mixed.python.nerinweb", "mixed", Feeding::Whole },
        { "mixed.python.nerinweb", "mixed", Feeding::ByteByByte },
        { "mixed.nerinraw", "mixed", Feeding::Whole },
        { "mixed.nerinraw", "mixed", Feeding::RandomPiecesFromAnotherThread },
        { "exact262144.lzma_alone.nerinweb", "exact262144", Feeding::ByteByByte },
        { "exact262144.nerinraw", "exact262144", Feeding::RandomPiecesFromAnotherThread },
        { "exact262144.nerinraw", "exact262144", Feeding::ByteByByte },
        { "small.lzma_alone.nerinweb", "small", Feeding::ByteByByte },
        { "small.nerinraw", "small", Feeding::Whole },
    };
    for (const Case& c : cases)
    {
        const webtest::ContainerFiles expected = webtest::LoadContainerFiles(c.files);
        const std::string what = std::string(c.container) + " feeding " + std::to_string(int(c.feeding));
        StreamRef stream(nullptr, 0, expected.crc);
        FeedAndFinish(*stream, webtest::ReadFixture(std::string("containers/") + c.container), c.feeding);
        ExpectFinishedWith(*stream, expected, what);
    }
}

TEST(NerinWebStream, EachDamagedContainerEndsWithItsError)
{
    struct Case
    {
        const char* container;
        uint32_t crc;
        std::string error;
    };
    const Case cases[] = {
        { "bad_header.nerinweb", 0, "Invalid Nerin Web File (Can't parse header)." },
        { "lzma_short.nerinweb", 0, "Invalid Nerin Web File (LZMA header to short, got 5, needed 13)." },
        { "lzma_props.nerinweb", 0, "Invalid Nerin Web File (Couldn't Decode LZMA Header, Error 4, props: e100008000)" },
        { "lzma_corrupt.nerinweb", 0, "Invalid Nerin Web File (Decompression Failure)." },
        { "bad_directory.nerinweb", 0, "Invalid Nerin Web File (Can't read Directory)." },
        { "bad_directory.nerinraw", 0, "Invalid Nerin Web File (Can't read Directory)." },
        { "web_truncated.nerinweb", 0, "Bad file length." },
        { "raw_short.nerinraw", 0, "Bad file length." },
        { "raw_long.nerinraw", 0, "Bad file length." },
        { "raw_version1.nerinraw", 0, "Bad file length." },
        { "empty_payload.nerinweb", 0, "Invalid Nerin Web File (Can't read Directory)." },
        { "mixed.nerinraw", 0x1234, Format("CRC Mismatch. Expected 1234, got %x. Will not load AssetBundle",
                                           webtest::LoadContainerFiles("mixed").crc) },
        { "mixed.lzma_alone.nerinweb", 0x1234, Format("CRC Mismatch. Expected 1234, got %x. Will not load AssetBundle",
                                                      webtest::LoadContainerFiles("mixed").crc) },
        { "level_past_payload.nerinweb", 0, "Bad file length." },
        { "level_past_payload.nerinraw", 0, "Bad file length." },
        { "bomb_declared.nerinweb", 0, "Not enough memory to decompress the asset bundle: it unpacks to 3758096384 "
                                       "bytes, and 0 of the 16777216 bytes that asset bundles may unpack into memory are in use." },
        { "bomb_zeros.nerinweb", 0, "Not enough memory to decompress the asset bundle: it unpacks to 67108864 "
                                    "bytes, and 0 of the 16777216 bytes that asset bundles may unpack into memory are in use." },
        { "bomb_raw.nerinraw", 0, Format("Not enough memory to decompress the asset bundle: it unpacks to %u bytes, and 0 "
                                         "of the 16777216 bytes that asset bundles may unpack into memory are in use.",
                                         0xE0000000u - unsigned(webtest::ReadFixture("containers/bomb_raw.nerinraw").size() - 1000 - 22)) },
    };
    // Far below the bombs' sizes, far above the others'.
    webtest::DecompressionLimit limit(16 << 20);
    for (const Case& c : cases)
    {
        LogCapture log;
        StreamRef stream(nullptr, 0, c.crc);
        FeedAndFinish(*stream, webtest::ReadFixture(std::string("containers/") + c.container), Feeding::Whole);
        EXPECT_TRUE(stream->HasError()) << c.container;
        EXPECT_TRUE(stream->IsFinished()) << c.container;
        EXPECT_EQ(stream->GetError(), c.error) << c.container;
        const bool tooLong = std::string(c.container) == "raw_long.nerinraw" || std::string(c.container) == "raw_version1.nerinraw";
        EXPECT_EQ(log.Count("Processing more than expected, "), tooLong ? 1 : 0) << c.container;
        // A stream that failed before any level was readable holds no decompressed bytes any more.
        if (stream->GetLoadableLevels() == 0)
        {
            EXPECT_EQ(GetDecompressedMemoryInUse(), 0u) << c.container;
        }
    }
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
}

// Streams that decompress at the same time share the budget: while one holds most of it, a second is
// refused with what is in use, and the first still completes.
TEST(NerinWebStream, StreamsDecompressingAtOnceShareTheBudget)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    const std::string first = webtest::ReadFixture("containers/mixed.nerinraw");
    NerinWebStreamHeader header;
    ASSERT_EQ(ParseStreamHeader(header, Bytes(first), Bytes(first) + first.size()), kParseStreamHeaderDone);
    const uint64_t firstSize = header.completeFileSize - header.headerSize;
    webtest::DecompressionLimit limit(firstSize + 1000);

    StreamRef holding;
    holding->FeedDownloadData(Bytes(first), 300000, false);
    ASSERT_TRUE(WaitUntil([&] { return GetDecompressedMemoryInUse() == firstSize; }));

    StreamRef refused;
    FeedAndFinish(*refused, webtest::ReadFixture("containers/mixed.lzma_alone.nerinweb"), Feeding::Whole);
    EXPECT_EQ(refused->GetError(), Format("Not enough memory to decompress the asset bundle: it unpacks to %llu bytes, "
                                          "and %llu of the %llu bytes that asset bundles may unpack into memory are in use.",
                                          (unsigned long long)firstSize, (unsigned long long)firstSize,
                                          (unsigned long long)(firstSize + 1000)));
    EXPECT_EQ(GetDecompressedMemoryInUse(), firstSize);

    holding->FeedDownloadData(Bytes(first) + 300000, first.size() - 300000, true);
    holding->WaitForThreadDecompression();
    ExpectFinishedWith(*holding, expected, "the stream holding the budget");
    holding.Release();
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
}

// Level 0 of "mixed" ends long before its last byte: with the bytes up to there decoded the level is
// loadable, yet a stream that must check a CRC is not finished until everything has been decoded.
TEST(NerinWebStream, WithACRCFinishedWaitsForTheWholePayload)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    const std::string bytes = webtest::ReadFixture("containers/mixed.nerinraw");
    const size_t held = 1000;
    for (uint32_t crc : { 0u, expected.crc })
    {
        StreamRef stream(nullptr, 0, crc);
        stream->FeedDownloadData(Bytes(bytes), bytes.size() - held, false);
        ASSERT_TRUE(WaitUntil([&] {
            stream->UpdateProgress();
            return stream->CanLevelBeLoaded(0);
        }));
        EXPECT_FALSE(stream->CanLevelBeLoaded(1));
        EXPECT_FALSE(stream->IsDecompressionFinished());
        EXPECT_EQ(stream->IsFinished(), crc == 0) << crc;
        EXPECT_EQ(stream->IsReadyToPlay(), crc == 0) << crc;
        EXPECT_EQ(stream->GetProgressForLevel(0), 1.0f);
        EXPECT_LT(stream->GetProgressForLevel(1), 1.0f);

        stream->FeedDownloadData(Bytes(bytes) + bytes.size() - held, held, true);
        stream->WaitForThreadDecompression();
        ExpectFinishedWith(*stream, expected, "crc " + std::to_string(crc));
    }
}

TEST(NerinWebStream, AContainerSmallerThanABufferWaitsForTheEndOfTheDownload)
{
    const std::string bytes = webtest::ReadFixture("containers/small.nerinraw");
    StreamRef stream;
    stream->FeedDownloadData(Bytes(bytes), bytes.size(), false);
    stream->AbortThreadDecompression();
    EXPECT_FALSE(stream->AreHeadersParsed());
    EXPECT_FALSE(stream->IsFinished());
    EXPECT_EQ(stream->GetProgressUntilLoadable(), 0.0f);
    EXPECT_EQ(stream->GetTotalBytesUntilLoadable(), -1);
}

TEST(NerinWebStream, ReleasingWhileDecompressingStopsTheThreadFirst)
{
    const std::string bytes = webtest::ReadFixture("containers/mixed.lzma_alone.nerinweb");
    const int live = NerinWebStream::GetLiveStreamCount();
    for (int round = 0; round < 4; ++round)
    {
        StreamRef stream;
        stream->FeedDownloadData(Bytes(bytes), bytes.size(), true);
        stream.Release();
        EXPECT_EQ(NerinWebStream::GetLiveStreamCount(), live);
    }
    EXPECT_LE(CacheDownloadBuffers::GetFreeBufferCount(), int(CacheDownloadBuffers::kMaxFreeBuffers));
}

TEST(NerinWebStream, AFailedDownloadFinishesTheStreamAndNoLongerHoldsTheProducer)
{
    const std::string bytes = webtest::ReadFixture("containers/mixed.nerinraw");
    StreamRef stream;
    stream->FeedDownloadData(Bytes(bytes), 300000, false);
    stream->FailDownload("Connection reset");
    EXPECT_TRUE(stream->IsFinished());
    EXPECT_EQ(stream->GetError(), "Connection reset");
    // More than the stream may hold: the producer is not kept waiting.
    for (int i = 0; i < 4; ++i)
        stream->FeedDownloadData(Bytes(bytes), bytes.size(), false);
    stream->WaitForThreadDecompression();
    EXPECT_EQ(stream->GetError(), "Connection reset");
}

TEST(NerinWebStream, ProgressFollowsTheLevelTable)
{
    const std::string bytes = webtest::ReadFixture("containers/mixed.nerinraw");
    StreamRef stream;
    FeedAndFinish(*stream, bytes, Feeding::Whole);
    const NerinWebStreamHeader& header = stream->GetHeader();
    ASSERT_EQ(header.levelEnds.size(), 2u);
    EXPECT_EQ(stream->GetTotalBytesUntilLoadable(), int64_t(header.levelEnds[0].first));
    EXPECT_EQ(stream->GetProgressUntilLoadable(), 1.0f);
    EXPECT_TRUE(stream->CanLevelBeLoaded(1));
    EXPECT_FALSE(stream->CanLevelBeLoaded(2));
    EXPECT_FALSE(stream->CanLevelBeLoaded(-1));
    LogCapture log;
    EXPECT_EQ(stream->GetProgressForLevel(2), 0.0f);
    EXPECT_TRUE(log.Contains("GetProgressForLevel level index is out of range"));
}

TEST(NerinWebStream, ThePlayersMainStreamIsNullUntilSet)
{
    {
        LogCapture log(LogCapture::kConsoleLines);
        EXPECT_EQ(GetNerinWebStream(), nullptr);
        EXPECT_TRUE(log.Contains("Web Stream is Null"));
    }
    StreamRef stream;
    SetNerinWebStream(&*stream);
    LogCapture log(LogCapture::kConsoleLines);
    EXPECT_EQ(GetNerinWebStream(), &*stream);
    EXPECT_FALSE(log.Contains("Web Stream is Null"));
    SetNerinWebStream(nullptr);
}

namespace
{
    class CountingDownload : public IDownloadStream
    {
    public:
        void Retain() override { ++references; }
        void Release() override { --references; }
        void LockPartialData() override {}
        void UnlockPartialData() override {}
        const uint8_t* GetPartialData() const override { return nullptr; }
        size_t GetPartialSize() const override { return 0; }
        float GetProgress() const override { return 0.0f; }
        float GetETA() const override { return 0.0f; }
        bool IsDone() const override { return false; }

        int references = 1;
    };
}

TEST(NerinWebStream, KeepsItsDownloadUntilDestroyed)
{
    CountingDownload download;
    {
        StreamRef stream;
        stream->RetainDownload(&download);
        EXPECT_EQ(download.references, 2);
    }
    EXPECT_EQ(download.references, 1);
}

TEST(NerinWebStream, TheModuleAdvancesStreamsInTheWebStreamStep)
{
    const EngineModule* const modules[] = { &kWebStreamModule };
    SetEngineModules(modules);
    EXPECT_EQ(GetModuleLoopStep(PlayerLoopAction::UpdateWebStreams), &NerinWebStream::UpdateAllNerinWebStreams);
    SetEngineModules({});
    EXPECT_EQ(GetModuleLoopStep(PlayerLoopAction::UpdateWebStreams), nullptr);
}

namespace
{
    class CachedWebStreamTest : public webtest::CacheRootTest
    {
    protected:
        const std::string url = "http://example.test/bundles/mixed.nerinbundle?token=1";

        void SetUp() override
        {
            CacheRootTest::SetUp();
            cache = GetCachingManager().GetCurrentCache();
            ASSERT_TRUE(WaitUntil([&] { return cache->IsReady(); }));
        }

        std::string Target() const { return cache->GetFolder(cache->URLToPath(url, 2), false); }

        void ExpectCached(const webtest::ContainerFiles& expected)
        {
            std::vector<std::string> names;
            ASSERT_TRUE(CachingManager::ReadInfoFile(Target(), nullptr, &names));
            EXPECT_EQ(names, expected.files);
            for (size_t i = 0; i < expected.files.size(); ++i)
                EXPECT_EQ(testutil::ReadFile(Target() + "/" + expected.files[i]), expected.contents[i]) << expected.files[i];
            EXPECT_FALSE(IsFileCreated(Target() + "/__lock"));
            EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
            for (const std::string& file : webtest::ListFilesBelow(home.path))
                EXPECT_EQ(file.rfind("cache/Nerin-BundleCache/", 0), 0u) << file;
        }

        std::shared_ptr<Cache> cache;
    };
}

TEST_F(CachedWebStreamTest, BothFlavoursEndUpInTheCache)
{
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    for (const char* container : { "mixed.lzma_alone.nerinweb", "mixed.nerinraw" })
    {
        StreamRef stream(url.c_str(), 2, expected.crc);
        FeedAndFinish(*stream, webtest::ReadFixture(std::string("containers/") + container), Feeding::Whole);
        EXPECT_EQ(stream->GetError(), "") << container;
        EXPECT_TRUE(stream->IsFinished()) << container;
        EXPECT_EQ(stream->GetLoadableLevels(), 2) << container;
        EXPECT_EQ(stream->GetCacheURL(), url) << container;
        ExpectCached(expected);
        EXPECT_TRUE(GetCachingManager().IsCached(url, 2));
    }
}

TEST_F(CachedWebStreamTest, ADownloadOfTheSameKeyReplacesTheOldFolder)
{
    ASSERT_TRUE(CreateDirectoryRecursive(Target()));
    testutil::WriteFile(Target() + "/CAB-old", "old");
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("small");
    StreamRef stream(url.c_str(), 2);
    FeedAndFinish(*stream, webtest::ReadFixture("containers/small.lzma_alone.nerinweb"), Feeding::Whole);
    EXPECT_EQ(stream->GetError(), "");
    EXPECT_FALSE(IsFileCreated(Target() + "/CAB-old"));
    ExpectCached(expected);
}

TEST_F(CachedWebStreamTest, AFirstPieceTheCacheCannotTakeFallsBackToMemory)
{
    GetCachingManager().SetMaximumDiskSpaceAvailable(1000);
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    for (const char* container : { "mixed.lzma_alone.nerinweb", "mixed.nerinraw" })
    {
        StreamRef stream(url.c_str(), 2, expected.crc);
        FeedAndFinish(*stream, webtest::ReadFixture(std::string("containers/") + container), Feeding::Whole);
        EXPECT_EQ(stream->GetCacheURL(), "") << container;
        ExpectFinishedWith(*stream, expected, container);
        EXPECT_FALSE(IsDirectoryCreated(Target())) << container;
        EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty()) << container;
    }
}

TEST_F(CachedWebStreamTest, AnInterruptedDownloadNeverEntersTheCache)
{
    const std::string bytes = webtest::ReadFixture("containers/mixed.nerinraw");
    {
        StreamRef stream(url.c_str(), 2);
        stream->FeedDownloadData(Bytes(bytes), bytes.size() / 2, false);
        ASSERT_TRUE(WaitUntil([&] { return stream->AreHeadersParsed(); }));
    }
    {
        StreamRef stream(url.c_str(), 2);
        FeedAndFinish(*stream, bytes.substr(0, bytes.size() - 1), Feeding::Whole);
        EXPECT_EQ(stream->GetError(), "Bad file length.");
    }
    EXPECT_FALSE(IsDirectoryCreated(Target()));
    EXPECT_TRUE(webtest::ListFilesBelow(root + "/Temp").empty());
}

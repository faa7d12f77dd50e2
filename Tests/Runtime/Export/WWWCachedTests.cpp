#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Export/AsyncCachedNerinWebStream.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/TestPlayerInfo.h"

using downloadtest::LoopbackServer;

namespace
{
    bool GameNames(std::string& company, std::string& product)
    {
        company = "Cache Co";
        product = "Cached Game";
        return true;
    }

    // The reflected CRC-32 (polynomial 0xEDB88320) bit by bit, apart from the engine's table code.
    uint32_t ReferenceCRC(const std::vector<uint8_t>& bytes)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t byte : bytes)
        {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    // Holds the cache's index reader: a bundle folder whose "__info" is a named pipe, which the reader opens
    // for reading and so waits in until someone opens the pipe for writing. Release (or the destructor)
    // opens it once the reader is there and closes it again, so the reader reads an empty file and goes on.
    struct IndexReaderHold
    {
        std::string pipe;
        bool made = false;
        bool released = false;

        explicit IndexReaderHold(const std::string& folder) : pipe(folder + "/__info") { made = ::mkfifo(pipe.c_str(), 0600) == 0; }
        ~IndexReaderHold() { Release(); }

        // Whether the reader was let go; false when it never came to the pipe within ten seconds.
        bool Release()
        {
            for (int pass = 0; made && !released && pass < 2000; ++pass)
            {
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    ::close(fd);
                    released = true;
                }
                else if (errno != ENXIO)
                    break;
                else
                    Thread::Sleep(0.005);
            }
            return released;
        }
    };

    struct RequestHandle
    {
        WWWCached* request;
        explicit RequestHandle(WWWCached* r) : request(r) {}
        ~RequestHandle() { request->Release(); }
        WWWCached* operator->() const { return request; }
        WWWCached& operator*() const { return *request; }
    };

    // The bundle cache below a home folder of the test's own, a loopback server serving the sample bundle
    // (one serialized file "CAB-test", main asset "Sphere") at Url(), and the preload manager pumped as
    // the player loop would.
    class WWWCachedTest : public BundleTest::AssetBundleTest
    {
    protected:
        void SetUp() override
        {
            AssetBundleTest::SetUp();
            for (const char* name : { "HOME", "XDG_CACHE_HOME" })
            {
                const char* value = std::getenv(name);
                m_Saved.emplace_back(name, value ? value : "");
            }
            setenv("HOME", m_Home.path.c_str(), 1);
            setenv("XDG_CACHE_HOME", (m_Home / "cache").c_str(), 1);
            SetTestPlayerInfo(&GameNames, nullptr, nullptr);
            std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
            for (int i = 0; i < 2000 && !cache->IsReady(); ++i)
                Thread::Sleep(0.005);
            ASSERT_TRUE(cache->IsReady());
            ASSERT_TRUE(server.IsRunning());

            BundleTest::BundleFile file = BundleTest::MakeSampleBundleFile();
            sampleFileBytes = file.bytes;
            const std::string container = BundleTest::WriteRawBundle(run, "sample.nerinbundle", { file });
            BundleTest::WriteFile(server.GetFolder() + "/sample.nerinbundle", BundleTest::ReadFile(container));
        }

        void TearDown() override
        {
            ReleasePreloadManager();
            CleanupCachingManager();
            SetTestPlayerInfo(nullptr, nullptr, nullptr);
            for (const auto& saved : m_Saved)
                setenv(saved.first.c_str(), saved.second.c_str(), 1);
            AssetBundleTest::TearDown();
        }

        std::string Url() const { return server.URL("/file/sample.nerinbundle"); }

        static bool WaitUntilDone(WWWCached& request)
        {
            for (int pass = 0; pass < 6000; ++pass)
            {
                if (request.IsDone())
                    return true;
                GetPreloadManager().UpdatePreloadingSingleStep(false);
                NerinWebStream::UpdateAllNerinWebStreams();
                Thread::Sleep(0.005);
            }
            return request.IsDone();
        }

        std::string CachedFolder(int version) const
        {
            std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
            return cache->GetFolder(cache->URLToPath(Url(), version), false);
        }

        // The request's bundle: its main asset's name, then the bundle unloaded with its objects; "" when
        // there is none.
        static std::string MainAssetNameAndUnload(WWWCached& request)
        {
            AssetBundle* bundle = request.GetAssetBundle();
            if (bundle == nullptr)
                return "";
            Object* main = LoadMainObjectFromAssetBundle(*bundle);
            std::string name = main != nullptr ? main->GetName() : "<no main asset>";
            UnloadAssetBundle(*bundle, true);
            return name;
        }

        static std::string ErrorOf(WWWCached& request)
        {
            const char* error = request.GetError();
            return error != nullptr ? error : "";
        }

        downloadtest::NoProxyEnvironment noProxy;
        PythonScriptRun run;
        LoopbackServer server;
        std::vector<uint8_t> sampleFileBytes;

    private:
        testutil::TempFolder m_Home;
        std::vector<std::pair<std::string, std::string>> m_Saved;
    };
}

// A miss downloads with caching, writes the bundle into the cache and loads it back from there; the bundle
// carries its cache record and its files close when it is unloaded. The next request for the version is a
// hit that opens no connection.
TEST_F(WWWCachedTest, AMissCachesAndLoadsFromTheCacheAndAHitOpensNoConnection)
{
    {
        LogCapture log(LogCapture::kConsoleLines);
        RequestHandle request(new WWWCached(Url().c_str(), 7, 0));
        ASSERT_TRUE(WaitUntilDone(*request));
        EXPECT_EQ(ErrorOf(*request), "");
        EXPECT_TRUE(request->IsLoadedFromCache());
        EXPECT_EQ(request->GetProgress(), 1.0F);
        EXPECT_EQ(request->GetETA(), 0.0F);
        EXPECT_EQ(log.Count("starting www download: " + Url()), 1);
        EXPECT_EQ(log.Count(Url() + " cached to "), 1);
        EXPECT_EQ(log.Count("loading from cache: " + Url()), 1);

        AssetBundle* bundle = request->GetAssetBundle();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetWebStream(), nullptr);
        ASSERT_NE(bundle->GetCacheRecord(), nullptr);
        EXPECT_EQ(bundle->GetCacheRecord()->version, 7);
        EXPECT_EQ(bundle->GetCacheRecord()->fileNames, (std::vector<std::string>{ "CAB-test" }));
        EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-test"));
        EXPECT_EQ(MainAssetNameAndUnload(*request), "Sphere");
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    }
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_TRUE(GetCachingManager().IsCached(Url(), 7));

    LogCapture log(LogCapture::kConsoleLines);
    RequestHandle hit(new WWWCached(Url().c_str(), 7, 0));
    ASSERT_TRUE(WaitUntilDone(*hit));
    EXPECT_EQ(ErrorOf(*hit), "");
    EXPECT_EQ(hit->GetCurrentDownload(), nullptr);
    EXPECT_EQ(hit->GetProgress(), 1.0F);
    EXPECT_EQ(MainAssetNameAndUnload(*hit), "Sphere");
    EXPECT_EQ(server.Requests().size(), 1u) << ::testing::PrintToString(server.Requests());
    EXPECT_FALSE(log.Contains("starting www download"));
}

// A hit makes its bundle the most recently used, in its "__info" file and in the cache's index: a bundle
// used every day neither expires 150 days after its download nor goes first when room is made.
TEST_F(WWWCachedTest, AHitRefreshesTheBundlesLastUse)
{
    for (int version : { 1, 2 })
    {
        RequestHandle miss(new WWWCached(Url().c_str(), version, 0));
        ASSERT_TRUE(WaitUntilDone(*miss));
        EXPECT_EQ(MainAssetNameAndUnload(*miss), "Sphere");
    }
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    // Both downloaded 100 days ago, version 1 first.
    const int64_t longAgo = CachingManager::GenerateTimeStamp() - 100 * 24 * 3600;
    for (int version : { 1, 2 })
    {
        std::vector<std::string> names;
        ASSERT_TRUE(CachingManager::ReadInfoFile(CachedFolder(version), nullptr, &names));
        ASSERT_GT(CachingManager::WriteInfoFile(CachedFolder(version), names, longAgo + version), 0u);
        cache->UpdateTimestamp(CachedFolder(version), longAgo + version);
    }

    const int64_t beforeHit = CachingManager::GenerateTimeStamp();
    {
        RequestHandle hit(new WWWCached(Url().c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*hit));
        EXPECT_EQ(MainAssetNameAndUnload(*hit), "Sphere");
    }
    EXPECT_EQ(server.Requests().size(), 2u);
    int64_t lastUsed = 0;
    ASSERT_TRUE(CachingManager::ReadInfoFile(CachedFolder(1), &lastUsed, nullptr));
    EXPECT_GE(lastUsed, beforeHit);
    const std::vector<Cache::CachedFile> index = cache->GetIndex();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.back().path, CachedFolder(1));
    EXPECT_GE(index.back().lastUsed, beforeHit);

    // Room for one byte more than the cache holds: the least recently used bundle, version 2, goes.
    cache->SetMaximumDiskSpaceAvailable(cache->GetCachingDiskSpaceUsed());
    EXPECT_TRUE(cache->FreeSpace(1));
    EXPECT_TRUE(GetCachingManager().IsCached(Url(), 1));
    EXPECT_FALSE(GetCachingManager().IsCached(Url(), 2));
}

// With caching off the request neither reads the cache (a cached version is downloaded anyway) nor
// writes it (another version stays uncached); the bundle comes from the download's memory.
TEST_F(WWWCachedTest, CachingOffNeitherReadsNorWrites)
{
    {
        RequestHandle first(new WWWCached(Url().c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*first));
        EXPECT_EQ(MainAssetNameAndUnload(*first), "Sphere");
    }
    ASSERT_TRUE(GetCachingManager().IsCached(Url(), 1));
    GetCachingManager().SetEnabled(false);
    for (int version : { 1, 2 })
    {
        RequestHandle request(new WWWCached(Url().c_str(), version, 0));
        ASSERT_TRUE(WaitUntilDone(*request));
        ASSERT_NE(request->GetCurrentDownload(), nullptr);
        EXPECT_FALSE(request->GetCurrentDownload()->IsCached());
        AssetBundle* bundle = request->GetAssetBundle();
        ASSERT_NE(bundle, nullptr) << version;
        EXPECT_NE(bundle->GetWebStream(), nullptr);
        EXPECT_EQ(bundle->GetCacheRecord(), nullptr);
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_FALSE(GetCachingManager().IsCached(Url(), 2));
}

// A miss while the cache's index is still being read downloads plainly: the bundle comes from the
// download's memory and nothing is written into the cache. Once the index is ready, a miss caches.
TEST_F(WWWCachedTest, AMissBeforeTheIndexIsReadyDownloadsWithoutCaching)
{
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const std::string held = cache->GetFolder("held", true);
    ASSERT_FALSE(held.empty());
    IndexReaderHold hold(held);
    ASSERT_TRUE(hold.made);
    cache->ReadCacheIndex(true);
    ASSERT_FALSE(GetCachingManager().GetIsReady());
    {
        LogCapture log(LogCapture::kConsoleLines);
        RequestHandle request(new WWWCached(Url().c_str(), 4, 0));
        ASSERT_TRUE(WaitUntilDone(*request));
        EXPECT_EQ(ErrorOf(*request), "");
        EXPECT_FALSE(request->IsLoadedFromCache());
        ASSERT_NE(request->GetCurrentDownload(), nullptr);
        EXPECT_FALSE(request->GetCurrentDownload()->IsCached());
        AssetBundle* bundle = request->GetAssetBundle();
        ASSERT_NE(bundle, nullptr);
        EXPECT_NE(bundle->GetWebStream(), nullptr);
        EXPECT_EQ(bundle->GetCacheRecord(), nullptr);
        UnloadAssetBundle(*bundle, true);
        EXPECT_EQ(log.Count("starting www download: " + Url()), 1);
        EXPECT_FALSE(log.Contains(" cached to "));
        EXPECT_FALSE(log.Contains("loading from cache"));
    }
    // The reader was still held all along.
    EXPECT_FALSE(GetCachingManager().GetIsReady());
    EXPECT_FALSE(GetCachingManager().IsCached(Url(), 4));
    EXPECT_EQ(server.Requests().size(), 1u);

    ASSERT_TRUE(hold.Release());
    for (int i = 0; i < 2000 && !GetCachingManager().GetIsReady(); ++i)
        Thread::Sleep(0.005);
    ASSERT_TRUE(GetCachingManager().GetIsReady());
    LogCapture log(LogCapture::kConsoleLines);
    RequestHandle cached(new WWWCached(Url().c_str(), 4, 0));
    ASSERT_TRUE(WaitUntilDone(*cached));
    EXPECT_TRUE(cached->IsLoadedFromCache());
    EXPECT_EQ(log.Count(Url() + " cached to "), 1);
    EXPECT_EQ(MainAssetNameAndUnload(*cached), "Sphere");
    EXPECT_TRUE(GetCachingManager().IsCached(Url(), 4));
    EXPECT_EQ(server.Requests().size(), 2u);
}

// A cached file altered on disk: with a CRC the cached bundle is deleted and fetched again (the fresh copy
// loads); without one it is loaded as it is.
TEST_F(WWWCachedTest, AnAlteredCachedFileIsFetchedAgainWithACRCAndLoadedAsIsWithout)
{
    const uint32_t crc = ReferenceCRC(sampleFileBytes);
    {
        RequestHandle first(new WWWCached(Url().c_str(), 3, crc));
        ASSERT_TRUE(WaitUntilDone(*first));
        EXPECT_EQ(ErrorOf(*first), "");
        EXPECT_EQ(MainAssetNameAndUnload(*first), "Sphere");
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string cachedFile = CachedFolder(3) + "/CAB-test";
    std::vector<uint8_t> altered = BundleTest::ReadFile(cachedFile);
    ASSERT_EQ(altered, sampleFileBytes);
    const std::string sphere = "Sphere";
    auto at = std::search(altered.begin(), altered.end(), sphere.begin(), sphere.end());
    ASSERT_NE(at, altered.end());
    at[5] = 'a';
    BundleTest::WriteFile(cachedFile, altered);
    EXPECT_EQ(AsyncCachedNerinWebStream::ComputeCachedFilesCRC(CachedFolder(3), { "CAB-test" }), ReferenceCRC(altered));

    {
        RequestHandle asIs(new WWWCached(Url().c_str(), 3, 0));
        ASSERT_TRUE(WaitUntilDone(*asIs));
        EXPECT_EQ(MainAssetNameAndUnload(*asIs), "Sphera");
    }
    EXPECT_EQ(server.Requests().size(), 1u);

    LogCapture log(LogCapture::kConsoleLines);
    RequestHandle checked(new WWWCached(Url().c_str(), 3, crc));
    ASSERT_TRUE(WaitUntilDone(*checked));
    EXPECT_EQ(ErrorOf(*checked), "");
    EXPECT_EQ(MainAssetNameAndUnload(*checked), "Sphere");
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(log.Count("loading from cache: " + Url()), 1);
    EXPECT_EQ(BundleTest::ReadFile(cachedFile), sampleFileBytes);
}

// A cached bundle whose file is already open from another bundle ends the request with that error and
// downloads nothing; a download's error ends it too. Neither exposes bytes: reading them logs the
// cached-request message.
TEST_F(WWWCachedTest, ErrorsEndTheRequestAndTheBytesAreNeverExposed)
{
    {
        RequestHandle first(new WWWCached(Url().c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*first));
        EXPECT_EQ(MainAssetNameAndUnload(*first), "Sphere");
    }
    AssetBundle* mounted = ExtractAssetBundle(run.Path("sample.nerinbundle"));
    ASSERT_NE(mounted, nullptr);
    {
        RequestHandle clash(new WWWCached(Url().c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*clash));
        EXPECT_EQ(ErrorOf(*clash),
                  "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.");
        EXPECT_EQ(clash->GetAssetBundle(), nullptr);
        EXPECT_EQ(clash->GetCurrentDownload(), nullptr);
        LogCapture log;
        EXPECT_FALSE(clash->HasDownloadedOrMayBlock());
        EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which had the following error when downloading.\n"
                                 "Cannot load cached AssetBundle."));
    }
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    UnloadAssetBundle(*mounted, true);
    EXPECT_EQ(server.Requests().size(), 1u);

    RequestHandle missing(new WWWCached(server.URL("/status/404").c_str(), 1, 0));
    ASSERT_TRUE(WaitUntilDone(*missing));
    EXPECT_EQ(ErrorOf(*missing), "404 Not Found\r");
    EXPECT_EQ(missing->GetAssetBundle(), nullptr);

    LogCapture log;
    EXPECT_EQ(missing->GetData(), nullptr);
    EXPECT_EQ(missing->GetSize(), 0u);
    EXPECT_EQ(missing->GetType(), kWWWTypeCached);
    EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 2);
}

// A request for data that is no bundle container ends with an error saying so, logged once, and one for a
// bundle that declares more than may be decompressed into memory ends with the stream's refusal: neither
// is left done without a word.
TEST_F(WWWCachedTest, WhatCanNeverBeABundleEndsTheRequestWithItsError)
{
    {
        const std::string url = server.URL("/bytes/1000");
        LogCapture log;
        RequestHandle request(new WWWCached(url.c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*request));
        const std::string error = "The data downloaded from '" + url + "' is not an asset bundle.";
        EXPECT_EQ(ErrorOf(*request), error);
        EXPECT_EQ(log.Count(error), 1);
        EXPECT_EQ(request->GetAssetBundle(), nullptr);
    }
    const std::string bomb = BundleTest::WriteRawBundle(run, "bomb.nerinbundle", { BundleTest::MakeSampleBundleFile() },
                                                        "--web --declare=3758096384");
    BundleTest::WriteFile(server.GetFolder() + "/bomb.nerinbundle", BundleTest::ReadFile(bomb));
    struct Limit
    {
        Limit() { SetMaximumDecompressedMemory(16 << 20); }
        ~Limit() { SetMaximumDecompressedMemory(0); }
    } limit;
    const std::string url = server.URL("/file/bomb.nerinbundle");
    RequestHandle request(new WWWCached(url.c_str(), 1, 0));
    ASSERT_TRUE(WaitUntilDone(*request));
    EXPECT_EQ(ErrorOf(*request), "Not enough memory to decompress the asset bundle: it unpacks to 3758096384 bytes, and 0 "
                                 "of the 16777216 bytes that asset bundles may unpack into memory are in use. URL: " + url);
    EXPECT_EQ(request->GetAssetBundle(), nullptr);
    EXPECT_EQ(GetDecompressedMemoryInUse(), 0u);
}

// Hostile or damaged cache entries: an "__info" that lists no file or names a file that is not there sends
// the request to the network, which caches the bundle afresh; an entry whose file is no serialized file
// does the same.
TEST_F(WWWCachedTest, DamagedCacheEntriesAreDownloadedAgain)
{
    struct Case
    {
        const char* what;
        const char* info;
        const char* fileContents;
    };
    const Case cases[] = {
        { "no file listed", "-1\n0\n0\n", nullptr },
        { "a listed file is missing", "-1\n0\n1\nCAB-test\n", nullptr },
        { "a file of junk", "-1\n0\n1\nCAB-test\n", "not a serialized file" },
        { "malformed", "garbage", nullptr },
    };
    int version = 10;
    size_t requests = 0;
    for (const Case& c : cases)
    {
        ++version;
        std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
        const std::string folder = cache->GetFolder(cache->URLToPath(Url(), version), true);
        ASSERT_FALSE(folder.empty());
        testutil::WriteFile(folder + "/__info", c.info);
        if (c.fileContents != nullptr)
            testutil::WriteFile(folder + "/CAB-test", c.fileContents);

        LogCapture log;
        RequestHandle request(new WWWCached(Url().c_str(), version, 0));
        ASSERT_TRUE(WaitUntilDone(*request)) << c.what;
        EXPECT_EQ(ErrorOf(*request), "") << c.what;
        EXPECT_EQ(MainAssetNameAndUnload(*request), "Sphere") << c.what;
        EXPECT_EQ(server.Requests().size(), ++requests) << c.what;
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test")) << c.what;
    }
}

// Cancelling while the cache load runs waits for it and unloads the bundle it made; a bundle the script
// already took stays loaded.
TEST_F(WWWCachedTest, CancelUnloadsABundleNobodyTook)
{
    {
        RequestHandle first(new WWWCached(Url().c_str(), 1, 0));
        ASSERT_TRUE(WaitUntilDone(*first));
        EXPECT_EQ(MainAssetNameAndUnload(*first), "Sphere");
    }
    {
        RequestHandle cancelled(new WWWCached(Url().c_str(), 1, 0));
        cancelled->Cancel();
        EXPECT_TRUE(cancelled->IsDone());
        EXPECT_EQ(cancelled->GetAssetBundle(), nullptr);
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    }
    RequestHandle taken(new WWWCached(Url().c_str(), 1, 0));
    AssetBundle* bundle = taken->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    taken->Cancel();
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A cached bundle built for another run-time ends the request with the compatibility message, judged once,
// and its files are closed again.
TEST_F(WWWCachedTest, AnIncompatibleCachedBundleEndsTheRequestAndClosesItsFiles)
{
    BundleTest::SampleBundleOptions options;
    options.fileName = "CAB-old";
    options.runtimeCompatibility = 0;
    const std::string container = BundleTest::WriteRawBundle(run, "old.nerinbundle", { BundleTest::MakeSampleBundleFile(options) });
    BundleTest::WriteFile(server.GetFolder() + "/old.nerinbundle", BundleTest::ReadFile(container));
    const std::string url = server.URL("/file/old.nerinbundle");

    RequestHandle request(new WWWCached(url.c_str(), 1, 0));
    ASSERT_TRUE(WaitUntilDone(*request));
    const std::string expected = "The asset bundle '" + url +
                                 "' could not be loaded because it is not compatible with this newer version of the Nerin runtime. "
                                 "Rebuild the AssetBundle to fix this error.";
    EXPECT_EQ(ErrorOf(*request), expected);
    EXPECT_TRUE(GetCachingManager().IsCached(url, 1));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-old"));
    EXPECT_EQ(request->GetAssetBundle(), nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(ErrorOf(*request), expected);
}

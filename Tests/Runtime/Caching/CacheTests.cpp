#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Caching/Checksums.h"
#include "Runtime/Caching/GlobalCachingManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"

using webtest::CacheRootTest;
using webtest::OtherProcessLock;
using webtest::WaitUntil;

namespace
{
    class CacheTest : public CacheRootTest
    {
    protected:
        // A bundle folder holding one file of `bytes` bytes and its "__info".
        std::string MakeBundle(const std::string& cacheName, const std::string& name, int64_t lastUsed, size_t bytes)
        {
            const std::string folder = root + "/" + cacheName + "/" + name;
            EXPECT_TRUE(CreateDirectoryRecursive(folder));
            testutil::WriteFile(folder + "/CAB-a", std::string(bytes, 'x'));
            EXPECT_GT(CachingManager::WriteInfoFile(folder, { "CAB-a" }, lastUsed), 0u);
            return folder;
        }

        static int64_t Now() { return CachingManager::GenerateTimeStamp(); }

        static std::vector<std::string> IndexPaths(Cache& cache)
        {
            std::vector<std::string> paths;
            for (const Cache::CachedFile& file : cache.GetIndex())
                paths.push_back(file.path);
            return paths;
        }
    };
}

TEST_F(CacheTest, CurrentCacheIsTheCompanyProductFolderWhenItExistsElseTheBundleIdentifier)
{
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetName(), "Game: 1");
    EXPECT_TRUE(GetCachingManager().GetEnabled());
    CleanupCachingManager();

    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Nerin/My Co._Game:_1"));
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetName(), "Nerin/My Co._Game:_1");
}

TEST_F(CacheTest, TempFoldersAreFreshFoldersInTheRootsTempFolder)
{
    const std::string a = CachingManager::GetTempFolder();
    const std::string b = CachingManager::GetTempFolder();
    EXPECT_NE(a, b);
    for (const std::string& folder : { a, b })
    {
        ASSERT_EQ(folder.substr(0, root.size() + 6), root + "/Temp/") << folder;
        EXPECT_EQ(folder.size(), root.size() + 6 + 32);
        EXPECT_TRUE(IsDirectoryCreated(folder));
    }
}

TEST_F(CacheTest, BundleInfoFileIsWrittenAsLines)
{
    const std::string folder = root + "/Game/bundle";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    EXPECT_EQ(CachingManager::WriteInfoFile(folder, { "CAB-a", "CAB-b" }, 1700000000), 28u);
    EXPECT_EQ(testutil::ReadFile(folder + "/__info"), "-1\n1700000000\n2\nCAB-a\nCAB-b\n");
}

TEST_F(CacheTest, BundleInfoFilesReadAsWrittenByHand)
{
    struct Case
    {
        const char* text;
        bool readsWithNames;
        bool readsWithoutNames;
        int64_t lastUsed;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { "-1\n1700000000\n2\nCAB-a\nCAB-b\n", true, true, 1700000000, { "CAB-a", "CAB-b" } },
        { "-1\n\n17\n\n1\n\nCAB-a\n", true, true, 17, { "CAB-a" } },
        { "-1\n17\n1\nCAB-a\nextra\n", true, true, 17, { "CAB-a" } },
        // Two names listed, one held.
        { "-1\n17\n2\nCAB-a\n", false, true, 17, {} },
        { "1\n17\n1\nCAB-a\n", false, false, 0, {} },
        { "x\n17\n1\nCAB-a\n", false, false, 0, {} },
        { "-1\n17\n", false, false, 0, {} },
        // A file written for no files never reads back with its names.
        { "-1\n17\n0\n", false, true, 17, {} },
        { "-1\n17\n-2\nCAB-a\n", false, true, 17, {} },
        { "-1\n17\n1\n__info\n", false, true, 17, {} },
        { "-1\n17\n1\n__lock\n", false, true, 17, {} },
        { "-1\n17\n1\n../escape\n", false, true, 17, {} },
        { "-1\n17\n1\n..\n", false, true, 17, {} },
        { "", false, false, 0, {} },
    };
    const std::string folder = root + "/Game/bundle";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    for (const Case& c : cases)
    {
        testutil::WriteFile(folder + "/__info", c.text);
        int64_t lastUsed = 0;
        std::vector<std::string> names;
        EXPECT_EQ(CachingManager::ReadInfoFile(folder, &lastUsed, &names), c.readsWithNames) << c.text;
        if (c.readsWithNames)
        {
            EXPECT_EQ(names, c.names) << c.text;
            EXPECT_EQ(lastUsed, c.lastUsed) << c.text;
        }
        lastUsed = 0;
        EXPECT_EQ(CachingManager::ReadInfoFile(folder, &lastUsed, nullptr), c.readsWithoutNames) << c.text;
        EXPECT_EQ(lastUsed, c.lastUsed) << c.text;
    }
    EXPECT_FALSE(CachingManager::ReadInfoFile(root + "/Game/missing", nullptr, nullptr));
}

TEST_F(CacheTest, CacheInfoFileHoldsExpiryTimeAndLeastRecentUse)
{
    const int64_t now = Now();
    MakeBundle("Game", "older", now - 1000, 10);
    MakeBundle("Game", "newer", now - 500, 10);
    Cache cache("Game");
    cache.ReadCacheIndex(true);
    ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));
    EXPECT_EQ(testutil::ReadFile(root + "/Game/__info"),
              Format("%lld\n1\n%lld\n", (long long)cache.GetExpiryTime(), (long long)(now - 1000)));

    testutil::WriteFile(root + "/Game/__info", "12345\n1\n0\n");
    Cache again("Game");
    again.ReadCacheIndex(false);
    EXPECT_EQ(again.GetExpiryTime(), 12345);
    EXPECT_TRUE(again.GetIndex().empty());
}

// Without its reader thread the index is read on the caller, with one line: the cache is ready at once
// and holds what is on disk.
TEST_F(CacheTest, TheIndexIsReadOnTheCallerWhenItsThreadCannotStart)
{
    const int64_t now = Now();
    MakeBundle("Game", "one", now - 100, 10);
    MakeBundle("Game", "two", now - 50, 20);
    Cache cache("Game");
    LogCapture log(LogCapture::kConsoleLines);
    {
        NoDefaultStackThreads noThreads;
        cache.ReadCacheIndex(true);
    }
    EXPECT_TRUE(cache.IsReady());
    EXPECT_EQ(cache.GetIndex().size(), 2u);
    EXPECT_EQ(log.Count("Could not create thread 'NerinCacheIndex' (Resource temporarily unavailable): the cache index is read on the calling thread"), 1);
}

TEST_F(CacheTest, ExpiredBundleIsDeletedWhenTheIndexIsRead)
{
    const int64_t now = Now();
    const std::string fresh = MakeBundle("Game", "fresh@7", now - 100, 1000);
    const std::string expired = MakeBundle("Game", "expired", now - Cache::kMaxExpirationDelaySeconds - 100, 1000);
    Cache cache("Game");
    cache.ReadCacheIndex(true);
    ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));

    EXPECT_FALSE(IsDirectoryCreated(expired));
    ASSERT_TRUE(IsDirectoryCreated(fresh));
    const std::vector<Cache::CachedFile> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].path, fresh);
    EXPECT_EQ(index[0].version, 7);
    EXPECT_EQ(index[0].lastUsed, now - 100);
    EXPECT_EQ(index[0].size, 1000u + testutil::ReadFile(fresh + "/__info").size());
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), int64_t(index[0].size));
}

// A bundle whose info file holds no time of last use (0) has no age to expire by: it stays.
TEST_F(CacheTest, ABundleWithoutATimeOfLastUseIsKeptWhenTheIndexIsRead)
{
    const std::string timeless = MakeBundle("Game", "timeless", 0, 1000);
    Cache cache("Game");
    cache.ReadCacheIndex(true);
    ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));
    EXPECT_TRUE(IsDirectoryCreated(timeless));
    EXPECT_EQ(IndexPaths(cache), (std::vector<std::string>{ timeless }));
}

TEST_F(CacheTest, ExpirationDelayAboveTheLargestIsClampedWithAnError)
{
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Game"));
    Cache cache("Game");
    LogCapture log;
    cache.SetExpirationDelay(12960001);
    EXPECT_EQ(cache.GetExpirationDelay(), 12960000);
    EXPECT_EQ(log.Count("Cache expiration may not be higher then 12960000"), 1);

    log.Clear();
    const int64_t before = Now();
    cache.SetExpirationDelay(100);
    EXPECT_EQ(cache.GetExpirationDelay(), 100);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_GE(cache.GetExpiryTime(), before + 100);
    EXPECT_LE(cache.GetExpiryTime(), Now() + 100);
}

// The largest expiration delay itself is allowed: kept as it is, without an error.
TEST_F(CacheTest, TheLargestExpirationDelayIsKeptWithoutAnError)
{
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Game"));
    Cache cache("Game");
    LogCapture log;
    cache.SetExpirationDelay(Cache::kMaxExpirationDelaySeconds);
    EXPECT_EQ(cache.GetExpirationDelay(), Cache::kMaxExpirationDelaySeconds);
    EXPECT_TRUE(log.Messages().empty());
}

// A bundle folder removed behind the cache's back counts as room already made: FreeSpace drops it from
// the index, with its bytes, and needs delete nothing else.
TEST_F(CacheTest, FreeSpaceCountsABundleRemovedBehindItsBackAsFreed)
{
    const int64_t now = Now();
    const std::string removed = MakeBundle("Game", "removed", now - 300, 1000);
    const std::string kept = MakeBundle("Game", "kept", now - 100, 1000);
    Cache cache("Game");
    cache.ReadCacheIndex(true);
    ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));
    const int64_t used = cache.GetCachingDiskSpaceUsed();
    cache.SetMaximumDiskSpaceAvailable(used);
    ASSERT_TRUE(DeleteFileOrDirectory(removed));
    EXPECT_TRUE(cache.FreeSpace(500));
    EXPECT_TRUE(IsDirectoryCreated(kept));
    EXPECT_EQ(IndexPaths(cache), (std::vector<std::string>{ kept }));
    EXPECT_LT(cache.GetCachingDiskSpaceUsed(), used);
}

TEST_F(CacheTest, FreeSpaceSkipsABundleLockedByAnotherProcess)
{
    const int64_t now = Now();
    const std::string oldest = MakeBundle("Game", "oldest", now - 300, 1000);
    const std::string middle = MakeBundle("Game", "middle", now - 200, 1000);
    const std::string newest = MakeBundle("Game", "newest", now - 100, 1000);
    Cache cache("Game");
    cache.ReadCacheIndex(true);
    ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));
    ASSERT_EQ(IndexPaths(cache), (std::vector<std::string>{ oldest, middle, newest }));

    OtherProcessLock lock(oldest + "/CAB-a");
    ASSERT_TRUE(lock.IsHeld());
    cache.SetMaximumDiskSpaceAvailable(cache.GetCachingDiskSpaceUsed());
    EXPECT_TRUE(cache.FreeSpace(500));
    EXPECT_TRUE(IsDirectoryCreated(oldest));
    EXPECT_FALSE(IsDirectoryCreated(middle));
    EXPECT_TRUE(IsDirectoryCreated(newest));
    EXPECT_EQ(IndexPaths(cache), (std::vector<std::string>{ oldest, newest }));

    // The locked bundle is never taken, so this much room cannot be made.
    EXPECT_FALSE(cache.FreeSpace(cache.GetMaximumDiskSpaceAvailable()));
    EXPECT_TRUE(IsDirectoryCreated(oldest));
    EXPECT_EQ(IndexPaths(cache), (std::vector<std::string>{ oldest }));
}

// FreeSpace deletes the least recently used bundles only while less room than asked for is free:
// exactly the room asked for deletes nothing.
TEST_F(CacheTest, FreeSpaceDeletesNothingWhenExactlyTheRoomAskedForIsFree)
{
    struct Case { int64_t free; int64_t asked; bool oldestKept; };
    const Case cases[] = {
        {1000, 999, true},
        {1000, 1000, true},
        {1000, 1001, false},
        {0, 0, true},
    };
    int made = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.free << " free, " << c.asked << " asked");
        const std::string name = "Room" + std::to_string(made++);
        const int64_t now = Now();
        const std::string oldest = MakeBundle(name, "oldest", now - 200, 1000);
        const std::string newest = MakeBundle(name, "newest", now - 100, 1000);
        Cache cache(name);
        cache.ReadCacheIndex(true);
        ASSERT_TRUE(WaitUntil([&] { return cache.IsReady(); }));
        cache.SetMaximumDiskSpaceAvailable(cache.GetCachingDiskSpaceUsed() + c.free);
        EXPECT_TRUE(cache.FreeSpace(c.asked));
        EXPECT_EQ(c.oldestKept, IsDirectoryCreated(oldest));
        EXPECT_TRUE(IsDirectoryCreated(newest));
    }
}

TEST_F(CacheTest, ClearTempFolderKeepsOnlyAFolderLockedByItsWriter)
{
    for (const char* name : { "locked", "unlocked", "nolock" })
        ASSERT_TRUE(CreateDirectoryRecursive(root + "/Temp/" + name));
    testutil::WriteFile(root + "/Temp/locked/CAB-a", "x");
    testutil::WriteFile(root + "/Temp/unlocked/__lock", "");
    testutil::WriteFile(root + "/Temp/nolock/CAB-a", "x");
    OtherProcessLock lock(root + "/Temp/locked/__lock");
    ASSERT_TRUE(lock.IsHeld());

    CachingManager::ClearTempFolder();
    EXPECT_TRUE(IsFileCreated(root + "/Temp/locked/CAB-a"));
    EXPECT_FALSE(IsDirectoryCreated(root + "/Temp/unlocked"));
    EXPECT_FALSE(IsDirectoryCreated(root + "/Temp/nolock"));
}

TEST_F(CacheTest, URLsNamingTheSameFileShareAKeyPerVersion)
{
    Cache cache("Game");
    const std::string key = cache.URLToPath("http://one.example/path/to/bundle.nerinbundle", 3);
    EXPECT_EQ(key, cache.URLToPath("https://two.example/other/bundle.nerinbundle?session=42&x=1", 3));
    EXPECT_EQ(key, GenerateHash("bundle.nerinbundle@3", 20));
    EXPECT_EQ(cache.URLToPath("http://one.example/bundle.nerinbundle", 0), GenerateHash("bundle.nerinbundle", 18));
    EXPECT_NE(key, cache.URLToPath("http://one.example/bundle.nerinbundle", 4));
    EXPECT_NE(key, cache.URLToPath("http://one.example/other.nerinbundle", 3));
}

TEST_F(CacheTest, IsCachedAndMarkAsUsedReadTheBundlesInfoFile)
{
    CachingManager& manager = GetCachingManager();
    std::shared_ptr<Cache> cache = manager.GetCurrentCache();
    ASSERT_TRUE(WaitUntil([&] { return manager.GetIsReady(); }));
    const std::string url = "http://example.test/bundles/level.nerinbundle";
    const std::string folder = cache->GetFolder(cache->URLToPath(url, 1), true);
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(manager.IsCached(url, 1));
    EXPECT_FALSE(manager.MarkAsUsed(url, 1));

    testutil::WriteFile(folder + "/__info", "-1\n17\n2\nCAB-a\n");
    EXPECT_FALSE(manager.IsCached(url, 1));
    testutil::WriteFile(folder + "/__info", "-1\n17\n2\nCAB-a\nCAB-b\n");
    EXPECT_TRUE(manager.IsCached(url, 1));
    EXPECT_FALSE(manager.IsCached(url, 2));

    const int64_t before = Now();
    EXPECT_TRUE(manager.MarkAsUsed(url, 1));
    int64_t lastUsed = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &lastUsed, &names));
    EXPECT_GE(lastUsed, before);
    EXPECT_EQ(names, (std::vector<std::string>{ "CAB-a", "CAB-b" }));
}

TEST_F(CacheTest, ListingDeletesExpiredCachesAndWritesOnlyIntoCaches)
{
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Old"));
    testutil::WriteFile(root + "/Old/__info", "1000\n1\n0\n");
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Fresh"));
    // A damaged "__info" tells no expiry time, so the cache it describes is kept.
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Damaged"));
    testutil::WriteFile(root + "/Damaged/__info", "garbage\n1\n0\n");
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Temp/writer"));
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Nerin/Other Co_Other Game"));

    GlobalCachingManager& global = GetGlobalCachingManager();
    global.ClearAllExpiredCaches();
    EXPECT_FALSE(IsDirectoryCreated(root + "/Old"));
    EXPECT_TRUE(IsDirectoryCreated(root + "/Fresh"));
    EXPECT_TRUE(IsDirectoryCreated(root + "/Damaged"));

    std::vector<std::string> names;
    for (const auto& cache : global.GetCacheIndices())
    {
        names.push_back(cache->GetName());
        ASSERT_TRUE(WaitUntil([&] { return cache->IsReady(); }));
    }
    EXPECT_EQ(names, (std::vector<std::string>{ "Damaged", "Fresh", "Nerin/Other Co_Other Game" }));
    global.Dispose();
    EXPECT_TRUE(IsFileCreated(root + "/Fresh/__info"));
    EXPECT_TRUE(IsFileCreated(root + "/Nerin/Other Co_Other Game/__info"));
    EXPECT_FALSE(IsFileCreated(root + "/Nerin/__info"));
    EXPECT_FALSE(IsFileCreated(root + "/Temp/__info"));
    EXPECT_EQ(webtest::ListFilesBelow(root + "/Temp"), std::vector<std::string>{});
}

TEST_F(CacheTest, CleanCacheRefusesUnsafeNamesAndFoldersInUse)
{
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Game/bundle"));
    testutil::WriteFile(root + "/Game/bundle/CAB-a", "x");
    for (const char* name : { "", ".", "..", "Game/..", "../Game", "/Game", "Game/", "Game//bundle" })
        EXPECT_FALSE(CachingManager::CleanCache(name)) << name;
    {
        OtherProcessLock lock(root + "/Game/bundle/CAB-a");
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_FALSE(CachingManager::CleanCache("Game"));
        EXPECT_TRUE(IsDirectoryCreated(root + "/Game"));
    }
    EXPECT_TRUE(CachingManager::CleanCache("Game"));
    EXPECT_FALSE(IsDirectoryCreated(root + "/Game"));
    EXPECT_TRUE(IsDirectoryCreated(root));
}

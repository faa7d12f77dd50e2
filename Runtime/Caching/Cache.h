#pragma once
// One cache of downloaded bundles: the folder root/name (CachingManager.h has the root), holding one
// folder per bundle, named by URLToPath, and the cache's own "__info" file (expiry time, the constant 1,
// the last use of the least recently used bundle). Its index lists the bundles by last use, least
// recent first, with their sizes; a background thread builds it by walking the folder, deleting the
// bundles unused for longer than the expiration delay, and until it is ready eviction sees an empty
// index. The cache mutex guards the index and the used bytes: FreeSpace, AddToCache and UpdateTimestamp
// may be called from any thread (the web streams' decompression threads call them); everything else
// belongs to the thread that owns the cache (the main thread). Between processes the only protection
// is file locks: a bundle folder holding a locked file is never evicted or cleaned.

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class Cache
{
public:
    struct CachedFile
    {
        std::string path;
        uint64_t size = 0;
        int version = 0;
        // Seconds since 1970.
        int64_t lastUsed = 0;

        bool operator<(const CachedFile& other) const { return lastUsed < other.lastUsed; }
    };

    enum
    {
        // 150 days, the default and the largest expiration delay.
        kMaxExpirationDelaySeconds = 12960000
    };

    // The cache folder root/name; a name that is empty has no folder and caches nothing.
    explicit Cache(const std::string& name);
    // Stops and joins the index reader.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    const std::string& GetName() const { return m_Name; }

    // Expiry time = now + expiration delay, or line 1 of the cache's "__info" when it has one. In the
    // background: empties the index and starts the reader thread, which sets ready when done; otherwise
    // only sets ready, the index staying empty.
    void ReadCacheIndex(bool inBackground);
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }

    // Indexes a bundle folder of the given size, unless its "__info" says it was last used longer than the
    // expiration delay ago: then the folder is deleted. A folder already indexed is replaced.
    void AddToCache(const std::string& folder, uint64_t size);
    // Moves the folder's entry to the given last-use time; nothing when it is not indexed.
    void UpdateTimestamp(const std::string& folder, int64_t time);
    // Deletes least recently used bundles that are not in use until maximum − used ≥ bytes; whether
    // that much room exists now.
    bool FreeSpace(int64_t bytes);
    // Deletes the whole cache folder unless something in it is in use; whether it was deleted.
    bool CleanCache();

    // Seconds; above the largest delay is an error, and the largest is stored. Renews the expiry time.
    void SetExpirationDelay(int seconds);
    int GetExpirationDelay() const { return m_ExpirationDelay.load(std::memory_order_relaxed); }
    void SetMaximumDiskSpaceAvailable(int64_t bytes);
    int64_t GetMaximumDiskSpaceAvailable() const { return m_MaximumBytes.load(std::memory_order_relaxed); }
    int64_t GetCachingDiskSpaceUsed();
    int64_t GetExpiryTime() const { return m_ExpiryTime; }
    // Whether URLToPath adds the player's absolute URL to the key.
    void SetIncludeAbsoluteURL(bool include) { m_IncludeAbsoluteURL = include; }

    // root/name/relative, created with its missing parents on request; empty when the cache has no name
    // or the folder cannot be created.
    std::string GetFolder(const std::string& relative, bool create) const;
    // The bundle folder name of a URL and version: the SHA-1 of the URL's last path component without its
    // query, then "@version" unless the version is 0. Two URLs naming the same file share the folder.
    std::string URLToPath(const std::string& url, int version) const;
    // Writes the cache's "__info" when the cache folder exists; renewing sets expiry = now + delay.
    void WriteCacheInfoFile(bool renew);

    // A copy of the index, least recently used first.
    std::vector<CachedFile> GetIndex();

private:
    static void* ReadCacheIndexThreaded(void* self);
    void WriteCacheInfoFileInternal(bool renew);
    void RemoveFromIndexInternal(const std::string& folder);
    void StopReader();

    std::string m_Name;
    bool m_IncludeAbsoluteURL = false;
    int64_t m_ExpiryTime;
    std::atomic<int64_t> m_MaximumBytes;
    int64_t m_UsedBytes = 0;
    std::atomic<int> m_ExpirationDelay;
    Thread m_Reader;
    Mutex m_Mutex;
    // The index is read; also the reader's request to stop.
    std::atomic<bool> m_Ready;
    std::multiset<CachedFile> m_Index;
};

#pragma once
// The list of every cache under the cache root: each folder directly below the root but "Temp" (the
// writers' folder) and "Nerin", whose own sub-folders are the caches named after a company and product.
// Reading a cache whose expiry time has passed deletes it whole instead of listing it. Main thread.

#include <memory>
#include <vector>

class Cache;

class GlobalCachingManager
{
public:
    GlobalCachingManager();
    ~GlobalCachingManager();

    // Read on first call, each cache's index in the background.
    const std::vector<std::unique_ptr<Cache>>& GetCacheIndices();
    // Both drop the list, so that the next GetCacheIndices reads it again.
    void RebuildAllCaches();
    void Dispose();
    // Reads every cache without background threads, which deletes the expired ones, and drops the list.
    void ClearAllExpiredCaches();

    static void ReadCacheIndices(std::vector<std::unique_ptr<Cache>>& caches, bool inBackground);

private:
    bool m_IsRead = false;
    std::vector<std::unique_ptr<Cache>> m_Caches;
};

GlobalCachingManager& GetGlobalCachingManager();

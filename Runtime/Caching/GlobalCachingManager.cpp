#include "Runtime/Caching/GlobalCachingManager.h"

#include <set>
#include <string>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Folder names below the root, sub-folders only.
    std::vector<std::string> ListFolders(const std::string& folder)
    {
        std::vector<std::string> names;
        std::set<std::string> entries;
        if (folder.empty() || !GetFolderContentsAtPath(folder, entries))
            return names;
        for (const std::string& entry : entries)
        {
            if (IsDirectoryCreated(entry))
                names.push_back(GetLastPathNameComponent(entry));
        }
        return names;
    }

    void AddCache(const std::string& name, bool inBackground, std::vector<std::unique_ptr<Cache>>& caches)
    {
        std::unique_ptr<Cache> cache = std::make_unique<Cache>(name);
        cache->ReadCacheIndex(false);
        if (cache->GetExpiryTime() < CachingManager::GenerateTimeStamp())
        {
            DeleteFileOrDirectory(cache->GetFolder(std::string(), false));
            return;
        }
        if (inBackground)
            cache->ReadCacheIndex(true);
        caches.push_back(std::move(cache));
    }
}

GlobalCachingManager::GlobalCachingManager() {}
GlobalCachingManager::~GlobalCachingManager() {}

const std::vector<std::unique_ptr<Cache>>& GlobalCachingManager::GetCacheIndices()
{
    if (!m_IsRead)
    {
        ReadCacheIndices(m_Caches, true);
        m_IsRead = true;
    }
    return m_Caches;
}

void GlobalCachingManager::RebuildAllCaches() { Dispose(); }

void GlobalCachingManager::Dispose()
{
    m_Caches.clear();
    m_IsRead = false;
}

void GlobalCachingManager::ClearAllExpiredCaches()
{
    std::vector<std::unique_ptr<Cache>> caches;
    ReadCacheIndices(caches, false);
    Dispose();
}

void GlobalCachingManager::ReadCacheIndices(std::vector<std::unique_ptr<Cache>>& caches, bool inBackground)
{
    caches.clear();
    const std::string root = GetPlatformCachePath();
    for (const std::string& name : ListFolders(root))
    {
        if (name == "Temp")
            continue;
        if (name != "Nerin")
        {
            AddCache(name, inBackground, caches);
            continue;
        }
        for (const std::string& inner : ListFolders(AppendPathName(root, name)))
            AddCache(name + "/" + inner, inBackground, caches);
    }
}

GlobalCachingManager& GetGlobalCachingManager()
{
    static GlobalCachingManager s_Manager;
    return s_Manager;
}

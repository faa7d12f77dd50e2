#include "Runtime/Caching/Cache.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Caching/Checksums.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The number after the last "@" of the folder's last path component; 0 without one.
    int VersionFromFolder(const std::string& folder)
    {
        std::string last = GetLastPathNameComponent(folder);
        size_t at = last.rfind('@');
        return at == std::string::npos ? 0 : StringToInt(last.c_str() + at + 1);
    }

    // A decimal number, nothing else on the line.
    bool ParseExpiryTime(const std::string& line, int64_t& out)
    {
        if (line.empty())
            return false;
        errno = 0;
        char* end = nullptr;
        const long long value = strtoll(line.c_str(), &end, 10);
        if (end == line.c_str() || *end != '\0' || errno == ERANGE)
            return false;
        out = int64_t(value);
        return true;
    }
}

Cache::Cache(const std::string& name)
    : m_Name(name)
    , m_ExpiryTime(INT_MAX)
    , m_MaximumBytes(LLONG_MAX)
    , m_ExpirationDelay(kMaxExpirationDelaySeconds)
    , m_Ready(false)
{
    m_Reader.SetName("NerinCacheIndex");
}

Cache::~Cache() { StopReader(); }

void Cache::StopReader()
{
    if (m_Reader.IsRunning())
        m_Ready.store(true, std::memory_order_release);
    m_Reader.WaitForExit(true);
}

std::string Cache::GetFolder(const std::string& relative, bool create) const
{
    if (m_Name.empty())
        return std::string();
    return GetCachingManagerPath(AppendPathName(m_Name, relative), create);
}

void Cache::ReadCacheIndex(bool inBackground)
{
    StopReader();
    m_ExpiryTime = CachingManager::GenerateTimeStamp() + GetExpirationDelay();
    std::string info;
    std::string folder = GetFolder(std::string(), false);
    if (!folder.empty() && ReadStringFromFile(&info, AppendPathName(folder, kCacheInfoFileName)))
    {
        std::vector<std::string> lines;
        Split(info, '\n', lines);
        // Only a number counts: a damaged file must not expire (and so delete) the whole cache.
        int64_t expiry = 0;
        if (!lines.empty() && ParseExpiryTime(lines[0], expiry))
            m_ExpiryTime = expiry;
    }

    if (!inBackground)
    {
        m_Ready.store(true, std::memory_order_release);
        return;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Ready.store(false, std::memory_order_release);
        m_Index.clear();
        m_UsedBytes = 0;
    }
    if (const int error = m_Reader.TryRun(&Cache::ReadCacheIndexThreaded, this))
    {
        printf_console("Could not create thread 'NerinCacheIndex' (%s): the cache index is read on the calling thread\n", std::strerror(error));
        ReadCacheIndexThreaded(this);
    }
}

void* Cache::ReadCacheIndexThreaded(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::set<std::string> entries;
    std::string folder = cache.GetFolder(std::string(), false);
    if (!folder.empty())
        GetFolderContentsAtPath(folder, entries);
    for (const std::string& entry : entries)
    {
        if (cache.m_Ready.load(std::memory_order_acquire) || cache.m_Reader.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(entry))
            cache.AddToCache(entry, GetFolderSizeRecursive(entry));
    }
    Mutex::AutoLock lock(cache.m_Mutex);
    cache.WriteCacheInfoFileInternal(false);
    cache.m_Ready.store(true, std::memory_order_release);
    return nullptr;
}

void Cache::RemoveFromIndexInternal(const std::string& folder)
{
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            m_UsedBytes -= int64_t(it->size);
            m_Index.erase(it);
            return;
        }
    }
}

void Cache::AddToCache(const std::string& folder, uint64_t size)
{
    int64_t lastUsed = 0;
    CachingManager::ReadInfoFile(folder, &lastUsed, nullptr);
    if (lastUsed > 0 && lastUsed < CachingManager::GenerateTimeStamp() - GetExpirationDelay())
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    CachedFile file;
    file.path = folder;
    file.size = size;
    file.version = VersionFromFolder(folder);
    file.lastUsed = lastUsed;

    Mutex::AutoLock lock(m_Mutex);
    // A bundle downloaded again under the same key replaces its old entry.
    RemoveFromIndexInternal(folder);
    m_UsedBytes += int64_t(size);
    m_Index.insert(file);
}

void Cache::UpdateTimestamp(const std::string& folder, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            CachedFile file = *it;
            m_Index.erase(it);
            file.lastUsed = time;
            m_Index.insert(file);
            return;
        }
    }
}

bool Cache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_Index.begin();
    while (GetMaximumDiskSpaceAvailable() - m_UsedBytes < bytes && it != m_Index.end())
    {
        const bool gone = !IsDirectoryCreated(it->path);
        if (gone || (!IsFileOrDirectoryInUse(it->path) && DeleteFileOrDirectory(it->path)))
        {
            m_UsedBytes -= int64_t(it->size);
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return GetMaximumDiskSpaceAvailable() - m_UsedBytes >= bytes;
}

bool Cache::CleanCache()
{
    StopReader();
    Mutex::AutoLock lock(m_Mutex);
    if (!CachingManager::CleanCache(m_Name))
        return false;
    m_UsedBytes = 0;
    m_Index.clear();
    return true;
}

void Cache::SetExpirationDelay(int seconds)
{
    if (seconds > kMaxExpirationDelaySeconds)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", int(kMaxExpirationDelaySeconds)));
        seconds = kMaxExpirationDelaySeconds;
    }
    m_ExpirationDelay.store(seconds, std::memory_order_relaxed);
    WriteCacheInfoFile(true);
}

void Cache::SetMaximumDiskSpaceAvailable(int64_t bytes) { m_MaximumBytes.store(bytes, std::memory_order_relaxed); }

int64_t Cache::GetCachingDiskSpaceUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

std::vector<Cache::CachedFile> Cache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    return std::vector<CachedFile>(m_Index.begin(), m_Index.end());
}

std::string Cache::URLToPath(const std::string& url, int version) const
{
    std::string key = GetLastPathNameComponent(url);
    size_t query = key.find('?');
    if (query != std::string::npos)
        key.resize(query);
    if (m_IncludeAbsoluteURL)
    {
        if (PlayerSettings* settings = GetPlayerSettingsPtr())
            key += settings->absoluteURL;
    }
    if (version != 0)
        key += Format("@%d", version);
    return GenerateHash(key.data(), key.size());
}

void Cache::WriteCacheInfoFile(bool renew)
{
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfoFileInternal(renew);
}

void Cache::WriteCacheInfoFileInternal(bool renew)
{
    std::string folder = GetFolder(std::string(), false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (renew)
        m_ExpiryTime = CachingManager::GenerateTimeStamp() + GetExpirationDelay();
    const unsigned long long leastRecent = m_Index.empty() ? 0ull : (unsigned long long)m_Index.begin()->lastUsed;
    std::string text = Format("%llu\n%d\n%llu\n", (unsigned long long)m_ExpiryTime, 1, leastRecent);
    File file;
    if (file.Open(AppendPathName(folder, kCacheInfoFileName), File::kWritePermission,
                  File::kSilentReturnOnOpenFail | File::kRetryOnOpenFail))
    {
        file.Write(text.data(), text.size());
        file.Close();
    }
}

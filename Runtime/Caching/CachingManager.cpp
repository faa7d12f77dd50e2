#include "Runtime/Caching/CachingManager.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/GlobalCachingManager.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/IPlayerInfo.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kTempFolderName[] = "Temp";
    const char kLegacyFolderName[] = "Nerin";

    // A relative path of one or more components, none of them empty, "." or "..".
    bool IsSafeRelativePath(const std::string& path)
    {
        if (path.empty() || path.front() == '/' || path.back() == '/')
            return false;
        size_t start = 0;
        while (start <= path.size())
        {
            size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string component = path.substr(start, end - start);
            if (component.empty() || component == "." || component == "..")
                return false;
            start = end + 1;
        }
        return true;
    }

    std::mutex s_ManagerMutex;
    CachingManager* s_Manager = nullptr;

    RegisterRuntimeInitializeAndCleanup s_CachingManagerCallbacks(nullptr, &CleanupCachingManager);
}

const char kCacheInfoFileName[] = "__info";
const char kCacheLockFileName[] = "__lock";

std::string GetPlatformCachePath() { return GetUserBundleCacheFolder(); }

std::string GetCachingManagerPath(const std::string& relative, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (root.empty())
        return std::string();
    if (relative.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, relative);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

uint64_t GetFolderSizeRecursive(const std::string& path)
{
    uint64_t total = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_symlink(error) && it->is_regular_file(error))
            total += it->file_size(error);
    }
    return total;
}

std::string GetDefaultApplicationIdentifierForCache(bool legacy)
{
    std::string name;
    if (legacy)
    {
        std::string company, product;
        IPlayerInfo* info = GetIPlayerInfo();
        if (info == nullptr || !info->GetPlayerNames(company, product))
            return std::string();
        ConvertToLegalPathNameBroken(company);
        ConvertToLegalPathNameBroken(product);
        name = std::string(kLegacyFolderName) + "/" + company + "_" + product;
    }
    else
    {
        name = GetApplicationSpecificDataPathAppendix(false);
        // The root's own folders never serve as one game's cache.
        if (name == kTempFolderName || name == kLegacyFolderName)
            return std::string();
    }
    return IsSafeRelativePath(name) ? name : std::string();
}

bool IsValidCacheFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name == kCacheInfoFileName || name == kCacheLockFileName)
        return false;
    for (char c : name)
    {
        // Control characters would break the line-per-name "__info" file.
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20)
            return false;
    }
    return true;
}

CachingManager::CachingManager() {}

CachingManager::~CachingManager() { Dispose(); }

void CachingManager::Dispose()
{
    GetGlobalCachingManager().Dispose();
    std::shared_ptr<Cache> previous;
    {
        Mutex::AutoLock lock(m_CurrentCacheMutex);
        previous.swap(m_CurrentCache);
    }
}

void CachingManager::Reset()
{
    Dispose();
    std::string name = GetDefaultApplicationIdentifierForCache(true);
    if (name.empty() || !IsDirectoryCreated(GetCachingManagerPath(name, false)))
        name = GetDefaultApplicationIdentifierForCache(false);
    SetCurrentCache(name, LLONG_MAX, false);
    GetGlobalCachingManager().ClearAllExpiredCaches();
    ClearTempFolder();
    m_Enabled = true;
}

void CachingManager::SetCurrentCache(const std::string& name, int64_t maximumBytes, bool includeAbsoluteURL)
{
    {
        std::shared_ptr<Cache> previous;
        Mutex::AutoLock lock(m_CurrentCacheMutex);
        previous.swap(m_CurrentCache);
    }
    std::shared_ptr<Cache> cache = std::make_shared<Cache>(name);
    const std::string folder = cache->GetFolder(std::string(), false);
    if (!folder.empty() && IsDirectoryCreated(folder))
        cache->WriteCacheInfoFile(true);
    cache->SetMaximumDiskSpaceAvailable(maximumBytes);
    cache->SetIncludeAbsoluteURL(includeAbsoluteURL);
    cache->ReadCacheIndex(true);
    Mutex::AutoLock lock(m_CurrentCacheMutex);
    m_CurrentCache = cache;
}

std::shared_ptr<Cache> CachingManager::GetCurrentCache() const
{
    Mutex::AutoLock lock(m_CurrentCacheMutex);
    return m_CurrentCache;
}

int64_t CachingManager::GetCachingDiskSpaceUsed() const
{
    std::shared_ptr<Cache> cache = GetCurrentCache();
    return cache ? cache->GetCachingDiskSpaceUsed() : 0;
}

int64_t CachingManager::GetCachingDiskSpaceFree() const
{
    return GetMaximumDiskSpaceAvailable() - GetCachingDiskSpaceUsed();
}

int64_t CachingManager::GetMaximumDiskSpaceAvailable() const
{
    std::shared_ptr<Cache> cache = GetCurrentCache();
    return cache ? cache->GetMaximumDiskSpaceAvailable() : 0;
}

void CachingManager::SetMaximumDiskSpaceAvailable(int64_t bytes)
{
    if (std::shared_ptr<Cache> cache = GetCurrentCache())
        cache->SetMaximumDiskSpaceAvailable(bytes);
}

int CachingManager::GetExpirationDelay() const
{
    std::shared_ptr<Cache> cache = GetCurrentCache();
    return cache ? cache->GetExpirationDelay() : int(Cache::kMaxExpirationDelaySeconds);
}

bool CachingManager::GetIsReady() const
{
    std::shared_ptr<Cache> cache = GetCurrentCache();
    return cache && cache->IsReady();
}

int64_t CachingManager::GenerateTimeStamp() { return int64_t(time(nullptr)); }

bool CachingManager::ReadCachedBundle(const std::string& url, int version, std::string& outFolder,
                                      std::vector<std::string>& outNames) const
{
    std::shared_ptr<Cache> cache = GetCurrentCache();
    outFolder = cache ? cache->GetFolder(cache->URLToPath(url, version), false) : std::string();
    return !outFolder.empty() && ReadInfoFile(outFolder, nullptr, &outNames);
}

bool CachingManager::IsCached(const std::string& url, int version) const
{
    std::string folder;
    std::vector<std::string> names;
    return ReadCachedBundle(url, version, folder, names);
}

bool CachingManager::MarkAsUsed(const std::string& url, int version) const
{
    std::string folder;
    std::vector<std::string> names;
    if (!ReadCachedBundle(url, version, folder, names))
        return false;
    const int64_t now = GenerateTimeStamp();
    WriteInfoFile(folder, names, now);
    if (std::shared_ptr<Cache> cache = GetCurrentCache())
        cache->UpdateTimestamp(folder, now);
    return true;
}

bool CachingManager::CleanCache(const std::string& name)
{
    if (!IsSafeRelativePath(name))
        return false;
    const std::string folder = GetCachingManagerPath(name, false);
    if (folder.empty() || !IsDirectoryCreated(folder) || IsFileOrDirectoryInUse(folder))
        return false;
    GetGlobalCachingManager().RebuildAllCaches();
    return DeleteFileOrDirectory(folder);
}

std::string CachingManager::GetTempFolder()
{
    NerinGUID guid;
    guid.Init();
    return GetCachingManagerPath(AppendPathName(kTempFolderName, GUIDToString(guid)), true);
}

void CachingManager::ClearTempFolder()
{
    const std::string temp = GetCachingManagerPath(kTempFolderName, false);
    std::set<std::string> entries;
    if (temp.empty() || !GetFolderContentsAtPath(temp, entries))
        return;
    for (const std::string& entry : entries)
    {
        if (!IsFileCreated(AppendPathName(entry, kCacheLockFileName)) || !IsFileOrDirectoryInUse(entry))
            DeleteFileOrDirectory(entry);
    }
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return !from.empty() && !to.empty() && rename(from.c_str(), to.c_str()) == 0;
}

bool CachingManager::ReadInfoFile(const std::string& folder, int64_t* outLastUsed, std::vector<std::string>* outNames)
{
    std::string text;
    if (folder.empty() || !ReadStringFromFile(&text, AppendPathName(folder, kCacheInfoFileName)))
        return false;
    std::vector<std::string> lines;
    Split(text, '\n', lines);
    if (lines.size() < 3 || strtoll(lines[0].c_str(), nullptr, 10) >= 0)
        return false;
    if (outNames != nullptr)
    {
        const long long count = strtoll(lines[2].c_str(), nullptr, 10);
        if (lines.size() < 4 || count < 0 || (unsigned long long)count > lines.size() - 3)
            return false;
        std::vector<std::string> names(lines.begin() + 3, lines.begin() + 3 + count);
        for (const std::string& name : names)
        {
            if (!IsValidCacheFileName(name))
                return false;
        }
        outNames->swap(names);
    }
    if (outLastUsed != nullptr)
        *outLastUsed = strtoll(lines[1].c_str(), nullptr, 10);
    return true;
}

size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t lastUsed)
{
    std::string text = Format("-1\n%d\n%d\n", int(lastUsed), int(names.size()));
    for (const std::string& name : names)
    {
        text += name;
        text += '\n';
    }
    File file;
    if (folder.empty() || !file.Open(AppendPathName(folder, kCacheInfoFileName), File::kWritePermission,
                                     File::kSilentReturnOnOpenFail | File::kRetryOnOpenFail))
        return 0;
    const bool written = file.Write(text.data(), text.size());
    file.Close();
    return written ? text.size() : 0;
}

size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, GenerateTimeStamp());
}

CachingManager& GetCachingManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    if (s_Manager == nullptr)
    {
        s_Manager = new CachingManager();
        s_Manager->Reset();
    }
    return *s_Manager;
}

void CleanupCachingManager()
{
    CachingManager* manager;
    {
        std::lock_guard<std::mutex> lock(s_ManagerMutex);
        manager = s_Manager;
        s_Manager = nullptr;
    }
    delete manager;
}

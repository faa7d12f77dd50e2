#pragma once
// The disk cache of downloaded bundles. Everything lives below one root folder that the engine owns and
// uses for nothing else (GetPlatformCachePath): one folder per cache ("Nerin/<company>_<product>" when a
// folder of that name exists, else the bundle identifier), a folder per cached bundle inside it, and
// "Temp", where each writer fills a folder of its own (named by a fresh GUID, marked in use by a locked
// "__lock" file) before moving it into its cache. A cached bundle's folder holds its files and an
// "__info" file: "-1", the last-use time (seconds since 1970), the file count and the file names, one
// per line.
//
// CachingManager is the process-wide front end: the current cache, the enabled flag, look-ups by URL
// and version, temporary folders and the "__info" files. GetCachingManager creates it on first use
// (which selects the current cache, deletes expired caches and clears abandoned temporary folders);
// call it first on the main thread. Its members belong to the main thread, except GetCurrentCache and
// the static helpers, which any thread may call. File and folder names that reach the disk come from
// the engine, hashes and directory names checked by IsValidCacheFileName, so nothing lands outside the
// root.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"

class Cache;

// The cache's own files: a bundle folder's and a cache folder's "__info", a writer's "__lock".
extern const char kCacheInfoFileName[];
extern const char kCacheLockFileName[];

// The root of all caches; empty when there is no home folder.
std::string GetPlatformCachePath();
// The root when relative is empty and create is false; else root/relative, created with its missing
// parents on request. Empty without a root or when the folder cannot be created.
std::string GetCachingManagerPath(const std::string& relative, bool create);
// The sum of the lengths of all files below the path.
uint64_t GetFolderSizeRecursive(const std::string& path);
// legacy: "Nerin/<company>_<product>", each name made a legal path component the way older players did;
// else the bundle identifier. Empty when that cannot name a cache folder.
std::string GetDefaultApplicationIdentifierForCache(bool legacy);
// Whether a bundle's file may be stored under this name in its cache folder: not empty, "." or "..",
// no "/" or "\", and neither of the cache's own files "__info" and "__lock".
bool IsValidCacheFileName(const std::string& name);

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Selects the current cache, deletes expired caches, clears abandoned temporary folders, enables.
    void Reset();
    // Replaces the current cache (the old one's reader is joined) and starts reading the new one's index.
    void SetCurrentCache(const std::string& name, int64_t maximumBytes, bool includeAbsoluteURL);
    // Shared with the writers that still use it; null only before Reset. Any thread.
    std::shared_ptr<Cache> GetCurrentCache() const;

    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    int64_t GetCachingDiskSpaceUsed() const;
    // Maximum − used.
    int64_t GetCachingDiskSpaceFree() const;
    int64_t GetMaximumDiskSpaceAvailable() const;
    void SetMaximumDiskSpaceAvailable(int64_t bytes);
    int GetExpirationDelay() const;
    // The current cache's index has been read.
    bool GetIsReady() const;

    // Seconds since 1970.
    static int64_t GenerateTimeStamp();
    // The bundle's folder in the current cache holds a readable "__info" file with all its names.
    bool IsCached(const std::string& url, int version) const;
    // Rewrites the bundle's "__info" with the current time and moves it in the index; false when it is
    // not cached.
    bool MarkAsUsed(const std::string& url, int version) const;

    // Deletes root/name unless something in it is in use. The name must be relative, without "." or
    // ".." components.
    static bool CleanCache(const std::string& name);
    // A new, empty folder in "Temp"; empty when it cannot be created.
    static std::string GetTempFolder();
    // Deletes every folder in "Temp" that has no "__lock" file or nothing in use.
    static void ClearTempFolder();
    static bool MoveTempFolder(const std::string& from, const std::string& to);

    // A bundle folder's "__info": true when line 1 is negative and lines 2 and 3 exist, and, when names
    // are asked for, all of the file count's names follow and each is a valid file name.
    static bool ReadInfoFile(const std::string& folder, int64_t* outLastUsed, std::vector<std::string>* outNames);
    // Writes the whole file (with retries, silently); the bytes written, 0 on failure.
    static size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t lastUsed);
    static size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names);

    // Disposes of the list of all caches and destroys the current cache.
    void Dispose();

private:
    // The bundle's folder in the current cache and the names its "__info" lists; false when unreadable.
    bool ReadCachedBundle(const std::string& url, int version, std::string& outFolder, std::vector<std::string>& outNames) const;

    bool m_Enabled = false;
    mutable Mutex m_CurrentCacheMutex;
    std::shared_ptr<Cache> m_CurrentCache;
};

// Created, and Reset, on first call.
CachingManager& GetCachingManager();
// Destroys the caching manager (joining the index readers); the next GetCachingManager makes a new one.
void CleanupCachingManager();

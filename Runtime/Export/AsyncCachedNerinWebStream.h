#pragma once
// AsyncCachedNerinWebStream: loading a bundle back from the bundle cache, in the background. On the
// loading thread it finds the bundle's folder in the current cache by URL and version, reads the folder's
// "__info", marks the bundle used, checks the files against the expected CRC (a mismatch deletes the
// folder), and opens each listed file as a cached serialized file, reading the bundle object of the
// first file when it has one. At the hand-over the main thread integrates what was read, makes an empty
// bundle when the files hold none, and attaches the cache record (version and file names) to the bundle.
//
// A failure leaves the operation done without a bundle and with its error text; NoRetry says that
// downloading instead would not help (a file of the bundle is already open from elsewhere).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Player/PreloadManager.h"

class AssetBundle;

class AsyncCachedNerinWebStream : public PreloadManagerOperation
{
public:
    // Queued with the preload manager; returned with the caller's reference. Null when there is no current
    // cache. Main thread.
    static AsyncCachedNerinWebStream* LoadCached(const std::string& url, int version, uint32_t expectedCRC);

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;

    // Main thread: the bundle once integrated (loaded through the persistent manager when it is not in
    // memory), null before or after a failure.
    AssetBundle* GetAssetBundle() const;
    const std::string& GetError() const { return m_Error; }
    bool GetNoRetry() const { return m_NoRetry; }

    // The folder's CRC-32 over every listed file, in order, as one sequence. Files that cannot be opened
    // are skipped with the file layer's message. Any thread.
    static uint32_t ComputeCachedFilesCRC(const std::string& folder, const std::vector<std::string>& names);

protected:
    AsyncCachedNerinWebStream(const std::string& url, int version, uint32_t expectedCRC);
    ~AsyncCachedNerinWebStream() override;

private:
    bool LoadFromCache();

    std::string m_URL;
    int m_Version;
    uint32_t m_ExpectedCRC;
    std::string m_Error;
    bool m_NoRetry = false;
    // Loading thread to main thread (published by the hand-over).
    std::vector<std::string> m_FileNames;
    int m_BundleObjectID = 0;
    bool m_FilesOpened = false;
    // Main thread, published with the done flag.
    int m_AssetBundleInstanceID = 0;
};

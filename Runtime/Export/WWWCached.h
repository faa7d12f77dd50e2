#pragma once
// WWWCached: a request for a bundle by URL, version and optional CRC, served from the bundle cache when
// the version is there and downloaded otherwise. It first queues a cache load (AsyncCachedNerinWebStream);
// when that finds nothing it downloads, caching the container when the cache's index is ready, and once
// the download has been written into the cache it loads from the cache again. A cache write that failed,
// or a freshly cached bundle that cannot be read back, ends in a plain download whose bundle comes from
// memory. The only product is the bundle (GetAssetBundle): the bytes are never exposed.
//
// Reference counted like every WWW; everything is the main thread's. The state advances whenever the
// request is asked whether it is done.

#include <cstdint>
#include <string>

#include "Runtime/Export/WWW.h"

class AssetBundle;
class AsyncCachedNerinWebStream;

class WWWCached : public WWW
{
public:
    // With caching enabled the cache load is queued; otherwise the request downloads without caching.
    WWWCached(const char* url, int version, uint32_t expectedCRC);

    // Blocks until done: the finished plain download's bundle, else the cache load's bundle, else null.
    AssetBundle* GetAssetBundle();

    const uint8_t* GetData() override;
    size_t GetSize() override;
    const uint8_t* GetPartialData() const override;
    size_t GetPartialSize() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    float GetProgress() const override;
    float GetETA() const override;
    float GetUploadProgress() const override { return 0.0F; }
    void Cancel() override;
    const char* GetError() override;
    const char* GetUrl() const override { return m_URL.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    WWWType GetType() const override { return kWWWTypeCached; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() const override;

    // The download under way (null when none), for tests and progress readers.
    WWW* GetCurrentDownload() const { return m_Download; }
    bool IsLoadedFromCache() const { return m_LoadedFromCache; }

protected:
    ~WWWCached() override;

private:
    bool IsDoneImpl();
    void StartDownload(bool cached);
    void ReleaseDownload();
    void ReleaseCacheLoad();
    void QueueCacheLoad();

    std::string m_URL;
    bool m_LoadedFromCache = false;
    bool m_Finished = false;
    WWW* m_Download = nullptr;
    std::string m_Error;
    std::string m_ErrorReturned;
    AsyncCachedNerinWebStream* m_CacheLoad = nullptr;
    bool m_BundleTaken = false;
};

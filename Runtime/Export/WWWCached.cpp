#include "Runtime/Export/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Export/AsyncCachedNerinWebStream.h"
#include "Runtime/Export/WWWBundleDownload.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kCachedDataMessage[] = "WWWCached data can only be accessed using the assetBundle property!";
    const double kBlockingPassSeconds = 0.05;
}

WWWCached::WWWCached(const char* url, int version, uint32_t expectedCRC)
    : WWW(false, version, expectedCRC)
    , m_URL(url != nullptr ? url : "")
{
    if (GetCachingManager().GetEnabled())
        m_CacheLoad = AsyncCachedNerinWebStream::LoadCached(m_URL, m_CacheVersion, m_ExpectedCRC);
    if (m_CacheLoad == nullptr)
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::QueueCacheLoad()
{
    ReleaseCacheLoad();
    m_CacheLoad = AsyncCachedNerinWebStream::LoadCached(m_URL, m_CacheVersion, m_ExpectedCRC);
}

void WWWCached::StartDownload(bool cached)
{
    ReleaseDownload();
    printf_console("starting www download: %s\n", m_URL.c_str());
    m_Download = WWW::Create(m_URL.c_str(), nullptr, 0, WWWHeaders(), true, cached, m_CacheVersion, m_ExpectedCRC);
    m_Download->SetThreadPriority(GetThreadPriority());
}

bool WWWCached::IsDoneImpl()
{
    if (m_Finished)
        return true;
    if (m_Download != nullptr)
    {
        if (!m_Download->IsDone())
            return false;
        const char* error = m_Download->GetError();
        if (error == nullptr && m_Download->GetNerinWebStream() == nullptr)
        {
            // The bytes were no bundle container: there is nothing to cache or to mount.
            m_Error = Format("The data downloaded from '%s' is not an asset bundle.", m_URL.c_str());
            ErrorString(m_Error);
            m_Finished = true;
            ReleaseDownload();
            return true;
        }
        if (!m_Download->IsCached())
        {
            // The bundle comes from this download's memory.
            if (error == nullptr)
                return true;
            m_Error = error;
            m_Finished = true;
            ReleaseDownload();
            return true;
        }
        if (error != nullptr)
        {
            // A stream that failed on its own (the container or the cache write), not because the transfer
            // did: try once more without the cache.
            NerinWebStream* stream = m_Download->GetNerinWebStream();
            if (stream != nullptr && stream->HasError() && stream->GetError() != error)
            {
                StartDownload(false);
                return false;
            }
            m_Error = error;
            m_Finished = true;
            ReleaseDownload();
            return true;
        }
        m_LoadedFromCache = true;
        printf_console("loading from cache: %s\n", m_URL.c_str());
        QueueCacheLoad();
        ReleaseDownload();
        if (m_CacheLoad == nullptr)
            StartDownload(false);
        return false;
    }
    if (m_CacheLoad != nullptr)
    {
        if (!m_CacheLoad->IsDone())
            return false;
        if (AssetBundle* bundle = m_CacheLoad->GetAssetBundle())
        {
            // Judged once: the test's warnings are not repeated each time the request is asked.
            m_Finished = true;
            if (TestAssetBundleCompatibility(*bundle, m_URL, m_Error))
                return true;
            // Its files go again with it, so that nothing stays open under the bundle's names.
            UnloadAssetBundle(*bundle, true);
            return true;
        }
        if (m_CacheLoad->GetNoRetry())
        {
            m_Error = m_CacheLoad->GetError();
            m_Finished = true;
        }
        else if (m_LoadedFromCache)
            StartDownload(false);
        else
            StartDownload(GetCachingManager().GetIsReady());
        ReleaseCacheLoad();
        return m_Finished;
    }
    return false;
}

bool WWWCached::IsDownloadingDone() const
{
    // The state machine belongs to the main thread, which is the only one asking.
    return const_cast<WWWCached*>(this)->IsDoneImpl();
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && m_Download->IsDone() && !m_Download->IsCached())
    {
        m_BundleTaken = true;
        return ExtractAssetBundle(*m_Download);
    }
    if (m_CacheLoad != nullptr && m_Error.empty())
    {
        m_BundleTaken = true;
        return m_CacheLoad->GetAssetBundle();
    }
    return nullptr;
}

const uint8_t* WWWCached::GetData()
{
    ErrorString(kCachedDataMessage);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kCachedDataMessage);
    return 0;
}

const uint8_t* WWWCached::GetPartialData() const
{
    ErrorString(kCachedDataMessage);
    return nullptr;
}

size_t WWWCached::GetPartialSize() const
{
    ErrorString(kCachedDataMessage);
    return 0;
}

float WWWCached::GetProgress() const
{
    if (m_LoadedFromCache || (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundle() != nullptr))
        return 1.0F;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0F;
}

float WWWCached::GetETA() const
{
    if (m_LoadedFromCache || (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundle() != nullptr))
        return 0.0F;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0F;
}

const char* WWWCached::GetError()
{
    if (!m_Error.empty())
    {
        m_ErrorReturned = m_Error;
        return m_ErrorReturned.c_str();
    }
    return m_Download != nullptr ? m_Download->GetError() : nullptr;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when downloading.\n%s", error));
        return false;
    }
    return m_Download != nullptr ? m_Download->HasDownloadedOrMayBlock() : true;
}

void WWWCached::BlockUntilDone()
{
    while (!IsDoneImpl())
    {
        if (m_Download != nullptr)
        {
            m_Download->BlockUntilDone();
            NerinWebStream::UpdateAllNerinWebStreams();
            continue;
        }
        if (m_CacheLoad != nullptr)
            GetPreloadManager().UpdatePreloading();
        Thread::Sleep(kBlockingPassSeconds);
    }
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleTaken)
    {
        while (!m_CacheLoad->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(kBlockingPassSeconds);
        }
        if (AssetBundle* bundle = m_CacheLoad->GetAssetBundle())
            UnloadAssetBundle(*bundle, true);
        ReleaseCacheLoad();
    }
    // A bundle the script already has stays: a disposed request must not take it away.
    if (!m_BundleTaken && m_Download != nullptr && m_Download->IsDone() && !m_Download->IsCached() &&
        m_Download->GetError() == nullptr)
    {
        if (NerinWebStream* stream = m_Download->GetNerinWebStream())
            if (AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle*>(stream->GetAssetBundleInstanceID()))
                UnloadAssetBundle(*bundle, true);
    }
    m_Finished = true;
}

#include "Runtime/AssetBundles/AssetBundleCreateRequest.h"

#include <atomic>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// What messages call bundle bytes that have no file or URL.
std::string CreateFromMemorySourceName(size_t length) { return Format("the %zu bytes given to AssetBundle.CreateFromMemory", length); }
}

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const uint8_t* bytes, size_t length)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest();
    NerinWebStreamHeader header;
    int parsed = bytes != nullptr ? ParseStreamHeader(header, bytes, bytes + length) : int(kParseStreamHeaderNeedsMoreBytes);
    if (parsed != kParseStreamHeaderDone)
    {
        ErrorString(Format("%s: %s", parsed == kParseStreamHeaderNeedsMoreBytes ? "Asset bundle is incomplete" : "Error parsing asset bundle",
                           CreateFromMemorySourceName(length).c_str()));
        request->MarkDone(1.0f);
        return request;
    }
    request->m_SourceName = CreateFromMemorySourceName(length);
    request->m_WebStream = new NerinWebStream(nullptr, 0, 0);
    if (PreloadManager* manager = GetPreloadManagerPtr())
        request->m_WebStream->SetDecompressionPriority(manager->GetThreadPriority());
    request->m_WebStream->Retain();
    request->m_WebStream->FeedDownloadData(bytes, length, true);
    GetPreloadManager().AddToQueue(request);
    return request;
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    return dynamic_instanceID_cast<AssetBundle*>(m_AssetBundle);
}

void AssetBundleCreateRequest::Perform()
{
    // The stream's progress belongs to the main thread: only wait for its thread to be done.
    while (m_WebStream != nullptr && !m_WebStream->IsDecompressionFinished() && !m_WebStream->HasError())
        Thread::Sleep(0.001);
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = ExtractAssetBundle(m_WebStream, m_SourceName, m_DisableCompatibilityChecks);
    m_AssetBundle = bundle != nullptr ? bundle->GetInstanceID() : 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    MarkDone(1.0f);
}

float AssetBundleCreateRequest::GetProgress()
{
    if (m_WebStream == nullptr)
        return 1.0f;
    if (IsDone())
        return PreloadManagerOperation::GetProgress();
    m_WebStream->UpdateProgress();
    float progress = m_WebStream->GetProgressUntilLoadable();
    SetProgress(progress);
    return progress;
}

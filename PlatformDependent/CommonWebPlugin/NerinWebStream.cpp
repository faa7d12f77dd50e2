#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const double kPollSeconds = 0.05;
    const char kCantParseHeader[] = "Invalid Nerin Web File (Can't parse header).";

    Mutex& WebStreamsMutex()
    {
        static Mutex s_Mutex;
        return s_Mutex;
    }
    NerinWebStream* s_FirstStream = nullptr;
    NerinWebStream* s_LastStream = nullptr;
    int s_LiveStreamCount = 0;
    std::atomic<NerinWebStream*> s_MainStream{ nullptr };

    RegisterRuntimeInitializeAndCleanup s_WebStreamCallbacks(nullptr, &NerinWebStream::CleanupAllNerinWebStreams);
}

Mutex& NerinWebStream::GetGlobalMutex() { return WebStreamsMutex(); }

NerinWebStream::NerinWebStream(const char* cacheURL, int cacheVersion, uint32_t expectedCRC)
    : m_CacheURL(cacheURL != nullptr ? cacheURL : "")
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
{
    {
        Mutex::AutoLock lock(WebStreamsMutex());
        m_Previous = s_LastStream;
        if (s_LastStream != nullptr)
            s_LastStream->m_Next = this;
        else
            s_FirstStream = this;
        s_LastStream = this;
        m_IsLinked = true;
        ++s_LiveStreamCount;
    }
    m_Thread.SetName("NerinWebStream");
    if (!m_Thread.Run(&NerinWebStream::DecompressionThread, this))
    {
        SetError("Invalid Nerin Web File (Decompression Failure).");
        m_StopRequested.store(true, std::memory_order_release);
    }
}

NerinWebStream::~NerinWebStream()
{
    m_StopRequested.store(true, std::memory_order_release);
    m_GiveUp.store(true, std::memory_order_release);
    m_DataArrived.Signal();
    m_Thread.WaitForExit(true);
    {
        Mutex::AutoLock lock(WebStreamsMutex());
        m_FileStream.reset();
        Unlink();
    }
    for (const PendingBuffer& buffer : m_PendingBuffers)
        CacheDownloadBuffers::DeallocateBuffer(m_BuffersInUse, buffer.bytes);
    m_PendingBuffers.clear();
    if (m_Download != nullptr)
        m_Download->Release();
}

void NerinWebStream::Unlink()
{
    if (!m_IsLinked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstStream = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        s_LastStream = m_Previous;
    m_Previous = m_Next = nullptr;
    m_IsLinked = false;
    --s_LiveStreamCount;
}

void NerinWebStream::CleanupAllNerinWebStreams()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    for (NerinWebStream* stream = s_FirstStream; stream != nullptr;)
    {
        NerinWebStream* next = stream->m_Next;
        stream->m_Previous = stream->m_Next = nullptr;
        stream->m_IsLinked = false;
        stream = next;
    }
    s_FirstStream = s_LastStream = nullptr;
    s_LiveStreamCount = 0;
}

int NerinWebStream::GetLiveStreamCount()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    return s_LiveStreamCount;
}

void NerinWebStream::Retain()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    ++m_ReferenceCount;
}

void NerinWebStream::Release()
{
    bool destroy;
    {
        Mutex::AutoLock lock(WebStreamsMutex());
        destroy = --m_ReferenceCount <= 0;
    }
    if (destroy)
        delete this;
}

void NerinWebStream::RetainDownload(IDownloadStream* download)
{
    if (download != nullptr)
        download->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = download;
}

void NerinWebStream::SetDecompressionPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }

void NerinWebStream::SetError(const std::string& error)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_ErrorText.empty())
            m_ErrorText = error;
    }
    m_GiveUp.store(true, std::memory_order_release);
    m_Error.store(true, std::memory_order_release);
}

std::string NerinWebStream::GetError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ErrorText;
}

std::string NerinWebStream::GetCacheURL() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_CacheURL;
}

void NerinWebStream::FailDownload(const std::string& error)
{
    SetError(error);
    m_StopRequested.store(true, std::memory_order_release);
    m_DataArrived.Signal();
}

void NerinWebStream::ReturnBuffer(uint8_t* bytes)
{
    CacheDownloadBuffers::DeallocateBuffer(m_BuffersInUse, bytes);
    m_BufferReturned.Signal();
}

void NerinWebStream::FeedDownloadData(const uint8_t* bytes, size_t length, bool downloadComplete)
{
    while (length > 0)
    {
        PendingBuffer buffer = { 0, nullptr };
        {
            Mutex::AutoLock lock(m_Mutex);
            if (!m_PendingBuffers.empty() && m_PendingBuffers.back().fill < CacheDownloadBuffers::kBufferSize)
            {
                // The last buffer is the producer's until it is full; the thread takes only full ones.
                buffer = m_PendingBuffers.back();
                m_PendingBuffers.pop_back();
            }
        }
        if (buffer.bytes == nullptr)
        {
            buffer.bytes = CacheDownloadBuffers::AllocateBuffer(m_BuffersInUse, m_GiveUp, &m_BufferReturned);
            if (buffer.bytes == nullptr)
                break;
        }
        const size_t count = std::min(size_t(CacheDownloadBuffers::kBufferSize) - buffer.fill, length);
        memcpy(buffer.bytes + buffer.fill, bytes, count);
        buffer.fill += count;
        bytes += count;
        length -= count;
        {
            Mutex::AutoLock lock(m_Mutex);
            m_PendingBuffers.push_back(buffer);
        }
        // The thread takes only full buffers until the download is complete.
        if (buffer.fill == CacheDownloadBuffers::kBufferSize)
            m_DataArrived.Signal();
    }
    if (downloadComplete)
    {
        m_DownloadComplete.store(true, std::memory_order_release);
        m_DataArrived.Signal();
    }
}

void* NerinWebStream::DecompressionThread(void* self)
{
    static_cast<NerinWebStream*>(self)->RunDecompression();
    return nullptr;
}

void NerinWebStream::RunDecompression()
{
    while (!m_StopRequested.load(std::memory_order_acquire))
    {
        const bool complete = m_DownloadComplete.load(std::memory_order_acquire);
        for (;;)
        {
            PendingBuffer buffer;
            {
                Mutex::AutoLock lock(m_Mutex);
                if (m_PendingBuffers.empty() || (!complete && m_PendingBuffers.front().fill < CacheDownloadBuffers::kBufferSize))
                    break;
                buffer = m_PendingBuffers.front();
                m_PendingBuffers.pop_front();
            }
            const bool decompressed = DecompressBuffer(buffer.bytes, buffer.fill);
            ReturnBuffer(buffer.bytes);
            if (!decompressed)
                ReleaseUnreadFileStreamMemory();
            if (!decompressed || m_StopRequested.load(std::memory_order_acquire))
                return;
        }
        if (complete)
        {
            if (CheckCompletedStreamForError())
            {
                m_FileStream->Finish();
                if (m_FileStream->HasError())
                    SetError(m_FileStream->GetError());
            }
            if (HasError())
                ReleaseUnreadFileStreamMemory();
            m_DecompressionFinished.store(true, std::memory_order_release);
            return;
        }
        m_DataArrived.WaitForSignal(kPollSeconds);
    }
}

void NerinWebStream::CreateFileStream()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    const std::string cacheURL = GetCacheURL();
    const uint64_t storedSize = m_Header.completeFileSize > m_Header.headerSize
        ? uint64_t(m_Header.completeFileSize - m_Header.headerSize) : 0;
    std::unique_ptr<FileStream> stream;
    if (m_Header.compressed && !cacheURL.empty())
        stream = std::make_unique<CompressedFileStreamDiskCache>(cacheURL, m_CacheVersion);
    else if (m_Header.compressed)
        stream = std::make_unique<CompressedFileStreamMemory>();
    else if (!cacheURL.empty())
    {
        auto disk = std::make_unique<UncompressedFileStreamDiskCache>(cacheURL, m_CacheVersion);
        disk->SetTotalSize(storedSize);
        stream = std::move(disk);
    }
    else
    {
        auto memory = std::make_unique<UncompressedFileStream>();
        memory->SetTotalSize(storedSize);
        stream = std::move(memory);
    }
    stream->SetExpectedCRC(m_ExpectedCRC);
    m_FileStream = std::move(stream);
    m_FileStreamFed = false;
}

bool NerinWebStream::FeedFileStream(const uint8_t* bytes, size_t length)
{
    const bool firstPiece = !m_FileStreamFed;
    m_FileStreamFed = true;
    m_FileStream->Feed(bytes, length);
    if (!m_FileStream->HasError())
        return true;
    if (firstPiece && !GetCacheURL().empty())
    {
        // The cache cannot take this bundle: continue in memory, uncached.
        m_FileStream->Finish();
        {
            Mutex::AutoLock lock(WebStreamsMutex());
            m_FileStream.reset();
            Mutex::AutoLock own(m_Mutex);
            m_CacheURL.clear();
        }
        CreateFileStream();
        m_FileStreamFed = true;
        m_FileStream->Feed(bytes, length);
        if (!m_FileStream->HasError())
            return true;
    }
    SetError(m_FileStream->GetError());
    m_FileStream->Finish();
    return false;
}

bool NerinWebStream::DecompressBuffer(const uint8_t* bytes, size_t length)
{
    if (!m_HeadersParsed.load(std::memory_order_relaxed))
    {
        if (ParseStreamHeader(m_Header, bytes, bytes + length) != kParseStreamHeaderDone)
        {
            SetError(kCantParseHeader);
            m_StopRequested.store(true, std::memory_order_release);
            return false;
        }
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
        m_HeadersParsed.store(true, std::memory_order_release);
    }
    if (!m_FileStream)
        CreateFileStream();
    // Pieces only move the stream forward; an empty one would count as a short LZMA header.
    if (length == 0)
        return true;
    if (!FeedFileStream(bytes, length))
        return false;
    m_ProcessedCompressedBytes.fetch_add(length, std::memory_order_acq_rel);
    return true;
}

bool NerinWebStream::CheckCompletedStreamForError()
{
    if (!m_FileStream)
    {
        SetError(kCantParseHeader);
        return false;
    }
    if (m_FileStream->GetProcessedBytes() != m_FileStream->GetTotalSize() && !HasError())
    {
        SetError("Bad file length.");
        return false;
    }
    // A level that ends past the payload could never become loadable; refused before a disk-cache
    // stream moves the bundle into the cache.
    for (const std::pair<uint32_t, uint32_t>& level : m_Header.levelEnds)
    {
        if (level.second > m_FileStream->GetTotalSize() && !HasError())
        {
            SetError("Bad file length.");
            return false;
        }
    }
    return !HasError();
}

void NerinWebStream::ReleaseUnreadFileStreamMemory()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    if (m_FileStream && GetLoadableLevels() == 0 && !m_ReadyToPlay.load(std::memory_order_acquire))
        m_FileStream->ReleaseMemory();
}

void NerinWebStream::UpdateProgress()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    if (HasError() || !m_FileStream)
        return;
    // Once every byte is in, the stream is ready or failed: a level that ends past the payload, or a
    // directory that cannot be read from it, never becomes loadable.
    const bool finished = IsDecompressionFinished();
    auto failOrSettle = [&](const std::string& error) {
        if (m_ReadyToPlay.load(std::memory_order_acquire))
        {
            Unlink();
            return;
        }
        SetError(error);
        // A bundle mounted from the stream reads its blocks; they go with the stream then.
        if (m_AssetBundleInstanceID == 0)
            ReleaseUnreadFileStreamMemory();
        Unlink();
    };
    const int levelCount = int(m_Header.levelEnds.size());
    const int loadable = GetLoadableLevels();
    if (loadable >= levelCount)
    {
        // Without levels the content is ready once it is all there.
        if (levelCount == 0 && IsDecompressionFinished())
        {
            m_ReadyToPlay.store(true, std::memory_order_release);
            Unlink();
        }
        return;
    }
    const uint64_t processed = m_FileStream->GetProcessedBytes();
    int count = loadable;
    while (count < levelCount && m_Header.levelEnds[size_t(count)].second <= processed)
        ++count;
    if (count == loadable)
    {
        if (finished)
            failOrSettle("Bad file length.");
        return;
    }
    if (m_FileStream->IsInMemory())
    {
        if (!m_FileStream->LoadFiles(true))
        {
            if (finished)
            {
                const std::string error = m_FileStream->GetError();
                failOrSettle(!error.empty() ? error : std::string("Invalid Nerin Web File (Can't read Directory)."));
            }
            return;
        }
    }
    else if (!IsDecompressionFinished())
        return;
    m_LoadableLevels.store(count, std::memory_order_release);
    if (uint32_t(count) >= m_Header.levelsBeforeStreaming)
        m_ReadyToPlay.store(true, std::memory_order_release);
    if (count == levelCount)
        Unlink();
}

void NerinWebStream::UpdateAllNerinWebStreams()
{
    Mutex::AutoLock lock(WebStreamsMutex());
    for (NerinWebStream* stream = s_FirstStream; stream != nullptr;)
    {
        NerinWebStream* next = stream->m_Next;
        stream->UpdateProgress();
        stream = next;
    }
}

void NerinWebStream::WaitForThreadDecompression()
{
    m_Thread.WaitForExit(false);
    UpdateProgress();
}

void NerinWebStream::AbortThreadDecompression()
{
    m_StopRequested.store(true, std::memory_order_release);
    m_GiveUp.store(true, std::memory_order_release);
    m_DataArrived.Signal();
    m_Thread.WaitForExit(true);
}

bool NerinWebStream::IsReadyToPlay() const
{
    if (m_ExpectedCRC == 0 || IsDecompressionFinished())
        return m_ReadyToPlay.load(std::memory_order_acquire);
    return false;
}

bool NerinWebStream::IsFinished() const
{
    return HasError() || IsReadyToPlay();
}

bool NerinWebStream::CanLevelBeLoaded(int level) const
{
    return level != -1 && level < GetLoadableLevels();
}

float NerinWebStream::GetProgressForLevel(int level) const
{
    if (!AreHeadersParsed() || level < 0 || size_t(level) >= m_Header.levelEnds.size())
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (level < GetLoadableLevels())
        return 1.0f;
    const uint32_t end = m_Header.levelEnds[size_t(level)].first;
    if (end == 0)
        return 1.0f;
    return std::clamp(float(double(GetProcessedCompressedBytes()) / double(end)), 0.0f, 1.0f);
}

float NerinWebStream::GetProgressUntilLoadable() const
{
    if (!AreHeadersParsed())
        return 0.0f;
    return GetProgressForLevel(int(m_Header.levelsBeforeStreaming) - 1);
}

int64_t NerinWebStream::GetTotalBytesUntilLoadable() const
{
    if (!AreHeadersParsed() || m_Header.levelsBeforeStreaming == 0)
        return -1;
    return m_Header.levelEnds[m_Header.levelsBeforeStreaming - 1].first;
}

void SetNerinWebStream(NerinWebStream* stream) { s_MainStream.store(stream, std::memory_order_release); }

NerinWebStream* GetNerinWebStream()
{
    NerinWebStream* stream = s_MainStream.load(std::memory_order_acquire);
    if (stream == nullptr)
        printf_console("Web Stream is Null\n");
    return stream;
}

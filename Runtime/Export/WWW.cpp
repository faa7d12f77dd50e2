#include "Runtime/Export/WWW.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/CallDelayed.h"

WWW::WWW(bool cached, int cacheVersion, uint32_t expectedCRC)
    : m_Cached(cached)
    , m_CacheVersion(cacheVersion)
    , m_ExpectedCRC(expectedCRC)
{
}

WWW::~WWW() {}

void WWW::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

void WWW::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool WWW::IsDone() const
{
    if (NerinWebStream* stream = GetNerinWebStream())
        return stream->IsFinished();
    return IsDownloadingDone();
}

void WWW::SetError(const std::string&) {}

std::string WWW::GetResponseHeaders()
{
    LockPartialData();
    std::string copy = m_ResponseHeaders;
    UnlockPartialData();
    return copy;
}

bool WWW::IsCached() const
{
    if (NerinWebStream* stream = GetNerinWebStream())
        return !stream->GetCacheURL().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
    if (NerinWebStream* stream = GetNerinWebStream())
        stream->SetDecompressionPriority(priority);
}

uint64_t WWW::GetEstimatedDownloadSize() const
{
    NerinWebStream* stream = GetNerinWebStream();
    if (stream != nullptr && stream->AreHeadersParsed())
        return stream->GetHeader().completeFileSize;
    return 0;
}

void WWW::FeedNerinWebStream(bool downloadComplete)
{
    if (!m_HeaderChecked)
    {
        LockPartialData();
        NerinWebStreamHeader header;
        const uint8_t* bytes = GetPartialData();
        size_t size = GetPartialSize();
        int result = size == 0 ? kParseStreamHeaderNeedsMoreBytes : ParseStreamHeader(header, bytes, bytes + size);
        UnlockPartialData();
        if (result == kParseStreamHeaderInvalid)
            m_HeaderChecked = true;
        else if (result == kParseStreamHeaderDone)
        {
            NerinWebStream* stream = m_Cached ? new NerinWebStream(GetUrl(), m_CacheVersion, m_ExpectedCRC)
                                              : new NerinWebStream(nullptr, 0, m_ExpectedCRC);
            stream->SetDecompressionPriority(GetThreadPriority());
            stream->Retain();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_WebStream.store(stream, std::memory_order_release);
            m_HeaderChecked = true;
        }
    }
    if (NerinWebStream* stream = GetNerinWebStream())
    {
        LockPartialData();
        size_t size = GetPartialSize();
        if (size > m_BytesFed || downloadComplete)
            stream->FeedDownloadData(GetPartialData() + m_BytesFed, size - m_BytesFed, downloadComplete);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

void WWW::SetErrorFromResponseHeaders()
{
    // Caller holds the partial-data lock or is the only writer of the headers (the transfer thread).
    const std::string& headers = m_ResponseHeaders;
    if (headers.compare(m_LatestResponseStart, 4, "HTTP") != 0)
        return;
    size_t lineEnd = headers.find('\n', m_LatestResponseStart);
    if (lineEnd == std::string::npos)
        lineEnd = headers.size();
    std::string statusLine = headers.substr(m_LatestResponseStart, lineEnd - m_LatestResponseStart);
    size_t blank = statusLine.find(' ');
    if (blank == std::string::npos)
        return;
    std::string status = statusLine.substr(blank + 1);
    // A leading decimal number, read without overflow: the line is the server's.
    int code = 0;
    for (size_t i = 0; i < status.size() && status[i] >= '0' && status[i] <= '9' && code < 100000; ++i)
        code = code * 10 + (status[i] - '0');
    if (code > 399)
    {
        SetError(status);
        m_StatusError = status.substr(0, 255);
    }
}

namespace
{
    struct WWWDelayCall
    {
        WWW* download;
        WWW::WhenDoneCallback* callback;
        Object* object;
        void* userData;
        WWW::WhenDoneCleanup* cleanup;

        static void Callback(Object* object, void* userData);
        static void Cleanup(void* userData);
        static bool MatchForCancel(void* callbackUserData, void* cancelUserData)
        {
            return callbackUserData == cancelUserData;
        }
    };

    void WWWDelayCall::Callback(Object* object, void* userData)
    {
        WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
        if (!record->download->IsDone())
            return;
        record->callback(object, record->userData);
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), &WWWDelayCall::Callback,
                                                  &WWWDelayCall::MatchForCancel, record);
    }

    void WWWDelayCall::Cleanup(void* userData)
    {
        WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
        record->download->Release();
        if (record->cleanup != nullptr)
            record->cleanup(record->userData);
        delete record;
    }
}

void WWW::CallWhenDone(WhenDoneCallback* callback, Object* object, void* userData, WhenDoneCleanup* cleanup)
{
    Retain();
    WWWDelayCall* record = new WWWDelayCall{ this, callback, object, userData, cleanup };
    const int kCoroutineYieldMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
    CallDelayed(&WWWDelayCall::Callback, PPtr<Object>(object), 0.0F, record, -1.0F, &WWWDelayCall::Cleanup,
                kCoroutineYieldMode);
}

std::string MaskProxyCredentials(const std::string& proxy)
{
    size_t authorityStart = proxy.find("://");
    authorityStart = authorityStart == std::string::npos ? 0 : authorityStart + 3;
    size_t authorityEnd = proxy.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = proxy.size();
    size_t at = proxy.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart || authorityEnd == authorityStart)
        return proxy;
    size_t colon = proxy.find(':', authorityStart);
    if (colon == std::string::npos || colon > at)
        return proxy;
    return proxy.substr(0, colon + 1) + "***" + proxy.substr(at);
}

bool IsInflatingTransferCoding(const char* line, size_t length)
{
    static const char kName[] = "transfer-encoding:";
    const size_t nameLength = sizeof(kName) - 1;
    if (length < nameLength || strncasecmp(line, kName, nameLength) != 0)
        return false;
    const std::string value(line + nameLength, length - nameLength);
    size_t start = 0;
    while (start <= value.size())
    {
        size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        std::string coding = value.substr(start, end - start);
        coding = coding.substr(0, coding.find(';'));
        const size_t first = coding.find_first_not_of(" \t\r\n");
        const size_t last = coding.find_last_not_of(" \t\r\n");
        coding = first == std::string::npos ? std::string() : coding.substr(first, last - first + 1);
        if (!coding.empty() && strcasecmp(coding.c_str(), "chunked") != 0 && strcasecmp(coding.c_str(), "identity") != 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool ParseContentLengthHeader(const char* line, size_t length, uint64_t& outLength)
{
    static const char kName[] = "Content-Length:";
    const size_t nameLength = sizeof(kName) - 1;
    if (length < nameLength || std::memcmp(line, kName, nameLength) != 0)
        return false;
    size_t i = nameLength;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i == length || line[i] < '0' || line[i] > '9')
        return false;
    uint64_t value = 0;
    const uint64_t kLimit = uint64_t(INT64_MAX);
    for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i)
    {
        uint64_t digit = uint64_t(line[i] - '0');
        if (value > (kLimit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    outLength = value;
    return true;
}

#include "Runtime/Export/WWWCurl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include <curl/curl.h>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kUserAgent[] = "NerinPlayer/4.2.0f4";
    const char kCancelled[] = "WWW request was cancelled";
    const size_t kMaximumErrorLength = 255;
    const long kMaximumRedirects = 30;

    bool HasLineBreak(const std::string& text)
    {
        return text.find_first_of("\r\n") != std::string::npos;
    }

    // libcurl's process-wide set-up, once, on the thread that makes the first download, before any
    // transfer thread runs.
    void InitializeCurlOnce()
    {
        static const bool s_Initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)s_Initialized;
    }
}

WWW* WWW::Create(const char* url, const char* postData, int64_t postLength, const WWWHeaders& headers, bool,
                 bool cached, int cacheVersion, uint32_t expectedCRC)
{
    return new WWWCurl(url, postData, postLength, headers, cached, cacheVersion, expectedCRC);
}

WWWCurl::WWWCurl(const char* url, const char* postData, int64_t postLength, const WWWHeaders& headers, bool cached,
                 int cacheVersion, uint32_t expectedCRC)
    : WWW(cached, cacheVersion, expectedCRC)
    , m_ETA(std::numeric_limits<double>::infinity())
{
    InitializeCurlOnce();
    m_StartTime = GetTimeSinceStartup();
    m_URL = url != nullptr ? url : "";

    if (postData == nullptr && postLength > 0)
    {
        SetErrorInternal("Internal error when creating request. Post data is NULL but length is larger than 0");
        m_Result.store(-1, std::memory_order_release);
        m_Progress.store(1.0F);
        m_TransferEnded.store(true, std::memory_order_release);
        return;
    }
    if (postData != nullptr && postLength == 0)
    {
        SetErrorInternal("Error when creating request. POST request with a zero-sized post buffer is not supported.");
        m_Result.store(-1, std::memory_order_release);
        m_Progress.store(1.0F);
        m_TransferEnded.store(true, std::memory_order_release);
        return;
    }

    m_Headers = headers;
    if (postData != nullptr && postLength >= 0)
    {
        m_PostData.assign(postData, size_t(postLength));
        m_PostLength = postLength;
    }
    m_Thread.SetName("NerinWWW");
    if (!m_Thread.Run(&WWWCurl::TransferThread, this))
    {
        SetErrorInternal("WWW: the transfer thread could not be started");
        m_Progress.store(1.0F);
        m_TransferEnded.store(true, std::memory_order_release);
    }
}

WWWCurl::~WWWCurl()
{
    m_Abort.store(true, std::memory_order_release);
    m_Thread.WaitForExit(false);
    NerinWebStream* stream = GetNerinWebStream();
    if (stream != nullptr)
        stream->AbortThreadDecompression();
    std::free(m_Data);
    ReleaseDecompressedMemory(m_BudgetReserved);
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
    if (stream != nullptr)
        stream->Release();
}

void* WWWCurl::TransferThread(void* userData)
{
    WWWCurl& self = *static_cast<WWWCurl*>(userData);
    int result = self.GetURL();
    bool failed;
    std::string error;
    {
        Mutex::AutoLock lock(self.m_ErrorMutex);
        failed = self.m_Abort.load(std::memory_order_acquire) || !self.m_Error.empty();
        error = self.m_Error.empty() ? std::string(kCancelled) : self.m_Error;
    }
    if (!failed)
    {
        self.FeedNerinWebStream(true);
        self.m_Result.store(result, std::memory_order_release);
        self.m_TransferEnded.store(true, std::memory_order_release);
        return nullptr;
    }
    // The transfer has ended before anyone waiting is told that it failed.
    self.m_Result.store(result, std::memory_order_release);
    self.m_TransferEnded.store(true, std::memory_order_release);
    if (NerinWebStream* stream = self.GetNerinWebStream())
    {
        // The stream will never see the rest of its container: end it with the download's error, so that
        // whoever waits for it (IsDone) is released.
        stream->FailDownload(error);
    }
    return nullptr;
}

curl_slist* WWWCurl::GetHeaderSList()
{
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
    for (const auto& header : m_Headers)
    {
        // A line break inside a header would smuggle further headers (or a second request) into the
        // request; such an entry is not sent.
        if (header.first.empty() || HasLineBreak(header.first) || HasLineBreak(header.second) ||
            header.first.find(':') != std::string::npos)
        {
            printf_console("WWW: request header '%s' is not sent: it is empty or holds a line break or a colon\n",
                           header.first.c_str());
            continue;
        }
        std::string line = header.first + ": " + header.second;
        curl_slist* list = curl_slist_append(m_HeaderList, line.c_str());
        if (list == nullptr)
            break;
        m_HeaderList = list;
    }
    return m_HeaderList;
}

void WWWCurl::SetupProxy(void* handle)
{
    CURL* curl = static_cast<CURL*>(handle);
    const char* environment = std::getenv("NERIN_PROXYSERVER");
    if (environment != nullptr)
    {
        printf_console("Setting up proxyserver from NERIN_PROXYSERVER environment variable. Setting to: %s\n",
                       MaskProxyCredentials(environment).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, environment);
        return;
    }
    std::string proxy, credentials;
    if (GetProxyForURL(m_URL, proxy, credentials) && !proxy.empty())
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!credentials.empty())
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials.c_str());
    }
}

int WWWCurl::GetURL()
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return 1;
    char curlError[CURL_ERROR_SIZE];
    curlError[0] = '\0';

    curl_easy_setopt(curl, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WWWCurl::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities != nullptr && *authorities != '\0')
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (m_PostLength >= 0)
    {
        m_PostPosition = 0;
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_PostLength));
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &WWWCurl::ReadCallback);
        m_Headers["Content-Length"] = std::to_string(m_PostLength);
    }
    if (GetHeaderSList() != nullptr)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_HeaderList);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WWWCurl::ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A server that redirects in a circle would otherwise keep the transfer (and its growing response
    // headers) going for ever.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaximumRedirects);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WWWCurl::HeaderCallback);
    SetupProxy(curl);

    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK && !m_OutOfMemory.load(std::memory_order_acquire))
    {
        // libcurl's own message replaces the text, as it would in its error buffer.
        SetErrorInternal(curlError[0] != '\0' ? curlError : curl_easy_strerror(result));
    }
    m_Progress.store(1.0F);
    m_UploadProgress.store(1.0F);
    m_ETA.store(0.0);
    return int(result);
}

bool WWWCurl::Reserve(size_t capacity, size_t minimum)
{
    // Partial-data lock held.
    if (capacity <= m_Capacity)
        return true;
    if (m_InflatedByTransport && capacity > m_BudgetReserved)
    {
        // Growth ahead of the bytes stops at what is left of the budget, so that an inflating body runs
        // into the budget rather than the heap.
        const uint64_t budget = GetMaximumDecompressedMemory(), used = GetDecompressedMemoryInUse();
        const uint64_t left = budget > used ? budget - used : 0;
        if (capacity - m_BudgetReserved > left)
            capacity = std::max<size_t>(minimum, size_t(std::min<uint64_t>(uint64_t(m_BudgetReserved) + left, SIZE_MAX)));
        uint64_t limit = 0, inUse = 0;
        if (!ReserveDecompressedMemory(capacity - m_BudgetReserved, limit, inUse))
        {
            const std::string refusal =
                Format("Not enough memory to inflate the download from '%s': past %llu bytes, with %llu of the %llu bytes that downloads "
                       "and bundles may unpack in use.",
                       m_URL.c_str(), (unsigned long long)m_Size.load(), (unsigned long long)inUse, (unsigned long long)limit);
            ErrorString(refusal);
            SetErrorInternal(refusal);
            m_OutOfMemory.store(true, std::memory_order_release);
            return false;
        }
        m_BudgetReserved = capacity;
    }
    void* data = std::realloc(m_Data, capacity);
    if (data == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(data);
    m_Capacity = capacity;
    return true;
}

size_t WWWCurl::AppendBytes(const uint8_t* bytes, size_t count)
{
    if (count > std::numeric_limits<size_t>::max() - m_Size)
        return 0;
    size_t needed = m_Size + count;
    if (needed > m_Capacity)
    {
        Mutex::AutoLock lock(m_PartialDataMutex);
        uint64_t expected = m_EstimatedSize.load(std::memory_order_relaxed);
        if (expected == 0)
            expected = WWW::GetEstimatedDownloadSize();
        size_t grown = m_Capacity + m_Capacity / 2;
        grown = grown > std::numeric_limits<size_t>::max() - count ? needed : grown + count;
        size_t capacity = std::max(grown, needed);
        if (expected >= needed)
        {
            // The declared size bounds the buffer, but it is reserved no further ahead than the bytes
            // received justify.
            size_t ahead = needed + std::min<size_t>(kMaximumReserveAhead, std::numeric_limits<size_t>::max() - needed);
            capacity = size_t(std::min<uint64_t>(expected, std::max(ahead, grown)));
        }
        if (!Reserve(capacity, needed))
        {
            if (m_OutOfMemory.load(std::memory_order_acquire))
                return 0;
            const std::string error = Format("WWW: out of memory after %llu bytes received from '%s'", (unsigned long long)m_Size,
                                             m_URL.c_str());
            ErrorString(error);
            SetErrorInternal(error);
            m_OutOfMemory.store(true, std::memory_order_release);
            return 0;
        }
        std::memcpy(m_Data + m_Size, bytes, count);
        m_Size = needed;
        return count;
    }
    // The buffer does not move here, so a reader holding the lock sees a stable address; the size grows
    // only after the bytes it covers were copied.
    std::memcpy(m_Data + m_Size, bytes, count);
    {
        Mutex::AutoLock lock(m_PartialDataMutex);
        m_Size = needed;
    }
    return count;
}

size_t WWWCurl::WriteCallback(char* bytes, size_t size, size_t count, void* userData)
{
    WWWCurl& self = *static_cast<WWWCurl*>(userData);
    size_t total = size * count;
    if (self.m_Abort.load(std::memory_order_acquire))
        return total == 0 ? 1 : 0;
    size_t appended = self.AppendBytes(reinterpret_cast<const uint8_t*>(bytes), total);
    if (appended != total)
        return 0;
    self.FeedNerinWebStream(false);
    return appended;
}

size_t WWWCurl::ReadCallback(char* bytes, size_t size, size_t count, void* userData)
{
    WWWCurl& self = *static_cast<WWWCurl*>(userData);
    if (self.m_Abort.load(std::memory_order_acquire))
        return CURL_READFUNC_ABORT;
    int64_t remaining = self.m_PostLength - self.m_PostPosition;
    size_t chunk = size_t(std::min<uint64_t>(uint64_t(remaining), uint64_t(size) * count));
    std::memcpy(bytes, self.m_PostData.data() + self.m_PostPosition, chunk);
    self.m_PostPosition += int64_t(chunk);
    return chunk;
}

size_t WWWCurl::HeaderCallback(char* bytes, size_t size, size_t count, void* userData)
{
    WWWCurl& self = *static_cast<WWWCurl*>(userData);
    size_t length = size * count;
    if (self.m_Abort.load(std::memory_order_acquire))
        return length == 0 ? 1 : 0;

    uint64_t declared = 0;
    Mutex::AutoLock lock(self.m_PartialDataMutex);
    if (ParseContentLengthHeader(bytes, length, declared))
    {
        self.m_EstimatedSize.store(declared, std::memory_order_relaxed);
        size_t ahead = self.m_Size + kMaximumReserveAhead;
        size_t reserve = size_t(std::min<uint64_t>(declared, ahead));
        // A failed reservation keeps the buffer as it was; appending grows it later. An inflated body's
        // length is not the inflated one.
        if (!self.m_InflatedByTransport)
            self.Reserve(reserve);
    }
    if (IsInflatingTransferCoding(bytes, length))
        self.m_InflatedByTransport = true;
    if (length >= 5 && std::memcmp(bytes, "HTTP/", 5) == 0)
    {
        // A new response begins (after a redirect, an interim "100 Continue" or a proxy's tunnel reply):
        // only the latest one's status counts.
        self.m_InflatedByTransport = false;
        self.m_LatestResponseStart = self.m_ResponseHeaders.size();
        self.m_EstimatedSize.store(0, std::memory_order_relaxed);
        if (!self.m_StatusError.empty())
        {
            self.ClearErrorIfEqual(self.m_StatusError);
            self.m_StatusError.clear();
        }
    }
    self.m_ResponseHeaders.append(bytes, length);
    self.m_ResponseHeaders.append("\r\n");
    self.SetErrorFromResponseHeaders();
    return length;
}

int WWWCurl::ProgressCallback(void* userData, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow)
{
    WWWCurl& self = *static_cast<WWWCurl*>(userData);
    if (self.m_Abort.load(std::memory_order_acquire))
        return 1;
    if (dlTotal > 0)
    {
        self.m_EstimatedSize.store(uint64_t(dlTotal), std::memory_order_relaxed);
        self.m_Progress.store(float(double(dlNow) / double(dlTotal)));
        self.m_UploadProgress.store(1.0F);
        double remaining = double(std::max<int64_t>(0, dlTotal - dlNow));
        double elapsed = std::max(0.1, GetTimeSinceStartup() - self.m_StartTime);
        double rate = double(dlNow) / elapsed;
        self.m_ETA.store(rate > 0.0 ? remaining / rate : std::numeric_limits<double>::infinity());
    }
    else if (ulTotal > 0)
        self.m_UploadProgress.store(float(double(ulNow) / double(ulTotal)));
    return 0;
}

const uint8_t* WWWCurl::GetData()
{
    BlockUntilDone();
    return m_Data;
}

size_t WWWCurl::GetSize()
{
    BlockUntilDone();
    return m_Size;
}

float WWWCurl::GetETA() const
{
    if (IsDone())
        return 0.0F;
    return float(m_ETA.load());
}

void WWWCurl::Cancel()
{
    SetErrorInternal(kCancelled);
    m_Abort.store(true, std::memory_order_release);
}

void WWWCurl::SetErrorInternal(const std::string& error)
{
    Mutex::AutoLock lock(m_ErrorMutex);
    m_Error = error.substr(0, kMaximumErrorLength);
}

void WWWCurl::SetError(const std::string& error)
{
    SetErrorInternal(error);
}

void WWWCurl::ClearErrorIfEqual(const std::string& error)
{
    Mutex::AutoLock lock(m_ErrorMutex);
    if (m_Error == error)
        m_Error.clear();
}

const char* WWWCurl::GetError()
{
    Mutex::AutoLock lock(m_ErrorMutex);
    NerinWebStream* stream = GetNerinWebStream();
    if (m_Error.empty() && stream != nullptr && stream->HasError())
        m_Error = (stream->GetError() + " URL: " + m_URL).substr(0, kMaximumErrorLength);
    if (m_Error.empty())
        return nullptr;
    m_ErrorReturned = m_Error;
    return m_ErrorReturned.c_str();
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(Format("You are trying to load data from a www stream which had the following error when downloading.\n%s",
                           error));
        return false;
    }
    if (IsDone())
        return true;
    if (strncasecmp(m_URL.c_str(), "file://", 7) == 0)
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need to yield the download or wait until isDone returns true.");
    return false;
}

void WWWCurl::BlockUntilDone()
{
    m_Thread.WaitForExit(false);
    while (!m_TransferEnded.load(std::memory_order_acquire))
        Thread::Sleep(0.001);
    if (NerinWebStream* stream = GetNerinWebStream())
        stream->WaitForThreadDecompression();
}

void WWWCurl::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    m_Thread.SetPriority(priority);
}

bool WWWCurl::IsDownloadingDone() const
{
    return m_TransferEnded.load(std::memory_order_acquire);
}

uint64_t WWWCurl::GetEstimatedDownloadSize() const
{
    uint64_t estimated = m_EstimatedSize.load(std::memory_order_relaxed);
    return estimated != 0 ? estimated : WWW::GetEstimatedDownloadSize();
}

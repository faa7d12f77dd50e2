#pragma once
// The HTTP download on libcurl's easy interface: one transfer thread per download, peers and host names
// verified, up to 30 redirects followed (over libcurl's default redirect protocols, so never to file://),
// the proxy from "NERIN_PROXYSERVER" or else the platform's proxy for the URL. A process that names its own
// certificate authorities in OpenSSL's SSL_CERT_FILE has them trusted instead of the system's.
//
// The receive buffer is sized from "Content-Length" (or the container's complete size) but never more
// than 64 MiB ahead of the bytes received: a server's declared length is not trusted with memory. A body
// whose transfer coding libcurl inflates (gzip, deflate) takes its buffer from the decompression budget
// that the bundle streams share (FileStream.h); past it the transfer stops with an error naming the URL.
// A content coding is not asked for, so such a body arrives as sent. The
// partial-data mutex guards the buffer, its capacity and the response headers; the error text has a lock
// of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Export/WWW.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct curl_slist;

class WWWCurl : public WWW
{
public:
    // See WWW::Create; the transfer starts unless the request is refused.
    WWWCurl(const char* url, const char* postData, int64_t postLength, const WWWHeaders& headers, bool cached,
            int cacheVersion, uint32_t expectedCRC);

    const uint8_t* GetData() override;
    size_t GetSize() override;
    const uint8_t* GetPartialData() const override { return m_Data; }
    size_t GetPartialSize() const override { return m_Size; }
    float GetETA() const override;
    void LockPartialData() override { m_PartialDataMutex.Lock(); }
    void UnlockPartialData() override { m_PartialDataMutex.Unlock(); }
    void Cancel() override;
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    float GetUploadProgress() const override { return m_UploadProgress.load(std::memory_order_relaxed); }
    const char* GetError() override;
    void SetError(const std::string& error) override;
    const char* GetUrl() const override { return m_URL.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    WWWType GetType() const override { return kWWWTypeCurl; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() const override;
    uint64_t GetEstimatedDownloadSize() const override;

    // libcurl's result code of the transfer: 0 before it ends, -1 for a refused request.
    int GetResult() const { return m_Result.load(std::memory_order_acquire); }

    // How far ahead of the bytes received the buffer may be reserved.
    static constexpr size_t kMaximumReserveAhead = size_t(64) << 20;

protected:
    ~WWWCurl() override;
    void ClearErrorIfEqual(const std::string& error) override;

private:
    static void* TransferThread(void* self);
    int GetURL();
    void SetupProxy(void* curl);
    curl_slist* GetHeaderSList();
    size_t AppendBytes(const uint8_t* bytes, size_t count);
    // Room for capacity bytes, at least minimum of them for an inflated body near its budget.
    bool Reserve(size_t capacity, size_t minimum = 0);
    void SetErrorInternal(const std::string& error);

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* self);
    static size_t ReadCallback(char* bytes, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* bytes, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

    size_t m_Capacity = 0;
    curl_slist* m_HeaderList = nullptr;
    mutable Mutex m_PartialDataMutex;
    // Written by the transfer thread only; read from any thread (the main thread polls the progress).
    std::atomic<size_t> m_Size{0};
    uint8_t* m_Data = nullptr;

    mutable Mutex m_ErrorMutex;
    std::string m_Error;
    // What GetError last handed out; main thread.
    std::string m_ErrorReturned;

    std::atomic<bool> m_Abort{ false };
    // The body did not fit into memory or the budget: the error says so instead of libcurl's write error.
    std::atomic<bool> m_OutOfMemory{ false };
    // The latest response's transfer coding is inflated by libcurl, and the budget taken for the buffer;
    // transfer thread (the destructor gives the budget back).
    bool m_InflatedByTransport = false;
    uint64_t m_BudgetReserved = 0;
    std::atomic<bool> m_TransferEnded{ false };
    std::atomic<float> m_Progress{ 0.0F };
    std::atomic<float> m_UploadProgress{ 0.0F };
    std::atomic<uint64_t> m_EstimatedSize{ 0 };
    std::atomic<double> m_ETA;
    double m_StartTime = 0.0;
    std::string m_PostData;
    int64_t m_PostLength = -1;
    int64_t m_PostPosition = 0;
    WWWHeaders m_Headers;
    Thread m_Thread;
    std::string m_URL;
    std::atomic<int> m_Result{ 0 };
};

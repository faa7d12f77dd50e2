#pragma once
// WWW is one download: a URL fetched on a thread of its own (GET, or POST with a body and extra request
// headers), whose received bytes can be read while they arrive, with its response headers, progress, an
// estimated time to completion and an error text. When the first bytes are a bundle container the
// download also feeds them, as they come, to a web stream (NerinWebStream), and is done only once that
// stream has finished. WWW::Create makes the HTTP implementation (libcurl's easy interface).
//
// Reference counted: Create leaves the count at 1 for the caller; Retain and Release change it atomically
// and the last Release destroys the download, aborting a transfer still running and waiting for its
// thread. The transfer thread appends to the data; everything else is for the main thread. Readers of the
// growing data hold LockPartialData while they touch GetPartialData/GetPartialSize and keep no pointer
// past UnlockPartialData. Errors are text (GetError), never codes; what a server sends is never trusted.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Interfaces/IDownloadStream.h"
#include "Runtime/Threads/Thread.h"

class NerinWebStream;
class Object;

// Extra request headers, name to value; sent in name order.
typedef std::map<std::string, std::string> WWWHeaders;

enum WWWType
{
    kWWWTypeCurl = 0,
    kWWWTypeCached = 2
};

class WWW : public IDownloadStream
{
public:
    // postData null: a GET (postLength is then ignored unless positive, which is refused). postData with
    // postLength >= 1: a POST of those bytes (copied). postData with postLength 0: refused. A refused
    // request is done at once with its error. `unused` carries no meaning. With `cached`, a container is
    // written into the bundle cache under the URL and cacheVersion. expectedCRC 0: no check.
    static WWW* Create(const char* url, const char* postData, int64_t postLength, const WWWHeaders& headers,
                       bool unused, bool cached, int cacheVersion, uint32_t expectedCRC);

    void Retain() override;
    void Release() override;

    // With a web stream: the stream has finished; else the transfer has ended.
    bool IsDone() const override;

    // Runs callback(object, userData) on the main thread in the first delayed-call pass after the download
    // is done, then cleanup(userData) (also when the object is destroyed first). Holds a reference to the
    // download until then. Does nothing but the cleanup when no delayed-call manager exists.
    void CallWhenDone(WhenDoneCallback* callback, Object* object, void* userData, WhenDoneCleanup* cleanup) override;

    // Block until done, then the received bytes; valid while the download lives.
    virtual const uint8_t* GetData() = 0;
    virtual size_t GetSize() = 0;
    virtual float GetUploadProgress() const = 0;
    // Sets "WWW request was cancelled" and aborts a transfer still running.
    virtual void Cancel() = 0;
    // The error text, or null for none. A failed web stream's error, followed by " URL: " and the URL,
    // becomes the download's error.
    virtual const char* GetError() = 0;
    // Keeps at most 255 characters; the base ignores it.
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() const = 0;
    // Every response's header lines, each line as received followed by "\r\n".
    virtual std::string GetResponseHeaders();
    // True when the data may be read now; logs why not.
    virtual bool HasDownloadedOrMayBlock() = 0;
    // Waits for the transfer, then for the web stream's decompression.
    virtual void BlockUntilDone() = 0;
    // 1: access allowed, always on this platform.
    virtual int GetSecurityPolicy() const { return 1; }
    virtual WWWType GetType() const = 0;
    NerinWebStream* GetNerinWebStream() const { return m_WebStream.load(std::memory_order_acquire); }
    // The web stream writes into the bundle cache (or, before one exists, caching was asked for).
    virtual bool IsCached() const;
    virtual void SetThreadPriority(ThreadPriority priority);
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority.load(std::memory_order_relaxed); }
    // The transfer thread is not running.
    virtual bool IsDownloadingDone() const = 0;

    // The complete size the web stream's header declares once parsed, else 0.
    virtual uint64_t GetEstimatedDownloadSize() const;

protected:
    WWW(bool cached, int cacheVersion, uint32_t expectedCRC);
    ~WWW() override;

    // Recognises a container in the bytes received so far and feeds the web stream what it has not seen;
    // with downloadComplete, no bytes follow. Transfer thread.
    void FeedNerinWebStream(bool downloadComplete);
    // Judges the status line of the latest response in the response headers: a status above 399 makes
    // its text the error; a later response's status line replaces a status error of an earlier one.
    void SetErrorFromResponseHeaders();
    // Empties the error text when it still is `error`; the base ignores it.
    virtual void ClearErrorIfEqual(const std::string& error) { (void)error; }

    // Set once by the transfer thread, read by the main thread.
    std::atomic<NerinWebStream*> m_WebStream{ nullptr };
    bool m_HeaderChecked = false;
    size_t m_BytesFed = 0;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_ExpectedCRC;
    // Set by the main thread, read by the transfer thread when it makes the web stream.
    std::atomic<ThreadPriority> m_ThreadPriority{ kNormalPriority };
    // Guarded by the partial-data lock.
    std::string m_ResponseHeaders;
    // Where the latest response's status line begins in m_ResponseHeaders.
    size_t m_LatestResponseStart = 0;
    // The error text a status line set, which a later response's status replaces; empty for none.
    std::string m_StatusError;

private:
    std::atomic<int> m_ReferenceCount{ 1 };
};

// The text printed for a proxy setting: a password inside it ("scheme://user:password@host") shows as
// "***".
std::string MaskProxyCredentials(const std::string& proxy);
// Reads "Content-Length:" (exact case), blanks, then a decimal number; false when the line is not that
// header or the number does not fit 63 bits.
bool ParseContentLengthHeader(const char* line, size_t length, uint64_t& outLength);
// True for a "Transfer-Encoding:" header (any case) naming a coding besides chunked and identity: one that
// the HTTP layer inflates (gzip, deflate) or refuses.
bool IsInflatingTransferCoding(const char* line, size_t length);

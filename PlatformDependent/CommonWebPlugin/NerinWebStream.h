#pragma once
// NerinWebStream turns the bytes of a bundle container into readable files while they still arrive. A
// producer (a download, or a bundle handed over whole) feeds bytes from any thread; a decompression
// thread owned by the stream parses the header from the first buffer, creates the file stream that
// matches it (LZMA or stored payload, into memory or, with a cache URL, into the bundle cache) and
// pushes the payload through it; once per frame the main thread advances every live stream's progress
// (UpdateAllNerinWebStreams, the player loop's UpdateWebStreams step), which makes completed levels
// loadable. A disk-cache stream that fails on its first piece starts over in memory without caching.
//
// Reference counted: the constructor leaves the count at 0; holders Retain and Release, and the last
// Release destroys the stream, stopping its thread first. Lock order: the global web-stream mutex (the
// live list, reference counts, creating and destroying file streams) before a stream's own mutex (its
// pending buffers and error text) before its file stream's mutex. Flags only ever turn on. Everything
// but FeedDownloadData, FailDownload and Retain/Release is the main thread's. Errors are text
// (GetError); once the error flag is set the stream counts as finished.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class FileStream;
class IDownloadStream;

class NerinWebStream
{
public:
    // cacheURL null or empty: nothing is cached. expectedCRC 0: no check. Starts the decompression thread
    // and links the stream into the live list.
    NerinWebStream(const char* cacheURL, int cacheVersion, uint32_t expectedCRC);
    NerinWebStream(const NerinWebStream&) = delete;
    NerinWebStream& operator=(const NerinWebStream&) = delete;

    void Retain();
    void Release();
    // Keeps the download that feeds this stream alive (retained) until the stream is destroyed.
    void RetainDownload(IDownloadStream* download);

    // Copies the bytes into pending buffers (waiting while decompression is far behind); with
    // downloadComplete, no more bytes follow. Any one producer thread.
    void FeedDownloadData(const uint8_t* bytes, size_t length, bool downloadComplete);
    // The producer cannot deliver the rest: the error text becomes `error` (unless one is set) and the
    // stream stops. Any thread.
    void FailDownload(const std::string& error);
    void SetDecompressionPriority(ThreadPriority priority);

    // Advances loadable levels and ready to play.
    void UpdateProgress();
    // Once per frame: UpdateProgress on every live stream.
    static void UpdateAllNerinWebStreams();
    // Waits for the decompression thread to end, then UpdateProgress.
    void WaitForThreadDecompression();
    // Asks the thread to stop and waits for it; the file stream is not finished.
    void AbortThreadDecompression();
    // At runtime clean-up: empties the live list without destroying its streams.
    static void CleanupAllNerinWebStreams();

    // True with an error; else, when no CRC is expected or decompression has finished, IsReadyToPlay.
    bool IsFinished() const;
    bool IsReadyToPlay() const;
    bool CanLevelBeLoaded(int level) const;
    int GetLoadableLevels() const { return m_LoadableLevels.load(std::memory_order_acquire); }
    // 1 for a loadable level, else the compressed bytes processed over the level's compressed end.
    float GetProgressForLevel(int level) const;
    float GetProgressUntilLoadable() const;
    // The compressed end of the last level needed before ready; -1 while unknown or when none is needed.
    int64_t GetTotalBytesUntilLoadable() const;

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    std::string GetError() const;
    bool IsDecompressionFinished() const { return m_DecompressionFinished.load(std::memory_order_acquire); }
    bool AreHeadersParsed() const { return m_HeadersParsed.load(std::memory_order_acquire); }
    // Valid once AreHeadersParsed.
    const NerinWebStreamHeader& GetHeader() const { return m_Header; }
    // Empty once the stream fell back to memory, or when it never cached.
    std::string GetCacheURL() const;
    // The file stream, or null before the header was parsed; hold GetGlobalMutex while using it.
    FileStream* GetFileStream() const { return m_FileStream.get(); }
    static Mutex& GetGlobalMutex();
    // Payload bytes handed to the file stream so far.
    uint64_t GetProcessedCompressedBytes() const { return m_ProcessedCompressedBytes.load(std::memory_order_acquire); }

    // The asset bundle mounted from this stream; 0 for none.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }

    // Live streams, for tests.
    static int GetLiveStreamCount();

private:
    struct PendingBuffer
    {
        size_t fill;
        uint8_t* bytes;
    };

    ~NerinWebStream();
    static void* DecompressionThread(void* self);
    void RunDecompression();
    bool DecompressBuffer(const uint8_t* bytes, size_t length);
    bool FeedFileStream(const uint8_t* bytes, size_t length);
    void CreateFileStream();
    // True when the payload's length is right; else the error "Bad file length.".
    bool CheckCompletedStreamForError();
    void SetError(const std::string& error);
    // After an error: frees what a memory file stream holds unless its files were already made readable.
    void ReleaseUnreadFileStreamMemory();
    void Unlink();
    void ReturnBuffer(uint8_t* bytes);

    NerinWebStream* m_Previous = nullptr;
    NerinWebStream* m_Next = nullptr;
    bool m_IsLinked = false;
    std::atomic<int> m_BuffersInUse{ 0 };
    std::string m_CacheURL;
    int m_CacheVersion;
    std::atomic<int> m_LoadableLevels{ 0 };
    int m_ReferenceCount = 0;
    std::atomic<uint64_t> m_ProcessedCompressedBytes{ 0 };
    int m_AssetBundleInstanceID = 0;
    uint32_t m_ExpectedCRC;

    std::atomic<bool> m_ReadyToPlay{ false };
    std::atomic<bool> m_HeadersParsed{ false };
    std::atomic<bool> m_StopRequested{ false };
    std::atomic<bool> m_DownloadComplete{ false };
    std::atomic<bool> m_DecompressionFinished{ false };
    std::atomic<bool> m_Error{ false };
    // Stop requested or error: producers no longer wait for buffers.
    std::atomic<bool> m_GiveUp{ false };
    std::string m_ErrorText;

    NerinWebStreamHeader m_Header;
    Thread m_Thread;
    std::unique_ptr<FileStream> m_FileStream;
    // Whether the file stream has been fed yet: an error on its first piece may fall back to memory.
    bool m_FileStreamFed = false;

    mutable Mutex m_Mutex;
    std::deque<PendingBuffer> m_PendingBuffers;
    // Signalled when bytes or the end arrive, and when a buffer goes back to the pool.
    Semaphore m_DataArrived;
    Semaphore m_BufferReturned;
    IDownloadStream* m_Download = nullptr;
};

// The player's main stream, for a host that streams its own content; this player never sets one. The
// getter prints "Web Stream is Null" to the console while none is set.
void SetNerinWebStream(NerinWebStream* stream);
NerinWebStream* GetNerinWebStream();

#pragma once
// A byte stream with one writer and one reader. Three modes:
// - kModeThreaded: a ring of fixed size shared by a writer thread and a reader thread. Writes become
//   visible to the reader only at WriteSubmitData; space becomes reusable by the writer only at
//   ReadReleaseData. A side that runs out waits on a semaphore; each side signals the other before it
//   sleeps and after it publishes, so they never sleep at the same time. The mutex is taken only when
//   a side wraps or must wait.
// - kModeReadOnly: reads from memory owned by the caller (also the mode of an empty buffer).
// - kModeGrowable: single-threaded writing into memory that grows on demand.
//
// Every item is placed by one rule: round the position up to the item's alignment; in the ring, an item
// that would pass the end moves to offset 0 of the next lap. Writer and reader therefore agree on every
// position as long as the reader asks for exactly the sizes and alignments the writer used, in order.
// An item that wraps can only be placed once the reader has released that much of the previous lap, so
// single items stay at most half the ring (less the alignment); larger data goes through
// WriteStreamingData in chunks.
//
// Pointers handed out by the read functions point into the buffer and stay valid until the reader
// releases the space (ReadReleaseData, and any wait: see MarkReadSafePoint).

#include <atomic>
#include <cstddef>
#include <cstdint>

class Mutex;
class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2
    };

    struct BufferState
    {
        uint32_t bufferPos = 0;     // position of the next request
        uint32_t bufferEnd = 0;     // how far this side may go without asking the other side
        uint32_t bufferCount = 0;   // laps wrapped
        // The position and lap last made visible to the other side (submitted or released).
        std::atomic<uint32_t> publishedPos{0};
        std::atomic<uint32_t> publishedCount{0};

        void Reset();
    };

    enum { kDefaultGrowStepSize = 8192, kStreamingMarker = 1234 };

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Allocates size bytes (none for 0); the threaded mode also makes the mutex and two semaphores.
    void Create(Mode mode, uint32_t size);
    // A read-only view of caller memory, never freed here.
    void CreateReadOnly(const void* data, uint32_t size);
    // Empties a growable buffer for reuse, keeping its memory.
    void ResetGrowable();
    // Frees what Create made and returns to the empty read-only state; an empty buffer is left as is.
    void Destroy();

    Mode GetMode() const { return m_Mode; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    // Growable: bytes written; otherwise the buffer size.
    uint32_t GetCurrentSize() const;
    bool HasDataToRead() const;
    // Only for tests and the two sides' own bookkeeping.
    const BufferState& GetReaderState() const { return m_Reader; }
    const BufferState& GetWriterState() const { return m_Writer; }
    void SetGrowStepSize(uint32_t size) { m_GrowStepSize = size; }

    // Seconds each side has slept in total. Each is written only by its own side.
    double GetReadWaitTime() const { return m_ReadWaitTime; }
    void ResetReadWaitTime() { m_ReadWaitTime = 0.0; }
    double GetWriteWaitTime() const { return m_WriteWaitTime; }
    void ResetWriteWaitTime() { m_WriteWaitTime = 0.0; }

    // Writer side.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t pos = AlignUp(m_Writer.bufferPos, alignment);
        uint32_t end = pos + size;
        uint8_t* base = m_Buffer;
        if (end > m_Writer.bufferEnd)
            base = HandleWriteOverflow(pos, end);
        m_Writer.bufferPos = end;
        return base + pos;
    }
    template<class T>
    void WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        *static_cast<T*>(GetWriteDataPointer(sizeof(T), alignment)) = value;
    }
    template<class T>
    T* GetWritePointer(uint32_t alignment = alignof(T))
    {
        return static_cast<T*>(GetWriteDataPointer(sizeof(T), alignment));
    }
    // Copies size bytes in at the given alignment, occupying size rounded up to alignment.
    void WriteData(const void* data, uint32_t size, uint32_t alignment);
    // Publishes everything written so far and wakes a waiting reader.
    void WriteSubmitData();

    // Reader side.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t pos = AlignUp(m_Reader.bufferPos, alignment);
        uint32_t end = pos + size;
        const uint8_t* base = m_Buffer;
        if (end > m_Reader.bufferEnd)
            base = HandleReadOverflow(pos, end);
        m_Reader.bufferPos = end;
        return base + pos;
    }
    template<class T>
    T ReadValueType(uint32_t alignment = alignof(T))
    {
        return *static_cast<const T*>(GetReadDataPointer(sizeof(T), alignment));
    }
    template<class T>
    const T* GetReadPointer(uint32_t alignment = alignof(T))
    {
        return static_cast<const T*>(GetReadDataPointer(sizeof(T), alignment));
    }
    // Releases everything read so far and wakes a waiting writer.
    void ReadReleaseData();
    // Marks the reader's position as one whose earlier bytes the reader no longer uses. A reader that
    // must wait releases up to the last mark first, so a writer waiting for that space can go on; without
    // marks nothing is released while waiting.
    void MarkReadSafePoint()
    {
        m_ReadSafePos = m_Reader.bufferPos;
        m_ReadSafeCount = m_Reader.bufferCount;
        m_HasReadSafePoint = true;
    }

    // A block of size bytes: a 32-bit size, then chunks of at most chunkSize bytes each followed by the
    // marker 1234, published chunk by chunk. Passes data larger than the ring.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // The reader's side of it; dest null consumes without copying. The size word is skipped: the caller
    // knows the size.
    void ReadStreamingData(void* dest, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Chunks produced on demand: produce fills up to maxSize bytes, stores the count in written and
    // returns whether more chunks follow.
    typedef bool (*ProduceFunc)(void* dest, uint32_t maxSize, uint32_t& written, void* userData);
    typedef void (*ConsumeFunc)(const void* src, uint32_t size, void* userData);
    void WriteStreamingData(ProduceFunc produce, void* userData, uint32_t alignment, uint32_t chunkSize);
    // Returns the total of the chunks' counts.
    uint32_t ReadStreamingData(ConsumeFunc consume, void* userData, uint32_t alignment, uint32_t chunkSize);

    static uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

private:
    void SetDefaults();
    // Both return the memory that pos is relative to: the buffer, or zeroes past the end of a buffer
    // that cannot grow or wait (logged once).
    uint8_t* HandleWriteOverflow(uint32_t& pos, uint32_t& end);
    const uint8_t* HandleReadOverflow(uint32_t& pos, uint32_t& end);
    uint8_t* GetOverrunBytes(uint32_t size);
    void SendWriteSignal();
    void SendReadSignal();
    void WaitOnSemaphore(Semaphore& semaphore, double& waitTime);

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowStepSize;
    BufferState m_Reader;
    BufferState m_Writer;
    Mutex* m_Mutex;
    Semaphore* m_ReadSemaphore;   // signalled when the reader releases space; the writer waits on it
    Semaphore* m_WriteSemaphore;  // signalled when the writer submits data; the reader waits on it
    std::atomic<int32_t> m_WriterIsWaiting;
    std::atomic<int32_t> m_ReaderIsWaiting;
    double m_ReadWaitTime;
    double m_WriteWaitTime;
    uint32_t m_ReadSafePos;
    uint32_t m_ReadSafeCount;
    bool m_HasReadSafePoint;
    // Zeroes handed out when a read-only or growable buffer is read past its end.
    uint8_t* m_OverrunBytes;
    uint32_t m_OverrunSize;
};

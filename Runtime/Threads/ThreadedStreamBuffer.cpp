#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LogAssert.h"

void ThreadedStreamBuffer::BufferState::Reset()
{
    bufferPos = 0;
    bufferEnd = 0;
    bufferCount = 0;
    publishedPos.store(0);
    publishedCount.store(0);
}

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size)
{
    SetDefaults();
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
    std::free(m_OverrunBytes);
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStepSize = kDefaultGrowStepSize;
    m_Reader.Reset();
    m_Writer.Reset();
    m_Mutex = nullptr;
    m_ReadSemaphore = nullptr;
    m_WriteSemaphore = nullptr;
    m_WriterIsWaiting.store(0);
    m_ReaderIsWaiting.store(0);
    m_ReadWaitTime = 0.0;
    m_WriteWaitTime = 0.0;
    m_ReadSafePos = 0;
    m_ReadSafeCount = 0;
    m_HasReadSafePoint = false;
    m_OverrunBytes = nullptr;
    m_OverrunSize = 0;
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    if (size != 0)
        m_Buffer = static_cast<uint8_t*>(std::malloc(size));
    m_BufferSize = size;
    m_Reader.Reset();
    m_Writer.Reset();
    m_Writer.bufferEnd = size;
    m_HasReadSafePoint = false;
    if (mode == kModeThreaded)
    {
        m_Mutex = new Mutex();
        m_ReadSemaphore = new Semaphore();
        m_WriteSemaphore = new Semaphore();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_Reader.Reset();
    m_Writer.Reset();
    m_Reader.bufferEnd = size;
    m_HasReadSafePoint = false;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader.Reset();
    m_Writer.Reset();
    m_Writer.bufferEnd = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Buffer == nullptr && m_Mutex == nullptr)
        return;
    if (m_Mode != kModeReadOnly)
        std::free(m_Buffer);
    m_Reader.Reset();
    m_Writer.Reset();
    if (m_Mode == kModeThreaded)
    {
        delete m_Mutex;
        delete m_ReadSemaphore;
        delete m_WriteSemaphore;
    }
    uint8_t* overrun = m_OverrunBytes;
    uint32_t overrunSize = m_OverrunSize;
    SetDefaults();
    m_OverrunBytes = overrun;
    m_OverrunSize = overrunSize;
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.bufferPos : m_BufferSize;
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    if (m_Reader.bufferCount != m_Writer.publishedCount.load())
        return true;
    if (m_Reader.bufferPos < m_Writer.publishedPos.load())
        return true;
    return m_Reader.bufferPos < m_Reader.bufferEnd;
}

void ThreadedStreamBuffer::WriteData(const void* data, uint32_t size, uint32_t alignment)
{
    void* dest = GetWriteDataPointer(AlignUp(size, alignment), alignment);
    if (size != 0)
        std::memcpy(dest, data, size);
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Mutex == nullptr || m_Writer.bufferCount == m_Writer.publishedCount.load(std::memory_order_relaxed))
        m_Writer.publishedPos.store(m_Writer.bufferPos);
    else
    {
        Mutex::AutoLock lock(*m_Mutex);
        m_Writer.publishedPos.store(m_Writer.bufferPos);
        m_Writer.publishedCount.store(m_Writer.bufferCount);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    SendWriteSignal();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Mutex == nullptr || m_Reader.bufferCount == m_Reader.publishedCount.load(std::memory_order_relaxed))
        m_Reader.publishedPos.store(m_Reader.bufferPos);
    else
    {
        Mutex::AutoLock lock(*m_Mutex);
        m_Reader.publishedPos.store(m_Reader.bufferPos);
        m_Reader.publishedCount.store(m_Reader.bufferCount);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    SendReadSignal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    int32_t expected = 1;
    if (m_WriteSemaphore != nullptr && m_ReaderIsWaiting.compare_exchange_strong(expected, 0))
        m_WriteSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    int32_t expected = 1;
    if (m_ReadSemaphore != nullptr && m_WriterIsWaiting.compare_exchange_strong(expected, 0))
        m_ReadSemaphore->Signal();
}

void ThreadedStreamBuffer::WaitOnSemaphore(Semaphore& semaphore, double& waitTime)
{
    auto start = std::chrono::steady_clock::now();
    semaphore.WaitForSignal();
    waitTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint8_t* ThreadedStreamBuffer::GetOverrunBytes(uint32_t size)
{
    if (size > m_OverrunSize)
    {
        std::free(m_OverrunBytes);
        m_OverrunBytes = static_cast<uint8_t*>(std::malloc(size));
        m_OverrunSize = size;
    }
    std::memset(m_OverrunBytes, 0, size);
    return m_OverrunBytes;
}

uint8_t* ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& pos, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t newSize = m_BufferSize + std::max(end - pos, m_GrowStepSize);
        newSize = std::max(newSize, end);
        m_Buffer = static_cast<uint8_t*>(std::realloc(m_Buffer, newSize));
        m_BufferSize = newSize;
        m_Writer.bufferEnd = newSize;
        return m_Buffer;
    }
    if (m_Mode != kModeThreaded)
    {
        ErrorString("Writing past the end of a stream buffer that cannot grow");
        uint32_t size = end - pos;
        pos = 0;
        return GetOverrunBytes(size);
    }

    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        end -= pos;
        pos = 0;
        m_Writer.bufferPos = 0;
        m_Writer.bufferCount++;
    }
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        uint32_t readerPos = m_Reader.publishedPos.load();
        uint32_t readerCount = m_Reader.publishedCount.load();
        // The reader may have wrapped ahead of the writer, holding nothing of the writer's lap.
        int32_t lapsAhead = int32_t(m_Writer.bufferCount - readerCount);
        uint32_t limit = 0;
        if (lapsAhead <= 0)
            limit = m_BufferSize;
        else if (lapsAhead == 1)
            limit = readerPos;
        m_Writer.bufferEnd = limit;
        if (end <= limit)
        {
            m_Mutex->Unlock();
            return m_Buffer;
        }

        // Everything before this item is complete: publish it, or a reader waiting for it and a writer
        // waiting for space would sleep together.
        m_Writer.publishedPos.store(m_Writer.bufferPos);
        m_Writer.publishedCount.store(m_Writer.bufferCount);

        m_WriterIsWaiting.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        int32_t expected = 1;
        if ((m_Reader.publishedPos.load() != readerPos || m_Reader.publishedCount.load() != readerCount) &&
            m_WriterIsWaiting.compare_exchange_strong(expected, 0))
            m_ReadSemaphore->Signal();
        SendWriteSignal();
        WaitOnSemaphore(*m_ReadSemaphore, m_WriteWaitTime);
        m_Mutex->Lock();
    }
}

const uint8_t* ThreadedStreamBuffer::HandleReadOverflow(uint32_t& pos, uint32_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        if (m_Buffer != nullptr)
            ErrorString("Reading past the end of a stream buffer");
        uint32_t size = end - pos;
        pos = 0;
        return GetOverrunBytes(size);
    }

    m_Mutex->Lock();
    if (end > m_BufferSize)
    {
        // When the reader holds nothing of the lap it leaves (all released, or all before its safe
        // point), the whole lap is free: say so, or a writer waiting to place this very item in the
        // next lap could wait for space the reader will never release.
        uint32_t leftPos = m_Reader.bufferPos;
        uint32_t leftCount = m_Reader.bufferCount;
        bool holdsNothing = (m_Reader.publishedPos.load() == leftPos && m_Reader.publishedCount.load() == leftCount) ||
                            (m_HasReadSafePoint && m_ReadSafePos == leftPos && m_ReadSafeCount == leftCount);
        end -= pos;
        pos = 0;
        m_Reader.bufferPos = 0;
        m_Reader.bufferCount++;
        if (holdsNothing)
        {
            m_ReadSafePos = 0;
            m_ReadSafeCount = m_Reader.bufferCount;
            m_Reader.publishedPos.store(0);
            m_Reader.publishedCount.store(m_Reader.bufferCount);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            SendReadSignal();
        }
    }
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        uint32_t writerPos = m_Writer.publishedPos.load();
        uint32_t writerCount = m_Writer.publishedCount.load();
        // A writer that sleeps publishes its wrap count before it has placed anything in the new lap,
        // so it may stand two laps ahead of a reader that has not left its lap yet: the reader's lap is
        // complete either way.
        int32_t lapsBehind = int32_t(writerCount - m_Reader.bufferCount);
        uint32_t limit = 0;
        if (lapsBehind == 0)
            limit = writerPos;
        else if (lapsBehind > 0)
            limit = m_BufferSize;
        m_Reader.bufferEnd = limit;
        if (end <= limit)
        {
            m_Mutex->Unlock();
            return m_Buffer;
        }

        // Give back what the reader no longer uses, so that a writer waiting for space can go on.
        uint32_t releasedPos = m_Reader.publishedPos.load();
        uint32_t releasedCount = m_Reader.publishedCount.load();
        if (m_HasReadSafePoint && (int32_t(m_ReadSafeCount - releasedCount) > 0 || (m_ReadSafeCount == releasedCount && m_ReadSafePos > releasedPos)))
        {
            m_Reader.publishedPos.store(m_ReadSafePos);
            m_Reader.publishedCount.store(m_ReadSafeCount);
        }

        m_ReaderIsWaiting.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        int32_t expected = 1;
        if ((m_Writer.publishedPos.load() != writerPos || m_Writer.publishedCount.load() != writerCount) &&
            m_ReaderIsWaiting.compare_exchange_strong(expected, 0))
            m_WriteSemaphore->Signal();
        SendReadSignal();
        WaitOnSemaphore(*m_WriteSemaphore, m_ReadWaitTime);
        m_Mutex->Lock();
    }
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size, 4);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (uint32_t sent = 0; sent < size; sent += chunkSize)
    {
        uint32_t n = std::min(chunkSize, size - sent);
        void* dest = GetWriteDataPointer(AlignUp(n, alignment), alignment);
        std::memcpy(dest, src + sent, n);
        WriteValueType<uint32_t>(kStreamingMarker, 4);
        WriteSubmitData();
    }
}

void ThreadedStreamBuffer::ReadStreamingData(void* dest, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    ReadValueType<uint32_t>(4);
    uint8_t* out = static_cast<uint8_t*>(dest);
    for (uint32_t received = 0; received < size; received += chunkSize)
    {
        uint32_t n = std::min(chunkSize, size - received);
        const void* src = GetReadDataPointer(AlignUp(n, alignment), alignment);
        if (out != nullptr)
        {
            std::memcpy(out, src, n);
            out += chunkSize;
        }
        ReadValueType<uint32_t>(4);
        ReadReleaseData();
    }
}

void ThreadedStreamBuffer::WriteStreamingData(ProduceFunc produce, void* userData, uint32_t alignment, uint32_t chunkSize)
{
    bool more = true;
    while (more)
    {
        uint8_t* area = static_cast<uint8_t*>(GetWriteDataPointer(AlignUp(4 + chunkSize, alignment), alignment));
        uint32_t written = 0;
        more = produce(area + 4, chunkSize, written, userData);
        std::memcpy(area, &written, 4);
        WriteValueType<uint32_t>(kStreamingMarker, 4);
        WriteValueType<uint8_t>(more ? 1 : 0, 1);
        WriteSubmitData();
    }
}

uint32_t ThreadedStreamBuffer::ReadStreamingData(ConsumeFunc consume, void* userData, uint32_t alignment, uint32_t chunkSize)
{
    uint32_t total = 0;
    bool more = true;
    while (more)
    {
        const uint8_t* area = static_cast<const uint8_t*>(GetReadDataPointer(AlignUp(4 + chunkSize, alignment), alignment));
        uint32_t count = 0;
        std::memcpy(&count, area, 4);
        count = std::min(count, chunkSize);
        consume(area + 4, count, userData);
        total += count;
        ReadValueType<uint32_t>(4);
        more = ReadValueType<uint8_t>(1) != 0;
        ReadReleaseData();
    }
    return total;
}

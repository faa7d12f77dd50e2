#include "Runtime/Sockets/GrowingRingbuffer.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const size_t kFirstBlockSize = 1024;
const int kMaxPendingSignals = 256;

size_t FloorPowerOfTwo(size_t v)
{
    size_t p = 1;
    while (p <= v / 2)
        p *= 2;
    return p;
}
}

struct GrowingRingbuffer::Block
{
    Block* next;
    size_t size;
    size_t read;
    size_t write;
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

GrowingRingbuffer::Block* GrowingRingbuffer::NewBlock(size_t size)
{
    Block* b = static_cast<Block*>(NERIN_MALLOC(kMemNetwork, sizeof(Block) + size));
    b->next = nullptr;
    b->size = size;
    b->read = 0;
    b->write = 0;
    return b;
}

GrowingRingbuffer::GrowingRingbuffer(size_t maxSize) : m_MaxSize(std::max<size_t>(maxSize, 1))
{
    const size_t first = std::min(kFirstBlockSize, FloorPowerOfTwo(m_MaxSize));
    m_Head = m_Tail = NewBlock(first);
    m_Allocated = first;
}

GrowingRingbuffer::~GrowingRingbuffer()
{
    while (m_Head)
    {
        Block* next = m_Head->next;
        NERIN_FREE(kMemNetwork, m_Head);
        m_Head = next;
    }
}

void GrowingRingbuffer::Signal(Semaphore& semaphore, std::atomic<int>& pending)
{
    if (pending.fetch_add(1) < kMaxPendingSignals)
        semaphore.Signal();
    else
        pending.fetch_sub(1);
}

void GrowingRingbuffer::GrowIfFull()
{
    if (m_Tail->write < m_Tail->size || m_Allocated.load() >= m_MaxSize)
        return;
    const size_t size = FloorPowerOfTwo(std::min(m_Allocated.load(), m_MaxSize - m_Allocated.load()));
    Block* b = NewBlock(size);
    m_Tail->next = b;
    m_Tail = b;
    m_Allocated += b->size;
}

uint8_t* GrowingRingbuffer::GetWritePtr(size_t* available)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Block* tail = m_Tail;
    if (tail->write == tail->size && tail == m_Head && tail->read == tail->write)
        tail->read = tail->write = 0;  // the only block, fully read: start it over
    GrowIfFull();
    tail = m_Tail;
    const size_t room = std::min(tail->size - tail->write, m_MaxSize - m_Held.load());
    *available = room;
    return room ? tail->Data() + tail->write : nullptr;
}

void GrowingRingbuffer::WritePtrUpdate(size_t written)
{
    if (written == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tail->write += written;
        m_Held += written;
        GrowIfFull();
    }
    Signal(m_DataAvailable, m_DataPending);
}

const uint8_t* GrowingRingbuffer::GetReadPtr(size_t* available)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    while (m_Head->read == m_Head->size && m_Head->next)
    {
        Block* done = m_Head;
        m_Head = done->next;
        m_Allocated -= done->size;
        NERIN_FREE(kMemNetwork, done);
    }
    *available = m_Head->write - m_Head->read;
    return m_Head->Data() + m_Head->read;
}

void GrowingRingbuffer::ReadPtrUpdate(size_t read)
{
    if (read == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Head->read += read;
        m_Held -= read;
        if (m_Head->read == m_Head->size && m_Head->next)
        {
            Block* done = m_Head;
            m_Head = done->next;
            m_Allocated -= done->size;
            NERIN_FREE(kMemNetwork, done);
        }
    }
    Signal(m_SpaceFree, m_SpacePending);
}

void GrowingRingbuffer::BlockUntilAvailable()
{
    while (!m_Stopped.load() && m_Held.load() == 0)
    {
        m_DataAvailable.WaitForSignal();
        m_DataPending.fetch_sub(1);
    }
}

void GrowingRingbuffer::BlockUntilFree()
{
    while (!m_Stopped.load() && m_Held.load() >= m_MaxSize)
    {
        m_SpaceFree.WaitForSignal();
        m_SpacePending.fetch_sub(1);
    }
}

void GrowingRingbuffer::Stop()
{
    m_Stopped = true;
    m_DataPending.fetch_add(1);
    m_DataAvailable.Signal();
    m_SpacePending.fetch_add(1);
    m_SpaceFree.Signal();
}

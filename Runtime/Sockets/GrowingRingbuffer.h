#pragma once
// A byte queue for one producer and one consumer thread, made of a list of blocks whose sizes are powers
// of two: the first holds 1024 bytes and each new block is as large as everything allocated so far,
// until the maximum total is reached. The producer writes into the contiguous room of the tail block
// (GetWritePtr, then WritePtrUpdate); the consumer reads from the head block (GetReadPtr, then
// ReadPtrUpdate). Two semaphores wake a side waiting for data or for room; Stop releases both for good.
// The positions and counts are guarded by an internal mutex; block memory carries the "Network" label.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Runtime/Threads/Semaphore.h"

class GrowingRingbuffer
{
public:
    explicit GrowingRingbuffer(size_t maxSize);
    ~GrowingRingbuffer();
    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

    // Contiguous room at the tail, at most the free space; null with *available 0 when full.
    uint8_t* GetWritePtr(size_t* available);
    void WritePtrUpdate(size_t written);
    // Contiguous bytes at the head; *available 0 when empty.
    const uint8_t* GetReadPtr(size_t* available);
    void ReadPtrUpdate(size_t read);

    size_t GetAvailableSize() const { return m_Held.load(); }
    size_t GetFreeSize() const { return m_MaxSize - m_Held.load(); }
    size_t GetAllocatedSize() const { return m_Allocated.load(); }
    size_t GetMaxSize() const { return m_MaxSize; }

    // Wait (unless stopped) until something is held, or until there is room.
    void BlockUntilAvailable();
    void BlockUntilFree();
    // Makes every wait return now and later.
    void Stop();

private:
    struct Block;
    static Block* NewBlock(size_t size);
    // Appends a block when the tail is full and the maximum allows; the mutex is held.
    void GrowIfFull();
    static void Signal(Semaphore& semaphore, std::atomic<int>& pending);

    std::mutex m_Mutex;
    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    const size_t m_MaxSize;
    std::atomic<size_t> m_Allocated { 0 };
    std::atomic<size_t> m_Held { 0 };
    Semaphore m_DataAvailable;
    Semaphore m_SpaceFree;
    std::atomic<int> m_DataPending { 0 };
    std::atomic<int> m_SpacePending { 0 };
    std::atomic<bool> m_Stopped { false };
};

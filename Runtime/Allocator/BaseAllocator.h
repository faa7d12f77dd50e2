#pragma once
// The interface of every allocator the memory manager dispatches to, with the statistics they keep.
// Sizes are in bytes; "allocated" counts the requested sizes of live blocks, "reserved" the memory taken
// from the system, "bookkeeping" the header and footer bytes of live blocks.

#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    // Returns a block aligned to alignment (a power of two, at least 16) or null.
    virtual void* Allocate(size_t size, int align) = 0;
    // Resizes a block, keeping min(old, new) bytes; null when it cannot, the block then left as it was.
    virtual void* Reallocate(void* p, size_t size, int align) { return nullptr; }
    virtual void Deallocate(void* p) = 0;
    // True when p is a block (or lies in memory) of this allocator.
    virtual bool Contains(const void* p) = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetAllocatorSizeTotalUsed() const { return m_TotalRequestedBytes + m_BookKeepingMemoryUsage; }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedMemory; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }

    // Adds, per size class floor(log2 size) capped at n - 1, the number of free or used blocks.
    virtual void GetFreeBlockCount(int* freeCount, int size) {}
    virtual void GetUsedBlockCount(int* usedCount, int size) {}

    // The requested size of a block of this allocator.
    virtual size_t GetPtrSize(const void* p) const { return 0; }
    virtual void* GetProfilerHeader(const void* p) const { return nullptr; }
    virtual bool RegisterAllocationEnabled() const { return true; }
    virtual const char* GetName() const { return m_Name; }
    virtual void ThreadInitialize(BaseAllocator* allocator) {}

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    int GetNumberOfAllocations() const { return m_NumAllocations; }

protected:
    // Inline: every allocation and free of every allocator passes here.
    void RegisterAllocationData(size_t requestedSize, size_t overhead)
    {
        m_TotalRequestedBytes += requestedSize;
        m_BookKeepingMemoryUsage += overhead;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        m_NumAllocations++;
    }
    void RegisterDeallocationData(size_t requestedSize, size_t overhead)
    {
        m_TotalRequestedBytes -= requestedSize;
        m_BookKeepingMemoryUsage -= overhead;
        m_NumAllocations--;
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    size_t m_TotalRequestedBytes;
    size_t m_TotalReservedMemory;
    size_t m_BookKeepingMemoryUsage;
    size_t m_PeakRequestedBytes;
    int m_NumAllocations;
};

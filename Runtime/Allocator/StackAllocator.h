#pragma once
// A per-thread scratch stack: blocks come from one buffer in last-in, first-out order. A block freed
// out of order is only marked deleted; its space returns when everything above it is freed. A request
// that does not fit (and every request made while such a block is live) is served from the heap under
// label TempOverflow and still follows the stack order. Each block at p is preceded by 24 bytes:
//   p - 24  u64  low 32 bits: requested size << 1 | deleted flag
//   p - 16  ptr  the block below (the previous top), or null
//   p - 8   ptr  start of the block's memory
// Owned by one thread; nothing is locked.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(int size, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    // Null when the block must move and no new one can be had; the old block then stays as it was.
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) const override { return SizeOf(p); }

    // The memory manager's calls on a thread's own stack: the common cases inline, without calls (a
    // block that fits the buffer; a free of the top with no deferred free below it). They answer null
    // or false, having done nothing, when the general Allocate, Contains and Deallocate must serve.
    void* TryAllocateInBuffer(size_t size, int align)
    {
        char* freePtr = m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
        uintptr_t mask = (uintptr_t)align - 1;
        char* start = (char*)(((uintptr_t)freePtr + mask) & ~mask);
        size_t headerSize = (sizeof(Header) + mask) & ~mask;
        size_t total = (headerSize + size + mask) & ~mask;
        if (size > kMaxStackRequest || !InBlock(start) || (ptrdiff_t)total >= (m_Block + m_Size) - start)
            return nullptr;
        char* p = start + headerSize;
        Header* h = HeaderOf(p);
        h->sizeAndFlag = (uint64_t)((uint32_t)size << 1);
        h->prevAlloc = m_LastAlloc;
        h->realPtr = start;
        m_LastAlloc = p;
        RegisterAllocationData(size, sizeof(Header));
        return p;
    }
    bool TryDeallocateTop(void* p)
    {
        if (p != m_LastAlloc || p == nullptr || !InBlock(p) || IsDeleted(p))
            return false;
        char* below = GetPrevAlloc(p);
        if (below != nullptr && IsDeleted(below))
            return false;
        RegisterDeallocationData(SizeOf(p), sizeof(Header));
        m_LastAlloc = below;
        return true;
    }
    // Requests the 32-bit size field cannot hold are refused.
    static constexpr size_t kMaxStackRequest = 0x7FFFFFFF - 4096;

    static size_t GetHeaderSize() { return 24; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    // True when p lies in the buffer (not an overflow block).
    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_Size; }

private:
    struct Header
    {
        uint64_t sizeAndFlag;
        char* prevAlloc;
        char* realPtr;
    };
    static Header* HeaderOf(const void* p) { return (Header*)((char*)p - sizeof(Header)); }
    static bool IsDeleted(const void* p) { return p != nullptr && (HeaderOf(p)->sizeAndFlag & 1) != 0; }
    static void SetDeleted(const void* p)
    {
        if (p)
            HeaderOf(p)->sizeAndFlag |= 1;
    }
    static size_t SizeOf(const void* p) { return (size_t)((int32_t)(uint32_t)HeaderOf(p)->sizeAndFlag >> 1); }
    static char* GetPrevAlloc(const void* p) { return HeaderOf(p)->prevAlloc; }
    static char* GetRealPtr(const void* p) { return HeaderOf(p)->realPtr; }
    char* GetBufferFreePtr() const;
    // Points the block whose link below is p at q; false when no block links to p.
    bool UpdateNextHeader(const void* p, char* q);

    char* m_Block;
    int m_Size;
    char* m_LastAlloc;
};

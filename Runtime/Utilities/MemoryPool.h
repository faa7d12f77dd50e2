#pragma once
// Fixed-size elements carved from large blocks ("bubbles") under one memory label. Freed elements form
// a free list threaded through their first 8 bytes and are handed out again last-in, first-out.
// Memory goes back to the heap only when the whole pool is released. No lock: one thread at a time.
// Pools registered with RegisterStaticMemoryPool are destroyed together by StaticDestroy.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    typedef char Bubble;

    // Elements smaller than 8 bytes are raised to 8 (a free element holds the link).
    MemoryPool(bool threadCheck, const char* name, int blockSize, int allocatedSize, MemLabelId label = kMemPoolAlloc);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null (logged) when size exceeds the element size; null when empty and not allowed to grow.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate((size_t)m_BlockSize); }
    // The element must come from this pool; null is ignored.
    void Deallocate(void* ptr);
    // Forgets the free list; the elements stay unusable until DeallocateAll.
    void Reset() { m_HeadOfFreeList = nullptr; }
    // Adds bubbles for bytes ahead of use, also when growth is off.
    void PreallocateMemory(int bytes);
    void DeallocateAll();

    void SetAllowGrowing(bool allow) { m_AllowGrowing = allow; }
    int GetAllocatedObjectsCount() const { return m_AllocatedCount; }
    int GetBubbleCount() const { return (int)m_Bubbles.size(); }
    int GetElementSize() const { return m_BlockSize; }
    int GetElementsPerBubble() const { return m_BlocksPerBubble; }

    // The static list owns the pool from now on; create it with NERIN_NEW under label PoolAlloc.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<Bubble*> m_Bubbles;
    void* m_HeadOfFreeList;
    bool m_AllowGrowing;
    MemLabelId m_Label;
    int m_AllocatedCount;

    static dynamic_array<MemoryPool*>* s_MemoryPools;

public:
    // Counts StaticDestroy calls, so that lazily created static pools know when to be made again.
    static int s_StaticPoolGeneration;
};

// One static pool per element size, created on first use ("mempoolalloc", 32768-byte bubbles, label
// PoolAlloc) and registered with RegisterStaticMemoryPool.
template<int Size>
struct memory_pool_impl
{
    static MemoryPool& get_pool()
    {
        static MemoryPool* s_Pool = nullptr;
        static int s_Generation = -1;
        if (s_Pool == nullptr || s_Generation != MemoryPool::s_StaticPoolGeneration)
        {
            s_Pool = NERIN_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", Size, 32 * 1024, kMemPoolAlloc);
            s_Generation = MemoryPool::s_StaticPoolGeneration;
            MemoryPool::RegisterStaticMemoryPool(s_Pool);
        }
        return *s_Pool;
    }
};

// Allocator for node-based standard containers: single elements come from the static pool of their
// size, arrays from the heap under label PoolAlloc. Main thread only, like the pools.
template<class T>
class memory_pool
{
public:
    typedef T value_type;
    template<class U>
    struct rebind
    {
        typedef memory_pool<U> other;
    };

    memory_pool() noexcept = default;
    template<class U>
    memory_pool(const memory_pool<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n == 1)
            return static_cast<T*>(memory_pool_impl<sizeof(T)>::get_pool().Allocate(sizeof(T)));
        return static_cast<T*>(malloc_internal(n * sizeof(T), 16, kMemPoolAlloc, kAllocateOptionNone, "", 0));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1)
            memory_pool_impl<sizeof(T)>::get_pool().Deallocate(p);
        else
            free_alloc_internal(p, kMemPoolAlloc);
    }

    template<class U>
    bool operator==(const memory_pool<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const memory_pool<U>&) const noexcept { return false; }
};

// Fills count bytes with the 32-bit pattern value as it lies in memory (a trailing partial word gets the
// pattern's first bytes).
void memset32(void* dst, uint32_t value, size_t count);

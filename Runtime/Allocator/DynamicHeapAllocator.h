#pragma once
// The heap behind almost all engine memory. It grows by pools of a fixed size, each managed by a TLSF
// heap, and sends requests of a quarter of the pool size or more straight to the system as large
// blocks. Requests whose needed size is below the split limit get pools of their own (0: one list).
// The pool that last served is tried first; an empty pool goes back to the system at once.
// With locking on every operation holds the heap's mutex. With locking off only the owning thread uses
// the heap, except Contains, which any thread may call: structural changes of the pool and large-block
// lists are therefore always made under the mutex.
// LowLevel supplies Malloc, Realloc and Free for the pools, large blocks and bookkeeping.
// A heap given a small-block tag registers its pools in the SmallBlockPoolMap, and the calling threads'
// small-block caches (SmallBlockCache.h) keep freed small blocks of it for reuse. A cached block stays a
// used block of its pool; it is not counted as allocated. Such a heap with locking on is shared by many
// threads, whose caches count the blocks they hand out and take back themselves: its figures add those
// counts when read, and its peak is the highest total seen when its figures are read or a thread ends.
// The live-block count (GetNumberOfAllocations) gets a thread's counts only when that thread ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <pthread.h>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SmallBlockPoolMap.h"
#include "Runtime/Allocator/TLSFHeap.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// What the small-block caches of all threads have handed out (positive) or taken back (negative) of a
// heap's blocks and not yet counted in the heap itself (SmallBlockCache.cpp).
struct SmallBlockCachePending
{
    int64_t bytes;
    int64_t count;
};
SmallBlockCachePending GetSmallBlockCachePending(const BaseAllocator* heap);

template<class LowLevel>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name)
        : BaseAllocator(name)
        , m_SplitLimit(splitLimit)
        , m_UseLocking(useLocking)
        , m_RequestedPoolSize(poolIncrementSize)
        , m_FirstLargeAllocation(nullptr)
    {
        m_SmallTLSFPools.InitEmpty();
        m_LargeTLSFPools.InitEmpty();
    }

    ~DynamicHeapAllocator() override
    {
        Mutex::AutoLock lock(m_DHAMutex);
        ReleaseList(m_SmallTLSFPools);
        ReleaseList(m_LargeTLSFPools);
    }

    void* Allocate(size_t size, int align) override
    {
        if (size > AllocationHeader::kMaxRequestedSize)
            return nullptr;
        return AllocateNeeded(size, align, WithSmallBlockRoom(RoundedNeededSize(size, align), size, align));
    }

    // Up to count blocks of size bytes and alignment 16 under one taking of the lock, made one after
    // the other; returns how many it made.
    int AllocateRun(size_t size, void** blocks, int count)
    {
        LockIf lock(*this, m_UseLocking);
        int made = 0;
        while (made < count && (blocks[made] = Allocate(size, 16)) != nullptr)
            ++made;
        return made;
    }

    // Returns a block that a small-block cache held to its pool. The block was already counted as freed.
    void ReleaseCachedBlocks(void* first, void* (*next)(void*))
    {
        LockIf lock(*this, m_UseLocking);
        for (void* p = first; p != nullptr;)
        {
            void* following = next(p);
            void* start = AllocationHeader::GetRealPointer(p);
            PoolList* list = nullptr;
            if (PoolElement* pool = FindPool(start, &list))
            {
                pool->allocationCount--;
                pool->allocationSize -= (uint32_t)AllocationHeader::GetRequestedSize(p);
                tlsf_free(pool->tlsfPool, start);
                if (pool->allocationCount == 0)
                    ReleasePool(*list, pool);
            }
            p = following;
        }
    }

    // Registers the pools made from now on in the SmallBlockPoolMap under the tag (1..255).
    void SetSmallBlockTag(uint8_t tag) { m_SmallBlockTag = tag; }
    uint8_t GetSmallBlockTag() const { return m_SmallBlockTag; }
    bool UsesLocking() const { return m_UseLocking; }

    // The statistics of a block that the owning thread's cache hands out or takes back, for a heap whose
    // figures only that thread changes (locking off).
    void CountCachedBlockHandedOut(size_t size) { RegisterAllocationData(size, kSmallBlockOverhead); }
    void CountCachedBlockTakenBack(size_t size) { RegisterDeallocationData(size, kSmallBlockOverhead); }
    // Adds what a thread's cache counted on its own (at the thread's end; under the cache registry's lock).
    void FoldCachePending(int64_t bytes, int64_t count)
    {
        LockIf lock(*this, m_UseLocking);
        m_TotalRequestedBytes += (size_t)bytes;
        m_BookKeepingMemoryUsage += (size_t)(count * (int64_t)kSmallBlockOverhead);
        m_NumAllocations += (int)count;
    }
    // Header and footer bytes of a block of alignment 16.
    enum { kSmallBlockOverhead = 16 + 11 };

    size_t GetAllocatedMemorySize() const override
    {
        if (!HasSharedCacheCounts())
            return m_TotalRequestedBytes;
        return m_TotalRequestedBytes + (size_t)GetSmallBlockCachePending(this).bytes;
    }
    size_t GetAllocatorSizeTotalUsed() const override
    {
        if (!HasSharedCacheCounts())
            return m_TotalRequestedBytes + m_BookKeepingMemoryUsage;
        SmallBlockCachePending pending = GetSmallBlockCachePending(this);
        return m_TotalRequestedBytes + m_BookKeepingMemoryUsage + (size_t)pending.bytes + (size_t)(pending.count * (int64_t)kSmallBlockOverhead);
    }
    size_t GetPeakAllocatedMemorySize() const override
    {
        if (!HasSharedCacheCounts())
            return m_PeakRequestedBytes;
        return SamplePeak(GetAllocatedMemorySize());
    }
    // Raises the sampled peak of a shared heap to its own count plus the caches' pending bytes, read
    // under the heap's lock (other threads' frees change the count meanwhile).
    void SamplePeakWithPending(int64_t pendingBytes)
    {
        LockIf lock(*this, m_UseLocking);
        SamplePeak(m_TotalRequestedBytes + (size_t)pendingBytes);
    }
    // Raises the sampled peak of a shared heap to the given total; returns the peak.
    size_t SamplePeak(size_t total) const
    {
        size_t peak = m_SampledPeak.load(std::memory_order_relaxed);
        while (total > peak && !m_SampledPeak.compare_exchange_weak(peak, total, std::memory_order_relaxed))
        {
        }
        return total > peak ? total : peak;
    }

private:
    // A small block of a tagged heap gets at least its size class's room (SmallBlockClasses).
    size_t WithSmallBlockRoom(size_t needed, size_t size, int align) const
    {
        if (m_SmallBlockTag == 0 || align != 16 || size > SmallBlockClasses::kMaxSize)
            return needed;
        size_t room = SmallBlockClasses::RoomForClass(SmallBlockClasses::ClassOfSize(size));
        return needed > room ? needed : room;
    }

    // The shared figures of a tagged locking heap leave the caches' counts out until read.
    bool HasSharedCacheCounts() const { return m_SmallBlockTag != 0 && m_UseLocking; }

    void* AllocateNeeded(size_t size, int align, size_t needed)
    {
        LockIf lock(*this, m_UseLocking);
        PoolList& list = needed < m_SplitLimit ? m_SmallTLSFPools : m_LargeTLSFPools;

        PoolElement* served = nullptr;
        void* start = nullptr;
        if (!list.IsEmpty())
        {
            served = list.First();
            start = tlsf_malloc(served->tlsfPool, needed);
        }
        if (start == nullptr && size < m_RequestedPoolSize / 4)
        {
            for (PoolElement* e = list.First(); e != list.End(); e = e->next)
            {
                if (e == served)
                    continue;
                start = tlsf_malloc(e->tlsfPool, needed);
                if (start != nullptr)
                {
                    Mutex::AutoLock structural(m_DHAMutex);
                    list.MoveToFront(e);
                    served = e;
                    break;
                }
            }
            if (start == nullptr)
            {
                served = CreatePool(list, size, needed);
                if (served != nullptr)
                {
                    start = tlsf_malloc(served->tlsfPool, needed);
                    if (start == nullptr)
                    {
                        ReleasePool(list, served);
                        served = nullptr;
                    }
                }
            }
        }
        else if (start == nullptr)
        {
            served = nullptr;
        }

        LargeAllocation* large = nullptr;
        if (start == nullptr)
        {
            large = static_cast<LargeAllocation*>(LowLevel::Malloc(sizeof(LargeAllocation)));
            start = large ? LowLevel::Malloc(needed) : nullptr;
            if (start == nullptr)
            {
                if (large)
                    LowLevel::Free(large);
                printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
                return nullptr;
            }
            large->allocation = start;
            large->size = size;
            m_TotalReservedMemory += size;
        }
        else
        {
            served->allocationCount++;
            served->allocationSize += (uint32_t)size;
        }

        size_t padding = AllocationHeader::GetRequiredPadding(start, align);
        char* p = (char*)start + padding + 8;
        AllocationHeader::Set(p, m_AllocatorIdentifier, size, padding, align);
        RegisterAllocationData(size, AllocationHeader::GetOverheadSize(p));
        if (large)
        {
            large->returnedPtr = p;
            Mutex::AutoLock structural(m_DHAMutex);
            large->next = m_FirstLargeAllocation;
            m_FirstLargeAllocation = large;
        }
        return p;
    }

public:
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        bool missing = false;
        {
            LockIf lock(*this, m_UseLocking);
            void* start = AllocationHeader::GetRealPointer(p);
            PoolList* list = nullptr;
            PoolElement* pool = FindPool(start, &list);
            if (pool != nullptr)
            {
                FreeInPool(p, start, pool, *list);
            }
            else
            {
                Mutex::AutoLock structural(m_DHAMutex);
                LargeAllocation** link = &m_FirstLargeAllocation;
                while (*link != nullptr && (*link)->allocation != start)
                    link = &(*link)->next;
                if (*link != nullptr)
                    FreeLarge(p, link);
                else
                    missing = true;
            }
        }
        if (missing)
            DebugStringToFile("Could not find reallocpointer in LargeAllocationlist", 0, __FILE__, __LINE__, kError);
    }

    // Contains followed by Deallocate with one search of the pools: frees p and returns true when this
    // heap holds it, returns false and touches nothing otherwise. The owning thread of an unlocked heap
    // searches without the mutex, as Contains does.
    bool DeallocateIfOwned(void* p)
    {
        bool lock = m_UseLocking || !IsMainThread();
        LockIf guard(*this, lock);
        PoolList* list = nullptr;
        PoolElement* pool = FindPool(p, &list);
        if (pool != nullptr)
        {
            FreeInPool(p, AllocationHeader::GetRealPointer(p), pool, *list);
            return true;
        }
        LargeAllocation** link = &m_FirstLargeAllocation;
        while (*link != nullptr && (*link)->returnedPtr != p)
            link = &(*link)->next;
        if (*link == nullptr)
            return false;
        Mutex::AutoLock structural(m_DHAMutex);
        FreeLarge(p, link);
        return true;
    }

    // A block that has to leave its pool (or is large) moves to a new block; when none can be had the
    // old block stays valid and registered, and null is returned.
    void* Reallocate(void* p, size_t size, int align) override
    {
        if (p == nullptr)
            return Allocate(size, align);
        if (size > AllocationHeader::kMaxRequestedSize)
            return nullptr;
        {
            LockIf lock(*this, m_UseLocking);
            size_t oldSize = AllocationHeader::GetRequestedSize(p);
            size_t oldPadding = AllocationHeader::GetPadding(p);
            void* start = AllocationHeader::GetRealPointer(p);
            size_t copyLength = oldSize < size ? oldSize : size;
            size_t needed = WithSmallBlockRoom(AllocationHeader::CalculateNeededAllocationSize(size, align), size, align);
            // The contents must survive the pool's own copy, which starts at the memory start.
            if (needed < oldPadding + 8 + copyLength)
                needed = oldPadding + 8 + copyLength;
            PoolList* list = nullptr;
            PoolElement* pool = FindPool(start, &list);
            if (pool != nullptr)
            {
                size_t oldOverhead = AllocationHeader::GetOverheadSize(p);
                void* newStart = tlsf_realloc(pool->tlsfPool, start, needed);
                if (newStart != nullptr)
                {
                    RegisterDeallocationData(oldSize, oldOverhead);
                    size_t newPadding = AllocationHeader::GetRequiredPadding(newStart, align);
                    if (newPadding != oldPadding)
                        std::memmove((char*)newStart + newPadding + 8, (char*)newStart + oldPadding + 8, copyLength);
                    char* q = (char*)newStart + newPadding + 8;
                    AllocationHeader::Set(q, m_AllocatorIdentifier, size, newPadding, align);
                    RegisterAllocationData(size, AllocationHeader::GetOverheadSize(q));
                    pool->allocationSize += (uint32_t)size - (uint32_t)oldSize;
                    return q;
                }
            }
        }
        void* q = Allocate(size, align);
        if (q == nullptr)
            return nullptr;
        size_t oldSize = AllocationHeader::GetRequestedSize(p);
        std::memcpy(q, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return q;
    }

    bool Contains(const void* p) override
    {
        bool lock = m_UseLocking || !IsMainThread();
        if (lock)
            m_DHAMutex.Lock();
        bool found = ContainsUnlocked(p);
        if (lock)
            m_DHAMutex.Unlock();
        return found;
    }

    bool CheckIntegrity() override
    {
        Mutex::AutoLock lock(m_DHAMutex);
        bool healthy = true;
        for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
            for (PoolElement* e = list->First(); e != list->End(); e = e->next)
                if (tlsf_check_heap(e->tlsfPool) != 0)
                    healthy = false;
        return healthy;
    }

    void GetUsedBlockCount(int* usedCount, int size) override { CountBlocks(usedCount, size, true); }
    void GetFreeBlockCount(int* freeCount, int size) override
    {
        for (int i = 0; i < size; ++i)
            freeCount[i] = 0;
        CountBlocks(freeCount, size, false);
    }

    size_t GetPtrSize(const void* p) const override { return AllocationHeader::GetRequestedSize(p); }
    void* GetProfilerHeader(const void* p) const override { return (void*)p; }

    // Inspection for tests and statistics.
    int GetPoolCount(bool small)
    {
        Mutex::AutoLock lock(m_DHAMutex);
        int n = 0;
        PoolList& list = small ? m_SmallTLSFPools : m_LargeTLSFPools;
        for (PoolElement* e = list.First(); e != list.End(); e = e->next)
            ++n;
        return n;
    }
    int GetLargeAllocationCount()
    {
        Mutex::AutoLock lock(m_DHAMutex);
        int n = 0;
        for (LargeAllocation* l = m_FirstLargeAllocation; l != nullptr; l = l->next)
            ++n;
        return n;
    }

private:
    struct PoolElement
    {
        PoolElement* next;
        PoolElement* prev;
        tlsf_t tlsfPool;
        void* memory;
        uint32_t memorySize;
        uint32_t allocationCount;
        uint32_t allocationSize;
    };

    // Circular doubly linked list with a sentinel; the first element is tried first.
    struct PoolList
    {
        PoolElement* head;
        PoolElement* tail;

        PoolElement* End() { return reinterpret_cast<PoolElement*>(this); }
        void InitEmpty() { head = tail = End(); }
        bool IsEmpty() { return head == End(); }
        PoolElement* First() { return head; }
        void Unlink(PoolElement* e)
        {
            e->prev->next = e->next;
            e->next->prev = e->prev;
        }
        void PushFront(PoolElement* e)
        {
            e->next = head;
            e->prev = End();
            head->prev = e;
            head = e;
        }
        void MoveToFront(PoolElement* e)
        {
            Unlink(e);
            PushFront(e);
        }
    };
    static_assert(offsetof(PoolElement, next) == offsetof(PoolList, head) && offsetof(PoolElement, prev) == offsetof(PoolList, tail),
                  "the list sentinel doubles as an element");

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* allocation;
        void* returnedPtr;
        size_t size;
    };

    // Thread::EqualsCurrentThreadID, inline: Contains asks it on every call.
    static bool IsMainThread() { return pthread_equal(pthread_self(), Thread::mainThreadId) != 0; }

    struct LockIf
    {
        LockIf(DynamicHeapAllocator& heap, bool take) : m_Heap(heap), m_Taken(take) { if (m_Taken) m_Heap.m_DHAMutex.Lock(); }
        ~LockIf() { if (m_Taken) m_Heap.m_DHAMutex.Unlock(); }
        DynamicHeapAllocator& m_Heap;
        bool m_Taken;
    };

    static size_t RoundedNeededSize(size_t size, int align)
    {
        size_t needed = AllocationHeader::CalculateNeededAllocationSize(size, align);
        if (needed > 32)
        {
            int log2 = 63 - std::countl_zero((uint64_t)needed);
            size_t granule = (size_t)1 << (log2 - 5);
            needed = (needed + granule - 1) & ~(granule - 1);
        }
        return needed;
    }

    PoolElement* CreatePool(PoolList& list, size_t size, size_t needed)
    {
        void* memory = nullptr;
        size_t candidate = m_RequestedPoolSize;
        size_t minimum = tlsf_size() + needed + 64;
        while (candidate > 2 * size && candidate >= minimum)
        {
            memory = LowLevel::Malloc(candidate);
            if (memory != nullptr)
                break;
            candidate /= 2;
        }
        if (memory == nullptr)
            return nullptr;
        PoolElement* e = static_cast<PoolElement*>(LowLevel::Malloc(sizeof(PoolElement)));
        tlsf_t heap = e ? tlsf_create(memory, candidate) : nullptr;
        if (heap == nullptr)
        {
            if (e)
                LowLevel::Free(e);
            LowLevel::Free(memory);
            return nullptr;
        }
        // Registered before any block of the pool exists; a pool the map cannot hold just keeps its
        // blocks out of the caches.
        if (m_SmallBlockTag != 0)
            SmallBlockPoolMap::Register(memory, candidate, m_SmallBlockTag);
        e->tlsfPool = heap;
        e->memory = memory;
        e->memorySize = (uint32_t)candidate;
        e->allocationCount = 0;
        e->allocationSize = 0;
        Mutex::AutoLock structural(m_DHAMutex);
        m_TotalReservedMemory += candidate;
        list.PushFront(e);
        return e;
    }

    void FreeInPool(void* p, void* start, PoolElement* pool, PoolList& list)
    {
        size_t size = AllocationHeader::GetRequestedSize(p);
        RegisterDeallocationData(size, AllocationHeader::GetOverheadSize(p));
        pool->allocationCount--;
        pool->allocationSize -= (uint32_t)size;
        tlsf_free(pool->tlsfPool, start);
        if (pool->allocationCount == 0)
            ReleasePool(list, pool);
    }

    // Called under the mutex; link points at the node's link.
    void FreeLarge(void* p, LargeAllocation** link)
    {
        LargeAllocation* node = *link;
        RegisterDeallocationData(AllocationHeader::GetRequestedSize(p), AllocationHeader::GetOverheadSize(p));
        *link = node->next;
        m_TotalReservedMemory -= node->size;
        LowLevel::Free(node->allocation);
        LowLevel::Free(node);
    }

    void ReleasePool(PoolList& list, PoolElement* e)
    {
        {
            Mutex::AutoLock structural(m_DHAMutex);
            list.Unlink(e);
            m_TotalReservedMemory -= e->memorySize;
        }
        if (m_SmallBlockTag != 0)
            SmallBlockPoolMap::Unregister(e->memory, e->memorySize, m_SmallBlockTag);
        tlsf_destroy(e->tlsfPool);
        LowLevel::Free(e->memory);
        LowLevel::Free(e);
    }

    void ReleaseList(PoolList& list)
    {
        while (!list.IsEmpty())
            ReleasePool(list, list.First());
    }

    PoolElement* FindPool(const void* start, PoolList** owner)
    {
        for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
        {
            for (PoolElement* e = list->First(); e != list->End(); e = e->next)
            {
                if (start >= e->memory && start < (char*)e->memory + e->memorySize)
                {
                    *owner = list;
                    return e;
                }
            }
        }
        return nullptr;
    }

    bool ContainsUnlocked(const void* p)
    {
        PoolList* list;
        if (FindPool(p, &list) != nullptr)
            return true;
        for (LargeAllocation* l = m_FirstLargeAllocation; l != nullptr; l = l->next)
            if (l->returnedPtr == p)
                return true;
        return false;
    }

    struct CountContext
    {
        int* counts;
        int n;
        bool used;
    };
    static void CountWalker(void* ptr, size_t size, int used, void* user)
    {
        CountContext* ctx = static_cast<CountContext*>(user);
        if ((used != 0) != ctx->used || size == 0)
            return;
        int bucket = 63 - std::countl_zero((uint64_t)size);
        if (bucket > ctx->n - 1)
            bucket = ctx->n - 1;
        ctx->counts[bucket]++;
    }
    void CountBlocks(int* counts, int n, bool used)
    {
        if (n <= 0)
            return;
        Mutex::AutoLock lock(m_DHAMutex);
        CountContext ctx = {counts, n, used};
        for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
            for (PoolElement* e = list->First(); e != list->End(); e = e->next)
                tlsf_walk_heap(e->tlsfPool, CountWalker, &ctx);
    }

    size_t m_SplitLimit;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    Mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_RequestedPoolSize;
    LargeAllocation* m_FirstLargeAllocation;
    uint8_t m_SmallBlockTag = 0;
    mutable std::atomic<size_t> m_SampledPeak{0};
};

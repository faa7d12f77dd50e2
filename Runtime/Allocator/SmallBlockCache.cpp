#include "Runtime/Allocator/SmallBlockCache.h"

#include <new>
#include <pthread.h>

#include "Runtime/Allocator/MemoryManager.h"

// The model is repeated here: a definition without it would turn every access into a call.
__thread SmallBlockCache::Record* SmallBlockCache::s_tls_Record __attribute__((tls_model("initial-exec"))) = nullptr;
__thread bool SmallBlockCache::s_tls_Closed __attribute__((tls_model("initial-exec"))) = false;

namespace
{
    // Every thread's record, for the statistics readers. Lock order: this lock, then a heap's mutex.
    // Constant-initialised: records are made from the first allocations on.
    pthread_mutex_t s_CacheRegistryMutex = PTHREAD_MUTEX_INITIALIZER;

    struct CacheRegistryLock
    {
        CacheRegistryLock() { pthread_mutex_lock(&s_CacheRegistryMutex); }
        ~CacheRegistryLock() { pthread_mutex_unlock(&s_CacheRegistryMutex); }
    };

    void* NextCachedBlock(void* p)
    {
        void* next;
        std::memcpy(&next, p, sizeof(next));
        return next;
    }

    // Hands a thread's cache back when a thread not started through Thread ends (Thread's own threads
    // do it in MemoryManager::ThreadCleanup, after which this finds nothing).
    struct CacheThreadExit
    {
        bool armed = false;
        ~CacheThreadExit()
        {
            if (armed)
                SmallBlockCache::ThreadCleanup();
        }
    };
    thread_local CacheThreadExit t_CacheThreadExit;
}

SmallBlockCache::Record* SmallBlockCache::s_FirstRecord = nullptr;

static_assert(SmallBlockCache::kRefillCount - 1 <= SmallBlockCache::kMaxBlocksPerClass, "a refill fits an empty class");

SmallBlockCache::Record* SmallBlockCache::GetOrCreateRecord()
{
    if (s_tls_Record != nullptr || s_tls_Closed)
        return s_tls_Record;
    // Straight from the system: the record must not come from the heaps it caches for.
    void* memory = MemoryManager::LowLevelCAllocate(1, sizeof(Record));
    if (memory == nullptr)
        return nullptr;
    Record* record = new (memory) Record();
    {
        CacheRegistryLock lock;
        record->prev = nullptr;
        record->next = s_FirstRecord;
        if (s_FirstRecord != nullptr)
            s_FirstRecord->prev = record;
        s_FirstRecord = record;
    }
    s_tls_Record = record;
    t_CacheThreadExit.armed = true;
    return record;
}

void* SmallBlockCache::AllocateMiss(int entry, Heap* heap, size_t size)
{
    Entry* e = nullptr;
    if (entry > 0 && entry < (int)kMaxEntries)
    {
        if (Record* record = GetOrCreateRecord())
        {
            e = &record->entries[entry];
            if (e->owner == nullptr)
            {
                e->owner = heap;
                e->tag = heap->GetSmallBlockTag();
                e->identifier = (uint16_t)heap->GetAllocatorIdentifier();
                e->countsInHeap = !heap->UsesLocking();
                e->published.store(heap, std::memory_order_release);
            }
            if (e->owner != heap)
                e = nullptr;
        }
    }
    // (A class that still has blocks: the request came straight to the general path, MemoryManager::Allocate.)
    if (e == nullptr || e->countsInHeap || e->lists[SmallBlockClasses::ClassOfSize(size)].head != nullptr)
        return heap->Heap::Allocate(size, 16);

    // A shared heap hands out neighbouring blocks to whichever thread asks: a thread that refills a
    // class with a run of its own keeps other threads' blocks off the cache lines of the block it uses
    // (the middle one), and takes the heap's lock once for the run.
    void* run[kRefillCount];
    int made = heap->AllocateRun(size, run, kRefillCount);
    if (made == 0)
        return nullptr;
    int middle = made / 2;
    FreeList& list = e->lists[SmallBlockClasses::ClassOfSize(size)];
    // The class is empty: all but the middle block fit.
    for (int i = 0; i < made; ++i)
    {
        if (i == middle)
            continue;
        // Made by the heap and kept at once: counted as freed.
        std::memcpy(run[i], &list.head, sizeof(void*));
        list.head = run[i];
        list.count++;
        e->AddPending(-(int64_t)size, -1);
    }
    return run[middle];
}

void SmallBlockCache::ThreadCleanup()
{
    Record* record = s_tls_Record;
    s_tls_Closed = true;
    s_tls_Record = nullptr;
    if (record == nullptr)
        return;
    for (Entry& e : record->entries)
    {
        if (e.owner == nullptr)
            continue;
        for (FreeList& list : e.lists)
        {
            if (list.head != nullptr)
                e.owner->ReleaseCachedBlocks(list.head, NextCachedBlock);
            list.head = nullptr;
            list.count = 0;
        }
    }
    {
        CacheRegistryLock lock;
        for (Entry& e : record->entries)
        {
            if (e.owner == nullptr || e.countsInHeap)
                continue;
            // The heap's own count plus every thread's, this one's still included.
            e.owner->SamplePeakWithPending(GetPendingLocked(e.owner).bytes);
            e.owner->FoldCachePending(e.pendingBytes.load(std::memory_order_relaxed), e.pendingCount.load(std::memory_order_relaxed));
            e.pendingBytes.store(0, std::memory_order_relaxed);
            e.pendingCount.store(0, std::memory_order_relaxed);
        }
        if (record->prev != nullptr)
            record->prev->next = record->next;
        else
            s_FirstRecord = record->next;
        if (record->next != nullptr)
            record->next->prev = record->prev;
    }
    record->~Record();
    MemoryManager::LowLevelFree(record);
}

bool SmallBlockCache::ProveOwnership(Entry& e, const void* ptr)
{
    if (e.tag == 0)
        return false;
    // Read before the map: a piece found now stays the owner's while the count does not move.
    uint32_t releaseCount = SmallBlockPoolMap::GetReleaseCount();
    uintptr_t begin = 0, end = 0;
    if (SmallBlockPoolMap::Lookup(ptr, &begin, &end) != e.tag)
        return false;
    e.hintBegin = begin;
    e.hintSize = end - begin;
    e.hintReleaseCount = releaseCount;
    return true;
}

bool SmallBlockCache::TryDeallocateAnywhere(int entry, void* ptr)
{
    Record* record = s_tls_Record;
    if (record == nullptr)
        return false;
    Entry& e = record->entries[entry];
    return ProveOwnership(e, ptr) && Keep(e, ptr);
}

int SmallBlockCache::GetCachedBlockCount()
{
    Record* record = s_tls_Record;
    if (record == nullptr)
        return 0;
    int n = 0;
    for (const Entry& e : record->entries)
        for (const FreeList& list : e.lists)
            n += (int)list.count;
    return n;
}

SmallBlockCachePending SmallBlockCache::GetPending(const BaseAllocator* heap)
{
    CacheRegistryLock lock;
    return GetPendingLocked(heap);
}

SmallBlockCachePending SmallBlockCache::GetPendingLocked(const BaseAllocator* heap)
{
    SmallBlockCachePending pending = {0, 0};
    for (Record* r = s_FirstRecord; r != nullptr; r = r->next)
    {
        for (const Entry& e : r->entries)
        {
            if (e.published.load(std::memory_order_acquire) != heap)
                continue;
            pending.bytes += e.pendingBytes.load(std::memory_order_relaxed);
            pending.count += e.pendingCount.load(std::memory_order_relaxed);
        }
    }
    return pending;
}

SmallBlockCachePending GetSmallBlockCachePending(const BaseAllocator* heap)
{
    return SmallBlockCache::GetPending(heap);
}

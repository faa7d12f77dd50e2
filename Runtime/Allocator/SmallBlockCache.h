#pragma once
// Per-thread caches of freed small blocks, in front of the heaps of the memory manager's table.
// A block of at most kMaxSmallSize bytes and alignment 16 that a thread frees under a label served by
// its own heap (the heap's pools are tagged in the SmallBlockPoolMap) is kept in the thread's cache, by
// size class of 16 bytes, instead of going back to the pool; the thread's next request of that class
// takes it back without a lock or a search. Cached blocks stay used blocks of their pools, so the heap
// still owns them (Contains, GetAllocatorContainingPtr) and its integrity check walks them as it walks
// every block; they are counted as freed. A block the thread's heap does not hold, or one of another
// alignment or size, or one that would overfill its class, takes the manager's ordinary path (delayed
// deletion of main-thread blocks freed elsewhere included).
// Classes (SmallBlockClasses): a block serves any size of its class; a tagged heap gives every small
// block its class's room, so the class follows from the requested size in the block's header.
// Statistics: the main thread's heaps are changed by the main thread alone, so its cache counts in the
// heap at once. The other-thread heaps are shared: each thread counts what its cache hands out and takes
// back in its own record, added to the heap's figures when they are read and folded in at thread end.
// A thread's cached blocks go back to their pools at MemoryManager::ThreadCleanup, or when the thread
// ends for threads not started through Thread; the cache is then closed for the thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"
#include "Runtime/Allocator/SmallBlockPoolMap.h"

class SmallBlockCache
{
public:
    typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

    enum : uint32_t
    {
        kClassCount = SmallBlockClasses::kCount,
        kMaxSmallSize = SmallBlockClasses::kMaxSize,
        kMaxBlocksPerClass = 32,
        kMaxEntries = 16,
        // Blocks a thread takes at once from a shared heap when a class is empty.
        kRefillCount = 8,
    };

    // A cached block of the size's class for table entry `entry`, its header set for size; null when the
    // calling thread has none. size <= kMaxSmallSize, alignment 16.
    __attribute__((always_inline)) static void* TryAllocate(int entry, size_t size)
    {
        Record* record = s_tls_Record;
        if (record == nullptr)
            return nullptr;
        Entry& e = record->entries[entry];
        FreeList& list = e.lists[SmallBlockClasses::ClassOfSize(size)];
        char* p = static_cast<char*>(list.head);
        if (p == nullptr)
            return nullptr;
        void* next;
        std::memcpy(&next, p, sizeof(next));
        list.head = next;
        list.count--;
        // Size and padding flag share the first header word; the rest of the header stays. The whole
        // header is written in one go, so that the free's read of it is forwarded from this store. A
        // block taken again for its last size keeps header and footer, unless the link word covered
        // the footer.
        uint64_t header;
        std::memcpy(&header, p - 8, 8);
        if (((uint32_t)header >> 1) != size || size < sizeof(void*))
        {
            header = (header & ~uint64_t(0xFFFFFFFEu)) | ((uint64_t)size << 1);
            std::memcpy(p - 8, &header, 8);
            const uint32_t footer = AllocationHeader::kFooter;
            std::memcpy(p + size, &footer, 4);
        }
        if (e.countsInHeap)
            e.owner->CountCachedBlockHandedOut(size);
        else
            e.AddPending((int64_t)size, 1);
        return p;
    }

    // Keeps p in the calling thread's cache when it is a small block of the thread's heap for table
    // entry `entry` that lies in the pool piece the entry last proved; false (nothing touched) otherwise.
    // Inline and without calls, so that the entry points need no saved registers.
    __attribute__((always_inline)) static bool TryDeallocate(int entry, void* ptr)
    {
        Record* record = s_tls_Record;
        if (record == nullptr)
            return false;
        Entry& e = record->entries[entry];
        // Proof of ownership comes first: only then is the header read.
        if ((uintptr_t)ptr - e.hintBegin >= e.hintSize || e.hintReleaseCount != SmallBlockPoolMap::GetReleaseCount())
            return false;
        return Keep(e, ptr);
    }

    // TryDeallocate after asking the pool map, for a block outside the remembered piece; remembers the
    // block's piece.
    static bool TryDeallocateAnywhere(int entry, void* ptr);

    // A new block for size bytes from heap, the calling thread's heap of table entry `entry`; the thread's
    // cache for the entry is set up on the way.
    static void* AllocateMiss(int entry, Heap* heap, size_t size);

    // Hands the calling thread's cached blocks back to their pools, folds its counts into the heaps and
    // closes the cache for the thread.
    static void ThreadCleanup();

    // Cached blocks of the calling thread (tests and inspection).
    static int GetCachedBlockCount();

    // What all threads' caches counted for heap and the heap does not hold yet.
    static SmallBlockCachePending GetPending(const BaseAllocator* heap);

private:
    struct Entry;

    // Keeps p, a block of e's heap, when its header says alignment 16 and a small size and its class has
    // room.
    __attribute__((always_inline)) static bool Keep(Entry& e, void* ptr)
    {
        char* p = static_cast<char*>(ptr);
        uint64_t header;
        std::memcpy(&header, p - 8, 8);
        // Magic and alignment 16 in the top half-word, then the heap's identifier.
        if ((header >> 48) != ((AllocationHeader::kMagic << 4) | 4u) || (uint16_t)(header >> 32) != e.identifier)
            return false;
        // Every small block of a tagged heap has its class's room (SmallBlockClasses).
        size_t size = (uint32_t)header >> 1;
        if (size > kMaxSmallSize)
            return false;
        FreeList& list = e.lists[SmallBlockClasses::ClassOfSize(size)];
        if (list.count >= kMaxBlocksPerClass)
            return false;
        std::memcpy(p, &list.head, sizeof(void*));
        list.head = p;
        list.count++;
        if (e.countsInHeap)
            e.owner->CountCachedBlockTakenBack(size);
        else
            e.AddPending(-(int64_t)size, -1);
        return true;
    }

    // A class's blocks, linked through their first word, and their number.
    struct FreeList
    {
        void* head;
        uint32_t count;
        uint32_t unused;
    };

    // 512 bytes, so that an entry is found with a shift and a class's list with one more.
    struct Entry
    {
        FreeList lists[kClassCount];
        // A piece of a pool of the owner [hintBegin, hintBegin + hintSize), valid while the pool map's
        // release count is hintReleaseCount.
        uintptr_t hintBegin;
        uintptr_t hintSize;
        uint32_t hintReleaseCount;
        bool countsInHeap;
        uint8_t tag;
        uint16_t identifier;
        // Written once by the owning thread; statistics readers on other threads read published.
        Heap* owner;
        std::atomic<const BaseAllocator*> published;
        // Only the owning thread writes these; readers take them under the registry's lock.
        std::atomic<int64_t> pendingBytes;
        std::atomic<int64_t> pendingCount;
        char padding[512 - 16 * kClassCount - 56];

        void AddPending(int64_t bytes, int64_t count)
        {
            pendingBytes.store(pendingBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
            pendingCount.store(pendingCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        }
    };
    static_assert(sizeof(Entry) == 512, "entries are indexed with a shift");

    struct Record
    {
        Entry entries[kMaxEntries];
        Record* next;
        Record* prev;
    };

    static Record* GetOrCreateRecord();
    // The map's answer for a block outside the entry's remembered pool piece; remembers the new piece.
    static bool ProveOwnership(Entry& e, const void* ptr);
    static SmallBlockCachePending GetPendingLocked(const BaseAllocator* heap);

    // Every thread's record, for the statistics readers; under the registry lock (SmallBlockCache.cpp).
    static Record* s_FirstRecord;

    static __thread Record* s_tls_Record __attribute__((tls_model("initial-exec")));
    static __thread bool s_tls_Closed __attribute__((tls_model("initial-exec")));
};

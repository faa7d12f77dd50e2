#include "Runtime/Allocator/SmallBlockPoolMap.h"

#include <pthread.h>

#include "Runtime/Allocator/MemoryManager.h"

std::atomic<SmallBlockPoolMap::Granule*> SmallBlockPoolMap::s_Root[SmallBlockPoolMap::kRootEntries];
std::atomic<uint32_t> SmallBlockPoolMap::s_ReleaseCount(0);

namespace
{
    // Constant-initialised: pools are made from the first allocation on, before any constructor runs.
    pthread_mutex_t s_PoolMapMutex = PTHREAD_MUTEX_INITIALIZER;

    struct PoolMapLock
    {
        PoolMapLock() { pthread_mutex_lock(&s_PoolMapMutex); }
        ~PoolMapLock() { pthread_mutex_unlock(&s_PoolMapMutex); }
    };

    // The word of a pool's piece [begin, end) within one granule.
    uint64_t PoolMapWord(uint64_t begin, uint64_t end, uint8_t tag)
    {
        return ((uint64_t)tag << 56) | (end << 24) | begin;
    }

    template<class Visit>
    void ForEachPoolPiece(const void* memory, size_t size, Visit visit)
    {
        uint64_t first = (uint64_t)(uintptr_t)memory;
        uint64_t last = first + size;
        for (uint64_t g = first >> SmallBlockPoolMap::kGranuleShift; (g << SmallBlockPoolMap::kGranuleShift) < last; ++g)
        {
            uint64_t base = g << SmallBlockPoolMap::kGranuleShift;
            uint64_t begin = first > base ? first - base : 0;
            uint64_t end = last - base < SmallBlockPoolMap::kGranuleSize ? last - base : SmallBlockPoolMap::kGranuleSize;
            if (!visit(g, begin, end))
                return;
        }
    }
}

bool SmallBlockPoolMap::Register(const void* memory, size_t size, uint8_t tag)
{
    if (tag == 0 || size == 0)
        return false;
    uint64_t last = (uint64_t)(uintptr_t)memory + size - 1;
    if ((last >> (kGranuleShift + kLeafShift)) >= kRootEntries)
        return false;

    PoolMapLock lock;
    bool complete = true;
    ForEachPoolPiece(memory, size, [&](uint64_t g, uint64_t begin, uint64_t end) {
        std::atomic<Granule*>& root = s_Root[g >> kLeafShift];
        Granule* leaf = root.load(std::memory_order_relaxed);
        if (leaf == nullptr)
        {
            // Zeroed pages straight from the system; a leaf covers 64 GB and is never freed.
            leaf = static_cast<Granule*>(MemoryManager::LowLevelCAllocate(kLeafEntries, sizeof(Granule)));
            if (leaf == nullptr)
            {
                complete = false;
                return false;
            }
            root.store(leaf, std::memory_order_release);
        }
        Granule& granule = leaf[g & (kLeafEntries - 1)];
        for (int i = 0; i < (int)kSlotsPerGranule; ++i)
        {
            if (granule.slots[i].load(std::memory_order_relaxed) == 0)
            {
                granule.slots[i].store(PoolMapWord(begin, end, tag), std::memory_order_release);
                return true;
            }
        }
        complete = false;
        return false;
    });
    if (!complete)
    {
        // Pieces already written match the pool's own words; nothing else can hold those.
        ForEachPoolPiece(memory, size, [&](uint64_t g, uint64_t begin, uint64_t end) {
            Granule* leaf = s_Root[g >> kLeafShift].load(std::memory_order_relaxed);
            if (leaf == nullptr)
                return false;
            uint64_t word = PoolMapWord(begin, end, tag);
            for (int i = 0; i < (int)kSlotsPerGranule; ++i)
                if (leaf[g & (kLeafEntries - 1)].slots[i].load(std::memory_order_relaxed) == word)
                    leaf[g & (kLeafEntries - 1)].slots[i].store(0, std::memory_order_release);
            return true;
        });
    }
    return complete;
}

void SmallBlockPoolMap::Unregister(const void* memory, size_t size, uint8_t tag)
{
    if (tag == 0 || size == 0)
        return;
    uint64_t last = (uint64_t)(uintptr_t)memory + size - 1;
    if ((last >> (kGranuleShift + kLeafShift)) >= kRootEntries)
        return;
    PoolMapLock lock;
    s_ReleaseCount.fetch_add(1, std::memory_order_seq_cst);
    ForEachPoolPiece(memory, size, [&](uint64_t g, uint64_t begin, uint64_t end) {
        Granule* leaf = s_Root[g >> kLeafShift].load(std::memory_order_relaxed);
        if (leaf == nullptr)
            return true;
        uint64_t word = PoolMapWord(begin, end, tag);
        Granule& granule = leaf[g & (kLeafEntries - 1)];
        for (int i = 0; i < (int)kSlotsPerGranule; ++i)
            if (granule.slots[i].load(std::memory_order_relaxed) == word)
                granule.slots[i].store(0, std::memory_order_release);
        return true;
    });
}

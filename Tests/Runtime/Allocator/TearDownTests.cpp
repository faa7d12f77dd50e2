// The main thread's tear-down, in a program of its own: nothing in this process allocates through the
// table's heaps afterwards.

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SmallBlockCache.h"

// Cached small blocks go back to their heaps before the heaps go; afterwards every label is served by
// the fallback heap, and the caches stay out of the way.
TEST(MemoryManagerTearDown, CachedBlocksGoBackAndTheFallbackHeapServesEverything)
{
    MemoryManager::StaticInitialize();
    MemoryManager& mm = GetMemoryManager();
    void* blocks[20];
    for (int i = 0; i < 20; ++i)
        blocks[i] = NERIN_MALLOC(kMemDefault, 16 + 8 * i);
    for (void* p : blocks)
        NERIN_FREE(kMemDefault, p);
    ASSERT_GT(SmallBlockCache::GetCachedBlockCount(), 0);

    MemoryManager::ThreadCleanup();
    EXPECT_TRUE(mm.IsTornDown());
    EXPECT_EQ(SmallBlockCache::GetCachedBlockCount(), 0);

    const size_t fallbackBefore = mm.GetFallbackAllocator()->GetAllocatedMemorySize();
    void* small = NERIN_MALLOC(kMemDefault, 64);
    EXPECT_EQ(mm.GetAllocatorContainingPtr(small), mm.GetFallbackAllocator());
    EXPECT_EQ(mm.GetFallbackAllocator()->GetAllocatedMemorySize(), fallbackBefore + 64);
    NERIN_FREE(kMemDefault, small);
    EXPECT_EQ(mm.GetFallbackAllocator()->GetAllocatedMemorySize(), fallbackBefore);
    EXPECT_EQ(SmallBlockCache::GetCachedBlockCount(), 0);
}

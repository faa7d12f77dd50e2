#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"

namespace
{
    // System memory that can be told to refuse requests of at least a given size.
    struct FailingLowLevel
    {
        static inline size_t refuseFrom = SIZE_MAX;
        static inline int mallocCalls = 0;
        static void* Malloc(size_t size)
        {
            mallocCalls++;
            return size >= refuseFrom ? nullptr : std::malloc(size);
        }
        static void* Realloc(void* p, size_t size) { return size >= refuseFrom ? nullptr : std::realloc(p, size); }
        static void Free(void* p) { std::free(p); }
    };

    const size_t kMB = 0x100000;
    typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
    typedef DynamicHeapAllocator<FailingLowLevel> FailingHeap;

    struct FailingHeapTest : ::testing::Test
    {
        void SetUp() override { FailingLowLevel::refuseFrom = SIZE_MAX; }
        void TearDown() override { FailingLowLevel::refuseFrom = SIZE_MAX; }
    };
}

TEST(DynamicHeapAllocator, AQuarterOfThePoolSizeGoesToTheLargeBlockList)
{
    Heap heap(4 * kMB, 0, false, "test");
    void* large = heap.Allocate(1 * kMB, 16);
    void* pooled = heap.Allocate(1 * kMB - 1, 16);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 4 * kMB + 1 * kMB);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_TRUE(heap.Contains(pooled));
    heap.Deallocate(large);
    heap.Deallocate(pooled);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocator, FreeingTheOnlyBlockOfAPoolReleasesThePool)
{
    Heap heap(1 * kMB, 0, false, "test");
    void* p = heap.Allocate(100, 16);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 1 * kMB);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetPoolCount(false), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST(DynamicHeapAllocator, BlocksAreAlignedAndReportTheRequestedSize)
{
    Heap heap(1 * kMB, 0, false, "test");
    const int alignments[] = {16, 32, 64, 128};
    const size_t sizes[] = {1, 13, 100, 1000, 5000};
    std::vector<void*> blocks;
    for (int align : alignments)
    {
        for (size_t size : sizes)
        {
            void* p = heap.Allocate(size, align);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ((uintptr_t)p % align, 0u) << "align " << align;
            EXPECT_EQ(heap.GetPtrSize(p), size);
            EXPECT_EQ(AllocationHeader::GetFooter(p), 0xFDFDFDFDu);
            EXPECT_EQ(AllocationHeader::GetAllocatorIdentifier(p), (uint16_t)heap.GetAllocatorIdentifier());
            std::memset(p, 0x5A, size);
            blocks.push_back(p);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, SmallRequestsGetPoolsOfTheirOwnBelowTheSplitLimit)
{
    Heap heap(1 * kMB, 1024, false, "test");
    void* small = heap.Allocate(100, 16);
    void* big = heap.Allocate(2000, 16);
    EXPECT_EQ(heap.GetPoolCount(true), 1);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    heap.Deallocate(small);
    heap.Deallocate(big);
}

TEST(DynamicHeapAllocator, ReallocateInPlaceKeepsContentsAcrossAPaddingChange)
{
    Heap heap(1 * kMB, 0, false, "test");
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(40, 16));
    for (int i = 0; i < 40; ++i)
        p[i] = (unsigned char)i;
    // A stricter alignment may need a different padding inside the same pool.
    unsigned char* q = static_cast<unsigned char*>(heap.Reallocate(p, 60, 64));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ((uintptr_t)q % 64, 0u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], (unsigned char)i);
    EXPECT_EQ(heap.GetPtrSize(q), 60u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 60u);
    // Growing past the pool moves the block to the large list, contents kept.
    unsigned char* r = static_cast<unsigned char*>(heap.Reallocate(q, 2 * kMB, 16));
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(r[i], (unsigned char)i);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 2 * kMB);
    heap.Deallocate(r);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocator, FreeBlockCountPutsLargeBlocksInTheLastBucket)
{
    Heap heap(1 * kMB, 0, false, "test");
    void* p = heap.Allocate(100, 16);
    int counts[4] = {9, 9, 9, 9};
    heap.GetFreeBlockCount(counts, 4);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
    EXPECT_EQ(counts[3], 1); // the rest of the pool, one free block
    int used[4] = {};
    heap.GetUsedBlockCount(used, 4);
    EXPECT_EQ(used[3], 1);
    heap.Deallocate(p);
}

TEST(DynamicHeapAllocator, FreeingAForeignBlockIsLoggedAndHarmless)
{
    Heap heap(1 * kMB, 0, false, "test");
    Heap other(1 * kMB, 0, false, "other");
    void* mine = heap.Allocate(100, 16);
    void* foreign = other.Allocate(100, 16);
    heap.Deallocate(foreign);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(mine);
    other.Deallocate(foreign);
}

TEST_F(FailingHeapTest, RefusedPoolsAreHalvedDownToTwiceTheRequest)
{
    FailingHeap heap(4 * kMB, 0, false, "test");
    FailingLowLevel::refuseFrom = 1 * kMB + 1; // 4 MB and 2 MB pools refused, 1 MB granted
    void* p = heap.Allocate(1000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 1 * kMB);
    EXPECT_EQ(heap.GetPoolCount(false), 1);
    heap.Deallocate(p);
}

TEST_F(FailingHeapTest, RefusedLargeBlockReturnsNull)
{
    FailingHeap heap(1 * kMB, 0, false, "test");
    FailingLowLevel::refuseFrom = 512 * 1024;
    EXPECT_EQ(heap.Allocate(600 * 1024, 16), nullptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST_F(FailingHeapTest, ReallocationThatCannotMoveKeepsTheOldBlock)
{
    FailingHeap heap(1 * kMB, 0, false, "test");
    char* p = static_cast<char*>(heap.Allocate(64, 16));
    std::memset(p, 'k', 64);
    FailingLowLevel::refuseFrom = 512 * 1024;
    EXPECT_EQ(heap.Reallocate(p, 2 * kMB, 16), nullptr);
    // Still a live, registered block with its contents.
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_EQ(heap.GetPtrSize(p), 64u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 64u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 'k');
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/StackAllocator.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    const int kStackSize = 64 * 1024;
}

TEST(StackAllocator, FreeingBelowTheTopIsDeferredUntilTheTopGoes)
{
    StackAllocator stack(kStackSize, "test");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
    stack.Deallocate(c);
    // C and the deferred B are gone: the next block lands where B was.
    void* d = stack.Allocate(100, 16);
    EXPECT_EQ(d, b);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocator, FreeingTheBottomFirstReleasesAllWithTheLastTop)
{
    StackAllocator stack(kStackSize, "test");
    void* a = stack.Allocate(32, 16);
    void* b = stack.Allocate(32, 16);
    void* c = stack.Allocate(32, 16);
    stack.Deallocate(a);
    EXPECT_FALSE(stack.IsEmpty());
    stack.Deallocate(b);
    EXPECT_FALSE(stack.IsEmpty());
    stack.Deallocate(c);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Allocate(32, 16), a);
}

TEST(StackAllocator, HeaderHoldsSizeLinkAndMemoryStart)
{
    StackAllocator stack(kStackSize, "test");
    char* a = static_cast<char*>(stack.Allocate(10, 16));
    char* b = static_cast<char*>(stack.Allocate(7, 16));
    uint64_t sizeWord;
    void* below;
    void* start;
    std::memcpy(&sizeWord, b - 24, 8);
    std::memcpy(&below, b - 16, 8);
    std::memcpy(&start, b - 8, 8);
    EXPECT_EQ(sizeWord & 0xFFFFFFFF, 7u << 1);
    EXPECT_EQ(below, (void*)a);
    EXPECT_EQ((char*)start + 32, b); // 24 header bytes rounded up to the alignment
    stack.Deallocate(a);
    std::memcpy(&sizeWord, a - 24, 8);
    EXPECT_EQ(sizeWord & 1, 1u); // marked deleted
    stack.Deallocate(b);
}

TEST(StackAllocator, BlocksAreAligned)
{
    StackAllocator stack(kStackSize, "test");
    const int alignments[] = {16, 32, 64};
    for (int align : alignments)
    {
        void* p = stack.Allocate(3, align);
        EXPECT_EQ((uintptr_t)p % align, 0u);
    }
}

TEST(StackAllocator, OverflowGoesToTheHeapAndSoDoesEverythingAboveIt)
{
    StackAllocator stack(kStackSize, "test");
    void* inBuffer = stack.Allocate(16, 16);
    void* big = stack.Allocate(70 * 1024, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBlock(big));
    void* small = stack.Allocate(16, 16);
    EXPECT_FALSE(stack.InBlock(small));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.Contains(small));
    std::memset(big, 1, 70 * 1024);
    stack.Deallocate(small);
    stack.Deallocate(big);
    void* again = stack.Allocate(16, 16);
    EXPECT_TRUE(stack.InBlock(again));
    stack.Deallocate(again);
    stack.Deallocate(inBuffer);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, GrowingTheTopStaysInPlaceAndGrowingBelowMoves)
{
    StackAllocator stack(kStackSize, "test");
    char* a = static_cast<char*>(stack.Allocate(16, 16));
    std::memset(a, 'a', 16);
    char* b = static_cast<char*>(stack.Allocate(16, 16));
    std::memset(b, 'b', 16);

    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetPtrSize(b), 1000u);

    char* movedA = static_cast<char*>(stack.Reallocate(a, 64, 16));
    ASSERT_NE(movedA, a);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(movedA[i], 'a');
    uint64_t sizeWord;
    std::memcpy(&sizeWord, a - 24, 8);
    EXPECT_EQ(sizeWord & 1, 1u); // the old block waits as a deleted entry
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1000u + 64u);
    stack.Deallocate(movedA);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, FailedMoveKeepsTheBlockAndTheStack)
{
    // The largest request the stack takes, at an alignment that leaves no room in the heap either: the
    // block must be moved, and the move fails. Once for a block in the stack's buffer, once for an
    // overflow block on the heap.
    const size_t hugeSize = StackAllocator::kMaxStackRequest;
    const int hugeAlign = 1 << 30;
    for (size_t first : { size_t(16), size_t(70 * 1024) })
    {
        LogCapture log;
        StackAllocator stack(kStackSize, "test");
        char* block = static_cast<char*>(stack.Allocate(first, 16));
        std::memset(block, 'k', first);
        char* top = static_cast<char*>(stack.Allocate(16, 16));
        EXPECT_EQ(nullptr, stack.Reallocate(block, hugeSize, hugeAlign)) << first;
        for (size_t i = 0; i < first; ++i)
            ASSERT_EQ(block[i], 'k') << first;
        EXPECT_EQ(stack.GetPtrSize(block), first);
        EXPECT_EQ(stack.GetAllocatedMemorySize(), first + 16);
        stack.Deallocate(top);
        stack.Deallocate(block);
        EXPECT_TRUE(stack.IsEmpty());
    }
}

TEST(StackAllocator, ReallocatingAnOverflowBlockBelowTheTopRelinksItsNeighbour)
{
    StackAllocator stack(kStackSize, "test");
    char* big = static_cast<char*>(stack.Allocate(70 * 1024, 16));
    std::memset(big, 'x', 70 * 1024);
    char* top = static_cast<char*>(stack.Allocate(16, 16));
    char* grown = static_cast<char*>(stack.Reallocate(big, 200 * 1024, 16));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 70 * 1024; i += 1024)
        ASSERT_EQ(grown[i], 'x');
    void* below;
    std::memcpy(&below, top - 16, 8);
    EXPECT_EQ(below, (void*)grown);
    stack.Deallocate(top);
    stack.Deallocate(grown);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

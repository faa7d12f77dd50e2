#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/TLSFHeap.h"

TEST(AllocationHeader, BytesAroundAPaddedBlock)
{
    // A 5-byte block with 8 bytes of padding, alignment 32, allocator identifier 0x1234.
    alignas(32) unsigned char memory[64];
    std::memset(memory, 0, sizeof(memory));
    unsigned char* start = memory + 8; // 8 mod 32: padding (-8 - 8) & 31 = 16
    ASSERT_EQ(AllocationHeader::GetRequiredPadding(start, 32), 16u);
    unsigned char* p = start + 16 + 8;
    AllocationHeader::Set(p, 0x1234, 5, 16, 32);

    const unsigned char expected[] = {
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, // fill, padding - 4 bytes
        0x10, 0x00, 0x00, 0x00,                                                 // padding length 16
        0x0B, 0x00, 0x00, 0x00,                                                 // size 5 << 1 | padded
        0x34, 0x12,                                                             // identifier
        0xA5, 0xDF,                                                             // 0xDFA0 | log2(32)
        0x00, 0x00, 0x00, 0x00, 0x00,                                           // the 5 data bytes
        0xFD, 0xFD, 0xFD, 0xFD,                                                 // footer
    };
    EXPECT_EQ(0, std::memcmp(start, expected, sizeof(expected)));
    EXPECT_EQ(AllocationHeader::GetRealPointer(p), (void*)start);
    EXPECT_EQ(AllocationHeader::GetRequestedSize(p), 5u);
    EXPECT_EQ(AllocationHeader::GetOverheadSize(p), 32u + 11u);
}

TEST(AllocationHeader, UnpaddedBlockStartsWithItsHeader)
{
    alignas(16) unsigned char memory[32] = {};
    unsigned char* start = memory + 8; // -16 & 15 = 0
    ASSERT_EQ(AllocationHeader::GetRequiredPadding(start, 16), 0u);
    unsigned char* p = start + 8;
    AllocationHeader::Set(p, 0xABCDEF, 3, 0, 16);
    const unsigned char expected[] = {0x06, 0x00, 0x00, 0x00, 0xEF, 0xCD, 0xA4, 0xDF, 0, 0, 0, 0xFD, 0xFD, 0xFD, 0xFD};
    EXPECT_EQ(0, std::memcmp(start, expected, sizeof(expected)));
    EXPECT_EQ(AllocationHeader::GetRealPointer(p), (void*)start);
    EXPECT_EQ(AllocationHeader::GetHeaderFromRealPointer(start), (void*)start);
}

TEST(AllocationHeader, NeededSizeCoversHeaderFooterAndWorstPadding)
{
    EXPECT_EQ(AllocationHeader::CalculateNeededAllocationSize(100, 16), 100u + 15 + 12);
    EXPECT_EQ(AllocationHeader::CalculateNeededAllocationSize(0, 64), 63u + 12);
}

namespace
{
    struct WalkTotals
    {
        size_t used = 0;
        size_t free = 0;
        int blocks = 0;
    };
    void SumWalker(void*, size_t size, int used, void* user)
    {
        WalkTotals* t = static_cast<WalkTotals*>(user);
        (used ? t->used : t->free) += size;
        t->blocks++;
    }
}

TEST(TLSFHeap, RandomMallocFreeKeepsTheHeapConsistent)
{
    std::vector<uint64_t> memory(256 * 1024 / 8);
    tlsf_t heap = tlsf_create(memory.data(), memory.size() * 8);
    ASSERT_NE(heap, nullptr);

    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 4000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = 1 + random() % 3000;
            unsigned char* p = static_cast<unsigned char*>(tlsf_malloc(heap, size));
            if (p == nullptr)
                continue;
            ASSERT_EQ((uintptr_t)p % 8, 0u);
            ASSERT_GE(tlsf_block_size(p), size);
            std::memset(p, (int)(size & 0xFF), size);
            live.push_back({p, size});
        }
        else
        {
            size_t i = random() % live.size();
            for (size_t b = 0; b < live[i].second; ++b)
            {
                ASSERT_EQ(live[i].first[b], (unsigned char)(live[i].second & 0xFF)) << "block overwritten";
            }
            tlsf_free(heap, live[i].first);
            live.erase(live.begin() + i);
        }
        if (step % 250 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(heap), 0) << "step " << step;
        }
    }
    for (auto& block : live)
        tlsf_free(heap, block.first);
    EXPECT_EQ(tlsf_check_heap(heap), 0);

    // Everything freed coalesces back into one free block.
    WalkTotals totals;
    tlsf_walk_heap(heap, SumWalker, &totals);
    EXPECT_EQ(totals.blocks, 1);
    EXPECT_EQ(totals.used, 0u);
}

TEST(TLSFHeap, ReallocGrowsInPlaceIntoAFreeNeighbourAndMovesOtherwise)
{
    std::vector<uint64_t> memory(64 * 1024 / 8);
    tlsf_t heap = tlsf_create(memory.data(), memory.size() * 8);
    char* a = static_cast<char*>(tlsf_malloc(heap, 100));
    char* b = static_cast<char*>(tlsf_malloc(heap, 100));
    std::memset(a, 'a', 100);
    std::memset(b, 'b', 100);

    // b is followed by free space: it grows where it is.
    EXPECT_EQ(tlsf_realloc(heap, b, 1000), b);
    // a is boxed in by b: it moves, keeping its bytes.
    char* moved = static_cast<char*>(tlsf_realloc(heap, a, 500));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 'a');
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(b[i], 'b');
    // A request the heap cannot hold fails and leaves the block alone.
    EXPECT_EQ(tlsf_realloc(heap, moved, 1 << 20), nullptr);
    EXPECT_EQ(moved[0], 'a');
    EXPECT_EQ(tlsf_check_heap(heap), 0);
}

TEST(TLSFHeap, RefusesTooSmallBlocksAndZeroRequests)
{
    std::vector<uint64_t> small(8);
    EXPECT_EQ(tlsf_create(small.data(), small.size() * 8), nullptr);
    std::vector<uint64_t> memory(16 * 1024 / 8);
    tlsf_t heap = tlsf_create(memory.data(), memory.size() * 8);
    EXPECT_EQ(tlsf_malloc(heap, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(heap, 1 << 20), nullptr);
}

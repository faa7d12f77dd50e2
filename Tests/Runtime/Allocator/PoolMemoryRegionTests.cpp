#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PoolMemoryRegion.h"

namespace
{
    const size_t kMegabyte = 1024 * 1024;
    const size_t kPiece = PoolMemoryRange::kPieceAlignment;

    // A range of the test's own, so that nothing else in the process has pieces in it.
    struct TestRange
    {
        explicit TestRange(size_t reserved, size_t kept = 256 * kMegabyte)
            : range(new PoolMemoryRange(reserved, kept))
        {
        }
        ~TestRange()
        {
            range->Unreserve();
            delete range;
        }
        PoolMemoryRange* operator->() { return range; }
        PoolMemoryRange* range;
    };

    bool IsResident(const void* p)
    {
        long page = sysconf(_SC_PAGESIZE);
        unsigned char vec = 0;
        void* start = (void*)((uintptr_t)p & ~(uintptr_t)(page - 1));
        if (mincore(start, (size_t)page, &vec) != 0)
            return false;
        return (vec & 1) != 0;
    }

    // The "THPeligible" line of the mapping that holds p, or -1 when there is none.
    int HugePageEligibility(const void* p)
    {
        std::ifstream smaps("/proc/self/smaps");
        std::string line;
        bool inside = false;
        while (std::getline(smaps, line))
        {
            unsigned long begin, end;
            if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
                inside = (uintptr_t)p >= begin && (uintptr_t)p < end;
            else if (inside && line.rfind("THPeligible:", 0) == 0)
                return std::atoi(line.c_str() + 12);
        }
        return -1;
    }
}

TEST(PoolMemoryRegion, PiecesAreAlignedReusedLowestFirstAndMergedWhenFreed)
{
    TestRange region(64 * kMegabyte);
    char* a = (char*)region->Allocate(kMegabyte);
    char* b = (char*)region->Allocate(kMegabyte + 1);
    char* c = (char*)region->Allocate(kMegabyte);
    ASSERT_TRUE(a && b && c);
    for (char* p : {a, b, c})
    {
        EXPECT_EQ(0u, (uintptr_t)p % kPiece);
        EXPECT_TRUE(region->Contains(p));
    }
    // One byte over a megabyte takes one more piece.
    EXPECT_EQ(a + kMegabyte, b);
    EXPECT_EQ(b + kMegabyte + kPiece, c);
    size_t freeBefore = region->GetFreeBytes();
    EXPECT_EQ(0u, freeBefore);

    region->Free(b, kMegabyte + 1);
    EXPECT_EQ(freeBefore + kMegabyte + kPiece, region->GetFreeBytes());
    char* again = (char*)region->Allocate(kMegabyte);
    EXPECT_EQ(b, again);
    EXPECT_EQ(freeBefore + kPiece, region->GetFreeBytes());

    // a, the reused piece and its one-piece remainder merge into one run that serves a request of all three.
    region->Free(again, kMegabyte);
    region->Free(a, kMegabyte);
    EXPECT_EQ(freeBefore + 2 * kMegabyte + kPiece, region->GetFreeBytes());
    char* joined = (char*)region->Allocate(2 * kMegabyte + kPiece);
    EXPECT_EQ(a, joined);
    EXPECT_EQ(freeBefore, region->GetFreeBytes());

    size_t usedBefore = region->GetUsedBytes();
    region->Free(joined, 2 * kMegabyte + kPiece);
    region->Free(c, kMegabyte);
    EXPECT_EQ(usedBefore - 3 * kMegabyte - kPiece, region->GetUsedBytes());

    EXPECT_EQ(0u, region->GetUsedBytes());
    // Everything came back down to the top: the next piece starts the range again.
    EXPECT_EQ(0u, region->GetFreeBytes());
    EXPECT_EQ(a, region->Allocate(kPiece));

    EXPECT_FALSE(region->Contains(&usedBefore));
    EXPECT_FALSE(region->Contains(a + 64 * kMegabyte));
    EXPECT_EQ(nullptr, region->Allocate(0));
    EXPECT_EQ(nullptr, region->Allocate(64 * kMegabyte + 1));
    // Full: what is left is one piece short of the request.
    EXPECT_EQ(nullptr, region->Allocate(64 * kMegabyte));
    EXPECT_TRUE(region->Allocate(64 * kMegabyte - kPiece) != nullptr);
}

TEST(PoolMemoryRegion, FreeMemoryBeyondWhatIsKeptGoesBackToTheSystem)
{
    TestRange region(64 * kMegabyte, 16 * kMegabyte);
    const size_t big = 8 * kMegabyte + kPiece;
    char* first = (char*)region->Allocate(big);
    char* second = (char*)region->Allocate(big);
    char* guard = (char*)region->Allocate(kMegabyte);
    ASSERT_TRUE(first && second && guard);
    first[0] = 1;
    second[0] = 1;
    ASSERT_TRUE(IsResident(first));

    // Within what is kept the pages stay; the second free goes beyond it and gives its pages back.
    region->Free(first, big);
    EXPECT_TRUE(IsResident(first));
    region->Free(second, big);
    EXPECT_FALSE(IsResident(second));

    // The kept pages still hold their bytes, the given-back ones read as new; the lowest run serves first.
    EXPECT_EQ(1, first[0]);
    EXPECT_EQ(0, second[0]);
    char* reused = (char*)region->Allocate(big);
    EXPECT_EQ(first, reused);
    region->Free(reused, big);
    region->Free(guard, kMegabyte);
}

TEST(PoolMemoryRegion, IsOfferedHugePagesWhereTheSystemHasThem)
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    if (modes.empty() || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "no transparent huge pages here";
    TestRange region(16 * kMegabyte);
    char* p = (char*)region->Allocate(4 * kMegabyte);
    ASSERT_TRUE(p != nullptr);
    p[0] = 1;
    EXPECT_EQ(1, HugePageEligibility(p));
    region->Free(p, 4 * kMegabyte);
}

TEST(PoolMemoryRegion, LowLevelBlocksOfPoolSizeLiveInTheRegionAndKeepTheirBytesWhenResized)
{
    struct Case
    {
        size_t from, to;
        bool inRegionBefore, inRegionAfter;
    };
    const Case cases[] = {
        {64, 4096, false, false},
        {600 * 1024, 2 * kMegabyte, true, true},
        {2 * kMegabyte, 1024, true, false},
        {1024, kMegabyte, false, false}, // glibc resizes its own blocks in place or moves them itself
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        unsigned char* p = (unsigned char*)MemoryManager::LowLevelAllocate(c.from);
        ASSERT_TRUE(p != nullptr);
        EXPECT_EQ(0u, (uintptr_t)p % 16);
        EXPECT_EQ(c.inRegionBefore, PoolMemoryRegion::Get().Contains(p));
        for (size_t i = 0; i < c.from; ++i)
            p[i] = (unsigned char)(i * 7 + 3);
        unsigned char* q = (unsigned char*)MemoryManager::LowLevelReallocate(p, c.to);
        ASSERT_TRUE(q != nullptr);
        EXPECT_EQ(c.inRegionAfter, PoolMemoryRegion::Get().Contains(q));
        size_t kept = c.from < c.to ? c.from : c.to;
        size_t wrong = 0;
        for (size_t i = 0; i < kept; ++i)
            wrong += q[i] != (unsigned char)(i * 7 + 3);
        EXPECT_EQ(0u, wrong);
        size_t used = PoolMemoryRegion::Get().GetUsedBytes();
        MemoryManager::LowLevelFree(q);
        if (c.inRegionAfter)
        {
            EXPECT_LT(PoolMemoryRegion::Get().GetUsedBytes(), used);
        }
    }
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    // Made by a static initialiser, before the manager is initialised.
    void* g_EarlyBlock = NERIN_MALLOC(kMemDefault, 48);
    const char* g_EarlyOwner = GetMemoryManager().GetAllocatorContainingPtr(g_EarlyBlock)->GetName();

    struct MemoryManagerTest : ::testing::Test
    {
        void SetUp() override { MemoryManager::StaticInitialize(); }
        MemoryManager& mm = GetMemoryManager();

        const char* OwnerName(const void* p)
        {
            BaseAllocator* owner = mm.GetAllocatorContainingPtr(p);
            return owner ? owner->GetName() : "none";
        }
        // The main-thread heap's figure (the user-visible allocator as seen from the main thread).
        size_t DefaultMainAllocated() { return mm.GetAllocatorAtIndex(1)->GetAllocatedMemorySize(); }
        size_t DefaultThreadAllocated() { return mm.GetAllocatedMemory(1) - DefaultMainAllocated(); }
    };
}

TEST_F(MemoryManagerTest, BlockMadeBeforeInitialisationIsInTheFallbackHeapAndFreesLater)
{
    EXPECT_STREQ(g_EarlyOwner, "ALLOC_FALLBACK");
    size_t before = mm.GetFallbackAllocator()->GetAllocatedMemorySize();
    NERIN_FREE(kMemDefault, g_EarlyBlock);
    EXPECT_EQ(mm.GetFallbackAllocator()->GetAllocatedMemorySize(), before - 48);
}

TEST_F(MemoryManagerTest, LabelsMapToTheirAllocators)
{
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"}, {kMemNewDelete, "ALLOC_DEFAULT"}, {kMemTexture, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"}, {kMemSerialization, "ALLOC_CACHEOBJECTS"}, {kMemFile, "ALLOC_CACHEOBJECTS"},
        {kMemTypeTree, "ALLOC_TYPETREE"}, {kMemProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemThread, "ALLOC_DEFAULT_THREAD"}, {kMemGfxThread, "ALLOC_GFX_THREAD"}, {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemDefaultTemp, "ALLOC_TEMP_THREAD"}, {kMemTextureTemp, "ALLOC_TEMP_THREAD"},
        {MemLabelId(kMemLabelSeperatorId), "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
    {
        BaseAllocator* a = mm.GetAllocator(c.label);
        ASSERT_NE(a, nullptr) << MemLabelName[c.label.label];
        EXPECT_STREQ(a->GetName(), c.allocator) << MemLabelName[c.label.label];
    }
    EXPECT_EQ(mm.GetAllocator(MemLabelId(kMemLabelCount)), nullptr);
    EXPECT_EQ(mm.GetAllocator(MemLabelId((MemLabelIdentifier)5000)), nullptr);
    EXPECT_EQ(mm.GetAllocatorCount(), 6);
    EXPECT_STREQ(mm.GetAllocatorName(mm.GetAllocatorCount()), "Custom");
}

TEST_F(MemoryManagerTest, AlignmentIsAtLeastSixteen)
{
    void* p4 = NERIN_MALLOC_ALIGNED(kMemDefault, 10, 4);
    void* p64 = NERIN_MALLOC_ALIGNED(kMemDefault, 10, 64);
    EXPECT_EQ((uintptr_t)p4 % 16, 0u);
    EXPECT_EQ((uintptr_t)p64 % 64, 0u);
    NERIN_FREE(kMemDefault, p4);
    NERIN_FREE(kMemDefault, p64);
}

TEST_F(MemoryManagerTest, MainThreadTemporaryMemoryComesFromItsStack)
{
    void* p = NERIN_MALLOC(kMemDefaultTemp, 100);
    EXPECT_STREQ(OwnerName(p), "ALLOC_TEMP_THREAD");
    NERIN_FREE(kMemDefaultTemp, p);
}

// Through the entry points the thread's stack keeps its order: out-of-order frees wait for the top,
// overflow blocks come from TempOverflow, and the stack's figures return to where they started.
TEST_F(MemoryManagerTest, TemporaryStackOrderHoldsThroughTheEntryPoints)
{
    BaseAllocator* temp = mm.GetAllocator(kMemDefaultTemp);
    const size_t before = temp->GetAllocatedMemorySize();

    char* a = static_cast<char*>(NERIN_MALLOC(kMemDefaultTemp, 32));
    char* b = static_cast<char*>(NERIN_MALLOC(kMemDefaultTemp, 32));
    char* c = static_cast<char*>(NERIN_MALLOC(kMemDefaultTemp, 32));
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(temp->GetAllocatedMemorySize(), before + 96);

    NERIN_FREE(kMemDefaultTemp, b); // below the top: only marked
    EXPECT_EQ(temp->GetAllocatedMemorySize(), before + 64);
    NERIN_FREE(kMemDefaultTemp, c); // releases c and the deferred b
    EXPECT_EQ(temp->GetAllocatedMemorySize(), before + 32);
    char* again = static_cast<char*>(NERIN_MALLOC(kMemDefaultTemp, 32));
    EXPECT_EQ(again, b);
    NERIN_FREE(kMemDefaultTemp, again);

    // 70 KB does not fit the 64 KB buffer; what follows it comes from the heap as well.
    size_t overflowBefore = mm.GetAllocator(kMemTempOverflow)->GetAllocatedMemorySize();
    void* big = NERIN_MALLOC(kMemDefaultTemp, 70 * 1024);
    void* small = NERIN_MALLOC(kMemDefaultTemp, 16);
    ASSERT_TRUE(big && small);
    EXPECT_GT(mm.GetAllocator(kMemTempOverflow)->GetAllocatedMemorySize(), overflowBefore + 70 * 1024);
    EXPECT_TRUE(temp->Contains(small));
    NERIN_FREE(kMemDefaultTemp, small);
    NERIN_FREE(kMemDefaultTemp, big);
    EXPECT_EQ(mm.GetAllocator(kMemTempOverflow)->GetAllocatedMemorySize(), overflowBefore);

    NERIN_FREE(kMemDefaultTemp, a);
    EXPECT_EQ(temp->GetAllocatedMemorySize(), before);
    // The next block starts where a did: the stack is back at its old top.
    void* next = NERIN_MALLOC(kMemDefaultTemp, 32);
    EXPECT_EQ(next, a);
    NERIN_FREE(kMemDefaultTemp, next);
}

TEST_F(MemoryManagerTest, TemporaryMemoryOnAForeignThreadComesFromTheDefaultThreadHeap)
{
    std::string owner;
    bool inThreadHeap = false;
    std::thread t([&] {
        void* p = NERIN_MALLOC(kMemDefaultTemp, 1000);
        owner = OwnerName(p);
        // Label Thread is served by the "ALLOC_DEFAULT_THREAD" heap itself.
        inThreadHeap = mm.GetAllocator(kMemThread)->Contains(p);
        NERIN_FREE(kMemDefaultTemp, p);
    });
    t.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
    EXPECT_TRUE(inThreadHeap);
}

TEST_F(MemoryManagerTest, ThreadStartedThroughThreadHasItsOwnTemporaryStack)
{
    struct Result
    {
        std::string owner;
    } result;
    Thread thread;
    thread.Run([](void* data) -> void* {
        void* p = NERIN_MALLOC(kMemDefaultTemp, 64);
        BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(p);
        static_cast<Result*>(data)->owner = owner ? owner->GetName() : "none";
        NERIN_FREE(kMemDefaultTemp, p);
        return nullptr;
    }, &result);
    thread.WaitForExit(false);
    EXPECT_EQ(result.owner, "ALLOC_TEMP_THREAD");
}

TEST_F(MemoryManagerTest, MainThreadBlockFreedOnAnotherThreadWaitsForTheMainThread)
{
    void* p = NERIN_MALLOC(kMemDefault, 1000);
    size_t withBlock = DefaultMainAllocated();
    Thread thread;
    thread.Run([](void* block) -> void* {
        NERIN_FREE(kMemDefault, block);
        return nullptr;
    }, p);
    thread.WaitForExit(false);
    // Not touched off the main thread.
    size_t afterForeignFree = DefaultMainAllocated();
    // The next main-thread allocation under a non-temporary label frees it.
    void* q = NERIN_MALLOC(kMemDefault, 16);
    size_t afterDrain = DefaultMainAllocated();
    NERIN_FREE(kMemDefault, q);
    EXPECT_EQ(afterForeignFree, withBlock);
    EXPECT_EQ(afterDrain, withBlock - 1000 + 16);
}

TEST_F(MemoryManagerTest, WorkerBlockFreedOnTheMainThreadGoesStraightBack)
{
    void* p = nullptr;
    std::thread t([&p] { p = NERIN_MALLOC(kMemDefault, 3000); });
    t.join();
    size_t withBlock = DefaultThreadAllocated();
    NERIN_FREE(kMemDefault, p);
    EXPECT_EQ(DefaultThreadAllocated(), withBlock - 3000);
}

TEST_F(MemoryManagerTest, OperatorNewOfZeroBytesGivesDistinctBlocks)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(OwnerName(a), "ALLOC_DEFAULT");
    ::operator delete(a);
    ::operator delete(b);
}

TEST_F(MemoryManagerTest, ReallocUnderAnotherLabelMovesAndCopies)
{
    char* p = static_cast<char*>(NERIN_MALLOC(kMemTexture, 100));
    std::memset(p, 't', 100);
    char* q = static_cast<char*>(NERIN_REALLOC(kMemDefault, p, 40));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(OwnerName(q), "ALLOC_DEFAULT");
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], 't');
    char* r = static_cast<char*>(NERIN_REALLOC(kMemTexture, q, 400));
    EXPECT_STREQ(OwnerName(r), "ALLOC_GFX");
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(r[i], 't');
    NERIN_FREE(kMemTexture, r);
}

TEST_F(MemoryManagerTest, FailedReallocationKeepsTheOldBlock)
{
    char* p = static_cast<char*>(NERIN_MALLOC(kMemDefault, 64));
    std::memset(p, 'k', 64);
    void* q = realloc_internal(p, size_t(1) << 46, 16, kMemDefault, kAllocateOptionalMayFail, __FILE__, __LINE__);
    EXPECT_EQ(q, nullptr);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 'k');
    NERIN_FREE(kMemDefault, p);
}

TEST_F(MemoryManagerTest, FailedMoveToAnotherAllocatorKeepsTheOldBlock)
{
    // The block lives with the graphics allocator; growing it under the default label must move it,
    // and that allocation fails.
    char* p = static_cast<char*>(NERIN_MALLOC(kMemTexture, 64));
    std::memset(p, 'm', 64);
    void* q = realloc_internal(p, size_t(1) << 46, 16, kMemDefault, kAllocateOptionalMayFail, __FILE__, __LINE__);
    EXPECT_EQ(q, nullptr);
    EXPECT_STREQ(OwnerName(p), "ALLOC_GFX");
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 'm');
    NERIN_FREE(kMemTexture, p);
}

TEST_F(MemoryManagerTest, ExhaustionIsReportedUnlessTheCallerMayFail)
{
    LogCapture log;
    EXPECT_EQ(NERIN_MALLOC_NULL(kMemTexture, size_t(1) << 46), nullptr);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(NERIN_MALLOC(kMemTexture, size_t(1) << 46), nullptr);
    ASSERT_FALSE(log.Messages().empty());
    const std::string report = log.Messages().back();
    EXPECT_EQ(report.rfind("Could not allocate memory: System out of memory!\n", 0), 0u);
    EXPECT_NE(report.find("with 16 alignment. MemoryLabel: Texture\n"), std::string::npos);
    EXPECT_NE(report.find("Memory overview\n\n"), std::string::npos);
    EXPECT_NE(report.find("\n[ ALLOC_GFX ] used: "), std::string::npos);
}

TEST_F(MemoryManagerTest, CallocZeroesAndRefusesOverflowingCounts)
{
    unsigned char* p = static_cast<unsigned char*>(NERIN_CALLOC(kMemDefault, 10, 30));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(p[i], 0);
    NERIN_FREE(kMemDefault, p);
    EXPECT_EQ(calloc_internal(SIZE_MAX / 2, 4, 16, kMemDefault, kAllocateOptionalMayFail, __FILE__, __LINE__), nullptr);
}

TEST_F(MemoryManagerTest, CustomAllocatorsGetLabelsFrom4096)
{
    DynamicHeapAllocator<LowLevelAllocator> first(0x10000, 0, true, "custom1");
    DynamicHeapAllocator<LowLevelAllocator> second(0x10000, 0, true, "custom2");
    MemLabelId a = mm.AddCustomAllocator(&first);
    MemLabelId b = mm.AddCustomAllocator(&second);
    EXPECT_GE(a.label, kMemFirstCustomLabel);
    EXPECT_EQ(b.label, a.label + 1);
    EXPECT_EQ(mm.GetAllocator(b), &second);

    void* p = NERIN_MALLOC(b, 100);
    EXPECT_TRUE(second.Contains(p));
    EXPECT_EQ(mm.GetAllocatorContainingPtr(p), &second);
    free_internal(p);
    EXPECT_EQ(second.GetAllocatedMemorySize(), 0u);

    mm.RemoveCustomAllocator(&first);
    EXPECT_EQ(mm.GetAllocator(a), nullptr);
    EXPECT_EQ(mm.GetAllocator(b), &second);
    mm.RemoveCustomAllocator(&second);
    EXPECT_EQ(mm.GetAllocator(b), nullptr);
}

TEST_F(MemoryManagerTest, StlAllocatorUsesItsLabel)
{
    std::vector<int, stl_allocator<int, kMemTextureId>> v(100, 7);
    EXPECT_STREQ(OwnerName(v.data()), "ALLOC_GFX");
}

TEST_F(MemoryManagerTest, TotalsIncludeTheTemporaryStacks)
{
    size_t before = mm.GetTotalAllocatedMemory();
    void* p = NERIN_MALLOC(kMemDefaultTemp, 500);
    EXPECT_EQ(mm.GetTotalAllocatedMemory(), before + 500);
    EXPECT_GE(mm.GetTotalReservedMemory(), mm.GetTotalAllocatedMemory());
    NERIN_FREE(kMemDefaultTemp, p);
    void* q = NERIN_MALLOC(kMemProfiler, 256);
    EXPECT_GE(mm.GetTotalProfilerMemory(), 256u);
    NERIN_FREE(kMemProfiler, q);
}

TEST_F(MemoryManagerTest, ExternalGfxAllocationsAreCountedOnce)
{
    LogCapture log;
    int texture;
    size_t before = MemoryManager::m_RegisteredGfxDriverMemory;
    register_external_gfx_allocation(&texture, 4096, 0, "tex.cpp", 10);
    register_external_gfx_allocation(&texture, 100, 0, "tex.cpp", 20);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before + 4096);
    EXPECT_TRUE(log.Contains("already registered @ tex.cpp:l10 size 4096; now calling from tex.cpp:l20 size 100?"));
    register_external_gfx_deallocation(&texture, "tex.cpp", 30);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before);
}

TEST(TLSAllocator, ThreadWithoutAssignmentReportsNoMemory)
{
    TLSAllocator alloc("unassigned");
    EXPECT_FALSE(alloc.IsAssigned());
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(alloc.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 0u);
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include "Runtime/Utilities/MemoryPool.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(MemoryPool, ElementsAreAtLeastEightBytes)
{
    MemoryPool pool(false, "test", 4, 64, kMemPoolAlloc);
    EXPECT_EQ(pool.GetElementSize(), 8);
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(b - a, 8);
}

TEST(MemoryPool, NewBubbleOnlyWhenTheFirstIsUsedUp)
{
    MemoryPool pool(false, "EventManager", 24, 4096, kMemPoolAlloc);
    EXPECT_EQ(pool.GetElementsPerBubble(), 170);
    std::vector<char*> elements;
    for (int i = 0; i < 170; ++i)
        elements.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // Handed out in address order within the bubble.
    for (int i = 1; i < 170; ++i)
        ASSERT_EQ(elements[i] - elements[i - 1], 24);
    pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2);
}

TEST(MemoryPool, FreedElementsComeBackLastInFirstOut)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, PreallocateAddsBubblesEvenWithoutGrowth)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    pool.SetAllowGrowing(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    pool.PreallocateMemory(0);
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    pool.PreallocateMemory(2048); // 2048 / 1024 + 1
    EXPECT_EQ(pool.GetBubbleCount(), 4);
    for (int i = 0; i < 4 * 64; ++i)
        ASSERT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 4);
}

TEST(MemoryPool, OversizedRequestIsRefused)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    LogCapture log;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(log.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_NE(pool.Allocate(16), nullptr);
}

TEST(MemoryPool, ResetForgetsFreeElementsAndDeallocateAllReleases)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    pool.Allocate();
    pool.Reset();
    pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MemoryPool, ContainerNodesComeFromTheStaticPoolOfTheirSize)
{
    std::list<int, memory_pool<int>> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(i);
    int sum = 0;
    for (int v : values)
        sum += v;
    EXPECT_EQ(sum, 4950);
    values.clear();
    MemoryPool::StaticDestroy();
    // A pool is made again after the static clean-up.
    values.push_back(1);
    EXPECT_EQ(values.front(), 1);
}

TEST(MemoryPool, Memset32RepeatsThePatternInMemoryOrder)
{
    unsigned char bytes[8];
    std::memset(bytes, 0, sizeof(bytes));
    memset32(bytes, 0x11223344, 6);
    const unsigned char expected[8] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
}

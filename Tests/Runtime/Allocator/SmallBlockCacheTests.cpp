#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SmallBlockCache.h"
#include "Runtime/Allocator/SmallBlockPoolMap.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Runs a function on a thread started through Thread, whose allocator set is made and released
    // around it (threads started otherwise keep their allocator table when they end).
    class Worker
    {
    public:
        void Start(std::function<void()> work)
        {
            m_Work = std::move(work);
            m_Thread.Run([](void* self) -> void* {
                static_cast<Worker*>(self)->m_Work();
                return nullptr;
            }, this);
        }
        void Join() { m_Thread.WaitForExit(false); }

    private:
        Thread m_Thread;
        std::function<void()> m_Work;
    };

    void RunOnWorker(std::function<void()> work)
    {
        Worker worker;
        worker.Start(std::move(work));
        worker.Join();
    }

    // Makes 40 small blocks of different classes, frees them, and tells how many the cache then holds.
    // (Fixed arrays here and below: a growing container's own blocks would join the figures.)
    int ChurnAndCountCached()
    {
        void* blocks[40];
        for (int i = 0; i < 40; ++i)
            blocks[i] = NERIN_MALLOC(kMemDefault, 16 + 5 * i);
        for (void* p : blocks)
            NERIN_FREE(kMemDefault, p);
        return SmallBlockCache::GetCachedBlockCount();
    }

    struct SmallBlockCacheTest : ::testing::Test
    {
        void SetUp() override { MemoryManager::StaticInitialize(); }
        MemoryManager& mm = GetMemoryManager();

        // Entry 1 ("ALLOC_DEFAULT"): the main thread's heap as the main thread sees it, and the shared
        // other-thread heap (label Thread is served by it directly).
        size_t MainAllocated() { return mm.GetAllocatorAtIndex(1)->GetAllocatedMemorySize(); }
        BaseAllocator* MainHeap() { return static_cast<TLSAllocator*>(mm.GetAllocatorAtIndex(1))->GetCurrentAllocator(); }
        size_t ThreadAllocated() { return mm.GetAllocator(kMemThread)->GetAllocatedMemorySize(); }
        BaseAllocator* ThreadHeap() { return mm.GetAllocator(kMemThread); }

        const char* OwnerName(const void* p)
        {
            BaseAllocator* owner = mm.GetAllocatorContainingPtr(p);
            return owner ? owner->GetName() : "none";
        }
    };

    // Takes every block the calling thread's cache holds for the size's class, so that the next free
    // of that class is the one the class hands out next.
    struct EmptiedClass
    {
        explicit EmptiedClass(size_t size)
        {
            for (uint32_t i = 0; i < 2 * SmallBlockCache::kMaxBlocksPerClass; ++i)
                held.push_back(NERIN_MALLOC(kMemDefault, size));
        }
        ~EmptiedClass()
        {
            for (void* p : held)
                NERIN_FREE(kMemDefault, p);
        }
        std::vector<void*> held;
    };

    int UsedBlocks(BaseAllocator* heap)
    {
        int counts[32] = {};
        heap->GetUsedBlockCount(counts, 32);
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }

    uint32_t ReadU32(const unsigned char* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | ((uint32_t)at[3] << 24); }
}

// A freed block comes back for the next request of its class, whatever size it was made for, and
// carries the header and footer of its new size; other classes do not get it.
TEST_F(SmallBlockCacheTest, FreedBlockIsReusedWithinItsSizeClassOnly)
{
    struct Case
    {
        size_t freedSize;
        size_t requestedSize;
        bool sameBlock;
    };
    const Case cases[] = {
        {40, 40, true}, {40, 33, true}, {40, 48, true}, {33, 48, true}, {16, 1, true}, {1, 16, true},
        {0, 16, true}, {4, 4, true}, {256, 241, true}, {40, 49, false}, {40, 32, false}, {64, 128, false},
    };
    for (const Case& c : cases)
    {
        EmptiedClass freedClass(c.freedSize);
        EmptiedClass requestedClass(c.requestedSize);
        void* p = NERIN_MALLOC(kMemDefault, c.freedSize);
        NERIN_FREE(kMemDefault, p);
        unsigned char* q = static_cast<unsigned char*>(NERIN_MALLOC(kMemDefault, c.requestedSize));
        EXPECT_EQ(q == p, c.sameBlock) << c.freedSize << " -> " << c.requestedSize;

        // Header as the heaps write it: size << 1 with the padding flag, the heap's identifier, the
        // magic 0xDFA with alignment exponent 4; the footer right after the requested bytes.
        BaseAllocator* heap = MainHeap();
        ASSERT_TRUE(heap->Contains(q));
        EXPECT_EQ(ReadU32(q - 8) >> 1, c.requestedSize);
        EXPECT_EQ(q[-4] | (q[-3] << 8), heap->GetAllocatorIdentifier() & 0xFFFF);
        EXPECT_EQ(q[-2], 0xA4);
        EXPECT_EQ(q[-1], 0xDF);
        EXPECT_EQ(ReadU32(q + c.requestedSize), 0xFDFDFDFDu);
        EXPECT_EQ(heap->GetPtrSize(q), c.requestedSize);
        NERIN_FREE(kMemDefault, q);
    }
}

// Every labelled way in takes a freed block of its class back from the cache, on the main thread and on
// a worker: the object operators behind NERIN_NEW as much as NERIN_MALLOC, and NERIN_CALLOC zeroes it.
TEST_F(SmallBlockCacheTest, EveryLabelledAllocationTakesFromTheCache)
{
    struct Way
    {
        const char* name;
        void* (*allocate)(size_t size);
    };
    const Way ways[] = {
        {"NERIN_MALLOC", [](size_t size) { return NERIN_MALLOC(kMemDefault, size); }},
        {"operator new", [](size_t size) { return ::operator new(size, kMemDefault, false, __FILE__, __LINE__); }},
        {"operator new[]", [](size_t size) { return ::operator new[](size, kMemDefault, false, __FILE__, __LINE__); }},
        {"NERIN_CALLOC", [](size_t size) { return NERIN_CALLOC(kMemDefault, 1, size); }},
    };
    auto check = [&ways](const char* where) {
        for (const Way& way : ways)
        {
            EmptiedClass emptied(48);
            unsigned char* p = static_cast<unsigned char*>(NERIN_MALLOC(kMemDefault, 48));
            std::memset(p, 0xAB, 48);
            NERIN_FREE(kMemDefault, p);
            unsigned char* q = static_cast<unsigned char*>(way.allocate(48));
            EXPECT_EQ(q, p) << way.name << " on " << where;
            if (std::strcmp(way.name, "NERIN_CALLOC") == 0)
                for (int i = 0; i < 48; ++i)
                {
                    ASSERT_EQ(q[i], 0) << where << " byte " << i;
                }
            NERIN_FREE(kMemDefault, q);
        }
    };
    check("the main thread");
    RunOnWorker([&] { check("a worker"); });
}

// Blocks of alignment above 16, of more than 256 bytes, or that the label's heap does not hold are not
// cached; they go where they went before.
TEST_F(SmallBlockCacheTest, OnlySmallBlocksOfTheThreadsOwnHeapAreCached)
{
    void* aligned = NERIN_MALLOC_ALIGNED(kMemDefault, 64, 32);
    void* large = NERIN_MALLOC(kMemDefault, 257);
    void* gfx = NERIN_MALLOC(kMemTexture, 64);
    void* system = std::malloc(64);
    // Counted once the blocks are made: the block under Texture may come from the cache.
    const int cachedBefore = SmallBlockCache::GetCachedBlockCount();
    EXPECT_EQ((uintptr_t)aligned % 32, 0u);
    NERIN_FREE(kMemDefault, aligned);
    NERIN_FREE(kMemDefault, large);
    // A block of another allocator freed under the default label finds its owner.
    NERIN_FREE(kMemDefault, gfx);
    // A block that no allocator holds goes to the system.
    NERIN_FREE(kMemDefault, system);
    EXPECT_EQ(SmallBlockCache::GetCachedBlockCount(), cachedBefore);
}

// A cached block is still a block of its heap: found as the heap's, checked by the integrity check, and
// once handed out again it resizes and moves as any block does.
TEST_F(SmallBlockCacheTest, CachedAndReusedBlocksKeepTheirOwner)
{
    EmptiedClass emptied(64);
    char* p = static_cast<char*>(NERIN_MALLOC(kMemDefault, 64));
    NERIN_FREE(kMemDefault, p);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemDefault));

    char* q = static_cast<char*>(NERIN_MALLOC(kMemDefault, 60));
    ASSERT_EQ(q, p);
    EXPECT_TRUE(mm.GetAllocatorAtIndex(1)->Contains(q));
    std::memset(q, 'r', 60);
    char* grown = static_cast<char*>(NERIN_REALLOC(kMemDefault, q, 5000));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(grown[i], 'r');
    EXPECT_EQ(mm.GetAllocatorContainingPtr(grown)->GetPtrSize(grown), 5000u);
    NERIN_FREE(kMemDefault, grown);
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemDefault));
}

// The main-thread heap's figures stay exact through the cache, peak included.
TEST_F(SmallBlockCacheTest, MainThreadFiguresCountHandedOutBlocksOnly)
{
    BaseAllocator* main = MainHeap();
    const size_t before = MainAllocated();
    const size_t peakBefore = main->GetPeakAllocatedMemorySize();
    void* blocks[16];
    size_t total = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        size_t size = 1 + 17 * i;
        blocks[i] = NERIN_MALLOC(kMemDefault, size);
        total += size;
    }
    EXPECT_EQ(MainAllocated(), before + total);
    EXPECT_GE(main->GetPeakAllocatedMemorySize(), peakBefore > before + total ? peakBefore : before + total);
    for (void* p : blocks)
        NERIN_FREE(kMemDefault, p);
    EXPECT_EQ(MainAllocated(), before);
    // Handed out again from the cache: counted again.
    void* again = NERIN_MALLOC(kMemDefault, 100);
    EXPECT_EQ(main->GetAllocatedMemorySize(), before + 100);
    NERIN_FREE(kMemDefault, again);
    EXPECT_EQ(main->GetAllocatedMemorySize(), before);
}

// Each worker counts its own cache's traffic; the shared heap's figures add them up, while the workers
// hold their blocks, once they have freed them, and after they have ended.
TEST_F(SmallBlockCacheTest, SharedHeapFiguresAddEveryThreadsCounts)
{
    const int kThreads = 3;
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    int step = 0;
    Worker workers[kThreads];
    std::function<void()> jobs[kThreads];
    auto arriveAndWait = [&](int next) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived++;
        changed.notify_all();
        changed.wait(lock, [&] { return step >= next; });
    };
    auto waitForAll = [&](int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return arrived == count; });
    };
    auto go = [&](int next) {
        std::lock_guard<std::mutex> lock(mutex);
        step = next;
        changed.notify_all();
    };

    for (int t = 0; t < kThreads; ++t)
    {
        jobs[t] = [&, t] {
            // Churn first so that the cache holds blocks, then keep 10 blocks of 50 + t bytes.
            for (int i = 0; i < 100; ++i)
                NERIN_FREE(kMemDefault, NERIN_MALLOC(kMemDefault, 50 + t));
            void* kept[10];
            for (int i = 0; i < 10; ++i)
                kept[i] = NERIN_MALLOC(kMemDefault, 50 + t);
            arriveAndWait(1);
            for (void* p : kept)
                NERIN_FREE(kMemDefault, p);
            arriveAndWait(2);
        };
    }
    // The jobs are made before the figures are taken: their storage lives until the end.
    const size_t before = ThreadAllocated();
    for (int t = 0; t < kThreads; ++t)
        workers[t].Start(std::move(jobs[t]));

    waitForAll(kThreads);
    const size_t holding = ThreadAllocated();
    const size_t holdingEntry = mm.GetAllocatedMemory(1) - MainAllocated();
    const size_t holdingTotal = mm.GetTotalAllocatedMemory();
    // The forwarder's own peak is 0: this is the shared heap's, read while the blocks are held.
    EXPECT_GE(mm.GetPeakAllocatedMemory(1), holding);
    go(1);
    waitForAll(2 * kThreads);
    const size_t held = 10 * (50 + 51 + 52);
    // The threads' own allocator sets are still there; only the kept blocks are gone.
    EXPECT_EQ(holding - ThreadAllocated(), held);
    EXPECT_EQ(holdingEntry - (mm.GetAllocatedMemory(1) - MainAllocated()), held);
    EXPECT_EQ(holdingTotal - mm.GetTotalAllocatedMemory(), held);
    go(2);
    for (Worker& w : workers)
        w.Join();
    EXPECT_EQ(ThreadAllocated(), before);
}

// A small main-thread block freed on a worker is not cached there: it waits for the main thread, whose
// next allocation frees it, and the worker never hands it out; meanwhile the worker's own blocks still
// go to its cache.
TEST_F(SmallBlockCacheTest, MainThreadBlockFreedOnAWorkerIsQueuedNotCached)
{
    void* p = NERIN_MALLOC(kMemDefault, 64);
    const size_t withBlock = MainAllocated();
    struct Work
    {
        void* block;
        bool reused;
        bool ownBlockCached;
    } work = {p, false, false};
    Thread thread;
    thread.Run([](void* data) -> void* {
        Work* w = static_cast<Work*>(data);
        NERIN_FREE(kMemDefault, w->block);
        void* next = NERIN_MALLOC(kMemDefault, 64);
        w->reused = next == w->block;
        NERIN_FREE(kMemDefault, next);
        // While the main thread's block waits, the worker's own blocks still go to its cache.
        void* own = NERIN_MALLOC(kMemDefault, 48);
        const int cached = SmallBlockCache::GetCachedBlockCount();
        NERIN_FREE(kMemDefault, own);
        w->ownBlockCached = SmallBlockCache::GetCachedBlockCount() == cached + 1;
        return nullptr;
    }, &work);
    thread.WaitForExit(false);
    EXPECT_FALSE(work.reused);
    EXPECT_TRUE(work.ownBlockCached);
    EXPECT_EQ(MainAllocated(), withBlock);
    void* q = NERIN_MALLOC(kMemDefault, 16);
    EXPECT_EQ(MainAllocated(), withBlock - 64 + 16);
    NERIN_FREE(kMemDefault, q);
}

// A worker's small block freed on the main thread goes straight back to the shared heap; one freed on
// another worker joins that worker's cache. The shared heap's figure is exact either way.
TEST_F(SmallBlockCacheTest, WorkerBlocksFreedElsewhereAreCountedWhereTheyGo)
{
    const size_t before = ThreadAllocated();
    void* a = nullptr;
    void* b = nullptr;
    RunOnWorker([&] {
        a = NERIN_MALLOC(kMemDefault, 64);
        b = NERIN_MALLOC(kMemDefault, 64);
    });
    EXPECT_EQ(ThreadAllocated(), before + 128);

    const int cachedBefore = SmallBlockCache::GetCachedBlockCount();
    NERIN_FREE(kMemDefault, a);
    EXPECT_EQ(SmallBlockCache::GetCachedBlockCount(), cachedBefore);
    EXPECT_EQ(ThreadAllocated(), before + 64);

    bool reused = false;
    RunOnWorker([&] {
        NERIN_FREE(kMemDefault, b);
        void* again = NERIN_MALLOC(kMemDefault, 64);
        reused = again == b;
        NERIN_FREE(kMemDefault, again);
    });
    EXPECT_TRUE(reused);
    EXPECT_EQ(ThreadAllocated(), before);
}

// A thread's cached blocks go back to their pools when it ends, for threads started through Thread
// (MemoryManager::ThreadCleanup) and for others alike.
TEST_F(SmallBlockCacheTest, ThreadEndHandsCachedBlocksBack)
{
    const int usedBefore = UsedBlocks(ThreadHeap());
    const size_t reservedBefore = ThreadHeap()->GetReservedSizeTotal();

    int cachedInThread = 0;
    RunOnWorker([&] { cachedInThread = ChurnAndCountCached(); });
    // Refills of the shared heap's classes bring more blocks than were freed.
    EXPECT_GE(cachedInThread, 40);
    EXPECT_EQ(UsedBlocks(ThreadHeap()), usedBefore);
    // Pools that only cached blocks kept alive are gone again.
    EXPECT_EQ(ThreadHeap()->GetReservedSizeTotal(), reservedBefore);

    int cachedInStdThread = 0;
    std::thread plain([&] { cachedInStdThread = ChurnAndCountCached(); });
    plain.join();
    EXPECT_GE(cachedInStdThread, 40);
    // Only the allocator table is left, which a thread not started through Thread keeps.
    EXPECT_EQ(UsedBlocks(ThreadHeap()), usedBefore + 1);
    EXPECT_TRUE(ThreadHeap()->CheckIntegrity());
}

// Several threads allocate, write, check and free small and not-so-small blocks, hand half of them to
// a neighbour to free, and free some main-thread blocks too. Afterwards every figure is back where it
// started and the heaps are sound.
TEST_F(SmallBlockCacheTest, ThreadsAllocatingAndFreeingAcrossEachOtherKeepTheHeapsSound)
{
    const int kThreads = 4;
    const int kRounds = 4000;
    std::vector<void*> mainBlocks;
    for (int i = 0; i < kThreads * 16; ++i)
    {
        mainBlocks.push_back(NERIN_MALLOC(kMemDefault, 24 + i));
        std::memset(mainBlocks.back(), 0x5A, 24 + i);
    }
    // The block's size and a pattern derived from its address, checked before it is freed.
    struct Block
    {
        unsigned char* p;
        size_t size;
    };
    auto fill = [](Block b) {
        for (size_t i = 0; i < b.size; ++i)
            b.p[i] = (unsigned char)(((uintptr_t)b.p >> 4) + i);
    };
    auto intact = [](Block b) {
        for (size_t i = 0; i < b.size; ++i)
            if (b.p[i] != (unsigned char)(((uintptr_t)b.p >> 4) + i))
                return false;
        return true;
    };

    std::mutex inboxMutex;
    std::vector<std::vector<Block>> inbox(kThreads);
    for (std::vector<Block>& box : inbox)
        box.reserve(kRounds);
    std::atomic<int> damaged(0);
    Worker workers[kThreads];
    std::function<void()> jobs[kThreads];

    for (int t = 0; t < kThreads; ++t)
    {
        jobs[t] = [&, t] {
            std::mt19937 random(1234 + t);
            std::vector<Block> live;
            for (int round = 0; round < kRounds; ++round)
            {
                int what = (int)(random() % 8);
                if (what < 4 || live.empty())
                {
                    size_t size = 1 + random() % 300;
                    int align = random() % 16 == 0 ? 64 : 16;
                    Block b = {static_cast<unsigned char*>(NERIN_MALLOC_ALIGNED(kMemDefault, size, align)), size};
                    fill(b);
                    live.push_back(b);
                }
                else
                {
                    size_t index = random() % live.size();
                    Block b = live[index];
                    live[index] = live.back();
                    live.pop_back();
                    if (!intact(b))
                        damaged++;
                    if (what == 7)
                    {
                        std::lock_guard<std::mutex> lock(inboxMutex);
                        inbox[(t + 1) % kThreads].push_back(b);
                    }
                    else
                    {
                        NERIN_FREE(kMemDefault, b.p);
                    }
                }
                if (round % 64 == 0)
                {
                    std::vector<Block> mine;
                    {
                        std::lock_guard<std::mutex> lock(inboxMutex);
                        mine.assign(inbox[t].begin(), inbox[t].end());
                        inbox[t].clear();
                    }
                    for (Block b : mine)
                    {
                        if (!intact(b))
                            damaged++;
                        NERIN_FREE(kMemDefault, b.p);
                    }
                }
                if (round == kRounds / 2)
                    for (int i = 0; i < 16; ++i)
                        NERIN_FREE(kMemDefault, mainBlocks[t * 16 + i]);
            }
            for (Block b : live)
            {
                if (!intact(b))
                    damaged++;
                NERIN_FREE(kMemDefault, b.p);
            }
        };
    }
    // Anything queued is drained first; from here on the main thread makes nothing that lives on.
    NERIN_FREE(kMemDefault, NERIN_MALLOC(kMemDefault, 8));
    const size_t mainBefore = MainAllocated();
    const size_t threadBefore = ThreadAllocated();
    for (int t = 0; t < kThreads; ++t)
        workers[t].Start(std::move(jobs[t]));
    for (Worker& w : workers)
        w.Join();
    for (std::vector<Block>& left : inbox)
    {
        for (Block b : left)
        {
            if (!intact(b))
                damaged++;
            NERIN_FREE(kMemDefault, b.p);
        }
        left.clear();
    }

    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(ThreadAllocated(), threadBefore);
    // The main-thread blocks the workers freed are freed by the next main-thread allocation.
    NERIN_FREE(kMemDefault, NERIN_MALLOC(kMemDefault, 8));
    size_t mainBlockBytes = 0;
    for (int i = 0; i < kThreads * 16; ++i)
        mainBlockBytes += 24 + i;
    EXPECT_EQ(MainAllocated(), mainBefore - mainBlockBytes);
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemDefault));
    EXPECT_TRUE(ThreadHeap()->CheckIntegrity());
}

// The pool map answers for the pieces it was given and for nothing next to them; a third pool in a
// granule that two already share is refused; every release is counted.
TEST(SmallBlockPoolMap, LookupCoversRegisteredPiecesExactly)
{
    // Numbers only: the map never touches the memory. This range holds nothing of the process.
    const uintptr_t base = (uintptr_t)0x3f0000000000ull;
    const uintptr_t granule = SmallBlockPoolMap::kGranuleSize;
    struct Pool
    {
        uintptr_t begin;
        size_t size;
        uint8_t tag;
    };
    // A pool across three granules, and one right after it inside its last granule.
    const Pool pools[] = {
        {base + 0x100, 2 * granule + 0x1000, 7},
        {base + 2 * granule + 0x1000 + 0x100, 0x2000, 8},
    };
    for (const Pool& pool : pools)
        ASSERT_TRUE(SmallBlockPoolMap::Register((const void*)pool.begin, pool.size, pool.tag));
    // Its last granule already holds two pieces: a third pool there cannot be registered.
    EXPECT_FALSE(SmallBlockPoolMap::Register((const void*)(base + 2 * granule + 0x8000), 0x100, 9));

    struct Case
    {
        uintptr_t address;
        uint8_t tag;
    };
    const Case cases[] = {
        {base + 0xFF, 0}, {base + 0x100, 7}, {base + granule, 7}, {base + 2 * granule + 0x10FF, 7},
        {base + 2 * granule + 0x1100, 8}, {base + 2 * granule + 0x30FF, 8}, {base + 2 * granule + 0x3100, 0},
        {base + 2 * granule + 0x8000, 0}, {base + 5 * granule, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmallBlockPoolMap::Lookup((const void*)c.address), c.tag) << std::hex << c.address - base;

    uintptr_t pieceBegin = 0, pieceEnd = 0;
    EXPECT_EQ(SmallBlockPoolMap::Lookup((const void*)(base + granule + 5), &pieceBegin, &pieceEnd), 7);
    EXPECT_EQ(pieceBegin, base + granule);
    EXPECT_EQ(pieceEnd, base + 2 * granule);

    const uint32_t releases = SmallBlockPoolMap::GetReleaseCount();
    for (const Pool& pool : pools)
        SmallBlockPoolMap::Unregister((const void*)pool.begin, pool.size, pool.tag);
    EXPECT_EQ(SmallBlockPoolMap::GetReleaseCount(), releases + 2);
    for (const Case& c : cases)
        EXPECT_EQ(SmallBlockPoolMap::Lookup((const void*)c.address), 0) << std::hex << c.address - base;
}

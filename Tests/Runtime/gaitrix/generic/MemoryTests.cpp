// Allocators of the animation core library: the chained allocator's block chain and fit test, the
// fixed-buffer allocator's end, the heap wrapper, typed construction, and every creator giving back
// what it made when the allocator runs out.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/generic/bitset.h"
#include "Runtime/gaitrix/generic/vector.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using memory::ChainedAllocator;

namespace
{
struct Request
{
    size_t size;
    size_t alignment;
    // Where the block lands: its block's position in the chain and its offset from the block's first
    // usable byte; block -1 means refused.
    int block;
    size_t offset;
};

struct ChainCase
{
    const char* name;
    size_t blockSize;
    std::vector<size_t> reserveFirst;
    std::vector<Request> requests;
    // Usable sizes of the chain afterwards.
    std::vector<uint64_t> blocks;
};

std::vector<const ChainedAllocator::Block*> Chain(const ChainedAllocator& allocator)
{
    std::vector<const ChainedAllocator::Block*> chain;
    for (const ChainedAllocator::Block* b = allocator.GetFirstBlock(); b != nullptr; b = b->next)
        chain.push_back(b);
    return chain;
}
}

TEST(ChainedAllocator, BlocksAndTheFitTest)
{
    const size_t kHuge = SIZE_MAX / 2 + 1;
    const ChainCase cases[] = {
        { "size 0 moves the cursor by the alignment gap only", 64, {}, { { 8, 1, 0, 0 }, { 0, 16, 0, 16 }, { 1, 1, 0, 16 } }, { 64 } },
        { "a request above the block size gets a block of its own size", 64, {}, { { 100, 16, 1, 0 }, { 8, 8, 2, 0 } }, { 64, 100, 64 } },
        { "an exact fill of a reservation spills the last request", 64, { 48 }, { { 16, 16, 0, 0 }, { 16, 16, 0, 16 }, { 16, 16, 1, 0 } }, { 48, 64 } },
        { "reserve 0 changes nothing", 64, { 0 }, { { 4, 4, 0, 0 } }, { 64 } },
        { "an aligned request can be refused by a block that would hold it", 32, {}, { { 4, 4, 0, 0 }, { 16, 16, 1, 0 } }, { 32, 32 } },
        { "a request too large for the heap changes nothing", 64, {}, { { 8, 8, 0, 0 }, { kHuge, 16, -1, 0 }, { 8, 8, 0, 8 } }, { 64 } },
    };
    for (const ChainCase& c : cases)
    {
        ChainedAllocator allocator(c.blockSize);
        for (size_t r : c.reserveFirst)
            allocator.Reserve(r);
        for (const Request& r : c.requests)
        {
            const uint8_t* cursorBefore = allocator.GetCursor();
            const ChainedAllocator::Block* currentBefore = allocator.GetCurrentBlock();
            void* p = allocator.Allocate(r.size, r.alignment);
            if (r.block < 0)
            {
                EXPECT_EQ(nullptr, p) << c.name;
                EXPECT_EQ(cursorBefore, allocator.GetCursor()) << c.name;
                EXPECT_EQ(currentBefore, allocator.GetCurrentBlock()) << c.name;
                continue;
            }
            std::vector<const ChainedAllocator::Block*> chain = Chain(allocator);
            ASSERT_LT(size_t(r.block), chain.size()) << c.name;
            EXPECT_EQ(chain[r.block]->firstUsable + r.offset, p) << c.name << " request of " << r.size;
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % r.alignment) << c.name;
            EXPECT_EQ(static_cast<uint8_t*>(p) + r.size, allocator.GetCursor()) << c.name;
        }
        std::vector<const ChainedAllocator::Block*> chain = Chain(allocator);
        ASSERT_EQ(c.blocks.size(), chain.size()) << c.name;
        for (size_t i = 0; i < chain.size(); ++i)
        {
            EXPECT_EQ(c.blocks[i], chain[i]->usableSize) << c.name << " block " << i;
            // The header's three fields, then the first 16-aligned byte after it.
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(chain[i]) + 32, chain[i]->firstUsable) << c.name;
        }
        EXPECT_EQ(chain.empty() ? nullptr : chain.back(), allocator.GetCurrentBlock()) << c.name;
    }
}

TEST(ChainedAllocator, ReserveAfterTheFirstBlockAndFailedReservations)
{
    ChainedAllocator allocator(64);
    allocator.Allocate(8, 8);
    allocator.Reserve(SIZE_MAX / 2 + 1);
    EXPECT_EQ(1u, Chain(allocator).size());
    allocator.Reserve(100);
    allocator.Reserve(10);
    std::vector<const ChainedAllocator::Block*> chain = Chain(allocator);
    ASSERT_EQ(3u, chain.size());
    EXPECT_EQ(100u, chain[1]->usableSize);
    EXPECT_EQ(64u, chain[2]->usableSize);
    EXPECT_EQ(chain[2]->firstUsable, allocator.GetCursor());
    int dummy = 0;
    allocator.Deallocate(&dummy);
    EXPECT_EQ(chain[2]->firstUsable, allocator.GetCursor());
    int before = 0;
    EXPECT_EQ(&before, allocator.AlignAddress(&before, alignof(int)));
}

TEST(ChainedAllocator, AnAllocatorThatFailedItsFirstBlockStaysEmpty)
{
    ChainedAllocator allocator(SIZE_MAX / 2 + 1);
    EXPECT_EQ(nullptr, allocator.Allocate(4, 4));
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(nullptr, allocator.GetCursor());
    EXPECT_EQ(nullptr, allocator.Construct<math::float4>());
}

TEST(InPlaceAllocator, ServesItsBufferAndRefusesPastTheEnd)
{
    alignas(16) uint8_t buffer[64];
    memory::InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(buffer, allocator.Allocate(10, 1));
    EXPECT_EQ(buffer + 16, allocator.Allocate(16, 16));
    EXPECT_EQ(buffer + 32, allocator.Allocate(32, 16));
    EXPECT_EQ(buffer + 64, allocator.GetCursor());
    EXPECT_EQ(nullptr, allocator.Allocate(1, 1));
    EXPECT_EQ(buffer + 64, allocator.Allocate(0, 16));
    EXPECT_EQ(buffer + 64, allocator.GetCursor());

    memory::InPlaceAllocator small(buffer, 20);
    EXPECT_EQ(nullptr, small.Allocate(SIZE_MAX, 1));
    EXPECT_EQ(buffer, small.Allocate(4, 4));
    EXPECT_EQ(nullptr, small.Allocate(8, 16));
    EXPECT_EQ(buffer + 4, small.GetCursor());
    EXPECT_EQ(buffer + 16, small.Allocate(4, 16));
}

TEST(GaitrixAllocator, PassesRequestsToTheHeapUnderItsLabel)
{
    memory::GaitrixAllocator allocator(kMemAnimation);
    math::xform* x = allocator.Construct<math::xform>();
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(x) % 16);
    EXPECT_EQ(1.0F, x->s.y);
    allocator.Deallocate(x);
    allocator.Deallocate(nullptr);
    EXPECT_EQ(kMemAnimation, allocator.GetLabel());
}

TEST(Allocator, ConstructAnnouncesEveryAllocation)
{
    gaitrixtest::TrackingAllocator allocator;
    EXPECT_EQ(nullptr, allocator.ConstructArray<int>(0));
    EXPECT_EQ(0, allocator.Profiles());
    math::Axes* axes = allocator.ConstructArray<math::Axes>(3);
    ASSERT_NE(nullptr, axes);
    EXPECT_EQ(1, allocator.Profiles());
    EXPECT_EQ("unknow", allocator.m_LastTypeName);
    EXPECT_EQ(3u, axes[2].m_Type);
    EXPECT_EQ(nullptr, allocator.ConstructArray<math::Axes>(SIZE_MAX / 8));
}

namespace
{
// Every creator, on an allocator whose n-th request fails, returns null and gives everything back; with
// enough room it succeeds and its destroyer gives everything back.
struct Creator
{
    const char* name;
    bool (*createAndDestroy)(memory::Allocator& allocator);
};

bool CreateDestroyValueArrays(memory::Allocator& a)
{
    const uint32_t types[] = { 1, 3, 1, 4, 0, 1 };
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 6, a);
    if (constant == nullptr)
        return false;
    ValueArray* values = CreateValueArray(constant, a);
    bool ok = values != nullptr;
    DestroyValueArray(values, a);
    DestroyValueArrayConstant(constant, a);
    return ok;
}

skeleton::Skeleton* MakeSkeleton(memory::Allocator& a) { return skeleton::CreateSkeleton(3, 2, a); }

bool CreateDestroySkeleton(memory::Allocator& a)
{
    skeleton::Skeleton* s = MakeSkeleton(a);
    if (s == nullptr)
        return false;
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(s, a);
    const skeleton::SkeletonMaskElement elements[2] = { { 1, 0.5F }, { 2, 1.0F } };
    skeleton::SkeletonMask* mask = skeleton::CreateSkeletonMask(2, elements, a);
    bool ok = pose != nullptr && mask != nullptr;
    skeleton::DestroySkeletonMask(mask, a);
    skeleton::DestroySkeletonPose(pose, a);
    skeleton::DestroySkeleton(s, a);
    return ok;
}

bool CreateDestroyClip(memory::Allocator& a)
{
    animation::Clip* clip = animation::CreateClipSimple(5, a);
    if (clip == nullptr)
        return false;
    clip->m_StreamedClip.curveCount = 5;
    clip->m_DenseClip.m_CurveCount = 2;
    animation::ClipMemory* memory = animation::CreateClipMemory(clip, a);
    animation::ClipOutput* output = animation::CreateClipOutput(clip, a);
    bool ok = memory != nullptr && output != nullptr;
    animation::DestroyClipOutput(output, a);
    animation::DestroyClipMemory(memory, a);
    animation::DestroyClip(clip, a);
    return ok;
}
}

TEST(Creators, AFailedAllocationGivesBackWhatWasMade)
{
    const Creator creators[] = {
        { "value arrays", &CreateDestroyValueArrays },
        { "skeleton, pose and mask", &CreateDestroySkeleton },
        { "clip, memory and output", &CreateDestroyClip },
    };
    for (const Creator& creator : creators)
    {
        gaitrixtest::TrackingAllocator counting;
        ASSERT_TRUE(creator.createAndDestroy(counting)) << creator.name;
        EXPECT_EQ(0u, counting.LiveCount()) << creator.name;
        for (int budget = 0; budget < counting.Requests(); ++budget)
        {
            gaitrixtest::TrackingAllocator failing(budget);
            EXPECT_FALSE(creator.createAndDestroy(failing)) << creator.name << " failing after " << budget;
            EXPECT_EQ(0u, failing.LiveCount()) << creator.name << " failing after " << budget;
        }
    }
}

TEST(Vector, GrowsByHalfFromItsInitialCapacity)
{
    gaitrix::vector<int> v;
    EXPECT_EQ(16u, v.capacity());
    EXPECT_EQ(nullptr, v.data());
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(v.push_back(i));
    EXPECT_EQ(24u, v.capacity());
    EXPECT_EQ(17u, v.size());
    EXPECT_EQ(16, v[16]);
    EXPECT_EQ(0, v[0]);
}

TEST(Bitset, BitsAtOrAboveTheSizeAreNeverSet)
{
    gaitrix::bitset<59u> bits;
    EXPECT_EQ(2u, gaitrix::bitset<59u>::kWordCount);
    for (uint32_t i = 0; i < 64; ++i)
        bits.set(i);
    EXPECT_TRUE(bits.test(0));
    EXPECT_TRUE(bits.test(58));
    EXPECT_FALSE(bits.test(59));
    EXPECT_FALSE(bits.test(63));
    EXPECT_FALSE(bits.test(1000));
    EXPECT_EQ(0xFFFFFFFFu, bits.word(0));
    // Bit i is bit i mod 32 of word i / 32: word 1 holds bits 32 to 58.
    EXPECT_EQ((1u << 27) - 1, bits.word(1));
    bits.set(33, false);
    EXPECT_FALSE(bits.test(33));
    EXPECT_EQ((1u << 27) - 1 - 2u, bits.word(1));
}

// Reading blobs: readers make what an offset pointer or a blob array is missing from the gaitrix
// allocator in the visitor's user-data slot (streamed in both byte orders, and by name), bound stored
// counts by the bytes left, and refuse the object when there is no allocator or it runs out. Writers
// write a default record for a null link. The stream bytes are written by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
    // Heap blocks counted and released with the allocator; refuses requests past its budget.
    class CountingAllocator final : public gaitrix::memory::Allocator
    {
    public:
        explicit CountingAllocator(int budget = 1000) : m_Budget(budget) {}
        ~CountingAllocator()
        {
            for (void* p : m_Blocks)
                std::free(p);
        }
        void* Allocate(size_t size, size_t alignment) override
        {
            if (int(m_Blocks.size()) >= m_Budget)
                return nullptr;
            void* p = nullptr;
            if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
                return nullptr;
            m_Blocks.push_back(p);
            m_LastAlignment = alignment;
            return p;
        }
        void Deallocate(void*) override {}
        int Count() const { return int(m_Blocks.size()); }
        size_t m_LastAlignment = 0;

    private:
        int m_Budget;
        std::vector<void*> m_Blocks;
    };

    struct Leaf
    {
        static const char* GetTypeString() { return "Leaf"; }
        int32_t a = 5;
        float b = 0.25F;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
        }
    };

    struct Holder
    {
        static const char* GetTypeString() { return "Holder"; }
        uint32_t tag = 0;
        OffsetPtr<Leaf> leaf;
        uint32_t count = 0;
        OffsetPtr<int32_t> values;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(tag, "tag");
            transfer.Transfer(leaf, "leaf");
            // A blob keeps the count as a field; a stream holds it with the array.
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(count, "count");
            OffsetPtrArrayTransfer<int32_t> array(values, count);
            transfer.Transfer(array, "values");
        }
    };

    struct Stream
    {
        bool big;
        std::vector<uint8_t> bytes;
        Stream& U32(uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(v >> (8 * (big ? 3 - i : i))));
            return *this;
        }
        Stream& F32(float f)
        {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            return U32(u);
        }
    };

    // tag, leaf {7, 1.5}, three values.
    std::vector<uint8_t> HolderBytes(bool big)
    {
        Stream s{ big, {} };
        s.U32(0xA1B2C3D4).U32(7).F32(1.5F).U32(3).U32(1).U32(uint32_t(-2)).U32(0x01020304);
        return s.bytes;
    }

    template<bool kSwap>
    bool StreamRead(Holder& holder, const std::vector<uint8_t>& bytes, gaitrix::memory::Allocator* allocator)
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead<kSwap> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        reader.SetUserData(allocator);
        cache.InitRead(cacher, 0, bytes.size());
        holder.Transfer(reader);
        size_t end = cache.End();
        return !cache.IsOutOfBounds() && end == bytes.size();
    }

    void ExpectReadHolder(const Holder& holder)
    {
        EXPECT_EQ(0xA1B2C3D4u, holder.tag);
        ASSERT_FALSE(holder.leaf.IsNull());
        EXPECT_EQ(7, holder.leaf->a);
        EXPECT_EQ(1.5F, holder.leaf->b);
        ASSERT_EQ(3u, holder.count);
        EXPECT_EQ(1, holder.values[0]);
        EXPECT_EQ(-2, holder.values[1]);
        EXPECT_EQ(0x01020304, holder.values[2]);
    }
}

TEST(BlobRead, StreamedReadersMakeLinkedRecordsAndArraysFromTheAllocator)
{
    {
        CountingAllocator allocator;
        Holder holder;
        EXPECT_TRUE(StreamRead<false>(holder, HolderBytes(false), &allocator));
        ExpectReadHolder(holder);
        EXPECT_EQ(2, allocator.Count());
    }
    {
        CountingAllocator allocator;
        Holder holder;
        EXPECT_TRUE(StreamRead<true>(holder, HolderBytes(true), &allocator));
        ExpectReadHolder(holder);
    }
}

TEST(BlobRead, AnExistingLinkIsReadInPlaceAndArraysTakeNewStorage)
{
    CountingAllocator allocator;
    Leaf existing;
    int32_t old[1] = { 9 };
    Holder holder;
    holder.leaf = &existing;
    holder.values = old;
    holder.count = 1;
    EXPECT_TRUE(StreamRead<false>(holder, HolderBytes(false), &allocator));
    EXPECT_EQ(&existing, holder.leaf.Get());
    EXPECT_EQ(7, existing.a);
    EXPECT_NE(old, holder.values.Get());
    EXPECT_EQ(9, old[0]);
    EXPECT_EQ(1, allocator.Count());
}

TEST(BlobRead, SafeReaderMakesWhatTheStoredFieldsNeed)
{
    Holder layout;
    TypeTree stored = BuildTypeTree(layout, "Holder");
    std::vector<uint8_t> bytes = HolderBytes(false);
    CountingAllocator allocator;
    Holder holder;
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), kNoTransferInstructionFlags);
    reader.SetUserData(&allocator);
    cache.InitRead(cacher, 0, bytes.size());
    SerializeDetail::TransferRootSafe(holder, reader, "Holder");
    cache.End();
    EXPECT_FALSE(cache.IsOutOfBounds());
    ExpectReadHolder(holder);
}

TEST(BlobRead, StoredCountsAreBoundedByTheBytesLeft)
{
    Stream s{ false, {} };
    s.U32(1).U32(7).F32(1.5F).U32(0x40000000).U32(1);
    CountingAllocator allocator;
    Holder holder;
    LogCapture log;
    EXPECT_FALSE(StreamRead<false>(holder, s.bytes, &allocator));
    EXPECT_EQ(0u, holder.count);
    EXPECT_TRUE(holder.values.IsNull());
    // Only the leaf was made: the array was refused before asking for storage.
    EXPECT_EQ(1, allocator.Count());
}

TEST(BlobRead, WithoutRoomTheObjectIsRefusedWithAnError)
{
    struct Case
    {
        int budget;
        bool withAllocator;
        bool leafMade;
        const char* what;
    } cases[] = {
        { 0, false, false, "record" },
        { 0, true, false, "record" },
        { 1, true, true, "array" },
    };
    for (const Case& c : cases)
    {
        CountingAllocator allocator(c.budget);
        Holder holder;
        LogCapture log;
        EXPECT_FALSE(StreamRead<false>(holder, HolderBytes(false), c.withAllocator ? &allocator : nullptr)) << c.what;
        EXPECT_EQ(c.leafMade, !holder.leaf.IsNull()) << c.what;
        EXPECT_EQ(0u, holder.count) << c.what;
        EXPECT_TRUE(holder.values.IsNull()) << c.what;
        EXPECT_EQ(1, log.Count(std::string("Could not allocate a blob ") + c.what)) << c.what;
    }
}

TEST(BlobRead, WritersGiveANullLinkADefaultRecordWithoutTouchingTheSource)
{
    Holder holder;
    holder.tag = 3;
    std::vector<uint8_t> written = WriteValue<false>(holder);
    Stream expected{ false, {} };
    expected.U32(3).U32(5).F32(0.25F).U32(0);
    EXPECT_EQ(expected.bytes, written);
    EXPECT_TRUE(holder.leaf.IsNull());

    // The blob writer keeps the null link.
    BlobBuffer buffer;
    BlobWrite writer(buffer, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(holder, "Base");
    int64_t offset = -1;
    std::memcpy(&offset, buffer.data() + 8, 8);
    EXPECT_EQ(0, offset);
}

TEST(BlobRead, BlobBoolArraysReadEveryNonZeroByteAsTrue)
{
    const std::vector<uint8_t> bytes = { 3, 0, 0, 0, 0, 2, 1 };
    CountingAllocator allocator;
    OffsetPtr<bool> flags;
    uint32_t count = 0;
    OffsetPtrArrayTransfer<bool> array(flags, count);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    reader.SetUserData(&allocator);
    cache.InitRead(cacher, 0, bytes.size());
    SerializeTraits<OffsetPtrArrayTransfer<bool>>::Transfer(array, reader);
    EXPECT_EQ(bytes.size(), cache.End());
    ASSERT_EQ(3u, count);
    uint8_t stored[3];
    std::memcpy(stored, flags.Get(), 3);
    EXPECT_EQ(0, stored[0]);
    EXPECT_EQ(1, stored[1]);
    EXPECT_EQ(1, stored[2]);
}

TEST(BlobRead, ArrayResizeAllocatesDefaultsAndClearsOnRequest)
{
    struct Entry
    {
        uint32_t type = 6;
        uint32_t index = 0;
    };
    CountingAllocator allocator;
    OffsetPtr<Entry> data;
    uint32_t count = 0;
    OffsetPtrArrayTransfer<Entry> array(data, count, &allocator);
    array.resize(2);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(6u, data[1].type);
    EXPECT_EQ(alignof(Entry), allocator.m_LastAlignment);
    array.resize(0);
    EXPECT_TRUE(data.IsNull());
    EXPECT_EQ(0u, count);

    OffsetPtrArrayTransfer<Entry> cleared(data, count, &allocator, true);
    cleared.resize(3);
    ASSERT_EQ(3u, count);
    EXPECT_EQ(0u, data[2].type);
    EXPECT_FALSE(cleared.HasAllocationFailed());
}

TEST(BlobRead, CopyBlobIntoAGaitrixAllocator)
{
    Leaf leaf;
    leaf.a = 11;
    int32_t values[2] = { 4, -4 };
    Holder holder;
    holder.tag = 1;
    holder.leaf = &leaf;
    holder.values = values;
    holder.count = 2;
    CountingAllocator allocator;
    size_t size = 0;
    Holder* copy = CopyBlob(holder, allocator, size);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(16u, allocator.m_LastAlignment);
    EXPECT_EQ(11, copy->leaf->a);
    EXPECT_EQ(-4, copy->values[1]);
    EXPECT_NE(static_cast<void*>(&leaf), static_cast<void*>(copy->leaf.Get()));

    CountingAllocator full(0);
    size_t needed = 0;
    EXPECT_EQ(nullptr, CopyBlob(holder, full, needed));
    EXPECT_EQ(size, needed);
}

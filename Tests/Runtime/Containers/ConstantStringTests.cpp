#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/ConstantStringManager.h"

namespace
{
// Counts the blocks it hands out, so a test sees which label a block was freed under.
class CountingAllocator : public BaseAllocator
{
public:
    CountingAllocator() : BaseAllocator("ConstantStringTestAllocator") {}
    void* Allocate(size_t size, int align) override
    {
        void* p = std::aligned_alloc((size_t)align, (size + align - 1) / align * align);
        m_Live.insert(p);
        ++m_Allocations;
        return p;
    }
    void Deallocate(void* p) override
    {
        m_Live.erase(p);
        std::free(p);
    }
    bool Contains(const void* p) override { return m_Live.count(const_cast<void*>(p)) != 0; }

    std::set<void*> m_Live;
    int m_Allocations = 0;
};

CountingAllocator& TestAllocator()
{
    static CountingAllocator* s_Allocator = new CountingAllocator();
    return *s_Allocator;
}

MemLabelId TestLabel()
{
    static MemLabelId s_Label = GetMemoryManager().AddCustomAllocator(&TestAllocator());
    return s_Label;
}
}

TEST(ConstantString, TableEntriesAreSharedWithoutAllocation)
{
    MemLabelId label = TestLabel();
    int before = TestAllocator().m_Allocations;
    ConstantString a("TextMesh", label);
    ConstantString b("", label);
    ConstantString fresh;
    EXPECT_EQ(before, TestAllocator().m_Allocations);
    EXPECT_FALSE(a.IsOwned());
    EXPECT_EQ(GetConstantStringManager().GetString(1), a.c_str());
    EXPECT_EQ(GetConstantStringManager().GetEmptyString(), b.c_str());
    EXPECT_EQ(GetConstantStringManager().GetEmptyString(), fresh.c_str());
    EXPECT_STREQ("", GetConstantStringManager().GetString(0));
    EXPECT_STREQ("TextMesh", GetConstantStringManager().GetString(1));
}

TEST(ConstantString, OwnedBlockIsCountedAndFreedUnderItsLabel)
{
    MemLabelId label = TestLabel();
    ConstantString* first = new ConstantString("Player Ship", label);
    ASSERT_TRUE(first->IsOwned());
    EXPECT_EQ(1u, TestAllocator().m_Live.size());
    // Header: count 1 in the low 16 bits, the label in the high 16.
    EXPECT_EQ(((uint32_t)label.label << 16) | 1u, first->GetOwnedHeader());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first->c_str()) & 1u);

    ConstantString copy(*first);
    ConstantString another;
    another = *first;
    EXPECT_EQ(first->c_str(), copy.c_str());
    EXPECT_EQ(3, ConstantString::AllocatedStringHeader::GetRefCount(first->GetOwnedHeader()));

    delete first;
    another.cleanup();
    EXPECT_EQ(0u, another.GetRawWord());
    EXPECT_EQ(1, ConstantString::AllocatedStringHeader::GetRefCount(copy.GetOwnedHeader()));
    EXPECT_EQ(1u, TestAllocator().m_Live.size()); // survives with one holder
    EXPECT_STREQ("Player Ship", copy.c_str());
    copy.cleanup();
    EXPECT_TRUE(TestAllocator().m_Live.empty()); // freed through the allocator of its label
}

TEST(ConstantString, AssignFromOwnTextAndReuseAfterCleanup)
{
    MemLabelId label = TestLabel();
    ConstantString name("Crate", label);
    name.assign(name.c_str(), label);
    EXPECT_STREQ("Crate", name.c_str());
    EXPECT_EQ(1, ConstantString::AllocatedStringHeader::GetRefCount(name.GetOwnedHeader()));
    EXPECT_EQ(1u, TestAllocator().m_Live.size());

    const ConstantString& itself = name;
    name = itself; // self-assignment keeps the block alive
    EXPECT_STREQ("Crate", name.c_str());

    name.cleanup();
    EXPECT_EQ(0u, name.GetRawWord());
    name.assign("Barrel", label);
    EXPECT_STREQ("Barrel", name.c_str());
    name.create_empty();
    EXPECT_TRUE(TestAllocator().m_Live.empty());
    EXPECT_TRUE(name.empty());
}

TEST(ConstantString, CopiesMayBeReleasedOnOtherThreads)
{
    MemLabelId label = TestLabel();
    ConstantString original("Shared across threads", label);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&original]() {
            for (int i = 0; i < 2000; ++i)
            {
                ConstantString copy(original);
                ConstantString second = copy;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, ConstantString::AllocatedStringHeader::GetRefCount(original.GetOwnedHeader()));
}

TEST(ConstantStringManager, LookupIsExactAndAdditionsAppend)
{
    ConstantStringManager manager;
    EXPECT_EQ(nullptr, manager.GetConstantString("textmesh"));
    EXPECT_EQ(manager.GetString(1), manager.GetConstantString("TextMesh"));
    const char* extra[] = {"Main Camera", "Directional Light"};
    manager.AddConstantStrings(extra, 2);
    EXPECT_EQ(4u, manager.GetCount());
    const char* entry = manager.GetConstantString("Directional Light");
    ASSERT_NE(nullptr, entry);
    EXPECT_NE(extra[1], entry); // a copy
    for (int i = 0; i < 20; ++i)
        manager.AddConstantString("filler");
    EXPECT_EQ(entry, manager.GetString(3)); // entries never move
}

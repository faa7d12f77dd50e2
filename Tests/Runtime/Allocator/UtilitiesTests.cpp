#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    std::string& CallLog()
    {
        static std::string s_Log;
        return s_Log;
    }
    void InitA() { CallLog() += "iA "; }
    void CleanA() { CallLog() += "cA "; }
    void CleanB() { CallLog() += "cB "; }
    void InitC() { CallLog() += "iC "; }

    RegisterRuntimeInitializeAndCleanup s_A(InitA, CleanA);
    RegisterRuntimeInitializeAndCleanup s_B(nullptr, CleanB);
    RegisterRuntimeInitializeAndCleanup s_C(InitC, nullptr);
}

TEST(RegisterRuntimeInitializeAndCleanup, RunsInRegistrationOrderAndCleansUpInReverse)
{
    CallLog().clear();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    // Other files may register pairs of their own; ours keep their relative order.
    const std::string& log = CallLog();
    EXPECT_NE(log.find("iA iC "), std::string::npos) << log;
    EXPECT_NE(log.find("cB cA "), std::string::npos) << log;
    EXPECT_LT(log.find("iC"), log.find("cB"));
}

TEST(UniqueIDGenerator, ReturnedIDsAreReusedMostRecentFirst)
{
    UniqueIDGenerator ids;
    EXPECT_EQ(ids.AllocateID(), 1u);
    EXPECT_EQ(ids.AllocateID(), 2u);
    EXPECT_EQ(ids.AllocateID(), 3u);
    EXPECT_TRUE(ids.RemoveID(2));
    EXPECT_TRUE(ids.RemoveID(1));
    EXPECT_EQ(ids.AllocateID(), 1u);
    EXPECT_EQ(ids.AllocateID(), 2u);
    EXPECT_EQ(ids.AllocateID(), 4u);
}

TEST(UniqueIDGenerator, ReturningAnIDThatIsNotHandedOutIsRefused)
{
    UniqueIDGenerator ids;
    uint32_t a = ids.AllocateID();
    EXPECT_FALSE(ids.RemoveID(0));
    EXPECT_FALSE(ids.RemoveID(99));
    EXPECT_TRUE(ids.RemoveID(a));
    EXPECT_FALSE(ids.RemoveID(a)); // already free
    EXPECT_EQ(ids.AllocateID(), a);
    EXPECT_EQ(ids.AllocateID(), 2u);
}

TEST(DynamicArray, PushBackDoublesTheCapacity)
{
    dynamic_array<int> a;
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
}

TEST(DynamicArray, ResizeInitializedGrowsExactlyOrByDoubling)
{
    dynamic_array<int> a;
    a.resize_initialized(3, 7);
    EXPECT_EQ(a.capacity(), 3u);
    a.resize_initialized(4, 9, true);
    EXPECT_EQ(a.capacity(), 6u);
    a.resize_initialized(20, 1, true);
    EXPECT_EQ(a.capacity(), 20u);
    EXPECT_EQ(a[2], 7);
    EXPECT_EQ(a[3], 9);
    EXPECT_EQ(a[19], 1);
    a.reserve(10);
    EXPECT_EQ(a.capacity(), 20u);
}

TEST(DynamicArray, BorrowedStorageIsCopiedOnGrowthAndNeverFreed)
{
    int external[3] = {1, 2, 3};
    dynamic_array<int> a;
    a.assign_external(external, external + 3);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.capacity(), 3u);
    EXPECT_EQ(a.data(), external);
    a.push_back(4);
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), external);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 4);
    a[0] = 100;
    EXPECT_EQ(external[0], 1);
}

TEST(DynamicArray, InsertEraseAndCopy)
{
    dynamic_array<int> a = {1, 2, 5};
    const int middle[] = {3, 4};
    a.insert(a.begin() + 2, middle, middle + 2);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Inserting a range of the array itself.
    a.insert(a.begin(), a.begin() + 3, a.end());
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{4, 5, 1, 2, 3, 4, 5}));
    a.erase(a.begin(), a.begin() + 2);
    dynamic_array<int> b(kMemTexture);
    b = a;
    EXPECT_EQ(b.capacity(), 5u);
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(b.get_memory_label(), kMemTexture);
}

// An empty array has no storage; copying it or moving zero elements must not hand null to memcpy or
// memmove (the sanitizer build stops on that).
TEST(DynamicArray, EmptyArraysCopyAssignInsertAndEraseWithoutStorage)
{
    dynamic_array<int> empty;
    ASSERT_EQ(empty.begin(), nullptr);
    dynamic_array<int> copy(empty);
    EXPECT_EQ(copy.size(), 0u);
    dynamic_array<int> assigned = {4, 5};
    assigned = empty;
    EXPECT_EQ(assigned.size(), 0u);
    dynamic_array<int> target;
    target.assign(empty.begin(), empty.end());
    target.insert(target.begin(), empty.begin(), empty.end());
    target.erase(target.begin(), target.end());
    EXPECT_EQ(target.size(), 0u);
    target.push_back(3);
    target.insert(target.end(), empty.begin(), empty.end());
    target.erase(target.end(), target.end());
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0], 3);
}

TEST(DynamicArray, StorageComesFromItsLabel)
{
    MemoryManager::StaticInitialize();
    dynamic_array<int> a(kMemTexture);
    a.resize_uninitialized(100);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(a.data());
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_GFX");
}

TEST(NerinStr, LivesUnderLabelString)
{
    MemoryManager::StaticInitialize();
    NerinStr s(200, 'x');
    EXPECT_EQ(s.get_allocator().GetLabel(), kMemString);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(s.data());
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_DEFAULT");
    EXPECT_EQ(NerinStrHash()(NerinStr("abc")), std::hash<std::string_view>()("abc"));
}

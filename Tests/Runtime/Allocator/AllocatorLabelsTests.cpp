#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/AllocatorLabels.h"

TEST(AllocatorLabels, NamesAndNumbersMatchTheLabelTable)
{
    struct Case
    {
        int label;
        const char* name;
    };
    const Case cases[] = {
        {0, "Default"}, {1, "Permanent"}, {2, "NewDelete"}, {3, "MallocFree"}, {4, "Thread"},
        {13, "Texture"}, {17, "GfxThread"}, {25, "Serialization"}, {40, "TempOverflow"}, {50, "String"},
        {52, "DynamicArray"}, {56, "PoolAlloc"}, {59, "TypeTree"}, {69, "FBXImporter"}, {87, "WinRTTLS"},
        {88, "MemLabelSeperator"}, {89, "DefaultTemp"}, {90, "PermanentTemp"}, {134, "MemoryProfilerStringTemp"},
        {176, "WinRTTLSTemp"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MemLabelName[c.label], c.name) << "label " << c.label;
}

TEST(AllocatorLabels, EveryTwinIsItsLabelWithTempAppended)
{
    for (int i = 0; i < kMemLabelSeperatorId; ++i)
        EXPECT_EQ(std::string(MemLabelName[i]) + "Temp", MemLabelName[i + 89]);
}

TEST(AllocatorLabels, GlobalsHoldTheirNumbers)
{
    InitializeMemoryLabels();
    EXPECT_EQ(kMemDefault.label, 0);
    EXPECT_EQ(kMemNewDelete.label, 2);
    EXPECT_EQ(kMemTempOverflow.label, 40);
    EXPECT_EQ(kMemParticlesTemp.label, 12 + 89);
    EXPECT_EQ(kMemWinRTTLSTemp.label, 176);
    EXPECT_TRUE(IsTempLabel(kMemDefaultTemp));
    EXPECT_FALSE(IsTempLabel(kMemWinRTTLS));
}

TEST(AllocatorLabels, NamesBeyondTheTableAreCustom)
{
    EXPECT_STREQ(MemoryManager::GetMemcatName(MemLabelId(kMemLabelCount)), "Custom");
    EXPECT_STREQ(MemoryManager::GetMemcatName(MemLabelId(kMemFirstCustomLabel)), "Custom");
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemTypeTree), "TypeTree");
}

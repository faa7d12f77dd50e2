#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// Empties the context before and after each test.
class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            SetManagerPtrInContext(i, nullptr);
    }
};
}

TEST_F(ManagerContextTest, SlotClassIDsResolveByName)
{
    const int expected[ManagerContext::kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55,
                                                         141, 47, 147, 149, 155, 126, 29, 104, 127, 157, 196};
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(expected[slot], GetManagerContext().m_ManagerClassIDs[slot]) << "slot " << slot;
}

TEST_F(ManagerContextTest, DestroyingAManagerClearsEverySlotHoldingIt)
{
    TagManager* tags = CreateObjectFromCode<TagManager>();
    TagManager* other = CreateObjectFromCode<TagManager>();
    SetManagerPtrInContext(2, tags);
    SetManagerPtrInContext(5, tags);
    SetManagerPtrInContext(7, other);

    DestroySingleObject(tags);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(2));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(5));
    EXPECT_EQ(other, GetManagerPtrFromContext(7));
    DestroySingleObject(other);
    EXPECT_EQ(nullptr, GetGameManagerIfExists(7));
    EXPECT_EQ(nullptr, GetGameManagerIfExists(14));
    EXPECT_EQ(nullptr, GetGameManagerIfExists(22)); // out of range reads as empty
}

TEST_F(ManagerContextTest, ResetFromLoadedReportsMissingAndDuplicateGlobalManagers)
{
    std::string missingAllButTags;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (slot != ManagerContext::kTagManager)
            missingAllButTags += std::string(" Missing ") + GetManagerContextSlotClassName(slot);

    {
        std::string none = ResetManagerContextFromLoaded();
        EXPECT_EQ(0u, none.find(" Missing PlayerSettings Missing InputManager Missing TagManager Missing AudioManager"));
        EXPECT_EQ(std::string::npos, none.find("SceneSettings")); // level slots stay silent
    }

    ObjectScope scope;
    TagManager* tags = scope.Track(CreateObjectFromCode<TagManager>());
    EXPECT_EQ(missingAllButTags, ResetManagerContextFromLoaded());
    EXPECT_EQ(tags, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(tags, GetTagManager());

    scope.Track(CreateObjectFromCode<TagManager>());
    std::string duplicated = ResetManagerContextFromLoaded();
    EXPECT_NE(std::string::npos, duplicated.find(" Missing InputManager Too many instances of TagManager Missing AudioManager"));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetTagManager());
}

TEST_F(ManagerContextTest, ManagersAreNamedAfterTheirClassAndDoNothingByDefault)
{
    ObjectScope scope;
    TagManager* tags = scope.Track(CreateObjectFromCode<TagManager>());
    EXPECT_STREQ("TagManager", tags->GetName());
    EXPECT_TRUE(tags->ShouldIgnoreInGarbageDependencyTracking());
}

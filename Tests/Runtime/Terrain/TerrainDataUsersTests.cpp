// The users of a terrain data: the set by instance ID (null is 0), notification in ascending ID order
// with missing users skipped and kept, receivers that change the set meanwhile, the two prototype
// notifications of AwakeFromLoad, the notification before destruction, and a script-made terrain data.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
std::vector<int> Receivers(int flags)
{
    std::vector<int> ids;
    for (const TerrainChange& change : ReceivedTerrainChanges())
        if (change.flags == flags)
            ids.push_back(change.gameObject);
    return ids;
}

TerrainData* s_Data = nullptr;
Nerin::GameObject* s_ToRemove = nullptr;
Nerin::GameObject* s_ToAdd = nullptr;
}

class TerrainDataUsers : public TerrainTest
{
};

TEST_F(TerrainDataUsers, TheSetKeepsOneEntryPerGameObjectAndNullIsZero)
{
    TerrainData& data = Make<TerrainData>();
    Nerin::GameObject& a = MakeGameObject("A");
    Nerin::GameObject& b = MakeGameObject("B");
    data.AddUser(&a);
    data.AddUser(&a);
    EXPECT_EQ(data.GetUsers().size(), 1U);
    EXPECT_TRUE(data.HasUser(&a));
    EXPECT_FALSE(data.HasUser(&b));
    EXPECT_FALSE(data.HasUser(nullptr));
    data.AddUser(nullptr);
    EXPECT_TRUE(data.HasUser(nullptr));
    data.RemoveUser(&b);
    EXPECT_EQ(data.GetUsers().size(), 2U);
    data.RemoveUser(&a);
    EXPECT_FALSE(data.HasUser(&a));

    // The null entry is skipped.
    data.UpdateUsers(TerrainData::kChangedDetails);
    EXPECT_TRUE(ReceivedTerrainChanges().empty());
}

TEST_F(TerrainDataUsers, UsersAreToldInAscendingInstanceIDOrderRunTimeObjectsFirst)
{
    TerrainData& data = Make<TerrainData>();
    // A loaded game object (positive ID) and three made at run time (negative IDs, counting down).
    Nerin::GameObject& loaded = MakeGameObject("Loaded", {}, 1000001);
    Nerin::GameObject& first = MakeGameObject("First");
    Nerin::GameObject& second = MakeGameObject("Second");
    Nerin::GameObject& third = MakeGameObject("Third");
    for (Nerin::GameObject* go : {&first, &loaded, &third, &second})
        data.AddUser(go);
    data.UpdateUsers(TerrainData::kChangedTreeInstances);
    const std::vector<int> expected = {third.GetInstanceID(), second.GetInstanceID(), first.GetInstanceID(), loaded.GetInstanceID()};
    EXPECT_EQ(Receivers(TerrainData::kChangedTreeInstances), expected);
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
    EXPECT_LT(third.GetInstanceID(), 0);
}

TEST_F(TerrainDataUsers, AMissingUserIsSkippedAndStays)
{
    TerrainData& data = Make<TerrainData>();
    Nerin::GameObject& kept = MakeGameObject("Kept");
    Nerin::GameObject& gone = MakeGameObject("Gone");
    data.AddUser(&kept);
    data.AddUser(&gone);
    const int goneID = gone.GetInstanceID();
    DestroyObjectHighLevel(&gone, false);
    data.UpdateUsers(TerrainData::kChangedHeightmap);
    EXPECT_EQ(Receivers(TerrainData::kChangedHeightmap), std::vector<int>{kept.GetInstanceID()});
    EXPECT_EQ(data.GetUsers().count(goneID), 1U);
}

TEST_F(TerrainDataUsers, ReceiversMayRemoveAndAddUsersWhileTheyAreTold)
{
    TerrainData& data = Make<TerrainData>();
    Nerin::GameObject& a = MakeGameObject("A");
    Nerin::GameObject& b = MakeGameObject("B");
    Nerin::GameObject& c = MakeGameObject("C");
    // Order of notification: c (lowest ID), b, a. The first receiver removes b and adds a new one.
    data.AddUser(&a);
    data.AddUser(&b);
    data.AddUser(&c);
    s_Data = &data;
    s_ToRemove = &b;
    Nerin::GameObject& added = MakeGameObject("Added");
    s_ToAdd = &added;
    g_OnTerrainChange = [](const TerrainChange&) {
        if (s_ToRemove != nullptr)
        {
            s_Data->RemoveUser(s_ToRemove);
            s_Data->AddUser(s_ToAdd);
            s_ToRemove = nullptr;
        }
    };
    data.UpdateUsers(TerrainData::kChangedHeightmap);
    EXPECT_EQ(Receivers(TerrainData::kChangedHeightmap), (std::vector<int>{c.GetInstanceID(), a.GetInstanceID()}));
    EXPECT_TRUE(data.HasUser(&added));
    EXPECT_FALSE(data.HasUser(&b));
}

TEST_F(TerrainDataUsers, AwakeFromLoadTellsThePrototypesAndDestructionComesFirst)
{
    TerrainData& data = Make<TerrainData>();
    Nerin::GameObject& user = MakeGameObject("User");
    data.AddUser(&user);
    data.AwakeFromLoad(kDidLoadFromDisk);
    // The tree database's prototype refresh tells the users once.
    EXPECT_EQ(Receivers(TerrainData::kChangedPrototypes), std::vector<int>{user.GetInstanceID()});
    ReceivedTerrainChanges().clear();

    data.GetHeightmap().SetResolution(100);
    EXPECT_EQ(Receivers(TerrainData::kChangedHeightmap), std::vector<int>{user.GetInstanceID()});
    ReceivedTerrainChanges().clear();
    DestroySingleObject(&data);
    ASSERT_EQ(ReceivedTerrainChanges().size(), 1U);
    EXPECT_EQ(ReceivedTerrainChanges()[0].flags, 256);
}

TEST_F(TerrainDataUsers, ATerrainDataWithoutUsersTellsNobody)
{
    TerrainData& data = Make<TerrainData>();
    MakeGameObject("Bystander");
    data.GetHeightmap().SetResolution(0);
    data.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(ReceivedTerrainChanges().empty());
    EXPECT_EQ(data.GetHeightmap().GetWidth(), 33);
}

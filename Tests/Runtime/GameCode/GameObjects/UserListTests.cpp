// Two-way user links: adding, removing by moving the last link, clearing and messaging.

#include <gtest/gtest.h>

#include "Runtime/GameCode/UserList.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

namespace
{
// The invariant: every link's partner points back at it.
void ExpectConsistent(const UserList& list)
{
    for (int i = 0; i < (int)list.GetSize(); ++i)
    {
        const UserListBase::Entry& e = list.GetEntry(i);
        if (e.indexInOther == -1)
        {
            const UserListNode* node = static_cast<const UserListNode*>(e.other);
            EXPECT_EQ(&list, node->GetList());
            EXPECT_EQ(i, node->GetIndex());
        }
        else
        {
            const UserList* other = static_cast<const UserList*>(e.other);
            EXPECT_EQ(&list, other->GetEntry(e.indexInOther).other);
            EXPECT_EQ(i, other->GetEntry(e.indexInOther).indexInOther);
        }
    }
}

UserListNode* s_SelfUnlinking = nullptr;
}

TEST(UserList, LinkedListsClearEachOther)
{
    UserList a(nullptr), b(nullptr), c(nullptr);
    a.AddUser(b);
    a.AddUser(c);
    b.AddUser(c);
    ExpectConsistent(a);
    ExpectConsistent(b);
    ExpectConsistent(c);
    a.Clear();
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(1u, b.GetSize());
    EXPECT_EQ(1u, c.GetSize());
    ExpectConsistent(b);
    ExpectConsistent(c);
    b.Clear();
    EXPECT_EQ(0u, c.GetSize());
    c.Clear(); // empty: nothing
}

TEST(UserList, UnlinkingANodeMovesTheLastIntoItsPlace)
{
    UserList list(nullptr);
    UserListNode first(nullptr), second(nullptr), third(nullptr);
    list.AddUser(first);
    list.AddUser(second);
    list.AddUser(third);
    first.Clear();
    EXPECT_EQ(2u, list.GetSize());
    EXPECT_EQ(0, third.GetIndex());
    EXPECT_EQ(-1, first.GetIndex());
    EXPECT_FALSE(first.IsConnected());
    ExpectConsistent(list);
    first.Clear(); // unlinked: nothing

    UserList other(nullptr);
    other.AddUser(second); // moves it
    EXPECT_EQ(&other, second.GetList());
    EXPECT_EQ(1u, list.GetSize());
    ExpectConsistent(list);
    ExpectConsistent(other);
}

class UserListMessageTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(UserListMessageTest, MessagesReachEveryOwnerEvenWhenOneUnlinksItself)
{
    GameObject* go = MakeGameObject("g");
    RecordingComponent* one = AddRecording(*go, ClassID(MeshFilter), "one");
    RecordingComponent* two = AddRecording(*go, ClassID(MeshFilter), "two");
    RecordingComponent* three = AddRecording(*go, ClassID(MeshFilter), "three");
    UserList list(nullptr);
    UserListNode n1(one), n2(two), n3(three);
    list.AddUser(n1);
    list.AddUser(n2);
    list.AddUser(n3);
    ClearEventLog();
    list.SendMessage(kLayerChanged);
    EXPECT_EQ((std::vector<std::string>{"three:layer", "two:layer", "one:layer"}), EventLog());

    // A receiver that unlinks its own link while being told: the walk goes on with the others.
    s_SelfUnlinking = &n2;
    two->m_OnMessage = [](RecordingComponent&) { s_SelfUnlinking->Clear(); };
    ClearEventLog();
    list.SendMessage(kLayerChanged);
    EXPECT_EQ((std::vector<std::string>{"three:layer", "two:layer", "one:layer"}), EventLog());
    EXPECT_EQ(2u, list.GetSize());
    ExpectConsistent(list);
    ClearEventLog();
    list.SendMessage(kLayerChanged);
    EXPECT_EQ((std::vector<std::string>{"three:layer", "one:layer"}), EventLog());
}

// Activation: the cached rule, the walks (deepest first on deactivation), re-entry, the active lists.

#include <gtest/gtest.h>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

class ActivationTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(ActivationTest, ChildOfInactiveParentWaitsForTheParent)
{
    GameObject* parent = MakeGameObject("parent", false);
    GameObject* child = MakeGameObject("child", false);
    Parent(*child, *parent);
    AddRecording(*child, ClassID(MeshFilter), "c");
    ClearEventLog();

    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(EventLog().empty());
    EXPECT_FALSE(child->GetActiveGONode().IsInList());

    AddRecording(*parent, ClassID(MeshFilter), "p");
    ClearEventLog();
    parent->Activate();
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(1, CountEvents("c:awake8"));
    EXPECT_EQ(1, CountEvents("p:awake8"));
    EXPECT_TRUE(child->GetActiveGONode().IsInList());
}

TEST_F(ActivationTest, DeactivationRunsDeepestFirstAndUnlinksAll)
{
    GameObject* root = MakeGameObject("root");
    GameObject* a = MakeGameObject("a");
    GameObject* b = MakeGameObject("b");
    GameObject* a1 = MakeGameObject("a1");
    Parent(*a, *root);
    Parent(*b, *root);
    Parent(*a1, *a);
    for (GameObject* go : {root, a, b, a1})
        AddRecording(*go, ClassID(MeshFilter));
    ClearEventLog();

    root->Deactivate(kNormalDeactivate);
    EXPECT_EQ((std::vector<std::string>{"a1:deactivate0", "a:deactivate0", "b:deactivate0", "root:deactivate0"}), EventLog());
    for (GameObject* go : {root, a, b, a1})
    {
        EXPECT_FALSE(go->IsActive());
        EXPECT_FALSE(go->GetActiveGONode().IsInList());
    }
    EXPECT_TRUE(a->IsSelfActive());
}

TEST_F(ActivationTest, ReparentingUnderAnInactiveParentDeactivatesTheSubtree)
{
    GameObject* inactive = MakeGameObject("inactive", false);
    GameObject* child = MakeGameObject("child");
    GameObject* grandchild = MakeGameObject("grandchild");
    Parent(*grandchild, *child);
    AddRecording(*grandchild, ClassID(MeshFilter));
    ClearEventLog();
    Parent(*child, *inactive);
    EXPECT_FALSE(grandchild->IsActive());
    EXPECT_EQ(1, CountEvents("grandchild:deactivate0"));
}

TEST_F(ActivationTest, SetActiveRecursivelySetsEveryOwnFlag)
{
    GameObject* root = MakeGameObject("root", false);
    GameObject* middle = MakeGameObject("middle", false);
    GameObject* leaf = MakeGameObject("leaf", false);
    Parent(*middle, *root);
    Parent(*leaf, *middle);
    root->SetActiveRecursively(true);
    EXPECT_TRUE(middle->IsSelfActive());
    EXPECT_TRUE(leaf->IsActive());
    root->MarkActiveRecursively(false);
    EXPECT_FALSE(leaf->IsSelfActive());
    EXPECT_TRUE(leaf->IsActive()); // marking alone leaves the cache and the lists
}

TEST_F(ActivationTest, PersistentGameObjectIsNeverActive)
{
    GameObject* go = MakeGameObject("asset", false);
    go->SetIsPersistent(true);
    go->Activate();
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    EXPECT_FALSE(go->GetActiveGONode().IsInList());
    EXPECT_TRUE(go->IsActiveIgnoreImplicitPrefab());
    go->SetIsPersistent(false);
}

TEST_F(ActivationTest, ReenteringTheWalkIsRefusedAndTheOuterWalkCompletes)
{
    GameObject* go = MakeGameObject("R");
    RecordingComponent* first = AddRecording(*go, ClassID(MeshFilter), "first");
    AddRecording(*go, ClassID(Rigidbody), "second");
    first->m_OnDeactivate = [](RecordingComponent& self) { self.GetGameObjectPtr()->Activate(); };
    ClearEventLog();
    LogCapture errors;
    go->Deactivate(kNormalDeactivate);
    EXPECT_EQ(1, errors.Count("GameObject is already being activated or deactivated."));
    EXPECT_EQ(1, CountEvents("second:deactivate0"));
    EXPECT_FALSE(go->IsActivating());
    EXPECT_FALSE(go->GetActiveGONode().IsInList());
}

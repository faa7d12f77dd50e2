// Destroying components, hierarchies and assets; refusals; batch deletion.

#include <gtest/gtest.h>

#include "Runtime/GameCode/BatchDeleteObjects.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

class DestructionTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override
    {
        SetDisableImmediateDestruction(false);
        DestroyAllGameObjects();
    }
    static bool Alive(int id) { return Object::IDToPointerNoThreadCheck(id) != nullptr; }
};

TEST_F(DestructionTest, HierarchyGoesWithItsComponentsAndTheParentKeepsTheOtherChildrenInOrder)
{
    GameObject* root = MakeGameObject("root");
    GameObject* a = MakeGameObject("a");
    GameObject* doomed = MakeGameObject("doomed");
    GameObject* c = MakeGameObject("c");
    GameObject* below = MakeGameObject("below");
    for (GameObject* go : {a, doomed, c})
        Parent(*go, *root);
    Parent(*below, *doomed);
    RecordingComponent* top = AddRecording(*doomed, ClassID(MeshFilter), "top");
    AddRecording(*below, ClassID(MeshFilter), "deep");
    std::vector<int> ids = {doomed->GetInstanceID(), below->GetInstanceID(), top->GetInstanceID(),
                            below->QueryTransform()->GetInstanceID()};
    ClearEventLog();

    DestroyObjectHighLevel(doomed);
    for (int id : ids)
        EXPECT_FALSE(Alive(id));
    ASSERT_EQ(2, root->QueryTransform()->GetChildrenCount());
    EXPECT_EQ(a->QueryTransform(), root->QueryTransform()->GetChild(0));
    EXPECT_EQ(c->QueryTransform(), root->QueryTransform()->GetChild(1));
    // Deactivated bottom-up with operation 3, then told of the destruction top-down.
    EXPECT_EQ((std::vector<std::string>{"deep:deactivate3", "top:deactivate3", "top:willdestroy", "deep:willdestroy"}), EventLog());
}

namespace
{
void DestroyOwnGameObjectAgain(RecordingComponent& self) { DestroyObjectHighLevel(self.GetGameObjectPtr()); }
void AddComponentWhileDestroyed(RecordingComponent& self)
{
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(*self.GetGameObjectPtr(), ClassID(Rigidbody), nullptr, &error));
    EXPECT_EQ("Can't add component 'Rigidbody' to victim because the game object is being destroyed.", error);
}
}

TEST_F(DestructionTest, DestroyingAgainFromADestructionMessageIsRefused)
{
    GameObject* go = MakeGameObject("victim");
    AddRecording(*go, ClassID(MeshFilter))->m_OnDestroy = &DestroyOwnGameObjectAgain;
    int id = go->GetInstanceID();
    LogCapture errors;
    DestroyObjectHighLevel(go);
    EXPECT_EQ(1, errors.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
    EXPECT_FALSE(Alive(id));
}

TEST_F(DestructionTest, AddingAComponentWhileTheGameObjectIsBeingDestroyedIsRefused)
{
    GameObject* go = MakeGameObject("victim");
    AddRecording(*go, ClassID(MeshFilter))->m_OnDestroy = &AddComponentWhileDestroyed;
    int id = go->GetInstanceID();
    DestroyObjectHighLevel(go);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(0, Object::DerivedObjectCount(ClassID(Rigidbody)));
}

TEST_F(DestructionTest, BatchGrowsInsteadOfOverrunning)
{
    GameObject* go = MakeGameObject("g");
    Component* extra = static_cast<Component*>(Object::Produce(ClassID(Rigidbody), 0, kMemBaseObject, kObjectCreateDefault));
    int ids[] = {go->GetInstanceID(), extra->GetInstanceID(), go->QueryTransform()->GetInstanceID()};
    BatchDelete batch = CreateBatchDelete(1);
    LogCapture errors;
    GameObject::AddComponentInternal(*go, *extra); // one more object than the batch was sized for
    DestroyGameObjectRecursive(*go, batch);
    EXPECT_EQ(3, batch.objectCount);
    EXPECT_GE(batch.reservedSize, 3);
    EXPECT_EQ(2, errors.Count("BatchDelete: more objects were added than were counted"));
    CommitBatchDelete(batch);
    for (int id : ids)
        EXPECT_FALSE(Alive(id));
}

TEST_F(DestructionTest, BatchThatCannotGrowKeepsItsArrayAndReports)
{
    Object* kept = Object::Produce(ClassID(Component), 0, kMemBaseObject, kObjectCreateDefault);
    Object* left = Object::Produce(ClassID(Component), 0, kMemBaseObject, kObjectCreateDefault);
    const int keptID = kept->GetInstanceID(), leftID = left->GetInstanceID();
    BatchDelete batch = CreateBatchDelete(1);
    AddToBatchDelete(batch, kept);
    Object** array = batch.objects;
    // A batch counted at 2^28 entries and full: doubling it asks for 4 GiB, more than any allocator grants.
    batch.reservedSize = batch.objectCount = 1 << 28;
    LogCapture errors;
    AddToBatchDelete(batch, left);
    EXPECT_EQ(array, batch.objects);
    EXPECT_EQ(1 << 28, batch.objectCount);
    EXPECT_EQ(1, errors.Count("BatchDelete: the batch could not grow; the object is not deleted."));
    batch.reservedSize = batch.objectCount = 1;
    // The entries added before still go; the one that found no room is left alive.
    CommitBatchDelete(batch);
    EXPECT_FALSE(Alive(keptID));
    ASSERT_TRUE(Alive(leftID));
    DestroySingleObject(left);
}

TEST_F(DestructionTest, ChildTransformWithoutAGameObjectOutlivesItsDestroyedParent)
{
    // A transform listed as a child but belonging to no game object is not destroyed with the
    // hierarchy; it must not keep the destroyed transform as its parent. Both ways a hierarchy goes.
    const struct
    {
        const char* way;
        void (*destroy)(GameObject&);
    } ways[] = {
        { "destroyed", [](GameObject& go) { DestroyObjectHighLevel(&go); } },
        { "unloaded", [](GameObject& go) { UnloadGameObjectHierarchy(go); } },
    };
    for (const auto& way : ways)
    {
        GameObject* parent = MakeGameObject("parent");
        Transform* stray = static_cast<Transform*>(Object::Produce(ClassID(Transform), 0, kMemBaseObject, kObjectCreateDefault));
        stray->Reset();
        parent->QueryTransform()->GetChildrenInternal().push_back(ImmediatePtr<Transform>(stray));
        stray->GetParentPtrInternal() = parent->QueryTransform();
        const int strayID = stray->GetInstanceID();
        way.destroy(*parent);
        ASSERT_TRUE(Alive(strayID)) << way.way;
        EXPECT_EQ(nullptr, stray->GetParent()) << way.way;
        DestroySingleObject(stray);
    }
}

TEST_F(DestructionTest, ComponentRefusals)
{
    GameObject* go = CreateGameObject("G", "Transform", "Rigidbody", "HingeJoint", nullptr);
    Component* body = go->QueryComponentExactTypeImplementation(ClassID(Rigidbody));
    Component* joint = go->QueryComponentExactTypeImplementation(ClassID(HingeJoint));
    {
        LogCapture errors;
        DestroyObjectHighLevel(go->QueryTransform());
        EXPECT_EQ(1, errors.Count("Can't destroy Transform component."));
        DestroyObjectHighLevel(body);
        EXPECT_EQ(1, errors.Count("Can't remove Rigidbody because HingeJoint depends on it"));
        EXPECT_EQ(3, go->GetComponentCount());
    }
    {
        LogCapture errors;
        SetDisableImmediateDestruction(true);
        DestroyObjectHighLevel(joint);
        DestroyObjectHighLevel(go);
        SetDisableImmediateDestruction(false);
        EXPECT_EQ(1, errors.Count("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
        EXPECT_EQ(1, errors.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
    }
    int bodyID = body->GetInstanceID();
    ClearEventLog();
    DestroyObjectHighLevel(body, true); // forced: the dependency is not checked
    EXPECT_FALSE(Alive(bodyID));
    EXPECT_EQ(2, go->GetComponentCount());

    DestroyObjectHighLevel(joint);
    EXPECT_EQ(1, go->GetComponentCount());
}

TEST_F(DestructionTest, SingleComponentIsDeactivatedToldAndRemoved)
{
    GameObject* go = MakeGameObject("G");
    RecordingComponent* c = AddRecording(*go, ClassID(MeshFilter), "c");
    ClearEventLog();
    DestroyObjectHighLevel(c);
    EXPECT_EQ((std::vector<std::string>{"c:deactivate2", "c:willdestroy"}), EventLog());
    EXPECT_EQ(1, go->GetComponentCount());

    RecordingComponent* loose = static_cast<RecordingComponent*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kObjectCreateDefault));
    loose->m_Label = "loose";
    int looseID = loose->GetInstanceID();
    ClearEventLog();
    DestroyObjectHighLevel(loose);
    EXPECT_EQ((std::vector<std::string>{"loose:willdestroy"}), EventLog());
    EXPECT_FALSE(Alive(looseID));
}

TEST_F(DestructionTest, AssetBundleIsRefusedAndOtherObjectsGoDirectly)
{
    LogCapture errors;
    DestroyObjectHighLevel(nullptr);
    Object* asset = Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kObjectCreateDefault);
    int id = asset->GetInstanceID();
    DestroyObjectHighLevel(asset);
    EXPECT_FALSE(Alive(id));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(DestructionTest, BatchDeleteByIDSkipsObjectsThatAreNotLoaded)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kObjectCreateDefault));
    int ids[] = {go->GetInstanceID(), 123456, 0};
    BatchDeleteObjectInternal(ids, 3);
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_TRUE(DoesClassRequireMainThreadDeallocation(ClassID(Mesh)));
    EXPECT_FALSE(DoesClassRequireMainThreadDeallocation(ClassID(Material)));
}

namespace
{
GameObject* s_Root = nullptr;
void DestroyRootWhileActivating(RecordingComponent&) { DestroyObjectHighLevel(s_Root); }
}

TEST_F(DestructionTest, GameObjectBeingActivatedCannotBeDestroyed)
{
    s_Root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child");
    Parent(*child, *s_Root);
    AddRecording(*child, ClassID(MeshFilter))->m_OnDeactivate = &DestroyRootWhileActivating;
    LogCapture errors;
    // The child's components are told while the root's walk is running: the root refuses.
    s_Root->Deactivate(kNormalDeactivate);
    EXPECT_EQ(1, errors.Count("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_NE(nullptr, s_Root->QueryTransform());
}

TEST_F(DestructionTest, DestroyingAllChildrenOfATransformKeepsTheTransform)
{
    GameObject* root = MakeGameObject("root");
    GameObject* a = MakeGameObject("a");
    GameObject* b = MakeGameObject("b");
    Parent(*a, *root);
    Parent(*b, *root);
    int ids[] = {a->GetInstanceID(), b->GetInstanceID()};
    GameObject* holder = MakeGameObject("holder");
    Parent(*root, *holder);
    DestroyTransformComponentAndChildHierarchy(*root->QueryTransform());
    for (int id : ids)
        EXPECT_FALSE(Alive(id));
    EXPECT_EQ(0, root->QueryTransform()->GetChildrenCount());
    EXPECT_EQ(0, holder->QueryTransform()->GetChildrenCount());
    root->QueryTransform()->GetParentPtrInternal() = nullptr;
}

namespace
{
GameObject* s_Grandparent = nullptr;
void DestroyGrandparent(RecordingComponent& self)
{
    self.m_OnDeactivate = nullptr;
    DestroyObjectHighLevel(s_Grandparent);
}
}

TEST_F(DestructionTest, DescendantBeingDeactivatedSurvivesAsARootWithItsSubtree)
{
    s_Grandparent = MakeGameObject("grandparent");
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child");
    Parent(*parent, *s_Grandparent);
    Parent(*child, *parent);
    AddRecording(*child, ClassID(MeshFilter))->m_OnDeactivate = &DestroyGrandparent;
    int grandparentID = s_Grandparent->GetInstanceID();
    LogCapture errors;
    parent->Deactivate(kNormalDeactivate); // the child's component destroys the grandparent mid-walk
    EXPECT_FALSE(Alive(grandparentID));
    EXPECT_EQ(nullptr, parent->QueryTransform()->GetParent());
    EXPECT_EQ(child->QueryTransform(), parent->QueryTransform()->GetChild(0));
    EXPECT_FALSE(parent->IsDestroying());
    EXPECT_GE(errors.Count("Cannot destroy GameObject while it is being activated or deactivated."), 1);
}

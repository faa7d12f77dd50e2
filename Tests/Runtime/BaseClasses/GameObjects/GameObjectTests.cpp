// Component lists, queries, names, layers, tags, message delivery and the repair after loading.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(GameObjectTest, EmptyGameObjectAnswersEveryQueryWithNothing)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kObjectCreateDefault));
    go->Reset();
    MessageData data;
    go->SendMessageAny(kLayerChanged, data);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(nullptr, go->QueryComponentImplementation(ClassID(Component)));
    EXPECT_EQ(nullptr, go->QueryComponentExactTypeImplementation(ClassID(Transform)));
    EXPECT_EQ(0, go->CountDerivedComponents(ClassID(Component)));
    EXPECT_EQ(-1, go->GetComponentIndex(nullptr));
    EXPECT_STREQ("", go->GetName());
    EXPECT_FALSE(go->IsActive());
    DestroySingleObject(go);
}

TEST_F(GameObjectTest, QueriesByBaseClassAndByExactClass)
{
    GameObject* go = MakeGameObject("Q");
    RecordingComponent* filter = AddRecording(*go, ClassID(MeshFilter));
    RecordingBehaviour* light = AddBehaviour(*go, ClassID(Light), "light");
    RecordingBehaviour* camera = AddBehaviour(*go, ClassID(Camera), "camera");

    EXPECT_EQ(light, go->QueryComponentImplementation(ClassID(Behaviour)));
    EXPECT_EQ(nullptr, go->QueryComponentExactTypeImplementation(ClassID(Behaviour)));
    EXPECT_EQ(camera, go->QueryComponentExactTypeImplementation(ClassID(Camera)));
    EXPECT_EQ(2, go->CountDerivedComponents(ClassID(Behaviour)));
    EXPECT_EQ(4, go->CountDerivedComponents(ClassID(Component)));
    EXPECT_EQ(1, go->GetComponentIndex(filter));
    EXPECT_EQ(go->QueryTransform(), go->GetComponentPtrAtIndex(0));
    EXPECT_STREQ("Q", filter->GetName());
}

TEST_F(GameObjectTest, RemoveMoveAndSwapKeepPairsConsistent)
{
    GameObject* go = MakeGameObject("M");
    RecordingComponent* a = AddRecording(*go, ClassID(MeshFilter));
    RecordingComponent* b = AddRecording(*go, ClassID(Rigidbody));
    RecordingBehaviour* light = AddBehaviour(*go, ClassID(Light), "light");
    RecordingBehaviour* other = AddBehaviour(*go, ClassID(Camera), "camera");

    go->MoveComponent(1, 3); // a moves behind light
    EXPECT_EQ(b, go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(light, go->GetComponentPtrAtIndex(2));
    EXPECT_EQ(a, go->GetComponentPtrAtIndex(3));
    EXPECT_EQ(ClassID(MeshFilter), go->GetComponentClassIDAtIndex(3));

    // Swapping enabled behaviours re-inserts them at the end of their update list.
    ClearEventLog();
    go->SwapComponents(2, 4);
    EXPECT_EQ(other, go->GetComponentPtrAtIndex(2));
    EXPECT_EQ(ClassID(Camera), go->GetComponentClassIDAtIndex(2));
    EXPECT_EQ((std::vector<std::string>{"camera:remove", "camera:add", "light:remove", "light:add"}), EventLog());

    go->RemoveComponentAtIndex(1);
    EXPECT_EQ(nullptr, b->GetGameObjectPtr());
    EXPECT_EQ(-1, go->GetComponentIndex(b));
    DestroySingleObject(b);

    GameObject::RemoveComponentFromGameObjectInternal(*a);
    EXPECT_EQ(nullptr, a->GetGameObjectPtr());
    EXPECT_STREQ("MeshFilter", a->GetName());
    GameObject::RemoveComponentFromGameObjectInternal(*a); // detached: nothing
    DestroySingleObject(a);
}

TEST_F(GameObjectTest, AttachingAwakensAndAnnouncesTheNewComponentToAll)
{
    GameObject* active = MakeGameObject("on");
    GameObject* inactive = MakeGameObject("off", false);
    AddRecording(*active, ClassID(MeshFilter), "first");
    ClearEventLog();
    AddRecording(*active, ClassID(MeshFilter), "second");
    // Mode 8 on an active game object, then the message reaches the old and the new component.
    EXPECT_EQ((std::vector<std::string>{"second:awake8", "first:added33", "second:added33"}), EventLog());

    ClearEventLog();
    AddRecording(*inactive, ClassID(MeshFilter), "late");
    EXPECT_EQ("late:awake0", EventLog().front());
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject* go = MakeGameObject("H");
    RecordingComponent* c = AddRecording(*go, ClassID(MeshFilter));
    go->SetHideFlags(5);
    EXPECT_EQ(5, c->GetHideFlags());
    EXPECT_EQ(5, go->QueryTransform()->GetHideFlags());
    RecordingComponent* later = AddRecording(*go, ClassID(Rigidbody));
    EXPECT_EQ(5, later->GetHideFlags());
}

TEST_F(GameObjectTest, LayerRange)
{
    GameObject* go = MakeGameObject("L");
    AddRecording(*go, ClassID(MeshFilter), "filter");
    struct Case { int layer; bool accepted; };
    for (Case c : {Case{31, true}, Case{32, false}, Case{-1, false}, Case{0, true}})
    {
        LogCapture errors;
        ClearEventLog();
        uint32_t before = go->GetLayer();
        go->SetLayer(c.layer);
        EXPECT_EQ(c.accepted ? (uint32_t)c.layer : before, go->GetLayer()) << c.layer;
        EXPECT_EQ(c.accepted ? 0 : 1, errors.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(c.accepted ? 1 : 0, CountEvents("filter:layer")) << c.layer;
    }
}

namespace
{
int s_NameHookCalls = 0;
void CountNameHook(GameObject*) { ++s_NameHookCalls; }
}

TEST_F(GameObjectTest, EmptyNameIsIgnoredAndTheSameNameCallsTheHookAgain)
{
    GameObject* go = MakeGameObject("Rock");
    GameObject::RegisterSetGONameCallback(&CountNameHook);
    s_NameHookCalls = 0;
    go->SetName("");
    EXPECT_STREQ("Rock", go->GetName());
    EXPECT_EQ(0, s_NameHookCalls);
    go->SetName("Rock");
    EXPECT_EQ(1, s_NameHookCalls);
    go->QueryTransform()->SetName("Stone");
    EXPECT_STREQ("Stone", go->GetName());
    GameObject::RegisterSetGONameCallback(nullptr);
}

TEST_F(GameObjectTest, TagChangeMovesBetweenActiveListsAndSendsLayerChanged)
{
    Nerin::GameObjectManager& manager = Nerin::GetGameObjectManager();
    GameObject* go = MakeGameObject("T");
    AddRecording(*go, ClassID(MeshFilter), "filter");
    GameObject* idle = MakeGameObject("idle", false);
    EXPECT_TRUE(go->GetActiveGONode().IsInList());
    EXPECT_EQ(manager.m_ActiveNodes.end(), go->GetActiveGONode().GetNext());

    GameObject* tagged = MakeGameObject("other");
    tagged->SetTag(7);
    ClearEventLog();
    go->SetTag(5);
    EXPECT_EQ(1, CountEvents("filter:layer"));
    EXPECT_EQ(go, manager.m_TaggedNodes.end()->GetPrev()->GetData()); // appended at the end
    EXPECT_EQ(go, FindGameObjectWithTag(5));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));

    idle->SetTag(5);
    EXPECT_FALSE(idle->GetActiveGONode().IsInList());
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(5, found);
    EXPECT_EQ(std::vector<GameObject*>{go}, found);
}

TEST_F(GameObjectTest, AfterWillDestroyTheMaskStaysZero)
{
    GameObject* go = MakeGameObject("D");
    AddRecording(*go, ClassID(MeshFilter), "filter");
    Transform* t = go->QueryTransform();
    EXPECT_NE(0, go->GetSupportedMessages()); // the transform answers 8 for a handler of kTransformChanged
    ClearEventLog();
    go->WillDestroyGameObject();
    EXPECT_EQ((std::vector<std::string>{"filter:willdestroy"}), EventLog());
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(0, go->GetSupportedMessages());
    EXPECT_TRUE(go->IsDestroying());
    (void)t;
}

TEST_F(GameObjectTest, WillHandleMessageAsksTheComponents)
{
    GameObject* go = MakeGameObject("W");
    EXPECT_FALSE(go->WillHandleMessage(kLayerChanged));
    AddRecording(*go, ClassID(Rigidbody));
    EXPECT_FALSE(go->WillHandleMessage(kLayerChanged));
    AddRecording(*go, ClassID(MeshFilter));
    EXPECT_TRUE(go->WillHandleMessage(kLayerChanged));
    EXPECT_FALSE(go->WillHandleMessage(kBecameVisible));
}

TEST_F(GameObjectTest, SendMessageDirectUsesTheObjectsOwnClass)
{
    GameObject* go = MakeGameObject("S");
    RecordingComponent* filter = AddRecording(*go, ClassID(MeshFilter), "filter");
    RecordingComponent* body = AddRecording(*go, ClassID(Rigidbody), "body");
    ClearEventLog();
    MessageData data;
    Nerin::SendMessageDirect(*body, kLayerChanged, data);
    EXPECT_TRUE(EventLog().empty());
    Nerin::SendMessageDirect(*filter, kLayerChanged, data);
    EXPECT_EQ((std::vector<std::string>{"filter:layer"}), EventLog());
}

TEST_F(GameObjectTest, CheckConsistencyDropsMissingAndForeignComponentsAndAddsATransform)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kObjectCreateDefault));
    go->Reset();
    go->SetName("Loaded");
    GameObject* other = MakeGameObject("other");
    RecordingComponent* kept = static_cast<RecordingComponent*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kObjectCreateDefault));
    RecordingComponent* orphan = static_cast<RecordingComponent*>(Object::Produce(ClassID(Rigidbody), 0, kMemBaseObject, kObjectCreateDefault));
    RecordingComponent* foreign = AddRecording(*other, ClassID(BoxCollider));

    GameObject::Container& pairs = go->GetComponentContainerInternal();
    pairs.push_back(GameObject::ComponentPair(ClassID(MeshFilter), ImmediatePtr<Component>(kept)));
    GameObject::Container::value_type missing(ClassID(Light), ImmediatePtr<Component>());
    missing.second.SetInstanceID(-999998); // never existed, cannot be loaded
    pairs.push_back(missing);
    pairs.push_back(GameObject::ComponentPair(ClassID(Rigidbody), ImmediatePtr<Component>(orphan)));
    pairs.push_back(GameObject::ComponentPair(ClassID(BoxCollider), ImmediatePtr<Component>(foreign)));
    GameObject::AddComponentInternal(*go, *kept); // back link only, one more pair would be a duplicate
    pairs.pop_back();

    LogCapture errors;
    go->CheckConsistency();
    EXPECT_EQ(1, errors.Count("Component Light could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1, errors.Count("Component (Rigidbody) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1, errors.Count("Failed to load component (BoxCollider)! Removing it!"));
    EXPECT_EQ(1, errors.Count("Transform component could not be found on game object. Adding one!"));
    ASSERT_EQ(3, go->GetComponentCount());
    EXPECT_EQ(kept, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(orphan, go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(go, orphan->GetGameObjectPtr());
    EXPECT_EQ(ClassID(Transform), go->GetComponentClassIDAtIndex(2));
    EXPECT_EQ(13, foreign->GetHideFlags());
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
}

TEST_F(GameObjectTest, CheckConsistencyKeepsOnePairPerComponentAndOneTransform)
{
    GameObject* go = MakeGameObject("Twice");
    Transform* own = go->QueryTransform();
    RecordingComponent* filter = AddRecording(*go, ClassID(MeshFilter));
    Transform* second = static_cast<Transform*>(Object::Produce(ClassID(Transform), 0, kMemBaseObject, kObjectCreateDefault));
    second->Reset();
    GameObject::Container& pairs = go->GetComponentContainerInternal();
    pairs.push_back(GameObject::ComponentPair(ClassID(MeshFilter), ImmediatePtr<Component>(filter)));
    GameObject::AddComponentInternal(*go, *second);

    LogCapture errors;
    go->CheckConsistency();
    EXPECT_EQ(1, errors.Count("Failed to load component (MeshFilter)! Removing it!"));
    EXPECT_EQ(1, errors.Count("Failed to load component (Transform)! Removing it!"));
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(own, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(filter, go->GetComponentPtrAtIndex(1));
    // The second transform no longer names the game object, and its own check does not attach it again.
    EXPECT_EQ(nullptr, second->GetGameObjectPtr());
    GameObject::AddComponentInternal(*go, *second);
    go->GetComponentContainerInternal().pop_back();
    second->CheckConsistency();
    EXPECT_EQ(1, errors.Count("CheckConsistency: GameObject does not reference component Transform and has another. Detaching it."));
    EXPECT_EQ(nullptr, second->GetGameObjectPtr());
    EXPECT_EQ(2, go->GetComponentCount());
    DestroySingleObject(second);
}

TEST_F(GameObjectTest, ComponentCheckConsistencyReattachesToItsGameObject)
{
    GameObject* go = MakeGameObject("C");
    RecordingComponent* c = AddRecording(*go, ClassID(MeshFilter));
    go->GetComponentContainerInternal().pop_back(); // the list forgot it, the component did not
    LogCapture errors;
    c->CheckConsistency();
    EXPECT_EQ(1, errors.Count("CheckConsistency: GameObject does not reference component MeshFilter. Fixing."));
    EXPECT_EQ(1, go->GetComponentIndex(c));
}

TEST_F(GameObjectTest, TheAddedComponentAndTheEarlierOnesHearOfTheAddition)
{
    GameObject* go = MakeGameObject("A");
    AddRecording(*go, ClassID(MeshFilter), "one");
    ClearEventLog();
    RecordingComponent* two = static_cast<RecordingComponent*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kObjectCreateDefault));
    two->m_Label = "two";
    go->AddComponentInternal(two);
    EXPECT_EQ(1, CountEvents("one:added33"));
    EXPECT_EQ(1, CountEvents("two:added33"));
}

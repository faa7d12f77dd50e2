// Creating game objects, the checked addition of components, removal checks and the queries.

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

class GameObjectUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(GameObjectUtilityTest, CreateGameObjectAddsTheNamedComponentsAndLogsRefusals)
{
    LogCapture errors;
    GameObject* go = CreateGameObject("Thing", "Transform", "NerinEngine.MeshFilter", "NoSuchThing", "Transform", nullptr);
    EXPECT_STREQ("Thing", go->GetName());
    EXPECT_TRUE(go->IsActive());
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(ClassID(MeshFilter), go->GetComponentClassIDAtIndex(1));
    EXPECT_EQ(1, errors.Count("Can't add component because class 'NoSuchThing' doesn't exist!"));
    EXPECT_EQ(1, errors.Count("Can't add component 'Transform' to Thing because such a component is already added to the game object!"));

    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", false, 2, nullptr);
    EXPECT_EQ(0, hidden->GetComponentCount());
    EXPECT_FALSE(hidden->IsSelfActive());
    EXPECT_EQ(2, hidden->GetHideFlags());
}

TEST_F(GameObjectUtilityTest, RequiredComponentsComeFirstAndOnlyOnce)
{
    GameObject* go = CreateGameObject("G", nullptr);
    std::string error;
    Component* filter = AddComponent(*go, ClassID(MeshFilter), nullptr, &error);
    ASSERT_NE(nullptr, filter);
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(ClassID(Transform), go->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(filter, go->GetComponentPtrAtIndex(1));
    AddComponent(*go, ClassID(Rigidbody), nullptr, &error);
    EXPECT_EQ(3, go->GetComponentCount());

    // Two joints are allowed, and they need the rigid body that is already there.
    EXPECT_NE(nullptr, AddComponent(*go, ClassID(HingeJoint), nullptr, &error));
    EXPECT_NE(nullptr, AddComponent(*go, ClassID(HingeJoint), nullptr, &error));
    EXPECT_EQ(5, go->GetComponentCount());
}

TEST_F(GameObjectUtilityTest, RefusalTexts)
{
    GameObject* go = CreateGameObject("G", "Transform", nullptr);
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"Transform", "Can't add component 'Transform' to G because such a component is already added to the game object!"},
        {"Material", "Can't add component because 'Material' is not derived from Component."},
        {"Nothing", "Can't add component because class 'Nothing' doesn't exist!"},
        {"Collider", "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
        {"Renderer", "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {"RiduRerereviz", "Can't add script behaviour because the script couldn't be found."},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(*go, c.name, &error)) << c.name;
        EXPECT_EQ(c.text, error);
    }
    EXPECT_EQ(1, go->GetComponentCount());
}

TEST_F(GameObjectUtilityTest, AbstractRequirementListsEveryConcreteCandidate)
{
    GameObject* go = CreateGameObject("G", nullptr);
    std::string error;
    EXPECT_FALSE(CheckForAbstractClass(*go, ClassID(Joint), &error));
    EXPECT_EQ(0u, error.find("Adding component failed. Add required component of type 'HingeJoint' or "));
    EXPECT_NE(std::string::npos, error.find("'SpringJoint'"));
    EXPECT_NE(std::string::npos, error.find("to the game object 'G' first."));
    EXPECT_TRUE(CheckForAbstractClass(*go, ClassID(Transform), nullptr));
}

TEST_F(GameObjectUtilityTest, RemovalChecks)
{
    GameObject* go = CreateGameObject("G", "Transform", "MeshFilter", "Rigidbody", "HingeJoint", nullptr);
    std::string error = "stale";
    EXPECT_FALSE(CanRemoveComponent(*go->QueryTransform(), &error));
    EXPECT_EQ(0u, error.find("Can't destroy Transform component."));
    Component* body = go->QueryComponentExactTypeImplementation(ClassID(Rigidbody));
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", error);
    Component* filter = go->QueryComponentExactTypeImplementation(ClassID(MeshFilter));
    EXPECT_TRUE(CanRemoveComponent(*filter, &error));
    EXPECT_EQ("", error);

    // A second rigid body would leave the joint satisfied.
    go->AddComponentInternal(static_cast<Component*>(Object::Produce(ClassID(Rigidbody), 0, kMemBaseObject, kObjectCreateDefault)));
    EXPECT_TRUE(CanRemoveComponent(*body, nullptr));
}

TEST_F(GameObjectUtilityTest, MainCameraAndObjectText)
{
    GameObject* off = CreateGameObject("Off", "Transform", "Camera", nullptr);
    GameObject* on = CreateGameObject("On", "Transform", "Camera", nullptr);
    off->SetTag(5);
    on->SetTag(5);
    static_cast<Behaviour*>(off->QueryComponentExactTypeImplementation(ClassID(Camera)))->SetEnabled(false);
    EXPECT_EQ(on->QueryComponentExactTypeImplementation(ClassID(Camera)), FindMainCamera());
    EXPECT_EQ("On (NerinEngine.GameObject)", NerinObjectToString(on));
    EXPECT_EQ("On (NerinEngine.Transform)", NerinObjectToString(on->QueryTransform()));
    EXPECT_EQ("null", NerinObjectToString(nullptr));
}

TEST_F(GameObjectUtilityTest, SendMessageToEveryoneReachesActiveGameObjectsByInstanceID)
{
    // Enough objects that the ID map's own order is not the IDs' order.
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
    {
        std::string name = "n" + std::to_string(i);
        GameObject* go = CreateGameObject(name.c_str(), "Transform", "MeshFilter", nullptr);
        if (i % 7 == 3)
            go->Deactivate(kNormalDeactivate);
        else
            expected.push_back(name + ":layer");
    }
    ClearEventLog();
    MessageData data;
    SendMessageToEveryone(kLayerChanged, data);
    // Run-time IDs count down: the latest object has the lowest ID and is reached first.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(expected, EventLog());
}

TEST_F(GameObjectUtilityTest, ResettingHelpers)
{
    GameObject* go = CreateGameObject("Old", nullptr);
    go->SetLayer(4);
    ActivateGameObject(*go, "New");
    EXPECT_STREQ("New", go->GetName());
    EXPECT_EQ(0u, go->GetLayer());
    EXPECT_TRUE(go->IsActive());
}

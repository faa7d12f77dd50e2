#pragma once
// The mesh and wheel collider tests' fixture: game objects made and destroyed per test, components added
// as the editor adds them, the kit's view of a collider's shape, and the scene stepped by hand (the
// world is not stepped by anything else here).

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/TestGameObject.h"

class ColliderSceneTest : public PhysicsTest
{
public:
    void TearDown() override
    {
        for (int id : m_GameObjects)
            if (Object* go = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        PhysicsTest::TearDown();
    }
    physkit::PhysicsKit& Kit() { return *GetDynamicsSDK(); }

    Nerin::GameObject& Node(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F), Nerin::GameObject* parent = nullptr)
    {
        Nerin::GameObject& go = MakeGameObject(
            {.name = name, .position = position, .parent = parent != nullptr ? &parent->GetComponent<Transform>() : nullptr, .worldPoseStays = true});
        m_GameObjects.push_back(go.GetInstanceID());
        return go;
    }
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }
    static Transform& TransformOf(Nerin::Component& component) { return component.GetGameObject().GetComponent<Transform>(); }
    physkit::ShapeDesc Desc(const Collider& collider)
    {
        physkit::ShapeDesc desc;
        EXPECT_TRUE(Kit().GetShapeDesc(collider.GetShape(), desc));
        return desc;
    }
    void Step(float seconds, float step = 0.02F)
    {
        for (float t = 0.0F; t < seconds - 1e-6F; t += step)
            Kit().Simulate(GetDynamicsScene(), step);
    }

    std::vector<int> m_GameObjects;
};

#pragma once
// A physics scene for the physics binding tests: a time manager and a physics manager in their slots
// (the physics module is added to those the bindings' runtime starts), released after the test with every game
// object made through Node.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

inline const bool s_PhysicsBindingsModule = AddBindingsTestModule(&kDynamicsModule);

class PhysicsBindingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_PhysicsBindingsModule);
        m_Time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Manager);
        DestroySingleObject(m_Time);
    }
    // A game object at `position`, destroyed after the test.
    Nerin::GameObject& Node(const char* name, const Vector3f& position)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        go->GetComponent<Transform>().SetPosition(position);
        m_Objects.push_back(go);
        return *go;
    }

    Object* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
    std::vector<Nerin::GameObject*> m_Objects;
};

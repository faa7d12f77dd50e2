#include "Tests/Support/Engine/TestGameObject.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"

Nerin::GameObject& MakeGameObject(const TestGameObjectDesc& desc)
{
    auto* go = static_cast<Nerin::GameObject*>(Object::Produce(ClassID(GameObject), desc.instanceID, kMemBaseObject, kObjectCreateDefault));
    if (!desc.awake)
    {
        auto* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform), 0, kMemBaseObject, kObjectCreateDefault));
        go->Reset();
        transform->Reset();
        go->SetName(desc.name);
        go->SetSelfActiveFlag(desc.active);
        Nerin::GameObject::AddComponentInternal(*go, *transform);
        return *go;
    }
    SetNameAndResetGameObject(*go, desc.name);
    if (desc.active)
        go->Activate();
    std::vector<std::string> components = { "Transform" };
    for (const std::string& component : desc.components)
        if (component != "Transform")
            components.push_back(component);
    for (const std::string& component : components)
    {
        std::string error;
        EXPECT_NE(AddComponent(*go, component.c_str(), &error), nullptr) << desc.name << ": " << component << ": " << error;
    }
    // What the description leaves at its default is not set, so that a plain object sends no more
    // messages than a freshly made one.
    Transform& transform = *go->QueryTransform();
    if (desc.parent != nullptr)
        transform.SetParent(desc.parent, desc.worldPoseStays ? Transform::kWorldPositionStays : Transform::kNoSetParentOption);
    if (desc.parent != nullptr || desc.position != Vector3f(0, 0, 0))
        transform.SetPosition(desc.position);
    if (desc.rotation != Quaternionf::identity)
        transform.SetRotation(desc.rotation);
    if (desc.layer != 0)
        go->SetLayer(desc.layer);
    return *go;
}

#pragma once
// The physics tests' scaffolding: the object model with the player, mesh, renderer and physics modules
// (colliders size themselves from mesh filters' meshes) (the physics
// manager's class hooks make the kit and its scenes), and a time manager and a physics manager in their
// context slots for a test's lifetime.

#include <vector>

#include <gtest/gtest.h>

class PhysicsManager;
class Object;

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Made under the base-object label and destroyed at TearDown, in reverse order.
    template<class T> T& Make()
    {
        T* object = static_cast<T*>(MakeObject(T::GetClassIDStatic()));
        return *object;
    }
    Object* MakeObject(int classID);
    void Forget(Object* object);

    PhysicsManager* manager = nullptr;

private:
    std::vector<int> m_Objects;
};

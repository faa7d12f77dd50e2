#pragma once
// The physics tests' scaffolding: the object model with the player, mesh, renderer and physics modules
// (colliders size themselves from mesh filters' meshes) (the physics
// manager's class hooks make the kit and its scenes), and a time manager and a physics manager in their
// context slots for a test's lifetime.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Vector3.h"

class PhysicsManager;
class Object;

// Every physics message a game object receives, in order: every Transform of this program records the
// trigger, collision, velocity and joint-break messages its game object gets (its class handles nothing else).
struct ReceivedMessage
{
    std::string receiver;    // the game object's name
    std::string message;     // "OnTriggerEnter", "OnCollisionExit", ...
    std::string other;       // the other collider's game object (triggers), or the other side's (collisions)
    bool flipped = false;    // collisions: the record's side flag as it was delivered
    Vector3f relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f velocity = Vector3f(0.0F, 0.0F, 0.0F); // "OnDidVelocityChange"
    float force = 0.0F;                             // "OnJointBreak"
    bool immediateDestructionRefused = false;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F); // "OnControllerColliderHit": the receiver's position then
};
std::vector<ReceivedMessage>& ReceivedMessages();
// "OnControllerColliderHit" is handled (and recorded) by every MeshFilter of this program, so a game
// object handles it exactly when it carries one; the hook, when set, runs after each record.
namespace Nerin { class Component; }
std::function<void(Nerin::Component& receiver)>& ControllerHitHook();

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

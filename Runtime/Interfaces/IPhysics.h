#pragma once
// What other subsystems ask of physics without depending on it: the gravity of the physics settings
// (particle systems move by it), rays against the colliders (lens flares hide behind them, the legacy
// particle collider bounces off them), the velocity of the Rigidbody on a game object itself (audio
// sources take it as their speed) and the managed Collision object of a contact record (the script
// runtime hands it to collision messages). The physics module installs it. While none is installed, and
// for every question an implementation leaves to this base, the answer is the neutral one: zero gravity,
// nothing hit, no body (audio sources then measure their displacement), no Collision object (so no
// collision message reaches a script).
//
// The gravity may be read on any thread while the physics settings do not change (particle jobs read
// it); the other questions are asked on the main thread.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

class Ray;
struct Collision;
struct MonoObject;
namespace Nerin
{
class Component;
class GameObject;
}

// The nearest hit of a ray: world point, unit normal and the collider component hit.
struct PhysicsRaycastHit
{
    Vector3f point;
    Vector3f normal;
    Nerin::Component* collider = nullptr;
};

class IPhysics
{
public:
    virtual ~IPhysics() {}

    // The gravity acceleration of the physics settings, metres per second squared.
    virtual Vector3f GetPhysicsGravity() const { return Vector3f(0.0F, 0.0F, 0.0F); }

    // Whether a ray hits any collider on the layers of the mask within the distance (an infinite distance
    // reaching as far as the largest float).
    virtual bool PhysicsRaycastTest(const Ray& ray, float distance, uint32_t layerMask)
    {
        (void)ray, (void)distance, (void)layerMask;
        return false;
    }
    // The nearest such hit; false, with the hit untouched, for none.
    virtual bool PhysicsRaycast(const Ray& ray, float distance, uint32_t layerMask, PhysicsRaycastHit& hit)
    {
        (void)ray, (void)distance, (void)layerMask, (void)hit;
        return false;
    }

    // True, with the body's velocity, when the game object itself (not an ancestor) has a Rigidbody.
    virtual bool GetRigidbodyVelocity(Nerin::GameObject& gameObject, Vector3f& velocity)
    {
        (void)gameObject, (void)velocity;
        return false;
    }

    // A new managed Collision object for the record each call; null when the script classes are missing.
    virtual MonoObject* ConvertContactToMono(const Collision& collision)
    {
        (void)collision;
        return nullptr;
    }
};

NERIN_SERVICE_ACCESSORS(IPhysics);

#pragma once
// The world collisions of one particle system's particles, double-buffered: the system's update job
// appends to the thread array while scripts read the script array; after the job has been waited for,
// the main thread swaps the two and sends "OnParticleCollision" for the new script array. The thread
// array is written only by its own system's job, and the swap, the messages and the reads run on the
// main thread after that job finished, so no lock is taken.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Nerin
{
class Component;
}

// One collision, in world space (44 bytes).
struct ParticleCollisionEvent
{
    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& intersection, const Vector3f& normal, const Vector3f& velocity, int32_t colliderInstanceID,
                           int32_t rigidBodyOrColliderInstanceID)
        : intersection(intersection), normal(normal), velocity(velocity), colliderInstanceID(colliderInstanceID),
          rigidBodyOrColliderInstanceID(rigidBodyOrColliderInstanceID)
    {
    }

    // The particle's crossing point, 0.00001 in front of the surface.
    Vector3f intersection;
    Vector3f normal;
    // velocity plus animated velocity, before the collision response.
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    // The collider's body, or the collider itself when it has none.
    int32_t rigidBodyOrColliderInstanceID = 0;
};
static_assert(sizeof(ParticleCollisionEvent) == 44, "collision events are 44 bytes");

// The record written into a script's array (40 bytes): the body is not passed on.
struct MonoParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
};
static_assert(sizeof(MonoParticleCollisionEvent) == 40, "script collision events are 40 bytes");

// Ascending body instance ID.
bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b);

class CollisionEvents
{
public:
    typedef dynamic_array<ParticleCollisionEvent, 4> EventArray;

    CollisionEvents() : m_CurrentThreadArray(0) {}

    EventArray& GetCollisionEventThreadArray() { return m_Events[m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventScriptArray() const { return m_Events[(m_CurrentThreadArray + 1) % 2]; }

    // Appends to the thread array (growing by doubling).
    void AddEvent(const ParticleCollisionEvent& event) { GetCollisionEventThreadArray().push_back(event); }
    // Sorts the thread array by body (unstable), after each simulation step.
    void SortCollisionEventThreadArray();
    // The array just filled becomes the script array; the new thread array is emptied and released.
    void SwapCollisionEventArrays();
    // Events in the script array.
    size_t GetCollisionEventCount() const { return GetCollisionEventScriptArray().size(); }
    // Copies the first run of script-array events whose body belongs to the game object (at most
    // capacity of them) and returns how many; 0 for game object 0 and for bodies that no longer exist.
    // Main thread.
    int GetCollisionEvents(int32_t gameObjectInstanceID, MonoParticleCollisionEvent* out, int32_t capacity) const;
    // Sends "OnParticleCollision" for each run of equal bodies of the script array whose body still
    // exists: to the system's game object with the body's game object as argument, then the reverse.
    // Main thread.
    void SendCollisionEvents(Nerin::Component& system) const;
    // Empties both arrays and releases their storage.
    void Clear();

private:
    EventArray m_Events[2];
    int32_t m_CurrentThreadArray;
};

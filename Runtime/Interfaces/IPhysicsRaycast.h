#pragma once
// The questions lens flares and the legacy particle collider ask of physics: does a ray hit any collider
// on the given layers within a distance (an infinite distance meaning the largest float), and where is
// the nearest hit? The physics manager installs it while it exists; while none is installed no collider
// hides or stops anything. Main thread.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

class Ray;
namespace Nerin
{
class Component;
}

// The nearest hit of a ray: world point, unit normal and the collider component hit.
struct PhysicsRaycastHit
{
    Vector3f point;
    Vector3f normal;
    Nerin::Component* collider = nullptr;
};

class IPhysicsRaycast
{
public:
    virtual ~IPhysicsRaycast() {}
    virtual bool PhysicsRaycastTest(const Ray& ray, float distance, uint32_t layerMask) = 0;
    // The nearest hit within the distance; false (hit untouched) for none. An implementation that keeps
    // no hits finds none.
    virtual bool PhysicsRaycast(const Ray&, float, uint32_t, PhysicsRaycastHit&) { return false; }
};

NERIN_SERVICE_ACCESSORS(IPhysicsRaycast);

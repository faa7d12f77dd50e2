#pragma once
// The one question lens flares ask of physics: does a ray hit any collider on the given layers within a
// distance (an infinite distance meaning the largest float)? The physics manager installs it while it
// exists; while none is installed no collider hides anything. Main thread.

#include <cstdint>

#include "Runtime/Utilities/ServiceSlot.h"

class Ray;

class IPhysicsRaycast
{
public:
    virtual ~IPhysicsRaycast() {}
    virtual bool PhysicsRaycastTest(const Ray& ray, float distance, uint32_t layerMask) = 0;
};

NERIN_SERVICE_ACCESSORS(IPhysicsRaycast);

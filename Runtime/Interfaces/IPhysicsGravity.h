#pragma once
// The gravity acceleration of the physics settings, for subsystems that move things by it without
// depending on physics (particle systems). The physics module installs it; while none is installed the
// gravity is zero. Any thread may read it while the physics settings do not change.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

class IPhysicsGravity
{
public:
    virtual ~IPhysicsGravity() {}
    virtual Vector3f GetPhysicsGravity() const = 0;
};

NERIN_SERVICE_ACCESSORS(IPhysicsGravity);

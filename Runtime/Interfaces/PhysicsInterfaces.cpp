#include "Runtime/Interfaces/IPhysicsRaycast.h"

namespace
{
IPhysicsRaycast* s_PhysicsRaycast = nullptr;
}

IPhysicsRaycast* GetIPhysicsRaycast() { return s_PhysicsRaycast; }
void SetIPhysicsRaycast(IPhysicsRaycast* raycast) { s_PhysicsRaycast = raycast; }

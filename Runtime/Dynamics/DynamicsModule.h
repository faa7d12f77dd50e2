#pragma once
// The physics components' module record: the physics manager, rigid bodies, colliders, joints and
// physic materials, and what other subsystems ask of physics (IPhysics).

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kDynamicsModule;

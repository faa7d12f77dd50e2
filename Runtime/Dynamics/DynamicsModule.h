#pragma once
// The physics components' module record: the physics manager, rigid bodies, colliders, joints and
// physic materials, and the contact conversion of collision messages (IPhysicsContacts).

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kDynamicsModule;

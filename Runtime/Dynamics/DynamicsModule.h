#pragma once
// The physics components' module record: the physics manager, rigid bodies and physic materials.

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kDynamicsModule;

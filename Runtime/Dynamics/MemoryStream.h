#pragma once
// The memory stream of cooked meshes lives with the kit, so that meshes can cook below the physics
// components.
#include "Runtime/PhysicsKit/MemoryStream.h"

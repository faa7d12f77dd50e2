#pragma once
// The height fields of terrain collision, made and changed through physics: the terrain keeps its
// field's handle, and the shapes of its colliders name the field. The samples are laid out as the kit
// reads them (physkit::HeightFieldDesc). Without physics (the kit could not start) no field is made and
// every other call does nothing. Main thread.

#include <cstdint>

#include "Runtime/PhysicsKit/PhysicsKit.h"

// Whether the physics kit started.
bool IsPhysicsAvailable();

// A new field of the desc's samples; null without physics or for a desc the kit refuses.
physkit::HeightFieldHandle CreatePhysicsHeightField(const physkit::HeightFieldDesc& desc);
// The field takes the desc's samples (any size); every shape on it changes.
void LoadPhysicsHeightField(physkit::HeightFieldHandle field, const physkit::HeightFieldDesc& desc);
// Replaces countX × countZ samples from (x, z), x then z, `stride` bytes between rows.
void UpdatePhysicsHeightFieldBlock(physkit::HeightFieldHandle field, int x, int z, int countX, int countZ, int stride,
                                   const uint32_t* samples);
// A field released while shapes use it lives on until the last of them goes.
void ReleasePhysicsHeightField(physkit::HeightFieldHandle field);

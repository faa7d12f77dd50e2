#pragma once
// The navigation module's per-frame entry, registered by the module while its manager exists. The player
// loop asks for it once per frame and skips the navigation update while none is registered. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class INavMeshManager
{
public:
    virtual ~INavMeshManager() {}
    // Advances the crowd simulation by one frame.
    virtual void Update() = 0;
};

// Null until the navigation module registers its manager, and again after it clears it.
NERIN_SERVICE_ACCESSORS(INavMeshManager);

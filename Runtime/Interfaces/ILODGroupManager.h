#pragma once
// The two values of the level-of-detail group manager that the quality settings push into it. Null
// while no group manager exists; the quality settings then skip those steps. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class ILODGroupManager
{
public:
    virtual ~ILODGroupManager() {}
    // Multiplier of the distances at which groups switch levels.
    virtual void SetLODBias(float bias) = 0;
    // The most detailed level index that may be chosen.
    virtual void SetMaximumLODLevel(int level) = 0;
};

NERIN_SERVICE_ACCESSORS(ILODGroupManager);

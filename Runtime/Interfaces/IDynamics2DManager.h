#pragma once
// Slot of the 2D physics module's manager. No module of this player registers one, so it stays null.

#include "Runtime/Utilities/ServiceSlot.h"

class IDynamics2DManager
{
public:
    virtual ~IDynamics2DManager() {}
};

NERIN_SERVICE_ACCESSORS(IDynamics2DManager);

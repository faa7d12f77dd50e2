#pragma once
// Slot of the 2D physics module's manager. No module of this player registers one, so it stays null.

class IDynamics2DManager
{
public:
    virtual ~IDynamics2DManager() {}
};

IDynamics2DManager* GetIDynamics2DManager();
void SetIDynamics2DManager(IDynamics2DManager* manager);

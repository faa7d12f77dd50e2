#pragma once
// What the object model asks of the platform's cursor manager. The platform layer installs it; while none
// is installed there is no software cursor and the hotspot is (0, 0).

#include "Runtime/Utilities/ServiceSlot.h"

class ICursors
{
public:
    virtual ~ICursors() {}
    // Instance ID of the texture to draw as the cursor in software, 0 when none is set.
    virtual int GetSoftwareCursorTextureID() = 0;
    virtual void GetCursorHotspot(float& x, float& y) = 0;
};

NERIN_SERVICE_ACCESSORS(ICursors);

#pragma once
// What the quality settings ask of the screen manager to rebuild the display with a new multisample
// count or swap interval: the current and requested sizes, and a request that the player loop applies
// later. While no screen manager is installed nothing is requested. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class IScreenResolutionRequests
{
public:
    virtual ~IScreenResolutionRequests() {}
    // The pending requested size; -1 when none is pending.
    virtual int GetRequestedWidth() const = 0;
    virtual int GetRequestedHeight() const = 0;
    // The current size of the player's screen or window, in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Refresh rate of the display's current mode in Hz; 0 when the system does not tell.
    virtual int GetCurrentRefreshRate() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
};

NERIN_SERVICE_ACCESSORS(IScreenResolutionRequests);

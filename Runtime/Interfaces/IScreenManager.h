#pragma once
// What the engine asks of the player's screen: cursor state, focus and the current resolution, and the
// switches start-up makes. The platform's screen manager installs itself; while none is installed the
// cursor counts as hidden, the player as focused, the screen as 0 x 0 without refresh rate, and every
// request changes nothing. The defaults below are those answers. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class IScreenManager
{
public:
    virtual ~IScreenManager() {}
    virtual bool GetShowCursor() const = 0;
    virtual void SetShowCursor(bool show) {}
    virtual void SetLockCursor(bool lock) {}
    virtual bool GetLockCursor() const { return false; }
    // false also unlocks the cursor at once.
    virtual void SetAllowCursorLock(bool allow) {}
    virtual void SetCursorInsideWindow(bool inside) {}
    virtual bool GetIsFocused() const { return true; }
    // Refresh rate of the display's current mode in Hz; 0 when the system does not tell.
    virtual int GetCurrentRefreshRate() const { return 0; }
    // The drawing area in pixels.
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    // The current display mode's size (the drawing area while windowed).
    virtual void GetCurrentResolutionSize(int& width, int& height) const
    {
        width = GetWidth();
        height = GetHeight();
    }
    // Changes the display now; false when it could not.
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int preferredRefreshRate) { return true; }
    // The screen of a player without a window; false when it cannot be set up.
    virtual bool SwitchToBatchmode() { return true; }
    // Called before every present: readies what the present draws last (the blit of an off-screen frame).
    virtual void SetBlitMaterial() {}
};

NERIN_SERVICE_ACCESSORS(IScreenManager);

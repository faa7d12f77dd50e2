#pragma once
// ScreenManagerLinux binds the screen manager to the display services (DisplayServices.h): it lists a
// display's modes, switches a window into an exclusive full-screen mode, reports the current mode, and
// shows, hides and locks the cursor. It also holds the steps every mode change shares: what goes before
// a change (WillChangeMode) and how the engine is brought up to date after one (DidChangeScreenMode).
// The window itself belongs to ScreenManagerLinuxStandalone.
//
// The desktop resolution is the display's mode when the player started: it is read on first use, which
// comes before any mode change, so a screen manager that never changes modes (batch mode) never asks
// the display anything. Main thread.

#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class DisplayServices;
struct SDL_Window;

class ScreenManagerLinux : public ScreenManager
{
public:
    explicit ScreenManagerLinux(DisplayServices& display);

    // The display the player uses; 0 is the main display.
    int GetDisplayID() const { return m_DisplayID; }
    void SetDisplayID(int display) { m_DisplayID = display; }
    DisplayServices& GetDisplayServices() const { return m_Display; }

    // The display's current mode; zeros when the display does not answer.
    Resolution GetCurrentResolution() const override;
    // The 32-bit modes of the display, merged per size (AddResolutionOrReplace), without those whose
    // aspect ratio the player settings do not allow and, with onlyUpToDesktop, those larger or faster
    // than the desktop mode; the current mode is added when the list is empty or the settings allow it.
    // Sorted by width, then height. A display that gives no mode list prints "Display is invalid" and
    // answers its current mode alone.
    Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) override;
    // Adds the resolution, or, when entries of its size exist, updates their refresh rate: to the new
    // rate when it equals a non-zero preferred rate; with preferred rate 0, when the new rate is higher.
    static void AddResolutionOrReplace(const Resolution& resolution, Resolutions& list, int preferredRefreshRate);
    const Resolution& GetDesktopResolution() const;

    // Exclusive full screen for the window in the display's last 4-byte mode of exactly this size and
    // rate; logs and answers false when there is none or the display does not take it.
    bool SetFullscreenMode(SDL_Window* window, int width, int height, int refreshRate);
    // Tries the closest listed mode, then the next closest, until one is taken (width and height become
    // its size) or the list is empty (false).
    bool SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool onlyUpToDesktop, SDL_Window* window);

    // Before a change: when the device must rebuild shaders for a new context, releases the render
    // textures and deletes every shader's device programs, listing the shaders in `shaders`.
    void WillChangeMode(std::vector<int>& shaders);
    // After a change: makes the context the main one and current, takes the new size and full-screen
    // state, records the screen in the device statistics, rebuilds the listed shaders when needed,
    // re-applies the cursor's visibility, clears the new screen to white and tells the registered
    // listener.
    void DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context, const std::vector<int>& shaders);
    // Gives the display its desktop mode back (no exclusive full screen any more).
    virtual void ReleaseMode();

    bool GetShowCursor() const override { return m_ShowCursor; }
    // Visible when asked to be, when hiding is not allowed, or (windowed) while the pointer is outside
    // the player's content area; the display is told only when that changes.
    void SetShowCursor(bool show) override;
    bool GetLockCursor() const override { return m_LockCursor; }
    // Locking (only while allowed) parks the pointer at the window centre, hides it and switches to
    // relative motion; unlocking gives the pointer back with the visibility it had.
    void SetLockCursor(bool lock) override;
    bool IsCursorVisible() const { return m_CursorVisible; }

    // Where a locked cursor is parked: the window centre in global coordinates.
    void SetWindowCenter(int x, int y)
    {
        m_WindowCenterX = x;
        m_WindowCenterY = y;
    }
    int GetWindowCenterX() const { return m_WindowCenterX; }
    int GetWindowCenterY() const { return m_WindowCenterY; }

protected:
    // The window whose exclusive full screen ReleaseMode ends; null when none.
    virtual SDL_Window* GetFullscreenWindow() const { return nullptr; }

    DisplayServices& m_Display;
    int m_DisplayID = 0;
    bool m_ShowCursor = true;
    bool m_LockCursor = false;
    bool m_CursorVisible = true;
    mutable bool m_HasDesktopResolution = false;
    mutable Resolution m_DesktopResolution;
    int m_WindowCenterX = 0;
    int m_WindowCenterY = 0;
};

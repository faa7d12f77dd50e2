#pragma once
// The engine's view of the player's screen: current and requested resolution, full screen, cursor
// visibility and lock, and the allowed screen orientations. Scripts and settings never change the display
// directly: they record a request, and the player loop applies what is pending once per frame, after
// rendering, through SetRequestedResolution. A resolution request and a full-screen request made in the
// same frame are applied in that order.
//
// This base class only keeps state; the platform's window or full-screen classes derive from it and
// override the operations that touch a display. Main thread only.

#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Interfaces/IScreenResolutionRequests.h"
#include "Runtime/Utilities/dynamic_array.h"

// Values of the current screen orientation.
enum class ScreenOrientation : int
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5
};

// Bits of the set of orientations allowed for automatic rotation.
enum class EnabledOrientation : int
{
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 8
};

class ScreenManager : public IScreenManager, public IScreenResolutionRequests
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        // 0 when the display reports none.
        int refreshRate = 0;

        // Lists are ordered by width, then height; the refresh rate takes no part.
        bool operator<(const Resolution& other) const
        {
            return width != other.width ? width < other.width : height < other.height;
        }
    };
    typedef dynamic_array<Resolution> Resolutions;
    typedef void (*DidSwitchResolutionsFunc)();

    ScreenManager() = default;
    ~ScreenManager() override = default;

    // Applies the pending resolution request, then the pending full-screen request.
    virtual void SetRequestedResolution();
    // Changes the display now; false when it could not (the base has no display).
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int preferredRefreshRate) override;
    virtual Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop);
    // {GetWidth, GetHeight, 0} in the base.
    virtual Resolution GetCurrentResolution() const;
    void GetCurrentResolutionSize(int& width, int& height) const override;
    bool GetShowCursor() const override;
    void SetShowCursor(bool show) override;
    bool GetLockCursor() const override;
    void SetLockCursor(bool lock) override;
    virtual bool GetAllowLayeredRendering() const;
    virtual void SetAllowLayeredRendering(bool allow);
    // Sleep timeout of the display; -1 when the platform has none.
    virtual int GetScreenTimeout() const;
    virtual void SetScreenTimeout(int timeout);
    bool GetIsFocused() const override;
    virtual void SetIsFocused(bool focused);
    virtual bool GetCursorInsideWindow() const;
    // Stores the flag and re-evaluates the cursor's visibility.
    void SetCursorInsideWindow(bool inside) override;
    // Current size of the player's drawing area in pixels.
    int GetWidth() const override;
    int GetHeight() const override;
    // The pending requested size; -1 when none is pending.
    int GetRequestedWidth() const override;
    int GetRequestedHeight() const override;
    // Dots per inch of the screen; 0 when unknown.
    virtual float GetDPI() const;
    bool IsFullScreen() const override;
    virtual int GetScreenOrientation() const;
    virtual void SetScreenOrientation(ScreenOrientation orientation);
    // The orientation scripts asked for; the reported orientation changes only when the platform turns
    // the screen. Unknown (0) until asked.
    void SetRequestedOrientation(ScreenOrientation orientation) { m_RequestedOrientation = int(orientation); }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual void SetupScreenManagerEditor(int width, int height);
    // The screen of batch mode: 640 x 480, windowed, without touching a display; the device's statistics
    // take that size. Always true.
    bool SwitchToBatchmode() override;

    // Records a resolution request; applied by the next SetRequestedResolution.
    void RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate) override;
    // Records a full-screen (true) or windowed (false) request.
    void RequestSetFullscreen(bool fullscreen);
    bool HasFullscreenRequested() const;
    // Switches full screen on or off now, keeping the current size.
    void SetIsFullScreenImmediate(bool fullscreen);
    // false also shows the cursor at once.
    void SetAllowCursorHide(bool allow);
    // false also unlocks the cursor at once.
    void SetAllowCursorLock(bool allow) override;
    void SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled);
    // Index of the first entry with the smallest |dw| + |dh|; -1 for an empty list.
    int FindClosestResolution(const Resolutions& resolutions, int width, int height) const;
    // Called after every successful mode change.
    void RegisterDidSwitchResolutions(DidSwitchResolutionsFunc func) { m_DidSwitchResolutions = func; }

    // Refresh rate of GetCurrentResolution.
    int GetCurrentRefreshRate() const override { return GetCurrentResolution().refreshRate; }

    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    int GetRequestedFullscreenState() const { return m_RequestedFullscreenState; }
    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

protected:
    // Whether full screen may be entered at all (the graphics driver may forbid it).
    static bool IsFullscreenAllowed();

    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    // -1 none, 0 windowed, 1 full screen.
    int m_RequestedFullscreenState = -1;
    int m_RequestedRefreshRate = -1;
    DidSwitchResolutionsFunc m_DidSwitchResolutions = nullptr;
    bool m_RequestedFullscreen = false;
    bool m_AllowCursorHide = true;
    bool m_AllowCursorLock = true;
    bool m_CursorInWindow = false;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_EnabledOrientations = 0;
    int m_ScreenOrientation = int(ScreenOrientation::Portrait);
    int m_RequestedOrientation = int(ScreenOrientation::Unknown);
};

// Creates the process-wide screen manager (the stand-alone one of ScreenManagerLinuxStandalone.h) and
// installs it for the object model, the settings and the present.
void InitScreenManager();
// Destroys it and clears every pointer to it.
void ReleaseScreenManager();
// The screen manager; it must exist.
ScreenManager& GetScreenManager();
// Null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManagerPtr();

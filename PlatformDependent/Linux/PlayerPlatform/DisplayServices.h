#pragma once
// What the screen manager asks of the window system about displays and the pointer: the modes of a
// display, its current mode and bounds, switching a window into exclusive full screen in one mode and
// back, and the cursor's visibility, position and relative (locked) mode. Displays are numbered as SDL
// numbers them, 0 being the main one; coordinates are global, origin at the top left of display 0.
//
// The player uses SDL's video subsystem (GetSDLDisplayServices); tests hand in a table of their own.
// The SDL services answer "no display" (false, nothing written) while SDL's video subsystem is not
// running, so a screen manager in batch mode or in a test never starts it. Main thread.

#include <string>
#include <vector>

struct SDL_Window;

struct DisplayMode
{
    int width = 0;
    int height = 0;
    // Hz; 0 when the display does not tell.
    int refreshRate = 0;
    // Bytes a pixel takes in the mode's format; the player uses 4-byte (32-bit) modes only.
    int bytesPerPixel = 0;
};

struct DisplayRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class DisplayServices
{
public:
    virtual ~DisplayServices() {}

    // Every mode the display offers, in the system's order; false when the display gives no list.
    virtual bool GetModes(int display, std::vector<DisplayMode>& modes) const = 0;
    virtual bool GetCurrentMode(int display, DisplayMode& mode) const = 0;
    virtual bool GetBounds(int display, DisplayRect& bounds) const = 0;
    // Gives the (shown) window exclusive full screen on its display in the mode; false, with the
    // system's reason in `error`, when the display does not take it.
    virtual bool SetFullscreenMode(SDL_Window* window, const DisplayMode& mode, std::string& error) = 0;
    // Takes the window out of exclusive full screen, which gives the display its desktop mode back.
    virtual void LeaveFullscreenMode(SDL_Window* window) = 0;
    // Whether a window manager serves the window's display. Without one a request for desktop full
    // screen goes unanswered (SDL waits 100 ms for the answer each time the window is shown or hidden),
    // and a window covers the display by being given its rectangle. True when it cannot be told.
    virtual bool HasWindowManager(SDL_Window* window) const = 0;

    virtual void ShowCursor(bool visible) = 0;
    virtual void WarpCursor(int x, int y) = 0;
    // Relative mode: the pointer stays where it is, hidden, and only its motion is reported.
    virtual void SetRelativeMouseMode(bool relative) = 0;
};

// The process's SDL display services.
DisplayServices& GetSDLDisplayServices();

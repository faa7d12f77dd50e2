#include <SDL2/SDL.h>

#include <dlfcn.h>

#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"

// Last: the X headers define names (None, Bool, Status) that other headers use otherwise.
#include <SDL2/SDL_syswm.h>

namespace
{
    // A window manager that follows the window-manager hints names its check window on the root
    // window (_NET_SUPPORTING_WM_CHECK); that is the manager SDL's full-screen request is for. The X
    // library is the one SDL's X11 driver has loaded, looked up without loading it again.
    bool X11DisplayHasWindowManager(Display* display)
    {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (x11 == nullptr)
            return true;
        typedef Atom (*InternAtomFunction)(Display*, const char*, Bool);
        typedef Window (*DefaultRootWindowFunction)(Display*);
        typedef int (*GetWindowPropertyFunction)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                                 unsigned long*, unsigned char**);
        typedef int (*FreeFunction)(void*);
        const auto internAtom = reinterpret_cast<InternAtomFunction>(dlsym(x11, "XInternAtom"));
        const auto defaultRootWindow = reinterpret_cast<DefaultRootWindowFunction>(dlsym(x11, "XDefaultRootWindow"));
        const auto getWindowProperty = reinterpret_cast<GetWindowPropertyFunction>(dlsym(x11, "XGetWindowProperty"));
        const auto freeData = reinterpret_cast<FreeFunction>(dlsym(x11, "XFree"));
        bool found = true;
        if (internAtom != nullptr && defaultRootWindow != nullptr && getWindowProperty != nullptr && freeData != nullptr)
        {
            // Only if it exists: an atom nobody ever made means no manager ever ran on this server.
            const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            found = check != None &&
                    getWindowProperty(display, defaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                      &remaining, &data) == Success &&
                    type == XA_WINDOW && count == 1;
            if (data != nullptr)
                freeData(data);
        }
        dlclose(x11);
        return found;
    }

    bool IsVideoRunning()
    {
        return SDL_WasInit(SDL_INIT_VIDEO) != 0;
    }

    bool IsDisplay(int display)
    {
        return IsVideoRunning() && display >= 0 && display < SDL_GetNumVideoDisplays();
    }

    DisplayMode FromSDL(const SDL_DisplayMode& mode)
    {
        DisplayMode result;
        result.width = mode.w;
        result.height = mode.h;
        result.refreshRate = mode.refresh_rate;
        result.bytesPerPixel = mode.format != SDL_PIXELFORMAT_UNKNOWN ? int(SDL_BYTESPERPIXEL(mode.format)) : 0;
        return result;
    }

    class SDLDisplayServices : public DisplayServices
    {
    public:
        bool GetModes(int display, std::vector<DisplayMode>& modes) const override
        {
            if (!IsDisplay(display))
                return false;
            const int count = SDL_GetNumDisplayModes(display);
            if (count < 0)
                return false;
            modes.clear();
            for (int i = 0; i < count; ++i)
            {
                SDL_DisplayMode mode;
                if (SDL_GetDisplayMode(display, i, &mode) == 0)
                    modes.push_back(FromSDL(mode));
            }
            return true;
        }

        bool GetCurrentMode(int display, DisplayMode& mode) const override
        {
            SDL_DisplayMode current;
            if (!IsDisplay(display) || SDL_GetCurrentDisplayMode(display, &current) != 0)
                return false;
            mode = FromSDL(current);
            return true;
        }

        bool GetBounds(int display, DisplayRect& bounds) const override
        {
            SDL_Rect rect;
            if (!IsDisplay(display) || SDL_GetDisplayBounds(display, &rect) != 0)
                return false;
            bounds.x = rect.x;
            bounds.y = rect.y;
            bounds.width = rect.w;
            bounds.height = rect.h;
            return true;
        }

        bool SetFullscreenMode(SDL_Window* window, const DisplayMode& mode, std::string& error) override
        {
            if (window == nullptr || !IsVideoRunning())
            {
                error = "there is no window";
                return false;
            }
            const int display = SDL_GetWindowDisplayIndex(window);
            SDL_DisplayMode wanted;
            SDL_zero(wanted);
            wanted.w = mode.width;
            wanted.h = mode.height;
            wanted.refresh_rate = mode.refreshRate;
            // The format of the display's own mode of that size and rate.
            const int count = SDL_GetNumDisplayModes(display);
            for (int i = 0; i < count; ++i)
            {
                SDL_DisplayMode candidate;
                if (SDL_GetDisplayMode(display, i, &candidate) == 0 && candidate.w == mode.width && candidate.h == mode.height &&
                    candidate.refresh_rate == mode.refreshRate && int(SDL_BYTESPERPIXEL(candidate.format)) == mode.bytesPerPixel)
                    wanted.format = candidate.format;
            }
            if (SDL_SetWindowDisplayMode(window, &wanted) != 0)
            {
                error = SDL_GetError();
                return false;
            }
            SDL_ShowWindow(window);
            if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            {
                error = SDL_GetError();
                return false;
            }
            SDL_DisplayMode current;
            if (SDL_GetCurrentDisplayMode(display, &current) != 0 || current.w != mode.width || current.h != mode.height)
            {
                error = "the display kept another mode";
                SDL_SetWindowFullscreen(window, 0);
                return false;
            }
            return true;
        }

        void LeaveFullscreenMode(SDL_Window* window) override
        {
            if (window != nullptr && IsVideoRunning() && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
                SDL_SetWindowFullscreen(window, 0);
        }

        bool HasWindowManager(SDL_Window* window) const override
        {
            SDL_SysWMinfo system;
            SDL_VERSION(&system.version);
            if (window == nullptr || !IsVideoRunning() || !SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11)
                return true;
            return X11DisplayHasWindowManager(system.info.x11.display);
        }

        void ShowCursor(bool visible) override
        {
            if (IsVideoRunning())
                SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        }

        void WarpCursor(int x, int y) override
        {
            if (IsVideoRunning())
                SDL_WarpMouseGlobal(x, y);
        }

        void SetRelativeMouseMode(bool relative) override
        {
            if (IsVideoRunning())
                SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        }
    };
}

DisplayServices& GetSDLDisplayServices()
{
    static SDLDisplayServices s_Services;
    return s_Services;
}

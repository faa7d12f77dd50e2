#pragma once
// The screen manager of the stand-alone player: it owns the player window, applies every resolution
// change by building a new OpenGL context, and has two kinds of full screen, chosen by the player
// settings' macFullscreenMode: 0 switches the display into an exclusive mode of the requested size,
// 1 and 2 make the window cover the display at its desktop mode. When such a desktop-sized window shows
// a resolution other than the display's, the engine renders into an off-screen framebuffer of the
// requested size and every present stretches it over the window (PreBlit, with the pass SetBlitMaterial
// binds).
//
// Each context comes with its own window from the context layer's SDL back end (a window's pixel format
// is fixed when it is made), hidden until CreateAndShowWindow titles, places and shows it; the previous
// context goes, window and all, once the new one is up. A context that cannot be made changes nothing:
// the window, its context and the display mode stay. Every change records the new size and mode in the
// player preferences. Main thread.

#include "PlatformDependent/Linux/GLContext/DownscaledFramebufferGL.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinux.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Math/Vector2.h"

// "-popupwindow": player windows have no title bar and buttons.
extern bool g_PopUpWindow;

class ScreenManagerLinuxStandalone : public ScreenManagerLinux, public IPresentBlitGL
{
public:
    explicit ScreenManagerLinuxStandalone(DisplayServices& display);
    ~ScreenManagerLinuxStandalone() override;

    // The one way the window and its context change; false when no context could be made for the
    // request (nothing changed then).
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int preferredRefreshRate) override;
    // Batch mode's screen: a 640 x 480 headless drawable (a pbuffer of the context layer's EGL back end)
    // becomes the main context, so that cameras, the back buffer and screenshots share one size; then the
    // screen takes that size. Without such a drawable the screen still takes it, and an error says why
    // nothing can be read back.
    bool SwitchToBatchmode() override;
    // Titles the window (the product name, else "Nerin Player"), shows it and gives it the keyboard.
    // Windowed, it takes width x height: a first window is centred horizontally, 50 pixels below the
    // display's top when the display is more than 60 pixels taller (else flush with it); a later one keeps
    // the top left corner of the one it replaces. Full screen, it covers the display.
    void CreateAndShowWindow(SDL_Window* window, int width, int height, bool fullscreen);
    // Up to the desktop mode whenever full screen does not switch modes.
    Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) override;
    // Top left corner of the window's content in global coordinates; (0, 0) without a window.
    Vector2f GetMouseOrigin() const;
    // Player pixels per window pixel; (1, 1) without a window.
    Vector2f GetMouseScale() const;
    // The off-screen framebuffer of width x height (multisampled as the quality level asks, as far as the
    // video memory allows) that the device renders the screen into from now on.
    void SetupDownscaledFullscreenFBO(int width, int height);
    // Before every present: binds pass 0 of the blit material on the frame's colour texture.
    void SetBlitMaterial() override;
    // IPresentBlitGL, with an off-screen frame only: resolves it and stretches it over the window.
    void PreBlit() override;
    // Deletes the off-screen framebuffer and its texture, and ends exclusive full screen.
    void ReleaseMode() override;

    // The window's close button: asks "Do you really want to quit?"; "Quit" (and a player where no
    // question can be shown) sets the quit request, which the next frame tick carries out.
    void WindowShouldClose();
    // The user resized the window's content to width x height.
    void WindowDidResize(int width, int height);
    // Where a locked cursor is parked: the centre of the window, or without one the display's centre.
    void UpdateGlobalWindowCenter();

    // The player window (that of the main context); null before the first change.
    SDL_Window* GetWindow() const { return m_Window; }
    bool HasOffscreenFramebuffer() const { return m_Framebuffer.offscreenFBO != 0; }
    const DownscaledFramebufferGL& GetOffscreenFramebuffer() const { return m_Framebuffer; }
    TextureID GetBlitTextureID() const { return m_BlitTextureID; }
    // Instance ID of the blit material, 0 before the first present.
    int GetBlitMaterialInstanceID() const { return m_BlitMaterialID; }

    // macFullscreenMode 0: full screen switches the display's mode.
    static bool MustSwitchResolutionForFullscreenMode();

protected:
    // The context of a change (MakeNewContext with double buffering and a 24-bit depth buffer); an
    // invalid handle when none can be made.
    virtual GraphicsContextHandle MakeContext(int width, int height, bool switchModes, int& antiAlias);
    SDL_Window* GetFullscreenWindow() const override { return m_Window; }

private:
    SDL_Window* m_Window = nullptr;
    TextureID m_BlitTextureID = 0;
    DownscaledFramebufferGL m_Framebuffer;
    // The blit texture and material are objects of the object model, made once and named by instance ID.
    int m_BlitTextureObjectID = 0;
    int m_BlitMaterialID = 0;
    bool m_BlitMaterialFailed = false;
};

// The process's screen manager as the stand-alone one; null before InitScreenManager and after
// ReleaseScreenManager.
ScreenManagerLinuxStandalone* GetStandaloneScreenManagerPtr();

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinux.h"

#include <algorithm>

#include "PlatformDependent/Linux/GLContext/DownscaledFramebufferGL.h"
#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    PlayerSettings* GetDisplayModeSettings()
    {
        return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    }

    const int kPixelBytesOfPlayerModes = 4;
}

ScreenManagerLinux::ScreenManagerLinux(DisplayServices& display) : m_Display(display)
{
}

ScreenManager::Resolution ScreenManagerLinux::GetCurrentResolution() const
{
    Resolution current;
    DisplayMode mode;
    if (m_Display.GetCurrentMode(m_DisplayID, mode))
    {
        current.width = mode.width;
        current.height = mode.height;
        current.refreshRate = mode.refreshRate;
    }
    return current;
}

const ScreenManager::Resolution& ScreenManagerLinux::GetDesktopResolution() const
{
    if (!m_HasDesktopResolution)
    {
        m_DesktopResolution = GetCurrentResolution();
        m_HasDesktopResolution = true;
    }
    return m_DesktopResolution;
}

void ScreenManagerLinux::AddResolutionOrReplace(const Resolution& resolution, Resolutions& list, int preferredRefreshRate)
{
    bool found = false;
    for (Resolution& entry : list)
    {
        if (entry.width != resolution.width || entry.height != resolution.height)
            continue;
        found = true;
        if (preferredRefreshRate != 0)
        {
            if (resolution.refreshRate == preferredRefreshRate)
                entry.refreshRate = resolution.refreshRate;
        }
        else if (resolution.refreshRate > entry.refreshRate)
            entry.refreshRate = resolution.refreshRate;
    }
    if (!found)
        list.push_back(resolution);
}

ScreenManager::Resolutions ScreenManagerLinux::GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop)
{
    Resolutions list;
    const Resolution current = GetCurrentResolution();
    std::vector<DisplayMode> modes;
    if (!m_Display.GetModes(m_DisplayID, modes))
    {
        // A display without a mode list still has the mode it shows.
        printf_console("Display is invalid\n");
        list.push_back(current);
        return list;
    }
    const PlayerSettings* settings = GetDisplayModeSettings();
    const Resolution& desktop = GetDesktopResolution();
    for (const DisplayMode& mode : modes)
    {
        if (mode.bytesPerPixel != kPixelBytesOfPlayerModes)
            continue;
        Resolution resolution;
        resolution.width = mode.width;
        resolution.height = mode.height;
        resolution.refreshRate = mode.refreshRate;
        if (settings != nullptr && !settings->DoesSupportResolution(resolution.width, resolution.height))
            continue;
        if (onlyUpToDesktop && (resolution.width > desktop.width || resolution.height > desktop.height ||
                                resolution.refreshRate > desktop.refreshRate))
            continue;
        AddResolutionOrReplace(resolution, list, preferredRefreshRate);
    }
    if (list.size() == 0 || settings == nullptr || settings->DoesSupportResolution(current.width, current.height))
        AddResolutionOrReplace(current, list, current.refreshRate);
    std::stable_sort(list.begin(), list.end());
    return list;
}

bool ScreenManagerLinux::SetFullscreenMode(SDL_Window* window, int width, int height, int refreshRate)
{
    printf_console("Switching to %dx%d fullscreen\n", width, height);
    std::vector<DisplayMode> modes;
    m_Display.GetModes(m_DisplayID, modes);
    const DisplayMode* chosen = nullptr;
    for (const DisplayMode& mode : modes)
    {
        if (mode.width == width && mode.height == height && mode.refreshRate == refreshRate && mode.bytesPerPixel == kPixelBytesOfPlayerModes)
            chosen = &mode;
    }
    if (chosen == nullptr)
    {
        ErrorString("Could not find requested mode.\n");
        return false;
    }
    std::string error;
    if (!m_Display.SetFullscreenMode(window, *chosen, error))
    {
        ErrorString(error + "\n");
        return false;
    }
    return true;
}

bool ScreenManagerLinux::SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool onlyUpToDesktop, SDL_Window* window)
{
    Resolutions list = GetResolutions(refreshRate, onlyUpToDesktop);
    for (;;)
    {
        const int index = FindClosestResolution(list, width, height);
        if (index == -1)
            return false;
        const Resolution candidate = list[index];
        if (SetFullscreenMode(window, candidate.width, candidate.height, candidate.refreshRate))
        {
            width = candidate.width;
            height = candidate.height;
            return true;
        }
        printf_console("Switching to %d x%d failed! Trying second best guess.\n", width, height);
        list.erase(list.begin() + index);
    }
}

void ScreenManagerLinux::WillChangeMode(std::vector<int>& shaders)
{
    if (!gGraphicsCaps.gl.recreateOnModeChange)
        return;
    SendEngineEvent(EngineEvent::ReleaseAllRenderTextures);
    Shader::DeleteAllShaders(shaders);
}

void ScreenManagerLinux::DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context, const std::vector<int>& shaders)
{
    ActivateGraphicsContext(context, false, 0);
    SetMainGraphicsContext(context);
    m_IsFullscreen = fullscreen;
    m_Width = width;
    m_Height = height;
    if (IRenderManager* renderManager = GetIRenderManager())
        renderManager->SetWindowRect(0.0F, 0.0F, float(width), float(height));
    int samples = 0;
    if (gGraphicsCaps.hasMultiSample)
        samples = GetBoundFramebufferSamplesGL();
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(width, height, 4, 4, 4, samples);
    if (gGraphicsCaps.gl.recreateOnModeChange)
        Shader::RecreateAllShaders(shaders);
    SetShowCursor(m_ShowCursor);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, GetWidth(), GetHeight());
        const float white[4] = {1.0F, 1.0F, 1.0F, 1.0F};
        device.Clear(kGfxClearAll, white, 1.0F, 0);
    }
    if (m_DidSwitchResolutions)
        m_DidSwitchResolutions();
}

void ScreenManagerLinux::ReleaseMode()
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    m_Display.LeaveFullscreenMode(GetFullscreenWindow());
}

void ScreenManagerLinux::SetShowCursor(bool show)
{
    m_ShowCursor = show;
    bool visible = show || !m_AllowCursorHide;
    if (!m_IsFullscreen && !m_CursorInWindow)
        visible = true;
    if (visible == m_CursorVisible)
        return;
    m_Display.ShowCursor(visible);
    m_CursorVisible = visible;
}

void ScreenManagerLinux::SetLockCursor(bool lock)
{
    const bool locked = lock && m_AllowCursorLock;
    if (locked == m_LockCursor)
        return;
    m_LockCursor = locked;
    if (locked)
    {
        m_Display.WarpCursor(m_WindowCenterX, m_WindowCenterY);
        m_Display.ShowCursor(false);
        m_Display.SetRelativeMouseMode(true);
    }
    else
    {
        // Hiding and showing a cursor is a state here, not a count: the pointer comes back as visible
        // as it was before the lock.
        m_Display.SetRelativeMouseMode(false);
        m_Display.ShowCursor(m_CursorVisible);
    }
}

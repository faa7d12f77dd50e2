#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"

#include <cstdlib>

#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    ScreenManager* s_ScreenManager = nullptr;
}

bool ScreenManager::IsFullscreenAllowed()
{
    return !gGraphicsCaps.buggyFullscreen;
}

void ScreenManager::SetRequestedResolution()
{
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen, m_RequestedRefreshRate);
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
    }
    if (m_RequestedFullscreenState != -1)
    {
        bool wanted = m_RequestedFullscreenState == 1 && IsFullscreenAllowed();
        if (wanted != IsFullScreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), wanted, 0);
        m_RequestedFullscreenState = -1;
    }
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }

bool ScreenManager::SwitchToBatchmode()
{
    const int kBatchWidth = 640, kBatchHeight = 480;
    m_IsFullscreen = false;
    m_Width = kBatchWidth;
    m_Height = kBatchHeight;
    if (IRenderManager* renderManager = GetIRenderManager())
        renderManager->SetWindowRect(0.0F, 0.0F, float(kBatchWidth), float(kBatchHeight));
    if (GfxDevice* device = GetGfxDeviceIfMade())
        device->GetFrameStats().SetScreenParams(kBatchWidth, kBatchHeight, 4, 4, 4, 0);
    if (m_DidSwitchResolutions)
        m_DidSwitchResolutions();
    return true;
}
ScreenManager::Resolutions ScreenManager::GetResolutions(int, bool) { return Resolutions(); }

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution current;
    current.width = GetWidth();
    current.height = GetHeight();
    current.refreshRate = 0;
    return current;
}

void ScreenManager::GetCurrentResolutionSize(int& width, int& height) const
{
    Resolution current = GetCurrentResolution();
    width = current.width;
    height = current.height;
}

bool ScreenManager::GetShowCursor() const { return true; }
void ScreenManager::SetShowCursor(bool) {}
bool ScreenManager::GetLockCursor() const { return false; }
void ScreenManager::SetLockCursor(bool) {}
bool ScreenManager::GetAllowLayeredRendering() const { return true; }
void ScreenManager::SetAllowLayeredRendering(bool) {}
int ScreenManager::GetScreenTimeout() const { return -1; }
void ScreenManager::SetScreenTimeout(int) {}
bool ScreenManager::GetIsFocused() const { return true; }
void ScreenManager::SetIsFocused(bool) {}
bool ScreenManager::GetCursorInsideWindow() const { return m_CursorInWindow; }

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInWindow = inside;
    SetShowCursor(GetShowCursor());
}

int ScreenManager::GetWidth() const { return m_Width; }
int ScreenManager::GetHeight() const { return m_Height; }
int ScreenManager::GetRequestedWidth() const { return m_RequestedWidth; }
int ScreenManager::GetRequestedHeight() const { return m_RequestedHeight; }
float ScreenManager::GetDPI() const { return 0.0f; }
bool ScreenManager::IsFullScreen() const { return m_IsFullscreen; }
int ScreenManager::GetScreenOrientation() const { return m_ScreenOrientation; }
void ScreenManager::SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = int(orientation); }

void ScreenManager::SetupScreenManagerEditor(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = preferredRefreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullscreen) { m_RequestedFullscreenState = fullscreen ? 1 : 0; }

bool ScreenManager::HasFullscreenRequested() const
{
    if (m_RequestedFullscreenState == 1)
        return true;
    bool resolutionPending = m_RequestedWidth != -1 && m_RequestedHeight != -1;
    return resolutionPending && m_RequestedFullscreen && m_RequestedFullscreenState != 0;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullscreen)
{
    bool wanted = fullscreen && IsFullscreenAllowed();
    if (wanted != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), wanted, 0);
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    m_AllowCursorHide = allow;
    if (!allow)
        SetShowCursor(true);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= int(orientation);
    else
        m_EnabledOrientations &= ~int(orientation);
}

int ScreenManager::FindClosestResolution(const Resolutions& resolutions, int width, int height) const
{
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        long long distance = std::llabs((long long)resolutions[i].width - width) + std::llabs((long long)resolutions[i].height - height);
        if (best == -1 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void InitScreenManager()
{
    AssertMsg(s_ScreenManager == nullptr, "InitScreenManager called while a screen manager exists");
    if (s_ScreenManager != nullptr)
        return;
    ScreenManagerLinuxStandalone* standalone = NERIN_NEW(ScreenManagerLinuxStandalone, kMemRenderer)(GetSDLDisplayServices());
    s_ScreenManager = standalone;
    SetIScreenManager(s_ScreenManager);
    SetIScreenResolutionRequests(s_ScreenManager);
    SetIPresentBlitGL(standalone);
}

void ReleaseScreenManager()
{
    if (s_ScreenManager == nullptr)
        return;
    if (GetIScreenManager() == s_ScreenManager)
        SetIScreenManager(nullptr);
    if (GetIScreenResolutionRequests() == s_ScreenManager)
        SetIScreenResolutionRequests(nullptr);
    NERIN_DELETE(s_ScreenManager, kMemRenderer);
    s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    Assert(s_ScreenManager != nullptr);
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr() { return s_ScreenManager; }

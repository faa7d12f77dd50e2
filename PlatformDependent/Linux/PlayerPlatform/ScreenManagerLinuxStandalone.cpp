#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"

#include <SDL2/SDL.h>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"
#include "PlatformDependent/Linux/PlayerPlatform/LowerResBlitTexture.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Interfaces/IImageFilters.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool g_PopUpWindow = false;

namespace
{
    const char* const kDefaultWindowTitle = "Nerin Player";
    const char* const kBlitShaderName = "Internal-BlitCopy.shader";
    const int kHiddenDontSave = 13;

    PlayerSettings* GetStandaloneSettings()
    {
        return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    }

    const QualitySettings::QualitySetting* GetStandaloneQuality()
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? &quality->GetCurrent() : nullptr;
    }

    // Top edge of a first window: 50 pixels below the display's top when there is room to spare.
    int FirstWindowTop(const DisplayRect& bounds, int height)
    {
        return bounds.y + (bounds.height - height > 60 ? 50 : 0);
    }
}

ScreenManagerLinuxStandalone::ScreenManagerLinuxStandalone(DisplayServices& display) : ScreenManagerLinux(display)
{
}

ScreenManagerLinuxStandalone::~ScreenManagerLinuxStandalone()
{
    ReleaseMode();
    if (GetIPresentBlitGL() == this)
        SetIPresentBlitGL(nullptr);
    // The window goes with its context; until then it is closed.
    if (m_Window != nullptr)
        SDL_HideWindow(m_Window);
    m_Window = nullptr;
}

bool ScreenManagerLinuxStandalone::MustSwitchResolutionForFullscreenMode()
{
    const PlayerSettings* settings = GetStandaloneSettings();
    return settings == nullptr || settings->macFullscreenMode == 0;
}

GraphicsContextHandle ScreenManagerLinuxStandalone::MakeContext(int width, int height, bool switchModes, int& antiAlias)
{
    return MakeNewContext(width, height, switchModes ? 1 : 0, true, false, kDepthFormat24, &antiAlias, true);
}

bool ScreenManagerLinuxStandalone::SetResolutionImmediate(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();

    // The new context comes first: when none can be made, the window, its context and the display mode
    // stay as they are.
    const bool switchModes = fullscreen && MustSwitchResolutionForFullscreenMode();
    const QualitySettings::QualitySetting* quality = GetStandaloneQuality();
    int antiAlias = quality != nullptr ? quality->antiAliasing : 0;
    // A desktop full-screen window covers the display, and its drawable is made at that size.
    int contextWidth = width, contextHeight = height;
    DisplayRect bounds;
    if (fullscreen && !switchModes && m_Display.GetBounds(m_DisplayID, bounds))
    {
        contextWidth = bounds.width;
        contextHeight = bounds.height;
    }
    GraphicsContextHandle context = MakeContext(contextWidth, contextHeight, switchModes, antiAlias);
    if (!context.IsValid())
        return false;

    std::vector<int> shaders;
    WillChangeMode(shaders);
    ReleaseMode();
    SetSyncToVBL(context, quality != nullptr ? quality->vSyncCount : 0);

    GraphicsContextGL* record = GraphicsContextFromHandle(context);
    SDL_Window* window = GetPlatformContextWindow(record != nullptr ? record->context : nullptr);
    if (switchModes && !SetFullscreenResolutionRobustly(width, height, preferredRefreshRate, false, window))
        fullscreen = false;
    CreateAndShowWindow(window, width, height, fullscreen);

    m_IsFullscreen = fullscreen;
    m_Window = window;
    DestroyMainContextGL();

    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", m_IsFullscreen ? 1 : 0);

    DidChangeScreenMode(width, height, fullscreen, context, shaders);

    gDefaultFBOGL = 0;
    BindFramebufferGL(0);

    if (fullscreen && !switchModes && m_Display.GetBounds(m_DisplayID, bounds) && (bounds.width != width || bounds.height != height))
        SetupDownscaledFullscreenFBO(width, height);
    return true;
}

bool ScreenManagerLinuxStandalone::SwitchToBatchmode()
{
    const int kBatchWidth = 640, kBatchHeight = 480;
    // A device made later sets its drawable up when it arrives.
    if (GfxDevice* made = GetGfxDeviceIfMade())
    {
        made->FinishRendering();
        const QualitySettings::QualitySetting* quality = GetStandaloneQuality();
        int antiAlias = quality != nullptr ? quality->antiAliasing : 0;
        GraphicsContextHandle context = MakeNewContext(kBatchWidth, kBatchHeight, 0, true, true, kDepthFormat24, &antiAlias, true);
        if (context.IsValid())
        {
            DestroyMainContextGL();
            ActivateGraphicsContext(context, false, 0);
            SetMainGraphicsContext(context);
            gDefaultFBOGL = 0;
            BindFramebufferGL(0);
            GfxDevice& device = GetGfxDevice();
            device.SetViewport(0, 0, kBatchWidth, kBatchHeight);
            const float black[4] = {0.0F, 0.0F, 0.0F, 1.0F};
            device.Clear(kGfxClearAll, black, 1.0F, 0);
        }
        else
            ErrorString(Format("The %d x %d batch-mode drawable could not be made (%s): frames and screenshots read back nothing",
                               kBatchWidth, kBatchHeight, GetPlatformContextError()));
    }
    return ScreenManager::SwitchToBatchmode();
}

void ScreenManagerLinuxStandalone::CreateAndShowWindow(SDL_Window* window, int width, int height, bool fullscreen)
{
    if (window == nullptr)
        return;
    const PlayerSettings* settings = GetStandaloneSettings();
    const std::string title = settings != nullptr && !settings->productName.empty() ? settings->productName : std::string(kDefaultWindowTitle);
    SDL_SetWindowTitle(window, title.c_str());
    SDL_SetWindowBordered(window, g_PopUpWindow ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, settings != nullptr && settings->resizableWindow ? SDL_TRUE : SDL_FALSE);

    if (fullscreen)
    {
        // An exclusive mode was already given; otherwise the window covers the display at its mode. It
        // is given the display's rectangle first, which is all there is without a window manager: only
        // a manager answers the request for desktop full screen.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
        {
            DisplayRect bounds;
            if (m_Display.GetBounds(m_DisplayID, bounds))
            {
                SDL_SetWindowSize(window, bounds.width, bounds.height);
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
            }
            if (m_Display.HasWindowManager(window))
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }
    else
    {
        int x = 0, y = 0;
        if (m_Window != nullptr && m_Window != window && !m_IsFullscreen)
            SDL_GetWindowPosition(m_Window, &x, &y);
        else
        {
            DisplayRect bounds;
            m_Display.GetBounds(m_DisplayID, bounds);
            x = bounds.x + int(float(bounds.width - width) * 0.5F);
            y = FirstWindowTop(bounds, height);
        }
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, x, y);
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // Where the window system lets a program take the keyboard (an X server without a window manager);
    // elsewhere raising asked for it.
    SDL_SetWindowInputFocus(window);
}

ScreenManager::Resolutions ScreenManagerLinuxStandalone::GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop)
{
    return ScreenManagerLinux::GetResolutions(preferredRefreshRate, onlyUpToDesktop || !MustSwitchResolutionForFullscreenMode());
}

Vector2f ScreenManagerLinuxStandalone::GetMouseOrigin() const
{
    if (m_Window == nullptr)
        return Vector2f(0.0F, 0.0F);
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_Window, &x, &y);
    return Vector2f(float(x), float(y));
}

Vector2f ScreenManagerLinuxStandalone::GetMouseScale() const
{
    if (m_Window == nullptr)
        return Vector2f(1.0F, 1.0F);
    int width = 0, height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    if (width <= 0 || height <= 0)
        return Vector2f(1.0F, 1.0F);
    return Vector2f(float(m_Width) / float(width), float(m_Height) / float(height));
}

void ScreenManagerLinuxStandalone::SetupDownscaledFullscreenFBO(int width, int height)
{
    if (!IsGfxDevice())
        return;
    const QualitySettings::QualitySetting* quality = GetStandaloneQuality();
    const int samples = ChooseSuitableFSAALevel(width, height, 4, 4, 1, quality != nullptr ? quality->antiAliasing : 0);
    m_BlitTextureID = GetGfxDevice().CreateTextureID();
    const unsigned int texture = TextureIdMapGL_QueryOrCreate(m_BlitTextureID);
    if (!CreateDownscaledFramebufferGL(texture, width, height, samples, GetActiveColorSpace() == kLinearColorSpace, m_Framebuffer))
        return;
    gDefaultFBOGL = m_Framebuffer.GetRenderFramebuffer();
}

void ScreenManagerLinuxStandalone::SetBlitMaterial()
{
    if (!IsGfxDevice())
        return;
    if (m_BlitTextureObjectID == 0)
        m_BlitTextureObjectID = LowerResBlitTexture::CreateHidden()->GetInstanceID();
    LowerResBlitTexture* texture = static_cast<LowerResBlitTexture*>(Object::IDToPointerNoThreadCheck(m_BlitTextureObjectID));
    if (texture == nullptr)
        return;
    texture->Create(m_BlitTextureID != 0 ? TextureIdMapGL_Query(m_BlitTextureID) : 0, m_Width, m_Height);

    if (m_BlitMaterialID == 0)
    {
        // Looked up once the built-in resources are there; a resources file without the shader is
        // reported once.
        if (m_BlitMaterialFailed || !BuiltinResourceManager::AreResourcesInitialized())
            return;
        Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), kBlitShaderName));
        if (shader == nullptr)
        {
            m_BlitMaterialFailed = true;
            return;
        }
        m_BlitMaterialID = Nerin::Material::CreateMaterial(shader, kHiddenDontSave)->GetInstanceID();
    }
    Nerin::Material* material = static_cast<Nerin::Material*>(Object::IDToPointerNoThreadCheck(m_BlitMaterialID));
    if (material == nullptr)
        return;
    static const Tintcraft::FastPropertyName kMainTex("_MainTex");
    material->SetTexture(kMainTex, texture);
    material->SetPass(0);
}

void ScreenManagerLinuxStandalone::PreBlit()
{
    if (gDefaultFBOGL == 0 || !IsGfxDevice())
        return;
    ResolveDownscaledFramebufferGL(m_Framebuffer, m_Width, m_Height);
    const unsigned int offscreen = gDefaultFBOGL;
    gDefaultFBOGL = 0;
    BindFramebufferGL(0);

    DisplayRect bounds;
    if (!m_Display.GetBounds(m_DisplayID, bounds) && m_Window != nullptr)
        SDL_GL_GetDrawableSize(m_Window, &bounds.width, &bounds.height);
    GfxDevice& device = GetRealGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity.GetPtr());
    device.SetViewport(0, 0, bounds.width, bounds.height);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (linear)
        device.SetSRGBWrite(true);
    if (IImageFilters* filters = GetIImageFilters())
        filters->DrawQuad(device, false, 1.0F, 1.0F);
    if (linear)
        device.SetSRGBWrite(false);
    gDefaultFBOGL = offscreen;
}

void ScreenManagerLinuxStandalone::ReleaseMode()
{
    // Without a device its context is gone, and the framebuffers with it.
    if (IsGfxDevice())
    {
        DeleteDownscaledFramebufferGL(m_Framebuffer);
        if (m_BlitTextureID != 0)
            GetGfxDevice().DeleteTexture(m_BlitTextureID);
    }
    m_Framebuffer = DownscaledFramebufferGL();
    m_BlitTextureID = 0;
    gDefaultFBOGL = 0;
    ScreenManagerLinux::ReleaseMode();
}

void ScreenManagerLinuxStandalone::WindowShouldClose()
{
    if (IInputManager* input = GetIInputManager())
        input->ResetInputAxes();
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    SDL_MessageBoxData box;
    SDL_zero(box);
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = m_Window;
    box.title = "Do you really want to quit?";
    box.message = "";
    box.numbuttons = 2;
    box.buttons = buttons;
    int button = -1;
    // Where no question can be shown (no window system to show it), closing the window quits.
    if (SDL_ShowMessageBox(&box, &button) != 0 || button == 1)
        SetPlayerQuitRequested(true);
}

void ScreenManagerLinuxStandalone::WindowDidResize(int width, int height)
{
    if (m_IsFullscreen || (width == m_Width && height == m_Height))
        return;
    SetResolutionImmediate(width, height, IsFullScreen(), 0);
}

void ScreenManagerLinuxStandalone::UpdateGlobalWindowCenter()
{
    if (m_Window != nullptr)
    {
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(m_Window, &x, &y);
        SDL_GetWindowSize(m_Window, &width, &height);
        SetWindowCenter(x + width / 2, y + height / 2);
        return;
    }
    DisplayRect bounds;
    if (m_Display.GetBounds(m_DisplayID, bounds))
        SetWindowCenter(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

ScreenManagerLinuxStandalone* GetStandaloneScreenManagerPtr()
{
    return dynamic_cast<ScreenManagerLinuxStandalone*>(GetScreenManagerPtr());
}

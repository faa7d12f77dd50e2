#include "PlatformDependent/LinuxPlayer/PlayerHooksLinux.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/PlayerPlatform/PlatformInterfaces.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/TextureClassRegistration.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/PlatformFolders.h"

namespace
{
    // The screen manager exists between InitScreenManager and ReleaseScreenManager; calls outside that
    // time change nothing.
    template<class Call>
    void WithScreenManager(Call call)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            call(*screen);
    }

    bool PlayerNames(std::string& companyName, std::string& productName)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        if (settings == nullptr)
            return false;
        companyName = settings->companyName;
        productName = settings->productName;
        return true;
    }

    // The game's request to quit (a script's quit, cleared again by a script's cancel). The input manager
    // that keeps this flag in the windowed player is not part of this program, so the flag lives here.
    bool s_QuitRequested = false;

    bool InitializeGLDevice()
    {
        RegisterGfxDeviceGL();
        return InitializeGfxDevice();
    }
}

std::string GetPlayerApplicationFolder()
{
    // A program file cannot hold folders the way an application bundle does, so the program's folder
    // plays both parts: "Contents" lies in it, and so does the "Data" folder beside the program.
    return GetApplicationPath();
}

void InstallPlayerHooksLinux()
{
    // Classes of libraries above the object model join the class registry before it is built.
    static bool s_ClassesAdded = false;
    if (!s_ClassesAdded)
    {
        s_ClassesAdded = true;
        AddTextureClassesToRegistry();
        AddShaderClassesToRegistry();
        AddScriptingClassesToRegistry();
        AddCameraClassesToRegistry();
    }
    InstallPlatformInterfaces();
    RegisterPlayerNamesFunc(&PlayerNames);
    RegisterDataFolderFunc(&SelectDataFolder);
    SetRegisterAllInternalCallsFunc(&RegisterAllInternalCalls);

    PlayerHooks hooks;
    hooks.getApplicationPath = &GetApplicationPath;
    hooks.getApplicationFolder = &GetPlayerApplicationFolder;
    hooks.initScreenManager = &InitScreenManager;
    hooks.releaseScreenManager = &ReleaseScreenManager;
    hooks.getIsFocused = [] {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr && screen->GetIsFocused();
    };
    hooks.setCursorInsideWindow = [](bool inside) { WithScreenManager([&](ScreenManager& s) { s.SetCursorInsideWindow(inside); }); };
    hooks.setAllowCursorLock = [](bool allow) { WithScreenManager([&](ScreenManager& s) { s.SetAllowCursorLock(allow); }); };
    hooks.setLockCursor = [](bool lock) { WithScreenManager([&](ScreenManager& s) { s.SetLockCursor(lock); }); };
    hooks.setShowCursor = [](bool show) { WithScreenManager([&](ScreenManager& s) { s.SetShowCursor(show); }); };
    hooks.syncPlayerPrefs = [] { PlayerPrefs::Sync(); };
    hooks.setQuitRequested = [](bool requested) { s_QuitRequested = requested; };
    hooks.isQuitRequested = [] { return s_QuitRequested; };
    hooks.setGraphicsBatchMode = &SetGraphicsBatchMode;
    hooks.initializeGfxDevice = &InitializeGLDevice;
    hooks.destroyGfxDevice = &DestroyGfxDevice;
    // Graphics start-up also makes the render manager and the scene.
    hooks.initTintcraft = [] {
        Tintcraft::InitTintcraft();
        InitializeCameraGraphics();
    };
    hooks.loadDefaultShaders = [] { Shader::LoadDefaultShaders(); };
    hooks.cleanupShaders = &CleanupShaders;
    hooks.cleanupMono = &CleanupMono;
    SetPlayerHooks(hooks);

    // The loading thread awakens script assets, which looks their classes up in the script runtime, so
    // it runs attached to the domain the main thread is in while it loads.
    PreloadManagerHooks preloadHooks;
    preloadHooks.getScriptDomain = []() -> void* { return GetScriptingRootDomain() != nullptr ? mono_domain_get() : nullptr; };
    preloadHooks.attachThread = [](void* domain) {
        if (domain != nullptr)
            AttachMonoThread(static_cast<MonoDomain*>(domain));
    };
    preloadHooks.detachThread = [] { DetachMonoThread(nullptr); };
    SetPreloadManagerHooks(preloadHooks);

    // After a level load: the device forgets the state it cached, and the script runtime collects its
    // garbage (the previous level's wrappers).
    LevelLoadingHooks levelHooks;
    levelHooks.invalidateDeviceState = [] {
        if (IsGfxDevice())
            GetGfxDevice().InvalidateState();
    };
    levelHooks.collectScriptGarbage = [] {
        if (GetScriptingRootDomain() != nullptr)
            scripting_gc_collect(scripting_gc_maxgeneration());
    };
    SetLevelLoadingHooks(levelHooks);

    // What the frame loop and the screen switches ask of the screen manager. The batch screen set-up and
    // the windowed modes belong to the platform's screen classes; the base screen manager answers for
    // them (it cannot switch modes).
    PlayerLoopQueries queries;
    queries.getScreenRefreshRate = [] {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen ? screen->GetCurrentRefreshRate() : 0;
    };
    queries.getScreenSize = [](int& width, int& height) {
        ScreenManager* screen = GetScreenManagerPtr();
        width = screen ? screen->GetWidth() : 0;
        height = screen ? screen->GetHeight() : 0;
    };
    queries.setCursorInsideWindow = hooks.setCursorInsideWindow;
    queries.setShowCursor = hooks.setShowCursor;
    queries.getCurrentResolution = [](int& width, int& height) {
        ScreenManager* screen = GetScreenManagerPtr();
        ScreenManager::Resolution current = screen ? screen->GetCurrentResolution() : ScreenManager::Resolution();
        width = current.width;
        height = current.height;
    };
    queries.setResolutionImmediate = [](int width, int height, bool fullScreen, int refreshRate) {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr && screen->SetResolutionImmediate(width, height, fullScreen, refreshRate);
    };
    SetPlayerLoopQueries(queries);

    InstallCameraPlayerLoopSteps();
}

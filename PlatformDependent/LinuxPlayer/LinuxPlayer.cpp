#include "PlatformDependent/LinuxPlayer/LinuxPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/QuitSignals.h"
#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"

int s_ArgC = 0;
const char** s_ArgV = nullptr;
bool gIsConfiguring = false;

namespace
{
    [[noreturn]] void FailStartup(const char* message)
    {
        FinishEGLDisplayStart();
        printf_console("%s", message);
        std::fflush(nullptr);
        std::exit(1);
    }

    // 0 when a thread with the default stack starts (and is joined at once), else the system's error.
    int TryDefaultThread()
    {
        Thread probe;
        const int error = probe.TryRun([](void*) -> void* { return nullptr; }, nullptr);
        if (error == 0)
            probe.WaitForExit(false);
        return error;
    }

    // Ends the process after a completed quit: the graphics contexts go before the runtime.
    [[noreturn]] void ExitToShell()
    {
        // The quit signal's wake-up pushes into SDL's event queue, which goes with the contexts.
        StopQuitSignalWakeup();
        DestroyMainContextGL();
        if (IsMasterGraphicsContextValid())
            CleanupMasterContext();
        RuntimeCleanup();
        std::fflush(nullptr);
        std::exit(0);
    }
}

void SetupNerinPlayer(bool batchMode, int argc, const char** argv)
{
    const std::string applicationFolder = GetApplicationFolder();
    if (!applicationFolder.empty() && chdir(applicationFolder.c_str()) != 0)
        printf_console("Could not change the working directory to '%s'\n", applicationFolder.c_str());
    SetupFileLimits();

    std::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
        FailStartup("Failed to locate data folder\n");

    {
        // The script runtime is the system's: its core library lies below its own library root, which
        // comes first, and must be the one the runtime was built with. The game's assemblies (and the
        // engine's) are in the data folder's "Managed" folder. The runtime's configuration is the
        // application's own when it ships one, else the system runtime's.
        std::vector<std::string> assemblyFolders;
        assemblyFolders.push_back(NERIN_MONO_LIBRARY_ROOT);
        assemblyFolders.push_back(AppendPathName(dataFolder, "Managed"));
        std::string configFolder = AppendPathName(GetApplicationPath(), "Contents/Data/Managed/etc");
        if (!IsDirectoryCreated(configFolder))
            configFolder = NERIN_MONO_CONFIG_FOLDER;
        // A game without scripts still runs, so a runtime that does not start is not fatal here.
        InitializeMonoFromMain(assemblyFolders, configFolder, argc, argv, false);
        // The script runtime may have put handlers of its own on the quit signals.
        InstallQuitSignalHandlers();
    }

    if (!PlayerInitEngineNoGraphics(dataFolder, AppendPathName(GetApplicationPath(), "Contents")))
        FailStartup("Failed to initialize engine\n");

    // The resolution dialog belongs to the windowed player; batch mode never shows it.
    gIsConfiguring = true;
    if (!batchMode)
        DisplayScreenSelectorIfNecessary();
    gIsConfiguring = false;

    if (!PlayerInitEngineGraphics(batchMode))
        FailStartup("Failed to initialize engine graphics\n");
    // The device took what the background start made; when it made no context the start is joined here.
    FinishEGLDisplayStart();

    if (batchMode)
        SwitchToBatchmode();
    else if (!SwitchToStandaloneDefaultSettings())
        FailStartup("Nerin could not switch resolutions\n");

    GetScreenManager().SetAllowCursorLock(true);
    PlayerLoadFirstLevel();
    PlayerInitState();
}

bool DoQuit()
{
    if (!PlayerCleanup(true, false))
        return false;
    ExitToShell();
}

int PlayerMain(int argc, const char** argv)
{
    // The quit signals are the player's from the start; SDL, which would turn them into a quit event
    // that only the window's loop reads, keeps away from them.
    InstallQuitSignalHandlers();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    RuntimeInitialize();
    s_ArgC = argc;
    s_ArgV = argv;
    SetupArgv(argc, argv);
    // The log is open before anything may fail, so that every start-up failure reaches it.
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    if (HasARGV("cleanedLogFile"))
    {
        const std::string path = GetFirstValueForARGV("cleanedLogFile");
        InitializeCleanedLogFile(path.empty() ? nullptr : std::fopen(path.c_str(), "w"));
    }
    // The script runtime's own threads take the default stack, and its collector waits for them for
    // ever when they cannot start: a player that cannot create such a thread says why and ends.
    if (const int error = TryDefaultThread())
        FailStartup(Format("Could not create a thread (%s): the player cannot run without threads\n", std::strerror(error)).c_str());
    // Headless contexts come from the EGL display, whose driver takes long to load and start: the display
    // and the master context are made on a thread of their own while the engine's registration, the
    // script runtime and the engine's first phase start, and the device takes them. The runtime's
    // environment and the driver choice are written first, while no other thread reads the environment.
    // Without a data folder the start-up fails at once and never needs the display.
    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (IsBatchmode() && !SelectDataFolder().empty())
    {
        SetScriptRuntimeEnvironment();
        StartEGLDisplayInBackground();
    }
    RegisterAvailableModules();
    ParseGfxDeviceArgs();

    if (HasARGV("popupwindow"))
        g_PopUpWindow = true;
    const bool batchMode = IsBatchmode();

    if (!batchMode)
    {
        // The close button asks before quitting, so closing the last window must not end the program.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        PlayerAppDelegate delegate(GetSDLRunLoopClock());
        SetPlayerAppDelegate(&delegate);
        delegate.DidFinishLaunching(argc, argv);
        delegate.Run();
    }

    SetupNerinPlayer(true, argc, argv);
    for (;;)
    {
        PlayerLoop(true, true, nullptr);
        if (TakeQuitSignal())
            SetPlayerQuitRequested(true);
        // A cancelled quit keeps the game running; the next request asks the game again.
        if (IsPlayerQuitRequested() && PlayerCleanup(true, false))
            break;
    }
    ExitToShell();
}

#include "PlatformDependent/LinuxPlayer/LinuxPlayer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"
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
        FinishGraphicsDriverWarmUp();
        FinishEGLDisplayStart();
        printf_console("%s", message);
        std::fflush(nullptr);
        std::exit(1);
    }

    // Threads the player cannot do without at start-up, each with the default stack: the script
    // runtime's collector worker and finalizer, which it aborts without, and the loading thread of the
    // first level (the display's start-up thread, made beside them, only goes without).
    const int kThreadsNeededAtStart = 3;
    // Room for the threads the driver and the engine's subsystems start besides (the mixer's, the
    // procedural materials', the driver's queues).
    const int kOtherThreads = 8;

    // Set by PlayerMain: the software rasteriser then draws on the calling thread and the display opens
    // when the device is made.
    bool s_ThreadsAreScarce = false;

    // The probes block until they are released and count themselves out as they end, so that the caller
    // wakes once, when the last one is done, rather than once per probe: on a machine whose other cores
    // are busy, every wake-up waits for a turn on one of them.
    // Ints, which wait on the futex itself.
    std::atomic<int> s_ProbesReleased{0};
    std::atomic<int> s_ProbesRunning{0};
    void* HoldProbe(void*)
    {
        s_ProbesReleased.wait(0, std::memory_order_acquire);
        if (s_ProbesRunning.fetch_sub(1, std::memory_order_acq_rel) == 1)
            s_ProbesRunning.notify_one();
        return nullptr;
    }

    // How many threads with the default stack can exist at once, up to `wanted` (all are joined before
    // it returns); `error` gets the system's reason when fewer could start.
    int CountThreadsThatCanStart(int wanted, int& error)
    {
        std::vector<std::unique_ptr<Thread>> probes;
        error = 0;
        s_ProbesReleased.store(0, std::memory_order_release);
        s_ProbesRunning.store(0, std::memory_order_relaxed);
        while (int(probes.size()) < wanted)
        {
            auto probe = std::make_unique<Thread>();
            s_ProbesRunning.fetch_add(1, std::memory_order_relaxed);
            error = probe->TryRun(&HoldProbe, nullptr);
            if (error != 0)
            {
                s_ProbesRunning.fetch_sub(1, std::memory_order_relaxed);
                break;
            }
            probes.push_back(std::move(probe));
        }
        s_ProbesReleased.store(1, std::memory_order_release);
        s_ProbesReleased.notify_all();
        for (int running = s_ProbesRunning.load(std::memory_order_acquire); running != 0;
             running = s_ProbesRunning.load(std::memory_order_acquire))
            s_ProbesRunning.wait(running, std::memory_order_acquire);
        for (auto& probe : probes)
            probe->WaitForExit(false);
        return int(probes.size());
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
    // A batch-mode game that needs a device at start opens the display beside the rest of the start-up.
    if (batchMode && !s_ThreadsAreScarce && !PlayerDefersGfxDevice(true))
        StartEGLDisplayInBackground();

    // The resolution dialog belongs to the windowed player; batch mode never shows it.
    gIsConfiguring = true;
    if (!batchMode)
        DisplayScreenSelectorIfNecessary();
    gIsConfiguring = false;

    // A window's first context loads the graphics driver: that starts now, on a thread of its own, while
    // the window system starts.
    if (!batchMode && !s_ThreadsAreScarce)
        StartGraphicsDriverWarmUp();
    // The loading thread starts before the graphics phase, whose job workers take as many threads as
    // they can get: where their number is limited, the first level still has its loading thread.
    GetPreloadManager().StartLoadingThread();
    if (!PlayerInitEngineGraphics(batchMode))
        FailStartup("Failed to initialize engine graphics\n");
    // The device took what the background start made; when it made no context the start is joined here.
    FinishEGLDisplayStart();

    if (batchMode)
        SwitchToBatchmode();
    else if (!SwitchToStandaloneDefaultSettings())
        FailStartup("Nerin could not switch resolutions\n");

    GetScreenManager().SetAllowCursorLock(true);
    if (!PlayerLoadFirstLevel())
        FailStartup("Failed to load the first level: no loading thread could be started\n");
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
    // The script runtime's own threads take the default stack, and it aborts or waits for ever when they
    // cannot start: a player that cannot have the threads it needs at start-up says why and ends. When
    // threads are scarce (a limit on their number), the software rasteriser, which waits for ever for
    // threads of its own that never started, draws on the calling thread, and the display is opened
    // when the device is made.
    // Wanted: those, the display's start-up thread, one rasteriser thread and one job worker per core.
    const int cores = GetNumberOfPhysicalCores();
    int threadError = 0;
    const int threadsThatCanStart =
        CountThreadsThatCanStart(kThreadsNeededAtStart + 1 + cores + JobSchedulerWorkerCount(cores) + kOtherThreads, threadError);
    if (threadsThatCanStart < kThreadsNeededAtStart)
        FailStartup(Format("Could not create a thread (%s): the player cannot run without threads\n", std::strerror(threadError)).c_str());
    const bool threadsAreScarce = threadError != 0;
    if (threadsAreScarce)
    {
        printf_console("Only %d threads can be created at once (%s): the software rasteriser draws on the calling thread\n",
                       threadsThatCanStart, std::strerror(threadError));
        if (std::getenv("LP_NUM_THREADS") == nullptr)
            setenv("LP_NUM_THREADS", "0", 1);
    }
    // Headless contexts come from the EGL display, whose driver takes long to load and start: once the
    // engine's first phase knows that the game needs a device at start, the display and the master context
    // are made on a thread of their own while the rest of start-up goes on, and the device takes them. A
    // game that needs none at start never loads the driver unless something asks for the device. The
    // runtime's environment and the driver choice are written here, before other threads read the
    // environment. Without a data folder the start-up fails at once and never needs the display.
    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (IsBatchmode() && !SelectDataFolder().empty())
        SetScriptRuntimeEnvironment();
    s_ThreadsAreScarce = threadsAreScarce;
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

#pragma once
// How a subsystem plugs into the engine. There are two seams, and only two:
//
// 1. The module record (this file), for the life cycle. Every library above the core describes itself
//    once, in one `EngineModule`: the classes it adds to the class registry, its script bindings, the
//    player-loop steps it fills and the engine events it answers. The library names its records where it
//    is declared (nerin_add_library(... MODULE kFooModule) in cmake/targets), and the build writes each
//    program's table from the libraries it links: GetProgramEngineModules. A program installs a table
//    once, at start (SetEngineModules, or RegisterAvailableModules for its own); tests may install a
//    chosen few. Start-up, the player loop, level loading, pause, focus, resource reload and quit walk
//    that table; none of them knows the modules.
//
// 2. Service interfaces, for one subsystem calling another and using the answer: an abstract class and
//    one pair of global accessors, GetIFoo/SetIFoo, declared by NERIN_SERVICE_ACCESSORS(IFoo)
//    (Runtime/Utilities/ServiceSlot.h) in Runtime/Interfaces or in the header of the library that asks,
//    e.g. Runtime/GfxDevice/GfxDeviceServices.h. The provider installs it when it receives
//    EngineEvent::InstallServices; while none is installed the accessor answers null and the caller does
//    what "nothing there" means.
//
// A program's table is in dependency order: a module comes after the modules of the libraries its own
// library depends on, and after those of the libraries it is declared to follow (MODULE_AFTER). Engine
// events are the points of the life cycle at which the engine calls subsystems above the caller, named
// after what happens there and listed in the order the engine reaches them. An event nobody answers does
// nothing. Several modules answering one event are called in table order, except for the tear-down events
// (UNDO below), which are called in reverse table order, so that a module lets go of what it holds of
// another before that one is taken down. Events and loop steps run on the main thread, except where the
// list below says otherwise. The table is read-only while frames run; installing another table (tests)
// or registering a module at run time rebuilds the dispatch lists.

#include <cstddef>
#include <span>

#include "Runtime/Modules/PlayerLoopAction.h"

class Object;
class AwakeFromLoadQueue;

// clang-format off
// DO: answered in table order; UNDO: a tear-down, answered in reverse table order.
#define NERIN_ENGINE_EVENTS(DO, UNDO) \
    /* SetEngineModules: providers install their service interfaces and device factories. */ \
    DO(InstallServices) \
    /* InitializeEngineNoGraphics, after the classes are registered, in this order. */ \
    DO(InitRenderBufferManager) DO(InitScreenManager) DO(InitGUIManager) DO(InputInit) \
    /* InitializeEngineGraphics: before the device is created (flag: batch mode), then after it. */ \
    DO(SetGraphicsBatchMode) DO(InitTintcraft) DO(LoadDefaultShaders) \
    /* InitializeGfxDevice, once the capabilities are known: the player settings' colour space. */ \
    DO(ApplyColorSpace) \
    /* PlayerRender, in this order. */ \
    DO(RenderOffscreenCameras) DO(RenderCameras) DO(GUIRepaint) \
    /* SetPlayerPause (flag: audio paused), then on resuming. */ \
    DO(SetAudioPause) DO(ResetInputAfterPause) \
    /* NotifyPlayerQuit, once no script cancelled the quit. */ \
    DO(StopVideoTextures) \
    /* PlayerCleanup and CleanupEngine, in this order. */ \
    UNDO(CleanupMono) UNDO(InputShutdown) UNDO(FlushTextMeshes) UNDO(CleanupShaders) UNDO(CleanupRenderBufferManager) \
    UNDO(CleanupGUIManager) UNDO(CleanupCursors) UNDO(ReleaseScreenManager) \
    /* CleanupAllObjects: with object creation locked, then after the last objects went. */ \
    DO(DidClearAllTempRenderTextures) DO(ClearAllMaterialProperties) DO(FinishAllCaptureScreenshot) \
    /* Level loading: input reset and video pause before a load, then the post-load clean-up. */ \
    DO(ResetInput) DO(PauseVideoTextures) DO(ReseedRandomGenerators) \
    DO(GarbageCollectSharedAssets) /* flag: script liveness */ \
    DO(ReleaseAllRenderTextures) DO(UpdateParticlesAndRenderers) \
    DO(MergeLightmaps) /* object: the loaded lightmap settings; queue: the loaded objects */ \
    /* The preload manager's integration pass (flag: force integration). */ \
    DO(IntegrateProceduralMaterials) \
    /* CommonReloadResources, in this order (ReleaseAllRenderTextures follows them). */ \
    DO(ReloadAllTextures) DO(ReloadAllShaders) \
    /* A native rendering plug-in event (value: the event ID); on the rendering thread. */ \
    DO(PluginsRenderMarker) \
    /* The graphics device is being destroyed (value: its renderer type); on the device's thread. */ \
    UNDO(GfxDeviceShutdown) \
    /* Tearing every device resource down, in this order (FlushTextMeshes and ReleaseAllRenderTextures first). */ \
    UNDO(UnloadComputeBuffers) UNDO(DestroyComputeShaderData) UNDO(UnloadClothVBOs) UNDO(UnloadSkins) \
    UNDO(DeleteAllShaders) UNDO(UnloadTextures) UNDO(UnloadMeshVBOs) \
    /* Rebuilding them once the device exists again, in this order. */ \
    DO(ReloadMeshVBOs) DO(UploadTextures) DO(LoadDefaultShader) DO(RecreateShaders) DO(ResetFontTextures) \
    DO(LoadSkins) DO(ReloadClothVBOs) DO(CreateComputeShaderData) DO(ReloadComputeBuffers) \
    DO(ReinitBuiltinTextures) DO(ApplyRenderSettings) DO(AwakeTextMeshes)
// clang-format on

enum class EngineEvent
{
#define NERIN_ENGINE_EVENT_ENUM(name) name,
    NERIN_ENGINE_EVENTS(NERIN_ENGINE_EVENT_ENUM, NERIN_ENGINE_EVENT_ENUM)
#undef NERIN_ENGINE_EVENT_ENUM
    Count
};
const char* GetEngineEventName(EngineEvent event);

// What travels with an event; each event's line above says which fields it fills.
struct EngineEventArgs
{
    bool flag = false;
    int value = 0;
    Object* object = nullptr;
    AwakeFromLoadQueue* queue = nullptr;
};

typedef void (*EngineEventHandler)(const EngineEventArgs& args);
struct EngineEventBinding
{
    EngineEvent event;
    EngineEventHandler handler;
};

typedef void (*PlayerLoopStepFunction)();
struct PlayerLoopStepBinding
{
    PlayerLoopAction action;
    PlayerLoopStepFunction function;
};

struct EngineModule
{
    const char* name = "";
    // Hands the library's classes to the class registry (AddImplementedClass); RegisterAllClasses calls it
    // before it registers anything.
    void (*addClasses)() = nullptr;
    // Registers script bindings: the bindings' module registers every subsystem's (Runtime/ExportGenerated),
    // test programs their own. The script runtime calls every module's.
    void (*registerInternalCalls)() = nullptr;
    // The player-loop steps the library fills; a step belongs to one module.
    std::span<const PlayerLoopStepBinding> loopSteps;
    std::span<const EngineEventBinding> events;
};

// Installs a module table (the records must outlive it) and sends InstallServices. A loop step claimed by
// two modules stays with the first; the second is reported. An empty table uninstalls. The modules that
// were registered at run time (RegisterModuleInfo) leave with the table they were part of.
void SetEngineModules(std::span<const EngineModule* const> modules);
std::span<const EngineModule* const> GetEngineModules();
// Appends one record to the installed table (the record must outlive it) and sends InstallServices to
// that record alone. For modules that join at run time; main thread, while no frame runs.
void AddEngineModule(const EngineModule* module);
// Counts table changes, so that the player loop rebuilds its step table only when it must.
unsigned GetEngineModuleTableVersion();

// The running program's own table, which the build writes from the libraries the program links (see
// cmake/NerinModules.cmake): every module of those libraries once, in dependency order and the order a
// library states where it is declared (MODULE_AFTER), ties broken by library name. A program that asks
// the build for none has an empty one. Nothing installs it by itself: RegisterAvailableModules
// (Runtime/Modules/ModuleRegistration.h) does when nothing is installed yet.
std::span<const EngineModule* const> GetProgramEngineModules();

// Calls every handler of the event, in table order (tear-down events in reverse table order).
void SendEngineEvent(EngineEvent event, const EngineEventArgs& args = EngineEventArgs());
inline void SendEngineEvent(EngineEvent event, bool flag)
{
    EngineEventArgs args;
    args.flag = flag;
    SendEngineEvent(event, args);
}
// Whether any installed module answers the event.
bool HasEngineEventHandler(EngineEvent event);
// The module that fills the loop step, or null.
PlayerLoopStepFunction GetModuleLoopStep(PlayerLoopAction action);

// Calls every module's addClasses, then every module's registerInternalCalls (for the class registry and
// the script runtime), in table order.
void AddAllModuleClasses();
void RegisterAllModuleInternalCalls();

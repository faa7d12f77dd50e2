#pragma once
// How a subsystem plugs into the engine. There are two seams, and only two:
//
// 1. The module record (this file), for the life cycle. Every library above the core describes itself
//    once, in one `EngineModule`: the classes it adds to the class registry, its script bindings, the
//    player-loop steps it fills and the engine events it answers. A program keeps one table of these
//    records (the player's is PlatformDependent/LinuxPlayer/PlayerModules.cpp; tests and tools install
//    the few they link) and hands it to SetEngineModules once, at start. Start-up, the player loop, level
//    loading, pause, focus, resource reload and quit walk that table; none of them knows the modules.
//
// 2. Service interfaces, for one subsystem calling another and using the answer: an abstract class and
//    one pair of global accessors, GetIFoo/SetIFoo (Runtime/Interfaces, or the header of the library
//    that asks, e.g. Runtime/GfxDevice/IGfxShaderServices.h). The provider installs it when it receives
//    EngineEvent::InstallServices; while none is installed the accessor answers null and the caller does
//    what "nothing there" means.
//
// Engine events are the points of the life cycle at which the engine calls subsystems above the caller,
// named after what happens there and listed in the order the engine reaches them. An event nobody
// answers does nothing; several modules answering one event are called in table order. Events and loop
// steps run on the main thread, except where the list below says otherwise. The table is read-only
// while frames run; installing another table (tests) rebuilds the dispatch lists.

#include <cstddef>
#include <span>

#include "Runtime/Modules/PlayerLoopAction.h"

class Object;
class AwakeFromLoadQueue;
class ClassRegistrationContext;

// clang-format off
#define NERIN_ENGINE_EVENTS(DO) \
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
    DO(CleanupMono) DO(InputShutdown) DO(FlushTextMeshes) DO(CleanupShaders) DO(CleanupRenderBufferManager) \
    DO(CleanupGUIManager) DO(CleanupCursors) DO(ReleaseScreenManager) \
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
    DO(GfxDeviceShutdown) \
    /* Tearing every device resource down, in this order (FlushTextMeshes and ReleaseAllRenderTextures first). */ \
    DO(UnloadComputeBuffers) DO(DestroyComputeShaderData) DO(UnloadClothVBOs) DO(UnloadSkins) \
    DO(DeleteAllShaders) DO(UnloadTextures) DO(UnloadMeshVBOs) \
    /* Rebuilding them once the device exists again, in this order. */ \
    DO(ReloadMeshVBOs) DO(UploadTextures) DO(LoadDefaultShader) DO(RecreateShaders) DO(ResetFontTextures) \
    DO(LoadSkins) DO(ReloadClothVBOs) DO(CreateComputeShaderData) DO(ReloadComputeBuffers) \
    DO(ReinitBuiltinTextures) DO(ApplyRenderSettings) DO(AwakeTextMeshes)
// clang-format on

enum class EngineEvent
{
#define NERIN_ENGINE_EVENT_ENUM(name) name,
    NERIN_ENGINE_EVENTS(NERIN_ENGINE_EVENT_ENUM)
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
    // Registers the library's script bindings; the script runtime calls it with the engine's own.
    void (*registerInternalCalls)() = nullptr;
    // The player-loop steps the library fills; a step belongs to one module.
    std::span<const PlayerLoopStepBinding> loopSteps;
    std::span<const EngineEventBinding> events;
};

// Installs the program's module table (the records must outlive it) and sends InstallServices. A loop
// step claimed by two modules stays with the first; the second is reported. An empty table uninstalls.
void SetEngineModules(std::span<const EngineModule* const> modules);
std::span<const EngineModule* const> GetEngineModules();
// Counts table changes, so that the player loop rebuilds its step table only when it must.
unsigned GetEngineModuleTableVersion();

// Calls every handler of the event in table order.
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
// the script runtime).
void AddAllModuleClasses();
void RegisterAllModuleInternalCalls();

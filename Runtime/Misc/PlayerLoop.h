#pragma once
// PlayerLoop runs one frame: it paces and advances time, runs the fixed-step work as often as the
// elapsed time demands, runs the behaviours' per-frame methods, steps every engine system in a fixed
// order, renders, presents and cleans up.
//
// Every step is an entry of one table indexed by PlayerLoopAction, in frame order. Steps of subsystems
// built into this library (time, background loading, delayed calls, behaviour managers, physics and
// network managers through their manager slots, rendering through the graphics device) are installed by
// default; a later subsystem fills its own entries with SetPlayerLoopAction. An empty entry does nothing.
// An observer, when set, is told each step the frame takes, including empty ones (profiling and tests).
// Main thread only.

#include <cstdint>

#define NERIN_PLAYER_LOOP_ACTIONS(DO) \
    DO(SubstanceUpdate) DO(ProcessMouseInWindow) DO(PresentBeforeUpdate) DO(ResetFrameStatsBeforeUpdate) \
    DO(UpdateTime) DO(UpdateWebStreams) DO(UpdatePreloading) DO(SceneNotifyInvisible) \
    DO(RenderBufferGarbageCollect) DO(TextMeshGarbageCollect) DO(InputProcess) DO(DelayedCallsFrameStart) \
    DO(PhysicsRefreshWhenPaused) DO(PhysicsResetInterpolatedTransformPosition) DO(AudioFixedUpdate) \
    DO(FixedBehaviourUpdate) DO(AnimatorFixedUpdateFKMove) DO(AnimationFixedUpdate) DO(PhysicsFixedUpdate) \
    DO(AnimatorFixedUpdateRetargetIKWrite) DO(DelayedCallsFixedStep) DO(PhysicsDynamicUpdate) \
    DO(GUISendQueuedEvents) DO(SendMouseEvents) DO(NavMeshUpdate) DO(BehaviourUpdate) \
    DO(DelayedCallsAfterUpdate) DO(AnimatorUpdateFKMove) DO(AnimationUpdate) DO(AnimatorUpdateRetargetIKWrite) \
    DO(NetworkUpdate) DO(MasterServerUpdate) DO(ParticleSystemBeginUpdateAll) DO(LateBehaviourUpdate) \
    DO(DelayedCallsAfterLateUpdate) DO(AudioUpdate) DO(ParticleEmitterUpdateAll) DO(PhysicsSkinnedClothUpdate) \
    DO(ParticleSystemEndUpdateAll) DO(RenderersUpdateAll) DO(HookAfterRenderers) DO(SkinnedMeshesUpdate) \
    DO(UpdateManagerUpdate) DO(HookAfterUpdateManager) DO(VideoTexturesUpdate) DO(PlayerRender) \
    DO(DelayedCallsEndOfFrame) DO(UpdateCaptureScreenshot) DO(DeviceEndFrame) DO(PresentAfterDraw) \
    DO(ClearIntermediateRenderers) DO(SetRequestedResolution) DO(InputEndFrame) DO(FontFrameCount) \
    DO(ResetInputAxes) DO(GameCenterCallbacks) DO(ResetFrameStatsAfterPresent)

enum class PlayerLoopAction
{
#define NERIN_PLAYER_LOOP_ACTION_ENUM(name) name,
    NERIN_PLAYER_LOOP_ACTIONS(NERIN_PLAYER_LOOP_ACTION_ENUM)
#undef NERIN_PLAYER_LOOP_ACTION_ENUM
    Count
};
const char* GetPlayerLoopActionName(PlayerLoopAction action);

typedef void (*PlayerLoopActionFunction)();
typedef void (*PlayerLoopObserver)(PlayerLoopAction action);
void SetPlayerLoopAction(PlayerLoopAction action, PlayerLoopActionFunction function);
PlayerLoopActionFunction GetPlayerLoopAction(PlayerLoopAction action);
// Back to the built-in steps (later subsystems' entries empty).
void ResetPlayerLoopActions();
void SetPlayerLoopObserver(PlayerLoopObserver observer);

// The answers the loop reads once or several times per frame. A null entry takes the built-in answer:
// playing from IsWorldPlaying, fixed steps from the time manager, the device's present mode and state
// when a device exists (none: mode 0, not valid), no text-field input, the GUI not using the mouse.
struct PlayerLoopQueries
{
    bool (*isWorldPlaying)() = nullptr;
    bool (*stepFixedTime)() = nullptr;
    int (*getPresentMode)() = nullptr;
    bool (*isDeviceValid)() = nullptr;
    bool (*getTextFieldInput)() = nullptr;
    bool (*isGUIUsingMouse)() = nullptr;
    // The screen's refresh rate in Hz (0 or less when the screen does not tell).
    int (*getScreenRefreshRate)() = nullptr;
    // Invokes the managed mouse-event dispatch with its two arguments.
    void (*sendMouseEvents)(int guiUsesMouse, int alwaysOne) = nullptr;
    // The screen manager: window size in pixels, cursor state, resolution switches.
    void (*getScreenSize)(int& width, int& height) = nullptr;
    void (*setCursorInsideWindow)(bool inside) = nullptr;
    void (*setShowCursor)(bool show) = nullptr;
    bool (*screenSwitchToBatchmode)() = nullptr;
    void (*getCurrentResolution)(int& width, int& height) = nullptr;
    bool (*setResolutionImmediate)(int width, int height, bool fullScreen, int refreshRate) = nullptr;
};
void SetPlayerLoopQueries(const PlayerLoopQueries& queries);

// Per-frame accounting in nanosecond ticks of the monotonic clock, cleared after every present.
struct PlayerFrameStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t fixedPhysicsTicks;
    uint64_t behaviourTicks;
    uint64_t delayedCallTicks;
    uint64_t skinningTicks;
    uint64_t animationTicks;
    uint64_t renderTicks;
    int fixedStepCount;
};
const PlayerFrameStats& GetFrameStats();

// An embedding host's callback object; the loop calls it after the renderers' update and after the
// update manager.
class IHookEvent
{
public:
    virtual ~IHookEvent() {}
    virtual void Execute() = 0;
};

// One frame; always true. A nested call logs "PlayerLoop called recursively!" and does nothing.
bool PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook);
bool IsInsidePlayerLoop();

void PlayerRender(bool present);
// Tells the screen manager whether the input manager's mouse position lies inside the window.
void ProcessMouseInWindow();
// Both edges count as inside.
bool IsMouseInsideWindow(float x, float y, int width, int height);
// Re-applies the quality settings, then switches the screen to batch mode; false when the screen cannot.
bool SwitchToBatchmode();
// Re-applies the quality settings and switches to the resolution stored in the player preferences
// (the player settings' defaults where none is stored); false when the switch fails.
bool SwitchToStandaloneDefaultSettings();
void PlayerUpdateTime();
void PresentBeforeUpdate(int presentMode);
void PresentAfterDraw(int presentMode);
void PresentFrame();
void PresentAndSync();
// Runs the end-of-frame delayed calls outside the loop.
void PlayerSendFrameComplete();

void SetTargetFrameRate(int rate);
int GetTargetFrameRate();
int GetTargetFrameRateFromScripting();
int GetWantedVSyncCount();
int GetMaxSupportedVSyncCount();
float GetActualTargetFrameRate();
float GetActualTargetFrameRate(int vSyncCount);

// The pacing rate of a frame: 0 when vertical sync paces it (the count is non-zero and supported),
// otherwise the rate TimeManager::Sync sleeps to, in (0, 1000].
float ComputePacingRate(int vSyncCount, int maxSupportedVSyncCount, int screenRefreshRate, int targetFrameRate);

// Called with 1 right before and 0 right after every present; null for none.
typedef void (*PresentCallback)(int phase);
void SetPresentCallback(PresentCallback callback);
bool HasFrameToPresent();
void ResetPresentStateForTests();

// Monotonic clock in ticks (the unit of the frame statistics); on this platform a tick is a nanosecond.
uint64_t GetTimestamp();
// Tick conversions: nanoseconds of a tick count and back; a - b, or 0 when b is later than a; the tick
// value of a tick count divided by n (n > 0).
uint64_t GetProfileTime(uint64_t ticks);
uint64_t ProfileTimeToAbsoluteTime(uint64_t nanoseconds);
uint64_t SubtractAbsoluteTimeClamp(uint64_t a, uint64_t b);
uint64_t DivideAbsoluteTime(uint64_t ticks, int n);

#pragma once
// PlayerLoop runs one frame: it paces and advances time, runs the fixed-step work as often as the
// elapsed time demands, runs the behaviours' per-frame methods, steps every engine system in a fixed
// order, renders, presents and cleans up.
//
// Every step is an entry of one table indexed by PlayerLoopAction, in frame order. Steps of subsystems
// built into this library (time, background loading, delayed calls, behaviour managers, physics and
// network managers through their manager slots, rendering through the graphics device) are built in;
// every other step is filled by the engine module that claims it (EngineModule::loopSteps), and the
// table is rebuilt when the module table changes. An empty entry does nothing. The screen, input, GUI
// and script runtime are asked through their service interfaces; whether the world plays, how many fixed
// steps fall due and the present mode come from the world's flag, the time manager and the device.
// Main thread only.

#include <cstdint>

#include "Runtime/Modules/PlayerLoopAction.h"

typedef void (*PlayerLoopActionFunction)();
typedef void (*PlayerLoopObserver)(PlayerLoopAction action);
// Test seam: replaces one step until the table is next rebuilt. The loop-order tests
// (Tests/Runtime/Player/Startup/PlayerLoopTests.cpp) and the skinning-step test
// (Tests/Runtime/Filters/Deformation/SkinnedMeshUpdateTests.cpp) empty the steps they do not look at, or
// put a call of their own in one: the built-in steps do the work of subsystems a unit test does not start.
void SetPlayerLoopAction(PlayerLoopAction action, PlayerLoopActionFunction function);
PlayerLoopActionFunction GetPlayerLoopAction(PlayerLoopAction action);
// Back to the built-in and module steps.
void ResetPlayerLoopActions();
// Test seam: told each step the frame takes, including empty ones; null for none. The loop-order tests
// read the order from it, since an emptied step leaves no other trace.
void SetPlayerLoopObserver(PlayerLoopObserver observer);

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
// Paces the frame, then advances time: TimeManager::Sync unless the display's vertical sync paces it,
// which never holds for a batch-mode frame (nothing is presented).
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

// Called with 1 right before and 0 right after every present; null for none. A test seam: the player
// loop tests record the presents with it; the player installs none.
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

#include "Runtime/Player/PlayerLoop.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
    PlayerLoopActionFunction s_Actions[size_t(PlayerLoopAction::Count)];
    PlayerLoopObserver s_Observer = nullptr;
    // The module table the step table was last built from.
    unsigned s_StepsBuiltForTable = ~0u;

    bool s_InsidePlayerLoop = false;
    int gTargetFrameRate = -1;
    bool gHasFrameToPresent = false;
    bool gIsFirstFrame = true;
    PresentCallback g_PresentCallback = nullptr;
    PlayerFrameStats gFrameStats = {};
    // The present mode of the frame being run, for the present steps.
    int s_FramePresentMode = 0;
    // Whether the frame being run is a batch-mode one: nothing is presented, so no vertical sync paces it.
    bool s_FrameIsBatchMode = false;

    const int kMaximumFrameRate = 1000;
    const int kDefaultRefreshRate = 60;

    void SyncModuleSteps();

    void Run(PlayerLoopAction action)
    {
        if (s_Observer)
            s_Observer(action);
        if (PlayerLoopActionFunction function = s_Actions[size_t(action)])
            function();
    }

    void RunTimed(PlayerLoopAction action, uint64_t& ticks)
    {
        uint64_t start = GetTimestamp();
        Run(action);
        ticks += GetTimestamp() - start;
    }

    GameManager* ManagerInSlot(int slot)
    {
        return static_cast<GameManager*>(GetManagerPtrFromContext(slot));
    }

    void RunDelayedCalls(int modeMask)
    {
        if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr)
            GetDelayedCallManager().Update(modeMask);
    }

    bool QueryStepFixedTime()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr && time->StepFixedTime();
    }

    int QueryPresentMode()
    {
        GfxDevice* device = GetGfxDeviceIfMade();
        return device != nullptr ? int(device->GetPresentMode()) : int(GfxDevice::kPresentBeforeUpdate);
    }

    bool QueryDeviceValid()
    {
        GfxDevice* device = GetGfxDeviceIfMade();
        return device != nullptr && device->IsValidState();
    }

    int QueryRefreshRate()
    {
        IScreenManager* screen = GetIScreenManager();
        return screen ? screen->GetCurrentRefreshRate() : 0;
    }

    bool QueryTextFieldInput()
    {
        IInputManager* input = GetIInputManager();
        return input != nullptr && input->GetTextFieldInput();
    }

    float AbsoluteTimeScale()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time ? std::abs(time->GetTimeScale()) : 1.0f;
    }

    // The screen readies what the present draws last, then the device presents.
    void PresentDeviceFrame()
    {
        if (IScreenManager* screen = GetIScreenManager())
            screen->SetBlitMaterial();
        if (GfxDevice* device = GetGfxDeviceIfMade())
            device->PresentFrame();
    }

    void RunPresentSequence()
    {
        if (g_PresentCallback)
            g_PresentCallback(1);
        PresentDeviceFrame();
        gHasFrameToPresent = false;
        if (g_PresentCallback)
            g_PresentCallback(0);
        gFrameStats = PlayerFrameStats();
    }

    void ResetDeviceFrameStats()
    {
        if (GfxDevice* device = GetGfxDeviceIfMade())
            device->ResetFrameStats();
    }

    void InstallBuiltinActions()
    {
        std::fill(std::begin(s_Actions), std::end(s_Actions), nullptr);
        auto set = [](PlayerLoopAction action, PlayerLoopActionFunction function) { s_Actions[size_t(action)] = function; };
        set(PlayerLoopAction::ProcessMouseInWindow, &ProcessMouseInWindow);
        set(PlayerLoopAction::PresentBeforeUpdate, [] { PresentBeforeUpdate(s_FramePresentMode); });
        set(PlayerLoopAction::ResetFrameStatsBeforeUpdate, &ResetDeviceFrameStats);
        set(PlayerLoopAction::UpdateTime, &PlayerUpdateTime);
        set(PlayerLoopAction::UpdatePreloading, [] { GetPreloadManager().UpdatePreloading(); });
        set(PlayerLoopAction::DelayedCallsFrameStart, [] { RunDelayedCalls(DelayedCallManager::kRunStartupFrame); });
        set(PlayerLoopAction::PhysicsRefreshWhenPaused, [] {
            if (GameManager* physics = ManagerInSlot(ManagerContext::kPhysicsManager))
                physics->PhysicsRefreshWhenPaused();
        });
        set(PlayerLoopAction::PhysicsResetInterpolatedTransformPosition, [] {
            if (GameManager* physics = ManagerInSlot(ManagerContext::kPhysicsManager))
                physics->PhysicsResetInterpolatedTransformPosition();
        });
        set(PlayerLoopAction::FixedBehaviourUpdate, [] { GetFixedBehaviourManager().Update(); });
        set(PlayerLoopAction::PhysicsFixedUpdate, [] {
            if (GameManager* physics = ManagerInSlot(ManagerContext::kPhysicsManager))
                physics->PhysicsFixedUpdate();
        });
        set(PlayerLoopAction::DelayedCallsFixedStep, [] { RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate); });
        set(PlayerLoopAction::PhysicsDynamicUpdate, [] {
            if (GameManager* physics = ManagerInSlot(ManagerContext::kPhysicsManager))
                physics->PhysicsDynamicUpdate();
        });
        set(PlayerLoopAction::SendMouseEvents, [] {
            if (IScriptingRuntime* scripting = GetIScriptingRuntime())
            {
                IGUIManager* gui = GetIGUIManager();
                scripting->SendMouseEvents(gui != nullptr && gui->IsUsingMouse());
            }
        });
        set(PlayerLoopAction::BehaviourUpdate, [] { GetBehaviourManager().Update(); });
        set(PlayerLoopAction::DelayedCallsAfterUpdate, [] { RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate); });
        set(PlayerLoopAction::NetworkUpdate, [] {
            if (GameManager* network = ManagerInSlot(ManagerContext::kNetworkManager))
                network->NetworkUpdate();
        });
        set(PlayerLoopAction::MasterServerUpdate, [] {
            if (GameManager* masterServer = ManagerInSlot(ManagerContext::kMasterServerInterface))
                masterServer->NetworkUpdate();
        });
        set(PlayerLoopAction::LateBehaviourUpdate, [] { GetLateBehaviourManager().Update(); });
        set(PlayerLoopAction::DelayedCallsAfterLateUpdate, [] { RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate); });
        set(PlayerLoopAction::PhysicsSkinnedClothUpdate, [] {
            if (GameManager* physics = ManagerInSlot(ManagerContext::kPhysicsManager))
                physics->PhysicsSkinnedClothUpdate();
        });
        set(PlayerLoopAction::UpdateManagerUpdate, [] { GetUpdateManager().Update(); });
        set(PlayerLoopAction::PlayerRender, [] { PlayerRender(false); });
        set(PlayerLoopAction::DelayedCallsEndOfFrame, [] { RunDelayedCalls(DelayedCallManager::kEndOfFrame); });
        set(PlayerLoopAction::DeviceEndFrame, [] {
            if (GfxDevice* device = GetGfxDeviceIfMade())
                device->EndFrame();
        });
        set(PlayerLoopAction::PresentAfterDraw, [] { PresentAfterDraw(s_FramePresentMode); });
        set(PlayerLoopAction::ResetFrameStatsAfterPresent, &ResetDeviceFrameStats);
    }

    // The built-in steps, then the installed modules' steps in the empty ones. A module step for a
    // built-in step is refused once per table.
    void BuildStepTable()
    {
        InstallBuiltinActions();
        for (size_t i = 0; i < size_t(PlayerLoopAction::Count); ++i)
        {
            PlayerLoopStepFunction moduleStep = GetModuleLoopStep(PlayerLoopAction(i));
            if (moduleStep == nullptr)
                continue;
            if (s_Actions[i] != nullptr)
                ErrorString(Format("The player-loop step %s is the player's own; a module cannot fill it.", GetPlayerLoopActionName(PlayerLoopAction(i))));
            else
                s_Actions[i] = moduleStep;
        }
        s_StepsBuiltForTable = GetEngineModuleTableVersion();
    }

    void SyncModuleSteps()
    {
        if (s_StepsBuiltForTable != GetEngineModuleTableVersion())
            BuildStepTable();
    }
}

void SetPlayerLoopAction(PlayerLoopAction action, PlayerLoopActionFunction function)
{
    SyncModuleSteps();
    if (size_t(action) < size_t(PlayerLoopAction::Count))
        s_Actions[size_t(action)] = function;
}

PlayerLoopActionFunction GetPlayerLoopAction(PlayerLoopAction action)
{
    SyncModuleSteps();
    return size_t(action) < size_t(PlayerLoopAction::Count) ? s_Actions[size_t(action)] : nullptr;
}

void ResetPlayerLoopActions()
{
    BuildStepTable();
}

void SetPlayerLoopObserver(PlayerLoopObserver observer)
{
    s_Observer = observer;
}

const PlayerFrameStats& GetFrameStats()
{
    return gFrameStats;
}

uint64_t GetTimestamp()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

uint64_t GetProfileTime(uint64_t ticks)
{
    return ticks;
}

uint64_t ProfileTimeToAbsoluteTime(uint64_t nanoseconds)
{
    return nanoseconds;
}

uint64_t SubtractAbsoluteTimeClamp(uint64_t a, uint64_t b)
{
    return b > a ? 0 : a - b;
}

uint64_t DivideAbsoluteTime(uint64_t ticks, int n)
{
    return n > 0 ? ProfileTimeToAbsoluteTime(GetProfileTime(ticks) / uint64_t(n)) : 0;
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

bool PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook)
{
    if (s_InsidePlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    s_InsidePlayerLoop = true;
    SyncModuleSteps();

    Run(PlayerLoopAction::SubstanceUpdate);
    if (!batchMode)
        Run(PlayerLoopAction::ProcessMouseInWindow);
    s_FramePresentMode = QueryPresentMode();
    s_FrameIsBatchMode = batchMode;
    const bool playing = IsWorldPlaying();
    if (!batchMode)
        Run(PlayerLoopAction::PresentBeforeUpdate);
    if (s_FramePresentMode == GfxDevice::kPresentBeforeUpdate)
        Run(PlayerLoopAction::ResetFrameStatsBeforeUpdate);

    Run(PlayerLoopAction::UpdateTime);
    Run(PlayerLoopAction::UpdateWebStreams);
    Run(PlayerLoopAction::UpdatePreloading);
    if (performRendering)
        Run(PlayerLoopAction::SceneNotifyInvisible);
    Run(PlayerLoopAction::RenderBufferGarbageCollect);
    Run(PlayerLoopAction::TextMeshGarbageCollect);
    if (playing)
        Run(PlayerLoopAction::InputProcess);
    RunTimed(PlayerLoopAction::DelayedCallsFrameStart, gFrameStats.delayedCallTicks);

    if (AbsoluteTimeScale() < 0.000001f && GetManagerPtrFromContext(ManagerContext::kPhysicsManager) != nullptr)
        Run(PlayerLoopAction::PhysicsRefreshWhenPaused);

    int fixedSteps = 0;
    while (QueryStepFixedTime())
    {
        if (playing)
        {
            if (fixedSteps == 0)
                Run(PlayerLoopAction::PhysicsResetInterpolatedTransformPosition);
            Run(PlayerLoopAction::AudioFixedUpdate);
            RunTimed(PlayerLoopAction::FixedBehaviourUpdate, gFrameStats.fixedBehaviourTicks);
            Run(PlayerLoopAction::AnimatorFixedUpdateFKMove);
            RunTimed(PlayerLoopAction::AnimationFixedUpdate, gFrameStats.animationTicks);
            RunTimed(PlayerLoopAction::PhysicsFixedUpdate, gFrameStats.fixedPhysicsTicks);
            Run(PlayerLoopAction::AnimatorFixedUpdateRetargetIKWrite);
            RunTimed(PlayerLoopAction::DelayedCallsFixedStep, gFrameStats.delayedCallTicks);
        }
        ++fixedSteps;
    }
    gFrameStats.fixedStepCount = fixedSteps;

    if (playing)
        Run(PlayerLoopAction::PhysicsDynamicUpdate);

    const bool hadTextFieldInput = QueryTextFieldInput();
    Run(PlayerLoopAction::GUISendQueuedEvents);
    BuildSettings* build = GetBuildSettingsPtr();
    if (playing && build != nullptr && build->usesOnMouseEvents)
        Run(PlayerLoopAction::SendMouseEvents);
    Run(PlayerLoopAction::NavMeshUpdate);

    RunTimed(PlayerLoopAction::BehaviourUpdate, gFrameStats.behaviourTicks);
    RunTimed(PlayerLoopAction::DelayedCallsAfterUpdate, gFrameStats.delayedCallTicks);

    if (playing)
    {
        Run(PlayerLoopAction::AnimatorUpdateFKMove);
        RunTimed(PlayerLoopAction::AnimationUpdate, gFrameStats.animationTicks);
        Run(PlayerLoopAction::AnimatorUpdateRetargetIKWrite);
        Run(PlayerLoopAction::NetworkUpdate);
        Run(PlayerLoopAction::MasterServerUpdate);
    }

    Run(PlayerLoopAction::ParticleSystemBeginUpdateAll);
    RunTimed(PlayerLoopAction::LateBehaviourUpdate, gFrameStats.behaviourTicks);
    RunTimed(PlayerLoopAction::DelayedCallsAfterLateUpdate, gFrameStats.delayedCallTicks);
    Run(PlayerLoopAction::AudioUpdate);
    Run(PlayerLoopAction::ParticleEmitterUpdateAll);

    if (playing && performRendering && QueryDeviceValid())
        Run(PlayerLoopAction::PhysicsSkinnedClothUpdate);

    Run(PlayerLoopAction::ParticleSystemEndUpdateAll);
    Run(PlayerLoopAction::RenderersUpdateAll);
    if (hook)
    {
        Run(PlayerLoopAction::HookAfterRenderers);
        hook->Execute();
    }

    if (performRendering && QueryDeviceValid())
        RunTimed(PlayerLoopAction::SkinnedMeshesUpdate, gFrameStats.skinningTicks);

    Run(PlayerLoopAction::UpdateManagerUpdate);
    if (hook)
    {
        Run(PlayerLoopAction::HookAfterUpdateManager);
        hook->Execute();
    }

    if (performRendering)
    {
        if (QueryDeviceValid())
            Run(PlayerLoopAction::VideoTexturesUpdate);
        uint64_t renderStart = GetTimestamp();
        if (!batchMode)
            Run(PlayerLoopAction::PlayerRender);
        Run(PlayerLoopAction::DelayedCallsEndOfFrame);
        Run(PlayerLoopAction::UpdateCaptureScreenshot);
        if (!batchMode)
        {
            Run(PlayerLoopAction::DeviceEndFrame);
            Run(PlayerLoopAction::PresentAfterDraw);
        }
        // In present mode 1 the statistics were cleared by the present above, so the render time of
        // this frame is counted in the next record.
        gFrameStats.renderTicks += GetTimestamp() - renderStart;
    }

    Run(PlayerLoopAction::ClearIntermediateRenderers);
    Run(PlayerLoopAction::SetRequestedResolution);
    Run(PlayerLoopAction::InputEndFrame);
    Run(PlayerLoopAction::FontFrameCount);

    const bool hasTextFieldInput = QueryTextFieldInput();
    if (hasTextFieldInput && !hadTextFieldInput)
        Run(PlayerLoopAction::ResetInputAxes);
    Run(PlayerLoopAction::GameCenterCallbacks);
    if (s_FramePresentMode == GfxDevice::kPresentAfterDraw)
        Run(PlayerLoopAction::ResetFrameStatsAfterPresent);

    s_InsidePlayerLoop = false;
    return true;
}

void PlayerRender(bool present)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    if (!device.IsValidState())
    {
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        device.HandleInvalidState();
        return;
    }
    SendEngineEvent(EngineEvent::RenderOffscreenCameras);
    SendEngineEvent(EngineEvent::RenderCameras);
    SendEngineEvent(EngineEvent::GUIRepaint);
    Cursors::RenderSoftwareCursor();
    gHasFrameToPresent = true;
    if (present)
    {
        device.EndFrame();
        PresentFrame();
    }
}

void PresentFrame()
{
    PresentDeviceFrame();
    gHasFrameToPresent = false;
}

void PresentBeforeUpdate(int presentMode)
{
    if (presentMode == GfxDevice::kPresentBeforeUpdate && gHasFrameToPresent)
        RunPresentSequence();
}

void PresentAfterDraw(int presentMode)
{
    if (presentMode == GfxDevice::kPresentAfterDraw || (presentMode == GfxDevice::kPresentBeforeUpdate && gIsFirstFrame))
        RunPresentSequence();
    gIsFirstFrame = false;
}

void PresentAndSync()
{
    RunPresentSequence();
}

void PlayerSendFrameComplete()
{
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
}

void SetPresentCallback(PresentCallback callback)
{
    g_PresentCallback = callback;
}

bool HasFrameToPresent()
{
    return gHasFrameToPresent;
}

void ResetPresentStateForTests()
{
    gHasFrameToPresent = false;
    gIsFirstFrame = true;
    gFrameStats = PlayerFrameStats();
}

void SetTargetFrameRate(int rate)
{
    gTargetFrameRate = rate;
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

int GetTargetFrameRateFromScripting()
{
    return gTargetFrameRate;
}

int GetWantedVSyncCount()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality ? quality->GetCurrent().vSyncCount : 0;
}

int GetMaxSupportedVSyncCount()
{
    return gGraphicsCaps.maxVSyncInterval;
}

namespace
{
    float ClampFrameRate(float rate)
    {
        if (rate <= 0.0f || rate > float(kMaximumFrameRate))
            return float(kMaximumFrameRate);
        return rate;
    }

    float RefreshRateOrDefault(int refreshRate)
    {
        return float(refreshRate > 0 ? refreshRate : kDefaultRefreshRate);
    }
}

float ComputePacingRate(int vSyncCount, int maxSupportedVSyncCount, int screenRefreshRate, int targetFrameRate)
{
    if (vSyncCount != 0 && vSyncCount <= maxSupportedVSyncCount)
        return 0.0f;
    float rate = vSyncCount > 0 ? RefreshRateOrDefault(screenRefreshRate) / float(vSyncCount) : float(targetFrameRate);
    return ClampFrameRate(rate);
}

float GetActualTargetFrameRate(int vSyncCount)
{
    if (vSyncCount > 0)
        return ClampFrameRate(RefreshRateOrDefault(QueryRefreshRate()) / float(vSyncCount));
    return ClampFrameRate(float(gTargetFrameRate));
}

float GetActualTargetFrameRate()
{
    return GetActualTargetFrameRate(GetQualitySettingsPtr() ? GetWantedVSyncCount() : 0);
}

void PlayerUpdateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // A batch-mode frame presents nothing for the display to wait on: it sleeps out the rate the vertical
    // sync would give, or the target frame rate, as the window's timer does, so that a dedicated server
    // idles instead of spinning.
    const int maxSupported = s_FrameIsBatchMode ? 0 : GetMaxSupportedVSyncCount();
    float rate = ComputePacingRate(GetWantedVSyncCount(), maxSupported, QueryRefreshRate(), gTargetFrameRate);
    if (rate > 0.0f)
        time->Sync(rate);
    time->WaitForSmallestStep();
    time->Update();
}

bool IsMouseInsideWindow(float x, float y, int width, int height)
{
    return x >= 0.0f && x <= float(width) && y >= 0.0f && y <= float(height);
}

void ProcessMouseInWindow()
{
    IInputManager* input = GetIInputManager();
    IScreenManager* screen = GetIScreenManager();
    if (input == nullptr || screen == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    input->GetMousePosition(x, y);
    screen->SetCursorInsideWindow(IsMouseInsideWindow(x, y, screen->GetWidth(), screen->GetHeight()));
}

namespace
{
    void ReapplyQualitySettings()
    {
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // The stored preference, or none: two different defaults both coming back means nothing is stored.
    bool ReadPreference(IPlayerPrefs* prefs, const char* key, int& value)
    {
        if (prefs == nullptr)
            return false;
        int low = prefs->GetInt(key, INT_MIN);
        int high = prefs->GetInt(key, INT_MAX);
        if (low == INT_MIN && high == INT_MAX)
            return false;
        value = low;
        return true;
    }
}

bool SwitchToBatchmode()
{
    ReapplyQualitySettings();
    IScreenManager* screen = GetIScreenManager();
    return screen == nullptr || screen->SwitchToBatchmode();
}

bool SwitchToStandaloneDefaultSettings()
{
    ReapplyQualitySettings();
    PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    IPlayerPrefs* prefs = GetIPlayerPrefs();
    int width = settings ? settings->defaultScreenWidth : 0;
    int height = settings ? settings->defaultScreenHeight : 0;
    int fullScreen = settings ? int(settings->defaultIsFullScreen) : 0;
    bool hasWidth = ReadPreference(prefs, "Screenmanager Resolution Width", width);
    bool hasHeight = ReadPreference(prefs, "Screenmanager Resolution Height", height);
    ReadPreference(prefs, "Screenmanager Is Fullscreen mode", fullScreen);
    IScreenManager* screen = GetIScreenManager();
    if (screen == nullptr)
        return true;
    if (fullScreen != 0 && (!hasWidth || !hasHeight) && settings != nullptr && settings->defaultIsNativeResolution)
        screen->GetCurrentResolutionSize(width, height);
    bool switched = screen->SetResolutionImmediate(width, height, fullScreen != 0, 0);
    screen->SetShowCursor(true);
    return switched;
}

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"

#include "Runtime/Player/PlayerLoop.h"
#include "Tests/Runtime/Player/Startup/StartupTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
    std::vector<std::string> s_Steps;
    void RecordStep(PlayerLoopAction action) { s_Steps.push_back(GetPlayerLoopActionName(action)); }

    struct FrameScript
    {
        bool playing = true;
        int fixedSteps = 2; // at least 1: the first step after a time reset always falls due
        int presentMode = 0;
    };
    FrameScript s_Script;

    // The device's present mode is the script's.
    class ScriptedPresentDevice : public RecordingGfxDevice
    {
    public:
        PresentMode GetPresentMode() override { return PresentMode(s_Script.presentMode); }
    };

    // Real time stands still; a sleep moves it on.
    class StillClock : public RealtimeClock
    {
    public:
        double GetTimeSinceStartup() override { return now; }
        void Sleep(double seconds) override { now += seconds; }
        double now = 100.0;
    };

    class HookEvent : public IHookEvent
    {
    public:
        void Execute() override { s_Steps.push_back("hook"); }
    };

    // Every step recorded, none of them doing anything: the loop's own order is what is observed. The
    // world's flag, a time manager and a valid device give the loop its answers.
    class PlayerLoopOrderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (int i = 0; i < int(PlayerLoopAction::Count); ++i)
                SetPlayerLoopAction(PlayerLoopAction(i), nullptr);
            SetPlayerLoopObserver(&RecordStep);
            s_Script = FrameScript();
            m_WasPlaying = IsWorldPlaying();
            SetTimeManagerRealtimeClock(&m_Clock);
            m_Time = CreateObjectFromCode<TimeManager>();
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
            SetGfxDevice(&m_Device);
            s_Steps.clear();
        }
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
            SetTimeManagerRealtimeClock(nullptr);
            SetIsWorldPlaying(m_WasPlaying);
            SetPlayerLoopObserver(nullptr);
            ResetPlayerLoopActions();
        }
        // The frame clock stands where the script's number of fixed steps falls due: steps of 0.5 s from
        // a reset, the first at once.
        void RunFrame(bool batchMode, IHookEvent* hook = nullptr)
        {
            SetIsWorldPlaying(s_Script.playing);
            m_Time->ResetTime();
            m_Time->SetFixedDeltaTime(0.5F);
            m_Time->SetTime(0.5 * (s_Script.fixedSteps - 1));
            PlayerLoop(batchMode, true, hook);
        }

        StillClock m_Clock;
        TimeManager* m_Time = nullptr;
        ScriptedPresentDevice m_Device;
        bool m_WasPlaying = false;
    };
}

TEST_F(PlayerLoopOrderTest, OneFrameRunsEveryStepInOrder)
{
    HookEvent hook;
    RunFrame(false, &hook);
    const std::vector<std::string> fixedStep = { "AudioFixedUpdate", "FixedBehaviourUpdate", "AnimatorFixedUpdateFKMove",
                                                 "AnimationFixedUpdate", "PhysicsFixedUpdate",
                                                 "AnimatorFixedUpdateRetargetIKWrite", "DelayedCallsFixedStep" };
    std::vector<std::string> expected = { "SubstanceUpdate", "ProcessMouseInWindow", "PresentBeforeUpdate",
                                          "ResetFrameStatsBeforeUpdate", "UpdateTime", "UpdateWebStreams", "UpdatePreloading",
                                          "SceneNotifyInvisible", "RenderBufferGarbageCollect", "TextMeshGarbageCollect",
                                          "InputProcess", "DelayedCallsFrameStart", "PhysicsResetInterpolatedTransformPosition" };
    expected.insert(expected.end(), fixedStep.begin(), fixedStep.end());
    expected.insert(expected.end(), fixedStep.begin(), fixedStep.end());
    const std::vector<std::string> rest = {
        "PhysicsDynamicUpdate", "GUISendQueuedEvents", "NavMeshUpdate", "BehaviourUpdate", "DelayedCallsAfterUpdate",
        "AnimatorUpdateFKMove", "AnimationUpdate", "AnimatorUpdateRetargetIKWrite", "NetworkUpdate", "MasterServerUpdate",
        "ParticleSystemBeginUpdateAll", "LateBehaviourUpdate", "DelayedCallsAfterLateUpdate", "AudioUpdate",
        "ParticleEmitterUpdateAll", "PhysicsSkinnedClothUpdate", "ParticleSystemEndUpdateAll", "RenderersUpdateAll",
        "HookAfterRenderers", "hook", "SkinnedMeshesUpdate", "UpdateManagerUpdate", "HookAfterUpdateManager", "hook",
        "VideoTexturesUpdate", "PlayerRender", "DelayedCallsEndOfFrame", "UpdateCaptureScreenshot", "DeviceEndFrame",
        "PresentAfterDraw", "ClearIntermediateRenderers", "SetRequestedResolution", "InputEndFrame", "FontFrameCount",
        "GameCenterCallbacks" };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(s_Steps, expected);
    EXPECT_EQ(GetFrameStats().fixedStepCount, 2);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopOrderTest, NotPlayingConsumesFixedStepsWithoutTheirWork)
{
    s_Script.playing = false;
    s_Script.fixedSteps = 3;
    RunFrame(false);
    for (const char* step : { "InputProcess", "AudioFixedUpdate", "FixedBehaviourUpdate", "PhysicsFixedUpdate", "DelayedCallsFixedStep",
                              "PhysicsDynamicUpdate", "AnimationUpdate", "NetworkUpdate", "PhysicsSkinnedClothUpdate" })
        EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), step), 0) << step;
    EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), "BehaviourUpdate"), 1);
    EXPECT_EQ(GetFrameStats().fixedStepCount, 3);
}

TEST_F(PlayerLoopOrderTest, BatchModeDrawsNothingButRunsEndOfFrameWork)
{
    RunFrame(true);
    for (const char* step : { "ProcessMouseInWindow", "PresentBeforeUpdate", "PlayerRender", "DeviceEndFrame", "PresentAfterDraw" })
        EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), step), 0) << step;
    EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), "DelayedCallsEndOfFrame"), 1);
    EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), "UpdateCaptureScreenshot"), 1);
}

TEST_F(PlayerLoopOrderTest, PresentModeChoosesWhereFrameStatisticsAreReset)
{
    s_Script.presentMode = 1;
    RunFrame(false);
    EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), "ResetFrameStatsBeforeUpdate"), 0);
    EXPECT_EQ(s_Steps.back(), "ResetFrameStatsAfterPresent");
}

TEST_F(PlayerLoopOrderTest, NestedCallIsRefusedAndTheOuterFrameGoesOn)
{
    LogCapture log;
    SetPlayerLoopAction(PlayerLoopAction::BehaviourUpdate, [] { PlayerLoop(true, true, nullptr); });
    RunFrame(true);
    EXPECT_EQ(log.Count("PlayerLoop called recursively!"), 1);
    EXPECT_EQ(std::count(s_Steps.begin(), s_Steps.end(), "SubstanceUpdate"), 1);
    EXPECT_EQ(s_Steps.back(), "GameCenterCallbacks");
    EXPECT_FALSE(IsInsidePlayerLoop());
}

// A batch-mode frame presents nothing for the display to wait on: with a vertical sync count the device
// supports it still sleeps, to the rate that count gives, where a windowed frame leaves it to the display.
TEST_F(PlayerLoopOrderTest, BatchModeFramesSleepOutTheRateOfTheirVSyncCount)
{
    SetPlayerLoopAction(PlayerLoopAction::UpdateTime, &PlayerUpdateTime);
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    quality->m_QualitySettings[quality->m_CurrentQuality].vSyncCount = 1;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const int maxVSyncInterval = gGraphicsCaps.maxVSyncInterval;
    gGraphicsCaps.maxVSyncInterval = 4;
    for (bool batchMode : { false, true })
    {
        RunFrame(batchMode); // starts the pacing grid
        m_Clock.now += 0.005;
        const double before = m_Clock.now;
        RunFrame(batchMode);
        // No screen tells its refresh rate: 60 Hz, less the pacing's 0.1 ms allowance and the 5 ms gone.
        EXPECT_NEAR(m_Clock.now - before, batchMode ? 1.0 / 60.0 - 0.0001 - 0.005 : 0.0, 1e-6) << "batch mode " << batchMode;
    }
    gGraphicsCaps.maxVSyncInterval = maxVSyncInterval;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

TEST(PlayerLoopPacing, RateFollowsVSyncAndTargetFrameRate)
{
    const struct
    {
        int vSyncCount, maxSupported, refreshRate, targetFrameRate;
        float expected;
    } cases[] = {
        { 0, 4, 60, -1, 1000.0f },  // no limit: paced at 1000
        { 0, 4, 60, 0, 1000.0f },
        { 0, 4, 60, 5000, 1000.0f }, // never above 1000
        { 0, 4, 60, 30, 30.0f },
        { 1, 4, 60, 30, 0.0f },      // the display's vertical sync paces the frames
        { 4, 4, 60, 30, 0.0f },      // up to the largest count the device supports
        { 5, 4, 60, 30, 12.0f },
        { 2, 1, 60, -1, 30.0f },     // unsupported count: slept at refresh / count
        { 2, 1, 0, -1, 30.0f },      // a screen that does not tell counts as 60 Hz
        { 3, 0, 90, 10, 30.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ComputePacingRate(c.vSyncCount, c.maxSupported, c.refreshRate, c.targetFrameRate), c.expected)
            << c.vSyncCount << " " << c.maxSupported << " " << c.refreshRate << " " << c.targetFrameRate;
}

namespace
{
    std::vector<std::string> s_Presents;
    void RecordPresent(int phase) { s_Presents.push_back(phase ? "before" : "after"); }

    class PlayerLoopPresentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            SetPresentCallback(&RecordPresent);
            ResetPresentStateForTests();
            s_Presents.clear();
        }
        void TearDown() override
        {
            SetPresentCallback(nullptr);
            SetGfxDevice(nullptr);
            ResetPresentStateForTests();
        }
        // The calls of the frame that reached the device.
        std::vector<std::string> Frame()
        {
            m_Device.ClearCalls();
            PlayerLoop(false, true, nullptr);
            std::vector<std::string> calls;
            for (const std::string& call : m_Device.Calls())
                if (call == "BeginFrame" || call == "EndFrame" || call == "PresentFrame")
                    calls.push_back(call);
            return calls;
        }
        RecordingGfxDevice m_Device;
    };
}

TEST_F(PlayerLoopPresentTest, ModeZeroPresentsTheFirstImageAtOnceAndLaterOnesAtTheNextFrame)
{
    EXPECT_EQ(Frame(), (std::vector<std::string>{ "BeginFrame", "EndFrame", "PresentFrame" }));
    EXPECT_FALSE(HasFrameToPresent());
    EXPECT_EQ(Frame(), (std::vector<std::string>{ "BeginFrame", "EndFrame" }));
    EXPECT_TRUE(HasFrameToPresent());
    EXPECT_EQ(Frame(), (std::vector<std::string>{ "PresentFrame", "BeginFrame", "EndFrame" }));
    EXPECT_EQ(s_Presents, (std::vector<std::string>{ "before", "after", "before", "after" }));
}

TEST_F(PlayerLoopPresentTest, InvalidDeviceSkipsRenderingWithAMessage)
{
    LogCapture log;
    m_Device.SetValidState(false);
    Frame();
    EXPECT_EQ(log.Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 1);
    EXPECT_FALSE(HasFrameToPresent());
}

TEST(PlayerLoopWindow, MouseOnEitherEdgeIsInside)
{
    const struct { float x, y; bool inside; } cases[] = {
        { 0.0f, 0.0f, true }, { 640.0f, 480.0f, true }, { 320.0f, 240.0f, true }, { -1.0f, 10.0f, false },
        { 641.0f, 10.0f, false }, { 10.0f, 480.5f, false }, { 10.0f, -0.5f, false } };
    for (const auto& c : cases)
        EXPECT_EQ(IsMouseInsideWindow(c.x, c.y, 640, 480), c.inside) << c.x << ", " << c.y;
}

namespace
{
    class StoredPrefs : public IPlayerPrefs
    {
    public:
        int GetInt(const std::string& key, int defaultValue) override
        {
            auto found = m_Values.find(key);
            return found == m_Values.end() ? defaultValue : found->second;
        }
        void SetInt(const std::string& key, int value) override { m_Values[key] = value; }
        std::map<std::string, int> m_Values;
    };

    struct Resolution
    {
        int width = 0, height = 0;
        bool fullScreen = false;
    };
    Resolution s_Requested;
}

TEST(PlayerLoopWindow, StoredScreenSettingsFallBackToTheNativeResolutionInFullScreen)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->defaultScreenWidth = 800;
    settings->defaultScreenHeight = 600;
    settings->defaultIsNativeResolution = true;
    settings->defaultIsFullScreen = false;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    StoredPrefs prefs;
    SetIPlayerPrefs(&prefs);
    struct Screen : IScreenManager
    {
        bool GetShowCursor() const override { return true; }
        void GetCurrentResolutionSize(int& width, int& height) const override
        {
            width = 1920;
            height = 1080;
        }
        bool SetResolutionImmediate(int width, int height, bool fullScreen, int) override
        {
            s_Requested = { width, height, fullScreen };
            return true;
        }
    } screen;
    SetIScreenManager(&screen);

    const struct
    {
        std::map<std::string, int> stored;
        int width, height;
        bool fullScreen;
    } cases[] = {
        { {}, 800, 600, false },
        { { { "Screenmanager Is Fullscreen mode", 1 } }, 1920, 1080, true },
        { { { "Screenmanager Is Fullscreen mode", 1 }, { "Screenmanager Resolution Width", 1024 } }, 1920, 1080, true },
        { { { "Screenmanager Is Fullscreen mode", 1 }, { "Screenmanager Resolution Width", 1024 }, { "Screenmanager Resolution Height", 768 } },
          1024, 768, true },
        { { { "Screenmanager Resolution Width", 640 }, { "Screenmanager Resolution Height", 480 } }, 640, 480, false },
    };
    for (const auto& c : cases)
    {
        prefs.m_Values = c.stored;
        s_Requested = Resolution();
        EXPECT_TRUE(SwitchToStandaloneDefaultSettings());
        EXPECT_EQ(s_Requested.width, c.width);
        EXPECT_EQ(s_Requested.height, c.height);
        EXPECT_EQ(s_Requested.fullScreen, c.fullScreen);
    }

    SetIScreenManager(nullptr);
    SetIPlayerPrefs(nullptr);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
}

TEST(PlayerLoopClock, TickArithmeticClampsAndDivides)
{
    EXPECT_EQ(SubtractAbsoluteTimeClamp(1000, 400), 600u);
    EXPECT_EQ(SubtractAbsoluteTimeClamp(400, 1000), 0u);
    EXPECT_EQ(DivideAbsoluteTime(1000, 3), 333u);
    EXPECT_EQ(GetProfileTime(ProfileTimeToAbsoluteTime(123456789)), 123456789u);
    uint64_t a = GetTimestamp();
    EXPECT_GE(GetTimestamp(), a);
}

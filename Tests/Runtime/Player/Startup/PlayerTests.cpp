#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Runtime/Player/Startup/StartupTestEnvironment.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
    std::vector<std::string> s_Calls;
    bool s_QuitRequested = false;
    bool s_ScriptCancelsQuit = false;

    // The subsystems the player life cycle calls, recording the calls: audio, input and video answer engine
    // events; the screen, the input manager's quit flag and the preferences are their interfaces.
    const EngineEventBinding kRecordingEvents[] = {
        {EngineEvent::SetAudioPause, [](const EngineEventArgs& args) { s_Calls.push_back(args.flag ? "audio pause" : "audio resume"); }},
        {EngineEvent::ResetInputAfterPause, [](const EngineEventArgs&) { s_Calls.push_back("reset input"); }},
        {EngineEvent::StopVideoTextures, [](const EngineEventArgs&) { s_Calls.push_back("stop video"); }},
        {EngineEvent::InputShutdown, [](const EngineEventArgs&) { s_Calls.push_back("input shutdown"); }},
    };
    const EngineModule kRecordingModule = {.name = "Recording", .events = kRecordingEvents};

    struct RecordingServices : IScreenManager, IInputManager, IPlayerPrefs
    {
        bool GetShowCursor() const override { return true; }
        void SetCursorInsideWindow(bool inside) override { s_Calls.push_back(inside ? "cursor inside" : "cursor outside"); }
        void SetAllowCursorLock(bool allow) override { s_Calls.push_back(allow ? "allow lock" : "forbid lock"); }
        void GetMousePosition(float& x, float& y) const override { x = y = 0; }
        void SetQuitRequested(bool requested) override { s_QuitRequested = requested; }
        // A script's OnApplicationQuit runs between setting and reading the flag; the test plays its part.
        bool IsQuitRequested() const override { return s_ScriptCancelsQuit ? false : s_QuitRequested; }
        int GetInt(const std::string&, int defaultValue) override { return defaultValue; }
        void SetInt(const std::string&, int) override {}
        void Sync() override { s_Calls.push_back("sync prefs"); }
    } s_Services;

    void InstallRecording()
    {
        const EngineModule* const table[] = {&kRecordingModule};
        SetEngineModules(table);
        SetIScreenManager(&s_Services);
        SetIInputManager(&s_Services);
        SetIPlayerPrefs(&s_Services);
    }

    void RemoveRecording()
    {
        SetIScreenManager(nullptr);
        SetIInputManager(nullptr);
        SetIPlayerPrefs(nullptr);
        ReinstallTestModules();
    }

    class PlayerStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ResetPlayerStateForTests();
            InstallRecording();
            s_Calls.clear();
            s_QuitRequested = false;
            s_ScriptCancelsQuit = false;
        }
        void TearDown() override
        {
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                SetManagerPtrInContext(slot, nullptr);
            for (Object* object : m_Objects)
                DestroySingleObject(object);
            RemoveRecording();
            ResetPlayerStateForTests();
        }
        template<class T>
        T* InSlot(int slot)
        {
            T* object = CreateObjectFromCode<T>();
            m_Objects.push_back(object);
            SetManagerPtrInContext(slot, object);
            return object;
        }
        std::vector<Object*> m_Objects;
    };
}

TEST_F(PlayerStateTest, PauseTransitions)
{
    InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    const struct
    {
        PlayerPause from, to, result;
        std::vector<std::string> calls;
    } cases[] = {
        { kPauseRunning, kPauseAudioOnly, kPauseAudioOnly, { "audio pause" } },
        { kPauseAudioOnly, kPauseRunning, kPauseRunning, { "audio resume", "reset input" } },
        { kPauseRunning, kPauseSuspended, kPauseSuspended, { "audio pause", "cursor outside", "forbid lock" } },
        { kPauseSuspended, kPauseAudioOnly, kPauseSuspended, {} },
        { kPauseSuspended, kPauseRunning, kPauseRunning, { "audio resume", "reset input" } },
        { kPauseAudioOnly, kPauseAudioOnly, kPauseAudioOnly, {} },
    };
    for (const auto& c : cases)
    {
        SetPlayerPause(kPauseRunning);
        SetPlayerPause(c.from);
        s_Calls.clear();
        SetPlayerPause(c.to);
        EXPECT_EQ(GetPlayerPause(), c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(s_Calls, c.calls) << c.from << " -> " << c.to;
    }
}

TEST_F(PlayerStateTest, PauseBeforeBuildSettingsAreLoadedChangesNothing)
{
    SetPlayerPause(kPauseSuspended);
    EXPECT_EQ(GetPlayerPause(), kPauseRunning);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(PlayerStateTest, QuitBeforeAnyManagerIsLoadedSucceedsWithoutSendingAnything)
{
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_FALSE(s_QuitRequested);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(PlayerStateTest, CancelledQuitRestoresThePreviousPauseStateAndStopsNothing)
{
    InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    InSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
    PreloadManager& preload = GetPreloadManager();
    SetPlayerPause(kPauseAudioOnly);
    s_Calls.clear();
    s_ScriptCancelsQuit = true;

    EXPECT_FALSE(PlayerCleanup(true, false));
    EXPECT_EQ(GetPlayerPause(), kPauseAudioOnly);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(GetPreloadManagerPtr(), &preload);
}

TEST_F(PlayerStateTest, ForcedQuitCannotBeCancelled)
{
    InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    InSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
    GetPreloadManager();
    s_ScriptCancelsQuit = true;

    EXPECT_TRUE(PlayerCleanup(false, true));
    EXPECT_EQ(GetPlayerPause(), kPauseSuspended);
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{ "stop video", "cursor outside", "forbid lock", "sync prefs", "input shutdown" }));
}

TEST_F(PlayerStateTest, RunInBackgroundFollowsThePlayerSettings)
{
    EXPECT_FALSE(GetPlayerRunInBackground());
    InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    PlayerSettings* settings = InSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
    settings->runInBackground = false;
    SetPlayerPause(kPauseSuspended);
    SetPlayerRunInBackground(true);
    EXPECT_TRUE(GetPlayerRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPauseRunning);
}

TEST_F(PlayerStateTest, LoadManagersCreatesMissingManagersAndReportsDuplicates)
{
    LogCapture log;
    Object* first = InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    Object* second = CreateObjectFromCode<BuildSettings>();
    m_Objects.push_back(second);

    AwakeFromLoadQueue queue(kMemFile);
    LoadManagers(queue);

    EXPECT_EQ(log.Count("Multiple managers are loaded of type: BuildSettings"), 1);
    Object* bound = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    EXPECT_TRUE(bound == first || bound == second);
    Object* playerSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    ASSERT_NE(playerSettings, nullptr);
    EXPECT_STREQ(playerSettings->GetName(), "PlayerSettings");
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager != first && manager != second)
            m_Objects.push_back(manager);
    }
}

TEST_F(PlayerStateTest, LevelThatIsNotInTheBuildIsRefusedWithItsNameAndIndex)
{
    LogCapture log;
    InSlot<BuildSettings>(ManagerContext::kBuildSettings);
    std::string levelPath = "x", assetPath = "y";
    int index = 7;
    EXPECT_FALSE(GetLevelAndAssetPath("Missing", -1, &levelPath, &assetPath, &index));
    EXPECT_TRUE(levelPath.empty());
    EXPECT_TRUE(assetPath.empty());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(log.Count("Level 'Missing' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                        "To add a level to the build settings use the menu File->Build Settings..."), 1);
}

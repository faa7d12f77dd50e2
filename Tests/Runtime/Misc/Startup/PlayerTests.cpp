#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tests/Runtime/Misc/Startup/StartupTestEnvironment.h"

namespace
{
    std::vector<std::string> s_Calls;
    bool s_QuitRequested = false;
    bool s_ScriptCancelsQuit = false;

    PlayerHooks RecordingHooks()
    {
        PlayerHooks hooks;
        hooks.setAudioPause = [](bool pause) { s_Calls.push_back(pause ? "audio pause" : "audio resume"); };
        hooks.setCursorInsideWindow = [](bool inside) { s_Calls.push_back(inside ? "cursor inside" : "cursor outside"); };
        hooks.setAllowCursorLock = [](bool allow) { s_Calls.push_back(allow ? "allow lock" : "forbid lock"); };
        hooks.resetInputAfterPause = [] { s_Calls.push_back("reset input"); };
        hooks.stopVideoTextures = [] { s_Calls.push_back("stop video"); };
        hooks.inputShutdown = [] { s_Calls.push_back("input shutdown"); };
        hooks.syncPlayerPrefs = [] { s_Calls.push_back("sync prefs"); };
        hooks.setQuitRequested = [](bool requested) { s_QuitRequested = requested; };
        // A script's OnApplicationQuit runs between setting and reading the flag; the test plays its part.
        hooks.isQuitRequested = [] { return s_ScriptCancelsQuit ? false : s_QuitRequested; };
        return hooks;
    }

    class PlayerStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ResetPlayerStateForTests();
            SetPlayerHooks(RecordingHooks());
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
            SetPlayerHooks(PlayerHooks());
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
    StartupTest::LogCapture log;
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
    StartupTest::LogCapture log;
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

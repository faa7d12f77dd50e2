// The engine started the way the player starts it, on a data folder written by the serialized-file
// writer: both start-up phases with the settings and global managers from "mainData" (managers whose
// classes this build lacks included), level 0 through the preload manager, frames with the fixed step, a
// replacing load with survivors, an additive background load held at activation, and the clean-up.
// Each test starts the engine itself, so this program has no shared test environment; the data folder
// is written by a child process so that the engine's own start-up runs on a fresh process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    // Real time moves only when the test says so; sleeps advance it.
    class SteppedClock : public RealtimeClock
    {
    public:
        double GetTimeSinceStartup() override { return m_Now; }
        void Sleep(double seconds) override { m_Now += seconds; }
        double m_Now = 100.0;
    };

    // Collects what is printed to the player's console while it lives.
    class ConsoleCapture
    {
    public:
        ConsoleCapture() { Text().clear(); SetLogEntryHandler(&Record); }
        ~ConsoleCapture() { SetLogEntryHandler(nullptr); }
        const std::string& Get() const { return Text(); }

    private:
        static std::string& Text()
        {
            static std::string s_Text;
            return s_Text;
        }
        static void Record(LogType, const char* format, va_list args)
        {
            char buffer[1024];
            vsnprintf(buffer, sizeof(buffer), format, args);
            Text() += buffer;
        }
    };

    // Bytes a full implementation of a manager would have stored: little-endian 32-bit words.
    std::vector<uint8_t> StoredWords(std::initializer_list<uint32_t> words)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(w >> (8 * i)));
        return bytes;
    }

    std::string MakeTempFolder()
    {
        char pattern[] = "/tmp/nerin-startup-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? std::string(made) : std::string();
    }

    std::vector<std::string> SceneObjectNames()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(GameObject), &objects, true);
        std::vector<std::string> names;
        for (Object* object : objects)
            names.push_back(object->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    Nerin::GameObject* FindByName(const std::string& name)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(GameObject), &objects, true);
        for (Object* object : objects)
            if (name == object->GetName())
                return static_cast<Nerin::GameObject*>(object);
        return nullptr;
    }

    void AddGameObject(SerializedFileBuilder& file, Nerin::GameObject& go)
    {
        file.AddObject(go);
        for (int i = 0; i < go.GetComponentCount(); ++i)
            file.AddObject(go.GetComponentAtIndex(i));
    }

    // Writes mainData (settings managers and scene 0), level0 (scene 1) and level1 (scene 2), and
    // "settingsOnly", a main data file that holds the player settings alone. The input manager and the
    // graphics settings are stored as a full implementation would store them, and level0 carries render
    // settings the same way; this build has no class for any of the three.
    void WriteDataFolder(const std::string& folder)
    {
        DataFolderBuilder data;
        SerializedFileBuilder& mainData = data.AddFile("mainData");
        std::vector<Object*> made;
        auto manager = [&](Object* object, int slot) {
            made.push_back(object);
            mainData.AddObject(*object, slot + 1);
        };
        manager(CreateObjectFromCode<PlayerSettings>(), ManagerContext::kPlayerSettings);
        ASSERT_TRUE(mainData.AddRawObject(ManagerContext::kInputManager + 1, ClassID(InputManager), StoredWords({ 2, 0x40A00000, 1, 0 })));
        ASSERT_TRUE(mainData.AddRawObject(ManagerContext::kGraphicsSettings + 1, ClassID(GraphicsSettings), StoredWords({ 7, 9 })));
        manager(CreateObjectFromCode<TimeManager>(), ManagerContext::kTimeManager);
        manager(CreateObjectFromCode<DelayedCallManager>(), ManagerContext::kDelayedCallManager);
        BuildSettings* build = CreateObjectFromCode<BuildSettings>();
        build->levels = { "Assets/First.scene", "Assets/Second.scene", "Assets/Third.scene" };
        manager(build, ManagerContext::kBuildSettings);
        manager(CreateObjectFromCode<QualitySettings>(), ManagerContext::kQualitySettings);

        Nerin::GameObject* keeper = CreateGameObject("Keeper", "Transform", nullptr);
        Nerin::GameObject* child = CreateGameObject("KeeperChild", "Transform", nullptr);
        child->QueryComponent<Transform>()->SetParent(keeper->QueryComponent<Transform>());
        Nerin::GameObject* temporary = CreateGameObject("Temporary", "Transform", nullptr);
        for (Nerin::GameObject* go : { keeper, child, temporary })
            AddGameObject(mainData, *go);

        // Level 0's shared assets: the preload list at local ID 1 names an asset of the same file.
        SerializedFileBuilder& shared0 = data.AddFile(DataFolderBuilder::SharedAssetsFileName(0));
        PreloadData* preloadList = CreateObjectFromCode<PreloadData>();
        PreloadData* listed = CreateObjectFromCode<PreloadData>();
        listed->SetName("Listed");
        preloadList->m_Assets.push_back(PPtr<Object>(listed));
        shared0.AddObject(*preloadList, 1);
        shared0.AddObject(*listed, 2);
        made.push_back(preloadList);
        made.push_back(listed);

        SerializedFileBuilder& level1 = data.AddFile(DataFolderBuilder::LevelFileName(0));
        Nerin::GameObject* second = CreateGameObject("Second", "Transform", nullptr);
        AddGameObject(level1, *second);
        ASSERT_TRUE(level1.AddRawObject(1000, ClassID(RenderSettings), StoredWords({ 1, 0x3F000000, 0x3F000000, 0x3F000000 })));
        SerializedFileBuilder& level2 = data.AddFile(DataFolderBuilder::LevelFileName(1));
        Nerin::GameObject* additive = CreateGameObject("Additive", "Transform", nullptr);
        AddGameObject(level2, *additive);

        SerializedFileBuilder& settingsOnly = data.AddFile("settingsOnly");
        PlayerSettings* lonePlayerSettings = CreateObjectFromCode<PlayerSettings>();
        settingsOnly.AddObject(*lonePlayerSettings, ManagerContext::kPlayerSettings + 1);
        made.push_back(lonePlayerSettings);

        // Stripped player data: no type trees, every object read in its streamed layout.
        SerializedFileWriteOptions options;
        options.typeTrees = false;
        std::string error;
        ASSERT_TRUE(data.Write(folder, options, &error)) << error;

        for (Nerin::GameObject* go : { keeper, temporary, second, additive })
            DestroyObjectHighLevel(go, false);
        for (Object* object : made)
            DestroySingleObject(object);
    }

    // The engine that writes the data folder lives in a child process, which ends when the folder is
    // written; true when it wrote it.
    bool WriteDataFolderInChildProcess(const std::string& folder)
    {
        return RunInChild([&folder] {
                   bool written = InitializeEngineNoGraphics();
                   if (written)
                   {
                       WriteDataFolder(folder);
                       written = !::testing::Test::HasFailure();
                   }
                   return written ? 0 : 1;
               }) == 0;
    }

    // Frames until the condition holds; false after the bound (a hang, not a timing).
    template<class Condition>
    bool RunFramesUntil(SteppedClock& clock, Condition condition)
    {
        for (int frame = 0; frame < 3000; ++frame)
        {
            if (condition())
                return true;
            clock.m_Now += 0.01;
            PlayerLoop(true, true, nullptr);
            // The loading thread works in real time.
            Thread::Sleep(0.001);
        }
        return condition();
    }
}

const ::testing::Environment* const s_Modules = ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule}));

TEST(EngineStartup, MissingMainDataStopsBeforeAnythingIsCreated)
{
    std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    ConsoleCapture console;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder, folder));
    const std::string& out = console.Get();
    EXPECT_NE(out.find("No mainData file was found, quitting player!\n"), std::string::npos) << out;
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(EngineStartup, RunsLevelsFromAWrittenDataFolderAndCleansUp)
{
    const std::string startDirectory = File::GetCurrentDirectory();
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(WriteDataFolderInChildProcess(folder));
    SteppedClock clock;
    SetTimeManagerRealtimeClock(&clock);

    // Both phases as the player runs them. The input manager and the graphics settings have no class
    // in this build: they load as managers of their own class that skip their stored bytes with a
    // warning; the managers mainData lacks are created with their defaults.
    std::string versionOut;
    {
        LogCapture messages;
        {
            ConsoleCapture console;
            ASSERT_TRUE(PlayerInitEngineNoGraphics(folder, folder)) << console.Get();
        }
        EXPECT_EQ(messages.Count("The class 'InputManager' is not implemented in this build: the 16 bytes stored for it are skipped"), 1);
        EXPECT_EQ(messages.Count("The class 'GraphicsSettings' is not implemented in this build: the 8 bytes stored for it are skipped"), 1);
        ConsoleCapture console;
        ASSERT_TRUE(PlayerInitEngineGraphics(true)) << console.Get();
        ASSERT_TRUE(InitializeEngineGraphics(true));
        versionOut = console.Get();
        EXPECT_EQ(messages.Count("Mismatched serialization"), 0);
        EXPECT_EQ(messages.Count("Could not produce"), 0);
    }
    EXPECT_EQ(std::count(versionOut.begin(), versionOut.end(), '\n'), 1) << versionOut;
    EXPECT_NE(versionOut.find("Initialize engine version: 4.2.0f4 ("), std::string::npos) << versionOut;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        SCOPED_TRACE(GetManagerContextSlotClassName(slot));
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), context.m_ManagerClassIDs[slot]);
        EXPECT_STREQ(manager->GetName(), GetManagerContextSlotClassName(slot));
        bool stored = slot == ManagerContext::kPlayerSettings || slot == ManagerContext::kInputManager || slot == ManagerContext::kTimeManager
                      || slot == ManagerContext::kDelayedCallManager || slot == ManagerContext::kBuildSettings
                      || slot == ManagerContext::kGraphicsSettings || slot == ManagerContext::kQualitySettings;
        EXPECT_EQ(manager->IsPersistent(), stored);
    }
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager),
              Object::IDToPointerNoThreadCheck(GetPersistentManager().GetInstanceIDFromPathAndFileID("mainData", ManagerContext::kInputManager + 1)));

    // Level 0 from mainData. The main thread's waits end at the loading thread's signals (objects to
    // integrate, the operation done), never by running out: with waits of up to 10 s a missed signal
    // would show here.
    GetPreloadManager().SetMainThreadWaitScale(500.0);
    PlayerLoadFirstLevel();
    EXPECT_EQ(GetPreloadManager().GetMainThreadWaitsRunOut(), 0);
    GetPreloadManager().SetMainThreadWaitScale(1.0);
    EXPECT_EQ(SceneObjectNames(), (std::vector<std::string>{ "Keeper", "KeeperChild", "Temporary" }));
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "First");
    EXPECT_EQ(PlayerGetLevelCount(), 3);
    Object* listedAsset =
        Object::IDToPointerNoThreadCheck(GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2));
    ASSERT_NE(listedAsset, nullptr);
    EXPECT_STREQ(listedAsset->GetName(), "Listed");

    // Frames with the fixed step: a long frame is cut to the maximum step, at most 17 fixed steps.
    SetIsWorldPlaying(true);
    int mostFixedSteps = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        clock.m_Now += 1.0;
        PlayerLoop(true, true, nullptr);
        mostFixedSteps = std::max(mostFixedSteps, GetFrameStats().fixedStepCount);
    }
    EXPECT_EQ(mostFixedSteps, 17);

    // Delayed calls (coroutines, invokes, delayed destruction) are due by the time manager's clock.
    ASSERT_EQ(GetDelayedCallClock(), &GetTimeManagerDelayedCallClock());
    EXPECT_GT(GetTimeManager().GetFrameCount(), 0);
    EXPECT_EQ(GetDelayedCallClock()->GetFrameCount(), GetTimeManager().GetFrameCount());
    EXPECT_EQ(GetDelayedCallClock()->GetCurTime(), GetTimeManager().GetCurTime());

    // Level 1 replaces the scene; the object marked to survive keeps its child, and a marked object
    // destroyed before the load leaves the list.
    DontDestroyOnLoad(FindByName("Keeper"));
    Nerin::GameObject* temporary = FindByName("Temporary");
    ASSERT_NE(temporary, nullptr);
    DontDestroyOnLoad(temporary);
    DestroyObjectHighLevel(temporary, false);
    std::string levelPath, assetPath;
    int index = -1;
    ASSERT_TRUE(GetLevelAndAssetPath("Second", -1, &levelPath, &assetPath, &index));
    EXPECT_EQ(levelPath, "level0");
    EXPECT_EQ(assetPath, "sharedassets1.assets");
    EXPECT_EQ(index, 1);
    EXPECT_LT(GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID(), 0);
    LogCapture levelMessages;
    PreloadLevelOperation* replace = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, PreloadLevelOperation::kLoadLevel, false);
    EXPECT_TRUE(IsLoadingLevel());
    ASSERT_TRUE(RunFramesUntil(clock, [&] { return replace->IsDone(); }));
    replace->Release();
    EXPECT_EQ(SceneObjectNames(), (std::vector<std::string>{ "Keeper", "KeeperChild", "Second" }));
    Nerin::GameObject* keeper = FindByName("Keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->QueryComponent<Transform>()->GetChildrenCount(), 1);
    EXPECT_EQ(keeper->GetHideFlags() & 4, 0);
    EXPECT_EQ(PlayerGetLoadedLevel(), 1);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "Second");
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(renderSettings, nullptr);
    EXPECT_EQ(renderSettings->GetClassID(), ClassID(RenderSettings));
    // The level's own render settings, loaded from its file (a default one would have a run-time ID),
    // replaced the previous level's default.
    EXPECT_GT(renderSettings->GetInstanceID(), 0);
    EXPECT_EQ(Object::DerivedObjectCount(ClassID(RenderSettings)), 1);
    EXPECT_EQ(levelMessages.Count("The class 'RenderSettings' is not implemented in this build: the 16 bytes stored for it are skipped"), 1);
    ASSERT_EQ(GetLevelLoading().m_DontDestroyOnLoad.size(), 1u);
    EXPECT_EQ(GetLevelLoading().m_DontDestroyOnLoad[0].GetInstanceID(), keeper->GetInstanceID());

    // Level 2 additively in the background, held at activation with its progress at 0.9.
    ASSERT_TRUE(GetLevelAndAssetPath("", 2, &levelPath, &assetPath, &index));
    PreloadLevelOperation* additive =
        PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, PreloadLevelOperation::kLoadAdditiveLevel, false);
    additive->SetAllowSceneActivation(false);
    ASSERT_TRUE(RunFramesUntil(clock, [&] { return additive->GetProgress() >= 0.9f; }));
    for (int frame = 0; frame < 5; ++frame)
        PlayerLoop(true, true, nullptr);
    EXPECT_FALSE(additive->IsDone());
    EXPECT_FLOAT_EQ(additive->GetProgress(), 0.9f);
    EXPECT_EQ(SceneObjectNames(), (std::vector<std::string>{ "Keeper", "KeeperChild", "Second" }));
    additive->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunFramesUntil(clock, [&] { return additive->IsDone(); }));
    EXPECT_FLOAT_EQ(additive->GetProgress(), 1.0f);
    additive->Release();
    EXPECT_EQ(SceneObjectNames(), (std::vector<std::string>{ "Additive", "Keeper", "KeeperChild", "Second" }));
    EXPECT_EQ(PlayerGetLoadedLevel(), 1);

    // A main data file without an input manager stops the settings load at slot 1 with the exact text.
    EXPECT_EQ(PlayerLoadSettingsAndInput("settingsOnly"), "Could not preload global game manager #1");
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager), nullptr);

    // Shutdown in order: every object and manager goes, the persistent manager last.
    EXPECT_TRUE(PlayerCleanup(true, false));
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;

    SetTimeManagerRealtimeClock(nullptr);
    File::SetCurrentDirectory(startDirectory);
    std::filesystem::remove_all(folder);
}

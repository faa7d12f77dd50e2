// The engine started without graphics on a data folder written by the serialized-file writer: settings
// and global managers from "mainData", level 0 through the preload manager, frames with the fixed step,
// a replacing load with survivors, an additive background load held at activation, and the clean-up.
// Each test starts the engine itself, so this program has no shared test environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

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

    // Writes mainData (settings managers and scene 0), level0 (scene 1) and level1 (scene 2).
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
        SerializedFileBuilder& level2 = data.AddFile(DataFolderBuilder::LevelFileName(1));
        Nerin::GameObject* additive = CreateGameObject("Additive", "Transform", nullptr);
        AddGameObject(level2, *additive);

        std::string error;
        ASSERT_TRUE(data.Write(folder, SerializedFileWriteOptions(), &error)) << error;

        for (Nerin::GameObject* go : { keeper, temporary, second, additive })
            DestroyObjectHighLevel(go, false);
        for (Object* object : made)
            DestroySingleObject(object);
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
    ASSERT_TRUE(InitializeEngineNoGraphics());
    WriteDataFolder(folder);
    if (HasFatalFailure())
        return;
    SteppedClock clock;
    SetTimeManagerRealtimeClock(&clock);

    // First phase: the settings managers load in their order; this build has no input manager class, so
    // the second one stops the phase with the exact message.
    InitPathNamePersistentManager();
    File::SetCurrentDirectory(folder);
    EXPECT_EQ(PlayerLoadSettingsAndInput("mainData"), "Could not preload global game manager #1");
    ASSERT_NE(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), nullptr);
    EXPECT_TRUE(GetManagerPtrFromContext(ManagerContext::kPlayerSettings)->IsDerivedFrom(ClassID(PlayerSettings)));

    // Second phase without a device: the global managers, defaults for those mainData lacks.
    std::string versionOut;
    {
        ConsoleCapture console;
        ASSERT_TRUE(InitializeEngineGraphics(true));
        ASSERT_TRUE(InitializeEngineGraphics(true));
        versionOut = console.Get();
    }
    EXPECT_EQ(std::count(versionOut.begin(), versionOut.end(), '\n'), 1) << versionOut;
    EXPECT_NE(versionOut.find("Initialize engine version: 4.2.0f4 ("), std::string::npos) << versionOut;
    std::string globalManagers = PlayerLoadGlobalManagers("mainData");
    EXPECT_EQ(globalManagers.find("PlayerLoadGlobalManagers: "), 0u) << globalManagers;
    EXPECT_NE(globalManagers.find(" Missing InputManager"), std::string::npos) << globalManagers;
    for (int slot : { ManagerContext::kPlayerSettings, ManagerContext::kTimeManager, ManagerContext::kDelayedCallManager,
                      ManagerContext::kBuildSettings, ManagerContext::kQualitySettings })
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_TRUE(manager->IsPersistent()) << slot;
    }
    GetPersistentManager().DoneLoadingManagers();

    // Level 0 from mainData.
    PlayerLoadFirstLevel();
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

// Level loading and the bare player loop. LevelLoad: a level of 10,000 game objects with two components
// each, loaded additively through the preload manager and its loading thread (objects/s counts game
// objects). EmptyPlayerLoop: one frame of the loop with the managers loaded and nothing in the scene
// (the time per iteration is the frame overhead).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    const int kGameObjectCount = 10000;

    // The second component of every game object: a component without fields of its own, produced under
    // the mesh filter's class ID (a class this build registers from the class table only).
    class PlainComponent : public Nerin::Component
    {
    public:
        typedef Nerin::Component Super;
        PlainComponent(MemLabelId label, ObjectCreationMode mode) : Nerin::Component(label, mode) {}
        int GetClassIDVirtualInternal() const override { return ClassID(MeshFilter); }
        static Object* Produce(MemLabelId label, ObjectCreationMode mode) { return NERIN_NEW(PlainComponent, label)(label, mode); }
        static void RegisterClass()
        {
            Object::RegisterClass(ClassID(MeshFilter), ClassID(Component), "MeshFilter", int(sizeof(PlainComponent)), &Produce, false);
        }
        static void RegisterHooks() { RegisterInitializeClassCallback(ClassID(MeshFilter), &RegisterClass, nullptr, nullptr, nullptr); }
    };

    class SteppedClock : public RealtimeClock
    {
    public:
        double GetTimeSinceStartup() override { return m_Now; }
        void Sleep(double seconds) override { m_Now += seconds; }
        double m_Now = 100.0;
    };
    SteppedClock s_Clock;

    // The engine without graphics on a data folder of mainData (managers) and level0 (the big level).
    struct Engine
    {
        Engine()
        {
            char pattern[] = "/tmp/nerin-startup-bench-XXXXXX";
            folder = mkdtemp(pattern);
            AddImplementedClass(ClassID(MeshFilter), &PlainComponent::RegisterClass, &PlainComponent::RegisterHooks);
            static const EngineModule* const kModules[] = {&kPlayerModule};
            SetEngineModules(kModules);
            InitializeEngineNoGraphics();
            {
                DataFolderBuilder data;
                SerializedFileBuilder& mainData = data.AddFile("mainData");
                std::vector<Object*> made = { CreateObjectFromCode<PlayerSettings>(), CreateObjectFromCode<TimeManager>(),
                                              CreateObjectFromCode<DelayedCallManager>(), CreateObjectFromCode<BuildSettings>(),
                                              CreateObjectFromCode<QualitySettings>() };
                const int slots[] = { ManagerContext::kPlayerSettings, ManagerContext::kTimeManager, ManagerContext::kDelayedCallManager,
                                      ManagerContext::kBuildSettings, ManagerContext::kQualitySettings };
                static_cast<BuildSettings*>(made[3])->levels = { "Assets/Empty.scene", "Assets/Big.scene" };
                for (size_t i = 0; i < made.size(); ++i)
                    mainData.AddObject(*made[i], slots[i] + 1);
                SerializedFileBuilder& level = data.AddFile(DataFolderBuilder::LevelFileName(0));
                std::vector<Nerin::GameObject*> objects;
                for (int i = 0; i < kGameObjectCount; ++i)
                {
                    Nerin::GameObject* go = CreateGameObject("Object", "Transform", "MeshFilter", nullptr);
                    if (go->GetComponentCount() != 2)
                        std::abort();
                    level.AddObject(*go);
                    for (int c = 0; c < go->GetComponentCount(); ++c)
                        level.AddObject(go->GetComponentAtIndex(c));
                    objects.push_back(go);
                }
                data.Write(folder, SerializedFileWriteOptions());
                for (Nerin::GameObject* go : objects)
                    DestroyObjectHighLevel(go, false);
                for (Object* object : made)
                    DestroySingleObject(object);
            }
            SetTimeManagerRealtimeClock(&s_Clock);
            InitPathNamePersistentManager();
            File::SetCurrentDirectory(folder);
            InitializeEngineGraphics(true);
            PlayerLoadGlobalManagers("mainData");
            GetPersistentManager().DoneLoadingManagers();
            PlayerLoadFirstLevel();
            SetIsWorldPlaying(true);
        }
        ~Engine() { std::filesystem::remove_all(folder); }
        std::string folder;
    };

    Engine& GetEngine()
    {
        static Engine s_Engine;
        return s_Engine;
    }

    void LevelLoad(benchmark::State& state)
    {
        GetEngine();
        for (auto _ : state)
        {
            PreloadLevelOperation* operation =
                PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadAdditiveLevel, true);
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            operation->Release();
            state.PauseTiming();
            DestroyWorld(false);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kGameObjectCount);
    }
    BENCHMARK(LevelLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

    void EmptyPlayerLoop(benchmark::State& state)
    {
        GetEngine();
        for (auto _ : state)
        {
            s_Clock.m_Now += 0.02;
            PlayerLoop(true, true, nullptr);
        }
    }
    BENCHMARK(EmptyPlayerLoop)->Unit(benchmark::kMicrosecond);
}

NERIN_BENCHMARK_MAIN()

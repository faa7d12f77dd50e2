// Level loading, the bare player loop and the player program's start-up. LevelLoad: a level of 10,000
// game objects with two components each, loaded additively through the preload manager and its loading
// thread (objects/s counts game objects). EmptyPlayerLoop: one frame of the loop with the managers loaded
// and nothing in the scene (the time per iteration is the frame overhead). PlayerStartup: the release
// player program on the end-to-end benchmark's empty game (its managers and a level with only its timer
// script; one home for every run), in batch mode and in a window on a virtual X server of 1,024 x 768,
// in turn in every iteration; the script quits at its second Update. *_first_update_ms is what it
// measured from the program's start to its first Update, *_exit_ms the whole run (the first frame
// presented, one more frame and the quit); medians over the iterations. Skipped without an X server.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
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
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Display/XvfbServer.h"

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

    // The empty game's folder beside a copy of the player and its "Contents", and the X server, made once
    // and removed at exit. The game has the end-to-end benchmark's managers (run_end_to_end.py).
    struct PlayerGame
    {
        ~PlayerGame()
        {
            if (!root.empty())
                std::filesystem::remove_all(root);
        }
        std::string root;
        XvfbServer server;
        std::string error;
    };

    PlayerGame& GetPlayerGame()
    {
        static PlayerGame game;
        if (!game.root.empty() || !game.error.empty())
            return game;
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "nerin-player-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return game.error = "no scratch folder", game;
        game.root = pattern;
        fs::create_directories(game.root + "/Data/Managed");
        for (const char* assembly : {NERIN_ENGINE_ASSEMBLY, NERIN_BENCH_SCRIPTS})
            fs::copy_file(assembly, game.root + "/Data/Managed/" + fs::path(assembly).filename().string());
        std::ofstream(game.root + "/empty.scene") << "gameobject Timer\n  script BenchScripts.dll BenchTimer\n";
        ChildProgram writer;
        writer.arguments = {NERIN_WRITER_PROGRAM, game.root + "/Data", "mainData=129@1,13@2,78@3,116@6,30@7,5@8,141@12,47@13",
                            "--resolution-dialog", "0", "--scene", "mainData=" + game.root + "/empty.scene", "sharedassets0.assets="};
        const ChildResult written = RunChildProgram(writer);
        if (!written.Succeeded())
            return game.error = "the writer " + written.Describe() + ": " + written.output, game;
        fs::copy_file(NERIN_PLAYER_PROGRAM, game.root + "/NerinPlayer");
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, game.root + "/Contents", fs::copy_options::recursive);
        unsetenv("SDL_VIDEODRIVER");
        if (!game.server.Start(1024, 768, game.error))
            return game;
        return game;
    }

    std::string UnixSecondsNow()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec / 1000 + 1000000).substr(1);
    }

    struct StartupRun
    {
        double exitMs = 0;
        double firstUpdateMs = 0;
    };

    // One run of the player until its script quits at its second frame; false with the reason when it fails.
    bool PlayOnce(const PlayerGame& game, bool windowed, StartupRun& run, std::string& error)
    {
        ChildProgram player;
        // One home for every run, as a user's: the driver's shader cache is warm after the first.
        player.home = game.root + "/home";
        player.arguments = {game.root + "/NerinPlayer", "-logfile", game.root + "/run.log"};
        if (!windowed)
            player.arguments.insert(player.arguments.begin() + 1, "-batchmode");
        player.environment = {"NERIN_BENCH_FRAMES=1", "NERIN_BENCH_T0=" + UnixSecondsNow(),
                              windowed ? "DISPLAY=" + game.server.GetDisplay() : std::string("DISPLAY")};
        timespec start{}, end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const ChildResult result = RunChildProgram(player);
        clock_gettime(CLOCK_MONOTONIC, &end);
        if (!result.Succeeded())
            return error = "the player " + result.Describe(), false;
        run.exitMs = double(end.tv_sec - start.tv_sec) * 1000.0 + double(end.tv_nsec - start.tv_nsec) * 1e-6;
        std::ifstream log(game.root + "/run.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        std::smatch first;
        if (!std::regex_search(text, first, std::regex("bench first-frame-ms ([0-9.]+)")))
            return error = "the player's log has no timing", false;
        run.firstUpdateMs = std::stod(first[1]);
        return true;
    }

    double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
    }

    // Batch and windowed in turn in every iteration, so that the machine's load weighs on both alike.
    void PlayerStartup(benchmark::State& state)
    {
        PlayerGame& game = GetPlayerGame();
        if (!game.error.empty())
        {
            state.SkipWithError(game.error.c_str());
            return;
        }
        std::vector<double> batchExit, batchFirst, windowedExit, windowedFirst;
        for (auto _ : state)
        {
            StartupRun batch, windowed;
            std::string error;
            if (!PlayOnce(game, false, batch, error) || !PlayOnce(game, true, windowed, error))
            {
                state.SkipWithError(error.c_str());
                return;
            }
            batchExit.push_back(batch.exitMs);
            batchFirst.push_back(batch.firstUpdateMs);
            windowedExit.push_back(windowed.exitMs);
            windowedFirst.push_back(windowed.firstUpdateMs);
        }
        state.counters["batch_first_update_ms"] = Median(batchFirst);
        state.counters["batch_exit_ms"] = Median(batchExit);
        state.counters["windowed_first_update_ms"] = Median(windowedFirst);
        state.counters["windowed_exit_ms"] = Median(windowedExit);
    }
    BENCHMARK(PlayerStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
}

NERIN_BENCHMARK_MAIN()

// Careless scripts played by the player program in batch mode: messages and coroutines sent arguments
// their methods cannot take, engine calls from a thread of the script's own, sizes no heap can give and
// an exception thrown in every frame. Each is an error in the log, and the game plays on to its own quit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
size_t CarelessCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool CarelessHolds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A level of one game object running `scriptClass` of the test scripts, played in batch mode (under an
// address-space limit, in bytes, when one is given and the sanitizer's shadow memory allows); the log.
std::string PlayCarelessScript(PlayerSandbox& sandbox, const std::string& scriptClass, ChildResult& run, int guardSeconds = 120,
                       unsigned long long addressSpace = 0)
{
    const std::string scene = sandbox.Root() + "/careless.scene";
    WriteTextFile(scene, "gameobject Careless\n  script EndToEndScripts.dll " + scriptClass + "\n");
    std::string output;
    if (!sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                           "sharedassets0.assets=" },
                                 &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    EXPECT_TRUE(AddAssemblies(sandbox));
    const std::string logFile = sandbox.Root() + "/run.log";
    if (addressSpace != 0 && !IsBuiltWithAddressSanitizer())
        run = sandbox.Run({ "/usr/bin/prlimit", "--as=" + std::to_string(addressSpace), "--", sandbox.AppFolder() + "/NerinPlayer", "-batchmode",
                            "-logfile", logFile },
                          guardSeconds);
    else
        run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile }, guardSeconds);
    return fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
}

void ExpectCarelessGameQuit(const ChildResult& run, const std::string& log)
{
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    EXPECT_FALSE(CarelessHolds(log, "terminate called")) << log;
    EXPECT_FALSE(CarelessHolds(log, "Native Crash Reporting")) << log;
}
} // namespace

// SendMessage, BroadcastMessage, SendMessageUpwards and StartCoroutine by name with a string, a game
// object or an array for a number or a bool (Scripts/CarelessMessages.cs).
TEST(CarelessScriptLevel, AMessageWithAnArgumentItsMethodCannotTakeIsAnExceptionAndTheGamePlaysOn)
{
    PlayerSandbox sandbox;
    ChildResult run;
    const std::string log = PlayCarelessScript(sandbox, "CarelessMessages", run);
    ExpectCarelessGameQuit(run, log);
    EXPECT_EQ(5u, CarelessCount(log, "MissingMethodException")) << log;
    // The arguments the methods take arrive: 5 and 2.5 made 2, true, and three counts.
    EXPECT_TRUE(CarelessHolds(log, "CarelessMessages: playing at frame 10, damage 7, counted 3\n")) << log;
    EXPECT_EQ(1u, CarelessCount(log, "CarelessMessages: alive True\n")) << log;
}

// Scripts/ThreadedEngineCalls.cs: 4,000 calls from a thread while the main thread makes and destroys game
// objects in its frames.
TEST(CarelessScriptLevel, EngineCallsFromAScriptThreadAreRefusedEveryTimeAndChangeNothing)
{
    PlayerSandbox sandbox;
    ChildResult run;
    const std::string log = PlayCarelessScript(sandbox, "ThreadedEngineCalls", run);
    ExpectCarelessGameQuit(run, log);
    EXPECT_TRUE(CarelessHolds(log, "ThreadedEngineCalls: 4000 of 4000 refused, 0 others; first: GameObject.Internal_CreateGameObject can only be "
                           "called from the main thread.\n"))
        << log;
    EXPECT_TRUE(CarelessHolds(log, "ThreadedEngineCalls: shared at (1.0, 2.0, 3.0), from the thread False\n")) << log;
}

// Scripts/HugeSizes.cs: a heightmap of 131073 x 131073 samples (34 GB), a detail map of 10000 x 10000
// patches (8 GB) and 2^31 submeshes (80 GB) asked for by a script, and a screenshot 16 times the screen's
// size, in a player under a 4 GB address space as the fuzz tool runs it.
TEST(CarelessScriptLevel, SizesNoHeapCanGiveAreRefusedWithAnException)
{
    PlayerSandbox sandbox;
    ChildResult run;
    const std::string log = PlayCarelessScript(sandbox, "HugeSizes", run, 120, 4ull << 30);
    ExpectCarelessGameQuit(run, log);
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: heightmap resolution 100000 refused: ArgumentException: TerrainData.heightmapResolution 100000 would "
                           "make a heightmap of 131073 x 131073 samples; the largest is 4097 x 4097\n"))
        << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: detail resolution 1 << 20 by 8 refused: ArgumentException: TerrainData.SetDetailResolution(1048576, 8) "
                           "would make a detail map of 80000 x 80000 samples; the largest is 4096 x 4096\n"))
        << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: heightmap resolution 1025 taken\n")) << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: heightmap 1025, detail 0\n")) << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: int.MaxValue submeshes refused: ArgumentException: Mesh.subMeshCount 2147483647 is more than the "
                           "65536 submeshes a mesh may have\n"))
        << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: submeshes 3\n")) << log;
    // Whether the heap gives the shot's 300 MB depends on what else holds the address space: either it is
    // written or refused with a message.
    EXPECT_TRUE(fs::exists(sandbox.Root() + "/huge.png") || fs::exists(sandbox.AppFolder() + "/Data/huge.png") ||
                CarelessHolds(log, "Application.CaptureScreenshot: the 10240 x 7680 pixels of a shot 16 times the screen's size could not be allocated"))
        << log;
    EXPECT_TRUE(CarelessHolds(log, "HugeSizes: still playing\n")) << log;
}

// Scripts/NumberedExceptions.cs throws an exception holding the frame number in every frame of ten
// seconds: the log keeps a bounded number of them and says how many more there were.
TEST(CarelessScriptLevel, AnExceptionInEveryFrameFillsLessThanAMegabyteOfLogInTenSeconds)
{
    PlayerSandbox sandbox;
    ChildResult run;
    const std::string log = PlayCarelessScript(sandbox, "NumberedExceptions", run, 180);
    ExpectCarelessGameQuit(run, log);
    EXPECT_TRUE(CarelessHolds(log, "NumberedExceptions: done at frame ")) << log.substr(0, 4000);
    EXPECT_LT(log.size(), size_t(1) << 20);
    EXPECT_LE(CarelessCount(log, "InvalidOperationException: The boss is missing in frame "), 3u * 100u);
    EXPECT_TRUE(CarelessHolds(log, "Entries like \"InvalidOperationException: The boss is missing in frame ")) << log.substr(0, 4000);
    EXPECT_TRUE(CarelessHolds(log, "from the same place")) << log.substr(0, 4000);
}

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
    bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // A "mainData" that holds no managers: the data folder is found, and the engine then refuses it. It
    // keeps the run short whatever the engine can do.
    const std::vector<std::string> kMainDataWithoutManagers = { "mainData=" };
}

// Each line must appear after the one before it; the message names the first one missing.
::testing::AssertionResult ContainsInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines)
    {
        size_t found = text.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing (or out of order) in:\n" << text;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

TEST(PlayerProgram, WithoutDataFolderReportsItAndExitsWithOne)
{
    PlayerSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    ChildResult run = sandbox.RunPlayer({ "-batchmode" });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_TRUE(Contains(run.output, "Failed to locate data folder\n")) << run.output;
}

TEST(PlayerProgram, LogOptionsChooseWhereTheLogGoes)
{
    // "<file>" stands for a file in the sandbox, which holds "old text" before the run, and "<relative>"
    // for the same file named from the working directory the player was started in.
    const struct
    {
        std::vector<std::string> arguments;
        bool messageInFile, messageOnOutput, fileEmptied;
    } cases[] = {
        // Option names are matched without regard to case.
        { { "-batchmode", "-LogFile", "<file>" }, true, false, false },
        // A relative name is taken from where the player was started, not from its own folder.
        { { "-batchmode", "-logfile", "<relative>" }, true, false, false },
        // An option without a value has an empty value: the log stays on standard output.
        { { "-logfile", "-batchmode" }, false, true, false },
        // The cleaned log is opened for writing; the player's messages still go to the log.
        { { "-batchmode", "-cleanedLogFile", "<file>" }, false, true, true },
    };
    for (const auto& c : cases)
    {
        PlayerSandbox sandbox;
        const std::string file = sandbox.Root() + "/logs/run.log";
        WriteTextFile(file, "old text");
        std::vector<std::string> arguments = c.arguments;
        std::string trace;
        for (std::string& argument : arguments)
        {
            trace += argument + " ";
            if (argument == "<file>")
                argument = file;
            else if (argument == "<relative>")
                argument = "logs/run.log";
        }
        SCOPED_TRACE(trace);
        ChildResult run = sandbox.RunPlayer(arguments);
        EXPECT_EQ(1, run.exitStatus) << run.output;
        const std::string written = ReadTextFile(file);
        EXPECT_EQ(c.messageInFile, Contains(written, "Failed to locate data folder\n")) << written;
        EXPECT_EQ(c.messageOnOutput, Contains(run.output, "Failed to locate data folder\n")) << run.output;
        EXPECT_EQ(c.fileEmptied, written.empty()) << written;
    }
}

TEST(PlayerProgram, ChoosesContentsDataBeforeDataBesideTheProgram)
{
    // Which folders exist and hold a "mainData"; the folder the player must choose ("" for none).
    const struct
    {
        bool contentsData, contentsDataHasMainData, data, dataHasMainData;
        const char* chosen;
    } cases[] = {
        { true, true, false, false, "Contents/Data" },
        { false, false, true, true, "Data" },
        { true, true, true, true, "Contents/Data" },
        { true, false, true, true, "Data" },
        { true, false, true, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        PlayerSandbox sandbox;
        const std::string app = fs::canonical(sandbox.AppFolder()).string();
        auto make = [&](bool exists, bool hasMainData, const std::string& folder) {
            if (hasMainData)
                ASSERT_TRUE(sandbox.WriteDataFolder(folder, kMainDataWithoutManagers));
            else if (exists)
                fs::create_directories(app + "/" + folder + "/Managed");
        };
        make(c.contentsData, c.contentsDataHasMainData, "Contents/Data");
        make(c.data, c.dataHasMainData, "Data");

        ChildResult run = sandbox.RunPlayer({ "-batchmode" });
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(1, run.exitStatus) << run.output;
        if (*c.chosen == 0)
        {
            EXPECT_TRUE(Contains(run.output, "Failed to locate data folder\n")) << run.output;
            continue;
        }
        // The script runtime is started on the chosen folder's "Managed" folder.
        EXPECT_TRUE(Contains(run.output, "] = '" + app + "/" + c.chosen + "/Managed'")) << run.output;
        EXPECT_TRUE(Contains(run.output, "Failed to initialize engine\n")) << run.output;
        EXPECT_FALSE(Contains(run.output, "Failed to locate data folder")) << run.output;
    }
}

TEST(PlayerProgram, EngineThatCannotStartEndsWithOneAndLogsToPlayerLog)
{
    // With the player settings loaded the log opens "Player.log" in the log folder; the next settings
    // manager is missing, so the engine refuses the data folder.
    PlayerSandbox sandbox;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { "mainData=129@1" }));
    ChildResult run = sandbox.RunPlayer({ "-batchmode" });
    EXPECT_EQ(1, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_TRUE(Contains(log, "Could not preload global game manager #1")) << log << run.output;
    EXPECT_TRUE(Contains(log, "Failed to initialize engine\n")) << log;
}

TEST(PlayerProgram, GraphicsThatCannotStartEndsWithOne)
{
    // The settings load, then no OpenGL context can be made: the software rasteriser that "-force-gl-ref"
    // asks for is looked for in an empty driver folder.
    PlayerSandbox sandbox;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS }));
    fs::create_directories(sandbox.Root() + "/no-drivers");
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-force-gl-ref" }, 120, { "LIBGL_DRIVERS_PATH=" + sandbox.Root() + "/no-drivers" });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(1, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_TRUE(ContainsInOrder(log, { "PlayerInitEngineGraphics: InitializeEngineGraphics failed\n",
                                       "Failed to initialize engine graphics\n" }));
    EXPECT_FALSE(Contains(log, "Failed to initialize engine\n")) << log;
}

// With the stack limit so large that no thread can get the default stack, the player says why and ends
// with 1, batch and windowed, before anything waits for a thread that never starts; it never aborts.
TEST(PlayerProgram, WithoutThreadsTheStartEndsWithOneAndItsReason)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS }));
    const struct
    {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    } cases[] = {
        { { "-batchmode" }, {} },
        { {}, { "SDL_VIDEODRIVER=offscreen" } },
    };
    for (const auto& c : cases)
    {
        const std::string log = sandbox.Root() + "/run.log";
        std::vector<std::string> command = { "/bin/sh", "-c", "ulimit -s 400000000 && exec \"$0\" \"$@\"", sandbox.AppFolder() + "/NerinPlayer" };
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        command.insert(command.end(), { "-logfile", log });
        ChildResult run = sandbox.Run(command, 120, c.environment);
        const std::string text = ReadTextFile(log);
        EXPECT_FALSE(run.timedOut) << text;
        EXPECT_EQ(0, run.signal) << text << run.output;
        EXPECT_EQ(1, run.exitStatus) << text << run.output;
        EXPECT_TRUE(Contains(text, "Could not create a thread (Resource temporarily unavailable): the player cannot run without threads\n"))
            << text << run.output;
    }
}

// With a limit on the number of threads (a user's or a container's), the player plays the sample game on
// the threads it gets and exits with 0, or, when it cannot have the few it needs at start-up, ends with
// 1 and its reason; never a signal or a hang. The limit is set for an unused user, which needs root.
TEST(PlayerProgram, WithFewThreadsTheSampleGamePlaysOrTheStartEndsWithItsReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the thread limit is set for another user, which needs root";
    PlayerSandbox sandbox;
    std::error_code error;
    fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const struct
    {
        int threads;
        int exitStatus;
        std::vector<std::string> logLines;
    } cases[] = {
        { 3, 1, { "Could not create a thread (Resource temporarily unavailable): the player cannot run without threads\n" } },
        { 4, 0, { "threads can be created at once (Resource temporarily unavailable): the software rasteriser draws on the calling thread\n",
                  "[audio kit] no stream thread", "PlayerController: played 3 frames, quitting\n", "PlayerController: OnApplicationQuit\n" } },
        // Whether 20 threads are scarce depends on the processors the player may use (a worker and a
        // rasteriser thread for each): the game plays either way.
        { 20, 0, { "PlayerController: played 3 frames, quitting\n" } },
    };
    for (const auto& c : cases)
    {
        const std::string log = sandbox.Root() + "/threads" + std::to_string(c.threads) + ".log";
        fs::permissions(sandbox.Root(), fs::perms::all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.Root()))
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add, error);
        ChildResult run = sandbox.Run({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/bash", "-c",
                                        "ulimit -u " + std::to_string(c.threads) + " && exec \"$0\" \"$@\"",
                                        sandbox.AppFolder() + "/NerinPlayer", "-batchmode", "-logfile", log },
                                      120);
        const std::string text = ReadTextFile(log);
        EXPECT_FALSE(run.timedOut) << c.threads << text;
        EXPECT_EQ(0, run.signal) << c.threads << text << run.output;
        EXPECT_EQ(c.exitStatus, run.exitStatus) << c.threads << text << run.output;
        EXPECT_TRUE(ContainsInOrder(text, c.logLines)) << c.threads << text;
    }
}

TEST(PlayerProgram, DamagedMainDataIsRefusedWithItsReason)
{
    const std::string sample = ReadTextFile(std::string(NERIN_SAMPLE_DATA_FOLDER) + "/mainData");
    ASSERT_GT(sample.size(), 100u);
    std::string newerVersion = sample;
    newerVersion[11] = 10;  // the big-endian format version word at byte 8
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        { "empty", "", "it is 0 bytes long, shorter than the 20-byte header" },
        { "truncated", sample.substr(0, sample.size() / 2), "(the file is truncated)" },
        { "newer format version", newerVersion, "its format version 10 is not supported" },
        { "not a serialized file", std::string("\x00\x00\x00\x10not a serialized file", 25), "is not supported" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerSandbox sandbox;
        WriteTextFile(sandbox.AppFolder() + "/Data/mainData", c.bytes);
        ChildResult run = sandbox.RunPlayer({ "-batchmode" });
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(1, run.exitStatus) << run.output;
        EXPECT_TRUE(ContainsInOrder(run.output, { "The serialized file '", "/Data/mainData' cannot be read: ", c.reason,
                                                  "Could not preload global game manager #0", "Failed to initialize engine\n" }));
    }
}

// Without -batchmode the sample game does not quit by itself: it plays on past its first frames until it
// is ended (here by SIGTERM, which the player takes as a request to quit: it runs its quit sequence and
// exits with 0; closing the window is SampleGameShowcaseTests' part).
TEST(PlayerProgram, TheSampleGamePlaysInAWindowUntilItIsEnded)
{
    XvfbServer server;
    std::string error;
    const bool hasServer = server.Start(1280, 1024, error);
    // Under an X server, and where there is none under SDL's offscreen driver.
    const std::vector<std::vector<std::string>> environments = {
        {"SDL_VIDEODRIVER=offscreen"},
        {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.GetDisplay()},
    };
    for (size_t i = 0; i < environments.size(); ++i)
    {
        if (i == 1 && !hasServer)
        {
            std::printf("no X server for the windowed run: %s\n", error.c_str());
            continue;
        }
        SCOPED_TRACE(environments[i].front());
        PlayerSandbox sandbox;
        std::error_code copyError;
        fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();
        // The default resources, with the shader that stretches an off-screen frame.
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();
        const std::string logFile = sandbox.Root() + "/home/.local/state/Nerin/Player.log";
        // Ended once the signal's watcher has logged its tenth frame (and the grounds are in).
        bool ended = false;
        ChildResult run = sandbox.RunPlayer({}, 240, environments[i], [&](pid_t player) {
            if (ended || !fs::exists(logFile))
                return;
            const std::string log = ReadTextFile(logFile);
            if (Contains(log, "SignalWatcher: frame 10 ") && Contains(log, "ShowcasePanel: the grounds are loaded\n"))
            {
                kill(player, SIGTERM);
                ended = true;
            }
        });
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(ended) << run.output;
        EXPECT_EQ(0, run.exitStatus) << run.output;
        const std::string log = ReadTextFile(logFile);
        EXPECT_TRUE(ContainsInOrder(log, {"PlayerController: Start\n", "PlayerController: playing until the window is closed\n",
                                          "PlayerController: Update 3\n", "SignalWatcher: frame 10 ", "PlayerController: OnApplicationQuit\n"}))
            << log;
        EXPECT_FALSE(Contains(log, "played 3 frames, quitting")) << log;
        EXPECT_FALSE(Contains(log, "could not be loaded")) << log;
        EXPECT_FALSE(Contains(log, "asset bundle did not load")) << log;
    }
}

TEST(PlayerProgram, SampleGamePlaysItsScriptUntilItQuitsAndExitsWithZero)
{
    PlayerSandbox sandbox;
    std::error_code error;
    fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();

    ChildResult run = sandbox.RunPlayer({ "-batchmode" });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_TRUE(ContainsInOrder(log, { "/Data/Managed/SampleGame.dll into", "PlayerController: Awake\n", "PlayerController: Start\n",
                                       "PlayerController: placed Barrel(Clone) from the asset bundle\n",
                                       "PlayerController: Update 1\n", "PlayerController: Update 2\n", "PlayerController: Update 3\n",
                                       "PlayerController: played 3 frames, quitting\n", "PlayerController: OnApplicationQuit\n" }));
    // The quit asked for in frame 3 ends the game before another frame.
    EXPECT_FALSE(Contains(log, "Update 4")) << log;
    EXPECT_FALSE(Contains(log, "script on this Behaviour is missing")) << log;
    EXPECT_FALSE(Contains(log, "not yet initialized")) << log;
    EXPECT_FALSE(Contains(log, "asset bundle did not load")) << log;
}

TEST(PlayerProgram, CancelledQuitKeepsTheGameRunningUntilTheNextQuit)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/quit.scene";
    WriteTextFile(scene, "gameobject Quitter\n  script EndToEndScripts.dll QuitAfterCancel\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                  "sharedassets0.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string written = ReadTextFile(log);
    EXPECT_TRUE(ContainsInOrder(written, { "frame 1\n", "frame 2\n", "quit cancelled\n", "frame 3\n", "frame 4\n", "frame 5\n",
                                           "quit accepted\n" }));
    EXPECT_FALSE(Contains(written, "frame 6")) << written;
}

// A script with OnGUI gets its GUI calls every frame of the windowed player (the repaint after the cameras),
// and the built-in GUI skin it loads twice is one object.
TEST(PlayerProgram, OnGUIRunsEveryFrameOfTheWindowedPlayer)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/gui.scene";
    WriteTextFile(scene, "gameobject Painter\n  script EndToEndScripts.dll GUIFrames\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                  "sharedassets0.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-logfile", log }, 120, { "SDL_VIDEODRIVER=offscreen" });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string written = ReadTextFile(log);
    EXPECT_TRUE(ContainsInOrder(written, { "OnGUI in frame 1\n", "OnGUI in frame 2\n" })) << written;
    // The built-in skin is there, and loading it again gives the same object.
    EXPECT_TRUE(Contains(written, "GUI skin found, loaded twice: one object\n")) << written;
}

// The core classes' suite of Scripts/CoreSuite.cs, run by the player on three levels.
TEST(PlayerProgram, CoreSuitePassesInThePlayer)
{
    PlayerSandbox sandbox;
    const std::string suite = sandbox.Root() + "/suite.scene", second = sandbox.Root() + "/second.scene",
                      third = sandbox.Root() + "/third.scene";
    WriteTextFile(suite, "gameobject Suite\n  script EndToEndScripts.dll CoreSuite\n"
                         "gameobject Fixture\n  position 10 0 0\n"
                         "gameobject FixtureChild\n  parent Fixture\n  position 1 2 3\n");
    WriteTextFile(second, "gameobject SecondMarker\n");
    WriteTextFile(third, "gameobject ThirdMarker\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--levels",
                                                  "Assets/Suite.scene,Assets/Levels/Second.scene,Assets/Third.scene",
                                                  "--scene", "mainData=" + suite, "sharedassets0.assets=",
                                                  "level0=", "--scene", "level0=" + second, "sharedassets1.assets=",
                                                  "level1=", "--scene", "level1=" + third, "sharedassets2.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));

    ChildResult run = sandbox.RunPlayer({ "-batchmode" });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string log = ReadTextFile(sandbox.Root() + "/home/.local/state/Nerin/Player.log");
    EXPECT_TRUE(ContainsInOrder(log, { "CoreSuite: started in level 0\n", "CoreSuite log: plain message\n", "CoreSuite log: warning message\n",
                                       "CoreSuite log: error message\n",
                                       "Level 'Nope' (-1) couldn't be loaded because it has not been added to the build settings.",
                                       "CoreSuite done: " }));
    EXPECT_TRUE(Contains(log, " checks, 0 failed\n")) << log;
    EXPECT_FALSE(Contains(log, "CoreSuite FAIL")) << log;
    EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// Meshes written whole and packed by the data-folder writer load in the player with the level.
TEST(PlayerProgram, LevelWithWrittenMeshesLoads)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/meshes.scene", meshes = sandbox.Root() + "/meshes.txt";
    WriteTextFile(scene, "gameobject Checker\n  script EndToEndScripts.dll MeshesLoaded\n");
    WriteTextFile(meshes, "mesh GeoCube cube\nmesh GeoPackedCube cube compression 2\nmesh GeoPackedQuad quad compression 3\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                  "--meshes", "mainData=" + meshes, "sharedassets0.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::string written = ReadTextFile(log);
    EXPECT_TRUE(Contains(written, "meshes: GeoCube,GeoPackedCube,GeoPackedQuad\n")) << written;
    EXPECT_FALSE(Contains(written, "damaged")) << written;
    EXPECT_FALSE(Contains(written, "Could not produce")) << written;
}

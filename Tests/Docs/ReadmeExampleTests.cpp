// Plays the README's worked example as a newcomer would, exactly as it is written: the files of its code
// blocks are written into a folder that stands for the repository's (the build folder linked in as
// "build/release" and the engine's sources as "Runtime"), its commands run there in a home of their own,
// and the game they start plays on a virtual X server until Escape, pressed with xdotool, quits it.
// Screenshots taken while it plays show the lit, textured box moving; its log lines say where it is.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdlib>

#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
    const char kMoverLine[] = "Mover: the box is at x ";

    struct ExampleFile
    {
        std::string path;
        std::string text;
    };

    struct Example
    {
        std::vector<ExampleFile> files;
        // The shell commands, as one script.
        std::string commands;
    };

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The code blocks of the README's section "Making a game": a block right after a line that starts with
    // a file name in backticks holds that file; a block marked "sh" holds commands. Blocks of other
    // sections are not part of the example.
    Example ReadExample(const std::string& readme)
    {
        Example example;
        std::istringstream lines(readme);
        std::string line, previous;
        bool inSection = false;
        while (std::getline(lines, line))
        {
            if (line.rfind("## ", 0) == 0)
                inSection = line == "## Making a game";
            if (!inSection)
                continue;
            if (line.rfind("```", 0) != 0)
            {
                if (!line.empty())
                    previous = line;
                continue;
            }
            const std::string info = line.substr(3);
            std::string block;
            while (std::getline(lines, line) && line.rfind("```", 0) != 0)
                block += line + "\n";
            if (info == "sh")
                example.commands += block;
            else if (previous.size() > 2 && previous[0] == '`' && previous.find('`', 1) != std::string::npos)
                example.files.push_back({previous.substr(1, previous.find('`', 1) - 1), block});
            previous.clear();
        }
        return example;
    }

    int CountOf(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    // Waits until the file holds `count` lines of the mover while the game runs; false when the game
    // ended first or the time ran out.
    bool WaitForMoverLines(ChildProcess& game, const std::string& log, int count, int timeoutSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        while (std::chrono::steady_clock::now() < end && game.IsRunning())
        {
            if (CountOf(ReadFile(log), kMoverLine) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool Succeeds(const std::vector<std::string>& command)
    {
        int status = -1;
        RunProgramOutput(command, &status);
        return status == 0;
    }
}

TEST(ReadmeExample, IsAGameOfAMovingLitTexturedBox)
{
    const std::string readme = ReadFile(NERIN_SOURCE_DIR "/README.md");
    ASSERT_FALSE(readme.empty());
    const Example example = ReadExample(readme);
    ASSERT_GE(example.files.size(), 2u) << "the example's files (a block after a line naming the file in backticks)";
    ASSERT_FALSE(example.commands.empty()) << "the example's commands (a block marked sh)";
    if (FindChildProgram("xdotool").empty() || FindChildProgram("import").empty())
        GTEST_SKIP() << "xdotool or ImageMagick's import is not installed";

    XvfbServer server;
    std::string error;
    if (!server.Start(1280, 800, error))
        GTEST_SKIP() << error;

    std::string pattern = (fs::temp_directory_path() / "nerin-readme-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path root = pattern;
    struct RemoveAtEnd
    {
        fs::path folder;
        ~RemoveAtEnd()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removeAtEnd{root};

    fs::create_directories(root / "build");
    fs::create_directory_symlink(NERIN_BUILD_DIR, root / "build/release");
    fs::create_directory_symlink(NERIN_SOURCE_DIR "/Runtime", root / "Runtime");
    for (const ExampleFile& file : example.files)
    {
        const fs::path path = root / file.path;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << file.text;
    }

    ChildProgram commands;
    commands.arguments = {"/bin/bash", "-e", "-c", example.commands};
    commands.home = (root / "home").string();
    commands.workingDirectory = root.string();
    commands.environment = {"DISPLAY=" + server.GetDisplay(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"};
    commands.timeoutSeconds = 240;
    fs::create_directories(commands.home);
    ChildProcess game;
    ASSERT_TRUE(game.Start(commands)) << game.Result().startError;

    // The player's log is where the README says it goes.
    const std::string log = (root / "home/.local/state/Nerin/Player.log").string();
    std::vector<std::string> shots;
    // The mover logs twice a second of game time; a shot after every second line.
    for (int lines = 2; lines <= 6; lines += 2)
    {
        if (!WaitForMoverLines(game, log, lines, lines == 2 ? 180 : 20))
            break;
        const std::string shot = (root / ("shot" + std::to_string(shots.size()) + ".ppm")).string();
        EXPECT_TRUE(Succeeds({"import", "-window", "root", "-display", server.GetDisplay(), "-depth", "8", shot}));
        shots.push_back(shot);
    }

    // Escape, given to the game's window, quits the game.
    const std::string window = RunCommandOutput("DISPLAY=" + server.GetDisplay() + " xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1");
    const std::string id = window.substr(0, window.find('\n'));
    if (!id.empty())
        Succeeds({"env", "DISPLAY=" + server.GetDisplay(), "xdotool", "windowfocus", "--sync", id});
    Succeeds({"env", "DISPLAY=" + server.GetDisplay(), "xdotool", "key", "Escape"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (game.IsRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool quitByEscape = !game.IsRunning();
    const ChildResult result = quitByEscape ? game.Wait() : game.Stop(SIGTERM);
    const std::string playerLog = ReadFile(log);
    EXPECT_TRUE(quitByEscape) << "Escape did not quit the game";
    EXPECT_EQ(0, result.exitStatus) << result.Describe() << "\n" << result.output << "\n" << playerLog;
    ASSERT_EQ(3u, shots.size()) << result.output << "\n" << playerLog;

    // The box is somewhere else at each line.
    std::set<std::string> places;
    const std::regex mover(std::string(kMoverLine) + "(-?[0-9.]+)");
    for (std::sregex_iterator it(playerLog.begin(), playerLog.end(), mover), last; it != last; ++it)
        places.insert((*it)[1]);
    EXPECT_GE(places.size(), 5u) << playerLog;

    std::vector<std::string> check = {"/usr/bin/python3", NERIN_SOURCE_DIR "/Tests/Docs/example_frames_check.py"};
    check.insert(check.end(), shots.begin(), shots.end());
    int status = -1;
    const std::string output = RunProgramOutput(check, &status);
    EXPECT_EQ(0, status) << output;
}

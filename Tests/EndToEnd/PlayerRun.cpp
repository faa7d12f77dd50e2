#include "Tests/EndToEnd/PlayerRun.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool WaitForFileText(const std::string& path, const std::string& text, int timeoutSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (fs::exists(path) && ReadTextFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

WindowedRun RunWindowedAndGrab(PlayerSandbox& sandbox, const std::string& display, const std::string& readyText,
                               const std::string& screenshot, int guardSeconds)
{
    WindowedRun result;
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    if (copyError)
    {
        result.log = "the player's Contents folder could not be copied: " + copyError.message();
        return result;
    }
    const std::string logFile = sandbox.Root() + "/run.log";
    std::thread player([&] {
        result.run = sandbox.RunPlayer({"-logfile", logFile}, guardSeconds, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display});
    });
    // The player is stopped by its guard at the latest, so waiting a little less than that is enough.
    result.ready = WaitForFileText(logFile, readyText, guardSeconds > 30 ? guardSeconds - 30 : guardSeconds);
    if (result.ready)
        RunCommandOutput("import -window root -display " + display + " '" + screenshot + "' 2>&1", &result.grabStatus);
    player.join();
    result.log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
                         int guardSeconds, const std::string& workingDirectory, const std::vector<std::string>& environment,
                         const std::function<void(pid_t)>& whileRunning)
{
    ProgramResult result;
    const std::string outputPath = home + "/.program-output";
    fs::create_directories(home);

    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> cargv;
    for (std::string& arg : argv)
        cargv.push_back(arg.data());
    cargv.push_back(nullptr);

    // The environment is built before the fork: the caller may have other threads (a game server, a
    // second player), and a child of a threaded process may only make async-signal-safe calls until it
    // execs, so no allocation, setenv or getenv happens on the child's side.
    std::vector<std::string> env;
    auto setEntry = [&env](const std::string& name, const std::string& value) {
        for (std::string& entry : env)
        {
            if (entry.compare(0, name.size() + 1, name + "=") == 0)
            {
                entry = name + "=" + value;
                return;
            }
        }
        env.push_back(name + "=" + value);
    };
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        bool skip = false;
        for (const char* name : { "XDG_STATE_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "XDG_DATA_HOME=" })
            skip = skip || text.rfind(name, 0) == 0;
        if (!skip)
            env.push_back(text);
    }
    setEntry("HOME", home);
    // Leaks of the script runtime at exit are not what these tests look at; the status must stay the
    // program's own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setEntry("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
    for (const std::string& entry : environment)
    {
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            setEntry(entry.substr(0, equals), entry.substr(equals + 1));
    }
    std::vector<char*> cenv;
    for (std::string& entry : env)
        cenv.push_back(entry.data());
    cenv.push_back(nullptr);
    const char* outputFile = outputPath.c_str();
    const char* chdirTo = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    const char* programFile = program.c_str();

    pid_t child = fork();
    if (child == 0)
    {
        int out = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0)
            _exit(126);
        dup2(out, 1);
        dup2(out, 2);
        close(out);
        if (chdirTo && chdir(chdirTo) != 0)
            _exit(125);
        execve(programFile, cargv.data(), cenv.data());
        _exit(127);
    }
    if (child < 0)
        return result;

    // A hang guard only: a player that never ends is stopped and reported, the test does not wait forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    int status = 0;
    for (;;)
    {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.hung = true;
            break;
        }
        if (whileRunning)
            whileRunning(child);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!result.hung && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (!result.hung && WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.output = ReadTextFile(outputPath);
    return result;
}

PlayerSandbox::PlayerSandbox()
{
    std::string pattern = (fs::temp_directory_path() / "nerin-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    m_Root = pattern;
    fs::create_directories(AppFolder());
    const fs::path program = fs::path(AppFolder()) / "NerinPlayer";
    std::error_code error;
    fs::create_hard_link(NERIN_PLAYER_PROGRAM, program, error);
    if (error)
        fs::copy_file(NERIN_PLAYER_PROGRAM, program, error);
}

PlayerSandbox::~PlayerSandbox()
{
    if (!m_Root.empty())
    {
        std::error_code error;
        fs::remove_all(m_Root, error);
    }
}

bool PlayerSandbox::WriteDataFolder(const std::string& folder, const std::vector<std::string>& writerArguments, std::string* output)
{
    std::vector<std::string> arguments;
    arguments.push_back(AppFolder() + "/" + folder);
    arguments.insert(arguments.end(), writerArguments.begin(), writerArguments.end());
    ProgramResult result = RunProgram(NERIN_WRITER_PROGRAM, arguments, m_Root + "/home", 120, m_Root);
    if (output)
        *output = result.output;
    return result.exitStatus == 0;
}

ProgramResult PlayerSandbox::RunPlayer(const std::vector<std::string>& arguments, int guardSeconds,
                                       const std::vector<std::string>& environment, const std::function<void(pid_t)>& whileRunning)
{
    return RunProgram(AppFolder() + "/NerinPlayer", arguments, m_Root + "/home", guardSeconds, m_Root, environment, whileRunning);
}

// Copies the engine assembly and the test scripts' assembly into the data folder's "Managed" folder.
::testing::AssertionResult AddAssemblies(PlayerSandbox& sandbox)
{
    fs::create_directories(sandbox.AppFolder() + "/Data/Managed");
    for (const char* assembly : { NERIN_ENGINE_ASSEMBLY, NERIN_END_TO_END_SCRIPTS, NERIN_CORPUS_SCRIPTS })
    {
        std::error_code error;
        fs::copy_file(assembly, sandbox.AppFolder() + "/Data/Managed/" + fs::path(assembly).filename().string(), error);
        if (error)
            return ::testing::AssertionFailure() << assembly << ": " << error.message();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WriteSampleGameWith(PlayerSandbox& sandbox, const std::string& besideLevel)
{
    const std::string scene = sandbox.Root() + "/beside.scene";
    WriteTextFile(scene, besideLevel);
    std::string output;
    if (!sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" NERIN_SAMPLE_LEVEL,
                                           "--scene", "mainData=" + scene, "sharedassets0.assets=" },
                                 &output))
        return ::testing::AssertionFailure() << output;
    if (::testing::AssertionResult added = AddAssemblies(sandbox); !added)
        return added;
    std::error_code error;
    fs::copy_file(std::string(NERIN_SAMPLE_DATA_FOLDER) + "/Managed/SampleGame.dll", sandbox.AppFolder() + "/Data/Managed/SampleGame.dll",
                  error);
    if (error)
        return ::testing::AssertionFailure() << "SampleGame.dll: " << error.message();
    return ::testing::AssertionSuccess();
}

#include "Tests/EndToEnd/PlayerRun.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
        RunProgramOutput({"import", "-window", "root", "-display", display, screenshot}, &result.grabStatus);
    player.join();
    result.log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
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
    std::vector<std::string> command = { NERIN_WRITER_PROGRAM, AppFolder() + "/" + folder };
    command.insert(command.end(), writerArguments.begin(), writerArguments.end());
    // Some levels import a hundred models in a sanitizer build: the guard only stops a writer that hangs.
    const ChildResult result = Run(command, 300);
    if (output)
        *output = result.output + (result.Succeeded() ? "" : "\nthe writer " + result.Describe() + "\n");
    return result.Succeeded();
}

ChildResult PlayerSandbox::Run(const std::vector<std::string>& command, int guardSeconds, const std::vector<std::string>& environment,
                               const std::function<void(pid_t)>& whileRunning)
{
    ChildProgram program;
    program.arguments = command;
    program.home = m_Root + "/home";
    program.workingDirectory = m_Root;
    program.timeoutSeconds = guardSeconds;
    program.whileRunning = whileRunning;
    const char* asan = std::getenv("ASAN_OPTIONS");
    program.environment.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
    program.environment.insert(program.environment.end(), environment.begin(), environment.end());
    fs::create_directories(program.home);
    return RunChildProgram(program);
}

ChildResult PlayerSandbox::RunPlayer(const std::vector<std::string>& arguments, int guardSeconds, const std::vector<std::string>& environment,
                                     const std::function<void(pid_t)>& whileRunning)
{
    std::vector<std::string> command = { AppFolder() + "/NerinPlayer" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command, guardSeconds, environment, whileRunning);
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

std::string PlayBatchLevel(PlayerSandbox& sandbox, const std::string& scene)
{
    std::string output;
    if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene, "sharedassets0.assets="},
                                 &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    if (!AddAssemblies(sandbox))
    {
        ADD_FAILURE() << "the assemblies could not be added";
        return std::string();
    }
    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", log});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    return run.timedOut || run.exitStatus != 0 ? std::string() : ReadTextFile(log);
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

bool IsBuiltWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

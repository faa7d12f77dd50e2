#pragma once
// Runs the player program and the data-folder writer as child processes in a scratch folder of their
// own: the program is linked (or copied) into "<scratch>/app", so that its data folder can be placed
// beside it or under "Contents", and the player's per-user folders live under "<scratch>/home".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Tests/Support/ChildProcess/ChildProcess.h"

class PlayerSandbox
{
public:
    PlayerSandbox();
    ~PlayerSandbox();

    const std::string& Root() const { return m_Root; }
    // The folder holding the player program.
    std::string AppFolder() const { return m_Root + "/app"; }

    // Writes a data folder at `folder` (relative to the app folder) with the writer tool; the arguments
    // after the folder are passed unchanged. False, with the writer's output in *output, on failure.
    bool WriteDataFolder(const std::string& folder, const std::vector<std::string>& writerArguments, std::string* output = nullptr);
    // Runs a program (command[0], then its arguments) as a child program with the sandbox's home
    // ("<scratch>/home") and the scratch folder as working directory, with the environment's
    // "NAME=value" entries added and leak checking off (what these tests look at is the program's own
    // status); a run longer than the guard is killed. `whileRunning` is called with the program's
    // process ID every few milliseconds until it ends.
    ChildResult Run(const std::vector<std::string>& command, int guardSeconds = 120, const std::vector<std::string>& environment = {},
                    const std::function<void(pid_t)>& whileRunning = {});
    // Runs the player of the app folder with the arguments, as Run does.
    ChildResult RunPlayer(const std::vector<std::string>& arguments, int guardSeconds = 120,
                          const std::vector<std::string>& environment = {},
                          const std::function<void(pid_t)>& whileRunning = {});

private:
    std::string m_Root;
};

// Copies the engine assembly, the test scripts' assembly and the game-script corpus ("CorpusScripts.dll")
// into the data folder's "Managed" folder.
::testing::AssertionResult AddAssemblies(PlayerSandbox& sandbox);
// Writes the data folder "Data" of the sample game's managers and first level with the scene description
// `besideLevel` (the test's own game objects, in the same "mainData"), and puts the engine's, the test
// scripts' and the sample game's assemblies in its "Managed" folder.
::testing::AssertionResult WriteSampleGameWith(PlayerSandbox& sandbox, const std::string& besideLevel);
// Writes the data folder "Data" of the sample game's managers and the scene description file `scene`
// as its first level, puts the assemblies in, and plays it in batch mode ("<scratch>/run.log"): the
// player's log; empty, with a failure recorded, when the folder cannot be written or the player does not
// end by itself with status 0.
std::string PlayBatchLevel(PlayerSandbox& sandbox, const std::string& scene);
std::string ReadTextFile(const std::string& path);
// True when the programs are built with the address sanitizer, whose shadow memory does not fit an
// address-space limit (prlimit --as).
bool IsBuiltWithAddressSanitizer();
void WriteTextFile(const std::string& path, const std::string& text);
// Polls the file until it holds `text`; false after the timeout.
bool WaitForFileText(const std::string& path, const std::string& text, int timeoutSeconds);

// A windowed run of the player whose screen was grabbed once its log said it was ready.
struct WindowedRun
{
    ChildResult run;
    // The player's log ("<scratch>/run.log"), or why the run could not start.
    std::string log;
    bool ready = false;
    // The grabber's exit status; -1 when nothing was grabbed.
    int grabStatus = -1;
};
// Runs the player of the sandbox windowed on the X display, with the player's "Contents" folder copied
// beside it; once its log holds `readyText` the whole screen is grabbed into the PNG `screenshot`.
WindowedRun RunWindowedAndGrab(PlayerSandbox& sandbox, const std::string& display, const std::string& readyText,
                               const std::string& screenshot, int guardSeconds);

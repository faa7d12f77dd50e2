// The child-program helper: arguments reach the program as they are, with no shell between; the child's
// home and XDG folders are its own unless named; its output, errors, input and status come back; its
// time-out and its end kill everything its group still runs.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
std::map<std::string, std::string> EnvironmentOf(const std::string& envOutput)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(envOutput);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Whether the process is gone (or a zombie no one has reaped yet), waiting up to two seconds.
bool ProcessEnds(pid_t pid)
{
    for (int i = 0; i < 200; ++i)
    {
        if (kill(pid, 0) != 0)
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(ChildProgram, RunsFromAnArgumentVectorAndReportsHowItEnded)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string input;
        bool separateErrors;
        int exitStatus;
        int signal;
        std::string output;
        std::string errors;
    } cases[] = {
        // Words a shell would split, quote or expand arrive unchanged.
        { { "printf", "%s|", "a b", "'q'", "$HOME", ";", "*" }, "", false, 0, 0, "a b|'q'|$HOME|;|*|", "" },
        { { "/bin/sh", "-c", "exit 3" }, "", false, 3, 0, "", "" },
        { { "/bin/sh", "-c", "kill -TERM $$" }, "", false, -1, SIGTERM, "", "" },
        // Standard input is the description's; errors interleave with the output unless kept apart.
        { { "/bin/sh", "-c", "cat; echo err >&2" }, "hello\n", false, 0, 0, "hello\nerr\n", "" },
        { { "/bin/sh", "-c", "cat; echo err >&2" }, "hello\n", true, 0, 0, "hello\n", "err\n" },
    };
    for (const auto& c : cases)
    {
        ChildProgram program;
        program.arguments = c.arguments;
        program.input = c.input;
        program.separateErrors = c.separateErrors;
        const ChildResult result = RunChildProgram(program);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(c.exitStatus, result.exitStatus) << result.Describe();
        EXPECT_EQ(c.signal, result.signal);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(c.output, result.output);
        EXPECT_EQ(c.errors, result.errors);
    }
}

TEST(ChildProgram, AProgramThatCannotStartSaysWhy)
{
    ChildProgram program;
    program.arguments = { "/nonexistent/program" };
    const ChildResult result = RunChildProgram(program);
    EXPECT_EQ(-1, result.exitStatus);
    EXPECT_EQ(0u, result.Describe().find("could not be started: /nonexistent/program")) << result.Describe();
    EXPECT_EQ("", FindChildProgram("/nonexistent/program"));
    EXPECT_EQ("", FindChildProgram("nerin-no-such-program"));
    const std::string shell = FindChildProgram("sh");
    EXPECT_EQ("/sh", shell.substr(shell.size() > 3 ? shell.size() - 3 : 0)) << shell;
}

TEST(ChildProgram, HomeAndXDGFoldersAreTheChildsOwnUnlessNamed)
{
    setenv("NERIN_CHILD_TEST_DROPPED", "x", 1);
    ChildProgram program;
    program.arguments = { "env" };
    program.environment = { "NERIN_CHILD_TEST_SET=1", "NERIN_CHILD_TEST_DROPPED" };
    const ChildResult fresh = RunChildProgram(program);
    unsetenv("NERIN_CHILD_TEST_DROPPED");
    ASSERT_TRUE(fresh.Succeeded()) << fresh.Describe();
    std::map<std::string, std::string> env = EnvironmentOf(fresh.output);
    const std::string home = env["HOME"];
    EXPECT_NE(home, std::getenv("HOME"));
    EXPECT_NE(home.find("nerin-child-"), std::string::npos) << home;
    EXPECT_EQ(home + "/.local/state", env["XDG_STATE_HOME"]);
    EXPECT_EQ(home + "/.config", env["XDG_CONFIG_HOME"]);
    EXPECT_EQ(home + "/.cache", env["XDG_CACHE_HOME"]);
    EXPECT_EQ(home + "/.local/share", env["XDG_DATA_HOME"]);
    EXPECT_EQ("1", env["NERIN_CHILD_TEST_SET"]);
    EXPECT_EQ(0u, env.count("NERIN_CHILD_TEST_DROPPED"));
    EXPECT_FALSE(std::filesystem::exists(home)) << "the temporary home goes with the child";

    // A named home is used and left in place; an override wins over the XDG defaults.
    const std::string named = std::string(std::getenv("HOME")) + "/named-home";
    std::filesystem::create_directories(named);
    program.home = named;
    program.environment = { "XDG_CACHE_HOME=/elsewhere" };
    env = EnvironmentOf(RunChildProgram(program).output);
    EXPECT_EQ(named, env["HOME"]);
    EXPECT_EQ(named + "/.config", env["XDG_CONFIG_HOME"]);
    EXPECT_EQ("/elsewhere", env["XDG_CACHE_HOME"]);
    EXPECT_TRUE(std::filesystem::exists(named));
}

TEST(ChildProgram, RunsInTheNamedWorkingFolder)
{
    ChildProgram program;
    program.arguments = { "/bin/pwd" };
    program.workingDirectory = "/usr";
    EXPECT_EQ("/usr\n", RunChildProgram(program).output);
}

TEST(ChildProgram, TheTimeOutKillsTheWholeGroup)
{
    ChildProgram program;
    program.arguments = { "/bin/sh", "-c", "sleep 30 & echo $!; wait" };
    program.timeoutSeconds = 0.5;
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = RunChildProgram(program);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(-1, result.exitStatus);
    EXPECT_EQ(0, result.signal);
    const pid_t sleeper = pid_t(std::atoi(result.output.c_str()));
    ASSERT_GT(sleeper, 0) << result.output;
    EXPECT_TRUE(ProcessEnds(sleeper));
}

TEST(ChildProgram, WhatTheGroupStillRunsEndsWithTheChild)
{
    ChildProgram program;
    // The sleeper keeps the output pipe open: the result comes all the same.
    program.arguments = { "/bin/sh", "-c", "sleep 30 & echo $!" };
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = RunChildProgram(program);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(0, result.exitStatus);
    const pid_t sleeper = pid_t(std::atoi(result.output.c_str()));
    ASSERT_GT(sleeper, 0) << result.output;
    EXPECT_TRUE(ProcessEnds(sleeper));
}

TEST(ChildProgram, WhatTheGroupStillRunsMayBeLeftRunning)
{
    ChildProgram program;
    program.arguments = { "/bin/sh", "-c", "sleep 30 >/dev/null & echo $!" };
    program.leaveGroupRunning = true;
    const ChildResult result = RunChildProgram(program);
    EXPECT_EQ(0, result.exitStatus);
    const pid_t sleeper = pid_t(std::atoi(result.output.c_str()));
    ASSERT_GT(sleeper, 0) << result.output;
    EXPECT_FALSE(ProcessEnds(sleeper));
    kill(sleeper, SIGKILL);
}

TEST(ChildProgram, WhileRunningSeesTheChildsProcess)
{
    ChildProgram program;
    program.arguments = { "/bin/sh", "-c", "trap 'echo stopped; exit 4' TERM; while :; do sleep 0.05; done" };
    int calls = 0;
    program.whileRunning = [&calls](pid_t pid) {
        if (++calls == 10)
            kill(pid, SIGTERM);
    };
    const ChildResult result = RunChildProgram(program);
    EXPECT_GE(calls, 10);
    EXPECT_EQ(4, result.exitStatus) << result.Describe();
    EXPECT_EQ("stopped\n", result.output);
}

TEST(ChildProcess, RunsBesideTheTestWithItsInputAndOutput)
{
    ChildProcess child;
    ChildProgram program;
    program.arguments = { "/bin/sh", "-c", "echo ready; echo set; read line; echo got $line; read rest; exit 5" };
    program.inputPipe = true;
    ASSERT_TRUE(child.Start(program)) << child.Result().Describe();
    std::string line;
    EXPECT_TRUE(child.ReadLine(line, 10));
    EXPECT_EQ("ready", line);
    EXPECT_TRUE(child.ReadLine(line, 10));
    EXPECT_EQ("set", line);
    EXPECT_FALSE(child.ReadLine(line, 0.1)) << "no third line before the input";
    EXPECT_TRUE(child.WaitForOutput("ready", 10));
    EXPECT_TRUE(child.IsRunning());
    EXPECT_TRUE(child.WriteInput("x\n"));
    EXPECT_TRUE(child.WaitForOutput("got x", 10));
    child.CloseInput();
    const ChildResult result = child.Wait();
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_FALSE(child.IsRunning());
    EXPECT_FALSE(child.WaitForOutput("never", 1));
    // Writing to a child that has gone fails, and the test program lives on.
    EXPECT_FALSE(child.WriteInput("late\n"));
}

TEST(ChildProcess, StopSignalsTheGroupAndKillsAfterTheGrace)
{
    const struct
    {
        const char* script;
        int expectedSignal;
    } cases[] = {
        { "sleep 30", SIGTERM },
        { "trap '' TERM; echo ready; while :; do sleep 0.05; done", SIGKILL },
    };
    for (const auto& c : cases)
    {
        ChildProcess child;
        ChildProgram program;
        program.arguments = { "/bin/sh", "-c", c.script };
        ASSERT_TRUE(child.Start(program));
        if (c.expectedSignal == SIGKILL)
        {
            ASSERT_TRUE(child.WaitForOutput("ready", 10));
        }
        const ChildResult result = child.Stop(SIGTERM, 0.3);
        EXPECT_EQ(c.expectedSignal, result.signal) << c.script << ": " << result.Describe();
    }
}

TEST(ChildFunction, RunsInAForkedChildWithItsOwnState)
{
    unsetenv("NERIN_CHILD_FUNCTION");
    const auto setsAndReturns = [] {
        setenv("NERIN_CHILD_FUNCTION", "1", 1);
        return 7;
    };
    EXPECT_EQ(7, RunInChild(setsAndReturns));
    EXPECT_EQ(nullptr, std::getenv("NERIN_CHILD_FUNCTION"));
    const auto aborts = []() -> int { std::abort(); };
    EXPECT_EQ(-1, RunInChild(aborts));
    const auto hangs = []() -> int {
        for (;;)
            pause();
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, RunInChild(hangs, 0.3));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ChildFunction, StartedBesideTheTestGivesItsProcessAndHowItEnded)
{
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    ChildProcess child;
    ASSERT_TRUE(child.StartFunction([&] {
        const pid_t self = getpid();
        return write(ready[1], &self, sizeof self) == sizeof self ? 3 : 1;
    }));
    pid_t reported = 0;
    ASSERT_EQ(ssize_t(sizeof reported), read(ready[0], &reported, sizeof reported));
    EXPECT_EQ(child.GetPid(), reported);
    const ChildResult exited = child.Wait();
    EXPECT_EQ(3, exited.exitStatus) << exited.Describe();
    close(ready[0]);
    close(ready[1]);

    ChildProcess signalled;
    ASSERT_TRUE(signalled.StartFunction([] { return raise(SIGXFSZ); }));
    const ChildResult result = signalled.Wait();
    EXPECT_EQ(-1, result.exitStatus);
    EXPECT_EQ(SIGXFSZ, result.signal) << result.Describe();
    EXPECT_FALSE(result.timedOut);

    ChildProcess hangs;
    ASSERT_TRUE(hangs.StartFunction(
        []() -> int {
            for (;;)
                pause();
        },
        0.3));
    EXPECT_TRUE(hangs.Wait().timedOut);
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
    // Keeps the strings alive for as long as the command line refers to them.
    struct CommandLine
    {
        std::vector<std::string> storage;
        std::vector<const char*> pointers;
        explicit CommandLine(std::vector<std::string> args) : storage(std::move(args))
        {
            for (const std::string& s : storage)
                pointers.push_back(s.c_str());
            SetupArgv(int(pointers.size()), pointers.data());
        }
        ~CommandLine() { SetupArgv(0, static_cast<const char**>(nullptr)); }
    };
    typedef std::vector<std::string> Strings;
}

TEST(Argv, ValuesRunToTheNextDashArgument)
{
    struct Case { Strings args; const char* name; bool has; Strings values; };
    const Case cases[] = {
        { { "player", "-logfile", "/tmp/a.log", "-force-gl-ref" }, "logfile", true, { "/tmp/a.log" } },
        { { "player", "-logfile", "-force-gl-ref" }, "logfile", true, {} },
        { { "player", "-offset", "-5", "x" }, "offset", true, {} },
        { { "player", "x", "-name", "a", "b", "-other", "c" }, "name", true, { "a", "b" } },
        { { "player", "-LogFile", "v" }, "logfile", true, { "v" } },
        { { "player", "-batchmode" }, "batch", false, {} },
        { { "player", "-name", "a", "-name", "b" }, "name", true, { "a" } },
        { { "-first", "v" }, "first", true, { "v" } },
        { { "player", "name", "a" }, "name", false, {} },
        { { "player", "-name" }, "name", true, {} },
    };
    for (const Case& c : cases)
    {
        CommandLine line(c.args);
        EXPECT_EQ(HasARGV(c.name), c.has) << c.name;
        EXPECT_EQ(GetValuesForARGV(c.name), c.values) << c.name;
        EXPECT_EQ(GetFirstValueForARGV(c.name), c.values.empty() ? std::string() : c.values[0]) << c.name;
    }
}

TEST(Argv, BatchModeAndAutomatedFlags)
{
    struct Case { Strings args; bool batch; bool human; };
    const Case cases[] = {
        { { "player", "-BatchMode" }, true, false },
        { { "player", "-automated" }, false, false },
        { { "player" }, false, true },
        { { "player", "batchmode" }, false, true },
    };
    for (const Case& c : cases)
    {
        CommandLine line(c.args);
        EXPECT_EQ(IsBatchmode(), c.batch);
        EXPECT_EQ(IsHumanControllingUs(), c.human);
    }
}

TEST(Argv, AllArgumentsAndRelaunchList)
{
    CommandLine line({ "player", "-a", "b" });
    EXPECT_EQ(GetAllArguments(), (Strings{ "-a", "b" }));
    EXPECT_TRUE(GetRelaunchApplicationArguments().empty());
    SetRelaunchApplicationArguments({ "-x", "1" });
    EXPECT_EQ(GetRelaunchApplicationArguments(), (Strings{ "-x", "1" }));
    SetRelaunchApplicationArguments({});
}

TEST(Argv, BatchModeErrorEndsTheProcessOnTheOriginalStdout)
{
    testutil::TempFolder tmp;
    int status = RunInChild([&] {
        FILE* f = fopen((tmp / "stdout.txt").c_str(), "w");
        dup2(fileno(f), 1);
        fclose(f);
        static const char* args[] = { "player", "-batchmode" };
        SetupArgv(2, args);
        LogOutputToSpecificFile((tmp / "log.txt").c_str());
        CheckBatchModeErrorString("");
        printf_console("still running\n");
        CheckBatchModeErrorString("Bad thing");
        return 0;
    });
    EXPECT_EQ(status, 1);
    const std::string out = testutil::ReadFile(tmp / "stdout.txt");
    EXPECT_EQ(out, "\nAborting batchmode due to failure:\nBad thing\n\n");
    const std::string log = testutil::ReadFile(tmp / "log.txt");
    EXPECT_EQ(log.rfind("still running\nBad thing\n \n(Filename: ", 0), 0u) << log;
    EXPECT_NE(log.find("\nAborting batchmode due to failure:\nBad thing\n\n"), std::string::npos);
}

TEST(Argv, ErrorOutsideBatchModeOnlyLogs)
{
    int status = RunInChild([&] {
        static const char* args[] = { "player" };
        SetupArgv(1, args);
        CheckBatchModeErrorString("Just logged");
        return 0;
    });
    EXPECT_EQ(status, 0);
}

#include "Tests/Support/PythonScript/PythonScript.h"

#include <filesystem>

namespace
{
// Reverses its standard input onto its standard output and writes its arguments, one a line, into the
// file its first argument names.
const char* const kReverse = "import sys\n"
                             "data = sys.stdin.buffer.read()\n"
                             "sys.stdout.buffer.write(data[::-1])\n"
                             "open(sys.argv[1], 'w').write('\\n'.join(sys.argv[2:]) + '\\n')\n";
} // namespace

TEST(PythonScriptRun, GivesTheInputAndKeepsTheOutputAndTheFilesItNames)
{
    PythonScriptRun run;
    run.Write("reverse.py", kReverse);
    const std::vector<uint8_t> input = {1, 0, 2, 255, '\n'};
    ASSERT_TRUE(run.Run(run.Path("reverse.py"), run.Argument("out.txt") + " plain " + ShellQuote("two words 'quoted'"), input));
    EXPECT_EQ(std::vector<uint8_t>(input.rbegin(), input.rend()), run.Output());
    EXPECT_EQ((std::vector<std::string>{"plain", "two words 'quoted'"}), run.ReadLines("out.txt"));
    EXPECT_TRUE(run.Errors().empty()) << run.Errors();
}

TEST(PythonScriptRun, AFailingScriptReportsItsExitAndItsStandardError)
{
    struct Case
    {
        const char* script;
        const char* exit;
        const char* error;
    };
    const Case cases[] = {
        {"import sys\nsys.stderr.write('no such case: 7\\n')\nsys.exit(3)\n", "exited with status 3", "no such case: 7"},
        {"raise ValueError('bad table')\n", "exited with status 1", "ValueError: bad table"},
        {"import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n", "was killed by signal 9", ""},
    };
    for (const Case& c : cases)
    {
        PythonScriptRun run;
        run.Write("fail.py", c.script);
        const ::testing::AssertionResult result = run.Run(run.Path("fail.py"), "");
        ASSERT_FALSE(result) << c.script;
        const std::string message = result.message();
        EXPECT_NE(std::string::npos, message.find("/usr/bin/python3 '" + run.Path("fail.py") + "'")) << message;
        EXPECT_NE(std::string::npos, message.find(c.exit)) << message;
        EXPECT_NE(std::string::npos, message.find(c.error)) << message;
        EXPECT_NE(std::string::npos, run.Errors().find(c.error)) << run.Errors();
    }
}

TEST(PythonScriptRun, EachRunHasAFolderOfItsOwnRemovedWithIt)
{
    std::string first;
    {
        PythonScriptRun a;
        PythonScriptRun b;
        ASSERT_FALSE(a.Folder().empty());
        ASSERT_FALSE(b.Folder().empty());
        EXPECT_NE(a.Folder(), b.Folder());
        a.Write("input.txt", "a");
        b.Write("input.txt", "b");
        EXPECT_EQ((std::vector<std::string>{"a"}), a.ReadLines("input.txt"));
        first = a.Folder();
        EXPECT_TRUE(std::filesystem::is_directory(first));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(PythonScriptRun, TheOneRunHelperGivesTheOutput)
{
    PythonScriptRun scripts;
    scripts.Write("upper.py", "import sys\nsys.stdout.write(sys.stdin.read().upper())\n");
    const std::vector<uint8_t> output = RunPythonScript(scripts.Path("upper.py"), "", {'a', 'b'});
    EXPECT_EQ((std::vector<uint8_t>{'A', 'B'}), output);
}

TEST(TestFolder, EachFolderIsNewAndGoesWithEverythingInIt)
{
    std::string kept;
    {
        const TestFolder first("nerin-folder-test"), second("nerin-folder-test");
        ASSERT_FALSE(first.Folder().empty());
        EXPECT_NE(first.Folder(), second.Folder());
        EXPECT_TRUE(std::filesystem::is_directory(first.Folder()));
        EXPECT_TRUE(std::filesystem::is_empty(first.Folder()));
        std::filesystem::create_directories(first.Path("inner/deeper"));
        kept = first.Folder();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

#pragma once
// Runs a Python reference script of the tests with Debian's interpreter (/usr/bin/python3, which has
// numpy). Each PythonScriptRun has a folder of its own (a TestFolder), so that tests run in parallel
// never share a file: input and output files the script takes by name are placed there. The script runs
// as a child program (Tests/Support/ChildProcess) with the given standard input, its standard output
// and error collected, and is killed after five minutes. One thread.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A folder of the test's own: made with mkdtemp under $TMPDIR (else /tmp) from a name that says whose it
// is, and removed with everything in it by the destructor. A folder that cannot be made fails the test
// (non-fatally) and leaves Folder() empty.
class TestFolder
{
public:
    explicit TestFolder(const std::string& prefix = "nerin-test");
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Folder() const { return m_Folder; }
    // The path of `name` in the folder.
    std::string Path(const std::string& name) const;

private:
    std::string m_Folder;
};

class PythonScriptRun
{
public:
    PythonScriptRun();
    ~PythonScriptRun();
    PythonScriptRun(const PythonScriptRun&) = delete;
    PythonScriptRun& operator=(const PythonScriptRun&) = delete;

    // The run's folder; empty when it could not be made (the test has failed then).
    const std::string& Folder() const { return m_Folder.Folder(); }
    // The path of `name` in the run's folder, and the same as one shell word for Run's arguments.
    std::string Path(const std::string& name) const;
    std::string Argument(const std::string& name) const;
    // Writes `name` in the run's folder.
    void Write(const std::string& name, const std::string& text) const;
    // The bytes and the lines of `name` in the run's folder; empty when it is missing.
    std::vector<uint8_t> ReadBytes(const std::string& name) const;
    std::vector<std::string> ReadLines(const std::string& name) const;

    // Runs /usr/bin/python3 <script> <arguments>, `arguments` being shell words (Argument's and
    // ShellQuote's results are words), with `input` as standard input. Success when the script exited
    // with status 0; otherwise failure naming the command, the exit status and the script's standard
    // error. The caller decides how the test fails: EXPECT_TRUE(run.Run(...)) or ASSERT_TRUE(...).
    [[nodiscard]] ::testing::AssertionResult Run(const std::string& script, const std::string& arguments,
                                                 const std::vector<uint8_t>& input = {});
    // What the last run wrote on standard output and standard error.
    const std::vector<uint8_t>& Output() const { return m_Output; }
    std::string OutputText() const { return std::string(m_Output.begin(), m_Output.end()); }
    const std::string& Errors() const { return m_Errors; }

private:
    TestFolder m_Folder;
    std::vector<uint8_t> m_Output;
    std::string m_Errors;
};

// One run: the script's standard output for `input` on its standard input; the test fails (non-fatally)
// when the script does.
std::vector<uint8_t> RunPythonScript(const std::string& script, const std::string& arguments,
                                     const std::vector<uint8_t>& input = {});

// `text` as one shell word.
std::string ShellQuote(const std::string& text);

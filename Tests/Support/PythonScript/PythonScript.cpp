#include "Tests/Support/PythonScript/PythonScript.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const char* const kPython = "/usr/bin/python3";
} // namespace

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TestFolder::TestFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        m_Folder = pattern;
    else
        ADD_FAILURE() << "could not make a folder of the test's own from " << pattern;
}

TestFolder::~TestFolder()
{
    std::error_code error;
    if (!m_Folder.empty())
        std::filesystem::remove_all(m_Folder, error);
}

std::string TestFolder::Path(const std::string& name) const
{
    return m_Folder + "/" + name;
}

PythonScriptRun::PythonScriptRun() : m_Folder("nerin-python")
{
}

PythonScriptRun::~PythonScriptRun() = default;

std::string PythonScriptRun::Path(const std::string& name) const
{
    return m_Folder.Path(name);
}

std::string PythonScriptRun::Argument(const std::string& name) const
{
    return ShellQuote(Path(name));
}

void PythonScriptRun::Write(const std::string& name, const std::string& text) const
{
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
    if (!out)
        ADD_FAILURE() << "could not write " << Path(name);
}

std::vector<uint8_t> PythonScriptRun::ReadBytes(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> PythonScriptRun::ReadLines(const std::string& name) const
{
    std::ifstream in(Path(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

::testing::AssertionResult PythonScriptRun::Run(const std::string& script, const std::string& arguments,
                                                const std::vector<uint8_t>& input)
{
    m_Output.clear();
    m_Errors.clear();
    const std::string command = std::string(kPython) + " " + ShellQuote(script) + (arguments.empty() ? "" : " " + arguments);
    if (m_Folder.Folder().empty())
        return ::testing::AssertionFailure() << command << ": no folder to run in";
    // The arguments are shell words, so a shell hands them on; it is replaced by the interpreter.
    ChildProgram program;
    program.arguments = { "/bin/sh", "-c", "exec " + command };
    program.input.assign(input.begin(), input.end());
    program.separateErrors = true;
    program.timeoutSeconds = 300;
    const ChildResult result = RunChildProgram(program);
    m_Output.assign(result.output.begin(), result.output.end());
    m_Errors = result.errors;
    if (result.Succeeded())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command << " " << result.Describe() << "; its standard error:\n" << m_Errors;
}

std::vector<uint8_t> RunPythonScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(script, arguments, input));
    return run.Output();
}

#include "Tests/Support/Display/XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

XvfbServer::~XvfbServer()
{
    m_Server.Stop(SIGTERM);
}

bool XvfbServer::Start(int width, int height, std::string& error)
{
    // The server writes its display number on its standard output once it accepts clients; its log goes
    // to the errors, which are not read.
    ChildProgram program;
    program.arguments = { "Xvfb", "-displayfd", "1", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                          "-nolisten", "tcp", "-noreset" };
    program.separateErrors = true;
    program.timeoutSeconds = 3600;
    if (!m_Server.Start(program))
    {
        error = "Xvfb did not start (is the xvfb package installed?): " + m_Server.Result().Describe();
        return false;
    }
    std::string number;
    if (m_Server.WaitForOutput("\n", 10))
    {
        const std::string output = m_Server.Output();
        number = output.substr(0, output.find('\n'));
    }
    if (number.empty())
    {
        m_Server.Stop(SIGKILL);
        error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    m_Display = ":" + number;
    setenv("DISPLAY", m_Display.c_str(), 1);
    return true;
}

std::string RunCommandOutput(const std::string& command, int* status)
{
    return RunProgramOutput({ "/bin/sh", "-c", command }, status);
}

std::string RunProgramOutput(const std::vector<std::string>& arguments, int* status)
{
    ChildProgram program;
    program.arguments = arguments;
    program.separateErrors = true;
    // A command may leave a program serving beside the test, as a shell would let it.
    program.leaveGroupRunning = true;
    const ChildResult result = RunChildProgram(program);
    // What the command says on its standard error stays in the test's log, as a shell would leave it.
    if (!result.errors.empty())
        std::fputs(result.errors.c_str(), stderr);
    if (status != nullptr)
        *status = result.exitStatus;
    return result.output;
}

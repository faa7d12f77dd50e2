#include "Tests/Support/NetServices/NetServiceProcess.h"

#include <csignal>
#include <cstdlib>

NetServiceProcess::NetServiceProcess(const std::string& service, const std::vector<std::string>& options, const std::string& networkNamespace,
                                     unsigned seconds)
{
    ChildProgram program;
    if (!networkNamespace.empty())
        program.arguments = { "/usr/bin/ip", "netns", "exec", networkNamespace };
    program.arguments.insert(program.arguments.end(), { NERIN_NET_SERVICES_PROGRAM, service, "--port", "0", "--seconds",
                                                        std::to_string(seconds), "--stop-with-parent" });
    // A later --port wins over the default above.
    program.arguments.insert(program.arguments.end(), options.begin(), options.end());
    // The service ends by itself after its time limit; the child's time-out is the guard behind it.
    program.timeoutSeconds = double(seconds) + 30.0;
    m_Service.Start(program);
}

NetServiceProcess::~NetServiceProcess()
{
    Stop();
}

void NetServiceProcess::Stop()
{
    m_Service.Stop(SIGTERM, 2.0);
}

std::string NetServiceProcess::Output()
{
    return m_Service.Output();
}

int NetServiceProcess::Count(const std::string& text)
{
    const std::string output = Output();
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

bool NetServiceProcess::WaitFor(const std::string& text, int count, unsigned timeoutMs)
{
    return m_Service.WaitForOutput(text, timeoutMs / 1000.0, count);
}

bool NetServiceProcess::WaitReady(unsigned timeoutMs)
{
    if (m_Port != 0)
        return true;
    if (!WaitFor(" ready on port ", 1, timeoutMs))
        return false;
    const std::string output = Output();
    const size_t at = output.find(" ready on port ");
    m_Port = uint16_t(std::strtoul(output.c_str() + at + 15, nullptr, 10));
    return m_Port != 0;
}

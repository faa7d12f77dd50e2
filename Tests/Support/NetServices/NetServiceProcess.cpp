#include "Tests/Support/NetServices/NetServiceProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

NetServiceProcess::NetServiceProcess(const std::string& service, const std::vector<std::string>& options, const std::string& networkNamespace,
                                     unsigned seconds)
{
    std::vector<std::string> arguments;
    if (!networkNamespace.empty())
        arguments = { "/usr/bin/ip", "netns", "exec", networkNamespace };
    arguments.insert(arguments.end(), { NERIN_NET_SERVICES_PROGRAM, service, "--port", "0", "--seconds", std::to_string(seconds),
                                        "--stop-with-parent" });
    // A later --port wins over the default above.
    arguments.insert(arguments.end(), options.begin(), options.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_Pid = fork();
    if (m_Pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    m_Out = pipeFds[0];
    if (m_Pid < 0)
        return;
    m_Reader = std::thread([this] { Read(); });
}

NetServiceProcess::~NetServiceProcess()
{
    Stop();
    if (m_Reader.joinable())
        m_Reader.join();
    if (m_Out >= 0)
        close(m_Out);
}

void NetServiceProcess::Read()
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(m_Out, buffer, sizeof buffer);
        if (got <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Output.append(buffer, size_t(got));
    }
}

void NetServiceProcess::Stop()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i)
    {
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
}

std::string NetServiceProcess::Output()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Output;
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Count(text) < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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

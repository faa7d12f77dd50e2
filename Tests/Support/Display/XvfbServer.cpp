#include "Tests/Support/Display/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
    if (m_Pid > 0)
    {
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
    }
}

bool XvfbServer::Start(int width, int height, std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        error = "no pipe for the X server's display number";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        error = "fork failed";
        return false;
    }
    if (pid == 0)
    {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0)
        {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    m_Pid = pid;

    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    for (;;)
    {
        const int ready = poll(&wait, 1, 10000);
        if (ready <= 0)
            break;
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    m_Display = ":" + number;
    setenv("DISPLAY", m_Display.c_str(), 1);
    return true;
}

std::string RunCommandOutput(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

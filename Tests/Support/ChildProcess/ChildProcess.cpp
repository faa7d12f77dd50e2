#include "Tests/Support/ChildProcess/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

Clock::time_point Deadline(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string MakeTemporaryHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nerin-child-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::vector<std::string> ChildEnvironment(const std::string& home, const std::vector<std::string>& overrides)
{
    static const char* const kFolders[][2] = { { "XDG_STATE_HOME", "/.local/state" }, { "XDG_CONFIG_HOME", "/.config" },
                                               { "XDG_CACHE_HOME", "/.cache" }, { "XDG_DATA_HOME", "/.local/share" } };
    std::vector<std::string> env;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    auto remove = [&env, &nameOf](const std::string& name) {
        for (size_t i = 0; i < env.size();)
        {
            if (nameOf(env[i]) == name)
                env.erase(env.begin() + long(i));
            else
                ++i;
        }
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.push_back(*entry);
    remove("HOME");
    env.push_back("HOME=" + home);
    for (const auto& folder : kFolders)
    {
        remove(folder[0]);
        env.push_back(std::string(folder[0]) + "=" + home + folder[1]);
    }
    for (const std::string& entry : overrides)
    {
        remove(nameOf(entry));
        if (entry.find('=') != std::string::npos)
            env.push_back(entry);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// In a child between fork and exec: only async-signal-safe calls. The signal mask and the ignored
// signals of the forking thread are not the new program's business.
void ResetSignals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard;
    std::memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &standard, nullptr);
}
} // namespace

std::string FindChildProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string ChildResult::Describe() const
{
    if (!startError.empty())
        return "could not be started: " + startError;
    if (timedOut)
        return "timed out and was killed";
    if (signal != 0)
        return "was killed by signal " + std::to_string(signal);
    return "exited with status " + std::to_string(exitStatus);
}

ChildProcess::~ChildProcess()
{
    if (m_Pid > 0 && !m_Ended)
        Stop(SIGKILL, 0);
}

bool ChildProcess::Start(const ChildProgram& program)
{
    m_Result = ChildResult();
    if (m_Pid > 0)
    {
        m_Result.startError = "this child was started before";
        return false;
    }
    if (program.arguments.empty())
    {
        m_Result.startError = "no program named";
        return false;
    }
    const std::string path = FindChildProgram(program.arguments[0]);
    if (path.empty())
    {
        m_Result.startError = program.arguments[0] + " is not an executable program";
        return false;
    }
    m_Home = program.home;
    m_RemoveHome = m_Home.empty();
    if (m_RemoveHome)
        m_Home = MakeTemporaryHome();
    if (m_Home.empty())
    {
        m_Result.startError = "no temporary home folder could be made";
        return false;
    }

    std::vector<std::string> arguments = program.arguments;
    std::vector<std::string> environment = ChildEnvironment(m_Home, program.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    int input[2] = { -1, -1 };
    int output[2] = { -1, -1 };
    int errors[2] = { -1, -1 };
    bool made = true;
    if (program.inputPipe)
        made = pipe2(input, O_CLOEXEC) == 0;
    else
    {
        input[0] = memfd_create("child-input", MFD_CLOEXEC);
        size_t written = 0;
        while (input[0] >= 0 && written < program.input.size())
        {
            const ssize_t got = write(input[0], program.input.data() + written, program.input.size() - written);
            if (got <= 0)
                break;
            written += size_t(got);
        }
        made = input[0] >= 0 && written == program.input.size() && lseek(input[0], 0, SEEK_SET) == 0;
    }
    if (made && !program.inheritOutput)
        made = pipe2(output, O_CLOEXEC) == 0 && (!program.separateErrors || pipe2(errors, O_CLOEXEC) == 0);
    if (!made)
    {
        for (int* fd : { &input[0], &input[1], &output[0], &output[1], &errors[0], &errors[1] })
            CloseIfOpen(*fd);
        m_Result.startError = std::string("no pipes for the child: ") + std::strerror(errno);
        Finish();
        return false;
    }

    const char* chdirTo = program.workingDirectory.empty() ? nullptr : program.workingDirectory.c_str();
    const char* programFile = path.c_str();
    const int childErrors = errors[1] >= 0 ? errors[1] : output[1];
    const pid_t parent = getpid();
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(126);
        ResetSignals();
        dup2(input[0], 0);
        if (output[1] >= 0)
        {
            dup2(output[1], 1);
            dup2(childErrors, 2);
        }
        if (chdirTo != nullptr && chdir(chdirTo) != 0)
            _exit(125);
        execve(programFile, argv.data(), envp.data());
        _exit(127);
    }
    CloseIfOpen(input[0]);
    CloseIfOpen(output[1]);
    CloseIfOpen(errors[1]);
    m_Input = input[1];
    m_Output = output[0];
    m_Errors = errors[0];
    if (pid < 0)
    {
        m_Result.startError = std::string("fork failed: ") + std::strerror(errno);
        Finish();
        return false;
    }
    setpgid(pid, pid);
    m_Pid = pid;
    m_TimeoutSeconds = program.timeoutSeconds;
    m_LeaveGroupRunning = program.leaveGroupRunning;
    m_Reader = std::thread([this] { Read(); });
    return true;
}

bool ChildProcess::StartFunction(const std::function<int()>& body, double timeoutSeconds)
{
    m_Result = ChildResult();
    if (m_Pid > 0)
    {
        m_Result.startError = "this child was started before";
        return false;
    }
    const pid_t parent = getpid();
    // Whatever any stream holds would be written again by the child's end.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(126);
        const int status = body();
        fflush(nullptr);
        _exit(status);
    }
    if (pid < 0)
    {
        m_Result.startError = std::string("fork failed: ") + std::strerror(errno);
        Finish();
        return false;
    }
    setpgid(pid, pid);
    m_Pid = pid;
    m_TimeoutSeconds = timeoutSeconds;
    m_LeaveGroupRunning = false;
    m_Reader = std::thread([this] { Read(); });
    return true;
}

// Collects the output until every pipe is closed, and kills the child's group at its time-out.
void ChildProcess::Read()
{
    const Clock::time_point deadline = Deadline(m_TimeoutSeconds);
    Clock::time_point reapedAt{};
    char buffer[4096];
    for (;;)
    {
        pollfd fds[2];
        int* sources[2];
        nfds_t count = 0;
        for (int* fd : { &m_Output, &m_Errors })
        {
            if (*fd >= 0)
            {
                fds[count] = { *fd, POLLIN, 0 };
                sources[count++] = fd;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Reaped)
            {
                // A program that left its group (setsid) may hold the pipes open; its output is not waited for long.
                if (reapedAt == Clock::time_point{})
                    reapedAt = Clock::now();
                if (count == 0 || Clock::now() - reapedAt > std::chrono::seconds(1))
                    return;
            }
            else if (!m_TimedOut && Clock::now() > deadline)
            {
                kill(-m_Pid, SIGKILL);
                m_TimedOut = true;
            }
        }
        if (count == 0)
        {
            poll(nullptr, 0, 50);
            continue;
        }
        if (poll(fds, count, 50) <= 0)
            continue;
        for (nfds_t i = 0; i < count; ++i)
        {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                (sources[i] == &m_Output ? m_Result.output : m_Result.errors).append(buffer, size_t(got));
            }
            else if (got == 0 || errno != EINTR)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                close(*sources[i]);
                *sources[i] = -1;
            }
        }
    }
}

// Waits (or, without block, looks) for the child's end. The child is left a zombie until its group has
// been killed, so that its process ID, and with it the group's, cannot be taken by another process first.
bool ChildProcess::Reap(bool block)
{
    if (m_Pid <= 0 || m_Ended)
        return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    int result = 0;
    do
        result = waitid(P_PID, id_t(m_Pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
    while (result != 0 && errno == EINTR);
    if (result != 0 || info.si_pid != m_Pid)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_LeaveGroupRunning || m_TimedOut)
        kill(-m_Pid, SIGKILL);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Reaped = true;
    if (m_TimedOut)
        m_Result.timedOut = true;
    else if (WIFEXITED(status))
        m_Result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_Result.signal = WTERMSIG(status);
    return true;
}

void ChildProcess::Finish()
{
    if (m_Reader.joinable())
        m_Reader.join();
    CloseIfOpen(m_Input);
    CloseIfOpen(m_Output);
    CloseIfOpen(m_Errors);
    if (m_RemoveHome && !m_Home.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(m_Home, error);
    }
    m_Home.clear();
    m_Ended = true;
}

bool ChildProcess::IsRunning()
{
    if (m_Pid <= 0 || m_Ended)
        return false;
    if (!Reap(false))
        return true;
    Finish();
    return false;
}

bool ChildProcess::WriteInput(const std::string& text)
{
    if (m_Input < 0)
        return false;
    // A child that stopped reading must not end the test program with SIGPIPE.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t written = 0;
    bool broken = false;
    while (written < text.size())
    {
        const ssize_t got = write(m_Input, text.data() + written, text.size() - written);
        if (got > 0)
            written += size_t(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
        {
            broken = errno == EPIPE;
            break;
        }
    }
    if (broken && !sigismember(&previous, SIGPIPE))
    {
        const timespec now = { 0, 0 };
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == text.size();
}

void ChildProcess::CloseInput()
{
    CloseIfOpen(m_Input);
}

std::string ChildProcess::Output()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Result.output;
}

std::string ChildProcess::Errors()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Result.errors;
}

bool ChildProcess::WaitForOutput(const std::string& text, double timeoutSeconds, int count)
{
    const Clock::time_point deadline = Deadline(timeoutSeconds);
    for (;;)
    {
        bool closed = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            int found = 0;
            for (size_t at = m_Result.output.find(text); at != std::string::npos && found < count; at = m_Result.output.find(text, at + std::max<size_t>(text.size(), 1)))
                ++found;
            if (found >= count)
                return true;
            closed = m_Output < 0;
        }
        if (closed || m_Pid <= 0 || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::ReadLine(std::string& line, double timeoutSeconds)
{
    const Clock::time_point deadline = Deadline(timeoutSeconds);
    for (;;)
    {
        bool closed = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const size_t end = m_Result.output.find('\n', m_LineStart);
            if (end != std::string::npos)
            {
                line = m_Result.output.substr(m_LineStart, end - m_LineStart);
                m_LineStart = end + 1;
                return true;
            }
            closed = m_Output < 0;
        }
        if (closed || m_Pid <= 0 || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildResult ChildProcess::Stop(int signal, double graceSeconds)
{
    if (m_Pid <= 0 || m_Ended)
        return m_Result;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Reaped)
            kill(-m_Pid, signal);
    }
    const Clock::time_point deadline = Deadline(graceSeconds);
    while (!Reap(false))
    {
        if (Clock::now() > deadline)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                kill(-m_Pid, SIGKILL);
            }
            Reap(true);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Finish();
    return m_Result;
}

ChildResult ChildProcess::Wait()
{
    if (m_Pid <= 0 || m_Ended)
        return m_Result;
    Reap(true);
    Finish();
    return m_Result;
}

ChildResult RunChildProgram(const ChildProgram& program)
{
    ChildProcess child;
    if (!child.Start(program))
        return child.Result();
    if (program.whileRunning)
    {
        while (child.IsRunning())
        {
            program.whileRunning(child.GetPid());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return child.Wait();
}

int RunInChild(const std::function<int()>& body, double timeoutSeconds)
{
    ChildProcess child;
    if (!child.StartFunction(body, timeoutSeconds))
        return -1;
    return child.Wait().exitStatus;
}

#pragma once
// Child programs and forked functions for tests. A program runs from an argument vector, never through a
// shell (a test that wants one names /bin/sh -c itself). RunChildProgram runs one to its end; ChildProcess
// keeps one running beside the test (a server, a second player) with its output collected as it comes;
// RunInChild (or ChildProcess::StartFunction, beside the test) runs a function in a forked copy of the
// test program, so that process-wide state (standard streams, the open log, the environment) starts
// fresh and dies with it.
//
// Every child leads a process group of its own: its time-out kills the whole group, and so does its end
// (unless it is asked to leave a server behind), so that nothing it started outlives it. It is killed too when the thread that started it ends (the
// parent-death signal), so a test program stopped from outside leaves no child behind. HOME and the XDG
// base folders (state, config, cache, data, at their defaults below HOME) point into a temporary folder
// of the child's own unless the description names a home. Arguments and environment are built before
// the fork, because the caller may have other threads. Not thread-safe per object; separate objects and
// calls may run on separate threads.

#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct ChildProgram
{
    // arguments[0] is the program: a path, or a name looked up in PATH.
    std::vector<std::string> arguments;
    // "NAME=value" sets NAME, a bare "NAME" removes it; applied after HOME and the XDG folders.
    std::vector<std::string> environment;
    // The child's HOME, its XDG folders below it. Empty: a fresh temporary folder, removed when the child
    // has ended.
    std::string home;
    // Empty: the caller's.
    std::string workingDirectory;
    // The child's standard input; it reads end of file after it. ChildProcess::Start with inputPipe set
    // gives a pipe instead, written by WriteInput.
    std::string input;
    bool inputPipe = false;
    // Standard error kept apart (ChildResult::errors) rather than interleaved with standard output.
    bool separateErrors = false;
    // Standard output and standard error left as the caller's own, not collected.
    bool inheritOutput = false;
    // After this long the child's group is killed and the result says it timed out.
    double timeoutSeconds = 120;
    // What the child started in its group runs on after the child exits by itself (a program that
    // serves something once its starter has returned, as a clipboard owner does).
    bool leaveGroupRunning = false;
    // RunChildProgram calls this with the child's process ID every few milliseconds while it runs.
    std::function<void(pid_t)> whileRunning;
};

struct ChildResult
{
    // The exit status; -1 when the program did not exit by itself (a signal, its time-out, not started).
    int exitStatus = -1;
    // The signal that ended it; 0 when it exited or was killed at its time-out.
    int signal = 0;
    bool timedOut = false;
    // Why it could not be started; empty when it was.
    std::string startError;
    // Standard output, with standard error interleaved as written unless kept apart.
    std::string output;
    std::string errors;

    bool Succeeded() const { return exitStatus == 0; }
    // "exited with status 3", "was killed by signal 9", "timed out after 5 s", "could not be started: ...".
    std::string Describe() const;
};

// Runs the program to its end (or its time-out).
ChildResult RunChildProgram(const ChildProgram& program);

// The program a child would run for arguments[0] = name: a path as given, else the first executable of
// that name in PATH; empty when there is none.
std::string FindChildProgram(const std::string& name);

// Runs body in a forked child, whose exit status is body's result; the child is killed after
// timeoutSeconds. -1 when the child did not exit by itself.
int RunInChild(const std::function<int()>& body, double timeoutSeconds = 120);

// A child program that runs beside the test until Stop, Wait, its time-out or the object's end.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; false with ChildResult::startError (see Result) when it could not be.
    bool Start(const ChildProgram& program);
    // Runs body in a forked copy of the test program instead, its result the exit status; the child
    // shares the caller's standard streams, environment and home (nothing is collected), and its group
    // is killed after timeoutSeconds.
    bool StartFunction(const std::function<int()>& body, double timeoutSeconds = 120);
    bool IsStarted() const { return m_Pid > 0; }
    pid_t GetPid() const { return m_Pid; }
    // True until the child has ended and been waited for.
    bool IsRunning();

    // Writes to the child's standard input (Start with inputPipe); false once the child stopped reading.
    bool WriteInput(const std::string& text);
    void CloseInput();

    // What the child wrote so far (standard output, with standard error unless kept apart).
    std::string Output();
    std::string Errors();
    // Waits until the output holds `text` `count` times; false after timeoutSeconds or once the child
    // ended without writing it.
    bool WaitForOutput(const std::string& text, double timeoutSeconds, int count = 1);
    // The next line of the output that ReadLine has not given yet, without its newline; false when none
    // was complete within timeoutSeconds or the output ended.
    bool ReadLine(std::string& line, double timeoutSeconds);

    // Sends `signal` to the child's group, gives it graceSeconds to end, then kills the group.
    ChildResult Stop(int signal, double graceSeconds = 5);
    // Waits until the child ends or its time-out kills it.
    ChildResult Wait();
    // The result once the child has ended (or why it did not start).
    const ChildResult& Result() const { return m_Result; }

private:
    void Read();
    bool Reap(bool block);
    void Finish();

    pid_t m_Pid = -1;
    size_t m_LineStart = 0;
    int m_Input = -1;
    int m_Output = -1;
    int m_Errors = -1;
    bool m_Ended = false;
    bool m_RemoveHome = false;
    bool m_LeaveGroupRunning = false;
    std::string m_Home;
    double m_TimeoutSeconds = 0;
    std::thread m_Reader;
    std::mutex m_Mutex;
    bool m_Reaped = false;
    bool m_TimedOut = false;
    ChildResult m_Result;
};

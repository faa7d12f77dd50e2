#pragma once
// A virtual X server for one test program: Start launches Xvfb with a single screen on a display number
// the server picks itself, waits until it accepts clients and points DISPLAY at it; the destructor ends
// the server it started and waits for it (a child program, Tests/Support/ChildProcess, that ends at the
// latest an hour after its start or with the thread that started it). Tests that cannot get a server skip
// with the reason Start gives.

#include <string>
#include <vector>

#include "Tests/Support/ChildProcess/ChildProcess.h"

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // width x height at 24 bits; false with the reason when no server came up within a few seconds.
    bool Start(int width, int height, std::string& error);
    // ":N" while running, else empty.
    const std::string& GetDisplay() const { return m_Display; }

private:
    ChildProcess m_Server;
    std::string m_Display;
};

// Runs a shell command (/bin/sh -c, as a child program) and gives its standard output; its standard error
// goes to the test's, and what it leaves running (a clipboard owner) runs on. `status` gets the exit
// status (-1 when it could not be run or did not exit).
std::string RunCommandOutput(const std::string& command, int* status = nullptr);
// The same for a program run from an argument vector, without a shell (a file name reaches it as it is).
std::string RunProgramOutput(const std::vector<std::string>& arguments, int* status = nullptr);

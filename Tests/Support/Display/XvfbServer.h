#pragma once
// A virtual X server for one test program: Start launches Xvfb with a single screen on a display number
// the server picks itself, waits until it accepts clients and points DISPLAY at it; the destructor ends
// the server it started (by its process ID) and waits for it. Tests that cannot get a server skip with
// the reason Start gives.

#include <string>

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
    int m_Pid = -1;
    std::string m_Display;
};

// Runs a shell command and gives its standard output; `status` gets the exit status (-1 when it could not
// be run).
std::string RunCommandOutput(const std::string& command, int* status = nullptr);

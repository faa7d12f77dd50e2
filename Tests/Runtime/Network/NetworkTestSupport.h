#pragma once
// Fixtures of the network manager tests: a listener game object whose transform records every
// networking message it receives ("<side>:<method>:<value>", the side being the one the test is
// pumping), managers made from code, waits that pump managers until a condition holds or a deadline
// passes, and packets built from the python bit writer's lines.

#include <functional>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

class NetworkManager;

// Registers the recording handlers (the test environment's afterClasses step).
void RegisterNetworkMessageRecorders();

// Recorded messages in order; the side is the one set by SetRecordingSide.
std::vector<std::string>& NetworkEvents();
void SetRecordingSide(const char* side);
int CountNetworkEvents(const std::string& entry);

// The listener object; destroyed by DestroyListener.
void CreateListener();
void DestroyListener();

NetworkManager* MakeManager();
void DestroyManager(NetworkManager* manager);

struct Pumped
{
    NetworkManager* manager;
    const char* side;
};
// Runs NetworkUpdate of every manager (recording under its side) until done() or timeoutMs pass; the
// result of done().
bool PumpUntil(std::initializer_list<Pumped> managers, const std::function<bool()>& done, unsigned timeoutMs = 5000);

// The bytes of the python bit writer's operation lines ("u8 129", "u32 7", "addr 127.0.0.1 5", ...).
std::vector<uint8_t> BuildBits(const std::string& lines);

SystemAddress Loopback(uint16_t port);

// A copy of this test program running one test (--gtest_filter) as a child program with extra
// environment variables: its standard output is read line by line, lines can be written to its standard
// input, and it is killed when the object goes.
class ChildTestRun
{
public:
    ChildTestRun(const std::string& testFilter, const std::vector<std::string>& environment);
    ChildTestRun(const ChildTestRun&) = delete;
    ChildTestRun& operator=(const ChildTestRun&) = delete;

    void Kill();
    // The lines the child wrote so far.
    const std::vector<std::string>& Lines();
    bool HasLine(const std::string& line);
    // Writes one line (a newline is added) to the child's standard input.
    void Send(const std::string& line);

private:
    ChildProcess m_Child;
    size_t m_Read = 0;
    std::vector<std::string> m_Lines;
};

// Runs `body` in a child process in a network namespace of its own; the child's exit status, or -1
// when the namespace cannot be made here (-2 when the child did not exit).
int RunInOwnNetworkNamespace(const std::function<int()>& body);

// In a child: the next whole line on standard input, without waiting; false when none is there yet.
bool ReadParentLine(std::string& line);

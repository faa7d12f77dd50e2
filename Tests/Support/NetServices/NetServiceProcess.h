#pragma once
// One service of the NerinNetServices program run for a test: started on a port the system hands out
// (unless the options name one), stopped when the object goes or, at the latest, after its time limit or
// with the test program. Its output is collected as it comes.

#include <cstdint>
#include <string>
#include <vector>

#include "Tests/Support/ChildProcess/ChildProcess.h"

class NetServiceProcess
{
public:
    // service: facilitator, proxy, tester or master. Options are passed on after the port and the time
    // limit; a non-empty network namespace runs the service inside it ("ip netns exec").
    NetServiceProcess(const std::string& service, const std::vector<std::string>& options = {}, const std::string& networkNamespace = "",
                      unsigned seconds = 120);
    ~NetServiceProcess();
    NetServiceProcess(const NetServiceProcess&) = delete;
    NetServiceProcess& operator=(const NetServiceProcess&) = delete;

    // Waits up to timeoutMs for the ready line; false when the service did not come up.
    bool WaitReady(unsigned timeoutMs = 10000);
    uint16_t Port() const { return m_Port; }
    // The text written so far (standard output and standard error).
    std::string Output();
    int Count(const std::string& text);
    // Waits up to timeoutMs until the output holds the text count times.
    bool WaitFor(const std::string& text, int count = 1, unsigned timeoutMs = 10000);
    void Stop();

private:
    ChildProcess m_Service;
    uint16_t m_Port = 0;
};

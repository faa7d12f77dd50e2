#pragma once
// The connection tester: tells a game whether this host accepts connections directly and, when it does
// not, which kind of NAT it is behind, by asking the connection tester service through a peer of its
// own (never the game's). Result codes: -2 error (the test did not run or the tester was not reached),
// -1 undetermined or running, 2 public address that accepts connections (or no NAT), 3 public address
// with the game's port blocked, 4 public address without a running server (not testable), 5 port
// restricted NAT, 6 symmetric NAT, 7 full cone NAT, 8 address restricted NAT.
//
// The network manager owns the tester, runs Update every frame and reports the tester's incoming
// connection to the game's peer (TestSucceeded). Tests time out after kTestTimeoutSeconds of the
// networking clock (GetNetworkWallClock); after an error a new test waits that long too. Main thread.

#include <memory>

#include "Runtime/NetworkKit/NatTypeDetectionClient.h"
#include "Runtime/NetworkKit/PeerTypes.h"

class NetworkManager;
class PeerInterface;

// NAT types the tester service reports, mapped to result codes: 0 none 2, 1 full cone 7, 2 address
// restricted 8, 3 port restricted 5, 4 symmetric 6; any other value -2.
int ConnectionTesterStatusOfNatType(int natType);

class ConnectionTester
{
public:
    static constexpr double kTestTimeoutSeconds = 60.0;

    enum TestPhase
    {
        kNoTest = 0,
        kNatTypeTest = 1,
        kPublicAddressTest = 2
    };

    ConnectionTester(NetworkManager& manager, const SystemAddress& testerAddress);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // A new service address: status -1, no test, the peer shut down.
    void SetAddress(const SystemAddress& address);
    // Starts a test (or keeps the one running, or the error within its hold); the status.
    int RunTest(bool forceNATType);
    // The frame's step: reads the peer's packets; the status.
    int Update();
    // The service reached the game's port: status 2, the test ends.
    void TestSucceeded();

    int GetStatus() const { return m_ConnectStatus; }
    int GetTestPhase() const { return m_TestRunning; }
    PeerInterface& GetPeer() { return *m_Peer; }

private:
    void StartTest();
    void EndTest(int status);

    NetworkManager& m_Manager;
    int m_ConnectStatus = -1;
    int m_TestRunning = kNoTest;
    std::unique_ptr<PeerInterface> m_Peer;
    NatTypeDetectionClient m_NatTypeDetection;
    SystemAddress m_ConnTesterAddress;
    double m_TestStartTime = 0.0;
};

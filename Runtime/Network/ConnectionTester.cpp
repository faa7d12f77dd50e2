#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint8_t kNetMsgTesterPublicTest = 253;
const uint8_t kNetMsgTesterPortBlocked = 254;
}

int ConnectionTesterStatusOfNatType(int natType)
{
    static const int kStatus[] = { 2, 7, 8, 5, 6 };
    return natType >= 0 && natType < int(sizeof kStatus / sizeof kStatus[0]) ? kStatus[natType] : -2;
}

ConnectionTester::ConnectionTester(NetworkManager& manager, const SystemAddress& testerAddress)
    : m_Manager(manager), m_Peer(std::make_unique<PeerInterface>()), m_ConnTesterAddress(testerAddress)
{
    m_Peer->AttachPlugin(&m_NatTypeDetection);
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->DetachPlugin(&m_NatTypeDetection);
    m_Peer->Shutdown(0);
}

void ConnectionTester::SetAddress(const SystemAddress& address)
{
    m_ConnTesterAddress = address;
    m_ConnectStatus = -1;
    m_TestRunning = kNoTest;
    m_Peer->Shutdown(200);
}

int ConnectionTester::RunTest(bool forceNATType)
{
    if (m_ConnectStatus == -1 && m_TestRunning != kNoTest)
        return -1;
    if (m_ConnectStatus == -2)
    {
        // An error holds for a while, so that a script asking every frame does not hammer the service.
        if (GetNetworkWallClock() - m_TestStartTime <= kTestTimeoutSeconds)
            return -2;
        m_ConnectStatus = -1;
    }
    if (!m_Peer->IsActive())
    {
        SocketDescriptor socket;
        if (!m_Peer->Startup(2, 1, &socket, 1))
        {
            ErrorString("Failed to initialize network connection before NAT test.");
            return -2;
        }
    }
    m_TestStartTime = GetNetworkWallClock();
    const std::string tester = m_ConnTesterAddress.ToString();
    if (!CheckForPublicAddress() || forceNATType)
    {
        if (!m_Peer->IsConnected(m_ConnTesterAddress))
        {
            m_Manager.NetworkInfo(nullptr, "Connecting to connection tester at %s", tester.c_str());
            if (m_ConnTesterAddress.binaryAddress == 0 ||
                !m_Peer->Connect(m_ConnTesterAddress.ToString(false).c_str(), m_ConnTesterAddress.port, nullptr, 0, 0, 12, 500))
            {
                ErrorString("Failed to connect to connection tester during NAT test.");
                return -2;
            }
        }
        m_TestRunning = kNatTypeTest;
    }
    else
    {
        m_Manager.NetworkInfo(nullptr, "Starting public address connection test.");
        if (!m_Manager.IsServer())
        {
            m_ConnectStatus = 4;
            m_TestRunning = kNoTest;
            m_Peer->Shutdown(200);
            return 4;
        }
        if (m_ConnTesterAddress.binaryAddress == 0 ||
            !m_Peer->Connect(m_ConnTesterAddress.ToString(false).c_str(), m_ConnTesterAddress.port, nullptr, 0, 0, 12, 500))
        {
            ErrorString("Failed to connect the connection tester.");
            return -2;
        }
        m_TestRunning = kPublicAddressTest;
    }
    m_ConnectStatus = -1;
    return -1;
}

void ConnectionTester::StartTest()
{
    if (m_TestRunning == kNatTypeTest)
    {
        m_Manager.NetworkInfo(nullptr, "Starting NAT connection test.");
        m_NatTypeDetection.DetectNATType(m_ConnTesterAddress);
    }
    else if (m_TestRunning == kPublicAddressTest)
    {
        const uint32_t port = uint32_t(m_Manager.GetPort());
        BitStream request;
        request.Write(kNetMsgTesterPublicTest);
        request.Write(port);
        m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE, 0, m_ConnTesterAddress, false);
        m_Manager.NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", int(port));
    }
}

void ConnectionTester::EndTest(int status)
{
    m_ConnectStatus = status;
    m_TestRunning = kNoTest;
    m_Peer->Shutdown(200);
}

void ConnectionTester::TestSucceeded()
{
    EndTest(2);
}

int ConnectionTester::Update()
{
    if (m_TestRunning != kNoTest && GetNetworkWallClock() - m_TestStartTime > kTestTimeoutSeconds)
    {
        // The peer stays up: the next test may reuse its connection.
        LogString("Timeout during connection test");
        m_TestRunning = kNoTest;
        return -2;
    }
    if (!m_Peer->IsActive() || m_TestRunning == kNoTest)
        return m_ConnectStatus;

    const std::string tester = m_ConnTesterAddress.ToString();
    while (Packet* packet = m_Peer->Receive())
    {
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        bool end = true;
        switch (id)
        {
            case kIDAlreadyConnected:
                m_Manager.NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
                [[fallthrough]];
            case kIDConnectionRequestAccepted:
                StartTest();
                end = false;
                break;
            case kIDConnectionAttemptFailed:
                m_Manager.NetworkInfo(nullptr, "Failed to connect to connection tester at %s", tester.c_str());
                m_ConnectStatus = -2;
                break;
            case kIDNoFreeIncomingConnections:
                m_Manager.NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
                m_ConnectStatus = -2;
                break;
            case kIDDisconnectionNotification:
                m_Manager.NetworkInfo(nullptr, "Disconnected from connection tester.");
                m_ConnectStatus = -2;
                break;
            case kIDConnectionLost:
                m_Manager.NetworkError(nullptr, "Lost connection to connection tester.");
                m_ConnectStatus = -2;
                break;
            case kIDConnectionBanned:
                m_Manager.NetworkInfo(nullptr, "The connection tester has banned this connection.");
                m_ConnectStatus = -2;
                break;
            case kIDNatTypeDetectionResult:
            {
                const int natType = packet->length >= 2 ? packet->data[1] : -1;
                m_ConnectStatus = ConnectionTesterStatusOfNatType(natType);
                if (m_ConnectStatus == -2)
                    m_Manager.NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
                break;
            }
            case kNetMsgTesterPortBlocked:
                m_ConnectStatus = 3;
                break;
            default:
                m_Manager.NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(id),
                                      packet->systemAddress.ToString().c_str());
                end = false;
                break;
        }
        m_Peer->DeallocatePacket(packet);
        if (end)
        {
            // The status stays; the test phase ends and the peer goes.
            m_TestRunning = kNoTest;
            m_Peer->Shutdown(200);
            break;
        }
    }
    return m_ConnectStatus;
}

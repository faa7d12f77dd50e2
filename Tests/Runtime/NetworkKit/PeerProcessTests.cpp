// Peers against other processes on 127.0.0.1: a lossy python relay, a python sender of random
// datagrams, and a second copy of this program that is killed while connected. Every child ends by
// itself after a bounded time and is killed when the test ends.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kScripts = NETPEER_TEST_DATA;

// A child program started at once, its output read a line at a time; killed when the object goes.
class Child : public ChildProcess
{
public:
    explicit Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {})
    {
        ChildProgram program;
        program.arguments = arguments;
        program.environment = extraEnvironment;
        Start(program);
    }
    // The next line with its newline; empty when none came within ten seconds.
    std::string ReadLine()
    {
        std::string line;
        return ChildProcess::ReadLine(line, 10) ? line + "\n" : std::string();
    }
    void Kill(int signal) { Stop(signal, 0); }
};

std::unique_ptr<PeerInterface> StartServingPeer(unsigned maxConnections, unsigned short maxIncoming)
{
    auto peer = std::make_unique<PeerInterface>();
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    EXPECT_TRUE(peer->Startup(maxConnections, 1, &socket, 1));
    peer->SetMaximumIncomingConnections(maxIncoming);
    return peer;
}

bool WaitForMessage(PeerInterface& peer, uint8_t id, unsigned timeoutMs)
{
    const uint64_t end = PeerGetTime() + timeoutMs;
    while (PeerGetTime() < end)
    {
        while (Packet* p = peer.Receive())
        {
            const bool found = p->length > 0 && p->data[0] == id;
            peer.DeallocatePacket(p);
            if (found)
                return true;
        }
        PeerSleep(2);
    }
    return false;
}

const uint8_t kRelayReliableMessage = kIDUserPacketEnum;
const uint8_t kRelaySequencedMessage = kIDUserPacketEnum + 1;
}

TEST(PeerProcess, ThroughALossyRelayReliableArrivesWholeAndSequencedNeverGoesBack)
{
    auto server = StartServingPeer(2, 2);
    Child relay({ "/usr/bin/python3", kScripts + "/LossyRelay.py", std::to_string(server->GetInternalID().port), "40", "0.1" });
    const int relayPort = std::atoi(relay.ReadLine().c_str());
    ASSERT_GT(relayPort, 0);
    auto client = StartServingPeer(1, 0);
    ASSERT_TRUE(client->Connect("127.0.0.1", uint16_t(relayPort), nullptr, 0, 0, 40, 250));
    ASSERT_TRUE(WaitForMessage(*client, kIDConnectionRequestAccepted, 10000));
    SystemAddress relayAddress;
    relayAddress.SetBinaryAddress("127.0.0.1");
    relayAddress.port = uint16_t(relayPort);

    const uint32_t kCount = 400;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        BitStream reliable, sequenced;
        reliable.Write(kRelayReliableMessage);
        reliable.Write(i);
        sequenced.Write(kRelaySequencedMessage);
        sequenced.Write(i);
        ASSERT_TRUE(client->Send(&reliable, HIGH_PRIORITY, RELIABLE_ORDERED, 0, relayAddress, false));
        ASSERT_TRUE(client->Send(&sequenced, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, relayAddress, false));
        if (i % 8 == 0)
            PeerSleep(1);
    }

    uint32_t nextReliable = 0;
    int64_t lastSequenced = -1;
    uint32_t sequencedCount = 0;
    const uint64_t end = PeerGetTime() + 25000;
    while (nextReliable < kCount && PeerGetTime() < end)
    {
        Packet* p = server->Receive();
        if (!p)
        {
            PeerSleep(1);
            continue;
        }
        if (p->length == 5 && (p->data[0] == kRelayReliableMessage || p->data[0] == kRelaySequencedMessage))
        {
            BitStream in(p->data, p->length);
            uint8_t id = 0;
            uint32_t value = 0;
            EXPECT_TRUE(in.Read(id) && in.Read(value));
            if (id == kRelayReliableMessage)
            {
                EXPECT_EQ(value, nextReliable);
                nextReliable = value + 1;
            }
            else
            {
                EXPECT_GT(int64_t(value), lastSequenced);
                lastSequenced = value;
                ++sequencedCount;
            }
        }
        server->DeallocatePacket(p);
    }
    EXPECT_EQ(nextReliable, kCount);
    EXPECT_GT(sequencedCount, 0u);
}

TEST(PeerProcess, RandomDatagramsFromAnotherProcessAreOnlyDropped)
{
    auto server = StartServingPeer(2, 2);
    auto client = StartServingPeer(1, 0);
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetInternalID().port, nullptr, 0));
    ASSERT_TRUE(WaitForMessage(*client, kIDConnectionRequestAccepted, 3000));
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(kScripts + "/RandomDatagrams.py", std::to_string(server->GetInternalID().port) + " 2000"));
    // Still serving: the connected client and a new unconnected ping both get through.
    SystemAddress serverAddress;
    serverAddress.SetBinaryAddress("127.0.0.1");
    serverAddress.port = server->GetInternalID().port;
    EXPECT_TRUE(client->IsConnected(serverAddress));
    client->Ping("127.0.0.1", serverAddress.port);
    EXPECT_TRUE(WaitForMessage(*client, kIDPong, 3000));
    EXPECT_GT(server->GetDroppedMessageCount(), 0u);
}

// Run by the next test in a copy of this program: connects to the port in NETPEER_CHILD_CONNECT, says
// "connected", then waits to be killed (at most 30 s).
TEST(PeerProcess, ChildConnectsAndWaits)
{
    const char* port = std::getenv("NETPEER_CHILD_CONNECT");
    if (!port)
        GTEST_SKIP() << "started only by KilledProcessIsLost";
    auto client = StartServingPeer(1, 0);
    ASSERT_TRUE(client->Connect("127.0.0.1", uint16_t(std::atoi(port)), nullptr, 0));
    ASSERT_TRUE(WaitForMessage(*client, kIDConnectionRequestAccepted, 5000));
    std::printf("connected\n");
    std::fflush(stdout);
    PeerSleep(30000);
}

TEST(PeerProcess, KilledProcessIsLost)
{
    auto server = StartServingPeer(2, 2);
    server->SetTimeoutTime(1000, kUnassignedSystemAddress);
    Child child({ "/proc/self/exe", "--gtest_filter=PeerProcess.ChildConnectsAndWaits" },
                { "NETPEER_CHILD_CONNECT=" + std::to_string(server->GetInternalID().port) });
    std::string line;
    for (int i = 0; i < 100 && line.find("connected") == std::string::npos; ++i)
        line = child.ReadLine();
    ASSERT_NE(line.find("connected"), std::string::npos);
    ASSERT_TRUE(WaitForMessage(*server, kIDNewIncomingConnection, 3000));
    child.Kill(SIGKILL);
    EXPECT_TRUE(WaitForMessage(*server, kIDConnectionLost, 6000));
}

namespace
{
// Runs one connection through a relay that captures every datagram, sends a marked message and returns
// the captured bytes.
std::string CaptureConnection(bool secure, const char* password, const std::string& marker)
{
    PythonScriptRun folder;
    const std::string capture = folder.Path("capture.bin");
    auto server = StartServingPeer(2, 2);
    auto client = StartServingPeer(1, 0);
    if (secure)
    {
        EXPECT_TRUE(server->InitializeSecurity(nullptr, nullptr));
        EXPECT_TRUE(client->InitializeSecurity(nullptr, nullptr));
    }
    server->SetIncomingPassword(password, int(std::strlen(password)));
    {
        Child relay({ "/usr/bin/python3", kScripts + "/LossyRelay.py", std::to_string(server->GetInternalID().port),
                      "20", "0", capture });
        const int relayPort = std::atoi(relay.ReadLine().c_str());
        EXPECT_GT(relayPort, 0);
        EXPECT_TRUE(client->Connect("127.0.0.1", uint16_t(relayPort), password, int(std::strlen(password))));
        EXPECT_TRUE(WaitForMessage(*client, kIDConnectionRequestAccepted, 5000));
        SystemAddress relayAddress;
        relayAddress.SetBinaryAddress("127.0.0.1");
        relayAddress.port = uint16_t(relayPort);
        BitStream s;
        s.Write(uint8_t(kIDUserPacketEnum));
        s.WriteBytes(marker.data(), marker.size());
        EXPECT_TRUE(client->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, relayAddress, false));
        EXPECT_TRUE(WaitForMessage(*server, kIDUserPacketEnum, 5000));
    }
    const std::vector<uint8_t> bytes = folder.ReadBytes("capture.bin");
    return std::string(bytes.begin(), bytes.end());
}
}

TEST(PeerProcess, NeitherThePasswordNorEncryptedMessagesCrossTheWireInTheClear)
{
    const std::string marker = "plain-text-marker-0123456789";
    const std::string open = CaptureConnection(false, "open-sesame-42", marker);
    EXPECT_NE(open.find(marker), std::string::npos) << "the capture must see unencrypted messages";
    EXPECT_EQ(open.find("open-sesame-42"), std::string::npos);
    const std::string sealed = CaptureConnection(true, "open-sesame-42", marker);
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find(marker), std::string::npos);
    EXPECT_EQ(sealed.find("open-sesame-42"), std::string::npos);
}

TEST(PeerProcess, EncryptedMessagesThatWereTamperedWithAreDropped)
{
    PythonScriptRun folder;
    auto server = StartServingPeer(2, 2);
    auto client = StartServingPeer(1, 0);
    ASSERT_TRUE(server->InitializeSecurity(nullptr, nullptr));
    ASSERT_TRUE(client->InitializeSecurity(nullptr, nullptr));
    Child relay({ "/usr/bin/python3", kScripts + "/LossyRelay.py", std::to_string(server->GetInternalID().port), "20",
                  "0", folder.Path("capture.bin"), "corrupt" });
    const int relayPort = std::atoi(relay.ReadLine().c_str());
    ASSERT_GT(relayPort, 0);
    ASSERT_TRUE(client->Connect("127.0.0.1", uint16_t(relayPort), nullptr, 0));
    ASSERT_TRUE(WaitForMessage(*client, kIDConnectionRequestAccepted, 5000));
    SystemAddress relayAddress;
    relayAddress.SetBinaryAddress("127.0.0.1");
    relayAddress.port = uint16_t(relayPort);
    const unsigned before = server->GetDroppedMessageCount();
    for (int i = 0; i < 5; ++i)
    {
        BitStream s;
        s.Write(uint8_t(kIDUserPacketEnum));
        for (int b = 0; b < 100; ++b)
            s.Write(uint8_t(b));
        ASSERT_TRUE(client->Send(&s, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, relayAddress, false));
    }
    const uint64_t end = PeerGetTime() + 3000;
    while (server->GetDroppedMessageCount() < before + 5 && PeerGetTime() < end)
        PeerSleep(5);
    EXPECT_EQ(server->GetDroppedMessageCount(), before + 5);
    EXPECT_FALSE(WaitForMessage(*server, kIDUserPacketEnum, 200));
}

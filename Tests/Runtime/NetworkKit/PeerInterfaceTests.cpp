// Two or more peers of this process over 127.0.0.1; every wait has its own deadline.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <enet/enet.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/NetworkKit/StringCompressor.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
struct Received
{
    std::vector<uint8_t> bytes;
    SystemAddress from;
    PeerGUID guid;
};

std::unique_ptr<PeerInterface> StartPeer(unsigned maxConnections, unsigned short maxIncoming, int sleepMs = 1)
{
    auto peer = std::make_unique<PeerInterface>();
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    EXPECT_TRUE(peer->Startup(maxConnections, sleepMs, &socket, 1));
    peer->SetMaximumIncomingConnections(maxIncoming);
    return peer;
}

uint16_t PortOf(const PeerInterface& peer)
{
    return peer.GetInternalID().port;
}

SystemAddress Loopback(uint16_t port)
{
    SystemAddress a;
    a.SetBinaryAddress("127.0.0.1");
    a.port = port;
    return a;
}

// Receives until a packet whose first byte is `id` arrives (returned) or the time runs out (id 0).
Received WaitFor(PeerInterface& peer, uint8_t id, unsigned timeoutMs = 3000, bool ignoreRPC = false)
{
    const uint64_t end = PeerGetTime() + timeoutMs;
    while (PeerGetTime() < end)
    {
        while (Packet* p = ignoreRPC ? peer.ReceiveIgnoreRPC() : peer.Receive())
        {
            Received r{ std::vector<uint8_t>(p->data, p->data + p->length), p->systemAddress, p->guid };
            peer.DeallocatePacket(p);
            if (!r.bytes.empty() && r.bytes[0] == id)
                return r;
        }
        PeerSleep(2);
    }
    return Received{};
}

uint8_t IdOf(const Received& r)
{
    return r.bytes.empty() ? 0 : r.bytes[0];
}

// A receiver converts a timestamp with the clock offset it estimated from the handshake's round trip,
// taking both legs as equal; one process has one clock, so the converted time differs from the sent one
// by at most half that round trip (which the whole join bounds) plus the packet's own journey.
int64_t TimestampTolerance(uint64_t joinStart)
{
    return int64_t(PeerGetTime() - joinStart) + 2;
}

// Connects client to server and waits for both ends to see it.
bool Join(PeerInterface& client, PeerInterface& server, const char* password = nullptr)
{
    if (!client.Connect("127.0.0.1", PortOf(server), password, password ? int(std::strlen(password)) : 0))
        return false;
    return IdOf(WaitFor(client, kIDConnectionRequestAccepted)) == kIDConnectionRequestAccepted &&
           IdOf(WaitFor(server, kIDNewIncomingConnection)) == kIDNewIncomingConnection;
}

uint16_t ClosedUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}
}

TEST(PeerInterface, ConnectsSendsInOrderAndNoticesADisconnect)
{
    auto server = StartPeer(4, 4);
    auto client = StartPeer(1, 0);
    ASSERT_TRUE(Join(*client, *server));
    const SystemAddress serverAddress = Loopback(PortOf(*server));
    EXPECT_TRUE(client->IsConnected(serverAddress));
    EXPECT_EQ(client->GetGuidFromSystemAddress(serverAddress), server->GetGuidFromSystemAddress(kUnassignedSystemAddress));
    EXPECT_EQ(client->GetExternalID(serverAddress).port, PortOf(*client));

    for (uint32_t i = 0; i < 200; ++i)
    {
        BitStream s;
        s.Write(uint8_t(kIDUserPacketEnum));
        s.Write(i);
        ASSERT_TRUE(client->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
    }
    for (uint32_t i = 0; i < 200; ++i)
    {
        const Received r = WaitFor(*server, kIDUserPacketEnum);
        ASSERT_EQ(r.bytes.size(), 5u);
        BitStream in(r.bytes.data(), r.bytes.size());
        uint8_t id;
        uint32_t value = 0;
        ASSERT_TRUE(in.Read(id) && in.Read(value));
        ASSERT_EQ(value, i);
        EXPECT_EQ(r.guid, client->GetGuidFromSystemAddress(kUnassignedSystemAddress));
    }

    ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
    EXPECT_EQ(IdOf(WaitFor(*client, kIDAlreadyConnected)), kIDAlreadyConnected);

    client->CloseConnection(serverAddress, true);
    const Received notice = WaitFor(*server, kIDDisconnectionNotification);
    EXPECT_EQ(IdOf(notice), kIDDisconnectionNotification);
    EXPECT_EQ(notice.from.port, PortOf(*client));
}

TEST(PeerInterface, HeldPacketsKeepTheirBytesWhileReleasedOnesAreReused)
{
    auto server = StartPeer(2, 2);
    auto client = StartPeer(1, 0);
    ASSERT_TRUE(Join(*client, *server));
    const SystemAddress serverAddress = Loopback(PortOf(*server));
    // Message i: every third one behind a timestamp, then 127, i and i % 40 bytes of i's low byte.
    auto expectedBody = [](uint32_t i) {
        std::vector<uint8_t> body = { kIDUserPacketEnum, uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i) };
        body.insert(body.end(), i % 40, uint8_t(i));
        return body;
    };
    auto check = [&](const std::vector<Packet*>& packets, uint32_t first) {
        for (uint32_t k = 0; k < packets.size(); ++k)
        {
            const uint32_t i = first + k;
            const Packet& p = *packets[k];
            const size_t skip = i % 3 == 0 ? 9 : 0;
            ASSERT_GE(p.length, skip) << i;
            if (skip)
            {
                ASSERT_EQ(p.data[0], kIDTimestamp) << i;
            }
            EXPECT_EQ(std::vector<uint8_t>(p.data + skip, p.data + p.length), expectedBody(i)) << i;
        }
    };
    const uint32_t kRound = 100;
    std::vector<Packet*> previous;
    for (uint32_t round = 0; round < 4; ++round)
    {
        for (uint32_t i = round * kRound; i < (round + 1) * kRound; ++i)
        {
            BitStream s;
            if (i % 3 == 0)
            {
                s.Write(uint8_t(kIDTimestamp));
                s.Write(PeerGetTime());
            }
            const std::vector<uint8_t> body = expectedBody(i);
            s.WriteBytes(body.data(), body.size());
            ASSERT_TRUE(client->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
        }
        std::vector<Packet*> current;
        const uint64_t end = PeerGetTime() + 5000;
        while (current.size() < kRound && PeerGetTime() < end)
        {
            if (Packet* p = server->Receive())
            {
                if (p->data[0] == kIDUserPacketEnum || p->data[0] == kIDTimestamp)
                    current.push_back(p);
                else
                    server->DeallocatePacket(p);
            }
            else
                PeerSleep(1);
        }
        ASSERT_EQ(current.size(), kRound);
        // The last round's packets, still held, are untouched by this round's arrivals.
        if (round > 0)
            check(previous, (round - 1) * kRound);
        check(current, round * kRound);
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            server->DeallocatePacket(*it);
        previous = current;
    }
    for (Packet* p : previous)
        server->DeallocatePacket(p);
}

TEST(PeerInterface, ABroadcastReachesEveryoneButTheExcludedPeerOnce)
{
    auto server = StartPeer(4, 4);
    std::vector<std::unique_ptr<PeerInterface>> clients;
    for (int i = 0; i < 3; ++i)
    {
        clients.push_back(StartPeer(1, 0));
        ASSERT_TRUE(Join(*clients.back(), *server));
    }
    BitStream message;
    message.Write(uint8_t(kIDUserPacketEnum));
    message.Write(uint32_t(7));
    const SystemAddress excluded = Loopback(PortOf(*clients[0]));
    ASSERT_TRUE(server->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, excluded, true));
    ASSERT_TRUE(server->Send(&message, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, kUnassignedSystemAddress, true));
    BitStream marker;
    marker.Write(uint8_t(kIDUserPacketEnum + 1));
    for (const auto& client : clients)
        ASSERT_TRUE(server->Send(&marker, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*client)), false));
    for (size_t c = 0; c < clients.size(); ++c)
    {
        int copies = 0;
        const uint64_t end = PeerGetTime() + 3000;
        bool marked = false;
        while (!marked && PeerGetTime() < end)
        {
            while (Packet* p = clients[c]->Receive())
            {
                if (p->data[0] == kIDUserPacketEnum)
                {
                    EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + p->length),
                              std::vector<uint8_t>({ kIDUserPacketEnum, 0, 0, 0, 7 }));
                    ++copies;
                }
                marked = marked || p->data[0] == kIDUserPacketEnum + 1;
                clients[c]->DeallocatePacket(p);
            }
            PeerSleep(1);
        }
        ASSERT_TRUE(marked) << c;
        // The reliable copy for all but the first client; the unsequenced one to all, unless lost.
        EXPECT_GE(copies, c == 0 ? 0 : 1) << c;
        EXPECT_LE(copies, c == 0 ? 1 : 2) << c;
    }
}

TEST(PeerInterface, MessagesAndShutdownDoNotWaitForTheServiceThreadsSleep)
{
    // With a 3 s sleep every step would wait for the other side's next round; the whole exchange
    // takes a small part of one sleep instead.
    const int kSleepMs = 3000;
    const uint64_t start = PeerGetTime();
    auto server = StartPeer(2, 2, kSleepMs);
    auto client = StartPeer(1, 0, kSleepMs);
    ASSERT_TRUE(Join(*client, *server));
    for (uint32_t i = 0; i < 5; ++i)
    {
        BitStream s;
        s.Write(uint8_t(kIDUserPacketEnum));
        s.Write(i);
        ASSERT_TRUE(client->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*server)), false));
        ASSERT_EQ(IdOf(WaitFor(*server, kIDUserPacketEnum)), kIDUserPacketEnum);
        ASSERT_TRUE(server->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*client)), false));
        ASSERT_EQ(IdOf(WaitFor(*client, kIDUserPacketEnum)), kIDUserPacketEnum);
    }
    client->Shutdown(0);
    server->Shutdown(0);
    EXPECT_LT(PeerGetTime() - start, uint64_t(kSleepMs));
}

// An idle peer's service thread waits 100 ms between rounds; a connection in any state or a plug-in
// (whose Update runs every round) brings back the start-up's sleep.
TEST(PeerInterface, TheServiceThreadWaitsLongOnlyWhileNothingNeedsItsRounds)
{
    auto server = StartPeer(4, 4, 5);
    auto client = StartPeer(1, 0, 5);
    EXPECT_EQ(100, server->GetServiceWaitMilliseconds()) << "started, nothing connected";
    EXPECT_EQ(100, client->GetServiceWaitMilliseconds());
    PeerPlugin plugin;
    server->AttachPlugin(&plugin);
    EXPECT_EQ(5, server->GetServiceWaitMilliseconds()) << "a plug-in attached";
    server->DetachPlugin(&plugin);
    EXPECT_EQ(100, server->GetServiceWaitMilliseconds()) << "detached";

    ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
    EXPECT_EQ(5, client->GetServiceWaitMilliseconds()) << "connecting";
    ASSERT_EQ(IdOf(WaitFor(*client, kIDConnectionRequestAccepted)), kIDConnectionRequestAccepted);
    ASSERT_EQ(IdOf(WaitFor(*server, kIDNewIncomingConnection)), kIDNewIncomingConnection);
    EXPECT_EQ(5, client->GetServiceWaitMilliseconds()) << "connected";
    EXPECT_EQ(5, server->GetServiceWaitMilliseconds());

    client->CloseConnection(Loopback(PortOf(*server)), true);
    ASSERT_EQ(IdOf(WaitFor(*server, kIDDisconnectionNotification)), kIDDisconnectionNotification);
    // Both ends forget the connection once its close is acknowledged.
    for (int i = 0; i < 300 && (client->GetServiceWaitMilliseconds() != 100 || server->GetServiceWaitMilliseconds() != 100); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(100, client->GetServiceWaitMilliseconds()) << "closed";
    EXPECT_EQ(100, server->GetServiceWaitMilliseconds());
}

TEST(PeerInterface, RefusesAConnectionBeyondTheIncomingLimit)
{
    auto server = StartPeer(4, 1);
    auto first = StartPeer(1, 0);
    auto second = StartPeer(1, 0);
    ASSERT_TRUE(Join(*first, *server));
    ASSERT_TRUE(second->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
    EXPECT_EQ(IdOf(WaitFor(*second, kIDNoFreeIncomingConnections)), kIDNoFreeIncomingConnections);
    EXPECT_TRUE(first->IsConnected(Loopback(PortOf(*server))));
}

TEST(PeerInterface, AClosedPortFailsAfterItsAttempts)
{
    auto client = StartPeer(1, 0);
    const uint64_t start = PeerGetTime();
    ASSERT_TRUE(client->Connect("127.0.0.1", ClosedUdpPort(), nullptr, 0, 0, 4, 100));
    EXPECT_EQ(IdOf(WaitFor(*client, kIDConnectionAttemptFailed)), kIDConnectionAttemptFailed);
    EXPECT_GE(PeerGetTime() - start, 400u);
}

TEST(PeerInterface, ChecksThePasswordWithoutSendingIt)
{
    struct Case
    {
        const char* serverPassword;
        const char* clientPassword;
        uint8_t expected;
    };
    const Case cases[] = {
        { "secret", "secret", kIDConnectionRequestAccepted },
        { "secret", "Secret", kIDInvalidPassword },
        { "secret", nullptr, kIDInvalidPassword },
        { nullptr, "anything", kIDConnectionRequestAccepted },
    };
    for (const Case& c : cases)
    {
        auto server = StartPeer(2, 2);
        if (c.serverPassword)
            server->SetIncomingPassword(c.serverPassword, int(std::strlen(c.serverPassword)));
        auto client = StartPeer(1, 0);
        ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), c.clientPassword,
                                    c.clientPassword ? int(std::strlen(c.clientPassword)) : 0));
        const uint64_t end = PeerGetTime() + 3000;
        uint8_t got = 0;
        while (!got && PeerGetTime() < end)
        {
            if (Packet* p = client->Receive())
            {
                got = p->data[0];
                client->DeallocatePacket(p);
            }
            PeerSleep(2);
        }
        EXPECT_EQ(got, c.expected) << (c.serverPassword ? c.serverPassword : "(none)") << " / "
                                   << (c.clientPassword ? c.clientPassword : "(none)");
    }
    char stored[16] = {};
    int length = sizeof stored;
    auto server = StartPeer(1, 1);
    server->SetIncomingPassword("abc", 3);
    server->GetIncomingPassword(stored, &length);
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(stored, "abc");
}

TEST(PeerInterface, ASilentPeerIsLostAfterTheTimeout)
{
    auto server = StartPeer(2, 2);
    server->SetTimeoutTime(800, kUnassignedSystemAddress);
    auto client = StartPeer(1, 0);
    ASSERT_TRUE(Join(*client, *server));
    client->Shutdown(0);
    EXPECT_EQ(IdOf(WaitFor(*server, kIDConnectionLost, 5000)), kIDConnectionLost);
}

// A suite of its own: ctest runs it beside the others while it waits.
TEST(PeerDefaultTimeout, ASilentPeerIsLostAfterTenSecondsWithoutATimeoutOfItsOwn)
{
    // No end sets a time-out: a server loses the client it accepted, and a client the server it connected
    // to, ten seconds after the other end fell silent.
    auto server = StartPeer(2, 2);
    auto client = StartPeer(1, 0);
    ASSERT_TRUE(Join(*client, *server));
    auto lostServer = StartPeer(2, 2);
    auto waitingClient = StartPeer(1, 0);
    ASSERT_TRUE(Join(*waitingClient, *lostServer));
    const uint64_t silentFrom = PeerGetTime();
    client->Shutdown(0);
    lostServer->Shutdown(0);
    struct Watch
    {
        PeerInterface* peer;
        const char* what;
        uint64_t lostAt;
    } watches[] = { { server.get(), "the server", 0 }, { waitingClient.get(), "the client", 0 } };
    while (PeerGetTime() < silentFrom + 16000 && (watches[0].lostAt == 0 || watches[1].lostAt == 0))
    {
        for (Watch& watch : watches)
            while (Packet* p = watch.peer->Receive())
            {
                if (p->length > 0 && p->data[0] == kIDConnectionLost && watch.lostAt == 0)
                    watch.lostAt = PeerGetTime();
                watch.peer->DeallocatePacket(p);
            }
        PeerSleep(5);
    }
    for (const Watch& watch : watches)
    {
        SCOPED_TRACE(watch.what);
        ASSERT_NE(watch.lostAt, 0u) << "not lost within 16 s";
        const uint64_t after = watch.lostAt - silentFrom;
        // Counted from the last acknowledgement, at most a ping interval before the silence began; ENet's
        // own verdict, after its doubling resends, came 10.7 to over 16 s after it.
        EXPECT_GE(after, 9500u);
        EXPECT_LE(after, 10500u);
    }
}

namespace
{
struct CallRecord
{
    int calls = 0;
    int32_t value = 0;
    bool flag = false;
    std::string text;
    SystemAddress sender;
    uint64_t timestamp = 0;
    std::string name;
};
CallRecord s_Call;

void Greet(RPCParameters* p)
{
    ++s_Call.calls;
    BitStream in(p->input, (p->numberOfBitsOfData + 7) / 8);
    char text[32];
    EXPECT_TRUE(in.Read(s_Call.value));
    EXPECT_TRUE(in.Read(s_Call.flag));
    EXPECT_TRUE(StringCompressor::DecodeString(text, sizeof text, in));
    s_Call.text = text;
    s_Call.sender = p->sender;
    s_Call.timestamp = p->remoteTimestamp;
    s_Call.name = p->functionName;
}

BitStream GreetParameters()
{
    BitStream s;
    s.Write(int32_t(-42));
    s.Write(true);
    StringCompressor::EncodeString("hi there", 32, s);
    return s;
}
}

namespace
{
// A remote-call packet by hand: the name, a claimed argument size and payloadBytes bytes 0, 1, 2, ...
std::vector<uint8_t> CallPacket(const char* name, uint32_t claimedBits, size_t payloadBytes, bool stamp)
{
    BitStream s;
    if (stamp)
    {
        s.Write(uint8_t(kIDTimestamp));
        s.Write(uint64_t(5));
    }
    s.Write(uint8_t(kIDRemoteProcedureCall));
    StringCompressor::EncodeString(name, 256, s);
    s.Write(claimedBits);
    for (size_t i = 0; i < payloadBytes; ++i)
        s.Write(uint8_t(i));
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

PeerInterface* s_NestingPeer = nullptr;
std::vector<uint8_t> s_InnerCall;
std::vector<std::string> s_Nesting;

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}

void InnerCall(RPCParameters* p)
{
    EXPECT_EQ(std::vector<uint8_t>(p->input, p->input + p->numberOfBitsOfData / 8), Counting(600));
    s_Nesting.push_back(p->functionName);
}

void OuterCall(RPCParameters* p)
{
    EXPECT_EQ(s_NestingPeer->HandleRPCPacket(s_InnerCall.data(), int(s_InnerCall.size()), p->sender), nullptr);
    // The call handled inside left this one's arguments and name alone.
    EXPECT_EQ(std::vector<uint8_t>(p->input, p->input + p->numberOfBitsOfData / 8), Counting(20));
    s_Nesting.push_back(p->functionName);
}
}

TEST(PeerInterface, ARemoteCallHandledInsideAnotherLeavesItsArgumentsAlone)
{
    auto peer = StartPeer(1, 1);
    peer->RegisterAsRemoteProcedureCall("Outer", &OuterCall);
    peer->RegisterAsRemoteProcedureCall("InnerWithALongName", &InnerCall);
    s_NestingPeer = peer.get();
    s_InnerCall = CallPacket("InnerWithALongName", 600 * 8, 600, true);
    s_Nesting.clear();
    const std::vector<uint8_t> outer = CallPacket("Outer", 20 * 8, 20, false);
    EXPECT_EQ(peer->HandleRPCPacket(outer.data(), int(outer.size()), Loopback(1)), nullptr);
    EXPECT_EQ(s_Nesting, std::vector<std::string>({ "InnerWithALongName", "Outer" }));
}

TEST(PeerInterface, RunsRemoteCallsByNameWithTheirTimestamp)
{
    auto server = StartPeer(2, 2);
    auto client = StartPeer(1, 0);
    const uint64_t joinStart = PeerGetTime();
    ASSERT_TRUE(Join(*client, *server));
    server->RegisterAsRemoteProcedureCall("Greet", &Greet);
    const SystemAddress serverAddress = Loopback(PortOf(*server));
    s_Call = CallRecord();

    const BitStream parameters = GreetParameters();
    const uint64_t sent = PeerGetTime();
    ASSERT_TRUE(client->RPC("Greet", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false, &sent));
    BitStream marker;
    marker.Write(uint8_t(kIDUserPacketEnum));
    ASSERT_TRUE(client->Send(&marker, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
    ASSERT_EQ(IdOf(WaitFor(*server, kIDUserPacketEnum)), kIDUserPacketEnum);
    const int64_t tolerance = TimestampTolerance(joinStart);
    ASSERT_EQ(s_Call.calls, 1);
    EXPECT_EQ(s_Call.value, -42);
    EXPECT_TRUE(s_Call.flag);
    EXPECT_EQ(s_Call.text, "hi there");
    EXPECT_EQ(s_Call.name, "Greet");
    EXPECT_EQ(s_Call.sender.port, PortOf(*client));
    EXPECT_LE(std::llabs(int64_t(s_Call.timestamp) - int64_t(sent)), tolerance);

    // Ignored by the receive, then run by hand with another sender.
    ASSERT_TRUE(client->RPC("Greet", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false, nullptr));
    const Received raw = WaitFor(*server, kIDRemoteProcedureCall, 3000, true);
    ASSERT_EQ(IdOf(raw), kIDRemoteProcedureCall);
    EXPECT_EQ(s_Call.calls, 1);
    const SystemAddress other = Loopback(9);
    EXPECT_EQ(server->HandleRPCPacket(raw.bytes.data(), int(raw.bytes.size()), other), nullptr);
    EXPECT_EQ(s_Call.calls, 2);
    EXPECT_EQ(s_Call.sender, other);
    EXPECT_EQ(s_Call.timestamp, 0u);

    // An unknown name is an error text, logged by Receive.
    LogCapture log;
    ASSERT_TRUE(client->RPC("Nobody", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false, nullptr));
    ASSERT_TRUE(client->Send(&marker, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
    ASSERT_EQ(IdOf(WaitFor(*server, kIDUserPacketEnum)), kIDUserPacketEnum);
    EXPECT_TRUE(log.Contains("Unknown remote call \"Nobody\""));
    EXPECT_EQ(s_Call.calls, 2);
}

TEST(PeerInterface, PrefixesARelayedRemoteCall)
{
    auto server = StartPeer(2, 2);
    auto client = StartPeer(1, 0);
    ASSERT_TRUE(Join(*client, *server));
    const BitStream parameters = GreetParameters();
    const SystemAddress relayTarget = Loopback(4321);
    ASSERT_TRUE(client->RPC("Greet", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*server)),
                            false, nullptr, 134, relayTarget));
    const Received r = WaitFor(*server, 134, 3000, true);
    // 134, then ~127.0.0.1 and port 4321 big-endian, then the call itself.
    const std::vector<uint8_t> prefix = { 134, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0xE1, kIDRemoteProcedureCall };
    ASSERT_GE(r.bytes.size(), prefix.size());
    EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + prefix.size()), prefix);
    s_Call = CallRecord();
    server->RegisterAsRemoteProcedureCall("Greet", &Greet);
    EXPECT_EQ(server->HandleRPCPacket(r.bytes.data() + 7, int(r.bytes.size() - 7), relayTarget), nullptr);
    EXPECT_EQ(s_Call.text, "hi there");
}

TEST(PeerInterface, ConvertsATimestampPrefixToTheReceiversClock)
{
    auto server = StartPeer(2, 2);
    auto client = StartPeer(1, 0);
    const uint64_t joinStart = PeerGetTime();
    ASSERT_TRUE(Join(*client, *server));
    BitStream s;
    const uint64_t sent = PeerGetTime();
    s.Write(uint8_t(kIDTimestamp));
    s.Write(sent);
    s.Write(uint8_t(kIDUserPacketEnum + 1));
    ASSERT_TRUE(client->Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*server)), false));
    const Received r = WaitFor(*server, kIDTimestamp);
    ASSERT_EQ(r.bytes.size(), 10u);
    EXPECT_EQ(r.bytes[9], kIDUserPacketEnum + 1);
    BitStream in(r.bytes.data(), r.bytes.size());
    uint8_t id;
    uint64_t local = 0;
    ASSERT_TRUE(in.Read(id) && in.Read(local));
    EXPECT_LE(std::llabs(int64_t(local) - int64_t(sent)), TimestampTolerance(joinStart));
}

TEST(PeerInterface, RemoteCallPacketsThatLieGiveAnErrorText)
{
    auto peer = StartPeer(1, 1);
    peer->RegisterAsRemoteProcedureCall("Greet", &Greet);
    const auto call = &CallPacket;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> nameTooLong = { kIDRemoteProcedureCall, 0x01, 0x00, 0x80 };
    nameTooLong.resize(300, 'a');
    const Case cases[] = {
        { "empty", {} },
        { "not a call", { kIDUserPacketEnum, 1, 2 } },
        { "timestamp cut short", { kIDTimestamp, 0, 0, 0 } },
        { "ID only", { kIDRemoteProcedureCall } },
        { "name count beyond the bytes", { kIDRemoteProcedureCall, 0x00, 0x40, 0x80, 'a' } },
        { "name longer than any name", nameTooLong },
        { "no bit count", call("Greet", 0, 0, false) },
        { "more bits claimed than sent", call("Greet", 4096, 3, true) },
        { "bit count of 2^32-1", call("Greet", 0xFFFFFFFFu, 8, false) },
        { "unknown name", call("Other", 0, 0, false) },
    };
    s_Call = CallRecord();
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = c.bytes;
        if (std::string(c.what) == "no bit count")
            bytes.resize(bytes.size() - 4);
        const char* error = peer->HandleRPCPacket(bytes.data(), int(bytes.size()), Loopback(1));
        EXPECT_NE(error, nullptr) << c.what;
    }
    EXPECT_EQ(s_Call.calls, 0);
}

TEST(PeerInterface, AnswersAnUnconnectedPingAndDropsBadDatagrams)
{
    auto server = StartPeer(1, 1);
    auto pinger = StartPeer(1, 0);
    const uint64_t sent = PeerGetTime();
    pinger->Ping("127.0.0.1", PortOf(*server));
    const Received pong = WaitFor(*pinger, kIDPong);
    ASSERT_EQ(pong.bytes.size(), 9u);
    EXPECT_EQ(pong.from.port, PortOf(*server));
    BitStream in(pong.bytes.data(), pong.bytes.size());
    uint8_t id;
    uint64_t echoed = 0;
    ASSERT_TRUE(in.Read(id) && in.Read(echoed));
    EXPECT_GE(echoed, sent);
    EXPECT_LE(echoed, PeerGetTime());

    // Datagrams with our prefix but the wrong size or kind are counted and dropped; the peer still answers.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(PortOf(*server));
    const std::vector<std::vector<uint8_t>> bad = {
        { 0xFF, 0xFF, 'N', 'P', 'U', 'N' },
        { 0xFF, 0xFF, 'N', 'P', 'U', 'N', 1 },
        { 0xFF, 0xFF, 'N', 'P', 'U', 'N', 99, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0xFF, 0xFF, 'N', 'P', 'U', 'N', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    };
    LogCapture log;
    for (const auto& d : bad)
        sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const uint64_t end = PeerGetTime() + 2000;
    while (server->GetDroppedMessageCount() < bad.size() && PeerGetTime() < end)
        PeerSleep(2);
    close(s);
    EXPECT_EQ(server->GetDroppedMessageCount(), bad.size());
    EXPECT_TRUE(log.Contains("Network peer: dropped an unconnected datagram"));
    pinger->Ping("127.0.0.1", PortOf(*server));
    EXPECT_EQ(IdOf(WaitFor(*pinger, kIDPong)), kIDPong);
}

// A flood of datagrams that are not peer traffic writes a few lines, not one per datagram: each kind of
// drop is logged once per interval (up to a limit) and the rest are summed up, so that every drop is
// accounted for in the log. The peer still answers a ping after it.
TEST(PeerInterface, AFloodOfBadDatagramsWritesAFewLinesThatAccountForEveryDrop)
{
    auto server = StartPeer(1, 1);
    auto pinger = StartPeer(1, 0);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(PortOf(*server));
    // The peer's prefix, then 0 to 39 bytes of an unknown kind: 40 kinds of drop.
    std::vector<uint8_t> datagram = { 0xFF, 0xFF, 'N', 'P', 'U', 'N' };
    datagram.resize(datagram.size() + 39, 0x55);
    const int kDatagrams = 200000;
    LogCapture log;
    const uint64_t start = PeerGetTime();
    for (int i = 0; i < kDatagrams; ++i)
        sendto(s, datagram.data(), 6 + size_t(i % 40), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
    // Loopback may lose datagrams when the socket's buffer is full: wait until the count stands still.
    unsigned seen = 0;
    for (uint64_t still = PeerGetTime(); PeerGetTime() < still + 300;)
    {
        PeerSleep(20);
        if (server->GetDroppedMessageCount() != seen)
        {
            seen = server->GetDroppedMessageCount();
            still = PeerGetTime();
        }
    }
    // A ping sent while the socket's buffer is still full is lost like the flood's datagrams: ask again.
    uint8_t answer = 0;
    for (int attempt = 0; attempt < 5 && answer != kIDPong; ++attempt)
    {
        pinger->Ping("127.0.0.1", PortOf(*server));
        answer = IdOf(WaitFor(*pinger, kIDPong, 1000));
    }
    EXPECT_EQ(answer, kIDPong);
    const unsigned dropped = server->GetDroppedMessageCount();
    const uint64_t seconds = (PeerGetTime() - start) / 1000 + 1;
    server->Shutdown(0);
    ASSERT_GT(dropped, 1000u) << "the flood did not reach the peer";

    unsigned full = 0, summed = 0, summaries = 0;
    for (const std::string& line : log.Messages())
    {
        unsigned more = 0;
        if (std::sscanf(line.c_str(), "Network peer: dropped %u more in the last", &more) == 1)
        {
            summed += more;
            ++summaries;
        }
        else if (line.rfind("Network peer: dropped an unconnected datagram of ", 0) == 0)
            ++full;
    }
    EXPECT_EQ(full + summed, dropped);
    EXPECT_GE(summaries, 1u);
    // At most 16 full lines and one summary per 5 s interval the flood lasted.
    EXPECT_LE(full + summaries, 17 * (seconds / 5 + 1)) << "over " << seconds << " s";
    EXPECT_EQ(size_t(full + summaries), log.Messages().size());
}

// A hostile client speaking ENet directly: its handshake messages are short, long, out of order or
// forged, and its data arrives before it was accepted. None is accepted, none crashes the peer.
TEST(PeerInterface, DropsHandshakeAndDataMessagesThatDoNotFit)
{
    auto server = StartPeer(2, 2);
    server->SetIncomingPassword("pw", 2);
    ASSERT_EQ(enet_initialize(), 0);
    ENetHost* hostile = enet_host_create(nullptr, 1, 3, 0, 0);
    ASSERT_NE(hostile, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = PortOf(*server);
    ENetPeer* peer = enet_host_connect(hostile, &address, 3, 0);
    ASSERT_NE(peer, nullptr);
    ENetEvent event;
    bool connected = false;
    for (int i = 0; i < 300 && !connected; ++i)
        connected = enet_host_service(hostile, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    ASSERT_TRUE(connected);

    struct Case
    {
        uint8_t channel;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> forgedAnswer(1 + 32 + 8 + 8 + 8 + 6, 0);
    forgedAnswer[0] = 2;
    const Case cases[] = {
        { 0, { kIDUserPacketEnum, 1, 2, 3 } },
        { 1, { kIDTimestamp, 1, 2 } },
        { 2, {} },
        { 2, { 2 } },
        { 2, { 2, 0, 0, 0 } },
        { 2, std::vector<uint8_t>(200, 2) },
        { 2, { 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 2, { 4, 18 } },
        { 2, { 9, 9, 9 } },
        { 2, forgedAnswer },
    };
    LogCapture log;
    for (const Case& c : cases)
        enet_peer_send(peer, c.channel, enet_packet_create(c.bytes.data(), c.bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(hostile);
    const uint64_t end = PeerGetTime() + 3000;
    bool dropped = false;
    while (PeerGetTime() < end && !dropped)
    {
        enet_host_service(hostile, &event, 5);
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        dropped = server->GetDroppedMessageCount() >= 10;
    }
    EXPECT_GE(server->GetDroppedMessageCount(), 10u);
    EXPECT_TRUE(log.Contains("Network peer: dropped"));
    Packet* p = server->Receive();
    EXPECT_EQ(p, nullptr) << "the hostile client must never be reported as connected";
    if (p)
        server->DeallocatePacket(p);
    enet_peer_reset(peer);
    enet_host_destroy(hostile);
    enet_deinitialize();
}

TEST(PeerInterface, EncryptsOnlyWhenBothEndsAskForIt)
{
    struct Case
    {
        bool serverSecure;
        bool clientSecure;
        uint8_t expected;
    };
    const Case cases[] = {
        { true, true, kIDConnectionRequestAccepted },
        { true, false, kIDRSAPublicKeyMismatch },
        { false, true, kIDRSAPublicKeyMismatch },
    };
    for (const Case& c : cases)
    {
        auto server = StartPeer(2, 2);
        auto client = StartPeer(1, 0);
        if (c.serverSecure)
        {
            ASSERT_TRUE(server->InitializeSecurity(nullptr, nullptr));
        }
        if (c.clientSecure)
        {
            ASSERT_TRUE(client->InitializeSecurity(nullptr, nullptr));
        }
        const uint64_t joinStart = PeerGetTime();
        ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
        const uint64_t end = PeerGetTime() + 3000;
        uint8_t got = 0;
        while (!got && PeerGetTime() < end)
        {
            if (Packet* p = client->Receive())
            {
                got = p->data[0];
                client->DeallocatePacket(p);
            }
            PeerSleep(2);
        }
        EXPECT_EQ(got, c.expected) << c.serverSecure << c.clientSecure;
        if (got != kIDConnectionRequestAccepted)
            continue;
        // Both directions, a timestamp and a remote call arrive intact.
        ASSERT_EQ(IdOf(WaitFor(*server, kIDNewIncomingConnection)), kIDNewIncomingConnection);
        server->RegisterAsRemoteProcedureCall("Greet", &Greet);
        s_Call = CallRecord();
        const BitStream parameters = GreetParameters();
        const uint64_t sent = PeerGetTime();
        ASSERT_TRUE(client->RPC("Greet", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*server)),
                                false, &sent));
        BitStream back;
        back.Write(uint8_t(kIDUserPacketEnum));
        back.Write(uint32_t(0xC0FFEE));
        ASSERT_TRUE(server->Send(&back, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(PortOf(*client)), false));
        const Received r = WaitFor(*client, kIDUserPacketEnum);
        EXPECT_EQ(r.bytes, std::vector<uint8_t>({ kIDUserPacketEnum, 0x00, 0xC0, 0xFF, 0xEE }));
        for (int i = 0; i < 500 && s_Call.calls == 0; ++i)
            WaitFor(*server, 0, 5);
        EXPECT_EQ(s_Call.text, "hi there");
        EXPECT_LE(std::llabs(int64_t(s_Call.timestamp) - int64_t(sent)), TimestampTolerance(joinStart));
    }
    PeerInterface peer;
    LogCapture log;
    EXPECT_FALSE(peer.InitializeSecurity("key", nullptr));
    EXPECT_TRUE(log.Contains("preset keys are not supported"));
}

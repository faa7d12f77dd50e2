// 64-byte messages from one peer to another on 127.0.0.1, the receiver in a second process (forked
// before any peer exists), three ways side by side:
// - our peer: the sender's caller queues messages with Send, the peer's service thread sends them;
//   the receiving caller takes them from Receive, every 0.1 ms while none are there;
// - the network manager: a client's remote calls by name (PerformRPC, reliable ordered with a
//   timestamp) to a server whose NetworkUpdate runs them (every 0.1 ms while none came), the way a
//   game uses the peer;
// - bare ENet: two hosts doing the same with the library's own calls, the sender servicing its host
//   after every 64 messages and the receiver servicing its own, both waiting on the socket in between:
//   the limit the peer builds on.
// No side spins: every wait sleeps or waits on a socket, so the figure is the messaging and not the
// benchmark's own polling on a loaded machine. The receiver tells its port through a pipe; each round
// the sender asks for kMessages over the pipe, sends them, and the receiver answers how many arrived:
// all of them, or what came before nothing arrived for 100 ms (unreliable) or 5 s (reliable, which a
// resend after a full socket buffer may delay). The figure is messages received per second.

#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <enet/enet.h>

#include "External/NetPeer/BitStream.h"
#include "External/NetPeer/PeerInterface.h"
#include "External/NetPeer/PeerTypes.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kMessages = 20000;
const size_t kMessageBytes = 64;
const int kBareServiceInterval = 64;

uint64_t Now()
{
    return PeerGetTime();
}

// The receiving callers' pause when nothing came: short enough that the last message of a round is
// seen within a fraction of the round's time, long enough not to take a processor from anybody.
void PauseReceiver()
{
    usleep(100);
}

// Receives until `expected` arrived or nothing came for idleMs; returns the count. `poll` takes what
// arrived, waiting a little itself when nothing did.
template <typename Poll>
int Drain(int expected, uint64_t idleMs, Poll poll)
{
    int received = 0;
    uint64_t last = Now();
    while (received < expected && Now() - last < idleMs)
    {
        const int n = poll();
        if (n > 0)
        {
            received += n;
            last = Now();
        }
    }
    return received;
}

// The receiving process: `serve` starts its host and returns its port, then `round` receives one
// round and returns the count; between rounds `idle` keeps the host serviced. Commands come on `in` (a
// round's expected count, 0 to end), answers go to `out`.
template <typename Serve, typename Round, typename Idle>
[[noreturn]] void RunReceiver(int in, int out, Serve serve, Round round, Idle idle)
{
    const uint16_t port = serve();
    (void)!write(out, &port, sizeof port);
    for (;;)
    {
        pollfd command = { in, POLLIN, 0 };
        if (poll(&command, 1, 1) == 0)
        {
            idle();
            continue;
        }
        int32_t expected = 0;
        if (read(in, &expected, sizeof expected) != sizeof expected || expected <= 0)
            break;
        const int32_t received = round(expected);
        (void)!write(out, &received, sizeof received);
    }
    _exit(0);
}

// A forked receiver with the pipes to it; killed and reaped when it goes.
struct Receiver
{
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    uint16_t port = 0;

    template <typename Serve, typename Round, typename Idle>
    bool Start(Serve serve, Round round, Idle idle)
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0)
            return false;
        pid = fork();
        if (pid == 0)
        {
            close(down[1]);
            close(up[0]);
            RunReceiver(down[0], up[1], serve, round, idle);
        }
        close(down[0]);
        close(up[1]);
        toChild = down[1];
        fromChild = up[0];
        return pid > 0 && read(fromChild, &port, sizeof port) == sizeof port && port != 0;
    }
    // Starts a round of `expected` messages.
    void Ask(int32_t expected) { (void)!write(toChild, &expected, sizeof expected); }
    bool HasAnswer() const
    {
        pollfd answer = { fromChild, POLLIN, 0 };
        return poll(&answer, 1, 0) > 0;
    }
    // Waits for the round's count.
    int32_t Answer()
    {
        int32_t received = 0;
        return read(fromChild, &received, sizeof received) == sizeof received ? received : 0;
    }
    ~Receiver()
    {
        if (toChild >= 0)
        {
            const int32_t end = 0;
            (void)!write(toChild, &end, sizeof end);
            close(toChild);
        }
        if (fromChild >= 0)
            close(fromChild);
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

void ReportRate(benchmark::State& state, int64_t received)
{
    state.counters["messages/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] = double(received) / double(state.iterations() * kMessages);
}

void BM_PeerMessages(benchmark::State& state)
{
    const PacketReliability reliability = state.range(0) ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED;
    const uint64_t idleMs = reliability == RELIABLE_ORDERED ? 5000 : 100;
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    std::unique_ptr<PeerInterface> server;
    Receiver receiver;
    const bool started = receiver.Start(
        [&] {
            server = std::make_unique<PeerInterface>();
            server->Startup(2, 0, &socket, 1);
            server->SetMaximumIncomingConnections(2);
            return server->GetInternalID().port;
        },
        [&](int expected) {
            return Drain(expected, idleMs, [&] {
                int n = 0;
                while (Packet* p = server->Receive())
                {
                    n += p->data[0] == kIDUserPacketEnum;
                    server->DeallocatePacket(p);
                }
                if (n == 0)
                    PauseReceiver();
                return n;
            });
        },
        [] {});
    if (!started)
    {
        state.SkipWithError("no receiving process");
        return;
    }
    PeerInterface client;
    client.Startup(1, 0, &socket, 1);
    client.Connect("127.0.0.1", receiver.port, nullptr, 0);
    SystemAddress target;
    target.SetBinaryAddress("127.0.0.1");
    target.port = receiver.port;
    for (int i = 0; i < 500 && !client.IsConnected(target); ++i)
        PeerSleep(10);
    if (!client.IsConnected(target))
    {
        state.SkipWithError("no connection");
        return;
    }
    uint8_t message[kMessageBytes] = { kIDUserPacketEnum };
    int64_t received = 0;
    for (auto _ : state)
    {
        receiver.Ask(kMessages);
        for (int i = 0; i < kMessages; ++i)
            client.Send(message, sizeof message, HIGH_PRIORITY, reliability, 0, target, false);
        received += receiver.Answer();
    }
    ReportRate(state, received);
}
BENCHMARK(BM_PeerMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The object model with the networking module, started once per process (a forked receiver may find
// it started already).
void StartNetworking()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    static const EngineModule* const kModules[] = { &kNetworkingModule };
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);
    s_Started = true;
}

int s_CallsReceived = 0;

void CountCall(RPCParameters*)
{
    ++s_CallsReceived;
}

const char kCallName[] = "BenchmarkCall";

// Bytes of the call's arguments that make the whole remote-call packet kMessageBytes long: the
// timestamp prefix (9), the ID (1), the name (16 bits of length, a flag and 7 bits a character), the
// 32-bit argument size.
size_t CallArgumentBytes()
{
    const size_t headerBits = 9 * 8 + 8 + 16 + 1 + 7 * (sizeof kCallName - 1) + 32;
    return kMessageBytes - (headerBits + 7) / 8;
}

void BM_NetworkManagerRemoteCalls(benchmark::State& state)
{
    NetworkManager* server = nullptr;
    Receiver receiver;
    const bool started = receiver.Start(
        [&] {
            StartNetworking();
            server = CreateObjectFromCode<NetworkManager>();
            if (server->InitializeServer(2, 0, false) != 0)
                return uint16_t(0);
            server->RegisterRPC(kCallName, &CountCall);
            return uint16_t(server->GetPort());
        },
        [&](int expected) {
            return Drain(expected, 5000, [&] {
                const int before = s_CallsReceived;
                server->NetworkUpdate();
                const int n = s_CallsReceived - before;
                if (n == 0)
                    PauseReceiver();
                return n;
            });
        },
        [&] { server->NetworkUpdate(); });
    if (!started)
    {
        state.SkipWithError("no receiving process");
        return;
    }
    StartNetworking();
    NetworkManager* client = CreateObjectFromCode<NetworkManager>();
    client->Connect("127.0.0.1", receiver.port, 0, "");
    for (int i = 0; i < 500 && !client->IsClient(); ++i)
    {
        client->NetworkUpdate();
        PeerSleep(10);
    }
    if (!client->IsClient())
    {
        state.SkipWithError("no connection");
        return;
    }
    BitStream arguments;
    for (size_t i = 0; i < CallArgumentBytes(); ++i)
        arguments.Write(uint8_t(i));
    const NetworkViewID view;
    int64_t received = 0;
    for (auto _ : state)
    {
        receiver.Ask(kMessages);
        for (int i = 0; i < kMessages; ++i)
            client->PerformRPC(kCallName, 0, arguments, view, 0);
        client->NetworkUpdate();
        received += receiver.Answer();
    }
    ReportRate(state, received);
}
BENCHMARK(BM_NetworkManagerRemoteCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BareENetMessages(benchmark::State& state)
{
    const bool reliable = state.range(0) != 0;
    const uint64_t idleMs = reliable ? 5000 : 100;
    ENetHost* serverHost = nullptr;
    ENetEvent event;
    Receiver receiver;
    const bool started = receiver.Start(
        [&] {
            enet_initialize();
            ENetAddress address;
            enet_address_set_host_ip(&address, "127.0.0.1");
            address.port = 0;
            serverHost = enet_host_create(&address, 2, 3, 0, 0);
            return serverHost ? serverHost->address.port : uint16_t(0);
        },
        [&](int expected) {
            return Drain(expected, idleMs, [&] {
                int n = 0;
                for (enet_uint32 waitMs = 1; enet_host_service(serverHost, &event, waitMs) > 0; waitMs = 0)
                {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        ++n;
                        enet_packet_destroy(event.packet);
                    }
                }
                return n;
            });
        },
        [&] {
            while (enet_host_service(serverHost, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
        });
    if (!started)
    {
        state.SkipWithError("no receiving process");
        return;
    }
    enet_initialize();
    ENetHost* clientHost = enet_host_create(nullptr, 1, 3, 0, 0);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = receiver.port;
    ENetPeer* peer = enet_host_connect(clientHost, &address, 3, 0);
    bool connected = false;
    for (int i = 0; i < 500 && !connected; ++i)
        connected = enet_host_service(clientHost, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    if (!connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    uint8_t message[kMessageBytes] = { kIDUserPacketEnum };
    int64_t received = 0;
    for (auto _ : state)
    {
        receiver.Ask(kMessages);
        for (int i = 0; i < kMessages; ++i)
        {
            enet_peer_send(peer, reliable ? 1 : 0,
                           enet_packet_create(message, sizeof message, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
            if (i % kBareServiceInterval == kBareServiceInterval - 1)
                enet_host_service(clientHost, &event, 0);
        }
        while (!receiver.HasAnswer())
            enet_host_service(clientHost, &event, 1);
        received += receiver.Answer();
    }
    ReportRate(state, received);
    enet_host_destroy(clientHost);
    enet_deinitialize();
}
BENCHMARK(BM_BareENetMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

NERIN_BENCHMARK_MAIN();

// 64-byte messages from one peer to another on 127.0.0.1, side by side in one run, three ways:
// - our peer: the sender's caller queues messages with Send, the peer's service thread sends them;
//   the receiving caller takes them from Receive;
// - the network manager (reliable only): a client's remote calls by name (PerformRPC, reliable ordered
//   with a timestamp, 64 bytes a packet) to a server whose NetworkUpdate runs them, the way a game
//   uses the peer;
// - bare ENet: two hosts doing the same with the library's own calls, the sender servicing its host
//   after every 64 messages: the limit the peer builds on.
// Each way has its own receiving process, forked before any peer exists. Rounds of kMessages take
// turns between the ways, so a change of the machine's load reaches all of them alike. No side spins:
// a receiving caller with nothing to take pauses 0.1 ms, a host waits on its socket. A round starts
// when the sender asks the receiver for it over a pipe and ends at the receiver's last message (the
// processes share the monotonic clock); the receiver stops waiting when all arrived or nothing came
// for 100 ms (unreliable) or 5 s (reliable, which a resend after a full socket buffer may delay).
// The figures are messages received per second of each way and the ratios to bare ENet.

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include <enet/enet.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const int kMessages = 20000;
const size_t kMessageBytes = 64;
const int kBareServiceInterval = 64;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The receiving callers' pause when nothing came: short next to a round, long enough not to take a
// processor from anybody.
void PauseReceiver()
{
    usleep(100);
}

struct RoundResult
{
    int32_t received = 0;
    int64_t lastNs = 0;
};

// Receives until `expected` arrived or nothing came for idleMs. `poll` takes what arrived, waiting a
// little itself when nothing did.
template <typename Poll>
RoundResult Drain(int expected, int64_t idleMs, Poll poll)
{
    RoundResult result;
    result.lastNs = NowNs();
    while (result.received < expected && NowNs() - result.lastNs < idleMs * 1000000)
    {
        const int n = poll();
        if (n > 0)
        {
            result.received += n;
            result.lastNs = NowNs();
        }
    }
    return result;
}

// The receiving process: `serve` starts its host and returns its port, then `round` receives one
// round; between rounds `idle` keeps the host serviced. Commands come on `in` (a round's expected
// count, 0 to end), results go to `out`.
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
        const RoundResult result = round(expected);
        (void)!write(out, &result, sizeof result);
    }
    _exit(0);
}

// A forked receiver with the pipes to it; killed and reaped when it goes.
struct Receiver
{
    ChildProcess child;
    int toChild = -1, fromChild = -1;
    uint16_t port = 0;

    template <typename Serve, typename Round, typename Idle>
    bool Start(Serve serve, Round round, Idle idle)
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0)
            return false;
        // The receiver lives as long as the benchmark program runs.
        const bool started = child.StartFunction(
            [&]() -> int {
                close(down[1]);
                close(up[0]);
                RunReceiver(down[0], up[1], serve, round, idle);
            },
            24 * 3600);
        close(down[0]);
        close(up[1]);
        toChild = down[1];
        fromChild = up[0];
        return started && read(fromChild, &port, sizeof port) == sizeof port && port != 0;
    }
    void Ask(int32_t expected) { (void)!write(toChild, &expected, sizeof expected); }
    bool HasAnswer() const
    {
        pollfd answer = { fromChild, POLLIN, 0 };
        return poll(&answer, 1, 0) > 0;
    }
    RoundResult Answer()
    {
        RoundResult result;
        return read(fromChild, &result, sizeof result) == sizeof result ? result : RoundResult();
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
    }
};

// One way of sending: its receiver, what a round sends, what the sender does while it waits for the
// answer (bare ENet services its host), and the sums of its rounds.
struct Lane
{
    Receiver receiver;
    std::function<void()> send;
    std::function<void()> whileWaiting;
    double seconds = 0;
    int64_t received = 0;
    int64_t asked = 0;

    void Round()
    {
        const int64_t start = NowNs();
        receiver.Ask(kMessages);
        send();
        while (whileWaiting && !receiver.HasAnswer())
            whileWaiting();
        const RoundResult result = receiver.Answer();
        received += result.received;
        asked += kMessages;
        seconds += double(result.lastNs - start) * 1e-9;
    }
    double Rate() const { return seconds > 0 ? double(received) / seconds : 0; }
    double Delivered() const { return asked > 0 ? double(received) / double(asked) : 0; }
};

bool StartPeerReceiver(Lane& lane, int64_t idleMs)
{
    std::unique_ptr<PeerInterface> server;
    return lane.receiver.Start(
        [&] {
            SocketDescriptor socket;
            socket.hostAddress = "127.0.0.1";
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
}

bool StartBareReceiver(Lane& lane, int64_t idleMs)
{
    ENetHost* host = nullptr;
    ENetEvent event;
    return lane.receiver.Start(
        [&] {
            enet_initialize();
            ENetAddress address;
            enet_address_set_host_ip(&address, "127.0.0.1");
            address.port = 0;
            host = enet_host_create(&address, 2, 3, 0, 0);
            return host ? host->address.port : uint16_t(0);
        },
        [&](int expected) {
            return Drain(expected, idleMs, [&] {
                int n = 0;
                for (enet_uint32 waitMs = 1; enet_host_service(host, &event, waitMs) > 0; waitMs = 0)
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
            while (enet_host_service(host, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
        });
}

// The object model with the networking module, started once per process (a receiver forked later
// finds it started).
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

void CountCall(NetworkManager&, RPCParameters*)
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

bool StartManagerReceiver(Lane& lane)
{
    NetworkManager* server = nullptr;
    return lane.receiver.Start(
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
}

template <typename Connected, typename Step>
bool WaitUntil(Connected connected, Step step)
{
    for (int i = 0; i < 500 && !connected(); ++i)
        step();
    return connected();
}

void BM_MessagesSideBySide(benchmark::State& state)
{
    const bool reliable = state.range(0) != 0;
    const int64_t idleMs = reliable ? 5000 : 100;
    // Every receiver is forked before this process starts a thread.
    Lane peerLane, managerLane, bareLane;
    if (!StartPeerReceiver(peerLane, idleMs) || (reliable && !StartManagerReceiver(managerLane)) ||
        !StartBareReceiver(bareLane, idleMs))
    {
        state.SkipWithError("no receiving process");
        return;
    }
    uint8_t message[kMessageBytes] = { kIDUserPacketEnum };

    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    PeerInterface client;
    client.Startup(1, 0, &socket, 1);
    client.Connect("127.0.0.1", peerLane.receiver.port, nullptr, 0);
    SystemAddress target;
    target.SetBinaryAddress("127.0.0.1");
    target.port = peerLane.receiver.port;
    const PacketReliability reliability = reliable ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED;
    peerLane.send = [&] {
        for (int i = 0; i < kMessages; ++i)
            client.Send(message, sizeof message, HIGH_PRIORITY, reliability, 0, target, false);
    };

    NetworkManager* manager = nullptr;
    BitStream arguments;
    for (size_t i = 0; i < CallArgumentBytes(); ++i)
        arguments.Write(uint8_t(i));
    const NetworkViewID view;
    if (reliable)
    {
        StartNetworking();
        manager = CreateObjectFromCode<NetworkManager>();
        manager->Connect("127.0.0.1", managerLane.receiver.port, 0, "");
        managerLane.send = [&] {
            for (int i = 0; i < kMessages; ++i)
                manager->PerformRPC(kCallName, 0, arguments, view, 0);
            manager->NetworkUpdate();
        };
    }

    enet_initialize();
    ENetHost* bareHost = enet_host_create(nullptr, 1, 3, 0, 0);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = bareLane.receiver.port;
    ENetPeer* barePeer = enet_host_connect(bareHost, &address, 3, 0);
    ENetEvent event;
    bool bareConnected = false;
    bareLane.send = [&] {
        for (int i = 0; i < kMessages; ++i)
        {
            enet_peer_send(barePeer, reliable ? 1 : 0,
                           enet_packet_create(message, sizeof message, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
            if (i % kBareServiceInterval == kBareServiceInterval - 1)
                enet_host_service(bareHost, &event, 0);
        }
    };
    bareLane.whileWaiting = [&] { enet_host_service(bareHost, &event, 1); };

    const bool connected =
        WaitUntil([&] { return client.IsConnected(target); }, [] { PeerSleep(10); }) &&
        (!manager || WaitUntil([&] { return manager->IsClient(); }, [&] {
            manager->NetworkUpdate();
            PeerSleep(10);
        })) &&
        WaitUntil([&] { return bareConnected; }, [&] {
            bareConnected = enet_host_service(bareHost, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        });
    if (!connected)
        state.SkipWithError("no connection");
    else
    {
        for (auto _ : state)
        {
            peerLane.Round();
            if (manager)
                managerLane.Round();
            bareLane.Round();
        }
        const double bare = bareLane.Rate();
        state.counters["peer/s"] = benchmark::Counter(peerLane.Rate(), benchmark::Counter::kDefaults);
        state.counters["bare/s"] = benchmark::Counter(bare, benchmark::Counter::kDefaults);
        state.counters["peer/bare"] = bare > 0 ? peerLane.Rate() / bare : 0;
        state.counters["peerDelivered"] = peerLane.Delivered();
        state.counters["bareDelivered"] = bareLane.Delivered();
        if (manager)
        {
            state.counters["manager/s"] = benchmark::Counter(managerLane.Rate(), benchmark::Counter::kDefaults);
            state.counters["manager/bare"] = bare > 0 ? managerLane.Rate() / bare : 0;
        }
    }
    if (manager)
        DestroySingleObject(manager);
    enet_host_destroy(bareHost);
    enet_deinitialize();
}
BENCHMARK(BM_MessagesSideBySide)->Arg(0)->Arg(1)->ArgName("reliable")->Iterations(16)->Unit(benchmark::kMillisecond)->UseRealTime();
}

NERIN_BENCHMARK_MAIN();

// 64-byte messages from one peer to another on 127.0.0.1, the receiver in a second process (forked
// before any peer exists): our peer (the sender's caller queues messages, its service thread sends; the
// receiver's caller takes them from Receive) against two bare ENet hosts doing the same with the
// library's own calls. The receiver tells its port through a pipe; each round the sender asks for
// kMessages over the pipe, sends them, and the receiver answers how many arrived: all of them, or what
// came before nothing arrived for 100 ms (unreliable) or 5 s (reliable, which a resend after a full
// socket buffer may delay). The figure is messages received per second.

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <enet/enet.h>

#include "External/NetPeer/BitStream.h"
#include "External/NetPeer/PeerInterface.h"
#include "External/NetPeer/PeerTypes.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kMessages = 20000;
const size_t kMessageBytes = 64;

uint64_t Now()
{
    return PeerGetTime();
}

// Receives until `expected` arrived or nothing came for idleMs; returns the count.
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
        else
            std::this_thread::yield();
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
    int32_t Round(int32_t expected)
    {
        int32_t received = 0;
        if (write(toChild, &expected, sizeof expected) != sizeof expected ||
            read(fromChild, &received, sizeof received) != sizeof received)
            return 0;
        return received;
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
        std::thread sender([&] {
            for (int i = 0; i < kMessages; ++i)
                client.Send(message, sizeof message, HIGH_PRIORITY, reliability, 0, target, false);
        });
        received += receiver.Round(kMessages);
        sender.join();
    }
    state.counters["messages/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] = double(received) / double(state.iterations() * kMessages);
}
BENCHMARK(BM_PeerMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
                while (enet_host_service(serverHost, &event, 0) > 0)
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
        std::atomic<bool> done { false };
        std::thread sender([&] {
            for (int i = 0; i < kMessages; ++i)
            {
                enet_peer_send(peer, reliable ? 1 : 0,
                               enet_packet_create(message, sizeof message, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
                if (i % 64 == 63)
                    enet_host_service(clientHost, &event, 0);
            }
            while (!done.load())
            {
                enet_host_service(clientHost, &event, 1);
            }
        });
        received += receiver.Round(kMessages);
        done = true;
        sender.join();
    }
    state.counters["messages/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] = double(received) / double(state.iterations() * kMessages);
    enet_host_destroy(clientHost);
    enet_deinitialize();
}
BENCHMARK(BM_BareENetMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

NERIN_BENCHMARK_MAIN();

// 64-byte messages from one peer to another on 127.0.0.1, each peer serviced on its own thread: our
// peer (the sender's caller queues messages, its service thread sends; the receiver's caller takes them
// from Receive) against two bare ENet hosts doing the same with the library's own calls. A round sends
// kMessages and ends when all arrived, or when nothing arrived for 100 ms (unreliable) or 5 s (reliable,
// which a resend after a full socket buffer may delay); the figure is messages received per second.

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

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

void BM_PeerMessages(benchmark::State& state)
{
    const PacketReliability reliability = state.range(0) ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED;
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    PeerInterface server, client;
    server.Startup(2, 0, &socket, 1);
    server.SetMaximumIncomingConnections(2);
    client.Startup(1, 0, &socket, 1);
    client.Connect("127.0.0.1", server.GetInternalID().port, nullptr, 0);
    SystemAddress target;
    target.SetBinaryAddress("127.0.0.1");
    target.port = server.GetInternalID().port;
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
        received += Drain(kMessages, reliability == RELIABLE_ORDERED ? 5000 : 100, [&] {
            int n = 0;
            while (Packet* p = server.Receive())
            {
                n += p->data[0] == kIDUserPacketEnum;
                server.DeallocatePacket(p);
            }
            return n;
        });
        sender.join();
    }
    state.counters["messages/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] = double(received) / double(state.iterations() * kMessages);
}
BENCHMARK(BM_PeerMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BareENetMessages(benchmark::State& state)
{
    const bool reliable = state.range(0) != 0;
    enet_initialize();
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* serverHost = enet_host_create(&address, 2, 3, 0, 0);
    ENetHost* clientHost = enet_host_create(nullptr, 1, 3, 0, 0);
    address.port = serverHost->address.port;
    ENetPeer* peer = enet_host_connect(clientHost, &address, 3, 0);
    ENetEvent event;
    bool connected = false;
    for (int i = 0; i < 500 && !connected; ++i)
    {
        enet_host_service(serverHost, &event, 1);
        connected = enet_host_service(clientHost, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    }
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
        received += Drain(kMessages, reliable ? 5000 : 100, [&] {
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
        done = true;
        sender.join();
    }
    state.counters["messages/s"] = benchmark::Counter(double(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] = double(received) / double(state.iterations() * kMessages);
    enet_host_destroy(clientHost);
    enet_host_destroy(serverHost);
    enet_deinitialize();
}
BENCHMARK(BM_BareENetMessages)->Arg(0)->Arg(1)->ArgName("reliable")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

NERIN_BENCHMARK_MAIN();

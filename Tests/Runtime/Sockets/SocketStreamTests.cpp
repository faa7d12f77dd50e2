// Streams over TCP connections on 127.0.0.1 made by the layer itself (ServerSocket and Socket::Connect).

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Sockets/ServerSocket.h"
#include "Runtime/Sockets/Socket.h"
#include "Runtime/Sockets/SocketStream.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"

namespace
{
struct Pair
{
    int client = -1;
    int server = -1;
};

Pair ConnectedPair()
{
    ServerSocket listener;
    EXPECT_TRUE(listener.StartListening("127.0.0.1", 0, true));
    Pair p;
    p.client = Socket::Connect("127.0.0.1", uint16_t(listener.GetPort()), 2000);
    EXPECT_GE(p.client, 0);
    p.server = listener.Accept();
    EXPECT_GE(p.server, 0);
    return p;
}

std::vector<uint8_t> Pattern(size_t size, unsigned seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + (i >> 12) * 7 + seed) & 0xFF);
    return bytes;
}

// Sends `out` through one stream and receives `in` on it, on two threads; then drains the send buffer.
void Exchange(SocketStream& a, SocketStream& b, size_t size)
{
    const std::vector<uint8_t> fromA = Pattern(size, 1), fromB = Pattern(size, 2);
    std::vector<uint8_t> atA(size), atB(size);
    bool ok[4] = {};
    auto sendAll = [](SocketStream& s, const std::vector<uint8_t>& data, bool& result) {
        result = s.SendAll(data.data(), data.size());
        BufferedSocketStream* buffered = dynamic_cast<BufferedSocketStream*>(&s);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (buffered && buffered->GetSendBuffer().GetAvailableSize() > 0 && std::chrono::steady_clock::now() < end)
            s.Poll(1);
    };
    std::thread t0(sendAll, std::ref(a), std::cref(fromA), std::ref(ok[0]));
    std::thread t1(sendAll, std::ref(b), std::cref(fromB), std::ref(ok[1]));
    std::thread t2([&] { ok[2] = b.RecvAll(atB.data(), size); });
    std::thread t3([&] { ok[3] = a.RecvAll(atA.data(), size); });
    t0.join();
    t1.join();
    t2.join();
    t3.join();
    for (bool r : ok)
        EXPECT_TRUE(r);
    EXPECT_TRUE(atB == fromA);
    EXPECT_TRUE(atA == fromB);
}

const size_t kTenMegabytes = 10 * 1024 * 1024;
}

TEST(SocketStream, ThreadedStreamsMoveTenMegabytesEachWayInOrder)
{
    const Pair p = ConnectedPair();
    ThreadedSocketStream a(p.client, 64 * 1024, 64 * 1024);
    ThreadedSocketStream b(p.server, 64 * 1024, 64 * 1024);
    Exchange(a, b, kTenMegabytes);
}

TEST(SocketStream, BufferedStreamsMoveTenMegabytesEachWayInOrder)
{
    const Pair p = ConnectedPair();
    BufferedSocketStream a(p.client, 100000, 100000);
    BufferedSocketStream b(p.server, 100000, 100000);
    Exchange(a, b, kTenMegabytes);
}

TEST(SocketStream, BufferedSendStopsAtTheMaximumUntilTheBufferDrains)
{
    const Pair p = ConnectedPair();
    BufferedSocketStream a(p.client, 4096, 4096);
    const std::vector<uint8_t> data = Pattern(8192, 3);
    size_t total = 0;
    for (int i = 0; i < 100; ++i)
    {
        const int n = a.Send(data.data() + total, data.size() - total);
        if (n <= 0)
            break;
        total += size_t(n);
    }
    EXPECT_EQ(total, 4096u);
    EXPECT_FALSE(a.CanSendNonblocking(1));
    for (int i = 0; i < 200 && !a.CanSendNonblocking(4096); ++i)
        a.Poll(5);
    EXPECT_TRUE(a.CanSendNonblocking(4096));
    std::vector<uint8_t> got(4096);
    SocketStream reader(p.server, true);
    ASSERT_TRUE(reader.RecvAll(got.data(), got.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
}

TEST(SocketStream, ClosedPeerKeepsTheStreamConnectedUntilTheDataIsRead)
{
    const Pair p = ConnectedPair();
    BufferedSocketStream a(p.client, 4096, 4096);
    const std::vector<uint8_t> data = Pattern(100, 4);
    ASSERT_EQ(write(p.server, data.data(), data.size()), 100);
    close(p.server);
    for (int i = 0; i < 400 && a.GetRecvBuffer().GetAvailableSize() < 100; ++i)
        a.Poll(5);
    for (int i = 0; i < 20; ++i)
        a.Poll(5);
    EXPECT_TRUE(a.IsConnected());
    std::vector<uint8_t> got(100);
    ASSERT_EQ(a.Recv(got.data(), got.size()), 100);
    EXPECT_EQ(got, data);
    EXPECT_EQ(a.Recv(got.data(), got.size()), 0);
    EXPECT_FALSE(a.IsConnected());
}

TEST(SocketStream, DestroyingAThreadedStreamReleasesItsWaitingThreads)
{
    const Pair p = ConnectedPair();
    {
        ThreadedSocketStream a(p.client, 4096, 4096);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    SocketStream other(p.server, true);
    uint8_t byte;
    EXPECT_EQ(other.Recv(&byte, 1), 0);
    EXPECT_FALSE(other.IsConnected());
}

// A threaded stream whose threads cannot start is closed with one line that says why: its callers
// fail at once instead of waiting for threads that never run.
TEST(SocketStream, AThreadedStreamWithoutThreadsIsClosedAndSaysWhy)
{
    const Pair p = ConnectedPair();
    LogCapture log;
    {
        NoDefaultStackThreads noThreads;
        ThreadedSocketStream a(p.client, 4096, 4096);
        EXPECT_FALSE(a.IsConnected());
        const uint8_t byte = 1;
        EXPECT_FALSE(a.SendAll(&byte, 1));
        uint8_t got = 0;
        EXPECT_FALSE(a.RecvAll(&got, 1));
    }
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
        "Could not create thread 'NerinSocketReader' (Resource temporarily unavailable): the socket stream is closed" });
    close(p.server);
}

TEST(Socket, ReportsRefusedConnectionsAndASecondListen)
{
    int port;
    {
        ServerSocket probe;
        ASSERT_TRUE(probe.StartListening("127.0.0.1", 0, true));
        port = probe.GetPort();
    }
    LogCapture log;
    EXPECT_EQ(Socket::Connect("127.0.0.1", uint16_t(port), 1000), -1);
    EXPECT_TRUE(log.Contains("Socket: connect failed, error: "));
    ServerSocket listener;
    ASSERT_TRUE(listener.StartListening("127.0.0.1", 0, false));
    EXPECT_FALSE(listener.StartListening("127.0.0.1", 0, false));
    EXPECT_TRUE(log.Contains("Socket: already listening"));
    EXPECT_EQ(listener.Accept(), -1);
    EXPECT_FALSE(log.Contains("accept failed"));
}

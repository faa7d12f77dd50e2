// Servers and clients of this process over 127.0.0.1: the handshake with its script messages and view-ID
// batches, disconnection and loss, connect failures, hostile peers, and the manager's ping queue.
// Every wait has its own deadline.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    { &kNetworkingModule }, EngineTestEnvironment::kWithMessageHandlers, &RegisterNetworkMessageRecorders));

bool Has(const std::string& entry)
{
    return CountNetworkEvents(entry) > 0;
}

class NetworkSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateListener();
        m_Server = MakeManager();
    }
    void TearDown() override
    {
        for (NetworkManager* client : m_Clients)
            DestroyManager(client);
        DestroyManager(m_Server);
        DestroyListener();
    }

    uint16_t StartServer(int connections = 4)
    {
        SetRecordingSide("server");
        EXPECT_EQ(0, m_Server->InitializeServer(connections, 0, false));
        SetRecordingSide("");
        return uint16_t(m_Server->GetPort());
    }

    NetworkManager* StartClient(uint16_t port, const std::string& password = "")
    {
        NetworkManager* client = MakeManager();
        m_Clients.push_back(client);
        SetRecordingSide("client");
        EXPECT_EQ(0, client->Connect("127.0.0.1", port, 0, password));
        SetRecordingSide("");
        return client;
    }

    // Connects a client and pumps both sides until the server has admitted it.
    NetworkManager* Join(uint16_t port)
    {
        const int before = m_Server->GetConnectionCount();
        NetworkManager* client = StartClient(port);
        EXPECT_TRUE(PumpUntil({ { m_Server, "server" }, { client, "client" } },
                              [&] { return client->IsClient() && m_Server->GetConnectionCount() == before + 1; }));
        return client;
    }

    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Clients;
};

std::vector<std::string> s_BufferedCalls;
void RecordBufferedCall(NetworkManager&, RPCParameters* parameters)
{
    BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    int32_t value = 0;
    (void)stream.Read(value);
    s_BufferedCalls.push_back(std::string(parameters->functionName) + ":" + std::to_string(value));
}
}

TEST_F(NetworkSessionTest, HandshakeReachesScriptsAndHandsOutBatches)
{
    m_Server->SetDebugLevel(1);
    const uint16_t port = StartServer();
    EXPECT_EQ(std::vector<std::string>{ "server:OnServerInitialized:0" }, NetworkEvents());
    EXPECT_EQ(1, m_Server->GetPeerType());
    EXPECT_EQ(0, m_Server->GetPlayerID());

    NetworkViewID bufferedView;
    bufferedView.SetAllocatedID(7);
    BitStream payload;
    payload.Write(int32_t(31));
    m_Server->AddRPC("Buffered", 0, bufferedView, 0, payload);

    LogCapture log;
    NetworkManager* client = StartClient(port);
    client->SetDebugLevel(1);
    client->RegisterRPC("Buffered", &RecordBufferedCall);
    s_BufferedCalls.clear();
    EXPECT_EQ(0, client->GetPeerType()) << "no player ID yet";
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { client, "client" } },
                          [&] { return client->IsClient() && Has("server:OnPlayerConnected:1") && !s_BufferedCalls.empty(); }));
    EXPECT_TRUE(log.Contains("Set player ID to 1\n"));
    EXPECT_TRUE(log.Contains("Sent initalization to player 1"));
    EXPECT_EQ((std::vector<std::string>{ "server:OnServerInitialized:0", "server:OnPlayerConnected:1", "client:OnConnectedToServer" }),
              NetworkEvents());
    EXPECT_EQ(std::vector<std::string>{ "Buffered:31" }, s_BufferedCalls) << "the buffer is replayed after the init";

    // Minimum 100, batches of 50: two batches for the client.
    EXPECT_EQ(1, client->GetPlayerID());
    EXPECT_EQ((std::vector<uint32_t>{ 1, 2 }), client->GetViewIDAllocator().GetReceivedBatches());
    EXPECT_EQ(50, client->GetViewIDAllocator().GetBatchSize());
    EXPECT_EQ((std::vector<int>{ 0, 1, 1 }), m_Server->GetViewIDAllocator().GetBatchOwners());

    // The tables on both ends.
    ASSERT_EQ(1, m_Server->GetConnectionCount());
    const PlayerTable player = m_Server->GetPlayerAddresses()[0];
    EXPECT_EQ(1, player.playerIndex);
    EXPECT_EQ(0, player.initIndex);
    EXPECT_FALSE(player.relayed);
    EXPECT_EQ(client->GetGUID(), player.guid);
    EXPECT_EQ(client->GetPort(), m_Server->GetPort(1));
    EXPECT_EQ("127.0.0.1", m_Server->GetIPAddress(1));
    int players[4] = {};
    EXPECT_EQ(1, m_Server->GetConnections(players, 4));
    EXPECT_EQ(1, players[0]);
    ASSERT_EQ(1, client->GetConnectionCount());
    EXPECT_EQ(0, client->GetPlayerAddresses()[0].playerIndex);
    EXPECT_EQ(port, client->GetPort(0));

    // The client's first allocation finds 100 IDs; the second, with 99 left, asks for one batch more.
    EXPECT_EQ(50u, client->AllocateViewID().GetIDValue());
    EXPECT_EQ(0, client->GetViewIDAllocator().GetOutstandingRequests());
    EXPECT_EQ(51u, client->AllocateViewID().GetIDValue());
    EXPECT_EQ(1, client->GetViewIDAllocator().GetOutstandingRequests());
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { client, "client" } },
                          [&] { return client->GetViewIDAllocator().GetOutstandingRequests() == 0; }));
    EXPECT_EQ((std::vector<uint32_t>{ 1, 2, 3 }), client->GetViewIDAllocator().GetReceivedBatches());
    NetworkViewID fromBatch3;
    fromBatch3.SetAllocatedID(160);
    EXPECT_EQ(1, m_Server->GetNetworkViewIDOwner(fromBatch3));
    EXPECT_TRUE(client->WasViewIdAllocatedByMe(fromBatch3));

    // The client leaves with a notice.
    NetworkEvents().clear();
    SetRecordingSide("client");
    client->Disconnect(200);
    SetRecordingSide("");
    EXPECT_EQ(0, client->GetPeerType());
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return m_Server->GetConnectionCount() == 0; }));
    EXPECT_EQ((std::vector<std::string>{ "client:OnDisconnectedFromServer:19", "server:OnPlayerDisconnected:1" }), NetworkEvents());
    EXPECT_TRUE(log.Contains("A client has disconnected from this server. Player ID 1, IP 127.0.0.1|"));
    EXPECT_EQ(std::vector<bool>{ false }, m_Server->GetUsedInitIndices());
}

TEST_F(NetworkSessionTest, ServerShutdownAndLostConnections)
{
    const uint16_t port = StartServer();
    m_Server->GetPeer()->SetTimeoutTime(1000, kUnassignedSystemAddress);
    NetworkManager* first = Join(port);
    NetworkManager* second = Join(port);
    EXPECT_EQ(2, second->GetPlayerID());
    EXPECT_EQ((std::vector<bool>{ true, true }), m_Server->GetUsedInitIndices());

    // The first client vanishes without a notice: the server loses it (20).
    LogCapture log;
    NetworkEvents().clear();
    first->GetPeer()->Shutdown(0);
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { second, "client" } }, [&] { return m_Server->GetConnectionCount() == 1; }, 10000));
    EXPECT_EQ(std::vector<std::string>{ "server:OnPlayerDisconnected:1" }, NetworkEvents());
    EXPECT_EQ(2, m_Server->GetPlayerAddresses()[0].playerIndex);

    // A third client takes the free init index 0 and player index 3.
    NetworkManager* third = Join(port);
    EXPECT_EQ(3, third->GetPlayerID());
    EXPECT_EQ(0, m_Server->GetPlayerEntry(3)->initIndex);

    // SetMaxConnections(-1) takes the current connection count.
    m_Server->SetMaxConnections(-1);
    EXPECT_EQ(2, m_Server->GetMaxConnections());
    EXPECT_EQ(2, m_Server->GetPeer()->GetMaximumIncomingConnections());

    // The server shuts down with notices: 19 on every side.
    NetworkEvents().clear();
    SetRecordingSide("server");
    m_Server->Disconnect(200);
    SetRecordingSide("");
    ASSERT_TRUE(PumpUntil({ { second, "client" }, { third, "client" } }, [&] { return !second->IsClient() && !third->IsClient(); }));
    EXPECT_EQ((std::vector<std::string>{ "server:OnDisconnectedFromServer:19", "client:OnDisconnectedFromServer:19",
                                         "client:OnDisconnectedFromServer:19" }),
              NetworkEvents());
    EXPECT_EQ(0, second->GetConnectionCount());
    EXPECT_TRUE(log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
}

TEST_F(NetworkSessionTest, AClientLosesAServerThatVanishes)
{
    const uint16_t port = StartServer();
    NetworkManager* client = Join(port);
    client->GetPeer()->SetTimeoutTime(1000, kUnassignedSystemAddress);
    NetworkEvents().clear();
    LogCapture log;
    m_Server->GetPeer()->Shutdown(0);
    ASSERT_TRUE(PumpUntil({ { client, "client" } }, [&] { return !client->IsClient(); }, 10000));
    EXPECT_EQ(std::vector<std::string>{ "client:OnDisconnectedFromServer:20" }, NetworkEvents());
    EXPECT_EQ(0, client->GetConnectionCount());
}

TEST_F(NetworkSessionTest, ConnectFailuresReachScripts)
{
    // A port nobody listens on: 12 attempts 500 ms apart, then 15.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any));
    socklen_t size = sizeof any;
    getsockname(s, reinterpret_cast<sockaddr*>(&any), &size);
    const uint16_t closedPort = ntohs(any.sin_port);
    close(s);

    m_Server->SetIncomingPassword("right");
    const uint16_t port = StartServer();
    NetworkManager* full = MakeManager();
    m_Clients.push_back(full);
    SetRecordingSide("full");
    ASSERT_EQ(0, full->InitializeServer(0, 0, false));
    SetRecordingSide("");
    const uint16_t fullPort = uint16_t(full->GetPort());

    LogCapture log;
    NetworkEvents().clear();
    NetworkManager* closed = StartClient(closedPort);
    NetworkManager* wrong = StartClient(port, "wrong");
    NetworkManager* refused = StartClient(fullPort);
    // A host list nobody on it answers gives up after 6 s.
    NetworkManager* silent = MakeManager();
    m_Clients.push_back(silent);
    EXPECT_EQ(0, silent->Connect(std::vector<std::string>{ "127.0.0.1", "127.0.0.1" }, closedPort, 0, ""));
    // A host list whose answering host is the second one: the pong leads to the connection.
    NetworkManager* listed = MakeManager();
    m_Clients.push_back(listed);
    EXPECT_EQ(0, listed->Connect(std::vector<std::string>{ "", "127.0.0.1" }, port, 0, "right"));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { full, "full" }, { closed, "closed" }, { wrong, "wrong" }, { refused, "refused" },
                            { silent, "silent" }, { listed, "listed" } },
                          [&] { return NetworkEvents().size() >= 6; }, 15000));
    EXPECT_TRUE(Has("closed:OnFailedToConnect:15"));
    EXPECT_TRUE(Has("wrong:OnFailedToConnect:23"));
    EXPECT_TRUE(Has("refused:OnFailedToConnect:18"));
    EXPECT_TRUE(Has("silent:OnFailedToConnect:-5"));
    EXPECT_TRUE(Has("listed:OnConnectedToServer"));
    EXPECT_TRUE(Has("server:OnPlayerConnected:1"));
    EXPECT_EQ(6u, NetworkEvents().size()) << ::testing::PrintToString(NetworkEvents());
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
    EXPECT_TRUE(log.Contains("Received pong from 127.0.0.1|" + std::to_string(port)));
    EXPECT_TRUE(log.Contains("The remote system is using a password and has refused our connection because we did not set the correct password."));
    EXPECT_TRUE(log.Contains("The system we attempted to connect to is not accepting new connections."));
    EXPECT_TRUE(log.Contains("failed. Are you sure the server can be connected to?"));
    EXPECT_EQ(1, m_Server->GetConnectionCount()) << "only the listed client with the right password";
}

TEST_F(NetworkSessionTest, HostileClientLeavesTheServerAndItsTableIntact)
{
    const uint16_t port = StartServer();
    NetworkManager* honest = Join(port);

    PeerInterface attacker;
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    ASSERT_TRUE(attacker.Startup(1, 1, &socket, 1));
    ASSERT_TRUE(attacker.Connect("127.0.0.1", port, nullptr, 0));
    const SystemAddress server = Loopback(port);
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { honest, "client" } }, [&] { return attacker.IsConnected(server); }));

    auto send = [&](const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(attacker.Send(bytes.data(), bytes.size(), HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false));
    };
    LogCapture log;
    // Admission, then floods of requests, relayed traffic and batch requests.
    const std::vector<uint8_t> request = BuildBits("u8 131\nu32 1");
    for (int i = 0; i < 20; ++i)
        send(request);
    const std::vector<uint8_t> relayed19 = BuildBits("u8 135\naddr 127.0.0.1 " + std::to_string(honest->GetPort()) + "\nu8 19");
    const std::vector<uint8_t> relayed131 = BuildBits("u8 135\naddr 10.0.0.1 7\nu8 131\nu32 1\nu32 1");
    const std::vector<uint8_t> clientInit = BuildBits("u8 129\nu32 1\nu32 0\nu32 0\nu32 50\nu32 1\nu32 9");
    for (int i = 0; i < 20; ++i)
    {
        send(relayed19);
        send(relayed131);
        send(clientInit);
    }
    BitStream empty;
    for (int i = 0; i < 100; ++i)
        attacker.RPC("__RPCRequestViewIDBatch", &empty, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false, nullptr);
    // Random messages behind plausible message IDs.
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NETWORK_TEST_DATA) + "/HostileMessages.py", "300"));
    const std::vector<uint8_t>& stream = run.Output();
    for (size_t at = 0; at + 2 <= stream.size();)
    {
        const size_t length = size_t(stream[at]) << 8 | stream[at + 1];
        at += 2;
        if (length == 0 || at + length > stream.size())
            break;
        send(std::vector<uint8_t>(stream.begin() + long(at), stream.begin() + long(at + length)));
        at += length;
    }
    // A marker the attacker sends last: once the server reports it, everything before it was handled.
    send(BuildBits("u8 250"));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" }, { honest, "client" } },
                          [&] { return log.Contains("Unhandled message 250 from"); }, 15000));

    // Raw datagrams from another process at the same port.
    ASSERT_TRUE(run.Run(std::string(NETPEER_TEST_DATA) + "/RandomDatagrams.py", std::to_string(port) + " 1000"));
    PumpUntil({ { m_Server, "server" }, { honest, "client" } }, [] { return false; }, 300);

    EXPECT_EQ(1, m_Server->GetPeerType());
    EXPECT_EQ(0, m_Server->GetPlayerID());
    ASSERT_EQ(2, m_Server->GetConnectionCount());
    EXPECT_EQ(1, m_Server->GetPlayerAddresses()[0].playerIndex);
    EXPECT_EQ(2, m_Server->GetPlayerAddresses()[1].playerIndex);
    EXPECT_EQ(attacker.GetInternalID().port, m_Server->GetPlayerAddresses()[1].playerAddress.port);
    EXPECT_EQ(NetworkManager::kMaxBatchesPerPlayer, m_Server->GetViewIDAllocator().CountBatchesOwnedBy(2));
    EXPECT_TRUE(log.Contains("dropped a message posing as connection event 19"));
    EXPECT_EQ(2, m_Server->GetViewIDAllocator().CountBatchesOwnedBy(1));
    EXPECT_TRUE(log.Contains("ignored because it is connected already as player 2"));
    EXPECT_TRUE(log.Contains("refused because it does not come from the proxy server this server uses."));
    EXPECT_TRUE(log.Contains("ignored because this peer is a server."));
    EXPECT_TRUE(log.Contains("view ID batches; the request was dropped."));
    EXPECT_EQ(1, CountNetworkEvents("server:OnPlayerConnected:1"));
    EXPECT_EQ(1, CountNetworkEvents("server:OnPlayerConnected:2"));
    EXPECT_EQ(0, CountNetworkEvents("server:OnPlayerDisconnected:1"));

    // The honest client still talks to the server.
    EXPECT_TRUE(honest->IsClient());
    honest->AllocateViewID();
    honest->AllocateViewID();
    EXPECT_TRUE(PumpUntil({ { m_Server, "server" }, { honest, "client" } },
                          [&] { return honest->GetViewIDAllocator().GetOutstandingRequests() == 0; }));
    EXPECT_EQ(3, m_Server->GetViewIDAllocator().CountBatchesOwnedBy(1));
}

namespace
{
std::vector<std::string> BufferedNames(const NetworkManager& manager)
{
    std::vector<std::string> names;
    for (const BufferedRPC& call : manager.GetRPCBuffer())
        names.push_back(call.name + ":" + std::to_string(call.player));
    return names;
}

NetworkViewID SceneID(uint32_t id)
{
    NetworkViewID v;
    v.SetSceneID(id);
    return v;
}

NetworkViewID AllocatedID(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}

// An instantiation message for one view ID (group 0, a GUID nobody knows, the prefab's game object).
BitStream InstantiationOf(const NetworkViewID& id)
{
    BitStream payload;
    payload.Write(uint32_t(0));
    for (uint32_t word : { 1u, 2u, 3u, 4u })
        payload.Write(word);
    payload.Write(uint8_t(255));
    for (float f : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f })
        payload.Write(f);
    payload.Write(uint32_t(1));
    id.Write(payload);
    return payload;
}
}

// A client acts on the server only for its own player and views: it removes its own buffered calls
// and no others, sends the state only of views it owns, instantiates only with view IDs of its own
// batches, and only a connected player's call is relayed. Every refusal says so in the log.
TEST_F(NetworkSessionTest, AClientActsOnTheServerOnlyForItsOwnPlayerAndViews)
{
    const uint16_t port = StartServer();
    NetworkManager* client = Join(port);
    ASSERT_EQ(1, client->GetPlayerID());
    const SystemAddress server = Loopback(port);
    LogCapture log;
    auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil({ { m_Server, "server" }, { client, "client" } }, done);
    };

    // Buffered calls of the server, of the client on the same view, and of some other player.
    BitStream one;
    one.Write(int32_t(1));
    m_Server->AddRPC("Server", 0, SceneID(5), 0, one);
    m_Server->AddRPC("Mine", 1, SceneID(5), 0, one);
    m_Server->AddRPC("MineToo", 1, NetworkViewID(), 3, one);
    m_Server->AddRPC("Theirs", 2, SceneID(5), 0, one);
    const struct
    {
        int player;
        NetworkViewID view;
        const char* refusal;
        std::vector<std::string> left;
    } removals[] = {
        { 0, NetworkViewID(), "Remove RPCs request from player 1 for the calls of player 0 refused: a client may remove only its own calls.",
          { "Server:0", "Mine:1", "MineToo:1", "Theirs:2" } },
        { 2, SceneID(5), "Remove RPCs request from player 1 for the calls of player 2 refused",
          { "Server:0", "Mine:1", "MineToo:1", "Theirs:2" } },
        // Network.RemoveRPCs(viewID) on the client: its own call on the view goes, the server's stays.
        { -1, SceneID(5), nullptr, { "Server:0", "MineToo:1", "Theirs:2" } },
        { 1, NetworkViewID(), nullptr, { "Server:0", "Theirs:2" } },
    };
    for (const auto& r : removals)
    {
        const int refusedBefore = log.Count("Remove RPCs request from");
        client->RemoveRPCs(r.player, r.view, ~0u);
        EXPECT_TRUE(pump([&] {
            return r.refusal ? log.Contains(r.refusal) : BufferedNames(*m_Server) == r.left;
        })) << r.player;
        EXPECT_EQ(r.left, BufferedNames(*m_Server)) << r.player;
        EXPECT_EQ(refusedBefore + (r.refusal ? 1 : 0), log.Count("Remove RPCs request from")) << r.player;
    }

    // State: the client owns batches 1 and 2 (IDs 50 to 149); the server owns batch 0 and scene views.
    const struct
    {
        NetworkViewID view;
        bool refused;
    } states[] = {
        { SceneID(5), true },
        { AllocatedID(10), true },
        { AllocatedID(60), false },
    };
    for (const auto& c : states)
    {
        BitStream update;
        update.Write(uint8_t(kNetMsgStateUpdate));
        c.view.Write(update);
        update.Write(uint32_t(0));
        const std::string refusal = "State update for view '" + c.view.ToString() + "' from 127.0.0.1|" +
                                    std::to_string(client->GetPort()) + " refused: the view belongs to player 0.";
        const std::string missing = "Received state update for view id' " + c.view.ToString() + "' but the NetworkView doesn't exist";
        ASSERT_TRUE(client->GetPeer()->Send(&update, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false));
        EXPECT_TRUE(pump([&] { return log.Contains(refusal) || log.Contains(missing); })) << c.view.ToString();
        EXPECT_EQ(c.refused, log.Contains(refusal)) << c.view.ToString();
        EXPECT_EQ(!c.refused, log.Contains(missing)) << c.view.ToString() << ": an owned view goes on to the lookup";
    }

    // Instantiation: with a view ID of the server nothing is made, relayed or buffered; with its own
    // the call goes on (the asset is unknown here) and is buffered under the client.
    const struct
    {
        NetworkViewID view;
        const char* refusal;
    } instantiations[] = {
        { SceneID(5), "Network.Instantiate from player 1 refused: view ID 'SceneID: 5 Level Prefix: 0' belongs to player 0; nothing was created." },
        { AllocatedID(10), "Network.Instantiate from player 1 refused: view ID 'AllocatedID: 10' belongs to player 0" },
        { AllocatedID(61), nullptr },
    };
    for (const auto& c : instantiations)
    {
        const size_t buffered = m_Server->GetRPCBuffer().size();
        const int unknown = log.Count("Network.Instantiate on the receiving client failed because the asset couldn't be found");
        BitStream payload = InstantiationOf(c.view);
        const uint64_t now = PeerGetTime();
        ASSERT_TRUE(client->GetPeer()->RPC("__RPCNetworkInstantiate", &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false, &now));
        EXPECT_TRUE(pump([&] { return c.refusal ? log.Contains(c.refusal) : m_Server->GetRPCBuffer().size() == buffered + 1; }))
            << c.view.ToString();
        EXPECT_EQ(buffered + (c.refusal ? 0 : 1), m_Server->GetRPCBuffer().size()) << c.view.ToString();
        EXPECT_EQ(unknown + (c.refusal ? 0 : 1),
                  log.Count("Network.Instantiate on the receiving client failed because the asset couldn't be found"))
            << c.view.ToString();
    }
    EXPECT_EQ("__RPCNetworkInstantiate:1", BufferedNames(*m_Server).back());

    // A call to relay to player 1: taken from the client itself, refused from a peer that is connected
    // but never became a player.
    m_Server->RegisterRPC("Relayed", &NetworkView::NetworkViewRPCCallScript);
    client->RegisterRPC("Relayed", &RecordBufferedCall);
    s_BufferedCalls.clear();
    BitStream relay;
    SceneID(5).Write(relay);
    relay.WriteBits(uint64_t(kRPCTargetSpecific), kRPCModeBits);
    relay.Write(true);
    relay.Write(int32_t(1));
    PeerInterface stranger;
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    ASSERT_TRUE(stranger.Startup(1, 1, &socket, 1));
    ASSERT_TRUE(stranger.Connect("127.0.0.1", port, nullptr, 0));
    ASSERT_TRUE(pump([&] { return stranger.IsConnected(server); }));
    const uint64_t now = PeerGetTime();
    ASSERT_TRUE(stranger.RPC("Relayed", &relay, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false, &now));
    EXPECT_TRUE(pump([&] { return log.Contains("RPC 'Relayed' to relay from 127.0.0.1|" + std::to_string(stranger.GetInternalID().port) +
                                               " refused: only a server relays, and only for a connected player."); }));
    ASSERT_TRUE(client->GetPeer()->RPC("Relayed", &relay, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false, &now));
    EXPECT_TRUE(pump([&] { return !s_BufferedCalls.empty(); }));
    EXPECT_EQ(1u, s_BufferedCalls.size()) << "only the player's call is relayed";
    EXPECT_EQ(1, log.Count("to relay from"));
    stranger.Shutdown(0);
}

namespace
{
bool CanOpenIcmpSocket()
{
    for (int type : { SOCK_DGRAM, SOCK_RAW })
    {
        const int s = socket(AF_INET, type, IPPROTO_ICMP);
        if (s >= 0)
        {
            close(s);
            return true;
        }
    }
    return false;
}

// A ping on this thread, as the ping thread runs it: 0 done with -1, 1 done with a time, 2 not done.
int PingResult(const char* ip)
{
    Ping* ping = new Ping(ip);
    ping->Retain();
    std::thread thread([ping] { PingImpl(ping); });
    thread.join();
    const int result = !ping->GetIsDone() ? 2 : ping->GetTime() < 0 ? 0 : 1;
    const int time = ping->GetTime();
    ping->Release();
    return result == 2 && time != -1 ? 3 : result;
}

// Loopback up, echo requests ignored: nothing ever answers. With datagramSockets the ping takes a
// datagram ICMP socket, else (the namespace's default) the raw one.
int PingIgnoredLoopback(bool datagramSockets)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(s, SIOCGIFFLAGS, &request) != 0)
        return 101;
    request.ifr_flags |= IFF_UP;
    if (ioctl(s, SIOCSIFFLAGS, &request) != 0)
        return 102;
    close(s);
    std::vector<const char*> settings = { "/proc/sys/net/ipv4/icmp_echo_ignore_all=1" };
    if (datagramSockets)
        settings.push_back("/proc/sys/net/ipv4/ping_group_range=0 2147483647");
    for (const char* setting : settings)
    {
        const std::string text(setting);
        const size_t equals = text.find('=');
        const std::string value = text.substr(equals + 1);
        const int f = open(text.substr(0, equals).c_str(), O_WRONLY);
        if (f < 0 || write(f, value.data(), value.size()) != ssize_t(value.size()))
            return 103;
        close(f);
    }
    const int s2 = socket(AF_INET, datagramSockets ? SOCK_DGRAM : SOCK_RAW, IPPROTO_ICMP);
    if (s2 < 0)
        return 104;
    close(s2);
    if (!datagramSockets)
    {
        const int d = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (d >= 0)
            return 107;
    }
    return PingResult("127.0.0.1");
}

int PingIgnoredLoopbackDatagram() { return PingIgnoredLoopback(true); }
int PingIgnoredLoopbackRaw() { return PingIgnoredLoopback(false); }

int PingWithoutAnIcmpSocket()
{
    // A new namespace refuses datagram ICMP sockets (ping_group_range "1 0"); without CAP_NET_RAW the
    // raw one is refused too.
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return 104;
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    data[CAP_NET_RAW / 32].permitted &= ~(1u << (CAP_NET_RAW % 32));
    if (syscall(SYS_capset, &header, data) != 0)
        return 105;
    if (CanOpenIcmpSocket())
        return 106;
    return PingResult("127.0.0.1");
}
}

// The peer's service thread cannot start: the server and the client fail to start with the thread's
// reason and -2, nothing is left running, and the next start with threads to be had works.
TEST_F(NetworkSessionTest, APeerWhoseThreadCannotStartFailsToStartAndSaysWhy)
{
    NetworkManager* client = MakeManager();
    m_Clients.push_back(client);
    LogCapture log;
    {
        NoDefaultStackThreads noThreads;
        EXPECT_EQ(-2, m_Server->InitializeServer(4, 0, false));
        EXPECT_EQ(-2, client->Connect("127.0.0.1", 9, 0, ""));
    }
    EXPECT_EQ(2, log.Count("Could not create thread 'NerinNetPeer': Resource temporarily unavailable"));
    EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_TRUE(log.Contains("Failed to initialize network connection before connecting."));
    EXPECT_EQ(0, m_Server->GetPeerType());
    EXPECT_FALSE(m_Server->GetPeer()->IsActive());
    EXPECT_FALSE(client->GetPeer()->IsActive());
    const uint16_t port = StartServer();
    Join(port);
    EXPECT_EQ(1, m_Server->GetConnectionCount());
}

TEST_F(NetworkSessionTest, TwoPingsRunInOrder)
{
    if (!CanOpenIcmpSocket())
        GTEST_SKIP() << "no ICMP socket may be opened here";
    Ping* first = new Ping("127.0.0.1");
    Ping* second = new Ping("127.0.0.1");
    m_Server->PingWrapper(first);
    m_Server->PingWrapper(second);
    // The second waits for the first, unless the first already answered (a loaded machine may stop this
    // thread between the two calls for longer than a loopback ping takes).
    const size_t pending = m_Server->GetPendingPingCount();
    EXPECT_TRUE(pending == 1u || first->GetIsDone()) << "the second did not wait for the first";
    bool inOrder = true;
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] {
        if (second->GetIsDone() && !first->GetIsDone())
            inOrder = false;
        return first->GetIsDone() && second->GetIsDone();
    }));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(0u, m_Server->GetPendingPingCount());
    EXPECT_GE(first->GetTime(), 0);
    EXPECT_GE(second->GetTime(), 0);
    first->Release();
    second->Release();
}

TEST_F(NetworkSessionTest, APingWithoutAnAnswerEndsDoneWithMinusOne)
{
    const int result = RunInOwnNetworkNamespace(&PingIgnoredLoopbackDatagram);
    if (result == -1 || result == 104)
        GTEST_SKIP() << "no network namespace with datagram ICMP sockets may be made here";
    EXPECT_EQ(0, result);
}

TEST_F(NetworkSessionTest, APingOverARawSocketDoesNotTakeItsOwnRequestForTheAnswer)
{
    const int result = RunInOwnNetworkNamespace(&PingIgnoredLoopbackRaw);
    if (result == -1 || result == 104)
        GTEST_SKIP() << "no network namespace with raw ICMP sockets may be made here";
    EXPECT_EQ(0, result);
}

TEST_F(NetworkSessionTest, APingWhoseSocketIsRefusedNeverGetsDone)
{
    const int result = RunInOwnNetworkNamespace(&PingWithoutAnIcmpSocket);
    if (result == -1 || result == 105)
        GTEST_SKIP() << "no network namespace without ICMP sockets may be made here";
    EXPECT_EQ(2, result);
}

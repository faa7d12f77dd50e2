// The network manager and the master server client against the services games use: host lists built
// by the python bit writer (damaged and lying rows among them), registration and listing through the
// master server program, NAT punch-through through the facilitator program with its failures, the relay
// proxy, the connection tester (against a stand-in that reports any NAT type, against the real program
// over loopback and, in a network namespace of its own, on a public address), and every service in its
// hostile mode. Every wait has its own deadline; the services take ports the system hands out.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/NetServices/NetServiceProcess.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    { &kNetworkingModule }, EngineTestEnvironment::kWithMessageHandlers, &RegisterNetworkMessageRecorders));

bool Has(const std::string& entry)
{
    return CountNetworkEvents(entry) > 0;
}

// The networking clock the tests move by hand.
double s_ClockOffset = 0.0;
double ShiftedClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + s_ClockOffset;
}

// Host-list replies (78) in the python bit writer's lines: the table form of LightweightDatabase.h.
namespace hostlist
{
enum Type
{
    kNumeric = 0,
    kString = 1,
    kBinary = 2
};

struct Column
{
    const char* name;
    Type type;
};

// The master server's four columns, the eight of a registration and the GUID.
const std::vector<Column> kColumns = { { "Host IP", kString },     { "Host port", kNumeric },        { "Row", kNumeric },
                                       { "Seconds", kNumeric },     { "NAT", kNumeric },              { "Game name", kString },
                                       { "Connected players", kNumeric }, { "Player limit", kNumeric }, { "Password protected", kNumeric },
                                       { "IP address", kBinary },   { "Port", kNumeric },             { "Comment", kString },
                                       { "GUID", kString } };

std::string Numeric(double value)
{
    return "flag 1\nf64 " + std::to_string(value) + "\n";
}
std::string Text(const std::string& text)
{
    return "flag 1\nstr " + text + "\n";
}
std::string Empty()
{
    return "flag 0\n";
}
// Address slots of 16 bytes: each text padded with NULs to the slot, or (exactly 16 characters) none.
std::string Slots(const std::vector<std::string>& texts, size_t extraBytes = 0)
{
    std::string bytes;
    for (const std::string& text : texts)
    {
        bytes += text;
        bytes.resize(bytes.size() + (16 - text.size() % 16) % 16, '\0');
    }
    bytes.resize(bytes.size() + extraBytes, '\0');
    std::string lines = "flag 1\nu32 " + std::to_string(bytes.size()) + "\n";
    for (unsigned char c : bytes)
        lines += "u8 " + std::to_string(c) + "\n";
    return lines;
}

struct Row
{
    std::string nat = Numeric(0), name = Text("Room"), connected = Numeric(1), limit = Numeric(5), password = Numeric(0),
                ip = Slots({ "127.0.0.1" }), port = Numeric(25000), comment = Text("note"), guid = Text("77");
};

std::string Reply(const std::vector<Column>& columns, const std::vector<Row>& rows)
{
    std::string lines = "u8 78\nu16 " + std::to_string(columns.size()) + "\n";
    for (const Column& column : columns)
        lines += "str " + std::string(column.name) + "\nu8 " + std::to_string(int(column.type)) + "\n";
    lines += "u32 " + std::to_string(rows.size()) + "\n";
    uint32_t id = 0;
    for (const Row& row : rows)
    {
        ++id;
        lines += "u32 " + std::to_string(id) + "\n" + Text("127.0.0.1") + Numeric(4000) + Numeric(id) + Numeric(0.5);
        lines += row.nat + row.name + row.connected + row.limit + row.password + row.ip + row.port + row.comment + row.guid;
    }
    return lines;
}
} // namespace hostlist

Packet PacketOf(std::vector<uint8_t>& bytes)
{
    Packet packet;
    packet.systemAddress = Loopback(23466);
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    packet.bitSize = packet.length * 8;
    return packet;
}

class NetworkServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateListener();
        m_MasterServer = CreateObjectFromCode<MasterServerInterface>();
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_MasterServer);
        m_Server = Manager();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Server);
        s_ClockOffset = 0.0;
    }
    void TearDown() override
    {
        SetNetworkWallClockSource(nullptr);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        for (MasterServerInterface* query : m_Queries)
            DestroySingleObject(query);
        DestroySingleObject(m_MasterServer);
        for (NetworkManager* manager : m_Managers)
            DestroyManager(manager);
        DestroyListener();
    }

    NetworkManager* Manager()
    {
        m_Managers.push_back(MakeManager());
        return m_Managers.back();
    }

    // A master server client of a game that only lists (outside the manager context).
    MasterServerInterface* QueryClient(uint16_t masterPort)
    {
        m_Queries.push_back(CreateObjectFromCode<MasterServerInterface>());
        m_Queries.back()->GetServerAddress() = Loopback(masterPort);
        return m_Queries.back();
    }

    // Pumps the managers, the registered server's master server client and the query clients, each
    // recording under its side, until done() or the deadline.
    bool Pump(std::initializer_list<Pumped> managers, const std::function<bool()>& done, unsigned timeoutMs = 8000)
    {
        const uint64_t end = PeerGetTime() + timeoutMs;
        while (!done())
        {
            if (PeerGetTime() > end)
                return false;
            for (const Pumped& p : managers)
            {
                SetRecordingSide(p.side);
                p.manager->NetworkUpdate();
            }
            SetRecordingSide("master");
            m_MasterServer->NetworkUpdate();
            SetRecordingSide("query");
            for (MasterServerInterface* query : m_Queries)
                query->NetworkUpdate();
            SetRecordingSide("");
            PeerSleep(2);
        }
        return true;
    }

    uint16_t StartServer(NetworkManager* server, int connections = 8, bool useNat = false)
    {
        SetRecordingSide("server");
        EXPECT_EQ(0, server->InitializeServer(connections, 0, useNat));
        SetRecordingSide("");
        return uint16_t(server->GetPort());
    }

    NetworkManager* Join(uint16_t port, const char* side = "client")
    {
        NetworkManager* client = Manager();
        EXPECT_EQ(0, client->Connect("127.0.0.1", port, 0, ""));
        EXPECT_TRUE(Pump({ { m_Server, "server" }, { client, side } }, [&] { return client->IsClient(); }));
        return client;
    }

    MasterServerInterface* m_MasterServer = nullptr;
    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Managers;
    std::vector<MasterServerInterface*> m_Queries;
};

// A stand-in connection tester: accepts connections and answers every NAT-type request (105) with the
// type given.
class FakeTester
{
public:
    FakeTester()
    {
        SocketDescriptor socket;
        socket.hostAddress = "127.0.0.1";
        EXPECT_TRUE(m_Peer.Startup(4, 1, &socket, 1));
        m_Peer.SetMaximumIncomingConnections(4);
    }
    SystemAddress Address() const { return Loopback(m_Peer.GetInternalID().port); }
    void Update()
    {
        while (Packet* packet = m_Peer.Receive())
        {
            if (packet->length > 0 && packet->data[0] == kIDNatTypeDetectionRequest)
            {
                ++requests;
                BitStream answer;
                answer.Write(uint8_t(kIDNatTypeDetectionAnswer));
                answer.Write(natType);
                m_Peer.Send(&answer, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
            }
            m_Peer.DeallocatePacket(packet);
        }
    }
    uint8_t natType = 0;
    int requests = 0;

private:
    PeerInterface m_Peer;
};
} // namespace

// Rows of a host list checked column by column: a row without a comment is kept, one without a GUID or
// with a port no int holds is skipped, a 16-byte address slot without NUL reads 16 characters and no
// more, and an address column of 20 bytes is refused with the host kept.
TEST_F(NetworkServicesTest, HostListRowsAreCheckedColumnByColumn)
{
    using namespace hostlist;
    Row good;
    good.ip = Slots({ "127.0.0.1", "1234567890123456", "10.0.0.2" });
    good.comment = Text("first");
    good.guid = Text("123");
    Row noComment;
    noComment.comment = Empty();
    noComment.name = Text("Second");
    Row noGuid;
    noGuid.guid = Empty();
    Row hugePort;
    hugePort.port = Numeric(1e12);
    Row shortAddresses;
    shortAddresses.ip = Slots({ "127.0.0.5" }, 4);
    shortAddresses.name = Text("Third");
    std::vector<uint8_t> bytes = BuildBits(Reply(kColumns, { good, noComment, noGuid, hugePort, shortAddresses }));
    Packet packet = PacketOf(bytes);

    LogCapture log;
    m_MasterServer->QueryHostList("Game");
    SetRecordingSide("master");
    m_MasterServer->ProcessPacket(&packet);
    const std::vector<HostData> hosts = m_MasterServer->PollHostList();
    ASSERT_EQ(3u, hosts.size());
    EXPECT_EQ("Room", hosts[0].gameName);
    EXPECT_EQ("first", hosts[0].comment);
    EXPECT_EQ("123", hosts[0].guid);
    EXPECT_EQ("Game", hosts[0].gameType);
    EXPECT_EQ(25000, hosts[0].port);
    EXPECT_EQ(1, hosts[0].connectedPlayers);
    EXPECT_EQ(5, hosts[0].playerLimit);
    EXPECT_EQ((std::vector<std::string>{ "127.0.0.1", "1234567890123456", "10.0.0.2" }), hosts[0].IP);
    EXPECT_EQ("Second", hosts[1].gameName);
    EXPECT_EQ("", hosts[1].comment);
    EXPECT_EQ("Third", hosts[2].gameName);
    EXPECT_TRUE(hosts[2].IP.empty());
    EXPECT_EQ(1, log.Count("Malformed data inside IP information packet. Size was 20.000000"));
    EXPECT_EQ(2, log.Count("Received malformed data in the host list from the master server"));
    EXPECT_EQ(1, CountNetworkEvents("master:OnMasterServerEvent:4"));
}

// A column of the wrong type spoils every row; a cut table is dropped whole; both end with the event.
TEST_F(NetworkServicesTest, HostListsOfWrongTypesOrCutShortGiveNoHosts)
{
    using namespace hostlist;
    std::vector<Column> wrongType = kColumns;
    wrongType[5].type = kNumeric;
    Row row;
    row.name = Numeric(3);
    std::vector<uint8_t> typed = BuildBits(Reply(wrongType, { row }));
    std::vector<uint8_t> cut = BuildBits(Reply(kColumns, { Row(), Row() }));
    cut.resize(cut.size() - 20);

    LogCapture log;
    m_MasterServer->QueryHostList("Game");
    SetRecordingSide("master");
    Packet packet = PacketOf(typed);
    m_MasterServer->ProcessPacket(&packet);
    EXPECT_TRUE(m_MasterServer->PollHostList().empty());
    EXPECT_EQ(1, log.Count("Received malformed data in the host list"));
    packet = PacketOf(cut);
    m_MasterServer->ProcessPacket(&packet);
    EXPECT_TRUE(m_MasterServer->PollHostList().empty());
    EXPECT_EQ(1, log.Count("sent damaged; it was dropped"));
    EXPECT_EQ(2, CountNetworkEvents("master:OnMasterServerEvent:4"));
}

// The master server's own messages: the row identifier, a redirection that names no address, text.
TEST_F(NetworkServicesTest, MasterServerMessagesAreCheckedBeforeUse)
{
    LogCapture log;
    SetRecordingSide("master");
    const struct
    {
        const char* lines;
        const char* logged;
    } kCases[] = {
        { "u8 200\nu32 41\n", "Received identifier 41 from master server" },
        { "u8 200\nu16 41\n", "Received a malformed row identifier" },
        { "u8 201\naddr 0.0.0.0 0\naddr 127.0.0.1 5\n", "Received a malformed redirection" },
        { "u8 201\naddr 127.0.0.1 5\n", "Received a malformed redirection" },
        { "u8 202\nu32 2\nu8 104\nu8 105\n", "Message from master server: hi" },
        { "u8 202\nu32 9\nu8 104\n", "Received a malformed text message" },
    };
    for (const auto& c : kCases)
    {
        std::vector<uint8_t> bytes = BuildBits(c.lines);
        Packet packet = PacketOf(bytes);
        const int before = log.Count(c.logged);
        m_MasterServer->ProcessPacket(&packet);
        EXPECT_EQ(before + 1, log.Count(c.logged)) << c.lines;
    }
    EXPECT_EQ(41, m_MasterServer->GetHostRowID());
    EXPECT_EQ(1, CountNetworkEvents("master:OnMasterServerEvent:3"));
}

// A server registers with the master server program and a client lists it: one row for two
// registrations within 2 s, the players counted with the server unless it is dedicated, and an
// unchanged row is not sent again.
TEST_F(NetworkServicesTest, RegistrationAndListingThroughTheMasterServer)
{
    NetServiceProcess master("master");
    ASSERT_TRUE(master.WaitReady()) << master.Output();

    LogCapture log;
    m_MasterServer->GetServerAddress() = Loopback(master.Port());
    SetRecordingSide("master");
    m_MasterServer->RegisterHost("NerinTest", "Room", "before running");
    EXPECT_EQ(1, CountNetworkEvents("master:OnMasterServerEvent:2"));
    EXPECT_EQ(1, log.Count("It's not possible to register a host until it is running."));

    const uint16_t port = StartServer(m_Server, 8);
    for (int i = 0; i < 3; ++i)
        Join(port, "client");
    m_MasterServer->RegisterHost("NerinTest", "Room", "three of eight");
    m_MasterServer->RegisterHost("NerinTest", "Room", "again");
    ASSERT_TRUE(Pump({ { m_Server, "server" } }, [&] { return m_MasterServer->GetHostRowID() != -1; })) << master.Output();
    // The server's manager hands the master server's answers on.
    EXPECT_EQ(1, CountNetworkEvents("server:OnMasterServerEvent:3"));
    ASSERT_TRUE(master.WaitFor("made row ", 1));
    EXPECT_EQ(0, master.Count("updated row ")) << master.Output();

    MasterServerInterface* query = QueryClient(master.Port());
    auto list = [&] {
        query->QueryHostList("NerinTest");
        const int before = CountNetworkEvents("query:OnMasterServerEvent:4");
        EXPECT_TRUE(Pump({ { m_Server, "server" } }, [&] { return CountNetworkEvents("query:OnMasterServerEvent:4") > before; }));
        return query->PollHostList();
    };
    std::vector<HostData> hosts = list();
    ASSERT_EQ(1u, hosts.size());
    EXPECT_EQ("Room", hosts[0].gameName);
    EXPECT_EQ("three of eight", hosts[0].comment);
    EXPECT_EQ(4, hosts[0].connectedPlayers);
    EXPECT_EQ(9, hosts[0].playerLimit);
    EXPECT_EQ(port, hosts[0].port);
    EXPECT_EQ(m_Server->GetGUID(), hosts[0].guid);
    EXPECT_FALSE(hosts[0].IP.empty());
    EXPECT_EQ(0, hosts[0].useNat);

    // Unchanged: nothing goes out.
    const double sent = m_MasterServer->GetLastUpdateTime();
    m_MasterServer->SendHostUpdate();
    EXPECT_EQ(sent, m_MasterServer->GetLastUpdateTime());

    m_MasterServer->SetDedicatedServer(true);
    m_MasterServer->SendHostUpdate();
    ASSERT_TRUE(master.WaitFor("updated row ", 1)) << master.Output();
    hosts = list();
    ASSERT_EQ(1u, hosts.size());
    EXPECT_EQ(3, hosts[0].connectedPlayers);
    EXPECT_EQ(8, hosts[0].playerLimit);

    // A game type nobody registered lists nothing.
    query->QueryHostList("Other");
    EXPECT_TRUE(Pump({ { m_Server, "server" } }, [&] { return CountNetworkEvents("query:OnMasterServerEvent:4") == 3; }));
    EXPECT_TRUE(query->PollHostList().empty());
}

// Punch-through through the facilitator program: success on both ends, then the three failures with
// their messages and connection-failure codes.
TEST_F(NetworkServicesTest, PunchThroughAndItsFailures)
{
    NetServiceProcess facilitator("facilitator", { "--bind", "127.0.0.1" });
    ASSERT_TRUE(facilitator.WaitReady()) << facilitator.Output();
    const SystemAddress facilitatorAddress = Loopback(facilitator.Port());
    m_Server->SetFacilitatorAddress(facilitatorAddress);
    m_Server->SetDebugLevel(1);
    StartServer(m_Server, 4, true);
    ASSERT_TRUE(Pump({ { m_Server, "server" } }, [&] { return m_Server->GetPeer()->IsConnected(facilitatorAddress); }));
    PeerGUID serverGUID;
    ASSERT_TRUE(serverGUID.FromString(m_Server->GetGUID().c_str()));

    LogCapture log;
    NetworkManager* client = Manager();
    client->SetFacilitatorAddress(facilitatorAddress);
    client->SetDebugLevel(1);
    ASSERT_EQ(0, client->Connect(serverGUID, 0, ""));
    // The client may be connected before the server has handled the punch-through's end on its side.
    ASSERT_TRUE(Pump({ { m_Server, "server" }, { client, "client" } },
                     [&] { return client->IsClient() && log.Count("Successfully accepted NAT punchthrough connection from ") > 0; }))
        << facilitator.Output();
    EXPECT_EQ(1, log.Count("Successfully performed NAT punchthrough to "));
    EXPECT_EQ(1, log.Count("Successfully accepted NAT punchthrough connection from "));
    EXPECT_TRUE(Has("server:OnPlayerConnected:1"));

    // 69: nobody of that GUID is connected to the facilitator.
    NetworkManager* lost = Manager();
    lost->SetFacilitatorAddress(facilitatorAddress);
    PeerGUID nobody;
    nobody.g = serverGUID.g ^ 0x5A5A;
    ASSERT_EQ(0, lost->Connect(nobody, 0, ""));
    EXPECT_TRUE(Pump({ { lost, "lost" } }, [&] { return Has("lost:OnFailedToConnect:69"); }));
    EXPECT_EQ(1, log.Count("NAT target " + nobody.ToString() + " not connected to NAT facilitator"));

    // 73: the server is connected but never answers the probes (its manager is not run).
    NetworkManager* unanswered = Manager();
    unanswered->SetFacilitatorAddress(facilitatorAddress);
    ASSERT_EQ(0, unanswered->Connect(serverGUID, 0, ""));
    EXPECT_TRUE(Pump({ { unanswered, "unanswered" } }, [&] { return Has("unanswered:OnFailedToConnect:73"); }, 9000));
    EXPECT_EQ(1, log.Count("Initiating NAT punchthrough attempt to target " + serverGUID.ToString() + " failed"));

    // 71: the server leaves the facilitator while the attempt runs.
    NetworkManager* left = Manager();
    left->SetFacilitatorAddress(facilitatorAddress);
    ASSERT_EQ(0, left->Connect(serverGUID, 0, ""));
    ASSERT_TRUE(Pump({ { left, "left" } }, [&] { return left->GetNatPunchthrough().GetAttemptCount() > 0; }));
    m_Server->Disconnect(200);
    EXPECT_TRUE(Pump({ { left, "left" } }, [&] { return Has("left:OnFailedToConnect:71"); }));
    EXPECT_EQ(1, log.Count("Connection to target " + serverGUID.ToString() + " lost"));
    EXPECT_FALSE(Has("left:OnFailedToConnect:73"));
}

// A server behind the relay proxy gets its relay port (or none); clients reach it through the proxy,
// which checks its own password while the server checks the game's.
TEST_F(NetworkServicesTest, RelayProxyCarriesClientsToItsServer)
{
    NetServiceProcess proxy("proxy", { "--bind", "127.0.0.1", "--password", "relay", "--relay-ports", "20001-20002" });
    ASSERT_TRUE(proxy.WaitReady()) << proxy.Output();
    const SystemAddress proxyAddress = Loopback(proxy.Port());
    m_Server->SetUseProxy(true);
    m_Server->SetProxyAddress(proxyAddress);
    m_Server->SetProxyPassword("relay");
    m_Server->SetIncomingPassword("game");
    const uint16_t port = StartServer(m_Server, 4);
    ASSERT_TRUE(Pump({ { m_Server, "server" } }, [&] { return Has("server:OnServerInitialized:-2"); })) << proxy.Output();
    EXPECT_EQ(20001, m_Server->GetRelayPort());

    auto client = [&](const char* proxyPassword, const char* gamePassword, const char* side) {
        NetworkManager* manager = Manager();
        manager->SetUseProxy(true);
        manager->SetProxyAddress(proxyAddress);
        manager->SetProxyPassword(proxyPassword);
        EXPECT_EQ(0, manager->Connect("127.0.0.1", port, 0, gamePassword));
        return manager;
    };
    LogCapture log;
    NetworkManager* relayed = client("relay", "game", "relayed");
    ASSERT_TRUE(Pump({ { m_Server, "server" }, { relayed, "relayed" } }, [&] { return relayed->IsClient() && Has("server:OnPlayerConnected:1"); }))
        << proxy.Output();
    ASSERT_EQ(1, m_Server->GetConnectionCount());
    EXPECT_TRUE(m_Server->GetPlayerAddresses()[0].relayed);
    // The proxy's line may reach its output after the server has the player.
    EXPECT_TRUE(proxy.WaitFor("relayed to server", 1, 5000)) << proxy.Output();
    EXPECT_EQ(1, proxy.Count("relayed to server")) << proxy.Output();

    NetworkManager* wrongProxyPassword = client("wrong", "game", "proxyPassword");
    EXPECT_TRUE(Pump({ { m_Server, "server" }, { wrongProxyPassword, "proxyPassword" } },
                     [&] { return Has("proxyPassword:OnFailedToConnect:23"); }));
    EXPECT_EQ(1, log.Count("The proxy server is using a password and has refused our connection"));

    NetworkManager* wrongGamePassword = client("relay", "guess", "gamePassword");
    EXPECT_TRUE(Pump({ { m_Server, "server" }, { wrongGamePassword, "gamePassword" } },
                     [&] { return Has("gamePassword:OnFailedToConnect:23"); }));
    EXPECT_EQ(1, log.Count("Refused proxied client"));
    EXPECT_EQ(1, log.Count("The remote system is using a password and has refused our connection"));
    EXPECT_EQ(1, m_Server->GetConnectionCount());

    // Without relay ports the proxy registers the server with none.
    NetServiceProcess full("proxy", { "--bind", "127.0.0.1", "--relay-ports", "none" });
    ASSERT_TRUE(full.WaitReady()) << full.Output();
    NetworkManager* second = Manager();
    second->SetUseProxy(true);
    second->SetProxyAddress(Loopback(full.Port()));
    SetRecordingSide("second");
    ASSERT_EQ(0, second->InitializeServer(2, 0, false));
    EXPECT_TRUE(Pump({ { second, "second" } }, [&] { return Has("second:OnServerInitialized:-1"); })) << full.Output();
}

// NAT types as the tester reports them become the tester's result codes; an error holds for 60 s of the
// networking clock; a cached result is returned until a test is forced.
TEST_F(NetworkServicesTest, TesterNatTypesErrorHoldAndCachedResults)
{
    const struct
    {
        uint8_t natType;
        int status;
    } kCases[] = { { 0, 2 }, { 1, 7 }, { 2, 8 }, { 3, 5 }, { 4, 6 }, { 5, -2 }, { 255, -2 } };
    for (const auto& c : kCases)
    {
        FakeTester tester;
        tester.natType = c.natType;
        NetworkManager* game = Manager();
        game->SetConnTesterAddress(tester.Address());
        EXPECT_EQ(-1, game->TestConnection(true, true));
        EXPECT_TRUE(Pump({ { game, "game" } },
                         [&] {
                             tester.Update();
                             return game->GetLastTestResult() != -1;
                         }))
            << int(c.natType);
        EXPECT_EQ(c.status, game->GetLastTestResult()) << int(c.natType);
    }

    FakeTester tester;
    tester.natType = 9;
    NetworkManager* game = Manager();
    game->SetConnTesterAddress(tester.Address());
    SetNetworkWallClockSource(&ShiftedClock);
    EXPECT_EQ(-1, game->TestConnection(true, true));
    ASSERT_TRUE(Pump({ { game, "game" } }, [&] {
        tester.Update();
        return game->GetLastTestResult() != -1;
    }));
    EXPECT_EQ(-2, game->GetLastTestResult());
    EXPECT_EQ(-2, game->TestConnection(true, false));
    // Forced within the hold: still the error, and the tester is not asked.
    s_ClockOffset = 59.0;
    EXPECT_EQ(-2, game->TestConnection(true, true));
    EXPECT_EQ(1, tester.requests);
    s_ClockOffset = 61.0;
    tester.natType = 3;
    EXPECT_EQ(-1, game->TestConnection(true, true));
    ASSERT_TRUE(Pump({ { game, "game" } }, [&] {
        tester.Update();
        return game->GetLastTestResult() != -1;
    }));
    EXPECT_EQ(5, game->GetLastTestResult());
    EXPECT_EQ(2, tester.requests);
    // Cached until forced.
    EXPECT_EQ(5, game->TestConnection(true, false));
    EXPECT_EQ(2, tester.requests);
}

// The tester program over loopback: this host's own address is what the tester sees, so no NAT.
TEST_F(NetworkServicesTest, TesterProgramFindsNoNatOverLoopback)
{
    NetServiceProcess tester("tester", { "--bind", "127.0.0.1" });
    ASSERT_TRUE(tester.WaitReady()) << tester.Output();
    NetworkManager* game = Manager();
    game->SetConnTesterAddress(Loopback(tester.Port()));
    EXPECT_EQ(-1, game->TestConnection(true, true));
    EXPECT_TRUE(Pump({ { game, "game" } }, [&] { return game->GetLastTestResult() != -1; })) << tester.Output();
    EXPECT_EQ(2, game->GetLastTestResult()) << tester.Output();
}

namespace
{
bool RunCommand(const std::vector<std::string>& arguments)
{
    ChildProgram program;
    program.arguments = arguments;
    return RunChildProgram(program).Succeeded();
}

// A public address of this namespace's own (of a documentation range, on its loopback device): no server
// gives 4 at once, a server whose port the tester reaches gives 2, and one whose port is dropped 3.
int PublicAddressTests(NetworkServicesTest*)
{
    if (!RunCommand({ "ip", "link", "set", "lo", "up" }) || !RunCommand({ "ip", "addr", "add", "198.51.100.7/32", "dev", "lo" }))
        return 101;
    if (!CheckForPublicAddress())
        return 102;
    NetServiceProcess tester("tester", { "--bind", "198.51.100.7", "--public-test", "3", "100" });
    if (!tester.WaitReady())
        return 103;
    SystemAddress address;
    address.SetBinaryAddress("198.51.100.7");
    address.port = tester.Port();

    NetworkManager* client = MakeManager();
    client->SetConnTesterAddress(address);
    const int notServer = client->TestConnection(false, true);
    DestroyManager(client);
    if (notServer != 4)
        return 104;

    NetworkManager* server = MakeManager();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, server);
    int failure = 0;
    auto testUntilDone = [&] {
        if (server->TestConnection(false, true) != -1)
            return -9;
        return PumpUntil({ { server, "server" } }, [&] { return server->GetLastTestResult() != -1; }, 10000) ? server->GetLastTestResult() : -8;
    };
    if (server->InitializeServer(2, 0, false) != 0)
        failure = 105;
    server->SetConnTesterAddress(address);
    if (!failure && testUntilDone() != 2)
        failure = 106;
    if (!failure && !RunCommand({ "iptables", "-A", "INPUT", "-p", "udp", "--dport", std::to_string(server->GetPort()), "-j", "DROP" }))
        failure = 107;
    if (!failure && testUntilDone() != 3)
        failure = 108;
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyManager(server);
    if (failure)
        std::fprintf(stderr, "%s\n", tester.Output().c_str());
    return failure;
}
} // namespace

TEST_F(NetworkServicesTest, TesterOnAPublicAddress)
{
    if (FindChildProgram("iptables").empty())
        GTEST_SKIP() << "iptables is not installed here";
    const int result = RunInOwnNetworkNamespace([this] { return PublicAddressTests(this); });
    if (result == -1)
        GTEST_SKIP() << "no network namespace may be made here";
    EXPECT_EQ(0, result) << "101 namespace set-up, 102 not public, 103 tester, 104 no server, 105 server, 106 reachable, 107 "
                            "iptables, 108 blocked";
}

// Every service in its hostile mode, answering with random and lying messages: the games log errors and
// carry on.
TEST_F(NetworkServicesTest, HostileServicesAreSurvived)
{
    for (const char* seed : { "1", "2", "3" })
    {
        const std::vector<std::string> hostile = { "--bind", "127.0.0.1", "--hostile", seed };
        NetServiceProcess master("master", hostile), facilitator("facilitator", hostile), tester("tester", hostile), proxy("proxy", hostile);
        ASSERT_TRUE(master.WaitReady() && facilitator.WaitReady() && tester.WaitReady() && proxy.WaitReady()) << seed;

        LogCapture log;
        NetworkManager* server = Manager();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, server);
        server->SetFacilitatorAddress(Loopback(facilitator.Port()));
        m_MasterServer->GetServerAddress() = Loopback(master.Port());
        ASSERT_EQ(0, server->InitializeServer(4, 0, true));
        m_MasterServer->RegisterHost("NerinTest", "Hostile", "seed");

        NetworkManager* proxied = Manager();
        proxied->SetUseProxy(true);
        proxied->SetProxyAddress(Loopback(proxy.Port()));
        proxied->InitializeServer(2, 0, false);

        NetworkManager* client = Manager();
        client->SetFacilitatorAddress(Loopback(facilitator.Port()));
        PeerGUID guid;
        guid.FromString(server->GetGUID().c_str());
        client->Connect(guid, 0, "");
        client->SetConnTesterAddress(Loopback(tester.Port()));
        MasterServerInterface* query = QueryClient(master.Port());

        const uint64_t end = PeerGetTime() + 2500;
        Pump({ { server, "server" }, { proxied, "proxied" }, { client, "client" } }, [&] {
            if (PeerGetTime() % 300 < 5)
            {
                query->QueryHostList("NerinTest");
                client->TestConnection(true, true);
                m_MasterServer->SendHostUpdate();
            }
            return PeerGetTime() > end;
        });
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Server);
        const std::vector<LogType> types = log.Types();
        EXPECT_GT(std::count(types.begin(), types.end(), LogType_Error), 0) << seed;
    }
}

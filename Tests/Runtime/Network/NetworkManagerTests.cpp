// The network manager without a connection: its stored layout against hand-made bytes, settings and
// log levels, and ProcessPacket's reactions to packets the python bit writer builds, handed in as
// received from 127.0.0.1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    { &kNetworkingModule }, EngineTestEnvironment::kWithMessageHandlers, &RegisterNetworkMessageRecorders));

const uint16_t kSenderPort = 9999;

class NetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateListener();
        m_Manager = MakeManager();
    }
    void TearDown() override
    {
        DestroyManager(m_Manager);
        DestroyListener();
    }

    // Hands the bytes to the manager as a packet from 127.0.0.1:9999 (or the given port).
    void Receive(const std::vector<uint8_t>& bytes, uint16_t port = kSenderPort, uint64_t guid = 4321)
    {
        std::vector<uint8_t> copy = bytes;
        Packet packet;
        packet.systemAddress = Loopback(port);
        packet.guid.g = guid;
        packet.data = copy.data();
        packet.length = uint32_t(copy.size());
        packet.bitSize = packet.length * 8;
        SetRecordingSide("m");
        m_Manager->DispatchPacket(packet);
        SetRecordingSide("");
    }

    // A server on an ephemeral port that takes relayed traffic from 127.0.0.1:9999.
    void StartProxiedServer()
    {
        m_Manager->SetUseProxy(true);
        m_Manager->SetProxyAddress(SystemAddress(0, 10746));
        LogCapture quiet;
        ASSERT_EQ(0, m_Manager->InitializeServer(4, 0, false));
        m_Manager->SetProxyAddress(Loopback(kSenderPort));
        NetworkEvents().clear();
    }

    NetworkManager* m_Manager = nullptr;
};
}

TEST_F(NetworkManagerTest, StoredLayoutMatchesHandMadeBytes)
{
    // Defaults: debug level 0, send rate 15, an empty map.
    const std::vector<uint8_t> defaults = ByteTable().At(0, 0, 4).F32(4, 15.0f).At(8, 0, 4).out;
    EXPECT_EQ(defaults, WriteObjectBytes(*m_Manager));

    // Debug level 2, send rate 30 and one GUID (words 1 to 4) mapped to no prefab.
    const std::vector<uint8_t> stored = ByteTable()
                                            .At(0, 2, 4)
                                            .F32(4, 30.0f)
                                            .At(8, 1, 4)
                                            .At(12, 1, 4).At(16, 2, 4).At(20, 3, 4).At(24, 4, 4)
                                            .At(28, 0, 4).At(32, 0, 4)
                                            .out;
    ASSERT_TRUE(ReadAllObjectBytes(*m_Manager, stored, false));
    EXPECT_EQ(2, m_Manager->GetDebugLevel());
    EXPECT_EQ(30.0f, m_Manager->GetSendRate());
    ASSERT_EQ(1u, m_Manager->GetAssetToPrefab().size());
    EXPECT_EQ(NerinGUID(1, 2, 3, 4), m_Manager->GetAssetToPrefab().begin()->first);
    EXPECT_EQ(stored, WriteObjectBytes(*m_Manager));

    // The same bytes in the other byte order.
    ByteTable swapped;
    swapped.big = true;
    swapped.At(0, 2, 4).F32(4, 30.0f).At(8, 1, 4).At(12, 1, 4).At(16, 2, 4).At(20, 3, 4).At(24, 4, 4).At(28, 0, 4).At(32, 0, 4);
    NetworkManager* other = MakeManager();
    ASSERT_TRUE(ReadAllObjectBytes(*other, swapped.out, true));
    EXPECT_EQ(2, other->GetDebugLevel());
    EXPECT_EQ(NerinGUID(1, 2, 3, 4), other->GetAssetToPrefab().begin()->first);

    // The reverse map follows the stored one after loading.
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(1u, other->GetPrefabToAsset().size());
    EXPECT_EQ(NerinGUID(1, 2, 3, 4), other->GetPrefabToAsset().at(0));
    DestroyManager(other);
}

TEST_F(NetworkManagerTest, StoredFormsOfTheViewAndTheMasterServerInterface)
{
    // Component (game object reference), Behaviour (enabled byte, aligned), synchronisation, observed
    // reference, view ID (ID and type; no level prefix).
    NetworkView* view = CreateObjectFromCode<NetworkView>();
    const std::vector<uint8_t> defaults = ByteTable().At(8, 1, 1).At(12, 1, 4).Size(32).out;
    EXPECT_EQ(defaults, WriteObjectBytes(*view));
    const std::vector<uint8_t> stored = ByteTable().At(8, 0, 1).At(12, 2, 4).At(24, 321, 4).At(28, 1, 4).out;
    ASSERT_TRUE(ReadAllObjectBytes(*view, stored, false));
    EXPECT_EQ(2, view->GetStateSynchronization());
    EXPECT_FALSE(view->GetEnabled());
    EXPECT_TRUE(view->GetViewID().IsSceneID());
    EXPECT_EQ(321u, view->GetViewID().GetIDValue());
    EXPECT_EQ(stored, WriteObjectBytes(*view));
    DestroySingleObject(view);

    MasterServerInterface* master = CreateObjectFromCode<MasterServerInterface>();
    EXPECT_TRUE(WriteObjectBytes(*master).empty());
    EXPECT_EQ(155, master->GetClassID());
    DestroySingleObject(master);
}

TEST_F(NetworkManagerTest, ConstructionDefaults)
{
    EXPECT_EQ(0, m_Manager->GetPeerType());
    EXPECT_EQ(-1, m_Manager->GetPlayerID());
    EXPECT_EQ(100, m_Manager->GetMinimumAllocatableViewIDs());
    EXPECT_TRUE(m_Manager->GetMessageQueueRunning());
    EXPECT_EQ(SystemAddress(0, 50005), m_Manager->GetFacilitatorAddress());
    EXPECT_EQ(SystemAddress(0, 10737), m_Manager->GetConnTesterAddress());
    EXPECT_EQ(SystemAddress(0, 10746), m_Manager->GetProxyAddress());
    EXPECT_EQ(0, m_Manager->GetMaxConnections());
    EXPECT_EQ(0, m_Manager->GetPort());
    EXPECT_EQ("", m_Manager->GetIPAddress());
    EXPECT_EQ(2, GetInternetReachability());
    // No player -2 without a proxied server.
    EXPECT_EQ("", m_Manager->GetIPAddress(-2));
    EXPECT_EQ(0, m_Manager->GetPort(-2));
    EXPECT_EQ("0", m_Manager->GetGUID(-2));
}

TEST_F(NetworkManagerTest, GroupsAreTakenModulo32)
{
    m_Manager->SetSendingGroupEnabled(33, true);
    EXPECT_TRUE(m_Manager->MaySend(1));
    EXPECT_FALSE(m_Manager->MaySend(2));
    m_Manager->SetSendingGroupEnabled(31, true);
    EXPECT_EQ(0x80000002u, m_Manager->GetSendingGroups());
    m_Manager->SetSendingGroupEnabled(65, false);
    EXPECT_FALSE(m_Manager->MaySend(1));
    EXPECT_TRUE(m_Manager->MaySend(-1)) << "-1 is group 31 as an unsigned bit number";

    LogCapture log;
    m_Manager->SetSendingGroupEnabled(5, 2, true);
    m_Manager->SetReceivingGroupEnabled(5, 2, true);
    EXPECT_TRUE(log.Contains("SetSendingEnabled failed because the player is not connected."));
    EXPECT_TRUE(log.Contains("SetReceivingEnabled failed because the player is not connected."));
    EXPECT_FALSE(m_Manager->MayReceiveFromPlayer(Loopback(1), 0));
    EXPECT_FALSE(m_Manager->MaySendToPlayer(Loopback(1), 0));
}

TEST_F(NetworkManagerTest, PasswordsAndMinimumViewIDs)
{
    EXPECT_FALSE(m_Manager->IsPasswordProtected());
    m_Manager->SetIncomingPassword("secret");
    EXPECT_TRUE(m_Manager->IsPasswordProtected());
    EXPECT_EQ("secret", m_Manager->GetIncomingPassword());
    m_Manager->SetIncomingPassword("");
    EXPECT_FALSE(m_Manager->IsPasswordProtected());
    EXPECT_EQ("", m_Manager->GetIncomingPassword());

    for (int wanted : { 0, -7 })
    {
        m_Manager->SetMinimumAllocatableViewIDs(wanted);
        EXPECT_EQ(1, m_Manager->GetMinimumAllocatableViewIDs()) << wanted;
        EXPECT_EQ(1, m_Manager->GetViewIDAllocator().GetMinimumAvailable()) << wanted;
    }
    m_Manager->SetMinimumAllocatableViewIDs(250);
    EXPECT_EQ(250, m_Manager->GetViewIDAllocator().GetMinimumAvailable());
}

TEST_F(NetworkManagerTest, LevelPrefixesBeyondTheSceneFormAreRefused)
{
    LogCapture log;
    m_Manager->SetLevelPrefix(32767);
    EXPECT_EQ(32767u, m_Manager->GetLevelPrefix());
    m_Manager->SetLevelPrefix(32768);
    m_Manager->SetLevelPrefix(-1);
    EXPECT_EQ(32767u, m_Manager->GetLevelPrefix());
    EXPECT_EQ(2, log.Count("Level prefix"));
}

TEST_F(NetworkManagerTest, LogLevels)
{
    struct Case { int level; bool error, warning, info, trace; };
    const Case cases[] = { { 0, true, true, false, false }, { 1, true, true, true, false }, { 2, true, true, true, true } };
    for (const Case& c : cases)
    {
        m_Manager->SetDebugLevel(c.level);
        LogCapture log;
        m_Manager->NetworkError(nullptr, "E%d", 1);
        m_Manager->NetworkWarning(nullptr, "W%d", 2);
        m_Manager->NetworkInfo(nullptr, "I%d", 3);
        m_Manager->NetworkLog(nullptr, "L%d", 4);
        EXPECT_EQ(c.error, log.Contains("E1")) << c.level;
        EXPECT_EQ(c.warning, log.Contains("W2")) << c.level;
        EXPECT_EQ(c.info, log.Contains("I3")) << c.level;
        EXPECT_EQ(c.trace, log.Contains("L4")) << c.level;
        const std::vector<LogType> types = log.Types();
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(LogType_Error, types[0]);
    }
}

TEST_F(NetworkManagerTest, LibraryMessagesGiveTheirTextsAndFailures)
{
    struct Case { const char* bits; const char* text; const char* event; };
    const Case cases[] = {
        { "u8 1", nullptr, nullptr },
        { "u8 15", "The connection request to 127.0.0.1|9999 failed. Are you sure the server can be connected to?", "m:OnFailedToConnect:15" },
        { "u8 16", "Failed to connect to 127.0.0.1|9999 because this system is already connected.", "m:OnFailedToConnect:16" },
        { "u8 17", "New incoming connection but not a server.", nullptr },
        { "u8 18", "The system we attempted to connect to is not accepting new connections.", "m:OnFailedToConnect:18" },
        { "u8 21", "We preset an RSA public key which does not match what the system we connected to is using.", "m:OnFailedToConnect:21" },
        { "u8 22", "We are banned from the system we attempted to connect to.", "m:OnFailedToConnect:22" },
        { "u8 23", "The remote system is using a password and has refused our connection because we did not set the correct password.", "m:OnFailedToConnect:23" },
        { "u8 26", "A packet has been tampered with in transit.", nullptr },
        { "u8 28\nu64 77", "Received pong from 127.0.0.1|9999", nullptr },
        { "u8 69\nu64 12345", "NAT target 12345 not connected to NAT facilitator 127.0.0.1|9999\n", "m:OnFailedToConnect:69" },
        { "u8 71\nu64 12345", "Connection to target 12345 lost\n", "m:OnFailedToConnect:71" },
        // Without its bit a punch-through failure counts as an incoming attempt.
        { "u8 73", "Receiving NAT punchthrough attempt from target 4321 failed\n", nullptr },
        { "u8 73\nflag 0", "Receiving NAT punchthrough attempt from target 4321 failed\n", nullptr },
        { "u8 73\nflag 1", "Initiating NAT punchthrough attempt to target 4321 failed\n", "m:OnFailedToConnect:73" },
        { "u8 74\nu8 0", nullptr, nullptr },
        // A timestamped packet under 10 bytes goes by its first byte.
        { "u8 27\nu64 5", "Unhandled message 27 from 127.0.0.1|9999", nullptr },
        { "u8 27\nu64 5\nu8 200", "Unhandled message 200 from 127.0.0.1|9999", nullptr },
        { "u8 200\nu32 1", "Unhandled message 200 from 127.0.0.1|9999", nullptr },
        { "u8 11", "", nullptr },
        { "u8 127\nbits 1 2\nbits 5 8\nbits 0 6", "Received state update for view id' AllocatedID: 5' but the NetworkView doesn't exist", nullptr },
        { "u8 27\nu64 9\nu8 128\nbits 0 2\nbits 3 4\nbits 7 8\nbits 0 2", "Received state update for view id' SceneID: 7 Level Prefix: 3' but the NetworkView doesn't exist", nullptr },
        { "u8 130\nu32 4294967295\nbits 0 16\nu32 4294967295", "Remove RPCs request from 127.0.0.1|9999 ignored because this peer is not a server.", nullptr },
        { "u8 131\nu32 1", "Connection request from 127.0.0.1|9999 ignored because this peer is not a server.", nullptr },
        { "u8 135\naddr 127.0.0.1 5\nu8 131", "Relayed message from 127.0.0.1|9999 refused", nullptr },
        { "u8 136\nu32 1\nu16 4000", "Proxy server answer from 127.0.0.1|9999 refused", nullptr },
    };
    for (const Case& c : cases)
    {
        NetworkEvents().clear();
        LogCapture log;
        Receive(BuildBits(c.bits));
        if (c.text)
            EXPECT_TRUE(log.Contains(c.text)) << c.bits << "\n" << ::testing::PrintToString(log.Messages());
        else
            EXPECT_TRUE(log.Messages().empty()) << c.bits << "\n" << ::testing::PrintToString(log.Messages());
        if (c.event)
            EXPECT_EQ(std::vector<std::string>{ c.event }, NetworkEvents()) << c.bits;
        else
            EXPECT_TRUE(NetworkEvents().empty()) << c.bits << "\n" << ::testing::PrintToString(NetworkEvents());
        EXPECT_EQ(0, m_Manager->GetPeerType()) << c.bits;
        EXPECT_EQ(0, m_Manager->GetConnectionCount()) << c.bits;
    }
}

TEST_F(NetworkManagerTest, AnInvalidPasswordFromTheProxyNamesTheProxy)
{
    m_Manager->SetProxyAddress(Loopback(kSenderPort));
    LogCapture log;
    Receive(BuildBits("u8 23"));
    EXPECT_TRUE(log.Contains("The proxy server is using a password and has refused our connection because we did not set it correctly."));
    EXPECT_EQ(std::vector<std::string>{ "m:OnFailedToConnect:23" }, NetworkEvents());
}

TEST_F(NetworkManagerTest, ClientInitFromPythonBytes)
{
    m_Manager->SetDebugLevel(1);
    LogCapture log;
    // Version 1, server 0, this client 7, batches of 50, two batches: 4 and 9.
    Receive(BuildBits("u8 129\nu32 1\nu32 0\nu32 7\nu32 50\nu32 2\nu32 4\nu32 9"));
    EXPECT_EQ(2, m_Manager->GetPeerType());
    EXPECT_EQ(7, m_Manager->GetPlayerID());
    EXPECT_TRUE(log.Contains("Set player ID to 7\n"));
    EXPECT_EQ(std::vector<std::string>{ "m:OnConnectedToServer" }, NetworkEvents());
    EXPECT_EQ((std::vector<uint32_t>{ 4, 9 }), m_Manager->GetViewIDAllocator().GetReceivedBatches());
    EXPECT_EQ(~0u, m_Manager->GetSendingGroups());
    ASSERT_EQ(1, m_Manager->GetConnectionCount());
    const PlayerTable server = m_Manager->GetPlayerAddresses()[0];
    EXPECT_EQ(0, server.playerIndex);
    EXPECT_EQ(0, server.initIndex);
    EXPECT_EQ(Loopback(kSenderPort), server.playerAddress);
    EXPECT_EQ("", server.guid);
    EXPECT_EQ(Loopback(kSenderPort), m_Manager->GetSystemAddressFromIndex(0));
    EXPECT_EQ(0, m_Manager->GetIndexFromSystemAddress(Loopback(kSenderPort)));
    EXPECT_EQ(-1, m_Manager->GetIndexFromSystemAddress(Loopback(1)));
    EXPECT_EQ("127.0.0.1", m_Manager->GetIPAddress(0));
    EXPECT_EQ(kSenderPort, m_Manager->GetPort(0));

    // The client owns its batches; every other allocated ID is the server's.
    NetworkViewID mine, theirs;
    mine.SetAllocatedID(4 * 50 + 3);
    theirs.SetAllocatedID(5 * 50);
    EXPECT_TRUE(m_Manager->WasViewIdAllocatedByMe(mine));
    EXPECT_EQ(0, m_Manager->GetNetworkViewIDOwner(theirs));
    // 100 IDs in hand: the first allocation asks for nothing.
    EXPECT_EQ(200u, m_Manager->AllocateViewID().GetIDValue());
}

TEST_F(NetworkManagerTest, AClientInitWhoseCountLiesTakesTheBatchesThatAreThere)
{
    LogCapture log;
    Receive(BuildBits("u8 129\nu32 1\nu32 0\nu32 3\nu32 50\nu32 2000000000\nu32 1\nu32 2"));
    EXPECT_EQ(2, m_Manager->GetPeerType());
    EXPECT_EQ((std::vector<uint32_t>{ 1, 2 }), m_Manager->GetViewIDAllocator().GetReceivedBatches());

    // A short one keeps zeros: no batches, batch size 0, and allocation finds nothing.
    NetworkManager* other = MakeManager();
    std::vector<uint8_t> bytes = BuildBits("u8 129\nu32 1\nu16 0");
    Packet packet;
    packet.systemAddress = Loopback(kSenderPort);
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    other->DispatchPacket(packet);
    EXPECT_EQ(2, other->GetPeerType());
    EXPECT_EQ(0, other->GetPlayerID());
    EXPECT_EQ(NetworkViewID(), other->AllocateViewID());
    EXPECT_TRUE(log.Contains("Failed to allocate view id because no NetworkView's were available to allocate from."));
    DestroyManager(other);
}

TEST_F(NetworkManagerTest, ServerRefusesClientInitAndKeepsItsState)
{
    {
        LogCapture quiet;
        ASSERT_EQ(0, m_Manager->InitializeServer(4, 0, false));
    }
    EXPECT_EQ(std::vector<std::string>{ ":OnServerInitialized:0" }, NetworkEvents());
    LogCapture log;
    Receive(BuildBits("u8 129\nu32 1\nu32 0\nu32 7\nu32 50\nu32 1\nu32 4"));
    EXPECT_TRUE(log.Contains("Client initialization from 127.0.0.1|9999 ignored because this peer is a server."));
    EXPECT_EQ(1, m_Manager->GetPeerType());
    EXPECT_EQ(0, m_Manager->GetPlayerID());
    EXPECT_TRUE(m_Manager->GetViewIDAllocator().GetReceivedBatches().empty());
}

TEST_F(NetworkManagerTest, ServerViewIDsStartAtOneAndTheFirstAllocationFeedsTwoBatches)
{
    {
        LogCapture quiet;
        ASSERT_EQ(0, m_Manager->InitializeServer(4, 0, false));
    }
    EXPECT_EQ(49, m_Manager->GetViewIDAllocator().GetAvailableCount());
    EXPECT_EQ(1u, m_Manager->AllocateViewID().GetIDValue());
    EXPECT_EQ((std::vector<int>{ 0, 0, 0 }), m_Manager->GetViewIDAllocator().GetBatchOwners());
    EXPECT_EQ(148, m_Manager->GetViewIDAllocator().GetAvailableCount());
}

TEST_F(NetworkManagerTest, RelayedMessagesFromTheProxy)
{
    StartProxiedServer();
    m_Manager->SetDebugLevel(2);
    {
        LogCapture log;
        Receive(BuildBits("u8 135\naddr 127.0.0.1 5\nu8 129\nu32 1"));
        EXPECT_TRUE(log.Contains("Unhandled relayed message 129 from 127.0.0.1|9999"));
    }
    {
        // A proxied client's request: it joins as player 1, relayed, under its real address.
        LogCapture log;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 131\nu32 3\nu32 1"));
        EXPECT_TRUE(log.Contains("Proxy version 3"));
        EXPECT_TRUE(log.Contains("Registering new proxied client 10.1.2.3|4567"));
        EXPECT_TRUE(log.Contains("Allocated 2 batches of size 50 for player 1"));
        ASSERT_EQ(1, m_Manager->GetConnectionCount());
        const PlayerTable player = m_Manager->GetPlayerAddresses()[0];
        EXPECT_TRUE(player.relayed);
        EXPECT_EQ(1, player.playerIndex);
        EXPECT_EQ("4321", player.guid);
        EXPECT_EQ("10.1.2.3", m_Manager->GetIPAddress(1));
        EXPECT_EQ(std::vector<std::string>{ "m:OnPlayerConnected:1" }, NetworkEvents());
    }
    {
        // The same client again is refused.
        LogCapture log;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 131\nu32 3\nu32 1"));
        EXPECT_TRUE(log.Contains("ignored because it is connected already as player 1"));
        EXPECT_EQ(1, m_Manager->GetConnectionCount());
        EXPECT_EQ(1, CountNetworkEvents("m:OnPlayerConnected:1"));
    }
    {
        // The same messages from anyone but the proxy change nothing.
        LogCapture log;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 19"), kSenderPort + 1);
        Receive(BuildBits("u8 135\naddr 10.9.9.9 1\nu8 131\nu32 3\nu32 1"), kSenderPort + 1);
        EXPECT_EQ(2, log.Count("refused because it does not come from the proxy server this server uses."));
        EXPECT_EQ(1, m_Manager->GetConnectionCount());
        EXPECT_EQ(Loopback(kSenderPort), m_Manager->GetProxyAddress());
    }
    {
        // The proxy reports that the client left.
        m_Manager->SetDebugLevel(1);
        LogCapture log;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 19"));
        EXPECT_TRUE(log.Contains("A proxied client has disconnected from this server. Player ID 1, IP 10.1.2.3|4567"));
        EXPECT_EQ(0, m_Manager->GetConnectionCount());
        EXPECT_EQ(1, CountNetworkEvents("m:OnPlayerDisconnected:1"));
    }
    {
        LogCapture log;
        Receive(BuildBits("u8 135\nu32 5"));
        EXPECT_TRUE(log.Contains("is too short"));
    }
}

TEST_F(NetworkManagerTest, ProxyInitAnswers)
{
    StartProxiedServer();
    Receive(BuildBits("u8 136\nu32 2\nu16 0"));
    EXPECT_EQ(std::vector<std::string>{ "m:OnServerInitialized:-1" }, NetworkEvents());
    EXPECT_EQ(0, m_Manager->GetRelayPort());

    NetworkEvents().clear();
    Receive(BuildBits("u8 136\nu32 2\nu16 4000"));
    EXPECT_EQ(std::vector<std::string>{ "m:OnServerInitialized:-2" }, NetworkEvents());
    EXPECT_EQ(4000, m_Manager->GetRelayPort());
    EXPECT_EQ(4000, m_Manager->GetPort(-2));
    EXPECT_EQ("127.0.0.1", m_Manager->GetIPAddress(-2));

    // A port 0 answer leaves the relay port as it was.
    NetworkEvents().clear();
    Receive(BuildBits("u8 136\nu32 2\nu16 0"));
    EXPECT_EQ(4000, m_Manager->GetRelayPort());
    EXPECT_EQ(std::vector<std::string>{ "m:OnServerInitialized:-1" }, NetworkEvents());
}

TEST_F(NetworkManagerTest, RemoveRPCsFromTheBuffer)
{
    {
        LogCapture quiet;
        ASSERT_EQ(0, m_Manager->InitializeServer(4, 0, false));
    }
    NetworkViewID a, b;
    a.SetAllocatedID(5);
    b.SetAllocatedID(6);
    BitStream payload;
    payload.Write(int32_t(42));
    m_Manager->AddRPC("One", 0, a, 1, payload);
    m_Manager->AddRPC("Two", 2, b, 1, payload);
    m_Manager->AddRPC("Three", 2, a, 3, payload);
    m_Manager->AddRPC("Four", 0, b, 33, payload);
    m_Manager->AddRPC("Five", 1, a, 1, payload);
    ASSERT_EQ(5u, m_Manager->GetRPCBuffer().size());
    EXPECT_EQ(4u, m_Manager->GetRPCBuffer()[0].payload.size());

    // Player 2, any view, group 1: only "Two" (group 33 is group 1 too, but player 0's).
    m_Manager->RemoveRPCs(2, NetworkViewID(), 1u << 1);
    ASSERT_EQ(4u, m_Manager->GetRPCBuffer().size());
    EXPECT_EQ("One", m_Manager->GetRPCBuffer()[0].name);
    EXPECT_EQ("Three", m_Manager->GetRPCBuffer()[1].name);

    // From the wire: any player, view 5, every group. A sender that is no player removes nothing; player
    // 1 removes its own call on view 5 alone, the server's and player 2's stay.
    const std::vector<uint8_t> anyPlayerView5 = BuildBits("u8 130\nu32 4294967295\nbits 1 2\nbits 5 8\nbits 0 6\nu32 4294967295");
    m_Manager->SetDebugLevel(1);
    LogCapture log;
    Receive(anyPlayerView5);
    EXPECT_TRUE(log.Contains("Remove RPCs request from 127.0.0.1|" + std::to_string(kSenderPort) + " refused because it is not a connected player."));
    ASSERT_EQ(4u, m_Manager->GetRPCBuffer().size());
    {
        LogCapture quiet;
        Receive(BuildBits("u8 131\nu32 1"));
    }
    ASSERT_EQ(1, m_Manager->GetIndexFromSystemAddress(Loopback(kSenderPort)));
    Receive(anyPlayerView5);
    EXPECT_TRUE(log.Contains("RPC Five with AllocatedID: 5, player ID 1 and group 1, removed from RPC buffer."));
    EXPECT_TRUE(log.Contains("1 RPC function were removed with RemoveRPC"));
    ASSERT_EQ(3u, m_Manager->GetRPCBuffer().size());
    EXPECT_EQ("One", m_Manager->GetRPCBuffer()[0].name);
    EXPECT_EQ("Three", m_Manager->GetRPCBuffer()[1].name);
    EXPECT_EQ("Four", m_Manager->GetRPCBuffer()[2].name);
    // Player 1 naming the server's calls: refused.
    Receive(BuildBits("u8 130\nu32 0\nbits 1 2\nbits 5 8\nbits 0 6\nu32 4294967295"));
    EXPECT_TRUE(log.Contains("Remove RPCs request from player 1 for the calls of player 0 refused: a client may remove only its own calls."));
    EXPECT_EQ(3u, m_Manager->GetRPCBuffer().size());

    m_Manager->RemoveRPCs(-1, NetworkViewID(), ~0u);
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
}

TEST_F(NetworkManagerTest, AUDPSocketOnTheListenPortGivesMinusTwo)
{
    PeerInterface holder;
    SocketDescriptor socket;
    ASSERT_TRUE(holder.Startup(1, 1, &socket, 1));
    const uint16_t port = holder.GetInternalID().port;
    LogCapture log;
    EXPECT_EQ(-2, m_Manager->InitializeServer(4, port, false));
    EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(0, m_Manager->GetPeerType());
    EXPECT_EQ(-2, m_Manager->Connect("127.0.0.1", 1, port, ""));
    EXPECT_TRUE(log.Contains("Failed to initialize network connection before connecting."));
    EXPECT_TRUE(NetworkEvents().empty());
}

TEST_F(NetworkManagerTest, HostListsAndRefusedConnects)
{
    LogCapture log;
    EXPECT_EQ(-4, m_Manager->Connect(std::vector<std::string>{}, 1, 0, ""));
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect\n"));
    // Not started: the three-argument connect is refused.
    EXPECT_EQ(-3, m_Manager->Connect("127.0.0.1", 1, ""));
    EXPECT_TRUE(log.Contains("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections."));
    // One host behaves as the four-argument connect.
    EXPECT_EQ(0, m_Manager->Connect(std::vector<std::string>{ "127.0.0.1" }, 1, 0, ""));
    EXPECT_EQ(0, m_Manager->GetPeerType());
    m_Manager->Disconnect(0);
}

TEST_F(NetworkManagerTest, StateMessagesReachTheirViewFromConnectedPlayersOnly)
{
    StartProxiedServer();
    {
        LogCapture quiet;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 131\nu32 3\nu32 1"));
    }
    ASSERT_EQ(1, m_Manager->GetConnectionCount());

    // The sender's view packs before the manager is installed, so only the receiver is registered. Its
    // ID is of batch 1, which the server handed to player 1.
    auto makeView = [](const char* name) {
        Nerin::GameObject* object = CreateGameObject(name, "Transform", "NetworkView", nullptr);
        NetworkView* view = object->QueryComponent<NetworkView>();
        view->SetObserved(PPtr<Nerin::Component>(object->QueryTransform()));
        NetworkViewID id;
        id.SetAllocatedID(60);
        view->SetViewID(id);
        return object;
    };
    Nerin::GameObject* sender = makeView("Sender");
    sender->QueryTransform()->SetLocalPosition(Vector3f(3, 2, 1));
    BitStream initial;
    std::vector<uint8_t> state;
    int refSize = 0;
    sender->QueryComponent<NetworkView>()->Pack(initial, &state, nullptr, refSize, 128);
    const std::vector<uint8_t> message(initial.GetData(), initial.GetData() + initial.GetNumberOfBytesUsed());

    SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Manager);
    Nerin::GameObject* receiver = makeView("Receiver");
    NetworkView* view = receiver->QueryComponent<NetworkView>();
    EXPECT_EQ(view, m_Manager->ViewIDToNetworkView(view->GetViewID()));

    auto relayed = [&](const char* source) {
        std::vector<uint8_t> bytes = BuildBits(std::string("u8 135\naddr ") + source);
        bytes.insert(bytes.end(), message.begin(), message.end());
        return bytes;
    };
    {
        // Not a player of this server: ignored.
        LogCapture log;
        Receive(relayed("10.9.9.9 1"));
        EXPECT_EQ(Vector3f(0, 0, 0), receiver->QueryTransform()->GetLocalPosition());
        EXPECT_FALSE(view->HasReceivedInitialState());
    }
    {
        // The player's group 0 is disabled here: ignored with an info line.
        m_Manager->SetDebugLevel(1);
        m_Manager->SetReceivingGroupEnabled(1, 0, false);
        LogCapture log;
        Receive(relayed("10.1.2.3 4567"));
        EXPECT_TRUE(log.Contains("Received state update for view 'AllocatedID: 60' and ignored it because the channel 0 is disabled."));
        EXPECT_FALSE(view->HasReceivedInitialState());
        m_Manager->SetReceivingGroupEnabled(1, 0, true);
        m_Manager->SetDebugLevel(0);
    }
    {
        // Scope by player index: player 1 is connected, player 7 is not.
        LogCapture log;
        EXPECT_TRUE(view->SetPlayerScope(1, false));
        const int initIndex = m_Manager->GetPlayerAddresses()[0].initIndex;
        EXPECT_FALSE(view->CheckScope(initIndex));
        EXPECT_TRUE(view->SetPlayerScope(1, true));
        EXPECT_TRUE(view->CheckScope(initIndex));
        EXPECT_FALSE(view->SetPlayerScope(7, true));
        EXPECT_TRUE(log.Contains("Player index 7 not found when setting scope in network view AllocatedID: 60"));
    }
    Receive(relayed("10.1.2.3 4567"));
    EXPECT_TRUE(view->HasReceivedInitialState());
    EXPECT_EQ(Vector3f(3, 2, 1), receiver->QueryTransform()->GetLocalPosition());
    EXPECT_EQ(state, view->GetReceivedStateBuffer());
    {
        // A view ID no view has.
        LogCapture log;
        NetworkViewID other;
        other.SetAllocatedID(61);
        sender->QueryComponent<NetworkView>()->SetViewID(other);
        sender->QueryComponent<NetworkView>()->Pack(initial, &state, nullptr, refSize, 128);
        std::vector<uint8_t> bytes = BuildBits("u8 135\naddr 10.1.2.3 4567");
        bytes.insert(bytes.end(), initial.GetData(), initial.GetData() + initial.GetNumberOfBytesUsed());
        Receive(bytes);
        EXPECT_TRUE(log.Contains("Received state update for view id' AllocatedID: 61' but the NetworkView doesn't exist"));
    }

    {
        // The player leaves and another takes its init index: it is owed the initial state, in scope.
        const int initIndex = m_Manager->GetPlayerAddresses()[0].initIndex;
        view->SetInitState(initIndex, true);
        view->SetScope(unsigned(initIndex), false);
        LogCapture quiet;
        Receive(BuildBits("u8 135\naddr 10.1.2.3 4567\nu8 19"));
        ASSERT_EQ(0, m_Manager->GetConnectionCount());
        Receive(BuildBits("u8 135\naddr 10.1.2.4 4567\nu8 131\nu32 3\nu32 1"));
        ASSERT_EQ(1, m_Manager->GetConnectionCount());
        ASSERT_EQ(initIndex, m_Manager->GetPlayerAddresses()[0].initIndex);
        EXPECT_FALSE(view->GetInitStateStatus(initIndex));
        EXPECT_TRUE(view->CheckScope(initIndex));
        // A disconnect forgets every initial state sent.
        view->SetInitState(initIndex, true);
        m_Manager->Disconnect(0);
        EXPECT_FALSE(view->GetInitStateStatus(initIndex));
    }

    DestroyObjectHighLevel(receiver);
    EXPECT_TRUE(m_Manager->GetAllNetworkViews().empty());
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyObjectHighLevel(sender);
}

// The manager's side of the message protocol: dispatch of every received packet, the connection
// handshake on both ends, disconnections, the relay proxy's messages and the remote-call buffer.

#include <algorithm>

#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Positions the stream after the message ID, skipping a timestamp prefix; false when the stream
    // holds no ID.
    bool SkipMessageHeader(BitStream& stream)
    {
        uint8_t id = 0;
        if (!stream.Read(id))
            return false;
        if (id != kIDTimestamp)
            return true;
        uint64_t time = 0;
        return stream.Read(time) && stream.Read(id);
    }

    // The bytes after the message ID of a packet (after the timestamp prefix when it has one).
    BitStream BodyOf(const Packet& packet)
    {
        BitStream stream(packet.data, packet.length);
        (void)SkipMessageHeader(stream);
        return stream;
    }
}

void NetworkManager::ProcessPacket(uint8_t id)
{
    const Packet& packet = *m_Packet;
    const SystemAddress sender = packet.systemAddress;
    const std::string senderText = sender.ToString();
    switch (id)
    {
        case kIDInternalPing:
            break;
        case kIDRemoteProcedureCall:
            if (const char* error = HandleRPCPacket(packet.data, int(packet.length), sender))
                NetworkError(nullptr, "%s", error);
            break;
        case kIDConnectionRequestAccepted:
            MsgConnectionAccepted();
            break;
        case kIDConnectionAttemptFailed:
            ErrorString(Format("The connection request to %s failed. Are you sure the server can be connected to?", senderText.c_str()));
            FailedToConnect(kIDConnectionAttemptFailed);
            break;
        case kIDAlreadyConnected:
            NetworkError(nullptr, "Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).", senderText.c_str());
            FailedToConnect(kIDAlreadyConnected);
            break;
        case kIDNewIncomingConnection:
            if (sender == m_ConnTesterAddress)
            {
                // The tester service reached this peer's port from outside: the public address test
                // succeeded.
                if (m_ConnTester)
                {
                    m_ConnTester->TestSucceeded();
                    m_LastTestResult = 2;
                }
            }
            else if (IsServer())
                NetworkInfo(nullptr, "New connection established (%s)", senderText.c_str());
            else
            {
                m_Peer->CloseConnection(sender, true, 0);
                NetworkError(nullptr, "New incoming connection but not a server.");
            }
            break;
        case kIDNoFreeIncomingConnections:
            ErrorString("The system we attempted to connect to is not accepting new connections.");
            FailedToConnect(kIDNoFreeIncomingConnections);
            break;
        case kIDDisconnectionNotification:
        case kIDConnectionLost:
            MsgDisconnection(id);
            break;
        case kIDRSAPublicKeyMismatch:
            ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
            FailedToConnect(kIDRSAPublicKeyMismatch);
            break;
        case kIDConnectionBanned:
            ErrorString("We are banned from the system we attempted to connect to.");
            FailedToConnect(kIDConnectionBanned);
            break;
        case kIDInvalidPassword:
            if (sender == m_ProxyAddress)
                ErrorString("The proxy server is using a password and has refused our connection because we did not set it correctly.");
            else
                ErrorString("The remote system is using a password and has refused our connection because we did not set the correct password.");
            FailedToConnect(kIDInvalidPassword);
            break;
        case kIDModifiedPacket:
            ErrorString("A packet has been tampered with in transit.");
            break;
        case kIDPong:
            LogString(Format("Received pong from %s", senderText.c_str()));
            if (m_PingingNatTargets)
            {
                m_PingingNatTargets = false;
                Connect(sender.ToString(false), sender.port, m_ServerPassword);
            }
            break;
        case kIDNatTargetNotConnected:
        case kIDNatTargetConnectionLost:
        {
            BitStream body = BodyOf(packet);
            PeerGUID target;
            (void)body.Read(target.g);
            if (id == kIDNatTargetNotConnected)
                ErrorString(Format("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), senderText.c_str()));
            else
                ErrorString(Format("Connection to target %s lost\n", target.ToString().c_str()));
            FailedToConnect(id);
            break;
        }
        case kIDNatPunchthroughFailed:
        {
            BitStream body = BodyOf(packet);
            bool initiated = false;
            if (!body.ReadBit(initiated))
                initiated = false;
            if (initiated)
            {
                ErrorString(Format("Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str()));
                FailedToConnect(kIDNatPunchthroughFailed);
            }
            else
                ErrorString(Format("Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str()));
            break;
        }
        case kIDNatPunchthroughSucceeded:
        {
            BitStream body = BodyOf(packet);
            uint8_t initiated = 0;
            (void)body.Read(initiated);
            if (initiated != 0)
            {
                NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", senderText.c_str());
                m_ServerAddress = sender;
                if (!m_Peer->Connect(sender.ToString(false).c_str(), sender.port, m_ServerPassword.c_str(),
                                     int(m_ServerPassword.size()), 0, 12, 500, 0))
                    ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
            }
            else
                NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", senderText.c_str());
            break;
        }
        case kNetMsgStateUpdate:
        case kNetMsgInitialState:
            m_BitStream = BitStream(packet.data, packet.length);
            MsgStateUpdate(sender);
            break;
        case kNetMsgClientInit:
            MsgClientInit();
            break;
        case kNetMsgRemoveRPCs:
            MsgRemoveRPCs();
            break;
        case kNetMsgRequestInit:
            m_BitStream = BitStream(packet.data, packet.length);
            (void)SkipMessageHeader(m_BitStream);
            MsgNewConnection(kUnassignedSystemAddress);
            break;
        case kNetMsgRelayedByProxy:
            MsgRelayedByProxy();
            break;
        case kNetMsgProxyServerInit:
            MsgProxyServerInit();
            break;
        case kNetMsgRefusedViaProxy:
            MsgRefusedViaProxy();
            break;
        default:
            NetworkError(nullptr, "Unhandled message %d from %s", int(id), senderText.c_str());
            break;
    }
}

void NetworkManager::MsgConnectionAccepted()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const bool fromFacilitator = sender == m_FacilitatorAddress;
    if (fromFacilitator && m_UseNat && !IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
        NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
                    m_FacilitatorAddress.ToString().c_str());
        if (!m_NatPunchthrough.OpenNAT(m_NatTarget, m_FacilitatorAddress))
            ErrorString(Format("Failed to ask the NAT facilitator at %s for a punch-through to %s", sender.ToString().c_str(),
                               m_NatTarget.ToString().c_str()));
        return;
    }
    if (fromFacilitator && IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_BitStream.Reset();
        m_BitStream.Write(uint8_t(kNetMsgProxyServerInit));
        m_BitStream.Write(int32_t(1));
        if (!m_Peer->Send(&m_BitStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }

    m_BitStream.Reset();
    bool sent;
    if (m_UseProxy)
    {
        m_BitStream.Write(uint8_t(kNetMsgRequestInitViaProxy));
        m_BitStream.Write(int32_t(kProtocolVersion));
        m_BitStream.Write(m_ServerAddress);
        m_BitStream.WriteBit(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            m_BitStream.Write(uint64_t(m_ServerPassword.size()));
            m_BitStream.WriteBytes(m_ServerPassword.data(), m_ServerPassword.size());
        }
        m_BitStream.WriteBit(m_UseNat);
        m_BitStream.Write(int32_t(1));
        sent = m_Peer->Send(&m_BitStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, sender, false);
        NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
    }
    else
    {
        m_ServerAddress = sender;
        m_BitStream.Write(uint8_t(kNetMsgRequestInit));
        m_BitStream.Write(int32_t(kProtocolVersion));
        sent = m_Peer->Send(&m_BitStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, sender, false);
    }
    if (!sent)
        ErrorString("Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", sender.ToString().c_str());
}

void NetworkManager::MsgDisconnection(uint8_t id)
{
    const SystemAddress sender = m_Packet->systemAddress;
    if ((IsServer() && (sender == m_OldMasterServerAddress || sender == m_OldFacilitatorAddress)) ||
        sender == m_ConnTesterAddress)
        return;
    if (IsServer() && sender == m_FacilitatorAddress)
    {
        if (m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0, 0, 12, 500, 0))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorString(Format("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendToAllNetworkViews(kDisconnectedFromServer, id);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetIndexFromSystemAddress(sender), sender.ToString().c_str());
        MsgClientDidDisconnect(sender);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    SendToAllNetworkViews(kDisconnectedFromServer, id);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::MsgNewConnection(const SystemAddress& proxiedAddress)
{
    const Packet& packet = *m_Packet;
    const SystemAddress address = proxiedAddress.IsAssigned() ? proxiedAddress : packet.systemAddress;
    if (!IsServer())
    {
        NetworkError(nullptr, "Connection request from %s ignored because this peer is not a server.", address.ToString().c_str());
        return;
    }
    if (const PlayerTable* existing = GetPlayerEntry(address))
    {
        NetworkError(nullptr, "Connection request from %s ignored because it is connected already as player %d.",
                     address.ToString().c_str(), existing->playerIndex);
        return;
    }

    const int playerIndex = m_HighestPlayerID + 1;
    int32_t version = 0;
    (void)m_BitStream.Read(version);
    NetworkLog(nullptr, "Network protocol version %d connected", int(version));

    m_BitStream.Reset();
    PlayerTable player;
    player.playerIndex = playerIndex;
    player.initIndex = GetValidInitIndex();
    player.maxReceiveGroups = ~0u;
    player.maxSendGroups = ~0u;
    player.isDisconnected = false;
    player.guid = packet.guid.ToString();
    if (proxiedAddress.IsAssigned())
    {
        player.playerAddress = proxiedAddress;
        player.relayed = true;
        NetworkInfo(nullptr, "Registering new proxied client %s", proxiedAddress.ToString().c_str());
        m_BitStream.Write(uint8_t(kNetMsgToClientViaProxy));
        m_BitStream.Write(proxiedAddress);
    }
    else
    {
        player.playerAddress = packet.systemAddress;
        player.relayed = false;
    }
    m_HighestPlayerID = playerIndex;
    m_Players.push_back(player);

    const int batchSize = m_NetworkViewIDAllocator.GetBatchSize();
    const int wanted = (m_MinimumViewIDs - 1) / batchSize + 1;
    std::vector<int32_t> batches;
    for (int i = 0; i < wanted; ++i)
    {
        const int batch = m_NetworkViewIDAllocator.AllocateBatch(playerIndex);
        if (batch < 0)
        {
            NetworkError(nullptr, "No view ID batch is left for player %d.", playerIndex);
            break;
        }
        batches.push_back(batch);
    }
    m_BitStream.Write(uint8_t(kNetMsgClientInit));
    m_BitStream.Write(int32_t(kProtocolVersion));
    m_BitStream.Write(int32_t(m_PlayerID));
    m_BitStream.Write(int32_t(playerIndex));
    m_BitStream.Write(int32_t(batchSize));
    m_BitStream.Write(int32_t(batches.size()));
    for (int32_t batch : batches)
        m_BitStream.Write(batch);
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", int(batches.size()), batchSize, playerIndex);

    if (m_Peer->Send(&m_BitStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet.systemAddress, false))
        NetworkInfo(nullptr, "Sent initalization to player %d", playerIndex);
    else
        ErrorString("Failed to send initialization message to new client");

    PlayerTable entry = m_Players.back();
    SendRPCBuffer(entry);
    SendToAllNetworkViews(kPlayerConnected, playerIndex);
}

void NetworkManager::MsgClientInit()
{
    const Packet& packet = *m_Packet;
    if (IsServer())
    {
        NetworkError(nullptr, "Client initialization from %s ignored because this peer is a server.",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    m_BitStream = BitStream(packet.data, packet.length);
    (void)SkipMessageHeader(m_BitStream);
    int32_t version = 0, serverIndex = 0, ownIndex = 0, batchSize = 0, batchCount = 0;
    (void)(m_BitStream.Read(version) && m_BitStream.Read(serverIndex) && m_BitStream.Read(ownIndex) &&
           m_BitStream.Read(batchSize) && m_BitStream.Read(batchCount));

    m_NetworkViewIDAllocator.Clear(batchSize, m_MinimumViewIDs, serverIndex, ownIndex);
    for (int32_t i = 0; i < batchCount; ++i)
    {
        int32_t batch = 0;
        if (!m_BitStream.Read(batch))
            break;
        if (batch >= 0)
            m_NetworkViewIDAllocator.FeedAvailableBatchOnClient(uint32_t(batch));
    }

    m_Players.erase(std::remove_if(m_Players.begin(), m_Players.end(),
                                   [&](const PlayerTable& p) { return p.playerAddress == packet.systemAddress; }),
                    m_Players.end());
    PlayerTable server;
    server.playerIndex = serverIndex;
    server.initIndex = 0;
    server.playerAddress = packet.systemAddress;
    server.relayed = false;
    m_Players.push_back(server);

    m_PlayerID = ownIndex;
    m_PeerType = kClient;
    m_SendingEnabled = ~0u;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendToAllNetworkViews(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", int(ownIndex));
}

void NetworkManager::MsgClientDidDisconnect(const SystemAddress& address)
{
    auto it = std::find_if(m_Players.begin(), m_Players.end(), [&](const PlayerTable& p) { return p.playerAddress == address; });
    if (it == m_Players.end() || it->playerIndex == -1)
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    it->isDisconnected = true;
    const int playerIndex = it->playerIndex;
    SendToAllNetworkViews(kPlayerDisconnected, playerIndex);
    // The message's handlers may have changed the table.
    it = std::find_if(m_Players.begin(), m_Players.end(), [&](const PlayerTable& p) { return p.playerIndex == playerIndex; });
    if (it == m_Players.end())
        return;
    const int initIndex = it->initIndex;
    m_Players.erase(it);
    if (initIndex >= 0 && size_t(initIndex) < m_UsedInitIndices.size())
        m_UsedInitIndices[size_t(initIndex)] = false;
}

void NetworkManager::MsgStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    double timestamp = -1.0;
    if (!m_BitStream.Read(id))
        return;
    if (id == kIDTimestamp)
    {
        uint64_t time = 0;
        if (!m_BitStream.Read(time) || !m_BitStream.Read(id))
            return;
        timestamp = double(time) / 1000.0;
    }
    if (id != kNetMsgStateUpdate && id != kNetMsgInitialState)
        return;
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    if (!info.viewID.Read(m_BitStream))
        return;
    const PlayerTable* player = GetPlayerEntry(sender);
    info.sender = player ? player->playerIndex : -1;
    // A server takes the state of a view from the view's owner alone: a client sends only its own.
    if (IsServer() && (!player || GetNetworkViewIDOwner(info.viewID) != player->playerIndex))
    {
        NetworkError(nullptr, "State update for view '%s' from %s refused: the view belongs to player %d.",
                     info.viewID.ToString().c_str(), sender.ToString().c_str(), GetNetworkViewIDOwner(info.viewID));
        return;
    }
    NetworkView* view = ViewIDToNetworkView(info.viewID);
    if (!view)
    {
        NetworkWarning(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist", info.viewID.ToString().c_str());
        return;
    }
    if (!MayReceiveFromPlayer(sender, int(view->GetGroup())))
    {
        NetworkInfo(nullptr, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    info.viewID.ToString().c_str(), int(view->GetGroup()));
        return;
    }
    if (IsClient())
    {
        // A view this client allocated is the one whose owner address is set: its state goes out, never in.
        if (WasViewIdAllocatedByMe(info.viewID))
        {
            NetworkError(nullptr, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress& expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (m_Packet && m_Packet->systemAddress != expected)
        {
            NetworkError(nullptr, "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                         m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    view->Unpack(m_BitStream, info, id);
}

void NetworkManager::MsgRemoveRPCs()
{
    const Packet& packet = *m_Packet;
    if (!IsServer())
    {
        NetworkError(nullptr, "Remove RPCs request from %s ignored because this peer is not a server.",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    // A client removes its own calls only: "any player" means the sender, and the server's calls and
    // other players' stay whatever view or groups are named.
    const PlayerTable* sender = GetPlayerEntry(packet.systemAddress);
    if (!sender || sender->playerIndex == -1)
    {
        NetworkError(nullptr, "Remove RPCs request from %s refused because it is not a connected player.",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    m_BitStream = BitStream(packet.data, packet.length);
    (void)SkipMessageHeader(m_BitStream);
    int32_t player = 0, mask = 0;
    NetworkViewID viewID;
    (void)(m_BitStream.Read(player) && viewID.Read(m_BitStream) && m_BitStream.Read(mask));
    if (player != -1 && player != sender->playerIndex)
    {
        NetworkError(nullptr, "Remove RPCs request from player %d for the calls of player %d refused: a client may remove only its own calls.",
                     sender->playerIndex, int(player));
        return;
    }
    RemoveRPCs(sender->playerIndex, viewID, uint32_t(mask));
}

void NetworkManager::MsgRelayedByProxy()
{
    const Packet& packet = *m_Packet;
    if (!IsServer() || !m_UseProxy || packet.systemAddress != m_ProxyAddress)
    {
        NetworkError(nullptr, "Relayed message from %s refused because it does not come from the proxy server this server uses.",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    m_BitStream = BitStream(packet.data, packet.length);
    uint8_t id = 0;
    SystemAddress source;
    if (!m_BitStream.Read(id) || !m_BitStream.Read(source) || packet.length < 8)
    {
        NetworkError(nullptr, "Relayed message from %s is too short to hold its source and message.", packet.systemAddress.ToString().c_str());
        return;
    }
    m_ProxyAddress = packet.systemAddress;
    uint8_t innerID = packet.data[7];
    if (innerID == kIDTimestamp)
        innerID = packet.length > 16 ? packet.data[16] : 0;

    switch (innerID)
    {
        case kIDRemoteProcedureCall:
            if (const char* error = HandleRPCPacket(packet.data + 7, int(packet.length) - 7, source))
                NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
            break;
        case kIDDisconnectionNotification:
            NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                        GetIndexFromSystemAddress(source), source.ToString().c_str());
            MsgClientDidDisconnect(source);
            break;
        case kNetMsgStateUpdate:
        case kNetMsgInitialState:
            NetworkLog(nullptr, "State update from client %s, through proxy", source.ToString().c_str());
            MsgStateUpdate(source);
            break;
        case kNetMsgRequestInit:
        {
            int32_t proxyVersion = 0;
            (void)SkipMessageHeader(m_BitStream);
            (void)m_BitStream.Read(proxyVersion);
            NetworkLog(nullptr, "Proxy version %d", int(proxyVersion));
            if (!RelayedPasswordMatches())
            {
                NetworkError(nullptr, "Refused proxied client %s: it did not present this server's password.", source.ToString().c_str());
                BitStream refusal;
                refusal.Write(uint8_t(kNetMsgToClientViaProxy));
                refusal.Write(source);
                refusal.Write(uint8_t(kNetMsgRefusedViaProxy));
                refusal.Write(uint8_t(kIDInvalidPassword));
                if (!m_Peer->Send(&refusal, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false))
                    ErrorString("Failed to send the password refusal to the proxy server.");
                break;
            }
            MsgNewConnection(source);
            break;
        }
        default:
            NetworkError(nullptr, "Unhandled relayed message %d from %s", int(innerID), m_ProxyAddress.ToString().c_str());
            break;
    }
}

// A client's request relayed by the proxy carries, after its protocol version, the password it was
// given; without an incoming password anything is accepted. The stream's read position is kept.
bool NetworkManager::RelayedPasswordMatches()
{
    if (!IsPasswordProtected())
        return true;
    const size_t start = m_BitStream.GetReadOffset();
    int32_t version = 0;
    bool hasPassword = false;
    uint64_t length = 0;
    std::string presented;
    const std::string expected = GetIncomingPassword();
    bool read = m_BitStream.Read(version) && m_BitStream.ReadBit(hasPassword) && hasPassword && m_BitStream.Read(length) &&
                length == expected.size() && length * 8 <= m_BitStream.GetNumberOfUnreadBits();
    if (read)
    {
        presented.resize(size_t(length));
        read = m_BitStream.ReadBytes(presented.data(), presented.size());
    }
    (void)m_BitStream.SetReadOffset(start);
    if (!read)
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    return difference == 0;
}

// The server behind the proxy refused this client; only a client connecting through that proxy listens.
void NetworkManager::MsgRefusedViaProxy()
{
    const Packet& packet = *m_Packet;
    if (!m_UseProxy || packet.systemAddress != m_ProxyAddress || m_PeerType != kDisconnected || packet.length != 2 ||
        packet.data[1] != kIDInvalidPassword)
    {
        NetworkError(nullptr, "Dropped a refusal of %u bytes from %s, which is not the proxy server of this connection attempt.",
                     unsigned(packet.length), packet.systemAddress.ToString().c_str());
        return;
    }
    ErrorString("The remote system is using a password and has refused our connection because we did not set the correct password.");
    m_Peer->CloseConnection(m_ProxyAddress, true, 0);
    FailedToConnect(kIDInvalidPassword);
}

void NetworkManager::MsgProxyServerInit()
{
    const Packet& packet = *m_Packet;
    if (!IsServer() || !m_UseProxy || packet.systemAddress != m_ProxyAddress)
    {
        NetworkError(nullptr, "Proxy server answer from %s refused because it does not come from the proxy server this server uses.",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    BitStream body = BodyOf(packet);
    int32_t version = 0;
    uint16_t port = 0;
    (void)(body.Read(version) && body.Read(port));
    NetworkLog(nullptr, "Proxy version %d", int(version));
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
        SendToAllNetworkViews(kServerInitialized, -2);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendToAllNetworkViews(kServerInitialized, -1);
    }
}

// The remote-call buffer

void NetworkManager::AddRPC(const std::string& name, int player, const NetworkViewID& viewID, uint32_t group,
                            const BitStream& payload)
{
    // Any client can ask the server to keep calls for later players: each player's share is bounded.
    const size_t bytes = payload.GetNumberOfBytesUsed();
    BufferUsage& usage = m_RPCBufferUsage[player];
    if (usage.calls >= kMaxBufferedRPCsPerPlayer || usage.bytes + bytes > kMaxBufferedRPCBytesPerPlayer)
    {
        if (!usage.warned)
            NetworkWarning(nullptr, "The RPC buffer of player %d is full (%d calls, %zu bytes): further calls of this player are relayed but not buffered.",
                           player, usage.calls, usage.bytes);
        usage.warned = true;
        return;
    }
    ++usage.calls;
    usage.bytes += bytes;
    BufferedRPC entry;
    entry.name = name;
    entry.player = player;
    entry.viewID = viewID;
    entry.group = group;
    entry.payload.assign(payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed());
    m_RPCBuffer.push_back(std::move(entry));
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

void NetworkManager::RemoveRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        BitStream request;
        request.Write(uint8_t(kNetMsgRemoveRPCs));
        request.Write(int32_t(playerIndex));
        viewID.Write(request);
        request.Write(groupMask);
        if (m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress, false))
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    // One pass that moves the calls kept forward in call order: erasing each removed call would move the
    // rest of the buffer once per call, quadratic in a full buffer.
    auto kept = m_RPCBuffer.begin();
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end(); ++it)
    {
        const bool matches = (groupMask & (1u << (it->group % 32u))) != 0 &&
                             (viewID == NetworkViewID() || viewID == it->viewID) &&
                             (playerIndex == -1 || playerIndex == it->player);
        if (!matches)
        {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                    it->viewID.ToString().c_str(), it->player, int(it->group));
        BufferUsage& usage = m_RPCBufferUsage[it->player];
        usage.calls -= 1;
        usage.bytes -= it->payload.size();
        ++removed;
    }
    m_RPCBuffer.erase(kept, m_RPCBuffer.end());
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::SendRPCBuffer(PlayerTable& player)
{
    const uint64_t timestamp = PeerGetTime();
    for (const BufferedRPC& call : m_RPCBuffer)
    {
        BitStream payload(call.payload.data(), call.payload.size());
        if (player.relayed)
        {
            if (!m_Peer->RPC(call.name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                             &timestamp, kNetMsgToClientViaProxy, player.playerAddress))
                ErrorString("Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(call.name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, player.playerAddress,
                              false, &timestamp))
            ErrorString("Couldn't send buffered RPCs to client");
    }
}

// The manager's side of remote calls: sending the calls this peer makes, the server's relay of received
// calls to the other players and to one player, and their buffering for players who connect later.

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool HasGroup(uint32_t groups, uint32_t group)
{
    return (groups & (1u << (group % 32u))) != 0;
}
}

void NetworkManager::PerformRPC(const std::string& name, int mode, BitStream& payload, const NetworkViewID& viewID,
                                uint32_t group)
{
    const uint64_t now = PeerGetTime();
    if (IsServer())
    {
        BroadcastRPC(name, payload, HIGH_PRIORITY, kUnassignedSystemAddress, &now, group);
        NetworkInfo(nullptr, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        if ((mode & kRPCBuffered) != 0)
            AddRPC(name, m_PlayerID, viewID, group, payload);
        return;
    }
    if (!IsClient())
        return;
    if (m_UseProxy)
    {
        const PlayerTable* server = GetPlayerEntry(m_ServerAddress);
        if (!server)
            NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                        m_ServerAddress.ToString().c_str());
        else if (HasGroup(server->maxSendGroups, group))
        {
            NetworkLog(nullptr, "Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString().c_str());
            if (!m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &now,
                             kNetMsgToServerViaProxy, m_ServerAddress))
                NetworkError(nullptr, "Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
            return;
        }
    }
    if (!m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress, false, &now))
        NetworkError(nullptr, "Couldn't send RPC function '%s' to server\n", name.c_str());
}

void NetworkManager::BroadcastRPC(const std::string& name, const BitStream& payload, PacketPriority priority,
                                  const SystemAddress& excluded, const uint64_t* timestamp, uint32_t group)
{
    for (const PlayerTable& player : m_Players)
    {
        if (player.playerAddress == excluded || !HasGroup(player.maxSendGroups, group) || player.isDisconnected)
            continue;
        if (player.relayed)
        {
            if (!m_Peer->RPC(name.c_str(), &payload, priority, RELIABLE_ORDERED, 0, m_ProxyAddress, false, timestamp,
                             kNetMsgToClientViaProxy, player.playerAddress))
                NetworkError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name.c_str());
        }
        else if (!m_Peer->RPC(name.c_str(), &payload, priority, RELIABLE_ORDERED, 0, player.playerAddress, false, timestamp))
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name.c_str());
    }
}

void NetworkManager::PerformRPCSpecificTarget(const std::string& name, const PlayerTable& target, const BitStream& payload,
                                              uint32_t group)
{
    const PlayerTable* player = GetPlayerEntry(target.playerAddress);
    if (!player)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    target.playerAddress.ToString().c_str());
        return;
    }
    if (!HasGroup(player->maxSendGroups, group))
        return;
    const uint64_t now = PeerGetTime();
    bool sent;
    if (IsClient() && m_UseProxy)
    {
        NetworkLog(nullptr, "Client sending specific target RPC '%s' to %s", name.c_str(), player->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &now,
                           kNetMsgToServerViaProxy, player->playerAddress);
    }
    else if (IsServer() && player->relayed)
    {
        NetworkLog(nullptr, "Server sending specific target RPC '%s' to %s", name.c_str(), player->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &now,
                           kNetMsgToClientViaProxy, player->playerAddress);
    }
    else
        sent = m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, player->playerAddress, false, &now);
    if (!sent)
        NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name.c_str());
}

void NetworkManager::PeformRPCRelayAll(const std::string& name, int mode, const NetworkViewID& viewID, uint32_t group,
                                       uint64_t timestamp, const SystemAddress& sender, const BitStream& payload)
{
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode & kRPCTargetMask, sender.ToString().c_str());
    if (!IsServer())
        return;
    const int target = mode & kRPCTargetMask;
    if (target == kRPCTargetOthers || target == kRPCTargetAll)
        BroadcastRPC(name, payload, HIGH_PRIORITY, sender, &timestamp, group);
    if ((mode & kRPCBuffered) != 0)
        AddRPC(name, GetIndexFromSystemAddress(sender), viewID, group, payload);
}

void NetworkManager::PerformRPCRelaySpecific(const std::string& name, const BitStream& payload, int playerIndex)
{
    const PlayerTable* player = GetPlayerEntry(playerIndex);
    if (!player)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(), playerIndex);
        return;
    }
    const uint64_t now = PeerGetTime();
    bool sent;
    if (player->relayed)
    {
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                   player->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &now,
                           kNetMsgToClientViaProxy, player->playerAddress);
    }
    else
        sent = m_Peer->RPC(name.c_str(), &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, player->playerAddress, false, &now);
    if (!sent)
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name.c_str());
}

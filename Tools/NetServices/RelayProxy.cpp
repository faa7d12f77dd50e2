// The relay proxy: servers that cannot be reached register (136) and get a relay port, the number
// clients name them by; clients connect here instead of to the server (132, naming the server by this
// proxy's address and the relay port, or by the server's own address) and everything between them goes
// through this peer: a client's messages reach its server wrapped in 135 with the client's address, and
// the server's messages for a client (134 and the client's address) reach the client as plain messages
// from here. Both ends present the proxy's password when they connect; a client's game password goes
// on to its server in the relayed request, and the server checks it.

#include <map>
#include <set>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Tools/NetServices/NetService.h"

namespace
{
enum : uint8_t
{
    kRequestInit = 131,
    kRequestInitViaProxy = 132,
    kToServerViaProxy = 133,
    kToClientViaProxy = 134,
    kRelayedByProxy = 135,
    kProxyServerInit = 136
};

const int32_t kProxyVersion = 1;
// The longest password a client may name in its request (bytes).
const uint64_t kMaxPasswordBytes = 256;

class RelayProxy : public NetService
{
public:
    bool Start(const ServiceOptions& options) override
    {
        if (!StartMainPeer(options))
            return false;
        if (!options.password.empty())
            m_Peer->SetIncomingPassword(options.password.data(), int(options.password.size()));
        return true;
    }

    void Update() override
    {
        while (Packet* packet = m_Peer->ReceiveIgnoreRPC())
        {
            Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }

private:
    struct Server
    {
        uint16_t relayPort = 0;
        std::set<SystemAddress, bool (*)(const SystemAddress&, const SystemAddress&)> clients{ &Less };
    };

    static bool Less(const SystemAddress& a, const SystemAddress& b)
    {
        return a.binaryAddress != b.binaryAddress ? a.binaryAddress < b.binaryAddress : a.port < b.port;
    }

    // The relay port of a new server; 0 when the range is spent or empty.
    uint16_t AllocateRelayPort()
    {
        if (m_Options.relayPortFirst == 0)
            return 0;
        for (uint32_t port = m_Options.relayPortFirst; port <= m_Options.relayPortLast; ++port)
        {
            bool used = false;
            for (const auto& [address, server] : m_Servers)
                used = used || server.relayPort == port;
            if (!used)
                return uint16_t(port);
        }
        return 0;
    }

    // The server a client names: by relay port (on this proxy) or by the server's own address.
    const SystemAddress* FindServer(const SystemAddress& named) const
    {
        for (const auto& [address, server] : m_Servers)
            if (address == named || (server.relayPort != 0 && server.relayPort == named.port))
                return &address;
        return nullptr;
    }

    void ForwardToServer(const SystemAddress& server, const SystemAddress& client, const uint8_t* message, size_t length)
    {
        BitStream out;
        out.Write(uint8_t(kRelayedByProxy));
        out.Write(client);
        out.WriteBytes(message, length);
        SendReliable(*m_Peer, out, server);
    }

    void Handle(Packet& packet)
    {
        const uint8_t id = packet.length ? packet.data[0] : 0;
        const SystemAddress from = packet.systemAddress;
        switch (id)
        {
            case kIDNewIncomingConnection:
                return;
            case kIDDisconnectionNotification:
            case kIDConnectionLost:
                Left(from);
                return;
            case kProxyServerInit:
                ServerInit(packet);
                return;
            case kRequestInitViaProxy:
                ClientInit(packet);
                return;
            case kToServerViaProxy:
            {
                auto client = m_ClientServer.find(from);
                if (client == m_ClientServer.end() || packet.length < 2)
                {
                    ServiceLog("dropped a message for a server from %s, which is no client of this proxy", from.ToString().c_str());
                    return;
                }
                ForwardToServer(client->second, from, packet.data + 1, packet.length - 1);
                return;
            }
            case kToClientViaProxy:
            {
                auto server = m_Servers.find(from);
                BitStream in(packet.data + 1, packet.length - 1);
                SystemAddress client;
                if (server == m_Servers.end() || packet.length < 8 || !in.Read(client) || !server->second.clients.count(client))
                {
                    ServiceLog("dropped a message for a client from %s: not a server of this proxy, or not its client", from.ToString().c_str());
                    return;
                }
                if (m_Options.hostile && m_Hostile->Chance(30))
                {
                    m_Hostile->Spray(*m_Peer, client);
                    return;
                }
                m_Peer->Send(packet.data + 7, packet.length - 7, HIGH_PRIORITY, RELIABLE_ORDERED, 0, client, false);
                return;
            }
            default:
                ServiceLog("dropped message %u of %u bytes from %s", unsigned(id), unsigned(packet.length), from.ToString().c_str());
                return;
        }
    }

    void ServerInit(Packet& packet)
    {
        const SystemAddress from = packet.systemAddress;
        BitStream in(packet.data + 1, packet.length - 1);
        int32_t version = 0;
        if (packet.length != 5 || !in.Read(version))
        {
            ServiceLog("dropped a malformed server registration of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
            return;
        }
        if (m_ClientServer.count(from))
        {
            ServiceLog("refused the server registration of %s, a client of this proxy", from.ToString().c_str());
            return;
        }
        auto existing = m_Servers.find(from);
        uint16_t port = existing != m_Servers.end() ? existing->second.relayPort : AllocateRelayPort();
        if (existing == m_Servers.end())
            m_Servers[from].relayPort = port;
        ServiceLog("server %s registered, relay port %u", from.ToString().c_str(), unsigned(port));
        if (m_Options.hostile)
        {
            if (m_Hostile->Chance(50))
                port = uint16_t(m_Hostile->Next(65536));
            if (m_Hostile->Chance(30))
            {
                SendBytes(*m_Peer, m_Hostile->Message(kProxyServerInit, 8), from);
                return;
            }
        }
        BitStream answer;
        answer.Write(uint8_t(kProxyServerInit));
        answer.Write(kProxyVersion);
        answer.Write(port);
        SendReliable(*m_Peer, answer, from);
    }

    void ClientInit(Packet& packet)
    {
        const SystemAddress from = packet.systemAddress;
        BitStream in(packet.data + 1, packet.length - 1);
        int32_t version = 0, extra = 0;
        SystemAddress named;
        bool hasPassword = false, useNat = false;
        uint64_t passwordBytes = 0;
        std::vector<uint8_t> password;
        bool ok = in.Read(version) && in.Read(named) && in.ReadBit(hasPassword);
        if (ok && hasPassword)
        {
            ok = in.Read(passwordBytes) && passwordBytes <= kMaxPasswordBytes && passwordBytes * 8 <= in.GetNumberOfUnreadBits();
            password.resize(ok ? size_t(passwordBytes) : 0);
            // The game's password is the server's business: it goes on to the server, which checks it.
            ok = ok && in.ReadBytes(password.data(), password.size());
        }
        ok = ok && in.ReadBit(useNat) && in.Read(extra);
        if (!ok)
        {
            ServiceLog("dropped a malformed client request of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
            return;
        }
        const SystemAddress* server = FindServer(named);
        if (!server || m_Servers.count(from) || *server == from)
        {
            ServiceLog("refused client %s: no server %s uses this proxy", from.ToString().c_str(), named.ToString().c_str());
            m_Peer->CloseConnection(from, true, 0);
            return;
        }
        const SystemAddress serverAddress = *server;
        m_ClientServer[from] = serverAddress;
        m_Servers[serverAddress].clients.insert(from);
        ServiceLog("client %s relayed to server %s", from.ToString().c_str(), serverAddress.ToString().c_str());
        BitStream request;
        request.Write(uint8_t(kRequestInit));
        request.Write(kProxyVersion);
        request.Write(version);
        request.WriteBit(hasPassword);
        if (hasPassword)
        {
            request.Write(uint64_t(password.size()));
            request.WriteBytes(password.data(), password.size());
        }
        ForwardToServer(serverAddress, from, request.GetData(), request.GetNumberOfBytesUsed());
    }

    void Left(const SystemAddress& from)
    {
        auto client = m_ClientServer.find(from);
        if (client != m_ClientServer.end())
        {
            const uint8_t notice = kIDDisconnectionNotification;
            ForwardToServer(client->second, from, &notice, 1);
            auto server = m_Servers.find(client->second);
            if (server != m_Servers.end())
                server->second.clients.erase(from);
            m_ClientServer.erase(client);
            return;
        }
        auto server = m_Servers.find(from);
        if (server == m_Servers.end())
            return;
        ServiceLog("server %s left; its relay port %u is free", from.ToString().c_str(), unsigned(server->second.relayPort));
        for (const SystemAddress& c : server->second.clients)
        {
            m_ClientServer.erase(c);
            m_Peer->CloseConnection(c, true, 0);
        }
        m_Servers.erase(server);
    }

    std::map<SystemAddress, Server, bool (*)(const SystemAddress&, const SystemAddress&)> m_Servers{ &Less };
    std::map<SystemAddress, SystemAddress, bool (*)(const SystemAddress&, const SystemAddress&)> m_ClientServer{ &Less };
};
}

std::unique_ptr<NetService> MakeRelayProxy()
{
    return std::make_unique<RelayProxy>();
}

// The NAT facilitator: every connected peer is known by its GUID; a peer that asks for a punch-through
// to another (60) gets a session, and both ends get each other's address as this service sees it (61).
// A target that is not connected is refused (62, 69); one that leaves while a session is young ends it
// (62, 71). The message layouts are those of NatPunchthroughClient.h.

#include <map>
#include <openssl/rand.h>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Tools/NetServices/NetService.h"

namespace
{
class Facilitator : public NetService
{
public:
    // A session is remembered this long for the target's loss (milliseconds).
    static constexpr uint64_t kSessionMs = 10000;
    static constexpr size_t kMaxSessions = 4096;

    bool Start(const ServiceOptions& options) override
    {
        return StartMainPeer(options);
    }

    void Update() override
    {
        const uint64_t now = PeerGetTime();
        for (size_t i = 0; i < m_Sessions.size();)
        {
            if (now >= m_Sessions[i].endMs)
                m_Sessions.erase(m_Sessions.begin() + long(i));
            else
                ++i;
        }
        while (Packet* packet = m_Peer->Receive())
        {
            Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }

private:
    struct Session
    {
        uint64_t id = 0;
        PeerGUID asking;
        SystemAddress askingAddress;
        PeerGUID target;
        uint64_t endMs = 0;
    };

    void Refuse(uint8_t reason, const PeerGUID& target, const SystemAddress& to)
    {
        BitStream refusal;
        refusal.Write(uint8_t(kIDNatRequestRefused));
        refusal.Write(reason);
        refusal.Write(target.g);
        SendReliable(*m_Peer, refusal, to);
    }

    void ConnectAt(uint64_t session, const PeerGUID& other, const SystemAddress& otherAddress, bool asking, const SystemAddress& to)
    {
        BitStream message;
        message.Write(uint8_t(kIDNatConnectAt));
        message.Write(session);
        message.Write(other.g);
        message.Write(otherAddress);
        message.Write(uint8_t(asking ? 1 : 0));
        SendReliable(*m_Peer, message, to);
    }

    void Handle(Packet& packet)
    {
        const uint8_t id = packet.length ? packet.data[0] : 0;
        const SystemAddress from = packet.systemAddress;
        switch (id)
        {
            case kIDNewIncomingConnection:
                m_Connected[packet.guid.g] = from;
                return;
            case kIDDisconnectionNotification:
            case kIDConnectionLost:
                Lost(packet.guid, from);
                return;
            case kIDNatPunchthroughRequest:
                Request(packet);
                return;
            case kIDNatAttemptEnded:
            {
                BitStream in(packet.data + 1, packet.length - 1);
                uint64_t session = 0;
                uint8_t success = 0;
                if (packet.length != 10 || !in.Read(session) || !in.Read(success))
                {
                    ServiceLog("dropped a malformed attempt report of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
                    return;
                }
                ServiceLog("punch-through session %llu reported %s by %s", (unsigned long long)session, success ? "done" : "failed",
                           from.ToString().c_str());
                return;
            }
            default:
                ServiceLog("dropped message %u of %u bytes from %s", unsigned(id), unsigned(packet.length), from.ToString().c_str());
                return;
        }
    }

    void Lost(const PeerGUID& guid, const SystemAddress& from)
    {
        auto it = m_Connected.find(guid.g);
        if (it != m_Connected.end() && it->second == from)
            m_Connected.erase(it);
        for (size_t i = 0; i < m_Sessions.size();)
        {
            if (m_Sessions[i].target == guid)
            {
                Refuse(kIDNatTargetConnectionLost, guid, m_Sessions[i].askingAddress);
                m_Sessions.erase(m_Sessions.begin() + long(i));
            }
            else
                ++i;
        }
    }

    void Request(Packet& packet)
    {
        const SystemAddress from = packet.systemAddress;
        BitStream in(packet.data + 1, packet.length - 1);
        PeerGUID target;
        if (packet.length != 9 || !in.Read(target.g))
        {
            ServiceLog("dropped a malformed punch-through request of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
            return;
        }
        if (m_Options.hostile)
        {
            Lie(packet, target);
            return;
        }
        auto found = m_Connected.find(target.g);
        if (found == m_Connected.end() || target == packet.guid)
        {
            ServiceLog("punch-through from %s to %s refused: the target is not connected", from.ToString().c_str(),
                       target.ToString().c_str());
            Refuse(kIDNatTargetNotConnected, target, from);
            return;
        }
        if (m_Sessions.size() >= kMaxSessions)
            m_Sessions.erase(m_Sessions.begin());
        Session session;
        RAND_bytes(reinterpret_cast<uint8_t*>(&session.id), sizeof session.id);
        session.asking = packet.guid;
        session.askingAddress = from;
        session.target = target;
        session.endMs = PeerGetTime() + kSessionMs;
        m_Sessions.push_back(session);
        ServiceLog("punch-through session %llu: %s (%s) to %s (%s)", (unsigned long long)session.id, from.ToString().c_str(),
                   packet.guid.ToString().c_str(), found->second.ToString().c_str(), target.ToString().c_str());
        ConnectAt(session.id, target, found->second, true, from);
        ConnectAt(session.id, packet.guid, from, false, found->second);
    }

    // Hostile mode: a random refusal (valid or not), a connect message with random fields, or noise.
    void Lie(Packet& packet, const PeerGUID& target)
    {
        HostileReplies& h = *m_Hostile;
        const SystemAddress from = packet.systemAddress;
        switch (h.Next(4))
        {
            case 0: Refuse(uint8_t(h.Chance(50) ? (h.Chance(50) ? 69 : 71) : h.Next(256)), target, from); break;
            case 1:
                ConnectAt(h.Next(0xFFFFFFFFu), target, h.LoopbackAddress(), h.Chance(80), from);
                break;
            case 2: SendBytes(*m_Peer, h.Message(h.Chance(50) ? kIDNatConnectAt : kIDNatRequestRefused, 40), from); break;
            default: break;
        }
        h.Spray(*m_Peer, from);
    }

    std::map<uint64_t, SystemAddress> m_Connected;
    std::vector<Session> m_Sessions;
};
}

std::unique_ptr<NetService> MakeFacilitator()
{
    return std::make_unique<Facilitator>();
}

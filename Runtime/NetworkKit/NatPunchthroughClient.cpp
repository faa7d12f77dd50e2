#include "Runtime/NetworkKit/NatPunchthroughClient.h"

#include <algorithm>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint8_t kPunchProbe = 1;
const uint8_t kPunchAnswer = 2;
const size_t kPunchProbeBytes = 1 + 8 + 8;
const size_t kPunchConnectAtBytes = 1 + 8 + 8 + 6 + 1;
const size_t kPunchRefusedBytes = 1 + 1 + 8;

void ReportPunchthrough(PeerInterface& peer, const BitStream& stream, const SystemAddress& from, const PeerGUID& guid)
{
    peer.PushPacket(stream.GetData(), stream.GetNumberOfBytesUsed(), from, guid);
}
}

bool NatPunchthroughClient::OpenNAT(const PeerGUID& target, const SystemAddress& facilitator)
{
    PeerInterface* peer = GetPeer();
    if (!peer)
        return false;
    m_Facilitator = facilitator;
    BitStream request;
    request.Write(uint8_t(kIDNatPunchthroughRequest));
    request.Write(target.g);
    return peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

void NatPunchthroughClient::Start(uint64_t session, const PeerGUID& other, const SystemAddress& target, bool asking)
{
    for (const Attempt& attempt : m_Attempts)
        if (attempt.session == session)
            return;
    if (m_Attempts.size() >= kMaxAttempts)
    {
        ErrorString(Format("NAT punch-through: %u attempts run already; the one to %s was dropped",
                           unsigned(kMaxAttempts), target.ToString().c_str()));
        return;
    }
    Attempt attempt;
    attempt.session = session;
    attempt.other = other;
    attempt.target = target;
    attempt.asking = asking;
    attempt.nextProbeMs = PeerGetTime();
    attempt.endMs = attempt.nextProbeMs + kAttemptMs;
    m_Attempts.push_back(attempt);
}

void NatPunchthroughClient::SendProbe(const Attempt& attempt, uint8_t kind, const SystemAddress& to)
{
    BitStream probe;
    probe.Write(kind);
    probe.Write(attempt.session);
    probe.Write(GetPeer()->GetGuidFromSystemAddress(kUnassignedSystemAddress).g);
    GetPeer()->SendUnconnected(to, probe.GetData(), probe.GetNumberOfBytesUsed());
}

void NatPunchthroughClient::Ended(const Attempt& attempt, bool success)
{
    BitStream note;
    note.Write(uint8_t(kIDNatAttemptEnded));
    note.Write(attempt.session);
    note.Write(uint8_t(success ? 1 : 0));
    GetPeer()->Send(&note, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_Facilitator, false);
}

void NatPunchthroughClient::Update()
{
    PeerInterface* peer = GetPeer();
    if (!peer)
        return;
    const uint64_t now = PeerGetTime();
    for (size_t i = 0; i < m_Attempts.size();)
    {
        Attempt& attempt = m_Attempts[i];
        if (now >= attempt.endMs)
        {
            if (!attempt.succeeded)
            {
                BitStream report;
                report.Write(uint8_t(kIDNatPunchthroughFailed));
                report.WriteBit(attempt.asking);
                ReportPunchthrough(*peer, report, attempt.target, attempt.other);
                Ended(attempt, false);
            }
            m_Attempts.erase(m_Attempts.begin() + long(i));
            continue;
        }
        // After success the attempt only answers the other end's probes until its window closes.
        if (!attempt.succeeded && now >= attempt.nextProbeMs)
        {
            SendProbe(attempt, kPunchProbe, attempt.target);
            attempt.nextProbeMs = now + kProbeIntervalMs;
        }
        ++i;
    }
}

bool NatPunchthroughClient::OnReceive(Packet& packet)
{
    if (packet.length == 0)
        return false;
    const uint8_t id = packet.data[0];
    if (id != kIDNatConnectAt && id != kIDNatRequestRefused)
        return false;
    if (packet.systemAddress != m_Facilitator)
    {
        ErrorString(Format("NAT punch-through: dropped message %u from %s, which is not the facilitator", unsigned(id),
                           packet.systemAddress.ToString().c_str()));
        return true;
    }
    BitStream in(packet.data + 1, packet.length - 1);
    if (id == kIDNatConnectAt)
    {
        uint64_t session = 0, other = 0;
        SystemAddress target;
        uint8_t asking = 0;
        if (packet.length != kPunchConnectAtBytes || !in.Read(session) || !in.Read(other) || !in.Read(target) ||
            !in.Read(asking) || asking > 1 || !target.IsAssigned() || target.binaryAddress == 0 || target.port == 0)
        {
            ErrorString(Format("NAT punch-through: dropped a malformed connect message of %u bytes from %s",
                               unsigned(packet.length), packet.systemAddress.ToString().c_str()));
            return true;
        }
        PeerGUID guid;
        guid.g = other;
        Start(session, guid, target, asking == 1);
        return true;
    }
    uint8_t reason = 0;
    uint64_t target = 0;
    if (packet.length != kPunchRefusedBytes || !in.Read(reason) || !in.Read(target) ||
        (reason != kIDNatTargetNotConnected && reason != kIDNatTargetConnectionLost))
    {
        ErrorString(Format("NAT punch-through: dropped a malformed refusal of %u bytes from %s", unsigned(packet.length),
                           packet.systemAddress.ToString().c_str()));
        return true;
    }
    PeerGUID guid;
    guid.g = target;
    // A lost target ends the attempt to it: its failure is this report.
    m_Attempts.erase(std::remove_if(m_Attempts.begin(), m_Attempts.end(),
                                    [&](const Attempt& a) { return a.other == guid && !a.succeeded; }),
                     m_Attempts.end());
    BitStream report;
    report.Write(reason);
    report.Write(target);
    ReportPunchthrough(*GetPeer(), report, packet.systemAddress, guid);
    return true;
}

void NatPunchthroughClient::OnUnconnected(const uint8_t* data, size_t length, const SystemAddress& from)
{
    if (length != kPunchProbeBytes || (data[0] != kPunchProbe && data[0] != kPunchAnswer))
        return;
    BitStream in(data + 1, length - 1);
    uint64_t session = 0, sender = 0;
    if (!in.Read(session) || !in.Read(sender))
        return;
    for (Attempt& attempt : m_Attempts)
    {
        if (attempt.session != session || attempt.other.g != sender)
            continue;
        if (data[0] == kPunchProbe)
        {
            // The probe's source is where the other end is reached: a router may have mapped its flow
            // to this end onto another port than its flow to the facilitator.
            SendProbe(attempt, kPunchAnswer, from);
            if (from != attempt.target && !attempt.succeeded)
            {
                attempt.target = from;
                attempt.nextProbeMs = 0;
            }
            return;
        }
        if (attempt.succeeded)
            return;
        attempt.succeeded = true;
        BitStream report;
        report.Write(uint8_t(kIDNatPunchthroughSucceeded));
        report.Write(uint8_t(attempt.asking ? 1 : 0));
        ReportPunchthrough(*GetPeer(), report, from, attempt.other);
        Ended(attempt, true);
        return;
    }
}

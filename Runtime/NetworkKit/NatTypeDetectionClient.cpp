#include "Runtime/NetworkKit/NatTypeDetectionClient.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <openssl/rand.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint8_t kTesterProbeKind = 3;
const uint8_t kPeerEchoKind = 4;
const size_t kTesterProbeBytes = 1 + 1 + 4;
const size_t kEchoRequestMessageBytes = 1 + 4 + 2;
const size_t kTypeAnswerBytes = 1 + 1;
}

std::vector<uint32_t> GetMachineIPv4Addresses()
{
    std::vector<uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* entry = list; entry && addresses.size() < NatTypeDetectionClient::kMaxAddresses; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return addresses;
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    PeerInterface* peer = GetPeer();
    if (!peer)
        return false;
    m_Tester = tester;
    RAND_bytes(reinterpret_cast<uint8_t*>(&m_Nonce), sizeof m_Nonce);
    m_Reported[0] = m_Reported[1] = m_Reported[2] = false;
    m_EchoesLeft = 0;
    const std::vector<uint32_t> addresses = GetMachineIPv4Addresses();
    BitStream request;
    request.Write(uint8_t(kIDNatTypeDetectionRequest));
    request.Write(m_Nonce);
    request.Write(peer->GetInternalID().port);
    request.Write(uint8_t(addresses.size()));
    for (uint32_t address : addresses)
        request.WriteBytes(&address, 4);
    m_Detecting = peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, tester, false);
    return m_Detecting;
}

void NatTypeDetectionClient::Update()
{
    if (!m_Detecting || m_EchoesLeft == 0 || PeerGetTime() < m_NextEchoMs)
        return;
    BitStream echo;
    echo.Write(kPeerEchoKind);
    echo.Write(m_Nonce);
    GetPeer()->SendUnconnected(m_EchoTarget, echo.GetData(), echo.GetNumberOfBytesUsed());
    --m_EchoesLeft;
    m_NextEchoMs = PeerGetTime() + kEchoIntervalMs;
}

bool NatTypeDetectionClient::OnReceive(Packet& packet)
{
    if (packet.length == 0)
        return false;
    const uint8_t id = packet.data[0];
    if (id != kIDNatTypeEchoRequest && id != kIDNatTypeDetectionAnswer)
        return false;
    if (!m_Detecting || packet.systemAddress != m_Tester)
    {
        ErrorString(Format("NAT type detection: dropped message %u from %s, which is not a tester being asked",
                           unsigned(id), packet.systemAddress.ToString().c_str()));
        return true;
    }
    BitStream in(packet.data + 1, packet.length - 1);
    if (id == kIDNatTypeEchoRequest)
    {
        uint32_t nonce = 0;
        uint16_t port = 0;
        if (packet.length != kEchoRequestMessageBytes || !in.Read(nonce) || !in.Read(port) || nonce != m_Nonce || port == 0)
        {
            ErrorString(Format("NAT type detection: dropped a malformed echo request of %u bytes from %s",
                               unsigned(packet.length), packet.systemAddress.ToString().c_str()));
            return true;
        }
        m_EchoTarget = SystemAddress(m_Tester.binaryAddress, port);
        m_EchoesLeft = kEchoCount;
        m_NextEchoMs = 0;
        return true;
    }
    uint8_t type = 0;
    if (packet.length != kTypeAnswerBytes || !in.Read(type))
    {
        ErrorString(Format("NAT type detection: dropped a malformed answer of %u bytes from %s", unsigned(packet.length),
                           packet.systemAddress.ToString().c_str()));
        return true;
    }
    m_Detecting = false;
    const uint8_t report[2] = { kIDNatTypeDetectionResult, type };
    GetPeer()->PushPacket(report, sizeof report, packet.systemAddress, packet.guid);
    return true;
}

void NatTypeDetectionClient::OnUnconnected(const uint8_t* data, size_t length, const SystemAddress&)
{
    if (!m_Detecting || length != kTesterProbeBytes || data[0] != kTesterProbeKind || data[1] < 1 || data[1] > 2)
        return;
    BitStream in(data + 2, length - 2);
    uint32_t nonce = 0;
    if (!in.Read(nonce) || nonce != m_Nonce || m_Reported[data[1]])
        return;
    m_Reported[data[1]] = true;
    BitStream note;
    note.Write(uint8_t(kIDNatTypeProbeReceived));
    note.Write(data[1]);
    note.Write(m_Nonce);
    GetPeer()->Send(&note, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_Tester, false);
}

// The connection tester. A game's tester peer connects and either asks for its NAT type (105, the
// protocol of NatTypeDetectionClient.h) or, when it has a public address, for a connection attempt to
// its game's port (253 with the port): this service's peer then connects to the game's address and that
// port, and closes the connection again once it is made; when it cannot be made the game's tester peer
// gets 254. The probes of the NAT-type test come from two more peers of this service (another port of
// its address, and another address when one is given); a third receives the echoes.

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Tools/NetServices/NetService.h"

namespace
{
const uint8_t kPublicTest = 253;
const uint8_t kPortBlocked = 254;
const uint8_t kTesterProbeKind = 3;
const uint8_t kPeerEchoKind = 4;
const uint8_t kProbeOtherAddress = 1;
const uint8_t kProbeOtherPort = 2;
// How long each step of the NAT-type test waits for its answer (milliseconds), and its probes.
const uint64_t kStepMs = 1500;
const unsigned kProbesPerStep = 3;
const size_t kMaxReportedAddresses = 16;

bool SameAddress(const SystemAddress& a, const SystemAddress& b)
{
    return a.binaryAddress == b.binaryAddress && a.port == b.port;
}

// Collects the echoes a peer receives.
class EchoCollector : public PeerPlugin
{
public:
    struct Echo
    {
        uint32_t nonce;
        SystemAddress from;
    };
    std::vector<Echo> echoes;

    void OnUnconnected(const uint8_t* data, size_t length, const SystemAddress& from) override
    {
        if (length != 5 || data[0] != kPeerEchoKind)
            return;
        BitStream in(data + 1, 4);
        uint32_t nonce = 0;
        if (!in.Read(nonce))
            return;
        // The latest echoes: a flood pushes the oldest out.
        if (echoes.size() >= 1024)
            echoes.erase(echoes.begin());
        echoes.push_back({ nonce, from });
    }
};

class ConnectionTesterService : public NetService
{
public:
    bool Start(const ServiceOptions& options) override
    {
        const bool started = StartMainPeer(options);
        m_OtherPort = StartServicePeer(options, 0, options.bindAddress);
        m_EchoPeer = StartServicePeer(options, 0, options.bindAddress);
        if (!options.alternateAddress.empty())
            m_OtherAddress = StartServicePeer(options, 0, options.alternateAddress);
        if (!started || !m_OtherPort || !m_EchoPeer || (!options.alternateAddress.empty() && !m_OtherAddress))
            return false;
        m_EchoPeer->AttachPlugin(&m_Echoes);
        return true;
    }

    void Update() override
    {
        while (Packet* packet = m_Peer->Receive())
        {
            Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
        // The helper peers only send and collect: drain what else reaches them.
        for (PeerInterface* peer : { m_OtherPort.get(), m_EchoPeer.get(), m_OtherAddress.get() })
            while (Packet* packet = peer ? peer->Receive() : nullptr)
                peer->DeallocatePacket(packet);
        const uint64_t now = PeerGetTime();
        for (auto it = m_Tests.begin(); it != m_Tests.end();)
        {
            if (Step(it->second, now))
                it = m_Tests.erase(it);
            else
                ++it;
        }
    }

private:
    struct NatTest
    {
        SystemAddress seen;
        uint32_t nonce = 0;
        int step = 0;  // 1 other address, 2 other port, 3 echo
        uint64_t stepEndMs = 0;
        unsigned probesSent = 0;
        uint64_t nextProbeMs = 0;
        bool answered[3] = {};
    };

    static bool Less(const SystemAddress& a, const SystemAddress& b)
    {
        return a.binaryAddress != b.binaryAddress ? a.binaryAddress < b.binaryAddress : a.port < b.port;
    }

    void Answer(const SystemAddress& to, uint8_t type)
    {
        if (m_Options.hostile)
            type = uint8_t(m_Hostile->Chance(60) ? m_Hostile->Next(5) : m_Hostile->Next(256));
        BitStream answer;
        answer.Write(uint8_t(kIDNatTypeDetectionAnswer));
        answer.Write(type);
        SendReliable(*m_Peer, answer, to);
        ServiceLog("NAT type of %s: %u", to.ToString().c_str(), unsigned(type));
    }

    void Probe(PeerInterface& from, const NatTest& test, uint8_t kind)
    {
        BitStream probe;
        probe.Write(kTesterProbeKind);
        probe.Write(kind);
        probe.Write(test.nonce);
        from.SendUnconnected(test.seen, probe.GetData(), probe.GetNumberOfBytesUsed());
    }

    void BeginStep(NatTest& test, int step, uint64_t now)
    {
        test.step = step;
        test.stepEndMs = now + kStepMs;
        test.probesSent = 0;
        test.nextProbeMs = now;
        if (step == 3)
        {
            BitStream request;
            request.Write(uint8_t(kIDNatTypeEchoRequest));
            request.Write(test.nonce);
            request.Write(m_EchoPeer->GetInternalID().port);
            SendReliable(*m_Peer, request, test.seen);
        }
    }

    // Runs one test's timers; true once it has answered.
    bool Step(NatTest& test, uint64_t now)
    {
        if (test.step == 1 || test.step == 2)
        {
            const int kind = test.step;
            if (test.answered[kind])
            {
                Answer(test.seen, uint8_t(kind));
                return true;
            }
            if (test.probesSent < kProbesPerStep && now >= test.nextProbeMs)
            {
                Probe(test.step == 1 ? *m_OtherAddress : *m_OtherPort, test, uint8_t(kind));
                ++test.probesSent;
                test.nextProbeMs = now + kStepMs / (kProbesPerStep + 1);
            }
            if (now >= test.stepEndMs)
                BeginStep(test, test.step + 1, now);
            return false;
        }
        for (const EchoCollector::Echo& echo : m_Echoes.echoes)
        {
            if (echo.nonce != test.nonce || echo.from.binaryAddress != test.seen.binaryAddress)
                continue;
            Answer(test.seen, echo.from.port != test.seen.port ? 4 : 3);
            return true;
        }
        if (now >= test.stepEndMs)
        {
            // No echo came back: the flow out is not filtered, so the router keeps its mapping.
            Answer(test.seen, 3);
            return true;
        }
        return false;
    }

    void Handle(Packet& packet)
    {
        const uint8_t id = packet.length ? packet.data[0] : 0;
        const SystemAddress from = packet.systemAddress;
        BitStream in(packet.data + 1, packet.length - 1);
        switch (id)
        {
            case kIDNewIncomingConnection:
                return;
            case kIDConnectionRequestAccepted:
            {
                // A game's port answered the public address test: close the connection again.
                auto test = m_PublicTests.find(from);
                if (test != m_PublicTests.end())
                {
                    ServiceLog("reached %s: its port accepts connections", from.ToString().c_str());
                    m_PublicTests.erase(test);
                }
                m_Peer->CloseConnection(from, true, 0);
                return;
            }
            case kIDConnectionAttemptFailed:
            case kIDNoFreeIncomingConnections:
            case kIDInvalidPassword:
            case kIDRSAPublicKeyMismatch:
            case kIDConnectionBanned:
            {
                auto test = m_PublicTests.find(from);
                if (test == m_PublicTests.end())
                    return;
                ServiceLog("could not reach %s: its port is blocked", from.ToString().c_str());
                const uint8_t blocked = kPortBlocked;
                m_Peer->Send(&blocked, 1, HIGH_PRIORITY, RELIABLE, 0, test->second, false);
                m_PublicTests.erase(test);
                return;
            }
            case kIDDisconnectionNotification:
            case kIDConnectionLost:
                m_Tests.erase(from);
                return;
            case kIDNatTypeDetectionRequest:
                Request(packet, in);
                return;
            case kIDNatTypeProbeReceived:
            {
                uint8_t kind = 0;
                uint32_t nonce = 0;
                auto test = m_Tests.find(from);
                if (packet.length != 6 || !in.Read(kind) || !in.Read(nonce) || kind < 1 || kind > 2 || test == m_Tests.end() ||
                    test->second.nonce != nonce)
                {
                    ServiceLog("dropped a malformed probe report of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
                    return;
                }
                // Only the probe of the step running counts: a late one of an earlier step does too.
                test->second.answered[kind] = true;
                return;
            }
            case kPublicTest:
            {
                uint32_t port = 0;
                if (packet.length != 5 || !in.Read(port) || port == 0 || port > 0xFFFF)
                {
                    ServiceLog("dropped a malformed public address test request of %u bytes from %s", unsigned(packet.length),
                               from.ToString().c_str());
                    return;
                }
                if (m_Options.hostile)
                {
                    if (m_Hostile->Chance(50))
                    {
                        const uint8_t blocked = kPortBlocked;
                        m_Peer->Send(&blocked, 1, HIGH_PRIORITY, RELIABLE, 0, from, false);
                    }
                    m_Hostile->Spray(*m_Peer, from);
                    return;
                }
                const SystemAddress target(from.binaryAddress, uint16_t(port));
                if (m_PublicTests.size() >= 256 || SameAddress(target, from))
                    return;
                ServiceLog("trying %s for %s", target.ToString().c_str(), from.ToString().c_str());
                m_PublicTests[target] = from;
                if (!m_Peer->Connect(target.ToString(false).c_str(), target.port, nullptr, 0, 0, m_Options.publicTestAttempts,
                                     m_Options.publicTestIntervalMs))
                {
                    const uint8_t blocked = kPortBlocked;
                    m_Peer->Send(&blocked, 1, HIGH_PRIORITY, RELIABLE, 0, from, false);
                    m_PublicTests.erase(target);
                }
                return;
            }
            default:
                ServiceLog("dropped message %u of %u bytes from %s", unsigned(id), unsigned(packet.length), from.ToString().c_str());
                return;
        }
    }

    void Request(Packet& packet, BitStream& in)
    {
        const SystemAddress from = packet.systemAddress;
        uint32_t nonce = 0;
        uint16_t boundPort = 0;
        uint8_t count = 0;
        std::vector<uint32_t> addresses;
        bool ok = in.Read(nonce) && in.Read(boundPort) && in.Read(count) && count <= kMaxReportedAddresses &&
                  packet.length == 8 + 4u * count;
        for (uint8_t i = 0; ok && i < count; ++i)
        {
            uint32_t address = 0;
            ok = in.ReadBytes(&address, 4);
            addresses.push_back(address);
        }
        if (!ok)
        {
            ServiceLog("dropped a malformed NAT type request of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
            return;
        }
        if (m_Options.hostile)
        {
            Answer(from, 0);
            m_Hostile->Spray(*m_Peer, from);
            return;
        }
        if (boundPort == from.port && std::find(addresses.begin(), addresses.end(), from.binaryAddress) != addresses.end())
        {
            Answer(from, 0);
            return;
        }
        if (m_Tests.size() >= 256)
            return;
        NatTest& test = m_Tests[from];
        test = NatTest();
        test.seen = from;
        test.nonce = nonce;
        BeginStep(test, m_OtherAddress ? 1 : 2, PeerGetTime());
    }

    std::unique_ptr<PeerInterface> m_OtherPort;
    std::unique_ptr<PeerInterface> m_EchoPeer;
    std::unique_ptr<PeerInterface> m_OtherAddress;
    EchoCollector m_Echoes;
    std::map<SystemAddress, NatTest, bool (*)(const SystemAddress&, const SystemAddress&)> m_Tests{ &Less };
    std::map<SystemAddress, SystemAddress, bool (*)(const SystemAddress&, const SystemAddress&)> m_PublicTests{ &Less };
};
}

std::unique_ptr<NetService> MakeConnectionTesterService()
{
    return std::make_unique<ConnectionTesterService>();
}

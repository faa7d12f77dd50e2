#pragma once
// The outside services games reach through the network manager: the NAT facilitator, the relay proxy,
// the connection tester and the master server, each one peer of the peer library (and the tester a few
// more sockets) serviced by the program's loop (main.cpp). Each service trusts nothing it receives:
// every field is checked, every table bounded, and whatever does not fit is logged and dropped.
//
// In hostile mode a service answers with random and lying messages instead of the right ones, so that
// the games' handling of damaged replies can be exercised; the addresses it lies about are on the
// loopback network only.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"

class BitStream;
class PeerInterface;

struct ServiceOptions
{
    uint16_t port = 0;
    // The address the service's sockets bind; empty binds every interface.
    std::string bindAddress;
    bool hostile = false;
    uint32_t seed = 1;
    int maxConnections = 256;
    // Relay proxy: the password clients and servers present; the relay ports handed out (first == 0:
    // none).
    std::string password;
    uint16_t relayPortFirst = 10747;
    uint16_t relayPortLast = 10846;
    // Connection tester: the second address its probes come from (empty: none, so a full cone NAT is
    // reported as address restricted), and how it tries to reach a game's port.
    std::string alternateAddress;
    unsigned publicTestAttempts = 12;
    unsigned publicTestIntervalMs = 500;
};

// Random and lying messages of hostile mode.
class HostileReplies
{
public:
    explicit HostileReplies(uint32_t seed) : m_Random(seed) {}
    uint32_t Next(uint32_t bound) { return bound ? std::uniform_int_distribution<uint32_t>(0, bound - 1)(m_Random) : 0; }
    bool Chance(unsigned percent) { return Next(100) < percent; }
    // Up to maxBytes random bytes.
    std::vector<uint8_t> Bytes(size_t maxBytes);
    // A random message: the given ID (or a random one) followed by random bytes.
    std::vector<uint8_t> Message(int id, size_t maxBytes);
    // A random address of the loopback network, with a random port: where lies may point.
    SystemAddress LoopbackAddress();
    // Sends a few random messages and unconnected datagrams to target.
    void Spray(PeerInterface& peer, const SystemAddress& target);

private:
    std::mt19937 m_Random;
};

class NetService
{
public:
    virtual ~NetService();
    // Opens the sockets; false (logged) when they cannot be bound.
    virtual bool Start(const ServiceOptions& options) = 0;
    // One round: every received message handled, timers run.
    virtual void Update() = 0;
    // The port of the service's peer (once started).
    uint16_t GetPort() const;

protected:
    // What every service's Start begins with: the options kept, hostile mode's replies seeded, the
    // service's peer started on the options' address and port; false (logged) when it cannot be bound.
    bool StartMainPeer(const ServiceOptions& options);

    ServiceOptions m_Options;
    std::unique_ptr<HostileReplies> m_Hostile;
    std::unique_ptr<PeerInterface> m_Peer;
};

std::unique_ptr<NetService> MakeFacilitator();
std::unique_ptr<NetService> MakeRelayProxy();
std::unique_ptr<NetService> MakeConnectionTesterService();
std::unique_ptr<NetService> MakeMasterServer();

// Starts a peer of the service on the options' address and port; null (logged) on failure.
std::unique_ptr<PeerInterface> StartServicePeer(const ServiceOptions& options, uint16_t port, const std::string& bindAddress);

// Sends a stream reliable and ordered at high priority.
bool SendReliable(PeerInterface& peer, const BitStream& stream, const SystemAddress& target);
bool SendBytes(PeerInterface& peer, const std::vector<uint8_t>& bytes, const SystemAddress& target);

void ServiceLog(const char* format, ...);

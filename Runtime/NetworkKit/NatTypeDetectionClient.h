#pragma once
// Asks a connection tester which kind of NAT this peer is behind. The tester compares the address it
// sees with the addresses this peer reports (equal: no NAT), then sends unconnected probes from another
// address and port (received: full cone) and from another port of its own address (received: address
// restricted), and finally asks for an echo to a third port of its own: a router that gives that flow
// another port is symmetric, else port restricted. The tester sends the verdict; the plug-in reports it
// as 108 followed by the type byte, from the tester's address.
//
// Messages (first byte the ID, numbers in network byte order):
//   105 peer -> tester:   nonce u32, bound port u16, address count u8 (at most kMaxAddresses), the IPv4
//                         addresses of this machine (4 bytes each, in address order)
//   106 peer -> tester:   probe kind u8, nonce u32 (a probe of that kind arrived)
//   104 tester -> peer:   nonce u32, port u16 (send echoes to that port of the tester's address)
//   107 tester -> peer:   NAT type u8
// Unconnected datagrams: tester probes kind u8 (3), probe kind u8 (1 other address, 2 other port),
// nonce u32; peer echoes kind u8 (4), nonce u32.
// Only the tester being asked is listened to, and only while a detection runs; the type byte is passed
// on as the tester sent it (the caller judges it).

#include <cstdint>
#include <vector>

#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/NetworkKit/PeerTypes.h"

class NatTypeDetectionClient : public PeerPlugin
{
public:
    static constexpr size_t kMaxAddresses = 16;
    static constexpr unsigned kEchoCount = 3;
    static constexpr unsigned kEchoIntervalMs = 100;

    // Starts a detection against the tester, to which the peer is connected; false when the request
    // could not be sent. A running detection is replaced.
    bool DetectNATType(const SystemAddress& tester);
    bool IsDetecting() const { return m_Detecting; }

    void Update() override;
    bool OnReceive(Packet& packet) override;
    void OnUnconnected(const uint8_t* data, size_t length, const SystemAddress& from) override;
    void OnDetach() override { m_Detecting = false; }

private:
    SystemAddress m_Tester;
    uint32_t m_Nonce = 0;
    bool m_Detecting = false;
    bool m_Reported[3] = {};
    SystemAddress m_EchoTarget;
    unsigned m_EchoesLeft = 0;
    uint64_t m_NextEchoMs = 0;
};

// The IPv4 addresses of this machine's interfaces that are up, loopback included, in interface order
// (network byte order), at most NatTypeDetectionClient::kMaxAddresses.
std::vector<uint32_t> GetMachineIPv4Addresses();

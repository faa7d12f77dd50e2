#pragma once
// NAT punch-through through a facilitator that both ends are connected to. The asking end names the
// other by its GUID; the facilitator sends each end the other's address as it sees it, and both then
// send unconnected probes to that address, answering every probe they receive, so that each router on
// the way learns the flow before the other end's probes arrive. An end that gets an answer has a path:
// it reports 74 with the address the answer came from, and the asking end then connects there.
//
// Messages (first byte the ID, numbers in network byte order, addresses in the 6-byte form):
//   60 asking end -> facilitator: target GUID u64
//   61 facilitator -> both ends:  session u64, other end's GUID u64, other end's address, asking u8 (1
//                                 for the end that asked)
//   62 facilitator -> asking end: reason u8 (69 target not connected, 71 target lost), target GUID u64
//   63 end -> facilitator:        session u64, success u8
// Unconnected probes: kind u8 (1 probe, 2 answer), session u64, sender's GUID u64.
// Reports to the caller (packet address and GUID as noted):
//   69, 71: target GUID u64 (from the facilitator; GUID the target)
//   73: one bit, set when this end asked (from the other end's address; GUID the other end)
//   74: asking u8 (from the address the answer came from; GUID the other end)
// Only the facilitator named by SetFacilitator or OpenNAT is listened to; every field is checked before
// use and anything else is dropped with an error.

#include <cstdint>
#include <vector>

#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/NetworkKit/PeerTypes.h"

class NatPunchthroughClient : public PeerPlugin
{
public:
    static constexpr unsigned kProbeIntervalMs = 100;
    static constexpr unsigned kAttemptMs = 4000;
    static constexpr size_t kMaxAttempts = 16;

    // The facilitator whose coordination this end accepts (a server's, which never asks).
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    const SystemAddress& GetFacilitator() const { return m_Facilitator; }
    // Asks the facilitator, to which the peer is connected, to coordinate a punch-through to the end of
    // that GUID; the outcome arrives as 69, 71, 73 or 74. False when the request could not be sent.
    bool OpenNAT(const PeerGUID& target, const SystemAddress& facilitator);

    void Update() override;
    bool OnReceive(Packet& packet) override;
    void OnUnconnected(const uint8_t* data, size_t length, const SystemAddress& from) override;
    void OnDetach() override { m_Attempts.clear(); }

    size_t GetAttemptCount() const { return m_Attempts.size(); }

private:
    struct Attempt
    {
        uint64_t session = 0;
        PeerGUID other;
        SystemAddress target;
        bool asking = false;
        bool succeeded = false;
        uint64_t nextProbeMs = 0;
        uint64_t endMs = 0;
    };

    void Start(uint64_t session, const PeerGUID& other, const SystemAddress& target, bool asking);
    void SendProbe(const Attempt& attempt, uint8_t kind, const SystemAddress& to);
    void Ended(const Attempt& attempt, bool success);

    SystemAddress m_Facilitator;
    std::vector<Attempt> m_Attempts;
};

#pragma once
// A plug-in extends a peer with a protocol of its own: it sees every received packet before the caller
// (and may take it), receives the unconnected datagrams sent to its peer's socket with
// PeerInterface::SendUnconnected, and runs its timers once per receive call. Its reports reach the caller
// as ordinary packets (PeerInterface::PushPacket). A plug-in is borrowed by the peer while attached and
// attached to one peer at a time; it runs on the caller's thread only (inside Receive and
// ReceiveIgnoreRPC), never on the peer's service thread.

#include <cstddef>
#include <cstdint>

struct Packet;
struct SystemAddress;
class PeerInterface;

class PeerPlugin
{
public:
    PeerPlugin() = default;
    virtual ~PeerPlugin();
    PeerPlugin(const PeerPlugin&) = delete;
    PeerPlugin& operator=(const PeerPlugin&) = delete;

    // The peer this plug-in is attached to; null when detached.
    PeerInterface* GetPeer() const { return m_Peer; }

    // Once per receive call, before any packet is handed out.
    virtual void Update() {}
    // A received packet; true takes it (the peer releases it), false passes it on.
    virtual bool OnReceive(Packet& packet) { return false; }
    // An unconnected datagram sent with SendUnconnected: the bytes the sender gave, at most
    // kMaxUnconnectedBytes.
    virtual void OnUnconnected(const uint8_t* data, size_t length, const SystemAddress& from) {}
    virtual void OnAttach() {}
    virtual void OnDetach() {}

private:
    friend class PeerInterface;
    PeerInterface* m_Peer = nullptr;
};

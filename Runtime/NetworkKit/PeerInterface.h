#pragma once
// A network peer: one UDP socket that connects to other peers and accepts them, carries messages at
// reliabilities UNRELIABLE (0), UNRELIABLE_SEQUENCED (1), RELIABLE (2) and RELIABLE_ORDERED (3), runs
// remote calls by registered name, converts timestamps (27 and 8 bytes of milliseconds) to this peer's
// clock and answers unconnected pings. Connection events arrive as packets whose first byte is one of
// the IDs in PeerTypes.h (14 to 23); a remote message that starts with one of them (or with 26 or 28, or
// with one of the plug-in reports 69, 71, 73, 74 and 108) is dropped, so no peer can fake them. Passwords never cross the wire: the accepting peer sends a nonce
// and the connecting one answers its HMAC-SHA256 under the password. With InitializeSecurity on both
// ends every message is encrypted and authenticated.
//
// Threads: Startup starts the peer's own service thread, which sends, receives and queues packets,
// sleeping the given milliseconds between rounds. Every other call comes from one caller thread (the
// main thread); registered remote-call functions and attached plug-ins (PeerPlugin.h) run on that
// thread inside Receive, ReceiveIgnoreRPC or HandleRPCPacket.
// Whatever the network delivers is checked before use: a short or inconsistent message is dropped and
// logged, never read past its end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"

class BitStream;
class PeerPlugin;

// Where a peer's socket is bound: port 0 lets the system choose; a null or empty host binds every
// interface.
struct SocketDescriptor
{
    uint16_t port = 0;
    const char* hostAddress = nullptr;
};

typedef void (*RPCFunction)(RPCParameters* parameters);

// Remote-call names are shorter than this, in bytes.
constexpr size_t kMaxRPCNameChars = 256;

// One remote call read from its packet (ReadRPCPacket): the name, the sender's timestamp (0 when none was
// sent) and the parameters' bits, copied into the record (into `large` when they do not fit `small`).
struct ReceivedRPC
{
    char name[kMaxRPCNameChars];
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    const uint8_t* parameters = nullptr;
    uint8_t small[512];
    std::vector<uint8_t> large;
};

class PeerInterface
{
public:
    PeerInterface();
    ~PeerInterface();
    PeerInterface(const PeerInterface&) = delete;
    PeerInterface& operator=(const PeerInterface&) = delete;

    // Opens the socket and starts the service thread. maxConnections bounds incoming and outgoing
    // connections together. The thread's sleep ends early when a datagram arrives or a message is
    // queued, so neither waits for it. False (logged) when the socket cannot be bound or the peer
    // already runs.
    bool Startup(unsigned maxConnections, int threadSleepMilliseconds, const SocketDescriptor* descriptors,
                 unsigned descriptorCount, int threadPriority = -99999);
    // Sends pending notices for up to blockMilliseconds (0: none, connections simply dropped), then
    // closes everything and stops the thread.
    void Shutdown(unsigned blockMilliseconds, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
    bool IsActive() const;

    // Encrypts the connections made or accepted from now on: an X25519 key agreement at connect, then
    // ChaCha20-Poly1305 on every message. Both ends must turn it on, else the connection is refused with
    // 21. Keys are made per connection: preset keys are refused (false, logged).
    bool InitializeSecurity(const char* publicKey, const char* privateKey);
    void DisableSecurity();

    void SetMaximumIncomingConnections(unsigned short count);
    unsigned short GetMaximumIncomingConnections() const;
    // The password incoming connections must prove (bytes, not text); empty accepts any.
    void SetIncomingPassword(const char* password, int length);
    // Copies at most *length bytes; *length becomes the password's length.
    void GetIncomingPassword(char* password, int* length);

    // Starts connecting; the outcome arrives as 14, 15 (no answer within attempts × interval), 16, 18,
    // 21 or 23. False for an unresolvable host or no free slot.
    bool Connect(const char* host, uint16_t remotePort, const char* password, int passwordLength,
                 unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
                 unsigned timeBetweenSendConnectionAttemptsMs = 500, uint32_t timeoutTime = 0);
    // Drops a connection; with a notification the other end receives 19.
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                         uint8_t orderingChannel = 0);
    bool IsConnected(const SystemAddress& target) const;
    // Connections made, accepted or being made; the most Startup allows.
    unsigned NumberOfConnections() const;
    unsigned GetMaximumNumberOfPeers() const;
    // How long a silent connection lives before 20 (milliseconds); the unassigned address sets the
    // default of later connections too.
    void SetTimeoutTime(uint32_t timeMs, const SystemAddress& target);

    // Sends the stream's bytes to target, or to everyone but target when broadcast. False when there is
    // nobody to send to or the peer is not running.
    bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast);

    // The next packet, or null; remote-call packets are run instead of being returned.
    Packet* Receive();
    // The next packet, remote-call packets (11, timestamped or not) included.
    Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);

    // Names are unique; a second registration replaces the function.
    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function);
    void UnregisterAsRemoteProcedureCall(const char* name);
    // Calls `name` at the target (or everyone but it, when broadcast) with the stream's bits; with
    // includedTimestamp the call carries that time of this peer's clock.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             uint8_t orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp);
    // The same, sent to target with a relay prefix when relayTarget is assigned: the relay type byte,
    // for type 134 followed by the relay target's 6 bytes, then the remote-call packet.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             uint8_t orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp,
             uint8_t relayType, const SystemAddress& relayTarget);
    // Runs one remote-call packet as Receive would, with sender as the caller; null on success, else
    // the reason (valid until the next call).
    const char* HandleRPCPacket(const uint8_t* data, int length, const SystemAddress& sender);
    // Reads one remote-call packet (11, timestamped or not) without running it, for a caller that
    // dispatches calls itself; null on success, else the reason (valid until the next call).
    const char* ReadRPCPacket(const uint8_t* data, int length, ReceivedRPC& call);

    // An unconnected ping; the answer arrives as 28 followed by the 8-byte time the ping was sent.
    void Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections = false);
    // Round trips in milliseconds, -1 when not connected.
    int GetAveragePing(const SystemAddress& target) const;
    int GetLastPing(const SystemAddress& target) const;
    void SetOccasionalPing(bool doPing);

    // The bound address of this peer's socket (the unassigned address when not running).
    SystemAddress GetInternalID() const;
    // This peer's address as target sees it, learnt at connect; unassigned when unknown.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // The GUID of a connected peer; this peer's own for the unassigned address.
    PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const;

    // Received messages dropped as damaged or hostile since start-up.
    unsigned GetDroppedMessageCount() const;
    // How long the service thread waits for traffic between rounds: the start-up's sleep while a
    // connection exists in any state (handshakes and closings too) or a plug-in is attached, else 100 ms,
    // so that an idle peer does not wake a thousand times a second.
    int GetServiceWaitMilliseconds() const;

    // Plug-ins see received packets in attach order before the caller does; the peer borrows them
    // until DetachPlugin or its destruction. Attaching one twice does nothing.
    void AttachPlugin(PeerPlugin* plugin);
    void DetachPlugin(PeerPlugin* plugin);
    // Sends one unconnected datagram (at most kMaxUnconnectedBytes) from this peer's socket; the
    // receiving peer hands it to its plug-ins. False when the peer is not running or the data too long.
    static constexpr size_t kMaxUnconnectedBytes = 256;
    bool SendUnconnected(const SystemAddress& target, const uint8_t* data, size_t length);
    // Queues a packet for the caller as if it had been received from `from` (plug-in reports).
    void PushPacket(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& guid);

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

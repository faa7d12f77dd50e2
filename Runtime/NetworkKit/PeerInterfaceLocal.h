#pragma once
// The peer's parts that its files share: the wire's constants and helpers (namespace PeerWire) and the
// peer's state, PeerInterface::Impl. The peer is one class over the files of this folder by topic: the
// calls of PeerInterface.h (PeerInterface.cpp), remote calls by name (PeerInterfaceRPC.cpp), the service
// thread with its receiving, sending and drop log (PeerInterfaceService.cpp), the connection handshake
// (PeerInterfaceHandshake.cpp), and the wire's addresses, password check, keys and sealed messages
// (PeerInterfaceSecurity.cpp). Internal to the kit: ENet's and OpenSSL's headers stay behind it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>
#include <openssl/evp.h>

#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// ENet channels: 0 unreliable and sequenced traffic, 1 reliable (ordered by ENet), 2 the handshake.
// Handshake messages, reliable, first byte the kind:
//   challenge  server -> client: nonce[16], server GUID u64, server clock u64, client address as seen (6)
//   answer     client -> server: HMAC-SHA256(password, nonce)[32], client GUID u64, echoed server clock
//              u64, client clock u64, server address as seen (6)
//   accept     server -> client: echoed client clock u64, server clock u64
//   refuse     server -> client: reason u8 (18 no free incoming connections, 21 one end encrypts and
//              the other does not, 23 invalid password)
// When security is on, the challenge and the answer end with the sender's X25519 public key (32 bytes);
// both sides derive one ChaCha20-Poly1305 key per direction from the shared secret, and every data
// message then travels as: counter u64 (the nonce, counting per direction), ciphertext, 16-byte tag.
// A message whose tag fails is dropped and counted. Each side measures the round trip of its own clock through the echo and keeps the offset that turns
// the other side's clock into its own. Unconnected pings bypass ENet on the same socket: kRawMagic, a
// kind byte, the sender's clock u64. Plug-in datagrams do too: kRawMagic, kRawPlugin, the plug-in's bytes.
namespace PeerWire
{
enum : uint8_t
{
    kChannelUnreliable = 0,
    kChannelReliable = 1,
    kChannelHandshake = 2,
    kChannelCount = 3
};

enum : uint8_t
{
    kHandshakeChallenge = 1,
    kHandshakeAnswer = 2,
    kHandshakeAccept = 3,
    kHandshakeRefuse = 4
};

const size_t kNonceBytes = 16;
const size_t kMacBytes = 32;
const size_t kChallengeBytes = 1 + kNonceBytes + 8 + 8 + 6;
const size_t kAnswerBytes = 1 + kMacBytes + 8 + 8 + 8 + 6;
const size_t kAcceptBytes = 1 + 8 + 8;
const size_t kRefuseBytes = 2;
const size_t kPublicKeyBytes = 32;
const size_t kKeyBytes = 32;
const size_t kTagBytes = 16;
const size_t kSealedOverhead = 8 + kTagBytes;

// The data of an intended disconnect; a time-out carries 0.
const enet_uint32 kDisconnectNotice = 0x4E504443u;

const uint8_t kRawMagic[6] = { 0xFF, 0xFF, 'N', 'P', 'U', 'N' };
const uint8_t kRawPing = 1;
const uint8_t kRawPingIfAccepting = 2;
const uint8_t kRawPong = 28;
const uint8_t kRawPlugin = 3;
const size_t kRawBytes = sizeof kRawMagic + 1 + 8;

// Packet records kept for reuse, at most this many; a buffer beyond the size is not kept.
const size_t kSparePackets = 1024;
const size_t kMaxSparePacketBytes = 1024;
// Caller messages handed to ENet in one service round.
const size_t kMessagesPerRound = 256;
// The service thread's wait while nothing is connected or connecting (see Impl::sleepMs).
const int kIdleWaitMs = 100;
// Dropped messages: at most this many lines in full per interval, the others summed up in one.
const uint64_t kDropLogIntervalMs = 5000;
const size_t kDropLinesPerInterval = 16;
const uint32_t kDefaultTimeoutMs = 10000;

struct OwnedPacket : Packet
{
    // Messages up to kInlineBytes stay in the record itself; longer ones use `bytes`.
    static constexpr size_t kInlineBytes = 128;
    uint8_t inlineBytes[kInlineBytes];
    std::vector<uint8_t> bytes;
    // An unconnected plug-in datagram: for the plug-ins, never handed to the caller.
    bool forPlugins = false;
};

// Reports of the plug-ins; a connected peer may not send them.
inline bool IsPluginReport(uint8_t id)
{
    return id == 69 || id == 71 || id == 73 || id == 74 || id == 108;
}

// Gives back a reference the peer took on an ENet packet.
inline void ReleaseReference(ENetPacket* packet)
{
    if (--packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

inline void PutU64(uint8_t* out, uint64_t v)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = static_cast<uint8_t>(v);
}

inline uint64_t GetU64(const uint8_t* in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | in[i];
    return v;
}

inline SystemAddress FromENet(const ENetAddress& a)
{
    return SystemAddress(a.host, a.port);
}


// A remote's address in the handshake's six bytes, and back.
void PutAddress(uint8_t* out, const SystemAddress& a);
SystemAddress GetAddress(const uint8_t* in);
// The challenge's answer: HMAC-SHA256 of the nonce under the password.
void PasswordMac(const std::string& password, const uint8_t* nonce, uint8_t* mac);

struct KeyPair
{
    EVP_PKEY* key = nullptr;
    uint8_t publicKey[kPublicKeyBytes] = {};

    KeyPair() = default;
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    ~KeyPair();

    // A new X25519 key and its public half; false when OpenSSL cannot make one.
    bool Generate();
};

// The two direction keys from our key and the other side's public key; false for a key that gives no
// usable secret (OpenSSL refuses the all-zero result of small-order points).
bool DeriveKeys(const KeyPair& own, const uint8_t* otherPublic, bool weAreClient, uint8_t* sendKey, uint8_t* recvKey);
// A data message sealed under the key with the counter as its nonce (counter, ciphertext, tag), and
// opened back; false when OpenSSL fails or the tag does not match.
bool Seal(const uint8_t* key, uint64_t counter, const uint8_t* data, size_t length, std::vector<uint8_t>& out);
bool Open(const uint8_t* key, const uint8_t* sealed, size_t length, std::vector<uint8_t>& out);
}

struct PeerInterface::Impl
{
    enum class State
    {
        Connecting,      // outgoing, waiting for the challenge
        AwaitingAnswer,  // incoming, challenge sent
        AwaitingAccept,  // outgoing, answer sent
        Connected,
        Closing          // refused or closed by us: its end is not reported
    };

    struct Remote
    {
        ENetPeer* peer = nullptr;
        SystemAddress address;
        PeerGUID guid;
        State state = State::Connecting;
        bool incoming = false;
        std::string password;
        uint8_t nonce[PeerWire::kNonceBytes] = {};
        uint64_t deadline = 0;
        uint64_t sentClock = 0;
        int64_t clockOffset = 0;
        SystemAddress externalID;
        std::unique_ptr<PeerWire::KeyPair> keys;
        bool isSecure = false;
        uint8_t sendKey[PeerWire::kKeyBytes] = {};
        uint8_t recvKey[PeerWire::kKeyBytes] = {};
        uint64_t sendCounter = 0;
        // Reliable messages not yet handed to ENet (see Feed), each holding a reference of ours.
        std::deque<ENetPacket*> backlog;

        Remote() = default;
        Remote(const Remote&) = delete;
        Remote& operator=(const Remote&) = delete;
        ~Remote() { DropBacklog(); }
        // With the mutex held; ENet drops its own queue at a disconnect the same way.
        void DropBacklog()
        {
            for (ENetPacket* packet : backlog)
                PeerWire::ReleaseReference(packet);
            backlog.clear();
        }
    };

    mutable Mutex mutex;
    ENetHost* host = nullptr;
    Thread thread;
    // The service thread waits on the socket and on wakeFd, at most sleepMs: a datagram (data or an
    // acknowledgement) is serviced as it arrives, and the first message queued since the thread last
    // woke (wakePending clear) wakes it at once, so a send never waits for the sleep to end. With no
    // connection in any state and no plugin nothing falls due between datagrams and wakes, and the
    // thread waits kIdleWaitMs: an idle server does not wake a thousand times a second.
    int socketFd = -1;
    int wakeFd = -1;
    std::atomic<bool> wakePending { false };
    std::atomic<bool> stopping { false };
    int sleepMs = 0;
    unsigned maxConnections = 0;
    unsigned short maxIncoming = 0;
    std::string incomingPassword;
    uint32_t defaultTimeoutMs = PeerWire::kDefaultTimeoutMs;
    PeerGUID guid;
    std::vector<std::unique_ptr<Remote>> remotes;
    // Received packets, under the mutex. The caller takes them all at once into `delivered` and hands
    // back the packets it is done with through `released`, both without the lock; they return to
    // `spare` (under the mutex), buffers and all, for the packets queued next. ENet's own packets are
    // made and freed on the service thread alone.
    std::deque<PeerWire::OwnedPacket*> received;
    std::deque<PeerWire::OwnedPacket*> delivered;
    std::vector<PeerWire::OwnedPacket*> released;
    std::vector<PeerWire::OwnedPacket*> spare;
    // Messages the caller sent: the caller appends them under outgoingMutex alone (never waiting for
    // a service round, which holds `mutex` throughout) and the service thread hands them to ENet in
    // order. Whether a message has somebody to go to is answered from `connected`, the addresses of
    // the connected remotes as the last service round or caller call left them. Lock order: `mutex`,
    // then outgoingMutex.
    struct OutgoingMessage
    {
        size_t offset;
        size_t length;
        SystemAddress target;
        PacketReliability reliability;
        bool broadcast;
    };
    Mutex outgoingMutex;
    bool running = false;
    std::vector<SystemAddress> connected;
    std::vector<OutgoingMessage> outgoing;
    std::vector<uint8_t> outgoingBytes;
    std::vector<OutgoingMessage> sending;
    std::vector<uint8_t> sendingBytes;
    size_t sendingNext = 0;
    // Its own lock: a remote call looked up never waits for a service round.
    Mutex functionsMutex;
    std::map<std::string, RPCFunction, std::less<>> functions;
    std::string lastRPCError;
    std::atomic<unsigned> dropped { 0 };
    // The drop log's interval (Drop): when it began, the kinds logged in it, what was only counted.
    uint64_t dropIntervalStart = 0;
    std::vector<std::string> dropKindsLogged;
    unsigned dropsUnlogged = 0;
    std::string lastUnloggedDrop;
    SystemAddress lastUnloggedFrom;
    bool occasionalPing = false;
    bool securityOn = false;
    std::vector<PeerPlugin*> plugins;
    std::atomic<bool> hasPlugins { false };
    std::vector<uint8_t> sealScratch;

    // The peer whose service round runs on this thread, for ENet's raw-datagram callback.
    static thread_local Impl* s_Servicing;

    ~Impl();

    // ---- Packets and the drop log (PeerInterfaceService.cpp); the mutex is held unless said.
    PeerWire::OwnedPacket* NewPacket();
    // Caller side: the next received packet, or null.
    PeerWire::OwnedPacket* TakeReceived();
    // Caller side: gives the packet back to the service thread, which made it and frees or reuses it.
    void ReleasePacket(PeerWire::OwnedPacket* p) { released.push_back(p); }
    // Keeps at most kSparePackets records for reuse; on the service thread (records are made and freed
    // there alone, the allocator's fast path).
    void TrimSpare();
    // Drops are logged at a bounded rate, whoever sends them and however fast: within one interval each
    // kind of drop is logged once, up to kDropLinesPerInterval lines; the rest are counted and summed up
    // in one line when the interval is over (by the next drop or service round, or at shutdown).
    void Drop(const std::string& what, const SystemAddress& from);
    // The line for the drops of the current interval that were counted, not logged.
    void LogDropSummary(uint64_t now);
    // Once the interval is over: its summary, and a new interval.
    void NextDropIntervalIfDue(uint64_t now);
    void LogDropSummaryIfDue();
    // A received message (or connection event) for the caller.
    void Queue(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& fromGuid);
    void QueueEvent(uint8_t id, const Remote& r) { Queue(&id, 1, r.address, r.guid); }

    // ---- Remotes.
    Remote* Find(const SystemAddress& address) const
    {
        for (const auto& r : remotes)
            if (r->address == address)
                return r.get();
        return nullptr;
    }
    void Forget(Remote* r);
    unsigned CountIncoming() const
    {
        unsigned n = 0;
        for (const auto& r : remotes)
            n += r->incoming && r->state != State::Closing;
        return n;
    }

    // ---- The handshake (PeerInterfaceHandshake.cpp), on the service thread.
    void Refuse(Remote& r, uint8_t reason);
    void OnConnect(ENetPeer* peer);
    void OnDisconnect(ENetPeer* peer, enet_uint32 data);
    void OnHandshake(Remote& r, const uint8_t* data, size_t length);
    // Ends the connections whose handshake is past its deadline, and loses those that acknowledged
    // nothing for their time-out. ENet itself gives up on a silent peer only when a resend falls due
    // after the time-out, and its resends back off by doubling, so its own verdict comes anywhere up
    // to twice the time-out late.
    void CheckDeadlines();

    // ---- The service thread (PeerInterfaceService.cpp).
    void SendRaw(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length, enet_uint32 flags);
    void OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length);
    // An unconnected datagram (ping, pong, plug-in): 1 when it was ours, 0 for ENet to read.
    int OnRawDatagram(ENetHost* h);
    static int ENET_CALLBACK Intercept(ENetHost* h, ENetEvent*);
    // One round over the socket; the mutex is held.
    // ENet walks all of a connection's queued commands on every send, even those the reliable window
    // holds back, so a burst handed over whole costs every round of the burst. Reliable messages
    // therefore wait in the remote's backlog while ENet still has commands queued for it, and are
    // handed over when its queue ran empty, up to a quarter window beyond what may be in flight: the
    // window and a little ready behind it as acknowledgements free it. The order is the order of
    // Send. True when something was handed over.
    bool Feed(Remote& r);
    // Sends at once, or behind the remote's backlog (reliable messages, see Feed). The caller keeps
    // its own reference to the packet.
    bool SendOrHold(Remote& r, uint8_t channel, ENetPacket* packet);
    bool FeedAll();
    // Hands the caller's messages to ENet in the order sent, at most kMessagesPerRound of them, so
    // that a burst is sent while acknowledgements keep coming in rather than after all of it was
    // packed; the mutex is held. True when something was handed over.
    bool SendOutgoing();
    bool HasMoreToSend() const { return sendingNext < sending.size(); }
    // Whether a message to target (or to all but it) has anybody to go to; outgoingMutex is held.
    bool HasRecipient(const SystemAddress& target, bool broadcast) const
    {
        for (const SystemAddress& address : connected)
            if (broadcast ? address != target : address == target)
                return true;
        return false;
    }
    // Renews `connected` from the remotes; the mutex is held.
    void PublishConnections();
    void Service(enet_uint32 waitMs);
    // After queueing outgoing data, from the caller's thread.
    void Wake();
    // No connection in any state (ENet's own handshakes included) and no plugin: nothing falls due
    // between datagrams and wakes. The mutex is held.
    bool IsIdle() const;
    // The service thread's wait between rounds: kIdleWaitMs while idle, else sleepMs. The mutex is held.
    int ServiceWaitMs() const;
    // Until a datagram arrives, Wake is called or the wait passes.
    void WaitForTraffic(int waitMs);
    static void* ThreadMain(void* user);
    bool SendTo(const uint8_t* data, size_t length, PacketReliability reliability, const SystemAddress& target,
                bool broadcast);
};

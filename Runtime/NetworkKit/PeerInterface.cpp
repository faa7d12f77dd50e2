#include "Runtime/NetworkKit/PeerInterface.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include <enet/enet.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/NetworkKit/StringCompressor.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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
namespace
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
bool IsPluginReport(uint8_t id)
{
    return id == 69 || id == 71 || id == 73 || id == 74 || id == 108;
}

// Gives back a reference the peer took on an ENet packet.
void ReleaseReference(ENetPacket* packet)
{
    if (--packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

void PutU64(uint8_t* out, uint64_t v)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = static_cast<uint8_t>(v);
}

uint64_t GetU64(const uint8_t* in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | in[i];
    return v;
}

SystemAddress FromENet(const ENetAddress& a)
{
    return SystemAddress(a.host, a.port);
}

void PutAddress(uint8_t* out, const SystemAddress& a)
{
    BitStream s;
    s.Write(a);
    std::memcpy(out, s.GetData(), 6);
}

SystemAddress GetAddress(const uint8_t* in)
{
    BitStream s(in, 6);
    SystemAddress a;
    (void)s.Read(a);
    return a;
}

void PasswordMac(const std::string& password, const uint8_t* nonce, uint8_t* mac)
{
    unsigned length = kMacBytes;
    static const uint8_t kEmptyKey = 0;
    HMAC(EVP_sha256(), password.empty() ? &kEmptyKey : reinterpret_cast<const uint8_t*>(password.data()),
         static_cast<int>(password.size()), nonce, kNonceBytes, mac, &length);
}

struct KeyPair
{
    EVP_PKEY* key = nullptr;
    uint8_t publicKey[kPublicKeyBytes] = {};

    KeyPair() = default;
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    ~KeyPair() { EVP_PKEY_free(key); }

    bool Generate()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
        size_t length = kPublicKeyBytes;
        const bool ok = ctx && EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_keygen(ctx, &key) > 0 &&
                        EVP_PKEY_get_raw_public_key(key, publicKey, &length) > 0 && length == kPublicKeyBytes;
        EVP_PKEY_CTX_free(ctx);
        return ok;
    }
};

// The two direction keys from our key and the other side's public key; false for a key that gives no
// usable secret (OpenSSL refuses the all-zero result of small-order points).
bool DeriveKeys(const KeyPair& own, const uint8_t* otherPublic, bool weAreClient, uint8_t* sendKey, uint8_t* recvKey)
{
    EVP_PKEY* other = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, otherPublic, kPublicKeyBytes);
    EVP_PKEY_CTX* ctx = other ? EVP_PKEY_CTX_new(own.key, nullptr) : nullptr;
    uint8_t secret[32];
    size_t length = sizeof secret;
    const bool ok = ctx && EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_derive_set_peer(ctx, other) > 0 &&
                    EVP_PKEY_derive(ctx, secret, &length) > 0 && length == sizeof secret;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(other);
    if (!ok)
        return false;
    const uint8_t* clientPublic = weAreClient ? own.publicKey : otherPublic;
    const uint8_t* serverPublic = weAreClient ? otherPublic : own.publicKey;
    for (int direction = 0; direction < 2; ++direction)
    {
        uint8_t input[32 + 3 + 2 * kPublicKeyBytes];
        std::memcpy(input, secret, 32);
        std::memcpy(input + 32, direction == 0 ? "c2s" : "s2c", 3);
        std::memcpy(input + 35, clientPublic, kPublicKeyBytes);
        std::memcpy(input + 35 + kPublicKeyBytes, serverPublic, kPublicKeyBytes);
        uint8_t* out = (direction == 0) == weAreClient ? sendKey : recvKey;
        SHA256(input, sizeof input, out);
    }
    OPENSSL_cleanse(secret, sizeof secret);
    return true;
}

void CounterNonce(uint64_t counter, uint8_t* nonce)
{
    std::memset(nonce, 0, 4);
    PutU64(nonce + 4, counter);
}

bool Seal(const uint8_t* key, uint64_t counter, const uint8_t* data, size_t length, std::vector<uint8_t>& out)
{
    out.resize(length + kSealedOverhead);
    PutU64(out.data(), counter);
    uint8_t nonce[12];
    CounterNonce(counter, nonce);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, final = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) > 0 &&
                    EVP_EncryptUpdate(ctx, out.data() + 8, &written, data, static_cast<int>(length)) > 0 &&
                    EVP_EncryptFinal_ex(ctx, out.data() + 8 + written, &final) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, kTagBytes, out.data() + 8 + length) > 0;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

bool Open(const uint8_t* key, const uint8_t* sealed, size_t length, std::vector<uint8_t>& out)
{
    if (length < kSealedOverhead + 1)
        return false;
    const size_t plain = length - kSealedOverhead;
    out.resize(plain);
    uint8_t nonce[12];
    CounterNonce(GetU64(sealed), nonce);
    uint8_t tag[kTagBytes];
    std::memcpy(tag, sealed + 8 + plain, kTagBytes);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, final = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) > 0 &&
                    EVP_DecryptUpdate(ctx, out.data(), &written, sealed + 8, static_cast<int>(plain)) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, kTagBytes, tag) > 0 &&
                    EVP_DecryptFinal_ex(ctx, out.data() + written, &final) > 0;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}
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
        uint8_t nonce[kNonceBytes] = {};
        uint64_t deadline = 0;
        uint64_t sentClock = 0;
        int64_t clockOffset = 0;
        SystemAddress externalID;
        std::unique_ptr<KeyPair> keys;
        bool isSecure = false;
        uint8_t sendKey[kKeyBytes] = {};
        uint8_t recvKey[kKeyBytes] = {};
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
                ReleaseReference(packet);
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
    uint32_t defaultTimeoutMs = kDefaultTimeoutMs;
    PeerGUID guid;
    std::vector<std::unique_ptr<Remote>> remotes;
    // Received packets, under the mutex. The caller takes them all at once into `delivered` and hands
    // back the packets it is done with through `released`, both without the lock; they return to
    // `spare` (under the mutex), buffers and all, for the packets queued next. ENet's own packets are
    // made and freed on the service thread alone.
    std::deque<OwnedPacket*> received;
    std::deque<OwnedPacket*> delivered;
    std::vector<OwnedPacket*> released;
    std::vector<OwnedPacket*> spare;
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

    static thread_local Impl* s_Servicing;

    ~Impl()
    {
        for (auto* list : { &delivered, &received })
            for (OwnedPacket* p : *list)
                delete p;
        for (auto* list : { &released, &spare })
            for (OwnedPacket* p : *list)
                delete p;
    }

    // With the mutex held.
    OwnedPacket* NewPacket()
    {
        if (spare.empty())
            return new OwnedPacket;
        OwnedPacket* p = spare.back();
        spare.pop_back();
        p->forPlugins = false;
        if (p->bytes.capacity() > kMaxSparePacketBytes)
            std::vector<uint8_t>().swap(p->bytes);
        return p;
    }

    // Caller side: the next received packet, or null.
    OwnedPacket* TakeReceived()
    {
        if (delivered.empty())
        {
            Mutex::AutoLock lock(mutex);
            delivered.swap(received);
            spare.insert(spare.end(), released.begin(), released.end());
            released.clear();
        }
        if (delivered.empty())
            return nullptr;
        OwnedPacket* p = delivered.front();
        delivered.pop_front();
        return p;
    }

    // Caller side: gives the packet back to the service thread, which made it and frees or reuses it.
    void ReleasePacket(OwnedPacket* p) { released.push_back(p); }

    // Keeps at most kSparePackets records for reuse; the mutex is held, on the service thread
    // (records are made and freed there alone, the allocator's fast path).
    void TrimSpare()
    {
        for (size_t i = kSparePackets; i < spare.size(); ++i)
            delete spare[i];
        spare.resize(std::min(spare.size(), kSparePackets));
    }

    // Drops are logged at a bounded rate, whoever sends them and however fast: within one interval each
    // kind of drop is logged once, up to kDropLinesPerInterval lines; the rest are counted and summed up
    // in one line when the interval is over (by the next drop or service round, or at shutdown). The
    // mutex is held.
    void Drop(const std::string& what, const SystemAddress& from)
    {
        ++dropped;
        NextDropIntervalIfDue(PeerGetTime());
        const bool seen = std::find(dropKindsLogged.begin(), dropKindsLogged.end(), what) != dropKindsLogged.end();
        if (!seen && dropKindsLogged.size() < kDropLinesPerInterval)
        {
            dropKindsLogged.push_back(what);
            ErrorString(Format("Network peer: dropped %s from %s", what.c_str(), from.ToString().c_str()));
            return;
        }
        ++dropsUnlogged;
        lastUnloggedDrop = what;
        lastUnloggedFrom = from;
    }

    // The line for the drops of the current interval that were counted, not logged; the mutex is held.
    void LogDropSummary(uint64_t now)
    {
        if (dropsUnlogged == 0)
            return;
        const uint64_t seconds = std::max<uint64_t>(1, (now - dropIntervalStart + 999) / 1000);
        ErrorString(Format("Network peer: dropped %u more in the last %u s, the last %s from %s",
                           dropsUnlogged, static_cast<unsigned>(seconds), lastUnloggedDrop.c_str(),
                           lastUnloggedFrom.ToString().c_str()));
        dropsUnlogged = 0;
    }

    // Once the interval is over: its summary, and a new interval; the mutex is held.
    void NextDropIntervalIfDue(uint64_t now)
    {
        if (now - dropIntervalStart < kDropLogIntervalMs)
            return;
        LogDropSummary(now);
        dropIntervalStart = now;
        dropKindsLogged.clear();
    }

    void LogDropSummaryIfDue()
    {
        if (dropsUnlogged != 0)
            NextDropIntervalIfDue(PeerGetTime());
    }

    void Queue(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& fromGuid)
    {
        OwnedPacket* p = NewPacket();
        if (length <= OwnedPacket::kInlineBytes)
        {
            std::memcpy(p->inlineBytes, data, length);
            p->data = p->inlineBytes;
        }
        else
        {
            p->bytes.assign(data, data + length);
            p->data = p->bytes.data();
        }
        p->length = static_cast<uint32_t>(length);
        p->bitSize = static_cast<uint32_t>(length * 8);
        p->systemAddress = from;
        p->guid = fromGuid;
        received.push_back(p);
    }

    void QueueEvent(uint8_t id, const Remote& r) { Queue(&id, 1, r.address, r.guid); }

    Remote* Find(const SystemAddress& address) const
    {
        for (const auto& r : remotes)
            if (r->address == address)
                return r.get();
        return nullptr;
    }

    void Forget(Remote* r)
    {
        if (r->peer)
            r->peer->data = nullptr;
        remotes.erase(std::remove_if(remotes.begin(), remotes.end(),
                                     [r](const std::unique_ptr<Remote>& x) { return x.get() == r; }),
                      remotes.end());
    }

    unsigned CountIncoming() const
    {
        unsigned n = 0;
        for (const auto& r : remotes)
            n += r->incoming && r->state != State::Closing;
        return n;
    }

    void SendRaw(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length, enet_uint32 flags)
    {
        ENetPacket* packet = enet_packet_create(data, length, flags);
        if (packet && enet_peer_send(peer, channel, packet) != 0)
            enet_packet_destroy(packet);
    }

    void Refuse(Remote& r, uint8_t reason)
    {
        const uint8_t message[kRefuseBytes] = { kHandshakeRefuse, reason };
        SendRaw(r.peer, kChannelHandshake, message, sizeof message, ENET_PACKET_FLAG_RELIABLE);
        enet_peer_disconnect_later(r.peer, kDisconnectNotice);
        r.state = State::Closing;
    }

    void OnConnect(ENetPeer* peer)
    {
        Remote* r = static_cast<Remote*>(peer->data);
        if (r)
            return;  // an outgoing connection: the challenge comes next
        auto owned = std::make_unique<Remote>();
        r = owned.get();
        r->peer = peer;
        r->address = FromENet(peer->address);
        r->incoming = true;
        peer->data = r;
        enet_peer_timeout(peer, 0, defaultTimeoutMs, defaultTimeoutMs);
        const bool full = CountIncoming() >= maxIncoming || remotes.size() >= maxConnections;
        remotes.push_back(std::move(owned));
        if (full)
        {
            Refuse(*r, kIDNoFreeIncomingConnections);
            return;
        }
        r->state = State::AwaitingAnswer;
        RAND_bytes(r->nonce, sizeof r->nonce);
        r->sentClock = PeerGetTime();
        r->deadline = r->sentClock + defaultTimeoutMs;
        if (securityOn)
        {
            r->keys = std::make_unique<KeyPair>();
            if (!r->keys->Generate())
            {
                ErrorString("Network peer: cannot make a key pair for an incoming connection");
                enet_peer_disconnect_later(peer, kDisconnectNotice);
                r->state = State::Closing;
                return;
            }
        }
        uint8_t message[kChallengeBytes + kPublicKeyBytes];
        message[0] = kHandshakeChallenge;
        std::memcpy(message + 1, r->nonce, kNonceBytes);
        PutU64(message + 1 + kNonceBytes, guid.g);
        PutU64(message + 9 + kNonceBytes, r->sentClock);
        PutAddress(message + 17 + kNonceBytes, r->address);
        if (r->keys)
            std::memcpy(message + kChallengeBytes, r->keys->publicKey, kPublicKeyBytes);
        SendRaw(peer, kChannelHandshake, message, kChallengeBytes + (r->keys ? kPublicKeyBytes : 0),
                ENET_PACKET_FLAG_RELIABLE);
    }

    void OnDisconnect(ENetPeer* peer, enet_uint32 data)
    {
        Remote* r = static_cast<Remote*>(peer->data);
        if (!r)
            return;
        if (r->state == State::Connected)
            QueueEvent(data == kDisconnectNotice ? kIDDisconnectionNotification : kIDConnectionLost, *r);
        else if (!r->incoming && r->state != State::Closing)
            QueueEvent(kIDConnectionAttemptFailed, *r);
        Forget(r);
    }

    void OnHandshake(Remote& r, const uint8_t* data, size_t length)
    {
        const uint64_t now = PeerGetTime();
        const uint8_t kind = length ? data[0] : 0;
        if (kind == kHandshakeChallenge && !r.incoming && r.state == State::Connecting &&
            (length == kChallengeBytes || length == kChallengeBytes + kPublicKeyBytes))
        {
            if ((length != kChallengeBytes) != securityOn)
            {
                QueueEvent(kIDRSAPublicKeyMismatch, r);
                enet_peer_disconnect_later(r.peer, kDisconnectNotice);
                r.state = State::Closing;
                return;
            }
            if (securityOn)
            {
                r.keys = std::make_unique<KeyPair>();
                if (!r.keys->Generate() ||
                    !DeriveKeys(*r.keys, data + kChallengeBytes, true, r.sendKey, r.recvKey))
                {
                    Drop("a challenge with an unusable key", r.address);
                    QueueEvent(kIDRSAPublicKeyMismatch, r);
                    enet_peer_disconnect_later(r.peer, kDisconnectNotice);
                    r.state = State::Closing;
                    return;
                }
                r.isSecure = true;
            }
            uint8_t message[kAnswerBytes + kPublicKeyBytes];
            message[0] = kHandshakeAnswer;
            PasswordMac(r.password, data + 1, message + 1);
            r.guid.g = GetU64(data + 1 + kNonceBytes);
            r.externalID = GetAddress(data + 17 + kNonceBytes);
            r.sentClock = now;
            PutU64(message + 1 + kMacBytes, guid.g);
            std::memcpy(message + 9 + kMacBytes, data + 9 + kNonceBytes, 8);
            PutU64(message + 17 + kMacBytes, now);
            PutAddress(message + 25 + kMacBytes, r.address);
            if (r.keys)
                std::memcpy(message + kAnswerBytes, r.keys->publicKey, kPublicKeyBytes);
            SendRaw(r.peer, kChannelHandshake, message, kAnswerBytes + (r.keys ? kPublicKeyBytes : 0),
                    ENET_PACKET_FLAG_RELIABLE);
            r.state = State::AwaitingAccept;
            return;
        }
        if (kind == kHandshakeAnswer && r.incoming && r.state == State::AwaitingAnswer &&
            (length == kAnswerBytes || length == kAnswerBytes + kPublicKeyBytes))
        {
            if (GetU64(data + 9 + kMacBytes) != r.sentClock)
            {
                Drop("a connection answer to another challenge", r.address);
                enet_peer_disconnect_later(r.peer, kDisconnectNotice);
                r.state = State::Closing;
                return;
            }
            uint8_t expected[kMacBytes];
            PasswordMac(incomingPassword, r.nonce, expected);
            if (!incomingPassword.empty() && CRYPTO_memcmp(expected, data + 1, kMacBytes) != 0)
            {
                Refuse(r, kIDInvalidPassword);
                return;
            }
            if ((length != kAnswerBytes) != (r.keys != nullptr))
            {
                Refuse(r, kIDRSAPublicKeyMismatch);
                return;
            }
            if (r.keys)
            {
                if (!DeriveKeys(*r.keys, data + kAnswerBytes, false, r.sendKey, r.recvKey))
                {
                    Drop("a connection answer with an unusable key", r.address);
                    Refuse(r, kIDRSAPublicKeyMismatch);
                    return;
                }
                r.isSecure = true;
            }
            r.guid.g = GetU64(data + 1 + kMacBytes);
            const uint64_t roundTrip = now - r.sentClock;
            r.clockOffset = static_cast<int64_t>(now - roundTrip / 2 - GetU64(data + 17 + kMacBytes));
            r.externalID = GetAddress(data + 25 + kMacBytes);
            r.state = State::Connected;
            uint8_t message[kAcceptBytes];
            message[0] = kHandshakeAccept;
            std::memcpy(message + 1, data + 17 + kMacBytes, 8);
            PutU64(message + 9, now);
            SendRaw(r.peer, kChannelHandshake, message, sizeof message, ENET_PACKET_FLAG_RELIABLE);
            QueueEvent(kIDNewIncomingConnection, r);
            return;
        }
        if (kind == kHandshakeAccept && !r.incoming && r.state == State::AwaitingAccept && length == kAcceptBytes &&
            GetU64(data + 1) == r.sentClock)
        {
            const uint64_t roundTrip = now - r.sentClock;
            r.clockOffset = static_cast<int64_t>(now - roundTrip / 2 - GetU64(data + 9));
            r.state = State::Connected;
            QueueEvent(kIDConnectionRequestAccepted, r);
            return;
        }
        if (kind == kHandshakeRefuse && !r.incoming && r.state != State::Connected && r.state != State::Closing &&
            length == kRefuseBytes &&
            (data[1] == kIDNoFreeIncomingConnections || data[1] == kIDInvalidPassword ||
             data[1] == kIDRSAPublicKeyMismatch))
        {
            QueueEvent(data[1], r);
            r.state = State::Closing;
            return;
        }
        Drop(Format("a handshake message (kind %u, %u bytes) out of place", kind, static_cast<unsigned>(length)),
             r.address);
    }

    void OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length)
    {
        Remote* r = static_cast<Remote*>(peer->data);
        if (!r)
            return;
        if (channel == kChannelHandshake)
        {
            OnHandshake(*r, data, length);
            return;
        }
        if (r->state != State::Connected)
        {
            Drop("a message before the connection was accepted", r->address);
            return;
        }
        if (r->isSecure)
        {
            if (!Open(r->recvKey, data, length, sealScratch))
            {
                Drop("a message whose authentication tag fails", r->address);
                return;
            }
            data = sealScratch.data();
            length = sealScratch.size();
        }
        if (length == 0)
        {
            Drop("an empty message", r->address);
            return;
        }
        // Connection events come from this peer alone; a remote message posing as one is dropped.
        const uint8_t id = data[0] != kIDTimestamp ? data[0] : length >= 10 ? data[9] : 0;
        if ((id >= kIDConnectionRequestAccepted && id <= kIDInvalidPassword) || id == kIDModifiedPacket || id == kIDPong ||
            IsPluginReport(id))
        {
            Drop(Format("a message posing as connection event %u", static_cast<unsigned>(id)), r->address);
            return;
        }
        if (data[0] != kIDTimestamp)
        {
            Queue(data, length, r->address, r->guid);
            return;
        }
        if (length < 10)
        {
            Drop(Format("a timestamped message of %u bytes", static_cast<unsigned>(length)), r->address);
            return;
        }
        Queue(data, length, r->address, r->guid);
        uint8_t* stamp = received.back()->data + 1;
        PutU64(stamp, GetU64(stamp) + static_cast<uint64_t>(r->clockOffset));
    }

    void CheckDeadlines()
    {
        const uint64_t now = PeerGetTime();
        for (size_t i = 0; i < remotes.size();)
        {
            Remote* r = remotes[i].get();
            const bool waiting = r->state == State::Connecting || r->state == State::AwaitingAccept ||
                                 r->state == State::AwaitingAnswer;
            if (waiting && now >= r->deadline)
            {
                if (!r->incoming)
                    QueueEvent(kIDConnectionAttemptFailed, *r);
                enet_peer_reset(r->peer);
                Forget(r);
                continue;
            }
            ++i;
        }
    }

    int OnRawDatagram(ENetHost* h)
    {
        const uint8_t* data = h->receivedData;
        const size_t length = h->receivedDataLength;
        if (length < sizeof kRawMagic || std::memcmp(data, kRawMagic, sizeof kRawMagic) != 0)
            return 0;
        const SystemAddress from = FromENet(h->receivedAddress);
        if (length > sizeof kRawMagic && data[sizeof kRawMagic] == kRawPlugin)
        {
            const size_t payload = length - sizeof kRawMagic - 1;
            if (payload == 0 || payload > kMaxUnconnectedBytes)
                Drop(Format("an unconnected plug-in datagram of %u bytes", static_cast<unsigned>(length)), from);
            else if (hasPlugins.load())
            {
                Queue(data + sizeof kRawMagic + 1, payload, from, kUnassignedPeerGUID);
                received.back()->forPlugins = true;
            }
            return 1;
        }
        if (length != kRawBytes)
        {
            Drop(Format("an unconnected datagram of %u bytes", static_cast<unsigned>(length)), from);
            return 1;
        }
        const uint8_t kind = data[sizeof kRawMagic];
        if (kind == kRawPing || (kind == kRawPingIfAccepting && CountIncoming() < maxIncoming))
        {
            uint8_t reply[kRawBytes];
            std::memcpy(reply, data, kRawBytes);
            reply[sizeof kRawMagic] = kRawPong;
            ENetBuffer buffer;
            buffer.data = reply;
            buffer.dataLength = sizeof reply;
            enet_socket_send(h->socket, &h->receivedAddress, &buffer, 1);
        }
        else if (kind == kRawPong)
        {
            uint8_t message[9];
            message[0] = kIDPong;
            std::memcpy(message + 1, data + sizeof kRawMagic + 1, 8);
            Queue(message, sizeof message, from, kUnassignedPeerGUID);
        }
        else if (kind != kRawPingIfAccepting)
            Drop(Format("an unconnected datagram of kind %u", kind), from);
        return 1;
    }

    static int ENET_CALLBACK Intercept(ENetHost* h, ENetEvent*)
    {
        return s_Servicing ? s_Servicing->OnRawDatagram(h) : 0;
    }

    // One round over the socket; the mutex is held.
    // ENet walks all of a connection's queued commands on every send, even those the reliable window
    // holds back, so a burst handed over whole costs every round of the burst. Reliable messages
    // therefore wait in the remote's backlog while ENet still has commands queued for it, and are
    // handed over when its queue ran empty, up to a quarter window beyond what may be in flight: the
    // window and a little ready behind it as acknowledgements free it. The order is the order of
    // Send. True when something was handed over.
    bool Feed(Remote& r)
    {
        if (r.backlog.empty() || r.state != State::Connected || !enet_list_empty(&r.peer->outgoingCommands))
            return false;
        const size_t window = std::max<size_t>(
            size_t(r.peer->packetThrottle) * r.peer->windowSize / ENET_PEER_PACKET_THROTTLE_SCALE, r.peer->mtu);
        size_t inFlight = r.peer->reliableDataInTransit;
        bool fed = false;
        while (!r.backlog.empty() && inFlight < window + window / 4)
        {
            ENetPacket* packet = r.backlog.front();
            r.backlog.pop_front();
            inFlight += packet->dataLength;
            (void)enet_peer_send(r.peer, kChannelReliable, packet);
            ReleaseReference(packet);
            fed = true;
        }
        return fed;
    }

    // Sends at once, or behind the remote's backlog (reliable messages, see Feed). The caller keeps
    // its own reference to the packet.
    bool SendOrHold(Remote& r, uint8_t channel, ENetPacket* packet)
    {
        if (channel != kChannelReliable || (r.backlog.empty() && enet_list_empty(&r.peer->outgoingCommands)))
            return enet_peer_send(r.peer, channel, packet) == 0;
        ++packet->referenceCount;
        r.backlog.push_back(packet);
        return true;
    }

    bool FeedAll()
    {
        bool fed = false;
        for (const auto& r : remotes)
            fed = Feed(*r) || fed;
        return fed;
    }

    // Hands the caller's messages to ENet in the order sent, at most kMessagesPerRound of them, so
    // that a burst is sent while acknowledgements keep coming in rather than after all of it was
    // packed; the mutex is held. True when something was handed over.
    bool SendOutgoing()
    {
        if (sendingNext == sending.size())
        {
            sending.clear();
            sendingBytes.clear();
            sendingNext = 0;
            Mutex::AutoLock lock(outgoingMutex);
            sending.swap(outgoing);
            sendingBytes.swap(outgoingBytes);
        }
        const size_t end = std::min(sending.size(), sendingNext + kMessagesPerRound);
        const bool any = sendingNext < end;
        for (; sendingNext < end; ++sendingNext)
        {
            const OutgoingMessage& message = sending[sendingNext];
            SendTo(sendingBytes.data() + message.offset, message.length, message.reliability, message.target,
                   message.broadcast);
        }
        return any;
    }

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
    void PublishConnections()
    {
        Mutex::AutoLock lock(outgoingMutex);
        connected.clear();
        for (const auto& r : remotes)
            if (r->state == State::Connected)
                connected.push_back(r->address);
    }

    void Service(enet_uint32 waitMs)
    {
        s_Servicing = this;
        SendOutgoing();
        FeedAll();
        ENetEvent event;
        bool handled = false;
        while (host && enet_host_service(host, &event, waitMs) > 0)
        {
            waitMs = 0;
            handled = true;
            switch (event.type)
            {
                case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
                case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
                case ENET_EVENT_TYPE_RECEIVE:
                    OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                default: break;
            }
        }
        CheckDeadlines();
        const bool handedOver = SendOutgoing();
        // ENet sent everything it could on its way out of the last service call; only what the events
        // or this round's hand-over queued since is left to flush.
        if ((FeedAll() || handedOver || handled) && host)
            enet_host_flush(host);
        PublishConnections();
        if (spare.size() > kSparePackets)
            TrimSpare();
        LogDropSummaryIfDue();
        s_Servicing = nullptr;
    }

    // After queueing outgoing data, from the caller's thread.
    void Wake()
    {
        if (wakeFd >= 0 && !wakePending.exchange(true))
        {
            const uint64_t one = 1;
            (void)!write(wakeFd, &one, sizeof one);
        }
    }

    // No connection in any state (ENet's own handshakes included) and no plugin: nothing falls due
    // between datagrams and wakes. `mutex` is held.
    bool IsIdle() const
    {
        if (!remotes.empty() || hasPlugins.load())
            return false;
        for (size_t i = 0; host && i < host->peerCount; ++i)
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                return false;
        return true;
    }

    // Until a datagram arrives, Wake is called or the wait passes.
    void WaitForTraffic(int waitMs)
    {
        pollfd waits[2] = { { socketFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        if (poll(waits, 2, std::max(waitMs, 1)) > 0 && (waits[1].revents & POLLIN))
        {
            uint64_t count;
            (void)!read(wakeFd, &count, sizeof count);
        }
    }

    static void* ThreadMain(void* user)
    {
        Impl* self = static_cast<Impl*>(user);
        while (!self->thread.IsQuitSignaled() && !self->stopping.load())
        {
            // Cleared before the round: a message queued after this point wakes the next wait.
            self->wakePending.store(false);
            bool more = false, idle = false;
            {
                Mutex::AutoLock lock(self->mutex);
                self->Service(0);
                more = self->HasMoreToSend();
                idle = self->IsIdle();
            }
            if (!more)
                self->WaitForTraffic(idle ? kIdleWaitMs : self->sleepMs);
        }
        return nullptr;
    }

    bool SendTo(const uint8_t* data, size_t length, PacketReliability reliability, const SystemAddress& target,
                bool broadcast)
    {
        if (!host || length == 0)
            return false;
        enet_uint32 flags = 0;
        uint8_t channel = kChannelUnreliable;
        if (reliability == RELIABLE || reliability == RELIABLE_ORDERED)
        {
            flags = ENET_PACKET_FLAG_RELIABLE;
            channel = kChannelReliable;
        }
        else if (reliability == UNRELIABLE)
            flags = ENET_PACKET_FLAG_UNSEQUENCED;
        bool sent = false;
        // One ENet packet carries the message to every remote that does not encrypt.
        ENetPacket* plain = nullptr;
        for (const auto& r : remotes)
        {
            if (r->state != State::Connected || (broadcast ? r->address == target : r->address != target))
                continue;
            if (r->isSecure)
            {
                thread_local std::vector<uint8_t> sealed;
                if (!Seal(r->sendKey, r->sendCounter++, data, length, sealed))
                    continue;
                ENetPacket* packet = enet_packet_create(sealed.data(), sealed.size(), flags);
                const bool queued = packet && SendOrHold(*r, channel, packet);
                if (packet && packet->referenceCount == 0)
                    enet_packet_destroy(packet);
                if (!queued)
                    continue;
            }
            else
            {
                if (!plain)
                    plain = enet_packet_create(data, length, flags);
                if (!plain || !SendOrHold(*r, channel, plain))
                    continue;
            }
            sent = true;
        }
        if (plain && plain->referenceCount == 0)
            enet_packet_destroy(plain);
        return sent;
    }
};

thread_local PeerInterface::Impl* PeerInterface::Impl::s_Servicing = nullptr;

namespace
{
struct ENetLibrary
{
    ENetLibrary() { m_Ready = enet_initialize() == 0; }
    ~ENetLibrary()
    {
        if (m_Ready)
            enet_deinitialize();
    }
    bool m_Ready;
};

bool EnsureENet()
{
    static ENetLibrary library;
    return library.m_Ready;
}
}

PeerInterface::PeerInterface() : m_Impl(std::make_unique<Impl>())
{
    m_Impl->thread.SetName("NerinNetPeer");
}

PeerInterface::~PeerInterface()
{
    Shutdown(0);
    while (!m_Impl->plugins.empty())
        DetachPlugin(m_Impl->plugins.back());
}

bool PeerInterface::Startup(unsigned maxConnections, int threadSleepMilliseconds,
                            const SocketDescriptor* descriptors, unsigned descriptorCount, int threadPriority)
{
    Impl& m = *m_Impl;
    if (m.host)
    {
        ErrorString("Network peer: Startup called on a running peer");
        return false;
    }
    if (!EnsureENet())
    {
        ErrorString("Network peer: the UDP library could not be initialised");
        return false;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = descriptorCount > 0 && descriptors ? descriptors[0].port : 0;
    if (descriptorCount > 0 && descriptors && descriptors[0].hostAddress && descriptors[0].hostAddress[0] &&
        enet_address_set_host_ip(&address, descriptors[0].hostAddress) != 0)
    {
        ErrorString(Format("Network peer: cannot bind to '%s'", descriptors[0].hostAddress));
        return false;
    }
    // Spare ENet slots let a full peer still answer a connection with "no free incoming connections".
    const size_t slots = std::min<size_t>(maxConnections + 8, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    ENetHost* host = enet_host_create(&address, slots, kChannelCount, 0, 0);
    if (!host)
    {
        ErrorString(Format("Network peer: cannot open a UDP socket on port %u", address.port));
        return false;
    }
    host->intercept = &Impl::Intercept;
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
    {
        ErrorString(Format("Network peer: cannot make the service thread's wake-up (errno %d)", errno));
        enet_host_destroy(host);
        return false;
    }
    Mutex::AutoLock lock(m.mutex);
    m.host = host;
    m.socketFd = host->socket;
    m.wakeFd = wakeFd;
    m.maxConnections = maxConnections;
    m.sleepMs = threadSleepMilliseconds;
    do
    {
        RAND_bytes(reinterpret_cast<uint8_t*>(&m.guid.g), sizeof m.guid.g);
    } while (m.guid == kUnassignedPeerGUID);
    if (!m.thread.Run(&Impl::ThreadMain, &m))
    {
        enet_host_destroy(host);
        m.host = nullptr;
        close(m.wakeFd);
        m.wakeFd = -1;
        return false;
    }
    Mutex::AutoLock outgoingLock(m.outgoingMutex);
    m.running = true;
    return true;
}

void PeerInterface::Shutdown(unsigned blockMilliseconds, uint8_t, PacketPriority)
{
    Impl& m = *m_Impl;
    {
        Mutex::AutoLock lock(m.outgoingMutex);
        m.running = false;
    }
    if (m.thread.IsRunning())
    {
        // Ends the thread's wait at once rather than at the end of its sleep.
        m.stopping = true;
        m.Wake();
        m.thread.WaitForExit(true);
        m.stopping = false;
    }
    Mutex::AutoLock lock(m.mutex);
    m.LogDropSummary(PeerGetTime());
    if (!m.host)
        return;
    if (blockMilliseconds > 0)
    {
        for (const auto& r : m.remotes)
        {
            if (r->state == Impl::State::Connected)
                enet_peer_disconnect(r->peer, kDisconnectNotice);
            r->state = Impl::State::Closing;
        }
        const uint64_t end = PeerGetTime() + blockMilliseconds;
        while (!m.remotes.empty() && PeerGetTime() < end)
            m.Service(5);
    }
    for (const auto& r : m.remotes)
        r->peer->data = nullptr;
    m.remotes.clear();
    m.PublishConnections();
    {
        // Messages sent but never handed to ENet go the way of those ENet held.
        m.sending.clear();
        m.sendingBytes.clear();
        m.sendingNext = 0;
        Mutex::AutoLock outgoingLock(m.outgoingMutex);
        m.outgoing.clear();
        m.outgoingBytes.clear();
    }
    enet_host_destroy(m.host);
    m.host = nullptr;
    close(m.wakeFd);
    m.wakeFd = -1;
}

bool PeerInterface::IsActive() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->host != nullptr;
}

bool PeerInterface::InitializeSecurity(const char* publicKey, const char* privateKey)
{
    if (publicKey || privateKey)
    {
        ErrorString("Network peer: preset keys are not supported; every connection makes its own");
        return false;
    }
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->securityOn = true;
    return true;
}

void PeerInterface::DisableSecurity()
{
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->securityOn = false;
}

void PeerInterface::SetMaximumIncomingConnections(unsigned short count)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->maxIncoming = count;
}

unsigned short PeerInterface::GetMaximumIncomingConnections() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->maxIncoming;
}

void PeerInterface::SetIncomingPassword(const char* password, int length)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->incomingPassword.assign(password && length > 0 ? password : "", password && length > 0 ? length : 0);
}

void PeerInterface::GetIncomingPassword(char* password, int* length)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    if (!length)
        return;
    const int n = std::min<int>(*length, static_cast<int>(m_Impl->incomingPassword.size()));
    if (password && n > 0)
        std::memcpy(password, m_Impl->incomingPassword.data(), n);
    *length = static_cast<int>(m_Impl->incomingPassword.size());
}

bool PeerInterface::Connect(const char* host, uint16_t remotePort, const char* password, int passwordLength,
                            unsigned, unsigned sendConnectionAttemptCount, unsigned timeBetweenSendConnectionAttemptsMs,
                            uint32_t)
{
    Impl& m = *m_Impl;
    ENetAddress address;
    if (!host || enet_address_set_host(&address, host) != 0)
        return false;
    address.port = remotePort;
    Mutex::AutoLock lock(m.mutex);
    if (!m.host)
        return false;
    const SystemAddress target = FromENet(address);
    if (Impl::Remote* existing = m.Find(target))
    {
        if (existing->state != Impl::State::Closing)
        {
            m.QueueEvent(kIDAlreadyConnected, *existing);
            return true;
        }
    }
    if (m.remotes.size() >= m.maxConnections)
        return false;
    ENetPeer* peer = enet_host_connect(m.host, &address, kChannelCount, 0);
    if (!peer)
        return false;
    enet_peer_timeout(peer, 0, m.defaultTimeoutMs, m.defaultTimeoutMs);
    auto r = std::make_unique<Impl::Remote>();
    r->peer = peer;
    r->address = target;
    r->password.assign(password && passwordLength > 0 ? password : "",
                       password && passwordLength > 0 ? passwordLength : 0);
    r->deadline = PeerGetTime() + uint64_t(std::max(1u, sendConnectionAttemptCount)) * timeBetweenSendConnectionAttemptsMs;
    peer->data = r.get();
    m.remotes.push_back(std::move(r));
    m.Wake();
    return true;
}

void PeerInterface::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, uint8_t)
{
    Impl& m = *m_Impl;
    Mutex::AutoLock lock(m.mutex);
    Impl::Remote* r = m.Find(target);
    if (!r || !m.host)
        return;
    if (sendDisconnectionNotification && r->state == Impl::State::Connected)
    {
        enet_peer_disconnect(r->peer, kDisconnectNotice);
        r->DropBacklog();
        r->state = Impl::State::Closing;
        m.PublishConnections();
        m.Wake();
        return;
    }
    enet_peer_reset(r->peer);
    m.Forget(r);
    m.PublishConnections();
}

bool PeerInterface::IsConnected(const SystemAddress& target) const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    const Impl::Remote* r = m_Impl->Find(target);
    return r && r->state == Impl::State::Connected;
}

unsigned PeerInterface::NumberOfConnections() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    unsigned n = 0;
    for (const auto& r : m_Impl->remotes)
        n += r->state != Impl::State::Closing;
    return n;
}

unsigned PeerInterface::GetMaximumNumberOfPeers() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->maxConnections;
}

void PeerInterface::SetTimeoutTime(uint32_t timeMs, const SystemAddress& target)
{
    Impl& m = *m_Impl;
    Mutex::AutoLock lock(m.mutex);
    if (target == kUnassignedSystemAddress)
    {
        m.defaultTimeoutMs = timeMs;
        for (const auto& r : m.remotes)
            enet_peer_timeout(r->peer, 0, timeMs, timeMs);
    }
    else if (Impl::Remote* r = m.Find(target))
        enet_peer_timeout(r->peer, 0, timeMs, timeMs);
}

bool PeerInterface::Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability,
                         uint8_t orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (!stream)
        return false;
    return Send(stream->GetData(), stream->GetNumberOfBytesUsed(), priority, reliability, orderingChannel, target,
                broadcast);
}

bool PeerInterface::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, uint8_t,
                         const SystemAddress& target, bool broadcast)
{
    Impl& m = *m_Impl;
    if (!data || length == 0)
        return false;
    {
        Mutex::AutoLock lock(m.outgoingMutex);
        if (!m.running || !m.HasRecipient(target, broadcast))
            return false;
        m.outgoing.push_back({ m.outgoingBytes.size(), length, target, reliability, broadcast });
        m.outgoingBytes.insert(m.outgoingBytes.end(), data, data + length);
    }
    m.Wake();
    return true;
}

Packet* PeerInterface::ReceiveIgnoreRPC()
{
    Impl& m = *m_Impl;
    // Plug-ins attach and detach on this thread only, so the list may be walked without the lock; a
    // plug-in may detach itself or another from inside its callback, hence the copy (on the stack for
    // the few a peer has).
    PeerPlugin* few[8];
    std::vector<PeerPlugin*> many;
    PeerPlugin** plugins = few;
    const size_t pluginCount = m.plugins.size();
    if (pluginCount > sizeof few / sizeof few[0])
    {
        many = m.plugins;
        plugins = many.data();
    }
    else
        std::copy(m.plugins.begin(), m.plugins.end(), few);
    for (size_t i = 0; i < pluginCount; ++i)
        if (plugins[i]->m_Peer == this)
            plugins[i]->Update();
    for (;;)
    {
        OwnedPacket* p = m.TakeReceived();
        if (!p)
            return nullptr;
        bool taken = p->forPlugins;
        for (size_t i = 0; i < pluginCount; ++i)
        {
            PeerPlugin* plugin = plugins[i];
            if (plugin->m_Peer != this)
                continue;
            if (p->forPlugins)
                plugin->OnUnconnected(p->data, p->length, p->systemAddress);
            else if (plugin->OnReceive(*p))
            {
                taken = true;
                break;
            }
        }
        if (!taken)
            return p;
        DeallocatePacket(p);
    }
}

Packet* PeerInterface::Receive()
{
    while (Packet* p = ReceiveIgnoreRPC())
    {
        const bool call = (p->length >= 1 && p->data[0] == kIDRemoteProcedureCall) ||
                          (p->length >= 10 && p->data[0] == kIDTimestamp && p->data[9] == kIDRemoteProcedureCall);
        if (!call)
            return p;
        if (const char* error = HandleRPCPacket(p->data, static_cast<int>(p->length), p->systemAddress))
            ErrorString(Format("Network peer: %s", error));
        DeallocatePacket(p);
    }
    return nullptr;
}

void PeerInterface::DeallocatePacket(Packet* packet)
{
    if (packet)
        m_Impl->ReleasePacket(static_cast<OwnedPacket*>(packet));
}

void PeerInterface::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    if (!name || !function)
        return;
    Mutex::AutoLock lock(m_Impl->functionsMutex);
    m_Impl->functions[name] = function;
}

void PeerInterface::UnregisterAsRemoteProcedureCall(const char* name)
{
    if (!name)
        return;
    Mutex::AutoLock lock(m_Impl->functionsMutex);
    m_Impl->functions.erase(name);
}

bool PeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority,
                        PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target,
                        bool broadcast, const uint64_t* includedTimestamp)
{
    return RPC(name, parameters, priority, reliability, orderingChannel, target, broadcast, includedTimestamp, 0,
               kUnassignedSystemAddress);
}

bool PeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority,
                        PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target,
                        bool broadcast, const uint64_t* includedTimestamp, uint8_t relayType,
                        const SystemAddress& relayTarget)
{
    if (!name || !*name || std::strlen(name) >= kMaxRPCNameChars)
        return false;
    // Built in a stream of this thread's that keeps its buffer: nothing in here calls back out.
    thread_local BitStream out;
    out.Reset();
    if (relayTarget.IsAssigned())
    {
        out.Write(relayType);
        if (relayType == 134)
            out.Write(relayTarget);
    }
    if (includedTimestamp)
    {
        out.Write(static_cast<uint8_t>(kIDTimestamp));
        out.Write(*includedTimestamp);
    }
    out.Write(static_cast<uint8_t>(kIDRemoteProcedureCall));
    StringCompressor::EncodeString(name, kMaxRPCNameChars, out);
    out.Write(static_cast<uint32_t>(parameters ? parameters->GetNumberOfBitsUsed() : 0));
    if (parameters)
        out.WriteStream(*parameters);
    return Send(&out, priority, reliability, orderingChannel, target, broadcast);
}

const char* PeerInterface::ReadRPCPacket(const uint8_t* data, int length, ReceivedRPC& call)
{
    Impl& m = *m_Impl;
    std::string& error = m.lastRPCError;
    if (!data || length <= 0)
    {
        error = "Remote call packet is empty";
        return error.c_str();
    }
    // The stream is read only before the caller runs the call, so a call made from inside it may reuse it.
    thread_local BitStream in;
    in.Reset();
    in.WriteBytes(data, static_cast<size_t>(length));
    uint8_t id = 0;
    call.timestamp = 0;
    (void)in.Read(id);
    if (id == kIDTimestamp && !(in.Read(call.timestamp) && in.Read(id)))
    {
        error = "Remote call packet too short for its timestamp";
        return error.c_str();
    }
    if (id != kIDRemoteProcedureCall)
    {
        error = Format("Packet with ID %u is not a remote call", id);
        return error.c_str();
    }
    if (!StringCompressor::DecodeString(call.name, sizeof call.name, in))
    {
        error = "Remote call packet with a damaged name";
        return error.c_str();
    }
    if (!in.Read(call.bits) || call.bits > in.GetNumberOfUnreadBits())
    {
        error = Format("Remote call \"%s\" claims %u bits of parameters but carries %u", call.name, call.bits,
                       static_cast<unsigned>(in.GetNumberOfUnreadBits()));
        return error.c_str();
    }
    uint8_t* parameters = call.small;
    if ((call.bits + 7) / 8 > sizeof call.small)
    {
        call.large.resize((call.bits + 7) / 8);
        parameters = call.large.data();
    }
    (void)in.ReadBits(parameters, call.bits, false);
    call.parameters = parameters;
    return nullptr;
}

const char* PeerInterface::HandleRPCPacket(const uint8_t* data, int length, const SystemAddress& sender)
{
    Impl& m = *m_Impl;
    // Small arguments stay on the stack; the function may handle further calls from inside.
    ReceivedRPC call;
    if (const char* error = ReadRPCPacket(data, length, call))
        return error;
    RPCFunction function = nullptr;
    {
        Mutex::AutoLock lock(m.functionsMutex);
        auto it = m.functions.find(std::string_view(call.name));
        if (it != m.functions.end())
            function = it->second;
    }
    if (!function)
    {
        m.lastRPCError = Format("Unknown remote call \"%s\" from %s", call.name, sender.ToString().c_str());
        return m.lastRPCError.c_str();
    }
    RPCParameters parameters;
    parameters.input = call.parameters;
    parameters.numberOfBitsOfData = call.bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = call.timestamp;
    parameters.functionName = call.name;
    parameters.recipient = this;
    function(&parameters);
    return nullptr;
}

void PeerInterface::Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections)
{
    Impl& m = *m_Impl;
    ENetAddress address;
    if (!host || enet_address_set_host(&address, host) != 0)
        return;
    address.port = remotePort;
    uint8_t message[kRawBytes];
    std::memcpy(message, kRawMagic, sizeof kRawMagic);
    message[sizeof kRawMagic] = onlyReplyOnAcceptingConnections ? kRawPingIfAccepting : kRawPing;
    PutU64(message + sizeof kRawMagic + 1, PeerGetTime());
    Mutex::AutoLock lock(m.mutex);
    if (!m.host)
        return;
    ENetBuffer buffer;
    buffer.data = message;
    buffer.dataLength = sizeof message;
    enet_socket_send(m.host->socket, &address, &buffer, 1);
}

int PeerInterface::GetAveragePing(const SystemAddress& target) const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    const Impl::Remote* r = m_Impl->Find(target);
    return r && r->state == Impl::State::Connected ? static_cast<int>(r->peer->roundTripTime) : -1;
}

int PeerInterface::GetLastPing(const SystemAddress& target) const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    const Impl::Remote* r = m_Impl->Find(target);
    return r && r->state == Impl::State::Connected ? static_cast<int>(r->peer->lastRoundTripTime) : -1;
}

void PeerInterface::SetOccasionalPing(bool doPing)
{
    // ENet measures every connection's round trip all the time; the setting changes nothing.
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->occasionalPing = doPing;
}

SystemAddress PeerInterface::GetInternalID() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->host ? FromENet(m_Impl->host->address) : kUnassignedSystemAddress;
}

SystemAddress PeerInterface::GetExternalID(const SystemAddress& target) const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    const Impl::Remote* r = m_Impl->Find(target);
    return r ? r->externalID : kUnassignedSystemAddress;
}

PeerGUID PeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    if (address == kUnassignedSystemAddress)
        return m_Impl->guid;
    const Impl::Remote* r = m_Impl->Find(address);
    return r ? r->guid : kUnassignedPeerGUID;
}

unsigned PeerInterface::GetDroppedMessageCount() const
{
    return m_Impl->dropped.load();
}

PeerPlugin::~PeerPlugin()
{
    if (m_Peer)
        m_Peer->DetachPlugin(this);
}

void PeerInterface::AttachPlugin(PeerPlugin* plugin)
{
    if (!plugin || plugin->m_Peer == this)
        return;
    if (plugin->m_Peer)
        plugin->m_Peer->DetachPlugin(plugin);
    m_Impl->plugins.push_back(plugin);
    m_Impl->hasPlugins = true;
    plugin->m_Peer = this;
    plugin->OnAttach();
}

void PeerInterface::DetachPlugin(PeerPlugin* plugin)
{
    Impl& m = *m_Impl;
    if (!plugin || plugin->m_Peer != this)
        return;
    plugin->OnDetach();
    plugin->m_Peer = nullptr;
    m.plugins.erase(std::remove(m.plugins.begin(), m.plugins.end(), plugin), m.plugins.end());
    m.hasPlugins = !m.plugins.empty();
}

bool PeerInterface::SendUnconnected(const SystemAddress& target, const uint8_t* data, size_t length)
{
    if (!data || length == 0 || length > kMaxUnconnectedBytes || !target.IsAssigned())
        return false;
    uint8_t message[sizeof kRawMagic + 1 + kMaxUnconnectedBytes];
    std::memcpy(message, kRawMagic, sizeof kRawMagic);
    message[sizeof kRawMagic] = kRawPlugin;
    std::memcpy(message + sizeof kRawMagic + 1, data, length);
    ENetAddress address;
    address.host = target.binaryAddress;
    address.port = target.port;
    ENetBuffer buffer;
    buffer.data = message;
    buffer.dataLength = sizeof kRawMagic + 1 + length;
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->host && enet_socket_send(m_Impl->host->socket, &address, &buffer, 1) >= 0;
}

void PeerInterface::PushPacket(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& guid)
{
    if (!data || length == 0)
        return;
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->Queue(data, length, from, guid);
}

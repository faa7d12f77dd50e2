#include "Runtime/NetworkKit/PeerInterfaceLocal.h"

#include <cstring>

#include <enet/time.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace PeerWire;

void PeerInterface::Impl::Refuse(Remote& r, uint8_t reason)
{
    const uint8_t message[kRefuseBytes] = { kHandshakeRefuse, reason };
    SendRaw(r.peer, kChannelHandshake, message, sizeof message, ENET_PACKET_FLAG_RELIABLE);
    enet_peer_disconnect_later(r.peer, kDisconnectNotice);
    r.state = State::Closing;
}

void PeerInterface::Impl::OnConnect(ENetPeer* peer)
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

void PeerInterface::Impl::OnDisconnect(ENetPeer* peer, enet_uint32 data)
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

void PeerInterface::Impl::OnHandshake(Remote& r, const uint8_t* data, size_t length)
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

void PeerInterface::Impl::CheckDeadlines()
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
        // ENet's clock, as its last acknowledgement from the peer was taken (0 before the first).
        const ENetPeer* peer = r->peer;
        if (r->state == State::Connected && peer->lastReceiveTime != 0 &&
            ENET_TIME_DIFFERENCE(enet_time_get(), peer->lastReceiveTime) >= peer->timeoutMaximum)
        {
            QueueEvent(kIDConnectionLost, *r);
            enet_peer_reset(r->peer);
            Forget(r);
            continue;
        }
        ++i;
    }
}

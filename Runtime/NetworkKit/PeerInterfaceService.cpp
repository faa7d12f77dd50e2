#include "Runtime/NetworkKit/PeerInterfaceLocal.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace PeerWire;

thread_local PeerInterface::Impl* PeerInterface::Impl::s_Servicing = nullptr;

PeerInterface::Impl::~Impl()
{
    for (auto* list : { &delivered, &received })
        for (OwnedPacket* p : *list)
            delete p;
    for (auto* list : { &released, &spare })
        for (OwnedPacket* p : *list)
            delete p;
}

OwnedPacket* PeerInterface::Impl::NewPacket()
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

OwnedPacket* PeerInterface::Impl::TakeReceived()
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

void PeerInterface::Impl::TrimSpare()
{
    for (size_t i = kSparePackets; i < spare.size(); ++i)
        delete spare[i];
    spare.resize(std::min(spare.size(), kSparePackets));
}

void PeerInterface::Impl::Drop(const std::string& what, const SystemAddress& from)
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

void PeerInterface::Impl::LogDropSummary(uint64_t now)
{
    if (dropsUnlogged == 0)
        return;
    const uint64_t seconds = std::max<uint64_t>(1, (now - dropIntervalStart + 999) / 1000);
    ErrorString(Format("Network peer: dropped %u more in the last %u s, the last %s from %s",
                       dropsUnlogged, static_cast<unsigned>(seconds), lastUnloggedDrop.c_str(),
                       lastUnloggedFrom.ToString().c_str()));
    dropsUnlogged = 0;
}

void PeerInterface::Impl::NextDropIntervalIfDue(uint64_t now)
{
    if (now - dropIntervalStart < kDropLogIntervalMs)
        return;
    LogDropSummary(now);
    dropIntervalStart = now;
    dropKindsLogged.clear();
}

void PeerInterface::Impl::LogDropSummaryIfDue()
{
    if (dropsUnlogged != 0)
        NextDropIntervalIfDue(PeerGetTime());
}

void PeerInterface::Impl::Queue(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& fromGuid)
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

void PeerInterface::Impl::Forget(Remote* r)
{
    if (r->peer)
        r->peer->data = nullptr;
    remotes.erase(std::remove_if(remotes.begin(), remotes.end(),
                                 [r](const std::unique_ptr<Remote>& x) { return x.get() == r; }),
                  remotes.end());
}

void PeerInterface::Impl::SendRaw(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length, enet_uint32 flags)
{
    ENetPacket* packet = enet_packet_create(data, length, flags);
    if (packet && enet_peer_send(peer, channel, packet) != 0)
        enet_packet_destroy(packet);
}

void PeerInterface::Impl::OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length)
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

int PeerInterface::Impl::OnRawDatagram(ENetHost* h)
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

int ENET_CALLBACK PeerInterface::Impl::Intercept(ENetHost* h, ENetEvent*)
{
    return s_Servicing ? s_Servicing->OnRawDatagram(h) : 0;
}

bool PeerInterface::Impl::Feed(Remote& r)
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

bool PeerInterface::Impl::SendOrHold(Remote& r, uint8_t channel, ENetPacket* packet)
{
    if (channel != kChannelReliable || (r.backlog.empty() && enet_list_empty(&r.peer->outgoingCommands)))
        return enet_peer_send(r.peer, channel, packet) == 0;
    ++packet->referenceCount;
    r.backlog.push_back(packet);
    return true;
}

bool PeerInterface::Impl::FeedAll()
{
    bool fed = false;
    for (const auto& r : remotes)
        fed = Feed(*r) || fed;
    return fed;
}

bool PeerInterface::Impl::SendOutgoing()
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

void PeerInterface::Impl::PublishConnections()
{
    Mutex::AutoLock lock(outgoingMutex);
    connected.clear();
    for (const auto& r : remotes)
        if (r->state == State::Connected)
            connected.push_back(r->address);
}

void PeerInterface::Impl::Service(enet_uint32 waitMs)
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

void PeerInterface::Impl::Wake()
{
    if (wakeFd >= 0 && !wakePending.exchange(true))
    {
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }
}

bool PeerInterface::Impl::IsIdle() const
{
    if (!remotes.empty() || hasPlugins.load())
        return false;
    for (size_t i = 0; host && i < host->peerCount; ++i)
        if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            return false;
    return true;
}

int PeerInterface::Impl::ServiceWaitMs() const
{
    return IsIdle() ? kIdleWaitMs : sleepMs;
}

int PeerInterface::GetServiceWaitMilliseconds() const
{
    Mutex::AutoLock lock(m_Impl->mutex);
    return m_Impl->ServiceWaitMs();
}

void PeerInterface::Impl::WaitForTraffic(int waitMs)
{
    pollfd waits[2] = { { socketFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    if (poll(waits, 2, std::max(waitMs, 1)) > 0 && (waits[1].revents & POLLIN))
    {
        uint64_t count;
        (void)!read(wakeFd, &count, sizeof count);
    }
}

void* PeerInterface::Impl::ThreadMain(void* user)
{
    Impl* self = static_cast<Impl*>(user);
    while (!self->thread.IsQuitSignaled() && !self->stopping.load())
    {
        // Cleared before the round: a message queued after this point wakes the next wait.
        self->wakePending.store(false);
        bool more = false;
        int waitMs = 0;
        {
            Mutex::AutoLock lock(self->mutex);
            self->Service(0);
            more = self->HasMoreToSend();
            waitMs = self->ServiceWaitMs();
        }
        if (!more)
            self->WaitForTraffic(waitMs);
    }
    return nullptr;
}

bool PeerInterface::Impl::SendTo(const uint8_t* data, size_t length, PacketReliability reliability, const SystemAddress& target,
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

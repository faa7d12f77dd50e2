#include "Runtime/NetworkKit/PeerInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include <openssl/rand.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterfaceLocal.h"
#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace PeerWire;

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

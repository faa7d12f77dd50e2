#include "Tools/NetServices/NetService.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"

NetService::~NetService() = default;

uint16_t NetService::GetPort() const { return m_Peer->GetInternalID().port; }

bool NetService::StartMainPeer(const ServiceOptions& options)
{
    m_Options = options;
    m_Hostile = std::make_unique<HostileReplies>(options.seed);
    m_Peer = StartServicePeer(options, options.port, options.bindAddress);
    return m_Peer != nullptr;
}

namespace
{
const uint8_t kMasterServerRedirect = 201;
const size_t kNatConnectAtBytes = 1 + 8 + 8 + 6 + 1;
const size_t kRedirectBytes = 1 + 6 + 6;
}

void ServiceLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::unique_ptr<PeerInterface> StartServicePeer(const ServiceOptions& options, uint16_t port, const std::string& bindAddress)
{
    auto peer = std::make_unique<PeerInterface>();
    SocketDescriptor socket;
    socket.port = port;
    socket.hostAddress = bindAddress.empty() ? nullptr : bindAddress.c_str();
    if (!peer->Startup(unsigned(options.maxConnections), 1, &socket, 1))
    {
        ServiceLog("cannot open a socket on %s port %u", bindAddress.empty() ? "every interface" : bindAddress.c_str(),
                   unsigned(port));
        return nullptr;
    }
    peer->SetMaximumIncomingConnections(uint16_t(options.maxConnections));
    return peer;
}

bool SendReliable(PeerInterface& peer, const BitStream& stream, const SystemAddress& target)
{
    return peer.Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

bool SendBytes(PeerInterface& peer, const std::vector<uint8_t>& bytes, const SystemAddress& target)
{
    return !bytes.empty() && peer.Send(bytes.data(), bytes.size(), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

std::vector<uint8_t> HostileReplies::Bytes(size_t maxBytes)
{
    std::vector<uint8_t> bytes(Next(uint32_t(maxBytes) + 1));
    for (uint8_t& b : bytes)
        b = uint8_t(Next(256));
    return bytes;
}

std::vector<uint8_t> HostileReplies::Message(int id, size_t maxBytes)
{
    std::vector<uint8_t> bytes = Bytes(maxBytes);
    bytes.insert(bytes.begin(), uint8_t(id >= 0 ? id : int(Next(256))));
    // The messages that make a game contact an address (a punch-through target, a master server's
    // redirection) are taken only at their exact size: a random one is kept off it, so that lies never
    // send a game's traffic to an address off this machine.
    if ((bytes[0] == kIDNatConnectAt && bytes.size() == kNatConnectAtBytes) || (bytes[0] == kMasterServerRedirect && bytes.size() == kRedirectBytes))
        bytes.push_back(uint8_t(Next(256)));
    return bytes;
}

SystemAddress HostileReplies::LoopbackAddress()
{
    SystemAddress address;
    const std::string text = "127." + std::to_string(Next(256)) + "." + std::to_string(Next(256)) + "." + std::to_string(1 + Next(254));
    address.SetBinaryAddress(text.c_str());
    address.port = uint16_t(Next(65536));
    return address;
}

void HostileReplies::Spray(PeerInterface& peer, const SystemAddress& target)
{
    // Messages of IDs the games react to (connection events, which the peer drops, the plug-ins' and
    // the engine's) and of random ones.
    static const int kIDs[] = { 14, 15, 19, 20, 27, 60, 61, 62, 69, 71, 73, 74, 75, 78, 79, 80, 104, 107, 108,
                                127, 128, 129, 135, 136, 200, 201, 202, 254, -1 };
    const unsigned count = 1 + Next(4);
    for (unsigned i = 0; i < count; ++i)
        SendBytes(peer, Message(kIDs[Next(sizeof kIDs / sizeof kIDs[0])], 48), target);
    if (Chance(50))
    {
        std::vector<uint8_t> datagram = Bytes(PeerInterface::kMaxUnconnectedBytes);
        if (!datagram.empty())
            peer.SendUnconnected(target, datagram.data(), datagram.size());
    }
}

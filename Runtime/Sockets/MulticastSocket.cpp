#include "Runtime/Sockets/MulticastSocket.h"

#include <arpa/inet.h>
#include <cerrno>

MulticastSocket::MulticastSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
{
    SetReuseAddress(true);
}

bool MulticastSocket::Initialize(const char* group, uint16_t port, bool block)
{
    if (!SetBlocking(block))
        return false;
    m_MulticastAddress = sockaddr_in{};
    m_MulticastAddress.sin_family = AF_INET;
    m_MulticastAddress.sin_port = htons(port);
    if (!group || inet_pton(AF_INET, group, &m_MulticastAddress.sin_addr) != 1)
    {
        SetError(EINVAL);
        return CheckError(-1, "unable to join multicast group");
    }
    return true;
}

bool MulticastSocket::Join()
{
    if (!m_Bound)
    {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = m_MulticastAddress.sin_port;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (!CheckError(bind(m_SocketHandle, reinterpret_cast<sockaddr*>(&any), sizeof any), "bind failed"))
            return false;
        m_Bound = true;
    }
    ip_mreq request{};
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request),
                      "unable to join multicast group");
}

bool MulticastSocket::Disband()
{
    ip_mreq request{};
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request),
                      "unable to disband multicast group");
}

bool MulticastSocket::SetBroadcast(bool broadcast)
{
    return CheckError(SetSocketOption(SOL_SOCKET, SO_BROADCAST, broadcast) ? 0 : -1, "failed to set broadcast mode");
}

bool MulticastSocket::SetLoop(bool loop)
{
    const unsigned char v = loop ? 1 : 0;
    return CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_LOOP, &v, sizeof v) ? 0 : -1, "failed to set loop mode");
}

bool MulticastSocket::SetTTL(unsigned char ttl)
{
    return CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) ? 0 : -1, "failed to set TTL");
}

int MulticastSocket::Send(const void* data, size_t size)
{
    RecvSendParams params;
    params.address = reinterpret_cast<sockaddr*>(&m_MulticastAddress);
    params.sendAddressLength = sizeof m_MulticastAddress;
    return Socket::Send(data, size, &params);
}

int MulticastSocket::Recv(void* data, size_t size, RecvSendParams* params)
{
    return Socket::Recv(data, size, params);
}

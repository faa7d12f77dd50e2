#include "Runtime/Sockets/ServerSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>

ServerSocket::ServerSocket(int family, int type, int protocol) : Socket(family, type, protocol)
{
    SetReuseAddress(true);
}

bool ServerSocket::StartListening(const sockaddr* address, socklen_t length, bool block)
{
    if (m_IsListening)
    {
        SetError(EISCONN);
        return CheckError(-1, "already listening");
    }
    if (!SetBlocking(block))
        return false;
    if (!CheckError(bind(m_SocketHandle, address, length), "bind failed"))
        return false;
    if (!CheckError(listen(m_SocketHandle, 5), "listen failed"))
        return false;
    m_IsListening = true;
    return true;
}

bool ServerSocket::StartListening(const char* ip, uint16_t port, bool block)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!ip || inet_pton(AF_INET, ip, &address.sin_addr) != 1)
    {
        SetError(EINVAL);
        return CheckError(-1, "bind failed");
    }
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof address, block);
}

bool ServerSocket::StartListening(uint16_t port, bool block)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof address, block);
}

int ServerSocket::Accept(sockaddr* address, socklen_t* length)
{
    const int descriptor = accept(m_SocketHandle, address, length);
    CheckError(descriptor, "accept failed", EWOULDBLOCK);
    return descriptor;
}

int ServerSocket::GetPort()
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

#pragma once
// A listening TCP socket (address and port reuse set at construction); Accept hands out connected
// descriptors for SocketStream and its kin.

#include "Runtime/Sockets/Socket.h"

class ServerSocket : public Socket
{
public:
    explicit ServerSocket(int family = AF_INET, int type = SOCK_STREAM, int protocol = 0);

    // Binds and listens (backlog 5); a second start fails with "already listening".
    bool StartListening(const sockaddr* address, socklen_t length, bool block);
    bool StartListening(const char* ip, uint16_t port, bool block);
    bool StartListening(uint16_t port, bool block);
    // A connected descriptor, or -1 (not logged for EWOULDBLOCK).
    int Accept(sockaddr* address = nullptr, socklen_t* length = nullptr);
    // The bound port, -1 on failure.
    int GetPort();
    bool IsListening() const { return m_IsListening; }

private:
    bool m_IsListening = false;
};

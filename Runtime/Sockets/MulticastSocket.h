#pragma once
// An IPv4 UDP socket bound to a multicast group's port: Initialize stores the group, Join binds and
// joins it, Send goes to the group, Recv takes whatever arrives.

#include <netinet/in.h>

#include "Runtime/Sockets/Socket.h"

class MulticastSocket : public Socket
{
public:
    MulticastSocket();

    bool Initialize(const char* group, uint16_t port, bool block);
    bool Join();
    bool Disband();
    bool SetBroadcast(bool broadcast);
    bool SetLoop(bool loop);
    bool SetTTL(unsigned char ttl);
    int Send(const void* data, size_t size);
    int Recv(void* data, size_t size, RecvSendParams* params = nullptr);

private:
    bool m_Bound = false;
    sockaddr_in m_MulticastAddress {};
};

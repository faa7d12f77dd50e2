#include "Runtime/Sockets/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <unistd.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

Socket::Socket(int descriptor) : m_SocketHandle(descriptor), m_SendRecvFlags(0)
{
    SetIgnoreSIGPIPE(true);
}

Socket::Socket(int family, int type, int protocol) : m_SocketHandle(socket(family, type, protocol)), m_SendRecvFlags(0)
{
    CheckError(m_SocketHandle, "unable to create socket");
    SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    Close(m_SocketHandle);
}

bool Socket::CheckError(long result, const char* message, int ignoreError)
{
    if (result >= 0)
    {
        SetError(0);
        return true;
    }
    const int error = GetError();
    if (ignoreError != 0 && error == ignoreError)
        return true;
    if (message)
        ErrorString(Format("Socket: %s, error: %s(%d)", message, GetSocketErrorMsg(error).c_str(), error));
    return false;
}

void Socket::SetError(int error)
{
    errno = error;
}

int Socket::GetError()
{
    return errno;
}

bool Socket::WouldBlockError()
{
    const int error = GetError();
    return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS;
}

std::string Socket::GetSocketErrorMsg(int error)
{
    return std::strerror(error);
}

int Socket::Recv(void* data, size_t size, RecvSendParams* params)
{
    const int flags = m_SendRecvFlags | (params ? params->flags : 0);
    const ssize_t got = recvfrom(m_SocketHandle, data, size, flags, params ? params->address : nullptr,
                                 params ? params->addressLength : nullptr);
    CheckError(got);
    return static_cast<int>(got);
}

int Socket::Send(const void* data, size_t size, RecvSendParams* params)
{
    const int flags = m_SendRecvFlags | (params ? params->flags : 0);
    const ssize_t sent = sendto(m_SocketHandle, data, size, flags, params ? params->address : nullptr,
                                params ? params->sendAddressLength : 0);
    CheckError(sent);
    return static_cast<int>(sent);
}

bool Socket::SetSocketOption(int level, int option, const void* value, size_t size)
{
    return CheckError(setsockopt(m_SocketHandle, level, option, value, static_cast<socklen_t>(size)));
}

bool Socket::SetSocketOption(int level, int option, bool value)
{
    const int v = value ? 1 : 0;
    return SetSocketOption(level, option, &v, sizeof v);
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    // Linux has no socket option for it: every send carries MSG_NOSIGNAL instead.
    if (ignore)
        m_SendRecvFlags |= MSG_NOSIGNAL;
    else
        m_SendRecvFlags &= ~MSG_NOSIGNAL;
    return true;
}

bool Socket::SetReuseAddress(bool reuse)
{
    if (!SetSocketOption(SOL_SOCKET, SO_REUSEADDR, reuse))
        return CheckError(-1, "set reusable addr failed");
    if (!SetSocketOption(SOL_SOCKET, SO_REUSEPORT, reuse))
        return CheckError(-1, "set reusable port failed");
    return true;
}

bool Socket::SetBlocking(bool block)
{
    return CheckError(SetBlocking(m_SocketHandle, block) ? 0 : -1, "failed to set blocking mode");
}

bool Socket::SetBlocking(int descriptor, bool block)
{
    const int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(descriptor, F_SETFL, block ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

void Socket::Close(int descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
}

namespace
{
bool WaitFor(int descriptor, int timeoutMs, bool forWriting)
{
    if (descriptor < 0 || descriptor >= FD_SETSIZE)
        return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(descriptor, &set);
    timeval timeout;
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = timeoutMs > 0 ? (timeoutMs % 1000) * 1000 : 10;
    const int ready = select(descriptor + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout);
    return ready > 0 && FD_ISSET(descriptor, &set);
}
}

bool Socket::WaitForAvailableRecvData(int timeoutMs)
{
    return WaitFor(m_SocketHandle, timeoutMs, false);
}

bool Socket::WaitForAvailableSendBuffer(int timeoutMs)
{
    return WaitFor(m_SocketHandle, timeoutMs, true);
}

bool Socket::PollAsyncConnection(int descriptor, int timeoutMs)
{
    if (!WaitFor(descriptor, timeoutMs, true))
    {
        SetError(EINPROGRESS);
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return false;
    SetError(error);
    return error == 0;
}

int Socket::Connect(const char* ip, uint16_t port, int timeoutMs, bool polling, bool logErrors)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!ip || inet_pton(AF_INET, ip, &address.sin_addr) != 1)
    {
        SetError(EINVAL);
        if (logErrors)
            CheckError(-1, "connect failed");
        return -1;
    }
    return Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address, timeoutMs, polling, logErrors);
}

int Socket::Connect(const sockaddr* address, socklen_t length, int timeoutMs, bool, bool logErrors)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (!CheckError(descriptor, logErrors ? "failed to create socket" : nullptr))
        return -1;
    if (!SetBlocking(descriptor, false))
    {
        CheckError(-1, logErrors ? "unable to set blocking mode" : nullptr);
        Close(descriptor);
        return -1;
    }
    if (!CheckError(connect(descriptor, address, length), logErrors ? "connect failed" : nullptr, EINPROGRESS))
    {
        Close(descriptor);
        return -1;
    }
    if (timeoutMs != -1 && !PollAsyncConnection(descriptor, timeoutMs))
    {
        if (logErrors)
            CheckError(-1, "connect failed");
        Close(descriptor);
        return -1;
    }
    return descriptor;
}

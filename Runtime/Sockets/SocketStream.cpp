#include "Runtime/Sockets/SocketStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sched.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

SocketStream::SocketStream(int descriptor, bool block) : Socket(descriptor), m_IsBlocking(block), m_IsConnected(true)
{
    if (!SetBlocking(block))
    {
        ErrorString("Unable to set blocking mode for socket stream, shutting down socket!");
        Shutdown();
    }
}

bool SocketStream::WouldBlockError()
{
    return Socket::WouldBlockError();
}

int SocketStream::Send(const void* data, size_t size)
{
    if (size == 0)
        return 0;
    const int sent = Socket::Send(data, size);
    if (sent < 0 && !Socket::WouldBlockError())
        OnSocketError();
    return sent;
}

int SocketStream::Recv(void* data, size_t size)
{
    if (size == 0)
        return 0;
    const int got = Socket::Recv(data, size);
    if (got == 0 || (got < 0 && !Socket::WouldBlockError()))
        OnSocketError();
    return got;
}

bool SocketStream::Shutdown()
{
    if (!m_IsConnected)
        return true;
    m_IsConnected = false;
    return CheckError(shutdown(m_SocketHandle, SHUT_RDWR), "failed to shutdown stream", ENOTCONN);
}

void SocketStream::OnSocketError()
{
    Shutdown();
}

bool SocketStream::SendAll(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const int sent = Send(bytes, size);
        if (sent > 0)
        {
            bytes += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (!IsConnected() || !WouldBlockError() || !Poll(1))
            return false;
    }
    return true;
}

bool SocketStream::RecvAll(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    while (size > 0)
    {
        const int got = Recv(bytes, size);
        if (got > 0)
        {
            bytes += got;
            size -= static_cast<size_t>(got);
            continue;
        }
        if (got == 0 || !IsConnected() || !WouldBlockError() || !Poll(1))
            return false;
    }
    return true;
}

BufferedSocketStream::BufferedSocketStream(int descriptor, size_t sendBufferMaxSize, size_t recvBufferMaxSize)
    : SocketStream(descriptor, false), m_SendBuffer(sendBufferMaxSize), m_RecvBuffer(recvBufferMaxSize)
{
}

BufferedSocketStream::~BufferedSocketStream() = default;

int BufferedSocketStream::Send(const void* data, size_t size)
{
    if (!m_IsConnected)
        return -1;
    size_t room = 0;
    uint8_t* to = m_SendBuffer.GetWritePtr(&room);
    const size_t n = std::min(room, size);
    if (n)
        std::memcpy(to, data, n);
    m_SendBuffer.WritePtrUpdate(n);
    return static_cast<int>(n);
}

int BufferedSocketStream::Recv(void* data, size_t size)
{
    size_t held = 0;
    const uint8_t* from = m_RecvBuffer.GetReadPtr(&held);
    const size_t n = std::min(held, size);
    if (n == 0)
    {
        if (m_IsConnected)
            return -1;
        m_PendingData = m_RecvBuffer.GetAvailableSize() > 0;
        if (!m_PendingData)
        {
            OnSocketError();
            return 0;
        }
        return -1;
    }
    std::memcpy(data, from, n);
    m_RecvBuffer.ReadPtrUpdate(n);
    if (!m_IsConnected)
        m_PendingData = m_RecvBuffer.GetAvailableSize() > 0;
    return static_cast<int>(n);
}

bool BufferedSocketStream::FlushSendbuffer()
{
    size_t held = 0;
    const uint8_t* from = m_SendBuffer.GetReadPtr(&held);
    if (held == 0)
        return false;
    const int sent = Socket::Send(from, held);
    if (sent > 0)
    {
        m_SendBuffer.ReadPtrUpdate(static_cast<size_t>(sent));
        return true;
    }
    if (sent < 0 && !Socket::WouldBlockError())
        OnSocketError();
    return false;
}

bool BufferedSocketStream::FillRecvbuffer()
{
    size_t room = 0;
    uint8_t* to = m_RecvBuffer.GetWritePtr(&room);
    if (room == 0)
        return false;
    const int got = Socket::Recv(to, room);
    if (got > 0)
    {
        m_RecvBuffer.WritePtrUpdate(static_cast<size_t>(got));
        return true;
    }
    if (got == 0 || !Socket::WouldBlockError())
        OnSocketError();
    return false;
}

bool BufferedSocketStream::Poll(int timeoutMs)
{
    if (!m_IsConnected)
        return IsConnected();
    Mutex::AutoLock lock(m_PollMutex);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    do
    {
        const bool flushed = FlushSendbuffer();
        const bool filled = m_IsConnected && FillRecvbuffer();
        if (!flushed && !filled)
            break;
    } while (m_IsConnected && std::chrono::steady_clock::now() < end);
    return IsConnected();
}

void BufferedSocketStream::OnSocketError()
{
    m_PendingData = m_RecvBuffer.GetAvailableSize() > 0;
    if (m_IsConnected)
    {
        m_IsConnected = false;
        CheckError(shutdown(m_SocketHandle, SHUT_RDWR), "failed to shutdown stream", ENOTCONN);
    }
}

bool BufferedSocketStream::Shutdown()
{
    const bool result = SocketStream::Shutdown();
    m_PendingData = false;
    m_SendBuffer.Stop();
    m_RecvBuffer.Stop();
    return result;
}

ThreadedSocketStream::ThreadedSocketStream(int descriptor, size_t sendBufferMaxSize, size_t recvBufferMaxSize)
    : BufferedSocketStream(descriptor, sendBufferMaxSize, recvBufferMaxSize)
{
    m_Reader.SetName("NerinSocketReader");
    m_Writer.SetName("NerinSocketWriter");
    // Without both threads nothing would move the bytes and a caller's SendAll or RecvAll would wait
    // for ever: the stream is closed instead.
    for (Thread* thread : { &m_Reader, &m_Writer })
    {
        const int error = thread == &m_Reader ? m_Reader.TryRun(&ReaderLoop, this) : m_Writer.TryRun(&WriterLoop, this);
        if (error != 0)
        {
            ErrorString(Format("Could not create thread '%s' (%s): the socket stream is closed", thread->GetName(),
                               std::strerror(error)));
            Shutdown();
            break;
        }
    }
}

ThreadedSocketStream::~ThreadedSocketStream()
{
    Shutdown();
    m_Reader.WaitForExit(true);
    m_Writer.WaitForExit(true);
}

bool ThreadedSocketStream::Poll(int)
{
    // The threads move the bytes; a caller waiting in SendAll or RecvAll only lets them run.
    sched_yield();
    return IsConnected();
}

void* ThreadedSocketStream::ReaderLoop(void* user)
{
    ThreadedSocketStream* self = static_cast<ThreadedSocketStream*>(user);
    while (self->m_IsConnected)
    {
        if (self->m_RecvBuffer.GetFreeSize() == 0)
        {
            self->m_RecvBuffer.BlockUntilFree();
            continue;
        }
        if (self->WaitForAvailableRecvData(10))
            self->FillRecvbuffer();
    }
    return nullptr;
}

void* ThreadedSocketStream::WriterLoop(void* user)
{
    ThreadedSocketStream* self = static_cast<ThreadedSocketStream*>(user);
    while (self->m_IsConnected)
    {
        self->m_SendBuffer.BlockUntilAvailable();
        if (self->m_IsConnected && self->WaitForAvailableSendBuffer(10))
            self->FlushSendbuffer();
    }
    return nullptr;
}

#pragma once
// Byte streams over a connected socket. SocketStream sends and receives directly. BufferedSocketStream
// never blocks: Send and Recv only touch its ring buffers, and Poll moves bytes between them and the
// socket. ThreadedSocketStream pumps the same buffers with a reader thread "NerinSocketReader" and a
// writer thread "NerinSocketWriter". In both buffered kinds one thread may send while another receives;
// Poll is serialised. A stream whose peer closed stays connected until the received bytes are read.

#include <atomic>
#include <cstddef>

#include "Runtime/Sockets/GrowingRingbuffer.h"
#include "Runtime/Sockets/Socket.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class SocketStream : public Socket
{
public:
    // Takes over a connected descriptor; a failure to set the mode is logged and shuts the stream down.
    SocketStream(int descriptor, bool block);
    ~SocketStream() override = default;

    // Bytes moved (0 for a size of 0), or -1; an error other than EWOULDBLOCK, or a received 0, shuts
    // the stream down.
    virtual int Send(const void* data, size_t size);
    virtual int Recv(void* data, size_t size);
    virtual bool IsBlocking() const { return m_IsBlocking; }
    virtual bool IsConnected() const { return m_IsConnected; }
    virtual bool WouldBlockError();
    virtual bool Shutdown();
    virtual bool CanSendNonblocking(size_t size) { return true; }
    // Moves buffered bytes for up to the time; true while connected. Does nothing here.
    virtual bool Poll(int timeoutMs) { return false; }
    virtual void OnSocketError();

    // Loop until everything moved, polling 1 ms while the stream would block; false when it closed.
    bool SendAll(const void* data, size_t size);
    bool RecvAll(void* data, size_t size);

protected:
    bool m_IsBlocking;
    // Read by the threads of a threaded stream.
    std::atomic<bool> m_IsConnected;
    std::atomic<bool> m_PendingData { false };
};

class BufferedSocketStream : public SocketStream
{
public:
    BufferedSocketStream(int descriptor, size_t sendBufferMaxSize, size_t recvBufferMaxSize);
    ~BufferedSocketStream() override;

    int Send(const void* data, size_t size) override;
    int Recv(void* data, size_t size) override;
    bool IsBlocking() const override { return false; }
    bool IsConnected() const override { return m_IsConnected || m_PendingData; }
    bool WouldBlockError() override { return m_IsConnected; }
    bool Shutdown() override;
    bool CanSendNonblocking(size_t size) override { return m_SendBuffer.GetFreeSize() >= size; }
    bool Poll(int timeoutMs) override;
    void OnSocketError() override;

    GrowingRingbuffer& GetSendBuffer() { return m_SendBuffer; }
    GrowingRingbuffer& GetRecvBuffer() { return m_RecvBuffer; }

protected:
    // One step each; true when bytes moved.
    bool FlushSendbuffer();
    bool FillRecvbuffer();

    GrowingRingbuffer m_SendBuffer;
    GrowingRingbuffer m_RecvBuffer;
    Mutex m_PollMutex;
};

class ThreadedSocketStream : public BufferedSocketStream
{
public:
    ThreadedSocketStream(int descriptor, size_t sendBufferMaxSize, size_t recvBufferMaxSize);
    // Shuts the stream down and waits for both threads.
    ~ThreadedSocketStream() override;

    bool Poll(int timeoutMs) override;

private:
    static void* ReaderLoop(void* self);
    static void* WriterLoop(void* self);

    Thread m_Reader;
    Thread m_Writer;
};

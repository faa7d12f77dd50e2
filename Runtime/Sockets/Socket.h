#pragma once
// A thin object layer over BSD sockets. Socket owns a descriptor (closed by the destructor) and the
// flags of every send and receive; failures are logged as "Socket: <what>, error: <text>(<errno>)" and
// reported as false or -1, never thrown. The error number is the thread's errno. Writing to a closed
// connection never raises SIGPIPE: the send flags carry MSG_NOSIGNAL. The player itself creates none of
// these objects; they serve the engine's networking code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>

// Optional per-call address and extra flags of Recv and Send.
struct RecvSendParams
{
    sockaddr* address = nullptr;
    socklen_t* addressLength = nullptr;
    socklen_t sendAddressLength = 0;
    int flags = 0;
};

class Socket
{
public:
    // Takes over a descriptor, or creates one (logged "unable to create socket" on failure).
    explicit Socket(int descriptor);
    Socket(int family, int type, int protocol);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int GetSocketHandle() const { return m_SocketHandle; }

    // A non-negative result clears the error and succeeds; a negative one fails unless its error is
    // ignoreError (then it is not reported as a failure either); with a message the failure is logged.
    static bool CheckError(long result, const char* message = nullptr, int ignoreError = 0);
    static void SetError(int error);
    static int GetError();
    // EWOULDBLOCK (EAGAIN) or EINPROGRESS.
    static bool WouldBlockError();
    static std::string GetSocketErrorMsg(int error);

    int Recv(void* data, size_t size, RecvSendParams* params = nullptr);
    int Send(const void* data, size_t size, RecvSendParams* params = nullptr);

    bool SetSocketOption(int level, int option, const void* value, size_t size);
    bool SetSocketOption(int level, int option, bool value);
    bool SetIgnoreSIGPIPE(bool ignore);
    bool SetReuseAddress(bool reuse);
    bool SetBlocking(bool block);
    static bool SetBlocking(int descriptor, bool block);
    static void Close(int descriptor);

    bool WaitForAvailableRecvData(int timeoutMs);
    bool WaitForAvailableSendBuffer(int timeoutMs);
    // Waits for a non-blocking connect (0 ms means 10 microseconds); a time-out sets EINPROGRESS and fails.
    static bool PollAsyncConnection(int descriptor, int timeoutMs);
    // A TCP connection, non-blocking; with timeoutMs -1 the connect is not waited for. Returns the
    // descriptor, or -1 (closed) on failure.
    static int Connect(const char* ip, uint16_t port, int timeoutMs = -1, bool polling = false, bool logErrors = true);
    static int Connect(const sockaddr* address, socklen_t length, int timeoutMs = -1, bool polling = false,
                       bool logErrors = true);

protected:
    int m_SocketHandle;
    int m_SendRecvFlags;
};

#pragma once
// Small services of the networking code: an ICMP echo request measured on a background thread (Ping,
// PingImpl), host-name resolution into a peer address, this machine's IPv4 addresses and the choice of
// the local one, and the test for a public address. Everything but PingImpl runs on the main thread;
// nothing here sends traffic except PingImpl's one echo request.

#include <cstdint>
#include <string>

#include "Runtime/Threads/Mutex.h"

struct SystemAddress;
struct sockaddr_in;

// A ping request shared by the script that asked for it and the ping thread: each holds one reference
// (1 at creation) and the last Release destroys it. The accessors lock the mutex.
class Ping
{
public:
    explicit Ping(const std::string& ip);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    void Retain();
    void Release();

    std::string GetIP();
    bool GetIsDone();
    // Round trip in milliseconds; -1 until measured and when no reply came.
    int GetTime();
    void SetIsDone(bool done);
    void SetTime(int milliseconds);

private:
    ~Ping() = default;

    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    Mutex m_Mutex;
    int m_RefCount = 1;
};

// Body of the ping thread (a Ping*): sends one 64-byte echo request, waits up to 1 s for the echo reply
// (a raw socket skips the other ICMP messages it sees, its own request among them), stores the time, or
// -1 when none came, and sets done; every failure logs and leaves the request not done with time -1.
// Releases the thread's reference at the end.
void* PingImpl(void* ping);

const int kEchoRequestBytes = 64;
// The echo request: type 8, code 0, checksum, identifier 0, sequence 0, 55 × 'X', a final 0.
void BuildEchoRequest(uint8_t (&request)[kEchoRequestBytes]);
// The Internet checksum (RFC 1071) of byteCount bytes, as stored in the packet (in memory order).
uint16_t makeChecksum(const uint16_t* words, int byteCount);

// The peer library's resolution of a host name to dotted IPv4 text; empty when it does not resolve.
std::string DNSLookup(const char* host);
// Fills address from host unless its address part is set already; logs errorMessage when the name
// does not resolve. alternativeHost is not used.
void ResolveAddress(SystemAddress& address, const char* host, const char* alternativeHost, const char* errorMessage);

const int kMaxLocalIPs = 10;
// Dotted text of every interface that is up and has an IPv4 address, 127.0.0.1 skipped, in interface
// order, at most ten; the slots are cleared first. Returns the number written.
int GetIPs(char (&addresses)[kMaxLocalIPs][16]);
// This machine's IPv4 address by the route the system would take outwards (nothing is sent); else the
// first of GetIPs, else "0.0.0.0".
std::string GetLocalIP();
// True when an address of GetIPs is public.
bool CheckForPublicAddress();
// True when the address (network byte order) is public: outside 10.0.0.1-10.255.255.254,
// 169.254.0.1-169.254.255.254, 172.16.0.1-172.31.255.254, 192.168.0.1-192.168.255.254 and not 127.0.0.1.
bool CompareToPrivateRange(uint32_t addressNetworkOrder);
std::string InAddrToIP(const sockaddr_in* address);
// gethostname, or GetLocalIP when that fails.
std::string GetHostName();

void NetworkInitialize();
void NetworkCleanup();

// Seconds of the steady clock the networking code times its waits with (the host-list pings, the
// connection tester's hold, the master server's intervals). A test may install another source to step
// through those waits; null restores the steady clock. Main thread.
double GetNetworkWallClock();
void SetNetworkWallClockSource(double (*source)());

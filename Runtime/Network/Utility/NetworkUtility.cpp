#include "Runtime/Network/Utility/NetworkUtility.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/Utilities/LogAssert.h"

Ping::Ping(const std::string& ip) : m_IP(ip) {}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    ++m_RefCount;
}

void Ping::Release()
{
    bool last;
    {
        Mutex::AutoLock lock(m_Mutex);
        last = --m_RefCount == 0;
    }
    if (last)
        delete this;
}

std::string Ping::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IP;
}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

int Ping::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

void Ping::SetIsDone(bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IsDone = done;
}

void Ping::SetTime(int milliseconds)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = milliseconds;
}

uint16_t makeChecksum(const uint16_t* words, int byteCount)
{
    uint32_t sum = 0;
    int left = byteCount;
    while (left > 1)
    {
        sum += *words++;
        left -= 2;
    }
    if (left == 1)
    {
        uint16_t last = 0;
        std::memcpy(&last, words, 1);
        sum += last;
    }
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}

void BuildEchoRequest(uint8_t (&request)[kEchoRequestBytes])
{
    std::memset(request, 0, sizeof request);
    request[0] = 8;
    std::memset(request + 8, 'X', 55);
    uint16_t words[kEchoRequestBytes / 2];
    std::memcpy(words, request, sizeof request);
    const uint16_t checksum = makeChecksum(words, kEchoRequestBytes);
    std::memcpy(request + 2, &checksum, 2);
}

namespace
{
// A datagram ICMP socket needs the group in net.ipv4.ping_group_range; a raw one needs the privilege.
int OpenIcmpSocket(bool& isRaw)
{
    isRaw = false;
    const int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s >= 0)
        return s;
    const int saved = errno;
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw < 0)
        errno = saved;
    isRaw = raw >= 0;
    return raw;
}

// A raw socket sees every ICMP message of the host, its own echo request on the loopback included;
// only an echo reply (type 0, after the IP header) answers the ping. A datagram socket receives the
// replies to its own requests alone.
bool IsEchoReply(const uint8_t* data, ssize_t length, bool isRaw)
{
    if (!isRaw)
        return true;
    if (length < 20)
        return false;
    const ssize_t header = (data[0] & 0x0F) * 4;
    return header >= 20 && length > header && data[header] == 0;
}
}

void* PingImpl(void* user)
{
    Ping* ping = static_cast<Ping*>(user);
    ping->SetTime(-1);
    ping->SetIsDone(false);
    const std::string ip = ping->GetIP();
    int s = -1;
    do
    {
        if (ip.empty())
        {
            ErrorString("No IP present in PingTime structure.");
            break;
        }
        bool isRaw = false;
        s = OpenIcmpSocket(isRaw);
        if (s < 0)
        {
            perror("Ping: Error creating socket");
            break;
        }
        timeval timeout = { 1, 0 };
        if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        {
            perror("Ping: Error setting socket options");
            break;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
            connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
        {
            perror("Ping: Error during connect");
            break;
        }
        uint8_t request[kEchoRequestBytes];
        BuildEchoRequest(request);
        const uint64_t start = PeerGetTime();
        if (send(s, request, sizeof request, 0) != static_cast<ssize_t>(sizeof request))
        {
            perror("Ping: Error sending ICMP packet");
            break;
        }
        uint8_t reply[kEchoRequestBytes + 60];
        ssize_t got;
        // Up to 1 s for the reply, other ICMP messages of a raw socket skipped.
        for (;;)
        {
            got = recv(s, reply, sizeof reply, 0);
            if (got <= 0 || IsEchoReply(reply, got, isRaw))
                break;
            const uint64_t spent = PeerGetTime() - start;
            if (spent >= 1000)
            {
                got = -1;
                errno = EAGAIN;
                break;
            }
            timeval left = { 0, static_cast<suseconds_t>((1000 - spent) * 1000) };
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &left, sizeof left);
        }
        if (got < 0)
        {
            // A time-out still finishes the request, with time -1.
            perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
        }
        else if (got == 0)
        {
            printf_console("Ping: Nothing to receive");
            break;
        }
        else
            ping->SetTime(static_cast<int>(PeerGetTime() - start));
        ping->SetIsDone(true);
    } while (false);
    if (s >= 0)
        close(s);
    ping->Release();
    return nullptr;
}

std::string DNSLookup(const char* host)
{
    if (!host || !*host)
        return std::string();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return std::string();
    const std::string text = InAddrToIP(reinterpret_cast<const sockaddr_in*>(found->ai_addr));
    freeaddrinfo(found);
    return text;
}

void ResolveAddress(SystemAddress& address, const char* host, const char*, const char* errorMessage)
{
    if (address.binaryAddress != 0 && address.binaryAddress != kUnassignedSystemAddress.binaryAddress)
        return;
    const std::string ip = DNSLookup(host);
    if (ip.empty() || !address.SetBinaryAddress(ip.c_str()))
        ErrorString(errorMessage ? errorMessage : "");
}

int GetIPs(char (&addresses)[kMaxLocalIPs][16])
{
    std::memset(addresses, 0, sizeof addresses);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* i = list; i && count < kMaxLocalIPs; i = i->ifa_next)
    {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        char text[16] = {};
        if (!inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text))
        {
            printf_console("%s: inet_ntop failed!\n", i->ifa_name);
            continue;
        }
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        std::memcpy(addresses[count++], text, sizeof text);
    }
    freeifaddrs(list);
    return count;
}

std::string GetLocalIP()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s <= 0)
    {
        ErrorString("GetLocalIP: Error setting socket");
        if (s == 0)
            close(s);
        return "0.0.0.0";
    }
    // Any routed public address: a UDP connect only picks the outgoing interface, nothing is sent.
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(80);
    inet_pton(AF_INET, "198.51.100.1", &outside.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&outside), sizeof outside) != 0)
        ErrorString("GetLocalIP: Error during connect");
    else
    {
        sockaddr_in own{};
        socklen_t size = sizeof own;
        if (getsockname(s, reinterpret_cast<sockaddr*>(&own), &size) == 0)
        {
            close(s);
            return InAddrToIP(&own);
        }
        ErrorString("GetLocalIP: Error using getsockname");
    }
    close(s);
    char ips[kMaxLocalIPs][16];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

bool CompareToPrivateRange(uint32_t addressNetworkOrder)
{
    const uint32_t a = ntohl(addressNetworkOrder);
    struct Range
    {
        uint32_t first, last;
    };
    static const Range kPrivate[] = {
        { 0x0A000001u, 0x0AFFFFFEu },  // 10.0.0.1 - 10.255.255.254
        { 0xA9FE0001u, 0xA9FEFFFEu },  // 169.254.0.1 - 169.254.255.254
        { 0xAC100001u, 0xAC1FFFFEu },  // 172.16.0.1 - 172.31.255.254
        { 0xC0A80001u, 0xC0A8FFFEu },  // 192.168.0.1 - 192.168.255.254
        { 0x7F000001u, 0x7F000001u },  // 127.0.0.1
    };
    for (const Range& r : kPrivate)
        if (a >= r.first && a <= r.last)
            return false;
    return true;
}

bool CheckForPublicAddress()
{
    char ips[kMaxLocalIPs][16];
    const int count = GetIPs(ips);
    for (int i = 0; i < count; ++i)
    {
        in_addr a;
        if (inet_pton(AF_INET, ips[i], &a) == 1 && CompareToPrivateRange(a.s_addr))
            return true;
    }
    return false;
}

std::string InAddrToIP(const sockaddr_in* address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!address || !inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        return std::string();
    return text;
}

std::string GetHostName()
{
    char name[128] = {};
    if (gethostname(name, sizeof name) != 0)
    {
        printf_console("Failed to get host name - returning IP\n");
        return GetLocalIP();
    }
    name[sizeof name - 1] = 0;
    return name;
}

void NetworkInitialize() {}
void NetworkCleanup() {}

namespace
{
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double (*s_WallClockSource)() = &SteadySeconds;
}

double GetNetworkWallClock()
{
    return s_WallClockSource();
}

void SetNetworkWallClockSource(double (*source)())
{
    s_WallClockSource = source ? source : &SteadySeconds;
}

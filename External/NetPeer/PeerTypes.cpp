#include "External/NetPeer/PeerTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

const SystemAddress kUnassignedSystemAddress;
const PeerGUID kUnassignedPeerGUID;

bool SystemAddress::SetBinaryAddress(const char* dotted)
{
    in_addr a;
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &a) != 1)
        return false;
    binaryAddress = a.s_addr;
    return true;
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a;
    a.s_addr = binaryAddress;
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::string out = text;
    if (withPort)
        out += "|" + std::to_string(port);
    return out;
}

std::string PeerGUID::ToString() const
{
    return std::to_string(g);
}

bool PeerGUID::FromString(const char* text)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno == ERANGE || end == text || *end != 0)
        return false;
    g = v;
    return true;
}

uint64_t PeerGetTime()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PeerSleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#include "Runtime/NetworkKit/PeerTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

namespace
{
char* PutDecimal(char* out, unsigned value)
{
    char digits[10];
    int n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}
}

std::string SystemAddress::ToString(bool withPort) const
{
    // Written by hand: received packets name their sender often, and this is the text inet_ntop
    // gives for IPv4.
    uint8_t bytes[4];
    std::memcpy(bytes, &binaryAddress, sizeof bytes);
    char text[sizeof "255.255.255.255|65535"];
    char* end = text;
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            *end++ = '.';
        end = PutDecimal(end, bytes[i]);
    }
    if (withPort)
    {
        *end++ = '|';
        end = PutDecimal(end, port);
    }
    return std::string(text, end);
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

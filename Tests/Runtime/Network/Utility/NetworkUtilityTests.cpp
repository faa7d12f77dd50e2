#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kChecksum = std::string(NETWORK_UTILITY_TEST_DATA) + "/Checksum.py";

std::string ReferenceChecksum(const std::vector<uint8_t>& bytes)
{
    const std::vector<uint8_t> out = RunPythonScript(kChecksum, "", bytes);
    return std::string(out.begin(), out.end() - (out.empty() ? 0 : 1));
}

std::string Hex(uint8_t high, uint8_t low)
{
    char text[5];
    std::snprintf(text, sizeof text, "%02x%02x", high, low);
    return text;
}

uint32_t Address(const char* dotted)
{
    in_addr a;
    EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << dotted;
    return a.s_addr;
}

Ping* RunPing(const char* ip)
{
    Ping* ping = new Ping(ip);
    ping->Retain();
    Thread thread;
    EXPECT_TRUE(thread.Run(&PingImpl, ping));
    thread.WaitForExit(false);
    return ping;
}
}

TEST(NetworkUtility, EchoRequestHasItsLayoutAndTheReferenceChecksum)
{
    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(request);
    std::vector<uint8_t> expected(kEchoRequestBytes, 'X');
    expected[0] = 8;
    expected[1] = expected[2] = expected[3] = expected[4] = expected[5] = expected[6] = expected[7] = 0;
    expected[63] = 0;
    std::vector<uint8_t> got(request, request + kEchoRequestBytes);
    EXPECT_EQ(Hex(got[2], got[3]), ReferenceChecksum(expected));
    got[2] = got[3] = 0;
    EXPECT_EQ(got, expected);
}

TEST(NetworkUtility, ChecksumMatchesRfc1071ForOddAndEvenLengths)
{
    const std::vector<std::vector<uint8_t>> cases = {
        { 0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7 },
        { 0xFF, 0xFF, 0xFF, 0xFF },
        { 0x12, 0x34, 0x56 },
        { 0xAB },
        { 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x01, 0x7F },
    };
    for (const auto& bytes : cases)
    {
        std::vector<uint16_t> words((bytes.size() + 1) / 2, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        const uint16_t sum = makeChecksum(words.data(), int(bytes.size()));
        uint8_t stored[2];
        std::memcpy(stored, &sum, 2);
        EXPECT_EQ(Hex(stored[0], stored[1]), ReferenceChecksum(bytes)) << bytes.size() << " bytes";
    }
}

TEST(NetworkUtility, PrivateRangesAreNotPublic)
{
    const struct
    {
        const char* address;
        bool isPublic;
    } cases[] = {
        { "10.0.0.1", false },      { "10.255.255.254", false }, { "10.0.0.0", true },
        { "169.254.0.1", false },   { "169.254.255.254", false }, { "169.253.255.255", true },
        { "172.16.0.1", false },    { "172.31.255.254", false }, { "172.15.255.255", true },
        { "172.32.0.1", true },     { "192.168.0.1", false },    { "192.168.255.254", false },
        { "192.169.0.1", true },    { "127.0.0.1", false },      { "127.0.0.2", true },
        { "203.0.113.9", true },        { "198.51.100.7", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareToPrivateRange(Address(c.address)), c.isPublic) << c.address;
}

TEST(NetworkUtility, LocalAddressesSkipTheLoopback)
{
    char ips[kMaxLocalIPs][16];
    std::memset(ips, 'z', sizeof ips);
    const int count = GetIPs(ips);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxLocalIPs);
    bool anyPublic = false;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_STRNE(ips[i], "127.0.0.1");
        anyPublic = anyPublic || CompareToPrivateRange(Address(ips[i]));
    }
    for (int i = count; i < kMaxLocalIPs; ++i)
        EXPECT_EQ(ips[i][0], 0);
    EXPECT_EQ(CheckForPublicAddress(), anyPublic);

    in_addr a;
    const std::string local = GetLocalIP();
    EXPECT_EQ(inet_pton(AF_INET, local.c_str(), &a), 1) << local;
    EXPECT_FALSE(GetHostName().empty());
}

TEST(NetworkUtility, ResolveAddressLooksUpOnlyAnUnsetAddress)
{
    SystemAddress set;
    ASSERT_TRUE(set.SetBinaryAddress("10.1.2.3"));
    ResolveAddress(set, "localhost", nullptr, "unused");
    EXPECT_EQ(set.ToString(false), "10.1.2.3");

    SystemAddress unset;
    unset.binaryAddress = 0;
    ResolveAddress(unset, "localhost", nullptr, "Cannot resolve");
    EXPECT_EQ(unset.ToString(false), "127.0.0.1");
    EXPECT_EQ(DNSLookup("127.0.0.1"), "127.0.0.1");
}

TEST(NetworkUtility, PingOfTheLoopbackMeasuresATime)
{
    Ping* ping = RunPing("127.0.0.1");
    EXPECT_TRUE(ping->GetIsDone());
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_LT(ping->GetTime(), 1000);
    ping->Release();
}

TEST(NetworkUtility, PingWithoutAnAddressNeverFinishes)
{
    LogCapture log;
    Ping* ping = RunPing("");
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_TRUE(log.Contains("No IP present in PingTime structure."));
    ping->Release();
}

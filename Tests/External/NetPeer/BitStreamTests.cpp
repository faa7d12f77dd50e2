#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "External/NetPeer/BitStream.h"
#include "External/NetPeer/PeerTypes.h"
#include "External/NetPeer/StringCompressor.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kWriter = std::string(NETPEER_TEST_DATA) + "/BitWriter.py";

// One write on both sides: the operation line for the reference writer and the same write on ours.
struct Op
{
    std::string line;
    void (*write)(BitStream&);
};

#define OP(text, body) Op{ text, [](BitStream& s) { body; } }

const Op kOps[] = {
    OP("flag 1", s.Write(true)),
    OP("u8 200", s.Write(uint8_t(200))),
    OP("flag 0", s.Write(false)),
    OP("flag 1", s.Write(true)),
    OP("u16 4660", s.Write(uint16_t(0x1234))),
    OP("bits 5 3", s.WriteBits(uint64_t(5), 3)),
    OP("u32 4294967295", s.Write(int32_t(-1))),
    OP("bits 1023 10", s.WriteBits(uint64_t(1023), 10)),
    OP("f32 1.5", s.Write(1.5f)),
    OP("f32 -0.1", s.Write(-0.1f)),
    OP("u64 81985529216486895", s.Write(uint64_t(0x0123456789ABCDEFull))),
    OP("flag 1", s.Write(true)),
    OP("addr 192.168.1.20 27000", s.Write([] { SystemAddress a; a.SetBinaryAddress("192.168.1.20"); a.port = 27000; return a; }())),
    OP("f64 3.25", s.Write(3.25)),
    OP("bits 3 2", { const uint8_t b = 3; s.WriteBits(&b, 2, true); }),
    OP("str Greet", StringCompressor::EncodeString("Greet", 256, s)),
    OP("u16 65535", s.Write(int16_t(-1))),
    OP("str caf\xe9", StringCompressor::EncodeString("caf\xe9", 256, s)),
    OP("bits 0 7", s.WriteBits(uint64_t(0), 7)),
};
}

TEST(BitStream, WritesTheBitsOfAnMsbFirstReferenceWriter)
{
    std::string script;
    BitStream ours;
    for (const Op& op : kOps)
    {
        script += op.line + "\n";
        op.write(ours);
    }
    const std::vector<uint8_t> expected = RunPythonScript(kWriter, "", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_FALSE(expected.empty());
    const std::vector<uint8_t> got(ours.GetData(), ours.GetData() + ours.GetNumberOfBytesUsed());
    EXPECT_EQ(got, expected);
}

TEST(BitStream, ReadsBackWhatItWroteAtOddOffsets)
{
    BitStream s;
    s.Write(true);
    s.Write(int32_t(-123456));
    s.Write(-0.1f);
    s.WriteBits(uint64_t(0x2A), 6);
    SystemAddress a;
    a.SetBinaryAddress("10.1.2.3");
    a.port = 7777;
    s.Write(a);
    StringCompressor::EncodeString("hello", 16, s);
    s.Write(uint64_t(~0ull));

    BitStream in(s.GetData(), s.GetNumberOfBytesUsed());
    bool flag = false;
    int32_t i = 0;
    float f = 0;
    uint64_t six = 0, big = 0;
    SystemAddress b;
    char text[16];
    ASSERT_TRUE(in.Read(flag));
    ASSERT_TRUE(in.Read(i));
    ASSERT_TRUE(in.Read(f));
    ASSERT_TRUE(in.ReadBits(six, 6));
    ASSERT_TRUE(in.Read(b));
    ASSERT_TRUE(StringCompressor::DecodeString(text, sizeof text, in));
    ASSERT_TRUE(in.Read(big));
    EXPECT_TRUE(flag);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(f, -0.1f);
    EXPECT_EQ(six, 0x2Au);
    EXPECT_EQ(b, a);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(big, ~0ull);
}

TEST(BitStream, ReadsPastTheEndFailWithoutMoving)
{
    const uint8_t bytes[3] = { 0xAB, 0xCD, 0xEF };
    BitStream in(bytes, sizeof bytes);
    uint32_t word = 0;
    SystemAddress address;
    uint8_t buffer[4];
    EXPECT_FALSE(in.Read(word));
    EXPECT_FALSE(in.Read(address));
    EXPECT_FALSE(in.ReadBits(buffer, 25));
    EXPECT_EQ(in.GetReadOffset(), 0u);
    uint16_t half = 0;
    ASSERT_TRUE(in.Read(half));
    EXPECT_EQ(half, 0xABCD);
    EXPECT_FALSE(in.Read(half));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 8u);
}

TEST(StringCompressor, RefusesCountsItCannotHoldOrBitsThatAreMissing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t bufferChars;
    };
    const Case cases[] = {
        { "empty", {}, 16 },
        { "count only", { 0x00 }, 16 },
        { "count larger than the buffer", { 0x00, 0x20, 0x80 }, 16 },
        { "count of 65535 with no characters", { 0xFF, 0xFF, 0x80 }, 70000 },
        { "count of 3 with two characters", { 0x00, 0x03, 0xB0, 0x80 }, 16 },
    };
    for (const Case& c : cases)
    {
        BitStream in(c.bytes.data(), c.bytes.size());
        std::vector<char> out(c.bufferChars, 'x');
        EXPECT_FALSE(StringCompressor::DecodeString(out.data(), out.size(), in)) << c.what;
        EXPECT_EQ(out[0], 0) << c.what;
        EXPECT_EQ(in.GetReadOffset(), 0u) << c.what;
    }
}

TEST(PeerGUID, TextRoundTripsAndRejectsWhatIsNotA64BitNumber)
{
    for (uint64_t v : { 0ull, 1ull, 18446744073709551614ull, 12345678901234567ull })
    {
        PeerGUID g{ v }, back;
        ASSERT_TRUE(back.FromString(g.ToString().c_str()));
        EXPECT_EQ(back, g);
    }
    for (const char* bad : { "", "-1", "18446744073709551616", "12ab", " 5", "0x10" })
    {
        PeerGUID g{ 7 };
        EXPECT_FALSE(g.FromString(bad)) << bad;
        EXPECT_EQ(g.g, 7u) << bad;
    }
}

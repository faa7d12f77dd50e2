#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/NetworkKit/StringCompressor.h"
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
    OP("str NamesLongerThanNineCharacters", StringCompressor::EncodeString("NamesLongerThanNineCharacters", 256, s)),
    OP("str d\xe9j\xe0 vu, na\xefve", StringCompressor::EncodeString("d\xe9j\xe0 vu, na\xefve", 256, s)),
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
    StringCompressor::EncodeString("d\xe9j\xe0 vu, na\xefve", 16, s);
    StringCompressor::EncodeString("NamesLongerThanNineCharacters", 64, s);
    s.Write(uint64_t(~0ull));

    BitStream in(s.GetData(), s.GetNumberOfBytesUsed());
    bool flag = false;
    int32_t i = 0;
    float f = 0;
    uint64_t six = 0, big = 0;
    SystemAddress b;
    char text[16], eightBit[16], longName[64];
    ASSERT_TRUE(in.Read(flag));
    ASSERT_TRUE(in.Read(i));
    ASSERT_TRUE(in.Read(f));
    ASSERT_TRUE(in.ReadBits(six, 6));
    ASSERT_TRUE(in.Read(b));
    ASSERT_TRUE(StringCompressor::DecodeString(text, sizeof text, in));
    ASSERT_TRUE(StringCompressor::DecodeString(eightBit, sizeof eightBit, in));
    ASSERT_TRUE(StringCompressor::DecodeString(longName, sizeof longName, in));
    ASSERT_TRUE(in.Read(big));
    EXPECT_TRUE(flag);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(f, -0.1f);
    EXPECT_EQ(six, 0x2Au);
    EXPECT_EQ(b, a);
    EXPECT_STREQ(text, "hello");
    EXPECT_STREQ(eightBit, "d\xe9j\xe0 vu, na\xefve");
    EXPECT_STREQ(longName, "NamesLongerThanNineCharacters");
    EXPECT_EQ(big, ~0ull);
}

// Byte blocks behind every bit offset 0 to 7: written right- and left-aligned, appended from another
// stream and from another stream's unread bits (read from bit 3), against the reference writer fed
// the same bits one by one; then read back the same way from the reference bytes.
TEST(BitStream, ByteBlocksAtEveryBitOffsetMatchTheReferenceWriter)
{
    const uint8_t block[14] = { 0x81, 0x42, 0xFF, 0x00, 0x7E, 0xA5, 0x5A, 0x01, 0x80, 0xC3, 0x3C, 0x99, 0x66, 0x15 };
    const size_t blockBits = 13 * 8 + 5;
    const size_t unreadFrom = 3;
    // Bit i of the block, the last byte's bits counted from its high end (left-aligned) or low end.
    auto bitOf = [&](size_t i, bool rightAligned) {
        const unsigned shift = rightAligned && i / 8 == 13 ? 4 - i % 8 : 7 - i % 8;
        return (block[i / 8] >> shift) & 1;
    };
    enum Kind { kRightAligned, kLeftAligned, kStream, kUnread, kKindCount };
    std::string script;
    std::vector<std::vector<int>> expectedBits;
    BitStream ours;
    for (unsigned prefix = 0; prefix < 8; ++prefix)
        for (int kind = 0; kind < kKindCount; ++kind)
        {
            script += "bits " + std::to_string((1u << prefix) - 1) + " " + std::to_string(prefix) + "\n";
            ours.WriteBits(uint64_t((1u << prefix) - 1), prefix);
            BitStream other;
            other.WriteBits(block, blockBits, false);
            (void)other.SetReadOffset(unreadFrom);
            if (kind == kRightAligned || kind == kLeftAligned)
                ours.WriteBits(block, blockBits, kind == kRightAligned);
            else if (kind == kStream)
                ours.WriteStream(other);
            else
                ours.WriteUnread(other);
            std::vector<int> bits;
            for (size_t i = kind == kUnread ? unreadFrom : 0; i < blockBits; ++i)
                bits.push_back(bitOf(i, kind == kRightAligned));
            for (int b : bits)
                script += "bits " + std::to_string(b) + " 1\n";
            expectedBits.push_back(bits);
        }
    const std::vector<uint8_t> expected = RunPythonScript(kWriter, "", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::vector<uint8_t>(ours.GetData(), ours.GetData() + ours.GetNumberOfBytesUsed()), expected);

    BitStream in(expected.data(), expected.size());
    size_t c = 0;
    for (unsigned prefix = 0; prefix < 8; ++prefix)
        for (int kind = 0; kind < kKindCount; ++kind, ++c)
        {
            uint64_t ones = 0;
            ASSERT_TRUE(in.ReadBits(ones, prefix));
            EXPECT_EQ(ones, (1u << prefix) - 1);
            const std::vector<int>& bits = expectedBits[c];
            uint8_t back[14] = {};
            ASSERT_TRUE(in.ReadBits(back, bits.size(), kind == kRightAligned)) << prefix << " " << kind;
            for (size_t i = 0; i < bits.size(); ++i)
            {
                const bool inLast = i / 8 == bits.size() / 8;
                const unsigned shift = kind == kRightAligned && inLast ? unsigned(bits.size() % 8 - 1 - i % 8) : 7 - i % 8;
                ASSERT_EQ((back[i / 8] >> shift) & 1, bits[i]) << "prefix " << prefix << " kind " << kind << " bit " << i;
            }
        }
    EXPECT_LT(in.GetNumberOfUnreadBits(), 8u);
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

TEST(SystemAddress, TextIsTheDottedAddressWithThePortBehindABar)
{
    for (const char* dotted : { "0.0.0.0", "255.255.255.255", "10.0.2.15", "127.0.0.1", "192.168.100.9" })
        for (uint16_t port : { uint16_t(0), uint16_t(7), uint16_t(27000), uint16_t(65535) })
        {
            SystemAddress a;
            ASSERT_TRUE(a.SetBinaryAddress(dotted));
            a.port = port;
            EXPECT_EQ(a.ToString(false), dotted);
            EXPECT_EQ(a.ToString(), std::string(dotted) + "|" + std::to_string(port));
        }
    EXPECT_EQ(kUnassignedSystemAddress.ToString(), "255.255.255.255|65535");
}

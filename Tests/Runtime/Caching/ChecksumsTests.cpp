#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "Runtime/Caching/Checksums.h"

namespace
{
    uint32_t CRC(const void* bytes, size_t length) { return CRCDone(CRCFeed(CRCBegin(), bytes, length)); }

    uint32_t ZlibCRC(const void* bytes, size_t length)
    {
        return uint32_t(crc32(0, static_cast<const Bytef*>(bytes), uInt(length)));
    }
}

TEST(CRC32, KnownValues)
{
    EXPECT_EQ(CRC("", 0), 0u);
    EXPECT_EQ(CRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CRC("a", 1), 0xE8B7BE43u);
}

TEST(CRC32, PiecesGiveTheCRCOfTheWhole)
{
    std::vector<uint8_t> bytes(100003);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 7));
    std::mt19937 random(11);
    uint32_t state = CRCBegin();
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t piece = std::min(bytes.size() - at, size_t(random() % 9000));
        state = CRCFeed(state, bytes.data() + at, piece);
        at += piece;
    }
    EXPECT_EQ(CRCDone(state), ZlibCRC(bytes.data(), bytes.size()));
}

// The test vectors of FIPS 180.
TEST(GenerateHash, SHA1OfTheStandardVectors)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        { "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenerateHash(c.message.data(), c.message.size()), c.digest) << c.message.substr(0, 20);
}

TEST(GenerateHash, AnyLengthGivesFortyHexDigits)
{
    for (size_t length : { size_t(1), size_t(40), size_t(70000) })
    {
        const std::string url = "http://example.test/" + std::string(length, 'x');
        const std::string hash = GenerateHash(url.data(), url.size());
        EXPECT_EQ(hash.size(), 40u);
        EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    }
}

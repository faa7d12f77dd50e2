#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

TEST(GUID, TextFormTable)
{
    struct Case { NerinGUID guid; const char* text; };
    const Case cases[] = {
        { NerinGUID(1, 0, 0, 0), "10000000000000000000000000000000" },
        { NerinGUID(0x12345678, 0, 0, 0), "87654321000000000000000000000000" },
        { NerinGUID(0, 0, 0, 0xabcdef09), "00000000000000000000000090fedcba" },
        { NerinGUID(0xffffffff, 0x0000000f, 0xf0000000, 0x01020304), "fffffffff00000000000000f40302010" },
    };
    for (const Case& c : cases)
    {
        const std::string expected = c.text;
        EXPECT_EQ(GUIDToString(c.guid), expected);
        EXPECT_EQ(StringToGUID(expected), c.guid) << expected;
        char raw[33];
        memset(raw, '#', sizeof(raw));
        GUIDToString(c.guid, raw);
        EXPECT_EQ(raw[32], '#');
    }
}

TEST(GUID, BadTextGivesEmptyGUID)
{
    const char* bad[] = {
        "1000000000000000000000000000000A",  // uppercase letter
        "100000000000000000000000000000",    // 30 characters
        "1000000000000000000000000000000",   // 31 characters
        "100000000000000000000000000000000", // 33 characters
        "1000000000000000000000000000000g",
        "10000000000000000000000000000 00",
        "",
    };
    for (const char* text : bad)
        EXPECT_FALSE(StringToGUID(std::string(text)).IsValid()) << text;
    EXPECT_FALSE(StringToGUID(nullptr, 32).IsValid());
}

TEST(GUID, InitGivesDistinctRandomValuesThatRoundTrip)
{
    NerinGUID a, b;
    a.Init();
    b.Init();
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    EXPECT_EQ(StringToGUID(GUIDToString(a)), a);
}

TEST(GUID, CompareByTextNotByWords)
{
    // Word 1 vs word 0x10: texts "1000..." and "0100...", so the smaller word sorts after.
    NerinGUID one(1, 0, 0, 0), sixteen(0x10, 0, 0, 0);
    EXPECT_TRUE(CompareGUIDStringLess(sixteen, one));
    EXPECT_FALSE(CompareGUIDStringLess(one, sixteen));
    EXPECT_FALSE(CompareGUIDStringLess(one, one));
}

TEST(Hash128, TextFormAndPartialReads)
{
    Hash128 h;
    for (int i = 0; i < 16; ++i)
        h.bytes[i] = (uint8_t)(0xf0 - i * 7);
    const std::string text = Hash128ToString(h);
    EXPECT_EQ(text, "f0e9e2dbd4cdc6bfb8b1aaa39c958e87");
    EXPECT_EQ(StringToHash128(text), h);

    Hash128 longer = StringToHash128(text + "12345678");
    EXPECT_EQ(longer, h);

    Hash128 six = StringToHash128("0aB1c2");
    const uint8_t expected[16] = { 0x0a, 0xb1, 0xc2 };
    EXPECT_EQ(memcmp(six.bytes, expected, 16), 0);

    EXPECT_EQ(StringToHash128("f"), Hash128());
    Hash128 junk = StringToHash128("zz1g");
    EXPECT_EQ(junk.bytes[0], 0x00);
    EXPECT_EQ(junk.bytes[1], 0x10);
}

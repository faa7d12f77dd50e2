#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Utilities/Word.h"

TEST(Word, FormatCutsAt10239Characters)
{
    const std::string big(20000, 'q');
    EXPECT_EQ(Format("%s", big.c_str()), std::string(10239, 'q'));
    EXPECT_EQ(Format("%d-%s", 7, "x"), "7-x");
}

TEST(Word, FormatBytesTable)
{
    struct Case { int64_t bytes; const char* text; };
    const Case cases[] = {
        { -1, "Unknown" },
        { 0, "0 B" },
        { 511, "511 B" },
        { 512, "0.5 KB" },
        { 1536, "1.5 KB" },
        { 524287, "512.0 KB" },
        { 524288, "0.5 MB" },
        { 536870911, "512.0 MB" },
        { 536870912, "0.50 GB" },
        { 3LL * 1024 * 1024 * 1024 + 1048575, "3.00 GB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.bytes;
}

TEST(Word, NumericVersionTable)
{
    struct Case { const char* text; uint32_t value; };
    const Case cases[] = {
        { "", 0 },
        { "4.2.0f4", 0x04208004 },
        { "4.2.0a1", 0x04204001 },
        { "2.6.1f3", 0x02618003 },
        { "4.2.0", 0x04208000 },
        { "4.2.0f0", 0x04208000 },
        { "4", 0x04008000 },
        { "12.1.3b7", 0x12136007 },
        { "4.2", 0x04208000 },
        { "4.2.", 0x04208000 },
        { "3.5.7d2", 0x03572002 },
        { "3.5.7R123", 0x03578123 },
        { "3.5.7x1", 0x03570001 },
        { "3.5.7f1234", 0x03578123 },
        { "3.5.7f45", 0x03578045 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumericVersion(c.text), c.value) << c.text;
    EXPECT_LT(GetNumericVersion("4.2.0a1"), GetNumericVersion("4.2.0f1"));
    EXPECT_LT(GetNumericVersion("4.2.0b9"), GetNumericVersion("4.2.0"));
}

TEST(Word, IsStringNumberTable)
{
    struct Case { const char* text; bool number; };
    const Case cases[] = {
        { "-12.5", true }, { "1,5", true }, { "+3", true }, { "42", true }, { ".5", true },
        { "+", false }, { "", false }, { "1.2.3", false }, { "1-2", false }, { " 1", false },
        { "1.", true }, { ".", false }, { "1,2.3", false }, { "12a", false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsStringNumber(c.text), c.number) << c.text;
        EXPECT_EQ(IsStringNumber(std::string(c.text)), c.number) << c.text;
    }
}

TEST(Word, SimpleStringToFloatCountsConsumedCharacters)
{
    struct Case { const char* text; float value; int count; };
    const Case cases[] = {
        { "-3.25x", -3.25f, 5 }, { "+7", 7.0f, 2 }, { "0.125", 0.125f, 5 }, { "x", 0.0f, 0 }, { "1e5", 1.0f, 1 },
    };
    for (const Case& c : cases)
    {
        int count = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(Word, ComparisonsFoldOnlyAsciiLetters)
{
    EXPECT_EQ(StrICmp("ABC", "abc"), 0);
    EXPECT_NE(StrICmp("[", "{"), 0);
    EXPECT_LT(StrICmp("abc", "abd"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    EXPECT_EQ(StrNICmp("HelloX", "helloY", 5), 0);
    EXPECT_NE(StrNICmp("HelloX", "helloY", 6), 0);
    EXPECT_EQ(StrNICmp("a", "b", 0), 0);
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);
    EXPECT_EQ(StrCmp("a", "a"), 0);
    EXPECT_GT(StrCmp("b", "a"), 0);
    EXPECT_TRUE(BeginsWith("prefix-rest", "prefix"));
    EXPECT_TRUE(BeginsWith("x", ""));
    EXPECT_FALSE(BeginsWith("pre", "prefix"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("PREfix", "preFIX"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("pre", "prefix"));
}

TEST(Word, SplitAndTrim)
{
    std::vector<std::string> pieces{ "kept" };
    Split(",a,,b,", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{ "kept", "a", "b" }));
    pieces.clear();
    Split("a b;c", " ;", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{ "a", "b", "c" }));

    EXPECT_EQ(Trim("  x  ", " "), "x");
    EXPECT_EQ(Trim("    ", " "), "");
    EXPECT_EQ(Trim("--a-b--", "-"), "a-b");
}

TEST(Word, HexConversions)
{
    const unsigned char bytes[] = { 0x00, 0x7f, 0xa5, 0xff };
    char text[9] = "########";
    BytesToHexString(bytes, 4, text);
    EXPECT_STREQ(text, "007fa5ff");
    unsigned char back[4] = {};
    HexStringToBytes("007fa5ff", 4, back);
    EXPECT_EQ(memcmp(back, bytes, 4), 0);

    unsigned char md5[16];
    for (int i = 0; i < 16; ++i)
        md5[i] = (unsigned char)(i * 17);
    EXPECT_EQ(MD5ToString(md5), "00112233445566778899aabbccddeeff");
}

TEST(Word, NumberToStringForms)
{
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(UnsignedIntToString(4000000000u), "4000000000");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
    EXPECT_EQ(FloatToString(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FloatToString(-std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(FloatToString(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(FloatToString(0.25f, "%.2f"), "0.25");
    EXPECT_EQ(StringToInt("-123abc"), -123);
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/UTF8DynamicArray.h"

namespace
{
    typedef std::vector<UTF8> Bytes;
    typedef std::vector<UTF16> Units;

    struct Converted
    {
        ConversionResult result;
        Units units;
        size_t consumed;
    };

    Converted ToUTF16(const Bytes& in, ConversionFlags flags, size_t room = 64)
    {
        Units out(room);
        const UTF8* src = in.data();
        UTF16* dst = out.data();
        ConversionResult r = ConvertUTF8toUTF16(&src, in.data() + in.size(), &dst, out.data() + room, flags);
        out.resize(size_t(dst - out.data()));
        return { r, out, size_t(src - in.data()) };
    }

    struct ConvertedBytes
    {
        ConversionResult result;
        Bytes bytes;
        size_t consumed;
    };

    ConvertedBytes ToUTF8(const Units& in, ConversionFlags flags, size_t room = 64)
    {
        Bytes out(room);
        const UTF16* src = in.data();
        UTF8* dst = out.data();
        ConversionResult r = ConvertUTF16toUTF8(&src, in.data() + in.size(), &dst, out.data() + room, flags);
        out.resize(size_t(dst - out.data()));
        return { r, out, size_t(src - in.data()) };
    }
}

TEST(UTF8, Utf8ToUtf16Table)
{
    struct Case { Bytes in; ConversionFlags flags; size_t room; ConversionResult result; Units out; size_t consumed; };
    const Case cases[] = {
        { { 'a', 'b', 'c' }, strictConversion, 64, conversionOK, { 0x61, 0x62, 0x63 }, 3 },
        { { 0xF0, 0x9F, 0x98, 0x80 }, strictConversion, 64, conversionOK, { 0xD83D, 0xDE00 }, 4 },
        { { 0xC3, 0xA9, 0xE2, 0x82, 0xAC }, strictConversion, 64, conversionOK, { 0x00E9, 0x20AC }, 5 },
        { { 0xF4, 0x8F, 0xBF, 0xBF }, strictConversion, 64, conversionOK, { 0xDBFF, 0xDFFF }, 4 },
        // the last code point before the surrogates
        { { 0xED, 0x9F, 0xBF }, strictConversion, 64, conversionOK, { 0xD7FF }, 3 },
        // encoded surrogate: second byte above 0x9F after 0xED
        { { 'x', 0xED, 0xA0, 0x80 }, lenientConversion, 64, sourceIllegal, { 'x' }, 1 },
        // overlong forms
        { { 0xC0, 0x80 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        { { 0xE0, 0x80, 0x80 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        { { 0xF0, 0x80, 0x80, 0x80 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        // above U+10FFFF and five-byte forms
        { { 0xF4, 0x90, 0x80, 0x80 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        { { 0xF8, 0x88, 0x80, 0x80, 0x80 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        // bad trailing byte, lone trailing byte
        { { 0xC3, 0x41 }, lenientConversion, 64, sourceIllegal, {}, 0 },
        { { 'a', 0x80 }, lenientConversion, 64, sourceIllegal, { 'a' }, 1 },
        // truncated at the end
        { { 'a', 'b', 0xE2 }, strictConversion, 64, sourceExhausted, { 'a', 'b' }, 2 },
        { { 0xC0 }, strictConversion, 64, sourceExhausted, {}, 0 },
        { { 'a', 0xF0, 0x9F, 0x98 }, strictConversion, 64, sourceExhausted, { 'a' }, 1 },
        // no room: stops before the character
        { { 'a', 'b' }, strictConversion, 1, targetExhausted, { 'a' }, 1 },
        { { 'a', 0xF0, 0x9F, 0x98, 0x80 }, strictConversion, 2, targetExhausted, { 'a' }, 1 },
    };
    int index = 0;
    for (const Case& c : cases)
    {
        Converted got = ToUTF16(c.in, c.flags, c.room);
        EXPECT_EQ(got.result, c.result) << "case " << index;
        EXPECT_EQ(got.units, c.out) << "case " << index;
        EXPECT_EQ(got.consumed, c.consumed) << "case " << index;
        ++index;
    }
}

TEST(UTF8, Utf16ToUtf8Table)
{
    struct Case { Units in; ConversionFlags flags; size_t room; ConversionResult result; Bytes out; size_t consumed; };
    const Case cases[] = {
        { { 0x61, 0x62, 0x63 }, strictConversion, 64, conversionOK, { 'a', 'b', 'c' }, 3 },
        { { 0xD83D, 0xDE00 }, strictConversion, 64, conversionOK, { 0xF0, 0x9F, 0x98, 0x80 }, 2 },
        { { 0x00E9, 0x07FF, 0x0800, 0xFFFF }, strictConversion, 64, conversionOK,
          { 0xC3, 0xA9, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF }, 4 },
        // a high surrogate as the last unit is encoded alone in both modes
        { { 0xD800 }, lenientConversion, 64, conversionOK, { 0xED, 0xA0, 0x80 }, 1 },
        { { 0xD800 }, strictConversion, 64, conversionOK, { 0xED, 0xA0, 0x80 }, 1 },
        // a high surrogate followed by something else
        { { 0xD800, 0x41 }, lenientConversion, 64, conversionOK, { 0xED, 0xA0, 0x80, 'A' }, 2 },
        { { 'x', 0xD800, 0x41 }, strictConversion, 64, sourceIllegal, { 'x' }, 1 },
        // lone low surrogate
        { { 0xDC00 }, lenientConversion, 64, conversionOK, { 0xED, 0xB0, 0x80 }, 1 },
        { { 0xDC00 }, strictConversion, 64, sourceIllegal, {}, 0 },
        // no room
        { { 'a', 0x20AC }, strictConversion, 3, targetExhausted, { 'a' }, 1 },
        { { 0xD83D, 0xDE00 }, strictConversion, 3, targetExhausted, {}, 0 },
    };
    int index = 0;
    for (const Case& c : cases)
    {
        ConvertedBytes got = ToUTF8(c.in, c.flags, c.room);
        EXPECT_EQ(got.result, c.result) << "case " << index;
        EXPECT_EQ(got.bytes, c.out) << "case " << index;
        EXPECT_EQ(got.consumed, c.consumed) << "case " << index;
        ++index;
    }
}

TEST(UTF8, WrappersConvertLenientlyAndFailOnlyOnIllegalInput)
{
    UTF16 units[16];
    int length = -1;
    EXPECT_TRUE(ConvertUTF8toUTF16("ab\xE2", 3, units, length));
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(ConvertUTF8toUTF16("a\xED\xA0\x80", 4, units, length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(ConvertUTF8toUTF16("", 0, units, length));
    EXPECT_EQ(length, 0);

    char bytes[64];
    const UTF16 lone[] = { 'a', 0xD800 };
    EXPECT_TRUE(ConvertUTF16toUTF8(lone, 2, bytes, length));
    EXPECT_EQ(std::string(bytes, size_t(length)), "a\xED\xA0\x80");

    const UTF16 emoji[] = { 0xD83D, 0xDE00 };
    EXPECT_TRUE(ConvertUTF16toUTF8(emoji, 2, bytes, length));
    EXPECT_EQ(std::string(bytes, size_t(length)), "\xF0\x9F\x98\x80");
}

TEST(UTF8, DynamicArrayWrappersSizeTheirResults)
{
    dynamic_array<uint16_t> units;
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("a\xC3\xA9\xF0\x9F\x98\x80"), units));
    ASSERT_EQ(units.size(), 4u);
    EXPECT_GE(units.capacity(), 7u);
    EXPECT_EQ(units[0], 0x61);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[2], 0xD83D);
    EXPECT_EQ(units[3], 0xDE00);

    std::string bytes = "stale";
    EXPECT_TRUE(ConvertUTF16toUTF8(units, bytes));
    EXPECT_EQ(bytes, "a\xC3\xA9\xF0\x9F\x98\x80");

    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ok\xC0\x80"), units));
    EXPECT_EQ(units.size(), 0u);

    dynamic_array<uint16_t> lowAlone;
    lowAlone.push_back(0xDC00);
    EXPECT_TRUE(ConvertUTF16toUTF8(lowAlone, bytes));
    EXPECT_EQ(bytes, "\xED\xB0\x80");
}

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Text/UTF16String.h"

namespace
{
std::vector<uint16_t> Units(const UTF16String& s)
{
    return std::vector<uint16_t>(s.text, s.text + s.length);
}
} // namespace

TEST(UTF16String, ConvertsUTF8IntoOwnedCodeUnits)
{
    const struct
    {
        const char* utf8;
        std::vector<uint16_t> units;
    } cases[] = {
        {"A\xC3\xA9", {0x41, 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},                 // three bytes, one unit
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},     // beyond the basic plane: a surrogate pair
        {"\xFF\xFE", {}},                           // not UTF-8
        {"\xC3", {}},                               // a sequence cut off at the end
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        const UTF16String s(c.utf8);
        EXPECT_EQ(c.units, Units(s));
        EXPECT_EQ(int(c.units.size()), s.length);
        // Every non-empty result owns a 16-byte aligned buffer; an empty one has none.
        EXPECT_EQ(!c.units.empty(), s.owns);
        EXPECT_EQ(c.units.empty(), s.text == nullptr);
        if (s.text != nullptr)
        {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s.text) % 16);
        }
    }
}

TEST(UTF16String, CopiesOwnTheirUnitsAndConversionReleasesTheOldBuffer)
{
    UTF16String original("abc");
    UTF16String copy(original);
    ASSERT_TRUE(copy.owns);
    EXPECT_NE(original.text, copy.text);
    EXPECT_TRUE(copy.Equals(original));
    original.text[0] = 'x';
    EXPECT_EQ('a', copy.text[0]);

    UTF8ToUTF16String("\xE2\x82\xAC\xE2\x82\xAC", copy);
    EXPECT_EQ((std::vector<uint16_t>{0x20AC, 0x20AC}), Units(copy));

    copy.CopyString(UTF16String());
    EXPECT_EQ(nullptr, copy.text);
    EXPECT_FALSE(copy.owns);
    EXPECT_EQ(nullptr, UTF16String().GetScriptingString());
}

TEST(UTF16String, TakesOverAPreAllocatedBuffer)
{
    UTF16* buffer = AllocateUTF16Memory(3 * sizeof(UTF16));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer) % 16);
    buffer[0] = 'x';
    buffer[1] = 'y';
    buffer[2] = 'z';
    UTF16String s("old");
    UTF16String_TakeOverPreAllocatedUTF16Bytes(&s, buffer, 3);
    EXPECT_EQ(buffer, s.text);
    EXPECT_TRUE(s.owns);
    EXPECT_EQ((std::vector<uint16_t>{'x', 'y', 'z'}), Units(s));
    EXPECT_EQ(nullptr, AllocateUTF16Memory(0));
}

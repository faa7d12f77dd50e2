#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/TextFormatting.h"

namespace
{
struct Span
{
    int start;
    int length;
    int flags;
    bool operator==(const Span& o) const { return start == o.start && length == o.length && flags == o.flags; }
};

std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << "(" << s.start << ", " << s.length << ", 0x" << std::hex << s.flags << std::dec << ")";
}

TextFormatChanges Parse(const char* text)
{
    TextFormatChanges changes;
    GetFormatString(UTF16String(text), changes);
    return changes;
}

std::vector<Span> Spans(const TextFormatChanges& changes)
{
    std::vector<Span> spans;
    for (const TextFormatChange& c : changes)
        spans.push_back({c.startPosition, c.skipCharacters, c.flags});
    return spans;
}

bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    return a == b;
}
} // namespace

TEST(TextFormatting, TagsBecomeChangesOnlyWhenTheyNest)
{
    const struct
    {
        const char* text;
        std::vector<Span> spans;
    } cases[] = {
        {"We are <b>not</b> amused", {{7, 3, 0x1}, {13, 4, 0x8001}}},
        {"<B>x</b>", {{0, 3, 0x1}, {4, 4, 0x8001}}},  // names ignore case
        {"<i><b>x</b></i>", {{0, 3, 0x2}, {3, 3, 0x1}, {7, 4, 0x8001}, {11, 4, 0x8002}}},
        {"<b><i>x</b></i>", {}},  // closed out of order: no formatting at all
        {"<size=abc>x</size>", {{0, 10, 0x8}, {11, 7, 0x8008}}},
        {"<material=2>x</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        {"a<quad size=4>b", {{1, 13, 0x28}, {1, 0, 0x8028}}},  // a quad closes at once
        {"<quad x=1></quad>", {}},                            // and has no closing tag
        {"a</quad>b", {}},
        {"<x>a", {}},  // attribute names are no tags
        {"<y=3>a", {}},
        {"a<width>", {}},
        {"<height>", {}},
        {"<bold>x</bold>", {}},  // no tag name: plain text
        {"x<b", {}},             // a lone "<b" at the end
        {"<b", {}},
        {"<color=red>open", {}},  // never closed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.spans, Spans(Parse(c.text)));
    }
}

TEST(TextFormatting, ColourValues)
{
    const struct
    {
        const char* tag;
        ColorRGBA32 color;
    } cases[] = {
        {"<color=#f00>", {255, 0, 0, 255}},
        {"<color=#ff0000ff>", {255, 0, 0, 255}},
        {"<color=#ff000080>", {255, 0, 0, 128}},
        {"<color=#ff00>", {255, 255, 0, 0}},  // four digits double to eight: yellow, alpha 0
        {"<color=#AABBCC>", {170, 187, 204, 255}},
        {"<color=Navy>", {0, 0, 128, 255}},
        {"<color=LightBlue>", {173, 216, 230, 255}},
        {"<color=nonsense>", {255, 255, 255, 255}},
        {"<color=red >", {255, 255, 255, 255}},  // the space belongs to the value
        {"<color='red'>", {255, 0, 0, 255}},     // quotation marks are dropped
        {"<color=\"#00f\">", {0, 0, 255, 255}},
        {"<color=#12345>", {255, 255, 255, 255}},  // a length that is no colour
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const TextFormatChanges changes = Parse((std::string(c.tag) + "x</color>").c_str());
        ASSERT_EQ(2u, changes.size());
        EXPECT_EQ(kFormatColor, changes[0].flags);
        const ColorRGBA32 got = changes[0].format.color;
        EXPECT_TRUE(SameColor(c.color, got)) << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }
}

TEST(TextFormatting, QuadAttributes)
{
    const TextFormatChanges changes = Parse("<quad material=1 size=40 x=0.1 y=0.2 width=0.5 height=0.25 color=#0f0>");
    ASSERT_EQ(2u, changes.size());
    const TextFormatChange& quad = changes[0];
    EXPECT_EQ(kFormatImage | kFormatMaterial | kFormatSize | kFormatColor, quad.flags);
    EXPECT_EQ(1, quad.format.material);
    EXPECT_EQ(40, quad.format.size);
    EXPECT_EQ(Rectf(0.1F, 0.2F, 0.5F, 0.25F), quad.format.imageRect);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), quad.format.color);
    EXPECT_EQ(0, quad.startPosition);
    EXPECT_EQ(70, quad.skipCharacters);
    EXPECT_EQ(quad.flags | kFormatPop, changes[1].flags);
    EXPECT_EQ(0, changes[1].skipCharacters);
    EXPECT_EQ(Rectf(0.1F, 0.2F, 0.5F, 0.25F), changes[1].format.imageRect);
}

TEST(TextFormatting, ParameterQuotesNeedMoreThanTwoCharacters)
{
    const struct
    {
        const char* text;
        bool stopAtSpace;
        const char* value;
        int end;
    } cases[] = {
        {"=''>", false, "''", 3},
        {"='ab'>", false, "ab", 5},
        {"=a b>", false, "a b", 4},
        {"=a b>", true, "a", 2},
        {"=abc", false, "abc", 4},
        {"abc", false, "", 0},  // not on an "="
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const UTF16String text(c.text);
        int position = 0;
        EXPECT_EQ(c.value, GetParameter(text.text, text.length, position, c.stopAtSpace));
        EXPECT_EQ(c.end, position);
    }
}

TEST(TextFormatting, FormatStackAppliesAndRestores)
{
    TextFormat base;
    base.style = 0;
    base.size = 12;
    base.color = ColorRGBA32(1, 2, 3, 4);
    FormatStack stack(base);
    const TextFormatChanges changes = Parse("<b><color=red><size=20><material=3>x</material></size></color></b>");
    ASSERT_EQ(8u, changes.size());
    for (int i = 0; i < 4; ++i)
        stack.PushFormat(changes[size_t(i)]);
    EXPECT_EQ(1, stack.Top().style);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), stack.Top().color);
    EXPECT_EQ(20, stack.Top().size);
    EXPECT_EQ(3, stack.Top().material);
    stack.PushFormat(changes[4]);
    stack.PushFormat(changes[5]);
    EXPECT_EQ(12, stack.Top().size);
    EXPECT_EQ(0, stack.Top().material);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), stack.Top().color);
    stack.PushFormat(changes[6]);
    stack.PushFormat(changes[7]);
    // The bottom element stays whatever is popped.
    stack.PushFormat(changes[7]);
    EXPECT_EQ(1u, stack.Depth());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), stack.Top().color);
    EXPECT_EQ(0, stack.Top().style);
}

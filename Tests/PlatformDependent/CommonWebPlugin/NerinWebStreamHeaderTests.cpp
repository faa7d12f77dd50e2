#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

namespace
{
    int Parse(NerinWebStreamHeader& header, const std::string& bytes)
    {
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
        return ParseStreamHeader(header, begin, begin + bytes.size());
    }

    typedef std::vector<std::pair<uint32_t, uint32_t>> Levels;
}

// The bytes come from MakeWebStreamFixtures.py; a parsed header's size is its file's length.
TEST(NerinWebStreamHeader, ParsesTheFixtureTable)
{
    struct Case
    {
        const char* name;
        int result;
        uint32_t formatVersion;
        uint32_t completeFileSize;
        uint32_t levelsBeforeStreaming;
        Levels levels;
        bool compressed;
    };
    const Levels two = { { 100, 400 }, { 300, 900 } };
    const Case cases[] = {
        { "v1", kParseStreamHeaderDone, 1, 0, 1, { { 100, 200 } }, true },
        { "v2", kParseStreamHeaderDone, 2, 5000, 1, { { 100, 200 } }, true },
        { "v3", kParseStreamHeaderDone, 3, 5000, 1, two, true },
        { "v3_without_trailing_word", kParseStreamHeaderNeedsMoreBytes },
        { "header_size_beyond_bytes", kParseStreamHeaderNeedsMoreBytes },
        { "levels_before_equal_count", kParseStreamHeaderDone, 3, 5000, 2, two, true },
        { "levels_before_above_count", kParseStreamHeaderInvalid },
        { "no_levels", kParseStreamHeaderDone, 3, 5000, 0, {}, true },
        { "raw", kParseStreamHeaderDone, 3, 5000, 1, two, false },
        { "bad_signature", kParseStreamHeaderInvalid },
        { "unterminated_signature", kParseStreamHeaderNeedsMoreBytes },
        { "unterminated_version", kParseStreamHeaderNeedsMoreBytes },
        { "huge_level_count", kParseStreamHeaderNeedsMoreBytes },
        { "short_level_table", kParseStreamHeaderNeedsMoreBytes },
    };
    for (const Case& c : cases)
    {
        const std::string bytes = webtest::ReadFixture(std::string("headers/") + c.name + ".bin");
        NerinWebStreamHeader header;
        ASSERT_EQ(Parse(header, bytes), c.result) << c.name;
        if (c.result != kParseStreamHeaderDone)
        {
            EXPECT_FALSE(header.parsed) << c.name;
            continue;
        }
        EXPECT_TRUE(header.parsed) << c.name;
        EXPECT_EQ(header.formatVersion, c.formatVersion) << c.name;
        EXPECT_EQ(header.headerSize, bytes.size()) << c.name;
        EXPECT_EQ(header.completeFileSize, c.completeFileSize) << c.name;
        EXPECT_EQ(header.levelsBeforeStreaming, c.levelsBeforeStreaming) << c.name;
        EXPECT_EQ(header.levelEnds, c.levels) << c.name;
        EXPECT_EQ(header.compressed, c.compressed) << c.name;
        EXPECT_EQ(header.firstVersion, "2") << c.name;
        EXPECT_EQ(header.secondVersion, "fixture") << c.name;
    }
}

TEST(NerinWebStreamHeader, KeepsTheFieldsItDoesNotUse)
{
    NerinWebStreamHeader header;
    ASSERT_EQ(Parse(header, webtest::ReadFixture("headers/v3.bin")), kParseStreamHeaderDone);
    EXPECT_EQ(header.reservedCount, 9u);
    EXPECT_EQ(header.trailingWord, 77u);
}

// A download is parsed again as it grows: every prefix needs more bytes, the whole header parses.
TEST(NerinWebStreamHeader, EveryPrefixNeedsMoreBytes)
{
    const std::string bytes = webtest::ReadFixture("headers/v3.bin");
    NerinWebStreamHeader header;
    for (size_t length = 0; length < bytes.size(); ++length)
        ASSERT_EQ(Parse(header, bytes.substr(0, length)), kParseStreamHeaderNeedsMoreBytes) << length;
    EXPECT_EQ(Parse(header, bytes + "payload"), kParseStreamHeaderDone);
}

TEST(NerinWebStreamHeader, HugeLevelCountAllocatesNothing)
{
    NerinWebStreamHeader header;
    EXPECT_EQ(Parse(header, webtest::ReadFixture("headers/huge_level_count.bin")), kParseStreamHeaderNeedsMoreBytes);
    EXPECT_EQ(header.levelEnds.capacity(), 0u);
}

// A producer that has nothing yet may hand over an empty range with no buffer behind it.
TEST(NerinWebStreamHeader, NoBytesYetNeedMoreBytes)
{
    NerinWebStreamHeader header;
    EXPECT_EQ(ParseStreamHeader(header, nullptr, nullptr), kParseStreamHeaderNeedsMoreBytes);
    EXPECT_FALSE(header.parsed);
}

// Name IDs against zlib's crc32: the reserved keywords (their texts and order too), random texts and the
// empty text; the table filled by the start-up registry, once.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;

TEST(CRC32, TheStartUpRegistryFillsTheTableOnce)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_TRUE(crc32::isInitialized.load());
    // Entries 1 and 255 of the reflected table of 0x04C11DB7.
    EXPECT_EQ(0x77073096u, crc32::table[1]);
    EXPECT_EQ(0x2D02EF8Du, crc32::table[255]);
    crc32::Initialize();
    EXPECT_EQ(0x77073096u, crc32::table[1]);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

TEST(CRC32, MatchesZlibOnRandomTextsAndTheEmptyText)
{
    std::mt19937 random(75);
    std::vector<std::string> texts = { "", "T", "Hips/Spine", std::string(1, '\x7f'), "\xc3\xa9\xff\x80" };
    for (int i = 0; i < 200; ++i)
    {
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = char(1 + random() % 255);
        texts.push_back(text);
    }
    const std::string input = gaitrixtest::TempPath("crc_texts.txt");
    const std::string output = gaitrixtest::TempPath("crc_values.txt");
    {
        std::ofstream f(input);
        for (const std::string& t : texts)
        {
            for (unsigned char c : t)
            {
                char hex[3];
                std::snprintf(hex, sizeof(hex), "%02x", c);
                f << hex;
            }
            f << '\n';
        }
    }
    ASSERT_TRUE(gaitrixtest::RunReferenceScript("generic/crc32_reference.py", input + " " + output));
    std::vector<double> expected = gaitrixtest::ReadNumbers(output);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(uint32_t(expected[i]), processCRC32(texts[i].c_str())) << "text " << i;
    EXPECT_EQ(0u, processCRC32(""));
}

TEST(CRC32, ReservedKeywordsHaveTheirTextsAndIDs)
{
    const std::string output = gaitrixtest::TempPath("crc_keywords.txt");
    ASSERT_TRUE(gaitrixtest::RunReferenceScript("generic/crc32_reference.py", "--keywords " + output));
    std::ifstream in(output);
    const ReserveKeyword* table = ReserveKeywordTable();
    EXPECT_EQ(table, ReserveKeywordTable());
    for (uint32_t i = 0; i < eLastString; ++i)
    {
        uint32_t crc = 0;
        std::string text;
        ASSERT_TRUE(in >> crc >> text) << i;
        EXPECT_EQ(text, table[i].m_Keyword) << i;
        EXPECT_EQ(crc, table[i].m_ID) << text;
        EXPECT_EQ(crc, CRCKey(eString(i))) << text;
    }
    EXPECT_EQ(processCRC32("T"), CRCKey(eT));
    EXPECT_STREQ("PositionX", table[ePositionX].m_Keyword);
    EXPECT_STREQ("LeftFoot.WeightT", table[eLeftFootWeightT].m_Keyword);
}

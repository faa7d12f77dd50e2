#include <gtest/gtest.h>

#include <string>

#include "External/tintcraft/Library/ShaderKeywords.h"

namespace
{
class ShaderKeywords : public ::testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};

const char* const kBuiltins[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",
    "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};
}  // namespace

TEST_F(ShaderKeywords, BuiltinsHoldTheirFixedIndices)
{
    EXPECT_EQ(0, keywords::Create("SPOT"));  // the first call creates the registry
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(i, keywords::Create(kBuiltins[i])) << kBuiltins[i];
    EXPECT_EQ(19, keywords::GetKeywordCount());
    EXPECT_EQ(19, keywords::Create("ENABLE_LOD_FADE"));
    EXPECT_EQ(19, keywords::Create("ENABLE_LOD_FADE"));
    EXPECT_EQ(20, keywords::Create("enable_lod_fade"));  // case matters
    EXPECT_EQ(21, keywords::GetKeywordCount());
}

TEST_F(ShaderKeywords, FullRegistryAnswers64AndKeepsKnownNames)
{
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(19 + i, keywords::Create("KW_" + std::to_string(i)));
    EXPECT_EQ(64, keywords::GetKeywordCount());
    EXPECT_EQ(64, keywords::Create("ONE_TOO_MANY"));
    EXPECT_EQ(64, keywords::GetKeywordCount());
    EXPECT_EQ(63, keywords::Create("KW_44"));
    EXPECT_EQ(13, keywords::Create("LIGHTMAP_ON"));
}

TEST_F(ShaderKeywords, CleanupStartsAgainFromTheBuiltins)
{
    keywords::Create("EXTRA");
    keywords::Cleanup();
    EXPECT_EQ(0, keywords::GetKeywordCount());
    EXPECT_EQ(13, keywords::Create("LIGHTMAP_ON"));
    EXPECT_EQ(19, keywords::Create("OTHER"));
}

TEST(ShaderKeywordSetTest, BitsOutsideTheRangeAreIgnored)
{
    ShaderKeywordSet set;
    set.Enable(0);
    set.Enable(63);
    set.Enable(64);
    set.Enable(-1);
    EXPECT_EQ(0x8000000000000001ull, set.GetMask());
    EXPECT_TRUE(set.IsEnabled(63));
    EXPECT_FALSE(set.IsEnabled(64));
    EXPECT_FALSE(set.IsEnabled(-1));
    set.Disable(64);
    set.Disable(0);
    EXPECT_EQ(0x8000000000000000ull, set.GetMask());
    set.Reset();
    EXPECT_EQ(0u, set.GetMask());
}

TEST(ShaderKeywordSetTest, SetsOrderAsUnsignedMasks)
{
    ShaderKeywordSet low, high;
    low.Enable(0);
    high.Enable(63);
    CompareKeywordSets less;
    EXPECT_TRUE(less(low, high));
    EXPECT_FALSE(less(high, low));
    EXPECT_FALSE(less(low, low));
    EXPECT_EQ(ShaderKeywordSet(1), low);
}

// Shadow map size and video-memory budget, the caster sort key, the shadow keywords and the device
// and quality checks.

#include <gtest/gtest.h>

#include <limits>

#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
struct SizeCase
{
    const char* what;
    int lightType;
    float viewWidth, viewHeight, rectWidth, rectHeight;
    int shift;
    bool big;
    int maxRT, maxCube;
    int expected;
};

const SizeCase kSizeCases[] = {
    {"spot over a quarter of 1024 x 768", kLightSpot, 1024, 768, 0.5F, 0.5F, 0, true, 8192, 8192, 1024},
    {"spot, resolution shift 2", kLightSpot, 1024, 768, 0.5F, 0.5F, 2, true, 8192, 8192, 256},
    {"spot, whole view, big memory bound", kLightSpot, 1024, 768, 1.0F, 1.0F, 0, true, 8192, 8192, 2048},
    {"spot, whole view, small memory bound", kLightSpot, 1024, 768, 1.0F, 1.0F, 0, false, 8192, 8192, 1024},
    {"spot, device limit", kLightSpot, 1024, 768, 1.0F, 1.0F, 0, true, 512, 8192, 512},
    {"spot, tiny rectangle", kLightSpot, 1024, 768, 0.001F, 0.001F, 0, true, 8192, 8192, 16},
    {"directional on 1024 x 768", kLightDirectional, 1024, 768, 1, 1, 0, true, 8192, 8192, 4096},
    {"directional, resolution shift 1", kLightDirectional, 1024, 768, 1, 1, 1, true, 8192, 8192, 2048},
    {"directional under 480 MB", kLightDirectional, 1024, 768, 1, 1, 0, false, 8192, 8192, 2048},
    {"directional, tiny view and shift 3", kLightDirectional, 8, 8, 1, 1, 3, true, 8192, 8192, 32},
    {"point over half of 1024", kLightPoint, 1024, 768, 0.5F, 0.25F, 0, true, 8192, 8192, 512},
    {"point, whole view, big bound", kLightPoint, 1024, 768, 1, 1, 0, true, 8192, 8192, 1024},
    {"point, whole view, small bound", kLightPoint, 1024, 768, 1, 1, 0, false, 8192, 8192, 512},
    {"point, cube map limit", kLightPoint, 1024, 768, 1, 1, 0, true, 8192, 256, 256},
    {"area", kLightArea, 1024, 768, 1, 1, 0, true, 8192, 8192, 128},
};
} // namespace

TEST(ShadowMapSize, FollowsLightTypeCoverageShiftAndBounds)
{
    for (const SizeCase& c : kSizeCases)
        EXPECT_EQ(c.expected, CalculateShadowMapSize(c.lightType, c.viewWidth, c.viewHeight, c.rectWidth, c.rectHeight, c.shift, c.big,
                                                     c.maxRT, c.maxCube))
            << c.what;
}

TEST(ShadowMapSize, BudgetIsThirtyPercentOfTheFreeVideoMemory)
{
    // 512 MB with 100 MiB held: 0.3 × (524288 − 102400) KiB.
    EXPECT_EQ(126566, CalculateShadowMapBudgetKiB(512.0F, int64_t(100) << 20));
    EXPECT_EQ(0, CalculateShadowMapBudgetKiB(0.0F, 0));
}

TEST(ShadowMapSize, MapsHalveUntilTheyFitTheBudget)
{
    // A colour map with 16-bit depth takes 4 + 2 bytes a texel: 1024² is 6144 KiB, 512² 1536 KiB.
    struct Case
    {
        int width, height;
        int64_t budgetKiB;
        bool fits;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {1024, 1024, 1 << 20, true, 1024, 1024}, // plenty
        {1024, 1024, 6145, true, 1024, 1024},    // just above the estimate
        {1024, 1024, 6144, true, 512, 512},      // the estimate must be below the budget
        {1024, 512, 500, true, 256, 128},        // two cascades keep their shape
        {1024, 1024, 0, false, 2, 2},            // nothing fits: below 5 texels
    };
    for (const Case& c : cases)
    {
        int width = c.width, height = c.height;
        const bool fits = FitShadowMapToBudget(width, height, c.budgetKiB, kRTFormatARGB32, false);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(c.budgetKiB) + " KiB");
        EXPECT_EQ(c.fits, fits);
        if (c.fits)
        {
            EXPECT_EQ(c.expectedWidth, width);
            EXPECT_EQ(c.expectedHeight, height);
        }
    }
}

TEST(ShadowCasterSortKey, PassHashMeshTransformTypeAndDepth)
{
    // A clip matrix that passes z through and keeps w = 1, so the depth is the box centre's z.
    Matrix4x4f clip;
    clip.SetIdentity();
    struct Case
    {
        float z;
        uint32_t depthBits;
    } depths[] = {{-0.5F, 0}, {0.0F, 0}, {0.5F, 8191}, {1.0F, 16383}, {1.5F, 16383}};
    for (const auto& c : depths)
    {
        const uint64_t key = CalculateCasterSortKey(0xA1B2C3D4u, 0x12345u, 2 | 4, AABB(Vector3f(0, 0, c.z), Vector3f(1, 1, 1)), clip);
        EXPECT_EQ(0xA1B2C3D4u, uint32_t(key >> 32));
        EXPECT_EQ(0x2345u, uint32_t(key >> 16) & 0xFFFFu) << "the mesh ID's low 16 bits";
        EXPECT_EQ(2u, uint32_t(key >> 14) & 3u) << "the transform type's low two bits";
        EXPECT_EQ(c.depthBits, uint32_t(key & 0x3FFFu)) << "depth at z " << c.z;
    }
    // The pass hash sorts before the mesh, the mesh before depth.
    const AABB nearBox(Vector3f(0, 0, 0.1F), Vector3f(1, 1, 1)), farBox(Vector3f(0, 0, 0.9F), Vector3f(1, 1, 1));
    EXPECT_LT(CalculateCasterSortKey(1, 9, 0, farBox, clip), CalculateCasterSortKey(2, 0, 0, nearBox, clip));
    EXPECT_LT(CalculateCasterSortKey(1, 1, 0, farBox, clip), CalculateCasterSortKey(1, 2, 0, nearBox, clip));
    EXPECT_LT(CalculateCasterSortKey(1, 1, 0, nearBox, clip), CalculateCasterSortKey(1, 1, 0, farBox, clip));
}

class ShadowKeywordsTest : public ShadowGLTest
{
protected:
    static bool On(ShadowKeyword k) { return g_ShaderKeywords.IsEnabled(GetShadowKeywordIndex(k)); }
    // The seven keywords as a string of 0 and 1 in the order OFF DEPTH SCREEN CUBE SOFT SPLIT NATIVE.
    static std::string State()
    {
        std::string s;
        for (int k = 0; k < int(ShadowKeyword::Count); ++k)
            s += On(ShadowKeyword(k)) ? '1' : '0';
        return s;
    }
};

TEST_F(ShadowKeywordsTest, KeywordsFollowLightShadowTypeAndMode)
{
    struct Case
    {
        int lightType, shadowType;
        bool screenSpace, soft;
        int projection;
        bool native;
        const char* expected; // OFF DEPTH SCREEN CUBE SOFT SPLIT NATIVE
    } cases[] = {
        {kLightDirectional, 2, true, true, 1, true, "0010110"},
        {kLightDirectional, 2, true, false, 0, true, "0010000"},
        {kLightDirectional, 1, false, true, 0, true, "0100001"},
        {kLightDirectional, 1, false, true, 0, false, "0100000"},
        {kLightDirectional, 0, false, false, 1, false, "0100000"},
        {kLightSpot, 1, false, false, 1, true, "0100001"},
        {kLightSpot, 2, false, true, 1, false, "0100100"},
        {kLightPoint, 1, false, false, 1, true, "0001000"},
        {kLightPoint, 2, true, true, 1, true, "0010100"},
    };
    IShadowMaps& shadows = *GetIShadowMaps();
    for (const Case& c : cases)
    {
        Quality().shadowProjection = c.projection;
        gGraphicsCaps.hasNativeShadowMap = c.native;
        shadows.SetNoShadowsKeywords();
        EXPECT_EQ("1000000", State());
        // Every keyword on first, so that each one the call should clear is seen cleared.
        for (int k = 0; k < int(ShadowKeyword::Count); ++k)
            g_ShaderKeywords.Enable(GetShadowKeywordIndex(ShadowKeyword(k)));
        shadows.SetShadowsKeywords(c.lightType, c.shadowType, c.screenSpace, c.soft);
        EXPECT_EQ(c.expected, State()) << "light " << c.lightType << " shadows " << c.shadowType << " screen " << c.screenSpace << " soft "
                                       << c.soft << " projection " << c.projection << " native " << c.native;
    }
    shadows.SetNoShadowsKeywords();
}

TEST_F(ShadowKeywordsTest, SoftShadowsNeedQualityDeviceAndDistance)
{
    struct Case
    {
        int shadows;
        bool disabledByDevice;
        float distance;
        bool expected;
    } cases[] = {{2, false, 40, true}, {1, false, 40, false}, {0, false, 40, false}, {2, true, 40, false}, {2, false, 0, false}};
    for (const Case& c : cases)
    {
        Quality().shadows = c.shadows;
        Quality().shadowDistance = c.distance;
        gGraphicsCaps.disableSoftShadows = c.disabledByDevice;
        EXPECT_EQ(c.expected, GetIShadowMaps()->GetSoftShadowsEnabled())
            << "shadows " << c.shadows << " device flag " << c.disabledByDevice << " distance " << c.distance;
    }
}

TEST_F(ShadowKeywordsTest, PlatformSupportNeedsEveryCapability)
{
    IShadowMaps& shadows = *GetIShadowMaps();
    ASSERT_TRUE(shadows.CheckPlatformSupportsShadows()) << "llvmpipe renders shadow maps";
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_FALSE(shadows.CheckPlatformSupportsShadows());
    gGraphicsCaps = saved;
    gGraphicsCaps.shaderLevel = 10;
    EXPECT_FALSE(shadows.CheckPlatformSupportsShadows());
    gGraphicsCaps = saved;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = false;
    EXPECT_FALSE(shadows.CheckPlatformSupportsShadows());
    gGraphicsCaps = saved;
    gGraphicsCaps.hasRenderToCubemap = false;
    EXPECT_FALSE(shadows.CheckPlatformSupportsShadows());
    gGraphicsCaps = saved;
    gGraphicsCaps.npotRenderTextureSupport = kNPOTNone;
    EXPECT_FALSE(shadows.CheckPlatformSupportsShadows());
    gGraphicsCaps = saved;
}

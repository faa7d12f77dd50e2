#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// The state records travel as plain 32-bit words (into caches and, later, command streams). The
// expected bytes below are written out by hand, little-endian.
TEST(GfxDeviceTypes, BlendStateBytesAreNineWordsInFieldOrder)
{
    GfxBlendState s;
    s.srcBlend = kBlendSrcAlpha;         // 5
    s.dstBlend = kBlendOneMinusSrcAlpha; // 10
    s.srcBlendAlpha = kBlendOne;
    s.dstBlendAlpha = kBlendZero;
    s.blendOp = kBlendOpRevSub;          // 2
    s.blendOpAlpha = kBlendOpMax;        // 4
    s.renderTargetWriteMask = 8 | 2;
    s.alphaTest = kFuncGreater;          // 5
    s.alphaToMask = true;
    const unsigned char expected[36] = {5, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                        4, 0, 0, 0, 10, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(sizeof(s), sizeof(expected));
    EXPECT_EQ(0, std::memcmp(&s, expected, sizeof(expected)));
}

TEST(GfxDeviceTypes, DepthStencilRasterAndFogBytes)
{
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    const unsigned char depthBytes[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&depth, depthBytes, sizeof(depthBytes)));

    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = kStencilOpReplace;
    stencil.stencilFailOpFront = kStencilOpZero;
    stencil.stencilZFailOpFront = kStencilOpIncrWrap;
    stencil.stencilFuncBack = kFuncNever;
    stencil.stencilPassOpBack = kStencilOpInvert;
    stencil.stencilFailOpBack = kStencilOpDecrSat;
    stencil.stencilZFailOpBack = kStencilOpDecrWrap;
    const unsigned char stencilBytes[36] = {1, 0x0F, 0xF0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0,
                                            1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&stencil, stencilBytes, sizeof(stencilBytes)));

    GfxRasterState raster;
    raster.cullMode = kCullFront;
    raster.depthBias = -2;
    raster.slopeScaledDepthBias = 1.0F;
    const unsigned char rasterBytes[12] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(0, std::memcmp(&raster, rasterBytes, sizeof(rasterBytes)));

    GfxFogParams fog = {kFogExp2, {1.0F, 0.0F, 0.0F, 0.5F}, 2.0F, 0.0F, 0.0F};
    const unsigned char fogBytes[32] = {3, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F,
                                        0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&fog, fogBytes, sizeof(fogBytes)));
}

TEST(GfxDeviceTypes, BlendingIsOffOnlyForOneZeroOnBothChannels)
{
    struct Case { uint32_t src, dst, srcA, dstA; bool enabled; };
    const Case cases[] = {
        {kBlendOne, kBlendZero, kBlendOne, kBlendZero, false},
        {kBlendSrcAlpha, kBlendZero, kBlendOne, kBlendZero, true},
        {kBlendOne, kBlendZero, kBlendOne, kBlendOne, true},
        {kBlendOne, kBlendOne, kBlendOne, kBlendZero, true},
    };
    for (const Case& c : cases)
    {
        GfxBlendState s;
        s.srcBlend = c.src;
        s.dstBlend = c.dst;
        s.srcBlendAlpha = c.srcA;
        s.dstBlendAlpha = c.dstA;
        EXPECT_EQ(c.enabled, s.IsBlendingEnabled()) << c.src << " " << c.dst << " " << c.srcA << " " << c.dstA;
    }
}

TEST(GfxDeviceTypes, DepthOffsetIsActiveWhenEitherBiasIsSet)
{
    GfxRasterState s;
    EXPECT_FALSE(s.HasDepthOffset());
    s.slopeScaledDepthBias = -0.5F;
    EXPECT_TRUE(s.HasDepthOffset());
    s.slopeScaledDepthBias = 0.0F;
    s.depthBias = 1;
    EXPECT_TRUE(s.HasDepthOffset());
}

TEST(GfxDeviceTypes, DepthBufferFormatFromBits)
{
    const struct { int bits; DepthBufferFormat format; } cases[] = {
        {-8, kDepthFormatNone}, {0, kDepthFormatNone}, {1, kDepthFormat16}, {16, kDepthFormat16}, {17, kDepthFormat24}, {32, kDepthFormat24}};
    for (const auto& c : cases)
        EXPECT_EQ(c.format, DepthBufferFormatFromBits(c.bits)) << c.bits;
}
} // namespace

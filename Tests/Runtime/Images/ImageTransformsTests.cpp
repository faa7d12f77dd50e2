#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/prcore/PixelFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageTransforms.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(ImageTransforms, DecodeRGBM)
{
    uint8_t pixels[8] = {255, 128, 0, 32, 10, 20, 30, 0}; // RGBA32 bytes
    DecodeRGBM(2, 1, pixels, 8, GetProphecyPixelFormat(kTexFormatRGBA32));
    const uint8_t expected[8] = {255, 128, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(expected, pixels, 8));

    uint8_t argb[4] = {64, 10, 20, 30}; // A, R, G, B: m = 64 -> c × 512 / 255
    DecodeRGBM(1, 1, argb, 4, GetProphecyPixelFormat(kTexFormatARGB32));
    EXPECT_EQ(255, argb[0]);
    EXPECT_EQ(20, argb[1]);
    EXPECT_EQ(40, argb[2]);
    EXPECT_EQ(60, argb[3]);

    uint8_t untouched[4] = {1, 2, 3, 4};
    DecodeRGBM(0, 1, untouched, 4, GetProphecyPixelFormat(kTexFormatRGBA32));
    EXPECT_EQ(4, untouched[3]);
}

TEST(ImageTransforms, AlphaRewritesAndPremultiply)
{
    uint8_t rgba[8] = {200, 100, 50, 128, 9, 8, 7, 6};
    std::vector<uint8_t> copy(rgba, rgba + 8);
    SetAlphaChannel(2, 1, copy.data(), 8, GetProphecyPixelFormat(kTexFormatRGBA32), 77);
    EXPECT_EQ(77, copy[3]);
    EXPECT_EQ(77, copy[7]);
    EXPECT_EQ(200, copy[0]);
    SetAlphaToRedChannel(2, 1, copy.data(), 8, GetProphecyPixelFormat(kTexFormatRGBA32));
    EXPECT_EQ(200, copy[3]);
    EXPECT_EQ(9, copy[7]);

    ImageReference image(2, 1, 8, kTexFormatRGBA32, rgba);
    Premultiply(image);
    const uint8_t expected[8] = {100, 50, 25, 128, 0, 0, 0, 6};
    EXPECT_EQ(0, std::memcmp(expected, rgba, 8));

    uint8_t argb[4] = {128, 200, 100, 50};
    ImageReference argbImage(1, 1, 4, kTexFormatARGB32, argb);
    Premultiply(argbImage);
    EXPECT_EQ(128, argb[0]);
    EXPECT_EQ(100, argb[1]);

    LogCapture log;
    uint8_t rgb[3] = {1, 2, 3};
    ImageReference rgbImage(1, 1, 3, kTexFormatRGB24, rgb);
    Premultiply(rgbImage);
    EXPECT_TRUE(log.Contains("Unsupported"));
    EXPECT_EQ(1, rgb[0]);
}

TEST(ImageTransforms, PiecewiseLinearToSRGB)
{
    uint8_t pixels[16] = {0, 255, 64, 9, 128, 200, 250, 9, 255, 255, 255, 1, 0, 0, 0, 0};
    XenonToNormalSRGBTexture(4, 1, pixels, 16, GetProphecyPixelFormat(kTexFormatRGBA32));
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(255, pixels[1]);
    EXPECT_EQ(9, pixels[3]); // alpha kept
    EXPECT_EQ(255, pixels[8]);
    // 64/255 lies in the second segment: (0.251 - 0.25) × 0.5 + 0.0625, then to sRGB.
    EXPECT_NEAR(70, pixels[2], 1);
    EXPECT_NEAR(137, pixels[4], 1);
    EXPECT_NEAR(198, pixels[5], 1);
    EXPECT_NEAR(250, pixels[6], 1);
}

TEST(ImageTransforms, Swizzles)
{
    uint8_t argb[4] = {1, 2, 3, 4};
    SwizzleARGB32ToBGRA32(argb, 4);
    EXPECT_EQ(4, argb[0]);
    EXPECT_EQ(3, argb[1]);
    EXPECT_EQ(2, argb[2]);
    EXPECT_EQ(1, argb[3]);
    uint8_t rgb[7] = {1, 2, 3, 4, 5, 6, 7};
    SwizzleRGB24ToBGR24(rgb, 7);
    const uint8_t rgbExpected[7] = {3, 2, 1, 6, 5, 4, 7};
    EXPECT_EQ(0, std::memcmp(rgbExpected, rgb, 7));
    uint8_t bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwizzleBGRAToRGBA32(bgra, 8);
    const uint8_t bgraExpected[8] = {3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(0, std::memcmp(bgraExpected, bgra, 8));
    SwizzleRGBA32ToBGRA32(bgra, 8);
    EXPECT_EQ(1, bgra[0]);
}

TEST(ImageTransforms, CompressedBlockCopies)
{
    // 6×6 DXT1 (2 × 2 blocks) into 8×8 and 16×8 with clearing.
    std::vector<uint8_t> source(4 * 8);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> same(4 * 8, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 6, 6, same.data(), 8, 8, true);
    EXPECT_EQ(source, same);

    std::vector<uint8_t> wide(8 * 8, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 6, 6, wide.data(), 16, 8, true);
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(0, std::memcmp(source.data() + 16 * row, wide.data() + 32 * row, 16));
        EXPECT_EQ(std::vector<uint8_t>(16, 0), std::vector<uint8_t>(wide.begin() + 32 * row + 16, wide.begin() + 32 * row + 32));
    }
    // DXT5 rows are 16 bytes a block; rows below the source are zeroed.
    std::vector<uint8_t> dxt5(16, 7), tall(2 * 16, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT5, dxt5.data(), 4, 4, tall.data(), 4, 8, true);
    EXPECT_EQ(7, tall[15]);
    EXPECT_EQ(0, tall[16]);
    std::vector<uint8_t> noClear(2 * 16, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT5, dxt5.data(), 4, 4, noClear.data(), 4, 8, false);
    EXPECT_EQ(0xEE, noClear[16]);

    std::vector<uint8_t> out(3 * 16, 0xAA);
    BlitCopyCompressedDXT1ToDXT5(source.data(), 8, 4, out.data(), 12);
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), std::vector<uint8_t>(out.begin(), out.begin() + 8));
    EXPECT_EQ(0, std::memcmp(source.data(), out.data() + 8, 8));
    EXPECT_EQ(0, std::memcmp(source.data() + 8, out.data() + 24, 8));
    EXPECT_EQ(0xAA, out[32]);
}

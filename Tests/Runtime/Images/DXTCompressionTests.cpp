#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include <squish.h>

#include "Runtime/Images/DXTCompression.h"

namespace
{
// Decodes with the independent reference decoder, row-major RGBA.
std::vector<uint8_t> DecodeBlock(const uint8_t* block, bool alpha)
{
    std::vector<uint8_t> out(64);
    squish::Decompress(out.data(), block, alpha ? squish::kDxt5 : squish::kDxt1);
    return out;
}

bool SamePixel(const std::vector<uint8_t>& d, int a, int b)
{
    return std::equal(d.begin() + 4 * a, d.begin() + 4 * a + 4, d.begin() + 4 * b);
}
} // namespace

TEST(DXTCompression, OnePixelImageFillsTheBlock)
{
    for (bool alpha : {false, true})
    {
        const uint8_t pixel[4] = {200, 100, 50, 255};
        uint8_t block[16] = {0};
        FastCompressImage(1, 1, pixel, block, alpha, false);
        const std::vector<uint8_t> d = DecodeBlock(block, alpha);
        for (int p = 1; p < 16; ++p)
            EXPECT_TRUE(SamePixel(d, 0, p)) << p;
        EXPECT_LE(std::abs(d[0] - 200), 8);
        EXPECT_LE(std::abs(d[1] - 100), 4);
        EXPECT_LE(std::abs(d[2] - 50), 8);
        if (alpha)
        {
            EXPECT_EQ(255, block[0]);
            EXPECT_EQ(255, block[1]);
        }
    }
}

TEST(DXTCompression, PartialBlocksRepeatColumnsAndRows)
{
    // 6×2: the second block has columns 4-5; columns 2-3 repeat 0-1 and rows 2-3 repeat 0-1.
    std::vector<uint8_t> image(6 * 2 * 4);
    for (int i = 0; i < 12; ++i)
    {
        image[4 * i + 0] = uint8_t(20 * i);
        image[4 * i + 1] = uint8_t(255 - 20 * i);
        image[4 * i + 2] = uint8_t(i * 7);
        image[4 * i + 3] = 255;
    }
    std::vector<uint8_t> blocks(2 * 8);
    FastCompressImage(6, 2, image.data(), blocks.data(), false, false);
    const std::vector<uint8_t> d = DecodeBlock(blocks.data() + 8, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(SamePixel(d, y * 4 + x, (y % 2) * 4 + (x % 2))) << x << "," << y;

    // 7 wide: the last block has three valid columns and column 3 repeats column 1.
    std::vector<uint8_t> seven(7 * 4 * 4);
    for (size_t i = 0; i < seven.size(); ++i)
        seven[i] = uint8_t(i * 37);
    std::vector<uint8_t> blocks7(2 * 16);
    FastCompressImage(7, 4, seven.data(), blocks7.data(), true, false);
    const std::vector<uint8_t> d7 = DecodeBlock(blocks7.data() + 16, true);
    for (int y = 0; y < 4; ++y)
        EXPECT_TRUE(SamePixel(d7, y * 4 + 3, y * 4 + 1)) << y;
}

TEST(DXTCompression, UniformOpaqueAlphaAndEndPointOrder)
{
    std::vector<uint8_t> uniform(8 * 8 * 4, 255);
    std::vector<uint8_t> blocks(4 * 16);
    FastCompressImage(8, 8, uniform.data(), blocks.data(), true, false);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(255, blocks[16 * b]);
        EXPECT_EQ(255, blocks[16 * b + 1]);
    }

    std::mt19937 random(7);
    std::vector<uint8_t> noise(16 * 12 * 4);
    for (uint8_t& v : noise)
        v = uint8_t(random());
    for (bool alpha : {false, true})
        for (bool dither : {false, true})
        {
            const int blockBytes = alpha ? 16 : 8;
            std::vector<uint8_t> out(4 * 3 * blockBytes, 0xEE);
            FastCompressImage(16, 12, noise.data(), out.data(), alpha, dither);
            for (size_t b = 0; b < out.size(); b += blockBytes)
            {
                const uint8_t* c = out.data() + b + (alpha ? 8 : 0);
                EXPECT_GE(c[0] | c[1] << 8, c[2] | c[3] << 8) << b;
            }
        }

    // Nothing is written for an empty image.
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    FastCompressImage(0, 4, noise.data(), untouched, false, false);
    EXPECT_EQ(1, untouched[0]);
}

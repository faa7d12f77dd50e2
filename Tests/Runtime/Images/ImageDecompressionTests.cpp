#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <squish.h>

#include "Runtime/Images/ImageDecompression.h"

namespace
{
struct Rgba
{
    uint8_t r, g, b, a;
};

std::vector<Rgba> DecodeOne(TextureFormat format, const uint8_t* block, int width = 4, int height = 4)
{
    std::vector<Rgba> out(16, Rgba{1, 2, 3, 4});
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, block, 4, 4, reinterpret_cast<uint32_t*>(out.data())));
    return out;
}

void CompareWithReference(TextureFormat format, int squishFlags, int alphaTolerance)
{
    std::mt19937 random(1234 + format);
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    for (int n = 0; n < 3000; ++n)
    {
        uint8_t block[16];
        for (int i = 0; i < blockBytes; ++i)
            block[i] = uint8_t(random());
        if (n % 7 == 0) // make equal end points and the three-colour mode common
            std::memcpy(block + blockBytes - 6, block + blockBytes - 8, 2);
        uint8_t reference[64];
        squish::Decompress(reference, block, squishFlags);
        const std::vector<Rgba> ours = DecodeOne(format, block);
        for (int p = 0; p < 16; ++p)
        {
            ASSERT_EQ(reference[4 * p + 0], ours[p].r) << "block " << n << " pixel " << p;
            ASSERT_EQ(reference[4 * p + 1], ours[p].g) << "block " << n << " pixel " << p;
            ASSERT_EQ(reference[4 * p + 2], ours[p].b) << "block " << n << " pixel " << p;
            ASSERT_LE(std::abs(int(reference[4 * p + 3]) - int(ours[p].a)), alphaTolerance) << "block " << n << " pixel " << p;
        }
    }
}
} // namespace

TEST(DXTDecompression, MatchesAnIndependentDecoder)
{
    CompareWithReference(kTexFormatDXT1, squish::kDxt1, 0);
    CompareWithReference(kTexFormatDXT3, squish::kDxt3, 0);
    // The reference truncates interpolated alphas; this decoder rounds them, one step at most apart.
    CompareWithReference(kTexFormatDXT5, squish::kDxt5, 1);
}

TEST(DXTDecompression, HandComputedBlocks)
{
    // Equal white end points with every index 3: sixteen transparent black pixels.
    const uint8_t white3[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (const Rgba& p : DecodeOne(kTexFormatDXT1, white3))
        EXPECT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0);

    // Red over blue: index 2 is (170, 0, 85), index 3 (85, 0, 170). Row 0 uses indices 0, 1, 2, 3.
    const uint8_t redBlue[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<Rgba> p = DecodeOne(kTexFormatDXT1, redBlue);
    EXPECT_TRUE(p[0].r == 255 && p[0].g == 0 && p[0].b == 0 && p[0].a == 255);
    EXPECT_TRUE(p[1].r == 0 && p[1].b == 255);
    EXPECT_TRUE(p[2].r == 170 && p[2].g == 0 && p[2].b == 85 && p[2].a == 255);
    EXPECT_TRUE(p[3].r == 85 && p[3].g == 0 && p[3].b == 170 && p[3].a == 255);

    // DXT5: a0 = 255, a1 = 0, pixel 0 index 2 -> (6 × 255 + 3) / 7 = 219.
    uint8_t dxt5[16] = {255, 0, 0x02, 0, 0, 0, 0, 0};
    std::memcpy(dxt5 + 8, redBlue, 8);
    p = DecodeOne(kTexFormatDXT5, dxt5);
    EXPECT_EQ(219, p[0].a);
    EXPECT_EQ(255, p[1].a);
    EXPECT_EQ(255, p[0].r); // colour bytes kept
    // a0 = 0, a1 = 255: index 6 gives 0, index 7 gives 255 (pixels 0 and 1: bits 110 111).
    uint8_t dxt5b[16] = {0, 255, 0x3E, 0, 0, 0, 0, 0};
    std::memcpy(dxt5b + 8, redBlue, 8);
    p = DecodeOne(kTexFormatDXT5, dxt5b);
    EXPECT_EQ(0, p[0].a);
    EXPECT_EQ(255, p[1].a);
    EXPECT_EQ(0, p[2].a); // index 0 = a0

    // DXT3 nibble 0xA gives 170; pixel 1 of row 0 is the second nibble.
    uint8_t dxt3[16] = {0xFA, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(dxt3 + 8, redBlue, 8);
    p = DecodeOne(kTexFormatDXT3, dxt3);
    EXPECT_EQ(170, p[0].a);
    EXPECT_EQ(255, p[1].a);
    EXPECT_EQ(0, p[4].a);
}

TEST(DXTDecompression, DXT5AlphaPalettesRoundAsWritten)
{
    // Pixel p uses index p % 8: bytes 2-4 and 5-7 each hold the indices 0 to 7.
    const uint8_t indices[6] = {0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    // Interpolated entries worked out by hand; several differ from truncating division.
    const struct { uint8_t a0, a1; uint8_t palette[8]; } cases[] = {
        // a0 > a1: (k a0 + (7 - k) a1 + 3) / 7, e.g. (6 * 200 + 10 + 3) / 7 = 173, not 172.
        {200, 10, {200, 10, 173, 146, 119, 91, 64, 37}},
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {8, 1, {8, 1, 7, 6, 5, 4, 3, 2}},
        // a0 <= a1: (k a0 + (5 - k) a1 + 2) / 5 for the inner four, then 0 and 255.
        {3, 9, {3, 9, 4, 5, 7, 8, 0, 255}},
        {10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
        {77, 77, {77, 77, 77, 77, 77, 77, 0, 255}},
    };
    for (const auto& c : cases)
    {
        uint8_t block[16] = {c.a0, c.a1};
        std::memcpy(block + 2, indices, 6);
        // Colour block: white to black, every index 0, so the colour bytes are white.
        const uint8_t color[8] = {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
        std::memcpy(block + 8, color, 8);
        const std::vector<Rgba> pixels = DecodeOne(kTexFormatDXT5, block);
        for (int p = 0; p < 16; ++p)
        {
            EXPECT_EQ(int(c.palette[p % 8]), int(pixels[p].a)) << int(c.a0) << "/" << int(c.a1) << " pixel " << p;
            EXPECT_TRUE(pixels[p].r == 255 && pixels[p].g == 255 && pixels[p].b == 255) << "pixel " << p;
        }
    }
}

TEST(DXTDecompression, PaletteHelpers)
{
    DXTColBlock block = {0x001F, 0xF800, {0, 0, 0, 0}};
    Color8888 colors[4];
    GetColorBlockColors(block, colors);
    EXPECT_EQ(127, colors[2].r); // (0 + 255) >> 1
    EXPECT_EQ(127, colors[2].b);
    EXPECT_EQ(0, colors[3].a);

    uint32_t pixels[16];
    for (uint32_t& px : pixels)
        px = 0x00332211u;
    DXTAlphaBlock3BitLinear alpha = {100, 200, {0, 0, 0, 0, 0, 0}};
    DecodeAlpha3BitLinear(pixels, alpha, 4, 0x00FFFFFFu);
    EXPECT_EQ(0x64332211u, pixels[15]);
}

namespace
{
std::vector<Rgba> DecodeETC(TextureFormat format, const std::vector<uint8_t>& block)
{
    return DecodeOne(format, block.data());
}
} // namespace

TEST(ETC2Decompression, HandComputedBlocks)
{
    // Individual mode: base 8 and 4 (×17 = 136, 68), tables 0 and 7, flip 0; the right half (pixels
    // 8-15) has index 1: 136 + 2 = 138 on the left, 68 + 183 = 251 on the right.
    std::vector<Rgba> p = DecodeETC(kTexFormatETC2_RGB, {0x84, 0x84, 0x84, 0x1C, 0x00, 0x00, 0xFF, 0x00});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const Rgba& c = p[y * 4 + x];
            const int expected = x < 2 ? 138 : 251;
            EXPECT_EQ(expected, c.r) << x << "," << y;
            EXPECT_EQ(expected, c.b) << x << "," << y;
            EXPECT_EQ(255, c.a);
        }

    // Differential mode: base 16 (132) and 16 - 1 (123), tables 1 and 0, flip 1 (top and bottom
    // halves), every index 2 (modifier -5 and -2).
    const std::vector<uint8_t> diff = {0x87, 0x87, 0x87, 0x23, 0xFF, 0xFF, 0x00, 0x00};
    p = DecodeETC(kTexFormatETC2_RGB, diff);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(y < 2 ? 127 : 121, p[y * 4 + x].g) << x << "," << y;

    // The same block with punch-through alpha: the flag bit is set, so it is opaque and equal.
    std::vector<Rgba> a1 = DecodeETC(kTexFormatETC2_RGBA1, diff);
    EXPECT_EQ(127, a1[0].g);
    EXPECT_EQ(255, a1[0].a);
    // Opaque flag clear: index 2 is transparent black.
    a1 = DecodeETC(kTexFormatETC2_RGBA1, {0x87, 0x87, 0x87, 0x21, 0xFF, 0xFF, 0x00, 0x00});
    for (const Rgba& c : a1)
        EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    // Opaque flag clear with index 0: modifier 0, the base colour itself.
    a1 = DecodeETC(kTexFormatETC2_RGBA1, {0x87, 0x87, 0x87, 0x21, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(132, a1[0].r);
    EXPECT_EQ(123, a1[15].r);
    EXPECT_EQ(255, a1[15].a);

    // Planar mode (blue 29 + 3 overflows): red and green 0, blue origin 14 (56) falling to 0 at H and
    // V: blue(x, y) = clamp((-56x - 56y + 226) >> 2).
    p = DecodeETC(kTexFormatETC2_RGB, {0x00, 0x00, 0xEB, 0x02, 0x00, 0x00, 0x00, 0x00});
    const int blue[4][4] = {{56, 42, 28, 14}, {42, 28, 14, 0}, {28, 14, 0, 0}, {14, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(blue[y][x], p[y * 4 + x].b) << x << "," << y;
            EXPECT_EQ(0, p[y * 4 + x].r);
            EXPECT_EQ(255, p[y * 4 + x].a);
        }
}

TEST(ETC2Decompression, TAndHModeBlocks)
{
    // Red 30 + 2 overflows: T mode with colour 1 = 10 (170, 0, 0), colour 2 = (4, 8, 12) ×17 and
    // distance index 3 (16). Pixels (0, 0) to (0, 3) use paint colours 0 to 3.
    const std::vector<uint8_t> t = {0xF2, 0x00, 0x48, 0xC7, 0x00, 0x0C, 0x00, 0x0A};
    std::vector<Rgba> p = DecodeETC(kTexFormatETC2_RGB, t);
    const int paint[4][3] = {{170, 0, 0}, {84, 152, 220}, {68, 136, 204}, {52, 120, 188}};
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(paint[y][0], p[y * 4].r) << y;
        EXPECT_EQ(paint[y][1], p[y * 4].g) << y;
        EXPECT_EQ(paint[y][2], p[y * 4].b) << y;
    }
    EXPECT_EQ(170, p[1].r); // (1, 0) has index 0
    // Punch-through with the opaque flag clear: index 2 is transparent black, the others opaque.
    std::vector<Rgba> a1 = DecodeETC(kTexFormatETC2_RGBA1, {0xF2, 0x00, 0x48, 0xC5, 0x00, 0x0C, 0x00, 0x0A});
    EXPECT_TRUE(a1[8].r == 0 && a1[8].g == 0 && a1[8].b == 0 && a1[8].a == 0);
    EXPECT_EQ(84, a1[4].r);
    EXPECT_EQ(255, a1[4].a);
    EXPECT_EQ(255, a1[12].a);

    // Green 30 + 2 overflows: H mode with colours (0, 1, 4) and (8, 8, 8) ×17; the first packs below
    // the second, so the distance index is 4 (da) × 1 + 0 = 4 (23).
    p = DecodeETC(kTexFormatETC2_RGB, {0x00, 0xF2, 0x44, 0x46, 0x00, 0x0C, 0x00, 0x0A});
    const int hpaint[4][3] = {{23, 40, 91}, {0, 0, 45}, {159, 159, 159}, {113, 113, 113}};
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(hpaint[y][0], p[y * 4].r) << y;
        EXPECT_EQ(hpaint[y][1], p[y * 4].g) << y;
        EXPECT_EQ(hpaint[y][2], p[y * 4].b) << y;
        EXPECT_EQ(255, p[y * 4].a) << y;
    }
}

TEST(ETC2Decompression, EACAlphaAndEdgeBlocks)
{
    // Alpha base 128, multiplier 2, table 0: index 0 -> 128 - 6, index 7 -> 128 + 28.
    std::vector<uint8_t> rgba8 = {128, 0x20, 0, 0, 0, 0, 0, 0, 0x84, 0x84, 0x84, 0x1C, 0x00, 0x00, 0xFF, 0x00};
    std::vector<Rgba> p = DecodeOne(kTexFormatETC2_RGBA8, rgba8.data());
    EXPECT_EQ(122, p[5].a);
    EXPECT_EQ(251, p[3].r);
    for (int i = 2; i < 8; ++i)
        rgba8[i] = 0xFF;
    p = DecodeOne(kTexFormatETC2_RGBA8, rgba8.data());
    EXPECT_EQ(156, p[0].a);
    // Pixel order is column by column: only pixel index 1 = (0, 1) set to 7 (bits 44-42).
    std::vector<uint8_t> one = {128, 0x20, 0x1C, 0x00, 0, 0, 0, 0, 0x84, 0x84, 0x84, 0x1C, 0, 0, 0xFF, 0};
    p = DecodeOne(kTexFormatETC2_RGBA8, one.data());
    EXPECT_EQ(156, p[4].a);
    EXPECT_EQ(122, p[1].a);

    // 5×3 RGB8: two blocks across, edge blocks cut, exactly 15 pixels written.
    const uint8_t blocks[16] = {0x84, 0x84, 0x84, 0x1C, 0, 0, 0xFF, 0, 0x84, 0x84, 0x84, 0x1C, 0, 0, 0xFF, 0};
    std::vector<uint32_t> dest(32, 0xDEADBEEFu);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 5, 3, blocks, 5, 3, dest.data()));
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(0xDEADBEEFu, dest[i]) << i;
    for (int i = 15; i < 32; ++i)
        EXPECT_EQ(0xDEADBEEFu, dest[i]) << i;
    EXPECT_EQ(138u, dest[5 + 4] & 0xFF); // pixel (4, 1) is column 0 of the second block
}

TEST(BlockDecompression, UnsupportedFormatsWriteNothing)
{
    const uint8_t block[16] = {0};
    for (TextureFormat f : {kTexFormatETC_RGB4, kTexFormatEAC_R, kTexFormatEAC_RG_SIGNED, kTexFormatPVRTC_RGB4,
                            kTexFormatATC_RGBA8, kTexFormatRGBA32})
    {
        std::vector<uint32_t> dest(16, 0x12345678u);
        EXPECT_FALSE(DecompressNativeTextureFormat(f, 4, 4, block, 4, 4, dest.data())) << f;
        EXPECT_EQ(std::vector<uint32_t>(16, 0x12345678u), dest);
    }
}

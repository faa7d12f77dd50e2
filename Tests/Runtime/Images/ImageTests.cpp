#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
bool SameColor(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST(ImageReference, KeepsPixelsOnlyForValidUncompressedImages)
{
    uint8_t buffer[64];
    struct Case
    {
        int w, h;
        TextureFormat format;
        bool hasPixels;
    };
    const Case cases[] = {{4, 4, kTexFormatRGBA32, true}, {0, 0, kTexFormatRGBA32, false}, {-2, 4, kTexFormatRGBA32, false},
                          {4, 4, kTexFormatAlphaLum16, false}, {4, 4, kTexFormatDXT1, false}, {4, 1, kTexFormatRGBA4444, true},
                          {2, 2, kTexFormatBGRA32, true}, {2, 2, kTexFormatARGBFloat, true}, {2, 2, 30, false}};
    for (const Case& c : cases)
    {
        ImageReference ref(c.w, c.h, 16, c.format, buffer);
        EXPECT_EQ(c.hasPixels, ref.GetImageData() != nullptr) << c.format << " " << c.w;
        EXPECT_EQ(c.hasPixels, ref.IsValidImage());
    }
    ImageReference noPixels(3, 2, kTexFormatBGRA32);
    EXPECT_EQ(12, noPixels.GetRowBytes());
    EXPECT_FALSE(noPixels.IsValidImage());
}

TEST(ImageReference, EqualityComparesLayoutThenBytes)
{
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageReference ra(2, 1, 8, kTexFormatRGBA32, a), rb(2, 1, 8, kTexFormatRGBA32, b);
    EXPECT_TRUE(ra == rb);
    b[7] = 0;
    EXPECT_FALSE(ra == rb);
    EXPECT_FALSE(ra == ImageReference(2, 1, 8, kTexFormatRGBA32, nullptr));
    EXPECT_TRUE(ImageReference(2, 1, 8, kTexFormatRGBA32, nullptr) == ImageReference(2, 1, 8, kTexFormatRGBA32, nullptr));
    EXPECT_FALSE(ra == ImageReference(2, 1, 8, kTexFormatARGB32, a));
}

TEST(ImageReference, ClipImage)
{
    Image image(10, 10, kTexFormatRGB24);
    ImageReference clip = image.ClipImage(-5, 2, 100, 1);
    EXPECT_EQ(10, clip.GetWidth());
    EXPECT_EQ(1, clip.GetHeight());
    EXPECT_EQ(image.GetRowPtr(2), clip.GetImageData());

    ImageReference inner = image.ClipImage(3, 4, 2, 2);
    EXPECT_EQ(image.GetRowPtr(4) + 9, inner.GetImageData());
    EXPECT_EQ(30, inner.GetRowBytes());

    ImageReference outside = image.ClipImage(12, 0, 3, 3);
    EXPECT_EQ(0, outside.GetWidth());
    EXPECT_EQ(nullptr, outside.GetImageData());

    ImageReference fromNothing = ImageReference(4, 4, kTexFormatRGB24).ClipImage(0, 0, 2, 2);
    EXPECT_EQ(0, fromNothing.GetWidth());
    EXPECT_EQ(0, fromNothing.GetRowBytes());
}

TEST(ImageReference, BlitMapsEveryFormatToItsByteLayout)
{
    // RGBA (10, 20, 30, 40) in each format, bytes written by hand.
    const uint8_t source[4] = {10, 20, 30, 40};
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {kTexFormatAlpha8, {40}},
        {kTexFormatARGB4444, {0x11, 0x20}},
        {kTexFormatRGB24, {10, 20, 30}},
        {kTexFormatRGBA32, {10, 20, 30, 40}},
        {kTexFormatARGB32, {40, 10, 20, 30}},
        {kTexFormatRGB565, {0xA3, 0x08}},
        {kTexFormatBGR24, {10, 20, 30}},
        {kTexFormatRGBA4444, {0x12, 0x01}},
        {kTexFormatBGRA32, {30, 20, 10, 40}},
    };
    ImageReference src(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(source));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Image dst(1, 1, c.format);
        std::memset(dst.GetImageData(), 0xCC, c.bytes.size());
        dst.BlitImage(src);
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(dst.GetImageData(), dst.GetImageData() + c.bytes.size()));
    }
    Image f(1, 1, kTexFormatARGBFloat);
    f.BlitImage(src);
    float elements[4];
    std::memcpy(elements, f.GetImageData(), 16);
    EXPECT_EQ(40 * 0.003921569f, elements[0]);
    EXPECT_EQ(10 * 0.003921569f, elements[1]);
}

TEST(ImageReference, ClearTakesBytesAsRGBA)
{
    Image image(2, 2, kTexFormatARGB32);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(4, image.GetImageData()[0]);
    EXPECT_EQ(1, image.GetImageData()[1]);
    EXPECT_EQ(3, image.GetImageData()[15]);
    image.ClearImage(ColorRGBA32(9, 9, 9, 200), ImageReference::CLEAR_ALPHA);
    EXPECT_EQ(200, image.GetImageData()[12]);
    EXPECT_EQ(1, image.GetImageData()[13]);
}

TEST(Image, SetAndReformatImage)
{
    Image image(2, 1, kTexFormatRGB24);
    uint8_t* p = image.GetImageData();
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(p, rgb, 6);
    image.ReformatImage(2, 1, kTexFormatARGB32);
    EXPECT_EQ(kTexFormatARGB32, image.GetFormat());
    EXPECT_EQ(8, image.GetRowBytes());
    const uint8_t argb[8] = {255, 1, 2, 3, 255, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(argb, image.GetImageData(), 8));

    // Shrinking without exact keeps the buffer; with exact it is replaced.
    uint8_t* before = image.GetImageData();
    image.SetImage(1, 1, kTexFormatARGB32, false);
    EXPECT_EQ(before, image.GetImageData());
    image.SetImage(1, 1, kTexFormatDXT1, false);
    EXPECT_EQ(nullptr, image.GetImageData());

    Image copy(1, 1, kTexFormatRGBA32);
    const uint8_t rgba[4] = {7, 8, 9, 10};
    copy.SetImage(ImageReference(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba)), true);
    EXPECT_EQ(0, std::memcmp(rgba, copy.GetImageData(), 4));

    Image fromSource(2, 2, 16, kTexFormatRGBA32, nullptr);
    ASSERT_NE(nullptr, fromSource.GetImageData());
    EXPECT_EQ(8, fromSource.GetRowBytes());
}

TEST(ImageSize, SizeTables)
{
    struct Case
    {
        int w, h;
        TextureFormat format;
        int bytes;
    };
    const Case cases[] = {
        {5, 5, kTexFormatDXT1, 32}, {4, 4, kTexFormatDXT5, 16}, {1, 1, kTexFormatDXT3, 16}, {8, 4, kTexFormatATC_RGB4, 16},
        {5, 4, kTexFormatETC2_RGB, 10}, {2, 2, kTexFormatPVRTC_RGB4, 32}, {2, 2, kTexFormatPVRTC_RGBA2, 32},
        {2, 2, kTexFormatETC2_RGBA8, 16}, {5, 4, kTexFormatEAC_RG, 20}, {16, 16, kTexFormatFlashATF_RGB_JPG, 0},
        {3, 2, kTexFormatRGB24, 18}, {3, 2, kTexFormatBGRA32, 24}, {2, 2, kTexFormatARGBFloat, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, CalculateImageSize(c.w, c.h, c.format)) << c.format << " " << c.w << "x" << c.h;

    EXPECT_EQ(44, CalculateImageMipMapSize(4, 2, kTexFormatARGB32));
    EXPECT_EQ(0, CalculateImageMipMapSize(0, 2, kTexFormatARGB32));
    EXPECT_EQ(32 + 8, CalculateMipMapOffset(4, 2, kTexFormatARGB32, 2));
    EXPECT_EQ(0, CalculateMipMapOffset(4, 2, kTexFormatARGB32, 0));
    // DXT levels keep whole blocks: 8×8 DXT1 is 32 + 8 + 8 + 8.
    EXPECT_EQ(56, CalculateImageMipMapSize(8, 8, kTexFormatDXT1));
    EXPECT_EQ(9, CalculateMipMapCount3D(256, 16, 1));
    EXPECT_EQ(0, CalculateMipMapCount3D(0, 0, 0));
    EXPECT_EQ(1, CalculateMipMapCount3D(0, 0, 1));
    EXPECT_EQ(4, CalculateMipMapCount3D(2, 3, 8));
    EXPECT_EQ(31, CalculateMipMapCount3D(0x7FFFFFFF, 1, 1));
    EXPECT_EQ(17, CalculateMipMapCount3D(1, 65536, 3));
}

TEST(ImagePixels, WrapModes)
{
    const uint8_t rgba[4 * 4 * 2] = {0, 0, 0, 1, 10, 0, 0, 1, 20, 0, 0, 1, 30, 0, 0, 1,
                                     0, 5, 0, 1, 10, 5, 0, 1, 20, 5, 0, 1, 30, 5, 0, 1};
    struct Case
    {
        int x, y, wrap;
        int expectedR, expectedG;
    };
    const Case cases[] = {{-1, 0, 0, 30, 0}, {-1, 0, 1, 0, 0}, {4, 1, 0, 0, 5}, {4, 1, 1, 30, 5},
                          {-5, -1, 0, 30, 5}, {9, 9, 1, 30, 5}, {-8, 2, 0, 0, 0}};
    for (const Case& c : cases)
    {
        ColorRGBA32 p = GetImagePixel(rgba, 4, 2, kTexFormatRGBA32, c.wrap, c.x, c.y);
        EXPECT_EQ(c.expectedR, p.r) << c.x << "," << c.y << " wrap " << c.wrap;
        EXPECT_EQ(c.expectedG, p.g) << c.x << "," << c.y << " wrap " << c.wrap;
    }
}

TEST(ImagePixels, ReadsEachFormat)
{
    const uint8_t bytes[4] = {11, 22, 33, 44};
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 11), GetImagePixel(bytes, 1, 1, kTexFormatAlpha8, 1, 0, 0)));
    EXPECT_TRUE(SameColor(ColorRGBA32(11, 22, 33, 255), GetImagePixel(bytes, 1, 1, kTexFormatRGB24, 1, 0, 0)));
    EXPECT_TRUE(SameColor(ColorRGBA32(11, 22, 33, 44), GetImagePixel(bytes, 1, 1, kTexFormatRGBA32, 1, 0, 0)));
    EXPECT_TRUE(SameColor(ColorRGBA32(22, 33, 44, 11), GetImagePixel(bytes, 1, 1, kTexFormatARGB32, 1, 0, 0)));
    EXPECT_TRUE(SameColor(ColorRGBA32(33, 22, 11, 44), GetImagePixel(bytes, 1, 1, kTexFormatBGRA32, 1, 0, 0)));

    LogCapture log;
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), GetImagePixel(bytes, 1, 1, kTexFormatRGB565, 1, 0, 0)));
    EXPECT_TRUE(log.Contains(kUnsupportedGetPixelOpFormatMessage));
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), GetImagePixel(bytes, 4, 4, kTexFormatETC2_RGB, 1, 0, 0)));
    // Zero-size images are never touched.
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), GetImagePixel(nullptr, 0, 0, kTexFormatRGBA32, 0, 3, 3)));
}

TEST(ImagePixels, WritesClampAndRound)
{
    Image image(3, 1, kTexFormatARGB32);
    SetImagePixel(image, 0, 0, 1, ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    const uint8_t* p = image.GetImageData();
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(255, p[1]);
    EXPECT_EQ(0, p[2]);
    EXPECT_EQ(128, p[3]);
    // Repeat wrap writes pixel (2, 0) for x = -1.
    SetImagePixel(image, -1, 0, 0, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, p[8]);

    LogCapture log;
    Image other(1, 1, kTexFormatRGB565);
    other.GetImageData()[0] = 0x5A;
    SetImagePixel(other, 0, 0, 1, ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(0x5A, other.GetImageData()[0]);
    EXPECT_TRUE(log.Contains(kUnsupportedSetPixelOpFormatMessage));
}

TEST(ImagePixels, BlockReadAndWriteChecks)
{
    Image image(4, 4, kTexFormatRGBA32);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    struct Case
    {
        int x, y, w, h, count;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, 0, 2, 16, "Width and height must be positive"},
        {-1, 0, 2, 2, 16, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -3, 2, 2, 16, "Texture rectangle is out of bounds (-3 < 0)"},
        {3, 0, 2, 2, 16, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 1, 2, 4, 16, "Texture rectangle is out of bounds (1 + 4 > 4)"},
        {0, 0, 2, 2, 3, "Array size must be at least width*height"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(image.GetImageData(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, c.count, colors.data()));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        if (c.count >= 16)
        {
            LogCapture readLog;
            EXPECT_FALSE(GetImagePixelBlock(image.GetImageData(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, colors.data()));
            EXPECT_TRUE(readLog.Contains(c.message)) << c.message;
        }
    }
    // A rectangle written and read back.
    std::vector<ColorRGBAf> in(6), out(6);
    for (int i = 0; i < 6; ++i)
        in[i] = ColorRGBAf(i / 255.0f, 0.0f, 1.0f, 0.5f);
    ASSERT_TRUE(SetImagePixelBlock(image.GetImageData(), 4, 4, kTexFormatRGBA32, 1, 2, 3, 2, 6, in.data()));
    ASSERT_TRUE(GetImagePixelBlock(image.GetImageData(), 4, 4, kTexFormatRGBA32, 1, 2, 3, 2, out.data()));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i / 255.0f, out[i].r);
    EXPECT_EQ(5, GetImagePixel(image.GetImageData(), 4, 4, kTexFormatRGBA32, 1, 3, 3).r);
    EXPECT_EQ(128, GetImagePixel(image.GetImageData(), 4, 4, kTexFormatRGBA32, 1, 3, 3).a);

    LogCapture log;
    EXPECT_FALSE(SetImagePixelBlock(image.GetImageData(), 4, 4, kTexFormatDXT5, 0, 0, 1, 1, 1, in.data()));
    EXPECT_TRUE(log.Contains(kUnsupportedSetPixelOpFormatMessage));
}

TEST(ImagePixels, BilinearHasNoHalfPixelOffset)
{
    // 2×2 RGBA32: column 0 red 0, column 1 red 200; row 1 green 100.
    const uint8_t rgba[16] = {0, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 255, 200, 100, 0, 255};
    ColorRGBAf c = GetImagePixelBilinear(rgba, 2, 2, kTexFormatRGBA32, 0, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, c.r);
    EXPECT_EQ(0.0f, c.g);
    // u = 0.75 is 1.5 pixels: half of column 1 and half of column 0 (wrapped).
    c = GetImagePixelBilinear(rgba, 2, 2, kTexFormatRGBA32, 0, 0.75f, 0.0f);
    EXPECT_FLOAT_EQ(100 / 255.0f, c.r);
    c = GetImagePixelBilinear(rgba, 2, 2, kTexFormatRGBA32, 1, 0.75f, 0.25f);
    EXPECT_FLOAT_EQ(200 / 255.0f, c.r); // clamped neighbour
    EXPECT_FLOAT_EQ(50 / 255.0f, c.g);
    c = GetImagePixelBilinear(rgba, 2, 2, kTexFormatRGBA32, 0, -0.25f, 0.0f);
    EXPECT_FLOAT_EQ(100 / 255.0f, c.r);
}

namespace
{
// One DXT1 block, four-colour mode: red and blue end points, indices by pixel row.
void MakeDXT1Block(uint8_t* block, uint16_t c0, uint16_t c1, uint32_t indices)
{
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = uint8_t(indices >> (8 * i));
}
} // namespace

TEST(ImagePixels, DXTReadsUseTheBlockGrid)
{
    // 6×8 DXT1: 2 blocks per row, 2 block rows. Block (1, 1) is all index 1 (blue).
    uint8_t blocks[4 * 8];
    for (int b = 0; b < 4; ++b)
        MakeDXT1Block(blocks + 8 * b, 0xF800, 0x001F, b == 3 ? 0x55555555u : 0u);
    ColorRGBA32 p = GetImagePixel(blocks, 6, 8, kTexFormatDXT1, 1, 5, 6);
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 255, 255), p));
    p = GetImagePixel(blocks, 6, 8, kTexFormatDXT1, 1, 1, 6);
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 255), p));

    // A rectangle across four blocks.
    std::vector<ColorRGBAf> out(4 * 4);
    ASSERT_TRUE(GetImagePixelBlock(blocks, 6, 8, kTexFormatDXT1, 2, 2, 4, 4, out.data()));
    EXPECT_EQ(1.0f, out[0].r);          // (2, 2) block 0
    EXPECT_EQ(1.0f, out[3 * 4 + 1].r);  // (3, 5) block 2, red
    EXPECT_EQ(1.0f, out[3 * 4 + 2].b);  // (4, 5) block 3, blue
    // Bilinear inside one block reads a 2×2 rectangle.
    ColorRGBAf c = GetImagePixelBilinear(blocks, 6, 8, kTexFormatDXT1, 1, 4.5f / 6.0f, 0.75f);
    EXPECT_EQ(1.0f, c.b);
    // A large rectangle takes its scratch from the heap.
    std::vector<uint8_t> big(64 / 4 * 64 / 4 * 8, 0);
    for (size_t b = 0; b < big.size(); b += 8)
        MakeDXT1Block(big.data() + b, 0, 0, 0xFFFFFFFFu);
    std::vector<ColorRGBAf> bigOut(64 * 64);
    EXPECT_TRUE(GetImagePixelBlock(big.data(), 64, 64, kTexFormatDXT1, 0, 0, 64, 64, bigOut.data()));
    EXPECT_EQ(0.0f, bigOut[64 * 64 - 1].a); // colour 3 of a three-colour block
}

TEST(ImageMips, CreateMipMapAveragesLevels)
{
    // 4×2 RGBA32 chain: 4×2, 2×1, 1×1.
    std::vector<uint8_t> data(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32) + 16, 0);
    const uint8_t level0[32] = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 0, 0, 0, 255,
                                0, 40, 0, 255, 100, 40, 0, 255, 200, 40, 0, 255, 0, 40, 0, 255};
    std::memcpy(data.data(), level0, 32);
    CreateMipMap(data.data(), 4, 2, 1, kTexFormatRGBA32);
    const uint8_t* level1 = data.data() + 32;
    EXPECT_EQ(50, level1[0]);
    EXPECT_EQ(20, level1[1]);
    EXPECT_EQ(100, level1[4]);
    EXPECT_EQ(255, level1[3]);
    const uint8_t* level2 = data.data() + 40;
    EXPECT_EQ(75, level2[0]);
    EXPECT_EQ(20, level2[1]);

    // Volume: 2×2×2 to 1×1×1 averages the two slices byte by byte.
    std::vector<uint8_t> volume(8 * 4 + 4 + 16, 0);
    for (int i = 0; i < 4; ++i)
    {
        volume[i * 4] = 10;
        volume[16 + i * 4] = 31;
    }
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatRGBA32);
    EXPECT_EQ(20, volume[32]);
}

TEST(ImageMips, PadImageBorderRepeatsEdges)
{
    Image image(3, 3, kTexFormatAlpha8);
    std::memset(image.GetImageData(), 0, 9);
    uint8_t* p = image.GetImageData();
    p[0] = 1;
    p[1] = 2;
    p[3] = 3;
    p[4] = 4;
    PadImageBorder(image, 2, 2);
    const uint8_t expected[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    EXPECT_EQ(0, std::memcmp(expected, p, 9));
}

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Images/TextureFormat.h"

namespace
{
struct FormatRow
{
    TextureFormat format;
    const char* display;
    const char* compression;
    int bytes;
    unsigned multiple;
    int minMip;
    bool alpha;
    TextureFormat toAlpha;
};

const FormatRow kRows[] = {
    {1, "Alpha 8", "Uncompressed", 1, 1, 1, true, 1},
    {2, "ARGB 16 bit", "Uncompressed", 2, 1, 1, true, 2},
    {3, "RGB 24 bit", "Uncompressed", 3, 1, 1, false, 5},
    {4, "RGBA 32 bit", "Uncompressed", 4, 1, 1, true, 4},
    {5, "ARGB 32 bit", "Uncompressed", 4, 1, 1, true, 5},
    {6, "ARGB float", "Uncompressed", 16, 1, 1, true, 6},
    {7, "RGB 16 bit", "Uncompressed", 2, 1, 1, false, 2},
    {8, "BGR 24 bit", "Uncompressed", 3, 1, 1, false, 5},
    {9, "Alpha 16 bit", "Uncompressed", 2, 1, 1, true, 9},
    {10, "RGB Compressed DXT1", "DXT1", 0, 4, 4, false, 12},
    {11, "RGBA Compressed DXT3", "DXT3", 0, 4, 4, true, 11},
    {12, "RGBA Compressed DXT5", "DXT5", 0, 4, 4, true, 12},
    {13, "RGBA 16 bit", "Uncompressed", 2, 1, 1, true, 13},
    {30, "RGB Compressed PVRTC 2 bits", "PVRTC", 0, 1, 16, false, 31},
    {31, "RGBA Compressed PVRTC 2 bits", "PVRTC", 0, 1, 16, true, 31},
    {32, "RGB Compressed PVRTC 4 bits", "PVRTC", 0, 1, 8, false, 33},
    {33, "RGBA Compressed PVRTC 4 bits", "PVRTC", 0, 1, 8, true, 33},
    {34, "RGB Compressed ETC 4 bits", "ETC1", 0, 4, 4, false, 2},
    {35, "RGB Compressed ATC 4 bits", "ATC", 0, 4, 4, false, 36},
    {36, "RGBA Compressed ATC 8 bits", "ATC", 0, 4, 4, true, 36},
    {37, "BGRA 32 bit", "Uncompressed", 4, 1, 1, true, 37},
    {38, "RGB Compressed DXT1", "DXT1", 0, 1, 1, false, 39},
    {39, "RGBA JPG Compressed", "JPG", 0, 1, 1, true, 39},
    {40, "RGB JPG Compressed", "JPG", 0, 1, 1, false, 39},
    {41, "11-bit R Compressed 4 bit", "EAC", 0, 4, 4, false, 41},
    {42, "11-bit signed R Compressed 4 bit", "EAC", 0, 4, 4, false, 42},
    {43, "11-bit RG Compressed 8 bit", "EAC", 0, 4, 4, false, 43},
    {44, "11-bit signed RG Compressed 8 bit", "EAC", 0, 4, 4, false, 44},
    {45, "RGB Compressed ETC2 4 bits", "ETC2", 0, 4, 4, false, 47},
    {46, "RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2", 0, 4, 4, true, 46},
    {47, "RGBA Compressed ETC2 8 bits", "ETC2", 0, 4, 4, true, 47},
};
} // namespace

TEST(TextureFormat, EveryValidFormatMatchesItsTableRow)
{
    for (const FormatRow& row : kRows)
    {
        SCOPED_TRACE(row.format);
        EXPECT_TRUE(IsValidTextureFormat(row.format));
        EXPECT_EQ(std::string(row.display), GetTextureFormatString(row.format));
        EXPECT_EQ(std::string(row.compression), GetCompressionTypeString(row.format));
        EXPECT_EQ(row.bytes, GetBytesFromTextureFormat(row.format));
        EXPECT_EQ(row.multiple, GetTextureSizeAllowedMultiple(row.format));
        EXPECT_EQ(row.minMip, GetMinimumTextureMipSizeForFormat(row.format));
        EXPECT_EQ(row.alpha, HasAlphaTextureFormat(row.format));
        EXPECT_EQ(row.toAlpha, ConvertToAlphaTextureFormat(row.format));
        EXPECT_EQ(16, GetMaxBytesPerPixel(row.format));
        EXPECT_EQ(row.format == 1, IsAlphaOnlyTextureFormat(row.format));
    }
}

TEST(TextureFormat, InvalidValuesAreUnsupportedUncompressedAndMapToThemselves)
{
    for (TextureFormat f : {0u, 14u, 20u, 29u, 48u, 1000u})
    {
        SCOPED_TRACE(f);
        EXPECT_FALSE(IsValidTextureFormat(f));
        EXPECT_STREQ("Unsupported", GetTextureFormatString(f));
        EXPECT_STREQ("Uncompressed", GetCompressionTypeString(f));
        EXPECT_EQ(0, GetBytesFromTextureFormat(f));
        EXPECT_FALSE(HasAlphaTextureFormat(f));
        EXPECT_EQ(f, ConvertToAlphaTextureFormat(f));
        EXPECT_EQ(1u, GetTextureSizeAllowedMultiple(f));
        EXPECT_EQ(1, GetMinimumTextureMipSizeForFormat(f));
    }
    // The byte table keeps 0 for format 37; the answer 4 comes from the explicit test.
    EXPECT_EQ(0, kTextureByteTable[37]);
}

TEST(TextureFormat, RowBytesAndRenderTargetClasses)
{
    EXPECT_EQ(21, GetRowBytesFromWidthAndFormat(7, kTexFormatRGB24));
    EXPECT_EQ(28, GetRowBytesFromWidthAndFormat(7, kTexFormatBGRA32));
    EXPECT_EQ(0, GetRowBytesFromWidthAndFormat(64, kTexFormatDXT5));

    const bool depth[16] = {false, true, false, true};
    const bool halfFloat[16] = {false, true, true, true, false, false, false, false, false, false, false, false, false, true, false, true};
    for (int f = 0; f < 16; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(depth[f], IsDepthRTFormat(f));
        EXPECT_EQ(halfFloat[f], IsHalfRTFormat(f));
    }
    EXPECT_STREQ("Linear", GetTextureColorSpaceString(0));
    EXPECT_STREQ("sRGB", GetTextureColorSpaceString(1));
    EXPECT_STREQ("sRGB (Xenon)", GetTextureColorSpaceString(2));
    EXPECT_STREQ("Unsupported", GetTextureColorSpaceString(3));
}

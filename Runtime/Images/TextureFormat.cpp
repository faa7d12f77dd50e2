#include "Runtime/Images/TextureFormat.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

const int kTextureByteTable[kTexFormatCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, // 0..13
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 14..31
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 // 32..47
};
static_assert(sizeof(kTextureByteTable) / sizeof(kTextureByteTable[0]) == kTexFormatCount, "byte table covers 0..47");

namespace
{
struct FormatNames
{
    TextureFormat format;
    const char* display;
    const char* compression;
};

const FormatNames kFormatNames[] = {
    {1, "Alpha 8", "Uncompressed"},
    {2, "ARGB 16 bit", "Uncompressed"},
    {3, "RGB 24 bit", "Uncompressed"},
    {4, "RGBA 32 bit", "Uncompressed"},
    {5, "ARGB 32 bit", "Uncompressed"},
    {6, "ARGB float", "Uncompressed"},
    {7, "RGB 16 bit", "Uncompressed"},
    {8, "BGR 24 bit", "Uncompressed"},
    {9, "Alpha 16 bit", "Uncompressed"},
    {10, "RGB Compressed DXT1", "DXT1"},
    {11, "RGBA Compressed DXT3", "DXT3"},
    {12, "RGBA Compressed DXT5", "DXT5"},
    {13, "RGBA 16 bit", "Uncompressed"},
    {30, "RGB Compressed PVRTC 2 bits", "PVRTC"},
    {31, "RGBA Compressed PVRTC 2 bits", "PVRTC"},
    {32, "RGB Compressed PVRTC 4 bits", "PVRTC"},
    {33, "RGBA Compressed PVRTC 4 bits", "PVRTC"},
    {34, "RGB Compressed ETC 4 bits", "ETC1"},
    {35, "RGB Compressed ATC 4 bits", "ATC"},
    {36, "RGBA Compressed ATC 8 bits", "ATC"},
    {37, "BGRA 32 bit", "Uncompressed"},
    {38, "RGB Compressed DXT1", "DXT1"},
    {39, "RGBA JPG Compressed", "JPG"},
    {40, "RGB JPG Compressed", "JPG"},
    {41, "11-bit R Compressed 4 bit", "EAC"},
    {42, "11-bit signed R Compressed 4 bit", "EAC"},
    {43, "11-bit RG Compressed 8 bit", "EAC"},
    {44, "11-bit signed RG Compressed 8 bit", "EAC"},
    {45, "RGB Compressed ETC2 4 bits", "ETC2"},
    {46, "RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2"},
    {47, "RGBA Compressed ETC2 8 bits", "ETC2"},
};

const FormatNames* FindNames(TextureFormat format)
{
    for (const FormatNames& n : kFormatNames)
        if (n.format == format)
            return &n;
    return nullptr;
}

bool IsFourByFourBlockFormat(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
}
} // namespace

unsigned int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    return IsFourByFourBlockFormat(format) ? 4u : 1u;
}

int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return IsFourByFourBlockFormat(format) ? 4 : 1;
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13:
        case 31: case 33: case 36: case 37: case 39: case 46: case 47:
            return true;
        default:
            return false;
    }
}

TextureFormat ConvertToAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case 3: case 8: return 5;
        case 7: case 34: return 2;
        case 10: return 12;
        case 30: return 31;
        case 32: return 33;
        case 35: return 36;
        case 38: case 39: case 40: return 39;
        case 45: return 47;
        default: return format;
    }
}

bool IsDepthRTFormat(int format)
{
    return format == 1 || format == 3;
}

bool IsHalfRTFormat(int format)
{
    return format == 2 || format == 13 || format == 15 || IsDepthRTFormat(format);
}

const char* GetTextureFormatString(TextureFormat format)
{
    const FormatNames* n = FindNames(format);
    return n ? n->display : "Unsupported";
}

const char* GetCompressionTypeString(TextureFormat format)
{
    const FormatNames* n = FindNames(format);
    return n ? n->compression : "Uncompressed";
}

const char* GetTextureColorSpaceString(int colorSpace)
{
    switch (colorSpace)
    {
        case kTexColorSpaceLinear: return "Linear";
        case kTexColorSpaceSRGB: return "sRGB";
        case kTexColorSpaceSRGBXenon: return "sRGB (Xenon)";
        default: return "Unsupported";
    }
}

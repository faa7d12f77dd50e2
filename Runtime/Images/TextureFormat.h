#pragma once
// Per-format facts about texture pixel layouts: bytes per pixel, validity, size multiples, minimum mip
// sizes, alpha and the display names. All functions are pure table lookups over plain integers; they
// never allocate or log. Formats are 1..13 and 30..47; the byte table covers 0..47 and larger values
// answer 0 bytes.

#include <cstdint>

typedef uint32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
    kTexFormatFlashATF_RGB_DXT1 = 38,
    kTexFormatFlashATF_RGBA_JPG = 39,
    kTexFormatFlashATF_RGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatCount = 48
};

// TextureColorSpace and RenderTextureFormat are the device layer's enumerations (GfxDeviceTypes.h); the
// functions below take their values as plain integers.

// Bytes per pixel from this table; 0 for block formats. Entry 37 is 0 and answered by a test instead.
extern const int kTextureByteTable[kTexFormatCount];

inline int GetBytesFromTextureFormat(TextureFormat format)
{
    if (format == kTexFormatBGRA32)
        return 4;
    return format < kTexFormatCount ? kTextureByteTable[format] : 0;
}

// width × bytes per pixel; 0 for block formats.
inline int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

// Size of the largest pixel of any format: the slack every pixel buffer carries past its end.
inline int GetMaxBytesPerPixel(TextureFormat) { return 16; }

inline bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 13) || (format >= 30 && format <= 47);
}

inline bool IsAlphaOnlyTextureFormat(TextureFormat format) { return format == kTexFormatAlpha8; }

// Widths and heights are raised to a multiple of this for the block formats.
unsigned int GetTextureSizeAllowedMultiple(TextureFormat format);
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
// The format with alpha that belongs to a format without; formats with alpha map to themselves.
TextureFormat ConvertToAlphaTextureFormat(TextureFormat format);

bool IsDepthRTFormat(int renderTextureFormat);
bool IsHalfRTFormat(int renderTextureFormat);

// Static strings; never freed.
const char* GetTextureFormatString(TextureFormat format);
const char* GetCompressionTypeString(TextureFormat format);
const char* GetTextureColorSpaceString(int colorSpace);

#include "Runtime/Images/ImageTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/prcore/PixelFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct Channel
{
    uint32_t mask;
    int shift;
};

inline Channel MakeChannel(uint32_t mask)
{
    return {mask, mask ? __builtin_ctz(mask) : 0};
}

template<class F>
void ForEachPixel(int width, int height, uint8_t* data, int rowBytes, F&& f)
{
    if (width < 1 || height < 1 || !data)
        return;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = data + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            p = f(p);
            std::memcpy(row + x * 4, &p, 4);
        }
    }
}

inline uint32_t Get(uint32_t p, const Channel& c)
{
    return (p & c.mask) >> c.shift;
}
inline uint32_t Put(uint32_t p, const Channel& c, uint32_t v)
{
    return (p & ~c.mask) | ((v << c.shift) & c.mask);
}

uint32_t PiecewiseLinearToSRGB(uint32_t byte)
{
    float v = byte / 255.0F;
    if (v >= 1.0F)
        v = 1.0F;
    else
    {
        if (v < 0.25F)
            v = v * 0.25F;
        else if (v < 0.375F)
            v = (v - 0.25F) * 0.5F + 0.0625F;
        else if (v < 0.75F)
            v = v - 0.375F + 0.125F;
        else
            v = (v - 0.75F) * 2.0F + 0.5F;
        if (v <= 0.0F)
            v = 0.0F;
        else if (v <= 0.0031308F)
            v = 12.92F * v;
        else
            v = 1.055F * std::pow(v, 0.41666F) - 0.055F;
    }
    return std::min(255u, uint32_t(v * 255.0F));
}

inline int CompressedBlockBytes(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatETC_RGB4:
        case kTexFormatATC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return 8;
        default: return 16;
    }
}
} // namespace

void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    const Channel r = MakeChannel(format.rmask), g = MakeChannel(format.gmask), b = MakeChannel(format.bmask),
                  a = MakeChannel(format.amask);
    ForEachPixel(width, height, data, rowBytes, [&](uint32_t p) {
        const uint32_t m = Get(p, a);
        p = Put(p, r, std::min(255u, Get(p, r) * m * 8 / 255));
        p = Put(p, g, std::min(255u, Get(p, g) * m * 8 / 255));
        p = Put(p, b, std::min(255u, Get(p, b) * m * 8 / 255));
        return Put(p, a, 255);
    });
}

void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format, uint8_t alpha)
{
    const Channel a = MakeChannel(format.amask);
    ForEachPixel(width, height, data, rowBytes, [&](uint32_t p) { return Put(p, a, alpha); });
}

void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    const Channel r = MakeChannel(format.rmask), a = MakeChannel(format.amask);
    ForEachPixel(width, height, data, rowBytes, [&](uint32_t p) { return Put(p, a, Get(p, r)); });
}

void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format)
{
    const Channel r = MakeChannel(format.rmask), g = MakeChannel(format.gmask), b = MakeChannel(format.bmask);
    ForEachPixel(width, height, data, rowBytes, [&](uint32_t p) {
        p = Put(p, r, PiecewiseLinearToSRGB(Get(p, r)));
        p = Put(p, g, PiecewiseLinearToSRGB(Get(p, g)));
        return Put(p, b, PiecewiseLinearToSRGB(Get(p, b)));
    });
}

void Premultiply(ImageReference& image)
{
    uint8_t* p = image.GetImageData();
    int alphaIndex;
    if (image.GetFormat() == kTexFormatARGB32)
        alphaIndex = 0;
    else if (image.GetFormat() == kTexFormatRGBA32)
        alphaIndex = 3;
    else
    {
        ErrorString("Unsupported");
        return;
    }
    if (!p)
        return;
    const size_t count = size_t(image.GetHeight()) * size_t(image.GetRowBytes()) / 4;
    for (size_t i = 0; i < count; ++i, p += 4)
    {
        const uint32_t a = p[alphaIndex];
        for (int c = 0; c < 4; ++c)
            if (c != alphaIndex)
                p[c] = uint8_t(p[c] * a / 255);
    }
}

void SwizzleRGB24ToBGR24(uint8_t* data, size_t byteCount)
{
    for (size_t i = 0; i + 3 <= byteCount; i += 3)
        std::swap(data[i], data[i + 2]);
}

void SwizzleBGRAToRGBA32(uint8_t* data, size_t byteCount)
{
    for (size_t i = 0; i + 4 <= byteCount; i += 4)
        std::swap(data[i], data[i + 2]);
}

void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t byteCount)
{
    SwizzleBGRAToRGBA32(data, byteCount);
}

void SwizzleARGB32ToBGRA32(uint8_t* data, size_t byteCount)
{
    for (size_t i = 0; i + 4 <= byteCount; i += 4)
    {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* dest, int destWidth, int destHeight, bool clear)
{
    const size_t blockBytes = size_t(CompressedBlockBytes(format));
    const size_t destPitch = blockBytes * size_t((destWidth + 3) / 4);
    const size_t sourcePitch = blockBytes * size_t((sourceWidth + 3) / 4);
    if (sourcePitch > destPitch)
        return; // the destination must be at least as wide as the source
    const int sourceRows = (sourceHeight + 3) / 4, destRows = (destHeight + 3) / 4;
    const int copiedRows = std::min(sourceRows, destRows);
    for (int row = 0; row < copiedRows; ++row)
    {
        uint8_t* d = dest + destPitch * row;
        std::memcpy(d, source + sourcePitch * row, sourcePitch);
        if (clear)
            std::memset(d + sourcePitch, 0, destPitch - sourcePitch);
    }
    if (clear)
        for (int row = copiedRows; row < destRows; ++row)
            std::memset(dest + destPitch * row, 0, destPitch);
}

void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* dest, int destWidth)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t destPitch = 16 * size_t((destWidth + 3) / 4);
    if (size_t(blocksX) * 16 > destPitch)
        return;
    for (int by = 0; by < blocksY; ++by)
    {
        uint8_t* d = dest + destPitch * by;
        for (int bx = 0; bx < blocksX; ++bx, d += 16, source += 8)
        {
            std::memset(d, 0xFF, 8);
            std::memcpy(d + 8, source, 8);
        }
    }
}

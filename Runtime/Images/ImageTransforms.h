#pragma once
// Bulk operations on pixel memory beside the image views: RGBM decoding, premultiplied alpha, alpha
// rewrites, piecewise-linear to standard sRGB, channel swizzles and copies of whole compressed blocks.
// The channel operations take 4-byte pixels with 8-bit channels described by a prcore::PixelFormat
// (normally from GetProphecyPixelFormat) and leave regions with a size below 1 untouched. Everything
// works in place or between caller-owned buffers, on any thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Images/TextureFormat.h"

namespace prcore
{
class PixelFormat;
}
class ImageReference;

void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);
void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format, uint8_t alpha);
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);
// ARGB32 and RGBA32 only; other formats log "Unsupported" and stay unchanged.
void Premultiply(ImageReference& image);

void SwizzleRGB24ToBGR24(uint8_t* data, size_t byteCount);
void SwizzleBGRAToRGBA32(uint8_t* data, size_t byteCount);
void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t byteCount);
void SwizzleARGB32ToBGRA32(uint8_t* data, size_t byteCount);

// Copies the source's block rows to the start of the destination's; with clear, zeroes the rest. The
// destination must be at least as wide and high in blocks as the source.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* dest, int destWidth, int destHeight, bool clear);
// Each DXT1 block becomes a DXT5 block with opaque alpha.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* dest, int destWidth);

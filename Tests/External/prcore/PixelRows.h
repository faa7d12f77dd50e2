#pragma once
// Rows of packed integer pixels for blitter tests: values are written and read little-endian with the
// format's byte count, independently of the blitter's own pixel access.

#include <cstdint>
#include <vector>

#include "External/prcore/Surface.h"

struct PixelRows
{
    PixelRows(int width, int height, const prcore::PixelFormat& format)
        : bytes(size_t(width) * height * format.GetBytes() + 16, 0xCD), surface()
    {
        surface.width = width;
        surface.height = height;
        surface.pitch = width * format.GetBytes();
        surface.format = format;
        surface.image = bytes.data();
    }

    void Set(int x, int y, uint32_t value)
    {
        const int n = surface.format.GetBytes();
        for (int i = 0; i < n; ++i)
            bytes[size_t(y) * surface.pitch + size_t(x) * n + i] = uint8_t(value >> (8 * i));
    }
    uint32_t Get(int x, int y) const
    {
        const int n = surface.format.GetBytes();
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(bytes[size_t(y) * surface.pitch + size_t(x) * n + i]) << (8 * i);
        return v;
    }
    void Fill(uint32_t value)
    {
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                Set(x, y, value);
    }

    std::vector<uint8_t> bytes;
    prcore::Surface surface;
};

namespace fmt
{
using prcore::PixelFormat;
using prcore::PIXELFORMAT_INTEGER;
inline PixelFormat RGB332() { return PixelFormat(8, 0xE0, 0x1C, 0x03, 0, PIXELFORMAT_INTEGER); }
inline PixelFormat RGB565() { return PixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, PIXELFORMAT_INTEGER); }
inline PixelFormat RGB888() { return PixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, PIXELFORMAT_INTEGER); }
inline PixelFormat ARGB1555() { return PixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, PIXELFORMAT_INTEGER); }
inline PixelFormat ARGB4444() { return PixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, PIXELFORMAT_INTEGER); }
inline PixelFormat ARGB8888() { return PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PIXELFORMAT_INTEGER); }
// Not named: the engine's memory-order A, R, G, B and R, G, B, A layouts, and intensity layouts.
inline PixelFormat ARGB32Bytes() { return PixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, PIXELFORMAT_INTEGER); }
inline PixelFormat RGBA32Bytes() { return PixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, PIXELFORMAT_INTEGER); }
inline PixelFormat I8() { return PixelFormat(8, 0xFF, 0, PIXELFORMAT_INTEGER); }
inline PixelFormat A8() { return PixelFormat(8, 0, 0xFF, PIXELFORMAT_INTEGER); }
inline PixelFormat IA88() { return PixelFormat(16, 0xFF, 0xFF00, PIXELFORMAT_INTEGER); }
inline PixelFormat ARGBFloat() { return PixelFormat(128, 2, 4, 8, 1, prcore::PIXELFORMAT_FLOAT32); }
inline PixelFormat ARGBHalf() { return PixelFormat(64, 2, 4, 8, 1, prcore::PIXELFORMAT_FLOAT16); }
inline PixelFormat IFloat() { return PixelFormat(32, 1, 0, prcore::PIXELFORMAT_FLOAT32); }
inline PixelFormat IAFloat() { return PixelFormat(64, 1, 2, prcore::PIXELFORMAT_FLOAT32); }
} // namespace fmt

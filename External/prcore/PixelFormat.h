#pragma once
// Pixel layouts described by bit masks. Integer formats pack 1 to 4 bytes per pixel and the masks are
// taken over the pixel read as a little-endian integer; half and float formats hold one element per
// channel and each mask has a single bit whose index is the element index. A default-constructed
// format is all zero: an invalid layout with which every blit does nothing.

#include <cstdint>

namespace prcore
{
enum : uint32_t
{
    PIXELFORMAT_INTEGER = 0x80000000u,
    PIXELFORMAT_FLOAT16 = 0x40000000u,
    PIXELFORMAT_FLOAT32 = 0x20000000u,
    PIXELFORMAT_RGBA = 0x10000000u,
    PIXELFORMAT_INTENSITY = 0x08000000u
};

// Channel slots of channelsize and channeltop.
enum { kSlotBlue = 0, kSlotGreen = 1, kSlotRed = 2, kSlotAlpha = 3 };

// Index of the highest set bit (0..31), -1 for 0.
int HighestBit(uint32_t x);

class PixelFormat
{
public:
    PixelFormat() = default;
    // RGBA layout; adds PIXELFORMAT_RGBA to the type.
    PixelFormat(uint32_t bits, uint32_t rmask, uint32_t gmask, uint32_t bmask, uint32_t amask, uint32_t type);
    // Intensity and alpha layout; adds PIXELFORMAT_INTENSITY. The intensity mask is stored as bmask.
    PixelFormat(uint32_t bits, uint32_t imask, uint32_t amask, uint32_t type);

    uint32_t GetBits() const { return format & 0xFFFF; }
    int GetBytes() const { return int((format >> 3) & 0x1FFF); }
    uint32_t GetType() const { return format & 0xFFFF0000u; }
    bool IsInteger() const { return (format & PIXELFORMAT_INTEGER) != 0; }
    bool IsFloat16() const { return (format & PIXELFORMAT_FLOAT16) != 0; }
    bool IsFloat32() const { return (format & PIXELFORMAT_FLOAT32) != 0; }
    bool IsRGBA() const { return (format & PIXELFORMAT_RGBA) != 0; }
    bool IsIntensity() const { return (format & PIXELFORMAT_INTENSITY) != 0; }
    uint32_t GetIntensityMask() const { return bmask; }

    // Compares the format word and the four masks only.
    bool operator!=(const PixelFormat& o) const
    {
        return format != o.format || rmask != o.rmask || gmask != o.gmask || bmask != o.bmask || amask != o.amask;
    }
    bool operator==(const PixelFormat& o) const { return !(*this != o); }

    // Size (lowest to highest set bit) and top bit of a mask; 0 and 255 for an empty mask.
    void ComputeMask(uint32_t mask, uint8_t& size, uint8_t& top) const;

    uint32_t format = 0;
    uint32_t rmask = 0;
    uint32_t gmask = 0;
    uint32_t bmask = 0;
    uint32_t amask = 0;
    uint8_t channelsize[4] = {0, 0, 0, 0};
    uint8_t channeltop[4] = {0, 0, 0, 0};
};

// A colour as a little-endian word: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
struct color32
{
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;

    color32() = default;
    color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : b(blue), g(green), r(red), a(alpha) {}
    uint32_t ToWord() const { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
};

// The layout of color32 read as a word.
extern const PixelFormat palformat;

// Grey weights: entry i holds i × 0.114, i × 0.587, i × 0.299 (bytes 0, 1, 2), truncated.
extern uint8_t palmono[256][4];
void BuildPalMono();
inline uint32_t Luminance(uint32_t r, uint32_t g, uint32_t b)
{
    return uint32_t(palmono[r][2]) + palmono[g][1] + palmono[b][0];
}
} // namespace prcore

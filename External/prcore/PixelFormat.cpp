#include "External/prcore/PixelFormat.h"

#include "Runtime/Utilities/LogAssert.h"

namespace prcore
{
int HighestBit(uint32_t x)
{
    return x == 0 ? -1 : 31 - __builtin_clz(x);
}

static void CheckBits(uint32_t bits, uint32_t type)
{
    if ((bits % 8) != 0)
        AssertString("(bits % 8) != 0");
    if ((type & PIXELFORMAT_FLOAT16) && (bits % 16) != 0)
        AssertString("type & PIXELFORMAT_FLOAT16 && (bits % 16) != 0");
    if ((type & PIXELFORMAT_FLOAT32) && (bits % 32) != 0)
        AssertString("type & PIXELFORMAT_FLOAT32 && (bits % 32) != 0");
}

PixelFormat::PixelFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t type)
    : format(bits | type | PIXELFORMAT_RGBA), rmask(r), gmask(g), bmask(b), amask(a)
{
    CheckBits(bits, type);
    ComputeMask(rmask, channelsize[kSlotRed], channeltop[kSlotRed]);
    ComputeMask(gmask, channelsize[kSlotGreen], channeltop[kSlotGreen]);
    ComputeMask(bmask, channelsize[kSlotBlue], channeltop[kSlotBlue]);
    ComputeMask(amask, channelsize[kSlotAlpha], channeltop[kSlotAlpha]);
}

PixelFormat::PixelFormat(uint32_t bits, uint32_t imask, uint32_t a, uint32_t type)
    : format(bits | type | PIXELFORMAT_INTENSITY), rmask(0), gmask(0), bmask(imask), amask(a)
{
    CheckBits(bits, type);
    ComputeMask(bmask, channelsize[kSlotBlue], channeltop[kSlotBlue]);
    ComputeMask(amask, channelsize[kSlotAlpha], channeltop[kSlotAlpha]);
}

void PixelFormat::ComputeMask(uint32_t mask, uint8_t& size, uint8_t& top) const
{
    if (mask == 0)
    {
        size = 0;
        top = 255;
        return;
    }
    int high = HighestBit(mask);
    int low = __builtin_ctz(mask);
    top = uint8_t(high);
    size = uint8_t(high - low + 1);
}

const PixelFormat palformat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PIXELFORMAT_INTEGER);

uint8_t palmono[256][4];

void BuildPalMono()
{
    // Two threads may both build it; they write identical values.
    static bool s_Built = false;
    if (s_Built)
        return;
    for (int i = 0; i < 256; ++i)
    {
        palmono[i][2] = uint8_t(float(i) * 0.299f);
        palmono[i][1] = uint8_t(float(i) * 0.587f);
        palmono[i][0] = uint8_t(float(i) * 0.114f);
        palmono[i][3] = 0;
    }
    s_Built = true;
}
} // namespace prcore

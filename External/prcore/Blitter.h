#pragma once
// The integer blitter: one Blitter per blit picks the inner routine for the pair of formats and the
// blit flags once; the row driver in Surface calls it per destination row.

#include <cstdint>

#include "External/prcore/PixelFormat.h"

namespace prcore
{
enum BlitFlags
{
    kBlitScale = 1,
    kBlitConvert = 2,
    kBlitBilinear = 4
};

// ((p >> right) << left) & mask; the zero record yields 0.
struct ChannelRecord
{
    int left = 0;
    int right = 0;
    uint32_t mask = 0;

    uint32_t Apply(uint32_t p) const { return ((p >> right) << left) & mask; }
};

// One destination row.
struct InnerInfo
{
    uint8_t* dest = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* source2 = nullptr;
    int count = 0;
    uint32_t ustart = 0;
    uint32_t ustep = 0;
    uint32_t vfrac = 0;
    // Columns of the source row; the bilinear routines never read past the last one.
    int sourceWidth = 0;
};

class Blitter;
typedef void (*InnerFunc)(const Blitter& blitter, const InnerInfo& info);

class Blitter
{
public:
    Blitter(const PixelFormat& dest, const PixelFormat& source, int flags);

    bool HasRoutine() const { return inner != nullptr; }
    void Run(const InnerInfo& info) const { inner(*this, info); }

    ChannelRecord red, green, blue, alpha;
    ChannelRecord intensity;
    uint32_t alphafill = 0;
    PixelFormat destFormat;
    PixelFormat sourceFormat;
    int flags = 0;
    InnerFunc inner = nullptr;
};

// Generic conversion record from source mask s to destination mask d.
ChannelRecord MakeConversionRecord(uint32_t s, uint32_t d);
// Maps an 8-bit value to the intensity mask i.
ChannelRecord MakeIntensityRecord(uint32_t i);

// The integer part of Surface::BlitImage: drives the rows.
class Surface;
void BlitIntegerSurface(Surface& dest, const Surface& source, int flags);
// The integer part of Surface::ClearImage.
void ClearIntegerSurface(Surface& dest, const color32& color, int mode);

// Fixed-point start and step of one scaled axis.
void ComputeScaleStep(int sourceSize, int destSize, bool bilinear, int32_t& start, int32_t& step);
} // namespace prcore

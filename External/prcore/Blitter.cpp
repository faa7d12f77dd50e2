#include "External/prcore/Blitter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "External/prcore/Surface.h"

namespace prcore
{
namespace
{
template<int N>
inline uint32_t ReadPixel(const uint8_t* p)
{
    if constexpr (N == 1)
        return *p;
    else if constexpr (N == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (N == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template<int N>
inline void WritePixel(uint8_t* p, uint32_t v)
{
    if constexpr (N == 1)
        *p = uint8_t(v);
    else if constexpr (N == 2)
    {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if constexpr (N == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}

// The six named layouts. Pairs of them have dedicated conversions; three of those widen alpha by
// replication instead of zero fill.
enum NamedFormat
{
    kRGB332,
    kRGB565,
    kRGB888,
    kARGB1555,
    kARGB4444,
    kARGB8888,
    kNamedCount,
    kNotNamed = -1
};

PixelFormat s_StdFormats[kNamedCount];
std::once_flag s_StdFormatsOnce;

void BuildStdFormats()
{
    s_StdFormats[kRGB332] = PixelFormat(8, 0xE0, 0x1C, 0x03, 0, PIXELFORMAT_INTEGER);
    s_StdFormats[kRGB565] = PixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, PIXELFORMAT_INTEGER);
    s_StdFormats[kRGB888] = PixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, PIXELFORMAT_INTEGER);
    s_StdFormats[kARGB1555] = PixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, PIXELFORMAT_INTEGER);
    s_StdFormats[kARGB4444] = PixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, PIXELFORMAT_INTEGER);
    s_StdFormats[kARGB8888] = PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PIXELFORMAT_INTEGER);
}

int FindNamed(const PixelFormat& f)
{
    std::call_once(s_StdFormatsOnce, BuildStdFormats);
    for (int i = 0; i < kNamedCount; ++i)
        if (!(s_StdFormats[i] != f))
            return i;
    return kNotNamed;
}

enum AlphaReplication
{
    kRepNone,
    kRep1555To4444,
    kRep1555To8888,
    kRep4444To8888
};

template<int Rep>
inline uint32_t ReplicateAlpha(uint32_t source, uint32_t converted)
{
    if constexpr (Rep == kRep1555To4444)
        return (converted & 0x0FFFu) | ((source & 0x8000u) ? 0xF000u : 0u);
    else if constexpr (Rep == kRep1555To8888)
        return (converted & 0x00FFFFFFu) | ((source & 0x8000u) ? 0xFF000000u : 0u);
    else if constexpr (Rep == kRep4444To8888)
        return (converted & 0x00FFFFFFu) | (((source >> 12) & 0xFu) * 0x11u) << 24;
    else
        return converted;
}

enum DestKind
{
    kDestRGBA,
    kDestIntensity
};

template<int Kind>
inline uint32_t ConvertPixel(const Blitter& b, uint32_t p)
{
    if constexpr (Kind == kDestRGBA)
        return b.red.Apply(p) | b.green.Apply(p) | b.blue.Apply(p) | b.alpha.Apply(p) | b.alphafill;
    else
    {
        uint32_t l = Luminance(b.red.Apply(p), b.green.Apply(p), b.blue.Apply(p));
        return b.intensity.Apply(l) | b.alphafill | b.alpha.Apply(p);
    }
}

// Nearest-sampled copy without conversion.
template<int N>
void inner_stretch(const Blitter&, const InnerInfo& info)
{
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int k = 0; k < info.count; ++k, d += N, u += info.ustep)
        WritePixel<N>(d, ReadPixel<N>(info.source + (u >> 16) * N));
}

// Conversion, optionally nearest-sampled, by the channel records.
template<int Ns, int Nd, int Kind, int Rep, bool Scale>
void inner_remap(const Blitter& b, const InnerInfo& info)
{
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int k = 0; k < info.count; ++k, d += Nd)
    {
        const uint8_t* s;
        if constexpr (Scale)
        {
            s = info.source + (u >> 16) * Ns;
            u += info.ustep;
        }
        else
            s = info.source + k * Ns;
        uint32_t p = ReadPixel<Ns>(s);
        WritePixel<Nd>(d, ReplicateAlpha<Rep>(p, ConvertPixel<Kind>(b, p)));
    }
}

// Bilinear records: a channel read as 8 bits and written back into its own bits.
inline uint32_t ReadChannel8(const ChannelRecord& r, uint32_t p)
{
    return ((p >> r.right) << r.left) & 0xFFu;
}
inline uint32_t WriteChannel8(const ChannelRecord& r, uint32_t c)
{
    return ((c >> r.left) << r.right) & r.mask;
}

inline uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t f)
{
    return (a * (0x10000u - f) + b * f) >> 16;
}

template<int N, int Kind>
void inner_stretch_bilinear(const Blitter& b, const InnerInfo& info)
{
    constexpr int kChannels = Kind == kDestRGBA ? 4 : 2;
    ChannelRecord records[kChannels];
    if constexpr (Kind == kDestRGBA)
    {
        records[0] = b.red;
        records[1] = b.green;
        records[2] = b.blue;
        records[3] = b.alpha;
    }
    else
    {
        records[0] = b.intensity;
        records[1] = b.alpha;
    }
    const int lastColumn = info.sourceWidth - 1;
    const uint32_t fy = info.vfrac;
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int k = 0; k < info.count; ++k, d += N, u += info.ustep)
    {
        const int x = int(u >> 16);
        const int x1 = x < lastColumn ? x + 1 : x;
        const uint32_t fx = u & 0xFFFFu;
        const uint32_t a0 = ReadPixel<N>(info.source + x * N), a1 = ReadPixel<N>(info.source + x1 * N);
        const uint32_t b0 = ReadPixel<N>(info.source2 + x * N), b1 = ReadPixel<N>(info.source2 + x1 * N);
        uint32_t out = 0;
        for (int c = 0; c < kChannels; ++c)
        {
            // A channel with an empty mask writes nothing whatever it computes.
            const ChannelRecord& r = records[c];
            const uint32_t top = Lerp16(ReadChannel8(r, a0), ReadChannel8(r, a1), fx);
            const uint32_t bottom = Lerp16(ReadChannel8(r, b0), ReadChannel8(r, b1), fx);
            out |= WriteChannel8(r, Lerp16(top, bottom, fy));
        }
        WritePixel<N>(d, out);
    }
}

// Named bilinear scaling with coarser weights: W = 1 << WeightBits, channels interpolated at their own
// width. CopyAlphaBit copies bit 15 from the upper-row pixel x (argb1555).
struct ChannelShift
{
    int shift;
    int bits;
};

template<int N, int WeightBits, int ChannelCount, bool CopyAlphaBit>
void NamedBilinearRow(const ChannelShift (&channels)[ChannelCount], const InnerInfo& info)
{
    constexpr uint32_t W = 1u << WeightBits;
    const int lastColumn = info.sourceWidth - 1;
    const uint32_t fy = info.vfrac >> (16 - WeightBits);
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int k = 0; k < info.count; ++k, d += N, u += info.ustep)
    {
        int x = int(u >> 16);
        int x1 = x < lastColumn ? x + 1 : x;
        uint32_t fx = (u >> (16 - WeightBits)) & (W - 1);
        uint32_t a0 = ReadPixel<N>(info.source + x * N), a1 = ReadPixel<N>(info.source + x1 * N);
        uint32_t b0 = ReadPixel<N>(info.source2 + x * N), b1 = ReadPixel<N>(info.source2 + x1 * N);
        uint32_t out = 0;
        for (const ChannelShift& ch : channels)
        {
            uint32_t m = (1u << ch.bits) - 1u;
            uint32_t top = (((a0 >> ch.shift) & m) * (W - fx) + ((a1 >> ch.shift) & m) * fx) / W;
            uint32_t bottom = (((b0 >> ch.shift) & m) * (W - fx) + ((b1 >> ch.shift) & m) * fx) / W;
            uint32_t v = (top * (W - fy) + bottom * fy) / W;
            out |= (v & m) << ch.shift;
        }
        if constexpr (CopyAlphaBit)
            out |= a0 & 0x8000u;
        WritePixel<N>(d, out);
    }
}

void inner_stretch_argb8888_bilinear(const Blitter&, const InnerInfo& info)
{
    static const ChannelShift ch[4] = {{0, 8}, {8, 8}, {16, 8}, {24, 8}};
    NamedBilinearRow<4, 8, 4, false>(ch, info);
}
void inner_stretch_rgb888_bilinear(const Blitter&, const InnerInfo& info)
{
    static const ChannelShift ch[3] = {{0, 8}, {8, 8}, {16, 8}};
    NamedBilinearRow<3, 8, 3, false>(ch, info);
}
void inner_stretch_argb4444_bilinear(const Blitter&, const InnerInfo& info)
{
    static const ChannelShift ch[4] = {{0, 4}, {4, 4}, {8, 4}, {12, 4}};
    NamedBilinearRow<2, 4, 4, false>(ch, info);
}
void inner_stretch_rgb565_bilinear(const Blitter&, const InnerInfo& info)
{
    static const ChannelShift ch[3] = {{0, 5}, {5, 6}, {11, 5}};
    NamedBilinearRow<2, 5, 3, false>(ch, info);
}
void inner_stretch_argb1555_bilinear(const Blitter&, const InnerInfo& info)
{
    static const ChannelShift ch[3] = {{0, 5}, {5, 5}, {10, 5}};
    NamedBilinearRow<2, 5, 3, true>(ch, info);
}

template<int Kind, int Rep, bool Scale>
InnerFunc PickRemap(int ns, int nd)
{
#define NERIN_REMAP_ROW(S) \
    {&inner_remap<S, 1, Kind, Rep, Scale>, &inner_remap<S, 2, Kind, Rep, Scale>, \
     &inner_remap<S, 3, Kind, Rep, Scale>, &inner_remap<S, 4, Kind, Rep, Scale>}
    static const InnerFunc table[4][4] = {NERIN_REMAP_ROW(1), NERIN_REMAP_ROW(2), NERIN_REMAP_ROW(3), NERIN_REMAP_ROW(4)};
#undef NERIN_REMAP_ROW
    return table[ns - 1][nd - 1];
}

template<int Rep, bool Scale>
InnerFunc PickNamedRemap(int ns, int nd)
{
    return PickRemap<kDestRGBA, Rep, Scale>(ns, nd);
}

int ReplicationFor(int source, int dest)
{
    if (source == kARGB1555 && dest == kARGB4444)
        return kRep1555To4444;
    if (source == kARGB1555 && dest == kARGB8888)
        return kRep1555To8888;
    if (source == kARGB4444 && dest == kARGB8888)
        return kRep4444To8888;
    return kRepNone;
}

template<bool Scale>
InnerFunc PickNamed(int rep, int ns, int nd)
{
    switch (rep)
    {
        case kRep1555To4444: return PickNamedRemap<kRep1555To4444, Scale>(ns, nd);
        case kRep1555To8888: return PickNamedRemap<kRep1555To8888, Scale>(ns, nd);
        case kRep4444To8888: return PickNamedRemap<kRep4444To8888, Scale>(ns, nd);
        default: return PickNamedRemap<kRepNone, Scale>(ns, nd);
    }
}

ChannelRecord MakeBilinearRecord(uint32_t m)
{
    ChannelRecord r;
    if (m == 0)
        return r;
    int t = HighestBit(m);
    r.left = std::max(0, 7 - t);
    r.right = std::max(0, t - 7);
    r.mask = ((0xFFu >> r.left) << r.right) & m;
    return r;
}
} // namespace

ChannelRecord MakeConversionRecord(uint32_t s, uint32_t d)
{
    ChannelRecord r;
    if (s == 0 || d == 0)
        return r;
    int ts = HighestBit(s), td = HighestBit(d);
    r.left = std::max(0, td - ts);
    r.right = std::max(0, ts - td);
    r.mask = ((s >> r.right) << r.left) & d;
    return r;
}

ChannelRecord MakeIntensityRecord(uint32_t i)
{
    ChannelRecord r;
    if (i == 0)
        return r;
    int ti = HighestBit(i);
    r.left = std::max(0, ti - 7);
    r.right = std::max(0, 7 - ti);
    r.mask = ((0xFFu >> r.right) << r.left) & i;
    return r;
}

Blitter::Blitter(const PixelFormat& dest, const PixelFormat& source, int blitFlags)
    : destFormat(dest), sourceFormat(source), flags(blitFlags)
{
    const int ns = source.GetBytes(), nd = dest.GetBytes();
    if (source.GetBits() > 32 || dest.GetBits() > 32 || ns < 1 || nd < 1)
        return;

    if (flags == kBlitScale)
    {
        static const InnerFunc stretch[4] = {&inner_stretch<1>, &inner_stretch<2>, &inner_stretch<3>, &inner_stretch<4>};
        inner = stretch[ns - 1];
        return;
    }

    if (flags == kBlitConvert || flags == (kBlitConvert | kBlitScale))
    {
        const bool scale = (flags & kBlitScale) != 0;
        const uint32_t sr = source.IsIntensity() ? source.bmask : source.rmask;
        const uint32_t sg = source.IsIntensity() ? source.bmask : source.gmask;
        const uint32_t sb = source.bmask;
        alphafill = source.amask == 0 ? dest.amask : 0;

        const int namedSource = FindNamed(source), namedDest = FindNamed(dest);
        if (namedSource != kNotNamed && namedDest != kNotNamed)
        {
            red = MakeConversionRecord(sr, dest.rmask);
            green = MakeConversionRecord(sg, dest.gmask);
            blue = MakeConversionRecord(sb, dest.bmask);
            alpha = MakeConversionRecord(source.amask, dest.amask);
            int rep = ReplicationFor(namedSource, namedDest);
            inner = scale ? PickNamed<true>(rep, ns, nd) : PickNamed<false>(rep, ns, nd);
            return;
        }
        if (dest.IsRGBA())
        {
            red = MakeConversionRecord(sr, dest.rmask);
            green = MakeConversionRecord(sg, dest.gmask);
            blue = MakeConversionRecord(sb, dest.bmask);
            alpha = MakeConversionRecord(source.amask, dest.amask);
            inner = scale ? PickRemap<kDestRGBA, kRepNone, true>(ns, nd) : PickRemap<kDestRGBA, kRepNone, false>(ns, nd);
        }
        else if (dest.IsIntensity())
        {
            red = MakeConversionRecord(sr, 0xFF);
            green = MakeConversionRecord(sg, 0xFF);
            blue = MakeConversionRecord(sb, 0xFF);
            alpha = MakeConversionRecord(source.amask, dest.amask);
            intensity = MakeIntensityRecord(dest.bmask);
            inner = scale ? PickRemap<kDestIntensity, kRepNone, true>(ns, nd) : PickRemap<kDestIntensity, kRepNone, false>(ns, nd);
        }
        return;
    }

    if (flags == (kBlitScale | kBlitBilinear))
    {
        switch (FindNamed(source))
        {
            case kRGB565: inner = &inner_stretch_rgb565_bilinear; return;
            case kRGB888: inner = &inner_stretch_rgb888_bilinear; return;
            case kARGB1555: inner = &inner_stretch_argb1555_bilinear; return;
            case kARGB4444: inner = &inner_stretch_argb4444_bilinear; return;
            case kARGB8888: inner = &inner_stretch_argb8888_bilinear; return;
            default: break;
        }
        if (source.IsRGBA())
        {
            red = MakeBilinearRecord(source.rmask);
            green = MakeBilinearRecord(source.gmask);
            blue = MakeBilinearRecord(source.bmask);
            alpha = MakeBilinearRecord(source.amask);
            static const InnerFunc table[4] = {&inner_stretch_bilinear<1, kDestRGBA>, &inner_stretch_bilinear<2, kDestRGBA>,
                                               &inner_stretch_bilinear<3, kDestRGBA>, &inner_stretch_bilinear<4, kDestRGBA>};
            inner = table[ns - 1];
        }
        else if (source.IsIntensity())
        {
            intensity = MakeBilinearRecord(source.bmask);
            alpha = MakeBilinearRecord(source.amask);
            static const InnerFunc table[4] = {&inner_stretch_bilinear<1, kDestIntensity>, &inner_stretch_bilinear<2, kDestIntensity>,
                                               &inner_stretch_bilinear<3, kDestIntensity>, &inner_stretch_bilinear<4, kDestIntensity>};
            inner = table[ns - 1];
        }
    }
}

void ComputeScaleStep(int sourceSize, int destSize, bool bilinear, int32_t& start, int32_t& step)
{
    if (bilinear)
    {
        if (destSize < sourceSize)
        {
            step = (sourceSize << 16) / destSize;
            start = step / 2 - 0x8000;
        }
        else
        {
            step = ((sourceSize << 16) - 0x10000) / std::max(destSize - 1, 1);
            start = 0;
        }
    }
    else
    {
        step = (sourceSize << 16) / destSize;
        start = step / 2;
    }
}

void BlitIntegerSurface(Surface& dest, const Surface& source, int flags)
{
    Blitter blitter(dest.format, source.format, flags);
    if (!blitter.HasRoutine())
        return;

    InnerInfo info;
    info.sourceWidth = source.width;
    if (!(flags & kBlitScale))
    {
        info.count = std::min(dest.width, source.width);
        info.ustart = 0;
        info.ustep = 0x10000;
        const int rows = std::min(dest.height, source.height);
        uint8_t* d = dest.image;
        const uint8_t* s = source.image;
        for (int y = 0; y < rows; ++y, d += dest.pitch, s += source.pitch)
        {
            info.dest = d;
            info.source = s;
            info.source2 = s;
            blitter.Run(info);
        }
        return;
    }

    // Scaled sizes must keep size << 16 inside a signed 32-bit number.
    if (source.width >= 32768 || source.height >= 32768)
        return;
    const bool bilinear = (flags & kBlitBilinear) != 0;
    int32_t ustart, ustep, vstart, vstep;
    ComputeScaleStep(source.width, dest.width, bilinear, ustart, ustep);
    ComputeScaleStep(source.height, dest.height, bilinear, vstart, vstep);
    info.count = dest.width;
    info.ustart = uint32_t(ustart);
    info.ustep = uint32_t(ustep);
    const uint8_t* lastRow = source.image + (source.height - 1) * source.pitch;
    uint8_t* d = dest.image;
    int32_t v = vstart;
    for (int y = 0; y < dest.height; ++y, d += dest.pitch, v += vstep)
    {
        const uint8_t* s = source.image + (v >> 16) * source.pitch;
        info.dest = d;
        info.source = s;
        info.source2 = s + source.pitch > lastRow ? s : s + source.pitch;
        info.vfrac = uint32_t(v) & 0xFFFFu;
        blitter.Run(info);
    }
}

namespace
{
template<int N>
void inner_clear(uint8_t* row, int count, uint32_t value, uint32_t keep)
{
    for (int k = 0; k < count; ++k, row += N)
        WritePixel<N>(row, value | (ReadPixel<N>(row) & keep));
}
} // namespace

void ClearIntegerSurface(Surface& dest, const color32& color, int mode)
{
    const PixelFormat& f = dest.format;
    const int n = f.GetBytes();
    if (n < 1 || n > 4 || !dest.image)
        return;
    BuildPalMono();
    const uint32_t c = color.ToWord();
    uint32_t writeMask = 0, value = 0;
    if (f.IsIntensity())
    {
        writeMask = ((mode & Surface::CLEAR_COLOR) ? f.bmask : 0) | ((mode & Surface::CLEAR_ALPHA) ? f.amask : 0);
        value = MakeIntensityRecord(f.bmask).Apply(Luminance(color.r, color.g, color.b)) |
                MakeConversionRecord(0xFF000000u, f.amask).Apply(c);
    }
    else
    {
        writeMask = ((mode & Surface::CLEAR_COLOR) ? (f.rmask | f.gmask | f.bmask) : 0) |
                    ((mode & Surface::CLEAR_ALPHA) ? f.amask : 0);
        value = MakeConversionRecord(palformat.rmask, f.rmask).Apply(c) |
                MakeConversionRecord(palformat.gmask, f.gmask).Apply(c) |
                MakeConversionRecord(palformat.bmask, f.bmask).Apply(c) |
                MakeConversionRecord(palformat.amask, f.amask).Apply(c);
    }
    static void (*const clears[4])(uint8_t*, int, uint32_t, uint32_t) = {&inner_clear<1>, &inner_clear<2>, &inner_clear<3>, &inner_clear<4>};
    uint8_t* row = dest.image;
    for (int y = 0; y < dest.height; ++y, row += dest.pitch)
        clears[n - 1](row, dest.width, value & writeMask, ~writeMask);
}
} // namespace prcore

#include <algorithm>
#include <cstring>

#include <Imath/half.h>

#include "External/prcore/Blitter.h"
#include "External/prcore/Surface.h"
#include "Runtime/Utilities/LogAssert.h"

namespace prcore
{
namespace
{
using Imath::half;

const char* const kOnlyRGBAFloatMessage = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormatsMessage = "Bilinear floating-point blitter is not supported for different pixel formats";

const float kByteToFloat = 0.003921569f;

const PixelFormat& StagingFormat()
{
    static const PixelFormat s_Format(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PIXELFORMAT_INTEGER);
    return s_Format;
}

// Integer layouts the converters read and write byte by byte.
bool IsDirectFormat(const PixelFormat& f)
{
    static const PixelFormat s_Direct[] = {
        PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, PIXELFORMAT_INTEGER),
        PixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, PIXELFORMAT_INTEGER),
        PixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, PIXELFORMAT_INTEGER),
        PixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, PIXELFORMAT_INTEGER),
        PixelFormat(8, 0xFF, 0, PIXELFORMAT_INTEGER),
    };
    for (const PixelFormat& d : s_Direct)
        if (!(d != f))
            return true;
    return false;
}

// Element index (float formats) or byte offset (direct integer formats) of a channel; -1 when absent.
inline int FloatElement(uint32_t mask)
{
    return mask ? HighestBit(mask) : -1;
}
inline int ByteOffset(uint32_t mask)
{
    return mask ? HighestBit(mask) / 8 : -1;
}

struct ChannelIndices
{
    int r, g, b, a; // for intensity layouts b is the intensity
};

ChannelIndices FloatChannels(const PixelFormat& f)
{
    return {FloatElement(f.rmask), FloatElement(f.gmask), FloatElement(f.bmask), FloatElement(f.amask)};
}

ChannelIndices ByteChannels(const PixelFormat& f)
{
    return {ByteOffset(f.rmask), ByteOffset(f.gmask), ByteOffset(f.bmask), ByteOffset(f.amask)};
}

inline uint8_t FloatToByte(float x)
{
    if (x < 0.0f)
        return 0;
    if (x > 1.0f)
        return 255;
    return uint8_t(x * 255.0f + 0.5f);
}

template<class T>
void BlitIntegerToFloat(Surface& dest, const Surface& source)
{
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    const int ds = dest.format.GetBytes(), ss = source.format.GetBytes();
    const ChannelIndices sc = ByteChannels(source.format);
    const ChannelIndices dc = FloatChannels(dest.format);
    // An intensity source carries its value in the blue slot; it feeds red, green and blue alike, as
    // the integer blitter does.
    const bool intensitySource = source.format.IsIntensity();
    const int sr = intensitySource ? sc.b : sc.r, sg = intensitySource ? sc.b : sc.g;
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = source.image + y * source.pitch;
        uint8_t* d = dest.image + y * dest.pitch;
        for (int x = 0; x < w; ++x, s += ss, d += ds)
        {
            T* e = reinterpret_cast<T*>(d);
            const float r = sr >= 0 ? float(s[sr]) * kByteToFloat : 1.0f;
            const float g = sg >= 0 ? float(s[sg]) * kByteToFloat : 1.0f;
            const float b = sc.b >= 0 ? float(s[sc.b]) * kByteToFloat : 1.0f;
            const float a = sc.a >= 0 ? float(s[sc.a]) * kByteToFloat : 1.0f;
            if (dest.format.IsRGBA())
            {
                if (dc.r >= 0) e[dc.r] = T(r);
                if (dc.g >= 0) e[dc.g] = T(g);
                if (dc.b >= 0) e[dc.b] = T(b);
                if (dc.a >= 0) e[dc.a] = T(a);
            }
            else
            {
                const float rv = sr >= 0 ? float(s[sr]) / 255.0f : 1.0f;
                const float gv = sg >= 0 ? float(s[sg]) / 255.0f : 1.0f;
                const float bv = sc.b >= 0 ? float(s[sc.b]) / 255.0f : 1.0f;
                const float i = rv * 0.299f + (bv * 0.114f + gv * 0.587f);
                if (dc.b >= 0) e[dc.b] = T(i);
                if (dc.a >= 0) e[dc.a] = T(sc.a >= 0 ? float(s[sc.a]) / 255.0f : 1.0f);
            }
        }
    }
}

template<class T>
void BlitFloatToInteger(Surface& dest, const Surface& source)
{
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    const int ds = dest.format.GetBytes(), ss = source.format.GetBytes();
    const ChannelIndices sc = FloatChannels(source.format);
    const ChannelIndices dc = ByteChannels(dest.format);
    const bool intensitySource = source.format.IsIntensity();
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = source.image + y * source.pitch;
        uint8_t* d = dest.image + y * dest.pitch;
        for (int x = 0; x < w; ++x, s += ss, d += ds)
        {
            const T* e = reinterpret_cast<const T*>(s);
            uint8_t r, g, b;
            const uint8_t a = sc.a >= 0 ? FloatToByte(float(e[sc.a])) : 255;
            if (intensitySource)
                r = g = b = sc.b >= 0 ? FloatToByte(float(e[sc.b])) : 255;
            else
            {
                r = sc.r >= 0 ? FloatToByte(float(e[sc.r])) : 255;
                g = sc.g >= 0 ? FloatToByte(float(e[sc.g])) : 255;
                b = sc.b >= 0 ? FloatToByte(float(e[sc.b])) : 255;
            }
            if (dc.r >= 0) d[dc.r] = r;
            if (dc.g >= 0) d[dc.g] = g;
            if (dc.b >= 0) d[dc.b] = b;
            if (dc.a >= 0) d[dc.a] = a;
        }
    }
}

void BlitIntegerToFloatInternal(Surface& dest, const Surface& source)
{
    const bool toHalf = dest.format.IsFloat16();
    if (IsDirectFormat(source.format))
    {
        toHalf ? BlitIntegerToFloat<half>(dest, source) : BlitIntegerToFloat<float>(dest, source);
        return;
    }
    Bitmap staging(source.width, source.height, StagingFormat());
    staging.BlitImage(source, Surface::BLIT_COPY);
    toHalf ? BlitIntegerToFloat<half>(dest, staging) : BlitIntegerToFloat<float>(dest, staging);
}

void BlitFloatToIntegerInternal(Surface& dest, const Surface& source)
{
    const bool fromHalf = source.format.IsFloat16();
    if (IsDirectFormat(dest.format))
    {
        fromHalf ? BlitFloatToInteger<half>(dest, source) : BlitFloatToInteger<float>(dest, source);
        return;
    }
    Bitmap staging(dest.width, dest.height, StagingFormat());
    fromHalf ? BlitFloatToInteger<half>(staging, source) : BlitFloatToInteger<float>(staging, source);
    dest.BlitImage(staging, Surface::BLIT_COPY);
}

template<class D, class S>
void BlitCopyFloat(Surface& dest, const Surface& source)
{
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    const int ds = dest.format.GetBytes(), ss = source.format.GetBytes();
    const ChannelIndices sc = FloatChannels(source.format);
    const ChannelIndices dc = FloatChannels(dest.format);
    const bool srcIntensity = source.format.IsIntensity(), dstIntensity = dest.format.IsIntensity();
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = source.image + y * source.pitch;
        uint8_t* d = dest.image + y * dest.pitch;
        for (int x = 0; x < w; ++x, s += ss, d += ds)
        {
            const S* se = reinterpret_cast<const S*>(s);
            D* de = reinterpret_cast<D*>(d);
            auto read = [se](int index) { return index >= 0 ? float(se[index]) : 1.0f; };
            const float a = read(sc.a);
            if (dstIntensity)
            {
                const float i = srcIntensity ? read(sc.b) : (read(sc.b) * 0.114f + read(sc.g) * 0.587f) + read(sc.r) * 0.299f;
                if (dc.b >= 0) de[dc.b] = D(i);
            }
            else
            {
                const float r = srcIntensity ? read(sc.b) : read(sc.r);
                const float g = srcIntensity ? read(sc.b) : read(sc.g);
                const float b = read(sc.b);
                if (dc.r >= 0) de[dc.r] = D(r);
                if (dc.g >= 0) de[dc.g] = D(g);
                if (dc.b >= 0) de[dc.b] = D(b);
            }
            if (dc.a >= 0) de[dc.a] = D(a);
        }
    }
}

void BlitBilinearFloat(Surface& dest, const Surface& source)
{
    if (dest.format != source.format)
    {
        ErrorString(kDifferentFormatsMessage);
        return;
    }
    if (source.format.GetBits() != 128)
    {
        ErrorString(kOnlyRGBAFloatMessage);
        return;
    }
    if (source.width >= 32768 || source.height >= 32768)
        return;
    int32_t ustart, ustep, vstart, vstep;
    ComputeScaleStep(source.width, dest.width, true, ustart, ustep);
    ComputeScaleStep(source.height, dest.height, true, vstart, vstep);
    int32_t v = vstart;
    for (int y = 0; y < dest.height; ++y, v += vstep)
    {
        const int row = v >> 16;
        const float* a = reinterpret_cast<const float*>(source.image + row * source.pitch);
        const float* b = row + 1 < source.height ? reinterpret_cast<const float*>(source.image + (row + 1) * source.pitch) : a;
        const float fy = float(v & 0xFFFF) * (1.0f / 65536.0f);
        float* d = reinterpret_cast<float*>(dest.image + y * dest.pitch);
        uint32_t u = uint32_t(ustart);
        for (int k = 0; k < dest.width; ++k, u += uint32_t(ustep), d += 4)
        {
            const int x = int(u >> 16);
            const int x1 = x + 1 < source.width ? x + 1 : x;
            const float fx = float(u & 0xFFFF) * (1.0f / 65536.0f);
            for (int e = 0; e < 4; ++e)
                d[e] = (a[x * 4 + e] * (1.0f - fx) + a[x1 * 4 + e] * fx) * (1.0f - fy) +
                       (b[x * 4 + e] * (1.0f - fx) + b[x1 * 4 + e] * fx) * fy;
        }
    }
}

bool IsFloatKind(const PixelFormat& f)
{
    return f.IsFloat16() || f.IsFloat32();
}
} // namespace

void Surface::BlitImageFloat(const Surface& source, BlitMode mode)
{
    const bool scale = (width != source.width || height != source.height) && (mode == BLIT_SCALE || mode == BLIT_BILINEAR_SCALE);
    if (source.format.IsInteger())
    {
        if (!IsFloatKind(format))
            return;
        if (!scale)
        {
            BlitIntegerToFloatInternal(*this, source);
            return;
        }
        if (!format.IsFloat32())
        {
            ErrorString(kOnlyRGBAFloatMessage);
            return;
        }
        Bitmap converted(source.width, source.height, format);
        BlitIntegerToFloatInternal(converted, source);
        BlitBilinearFloat(*this, converted);
        return;
    }
    if (!IsFloatKind(source.format))
        return;
    if (format.IsInteger())
    {
        if (!scale)
        {
            BlitFloatToIntegerInternal(*this, source);
            return;
        }
        if (!source.format.IsFloat32())
        {
            ErrorString(kOnlyRGBAFloatMessage);
            return;
        }
        Bitmap scaled(width, height, source.format);
        BlitBilinearFloat(scaled, source);
        BlitFloatToIntegerInternal(*this, scaled);
        return;
    }
    if (!IsFloatKind(format))
        return;
    const bool destHalf = format.IsFloat16(), sourceHalf = source.format.IsFloat16();
    if (scale)
    {
        if (!destHalf && !sourceHalf)
            BlitBilinearFloat(*this, source);
        else if (destHalf && sourceHalf)
            ErrorString(format != source.format ? kDifferentFormatsMessage : kOnlyRGBAFloatMessage);
        else
            ErrorString(kDifferentFormatsMessage);
        return;
    }
    if (destHalf && sourceHalf)
        BlitCopyFloat<half, half>(*this, source);
    else if (destHalf)
        BlitCopyFloat<half, float>(*this, source);
    else if (sourceHalf)
        BlitCopyFloat<float, half>(*this, source);
    else
        BlitCopyFloat<float, float>(*this, source);
}

void Surface::ClearImageFloat(const color32& color, ClearMode mode)
{
    if (!image || width <= 0 || height <= 0 || !IsFloatKind(format))
        return;
    const bool isHalf = format.IsFloat16();
    float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f, a = color.a / 255.0f;
    float i;
    if (isHalf)
    {
        r = float(half(r));
        g = float(half(g));
        b = float(half(b));
        a = float(half(a));
        i = float(half(r * 0.299f + (b * 0.114f + g * 0.587f)));
    }
    else
        i = (b * 0.114f + g * 0.587f) + r * 0.299f;

    struct Element
    {
        int index;
        float value;
    } elements[4];
    int count = 0;
    auto add = [&](uint32_t mask, float value) {
        int index = FloatElement(mask);
        if (index >= 0 && index <= 3)
            elements[count++] = {index, value};
    };
    const bool colour = mode == CLEAR_COLOR || mode == CLEAR_ALL;
    const bool alphaToo = mode == CLEAR_ALPHA || mode == CLEAR_ALL;
    if (format.IsIntensity())
    {
        if (colour) add(format.bmask, i);
    }
    else if (colour)
    {
        add(format.rmask, r);
        add(format.gmask, g);
        add(format.bmask, b);
    }
    if (alphaToo)
        add(format.amask, a);

    const int bytes = format.GetBytes();
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image + y * pitch;
        for (int x = 0; x < width; ++x, p += bytes)
            for (int k = 0; k < count; ++k)
            {
                if (isHalf)
                    reinterpret_cast<half*>(p)[elements[k].index] = half(elements[k].value);
                else
                    reinterpret_cast<float*>(p)[elements[k].index] = elements[k].value;
            }
    }
}
} // namespace prcore

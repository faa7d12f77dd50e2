#include "External/prcore/Surface.h"

#include <algorithm>
#include <cstring>

#include "External/prcore/Blitter.h"
#include "Runtime/Utilities/LogAssert.h"

namespace prcore
{
bool Rect::Intersect(const Rect& a, const Rect& b)
{
    const int aRight = a.x + a.width - 1, aBottom = a.y + a.height - 1;
    const int bRight = b.x + b.width - 1, bBottom = b.y + b.height - 1;
    if (a.x > bRight || b.x > aRight || a.y > bBottom || b.y > aBottom)
        return false;
    x = std::max(a.x, b.x);
    y = std::max(a.y, b.y);
    const int w = std::min(aRight, bRight) - x + 1;
    const int h = std::min(aBottom, bBottom) - y + 1;
    if (w < 1 || h < 1)
        return false;
    width = w;
    height = h;
    return true;
}

Surface::Surface(int w, int h, int p, const PixelFormat& f, void* i)
    : width(w), height(h), pitch(p), format(f), image(static_cast<uint8_t*>(i))
{
    if (width <= 0 || height <= 0)
        AssertString("width <= 0 || height <= 0");
}

void Surface::BlitImage(const Surface& source, BlitMode mode)
{
    BuildPalMono();
    if (width == 0 || height == 0 || !image || source.width == 0 || source.height == 0 || !source.image)
        return;
    // Negative sizes come only from a failed construction check; such a surface is unusable.
    if (width < 0 || height < 0 || source.width < 0 || source.height < 0)
        return;

    const bool formatsDiffer = format != source.format;
    const bool sizesDiffer = width != source.width || height != source.height;
    int flags = 0;
    if (sizesDiffer && (mode == BLIT_SCALE || mode == BLIT_BILINEAR_SCALE))
        flags |= kBlitScale;
    if (formatsDiffer)
        flags |= kBlitConvert;
    if (sizesDiffer && mode == BLIT_BILINEAR_SCALE)
        flags |= kBlitBilinear;

    if (flags == 0)
    {
        const int rows = std::min(height, source.height);
        const size_t bytes = size_t(std::min(width, source.width)) * size_t(format.GetBytes());
        uint8_t* d = image;
        const uint8_t* s = source.image;
        for (int y = 0; y < rows; ++y, d += pitch, s += source.pitch)
            std::memmove(d, s, bytes);
        return;
    }

    if (format.IsInteger() && source.format.IsInteger())
    {
        // Converting while scaling samples the nearest pixel.
        if (flags & kBlitConvert)
            flags &= ~kBlitBilinear;
        BlitIntegerSurface(*this, source, flags);
        return;
    }
    BlitImageFloat(source, mode);
}

void Surface::BlitImage(int x, int y, const Surface& source)
{
    if (!image || !source.image)
    {
        AssertString("!image || !source.image");
        return;
    }
    Rect rect;
    if (!rect.Intersect(Rect(x, y, source.width, source.height), Rect(0, 0, width, height)))
        return;
    Surface destPart;
    destPart.width = rect.width;
    destPart.height = rect.height;
    destPart.pitch = pitch;
    destPart.format = format;
    destPart.image = image + pitch * rect.y + rect.x * format.GetBytes();
    Surface sourcePart;
    sourcePart.width = rect.width;
    sourcePart.height = rect.height;
    sourcePart.pitch = source.pitch;
    sourcePart.format = source.format;
    sourcePart.image = source.image + (rect.x - x) * source.format.GetBytes() + (rect.y - y) * source.pitch;
    destPart.BlitImage(sourcePart, BLIT_COPY);
}

void Surface::ClearImage(const color32& color, ClearMode mode)
{
    if (!format.IsInteger())
    {
        ClearImageFloat(color, mode);
        return;
    }
    ClearIntegerSurface(*this, color, mode);
}

namespace
{
template<class T>
void SwapRows(uint8_t* upper, uint8_t* lower, int count)
{
    T* a = reinterpret_cast<T*>(upper);
    T* b = reinterpret_cast<T*>(lower);
    for (int i = 0; i < count; ++i)
        std::swap(a[i], b[i]);
}

struct Pixel3
{
    uint8_t v[3];
};
} // namespace

void Surface::FlipImageY()
{
    if (width <= 0 || height <= 0 || !image)
        return;
    const int bytes = format.GetBytes();
    void (*swapRows)(uint8_t*, uint8_t*, int) = nullptr;
    int count = 0;
    if (format.IsFloat16())
    {
        swapRows = &SwapRows<uint16_t>;
        count = width * bytes / 2;
    }
    else if (format.IsFloat32())
    {
        swapRows = &SwapRows<uint32_t>;
        count = width * bytes / 4;
    }
    else if (format.IsInteger() && bytes >= 1 && bytes <= 4)
    {
        static void (*const bySize[4])(uint8_t*, uint8_t*, int) = {&SwapRows<uint8_t>, &SwapRows<uint16_t>, &SwapRows<Pixel3>, &SwapRows<uint32_t>};
        swapRows = bySize[bytes - 1];
        count = width;
    }
    if (!swapRows)
        return;
    uint8_t* upper = image;
    uint8_t* lower = image + (height - 1) * pitch;
    for (; upper < lower; upper += pitch, lower -= pitch)
        swapRows(upper, lower, count);
}

Bitmap::Bitmap(int w, int h, const PixelFormat& f)
{
    if (w <= 0 || h <= 0)
    {
        AssertString("w <= 0 || h <= 0");
        return;
    }
    width = w;
    height = h;
    format = f;
    pitch = w * f.GetBytes();
    image = new uint8_t[size_t(f.GetBytes()) * (size_t(w) * size_t(h) + 1)];
}

Bitmap::Bitmap(const Surface& surface)
{
    if (surface.width <= 0 || surface.height <= 0)
    {
        AssertString("w <= 0 || h <= 0");
        return;
    }
    width = surface.width;
    height = surface.height;
    format = surface.format;
    const int bytes = format.GetBytes();
    pitch = width * bytes;
    image = new uint8_t[size_t(bytes) * (size_t(width) * size_t(height) + 1)];
    if (!surface.image)
        return;
    for (int y = 0; y < height; ++y)
        std::memcpy(image + y * pitch, surface.image + y * surface.pitch, size_t(pitch));
}

Bitmap::Bitmap(const Bitmap& other) : Surface()
{
    *this = other;
}

Bitmap& Bitmap::operator=(const Bitmap& source)
{
    if (this == &source)
        return *this;
    if (source.width <= 0 || source.height <= 0)
        AssertString("src.width <= 0 || src.height <= 0");
    if (source.image)
    {
        if (!image || pitch != source.pitch || height != source.height)
        {
            delete[] image;
            image = new uint8_t[size_t(source.pitch) * size_t(source.height)];
        }
        std::memcpy(image, source.image, size_t(source.pitch) * size_t(source.height));
    }
    else
    {
        delete[] image;
        image = nullptr;
    }
    width = source.width;
    height = source.height;
    pitch = source.pitch;
    format = source.format;
    return *this;
}

Bitmap::~Bitmap()
{
    delete[] image;
}
} // namespace prcore

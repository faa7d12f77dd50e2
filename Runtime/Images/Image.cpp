#include "Runtime/Images/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "External/prcore/Surface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kUnsupportedGetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedSetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

bool IsUncompressedImageFormat(TextureFormat format)
{
    return (format >= 1 && format <= 8) || format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
}

bool IsAnyCompressedTextureFormat(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 47);
}

prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format)
{
    using prcore::PixelFormat;
    const uint32_t kInt = prcore::PIXELFORMAT_INTEGER;
    switch (format)
    {
        case kTexFormatAlpha8: return PixelFormat(8, 0, 0xFF, kInt);
        case kTexFormatARGB4444: return PixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kInt);
        case kTexFormatRGB24:
        case kTexFormatBGR24: return PixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kInt);
        case kTexFormatRGBA32: return PixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kInt);
        case kTexFormatARGB32: return PixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kInt);
        case kTexFormatARGBFloat: return PixelFormat(128, 2, 4, 8, 1, prcore::PIXELFORMAT_FLOAT32);
        case kTexFormatRGB565: return PixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, kInt);
        case kTexFormatRGBA4444: return PixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kInt);
        case kTexFormatBGRA32: return PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kInt);
        default: return PixelFormat();
    }
}

namespace
{
prcore::Surface MakeSurface(const ImageReference& image)
{
    prcore::Surface s;
    s.width = image.GetWidth();
    s.height = image.GetHeight();
    s.pitch = image.GetRowBytes();
    s.format = GetProphecyPixelFormat(image.GetFormat());
    s.image = image.GetImageData();
    return s;
}
} // namespace

bool CheckImageFormatValid(int width, int height, TextureFormat format)
{
    return width > 0 && height > 0 && IsUncompressedImageFormat(format);
}

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (image && CheckImageFormatValid(width, height, format))
        m_Pixels = static_cast<uint8_t*>(image);
}

ImageReference::ImageReference(int width, int height, TextureFormat format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(GetRowBytesFromWidthAndFormat(width, format))
{
}

bool ImageReference::IsValidImage() const
{
    return m_Pixels != nullptr && CheckImageFormatValid(m_Width, m_Height, m_Format);
}

bool ImageReference::NeedsReformat(int width, int height, TextureFormat format) const
{
    return width != m_Width || height != m_Height || format != m_Format;
}

bool ImageReference::operator==(const ImageReference& o) const
{
    if (m_Width != o.m_Width || m_Height != o.m_Height || m_RowBytes != o.m_RowBytes || m_Format != o.m_Format)
        return false;
    if (!m_Pixels || !o.m_Pixels)
        return !m_Pixels && !o.m_Pixels;
    return std::memcmp(m_Pixels, o.m_Pixels, size_t(m_RowBytes) * size_t(m_Height)) == 0;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (!m_Pixels)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    const int cx = x < 0 ? 0 : std::min(x, m_Width);
    const int cy = std::clamp(y, 0, m_Height);
    const int w = std::max(0, int(std::min<int64_t>(int64_t(width) + cx, m_Width) - cx));
    const int h = std::max(0, int(std::min<int64_t>(int64_t(height) + cy, m_Height) - cy));
    uint8_t* p = m_Pixels + cx * GetBytesFromTextureFormat(m_Format) + cy * m_RowBytes;
    return ImageReference(w, h, m_RowBytes, m_Format, p);
}

void ImageReference::FlipImageY()
{
    if (!m_Pixels)
        return;
    prcore::Surface s = MakeSurface(*this);
    s.FlipImageY();
}

void ImageReference::ClearImage(const ColorRGBA32& color, ClearMode mode)
{
    if (!m_Pixels)
        return;
    prcore::Surface s = MakeSurface(*this);
    s.ClearImage(prcore::color32(color.r, color.g, color.b, color.a), prcore::Surface::ClearMode(mode));
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (!m_Pixels || !source.m_Pixels)
        return;
    prcore::Surface d = MakeSurface(*this);
    d.BlitImage(MakeSurface(source), prcore::Surface::BlitMode(mode));
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (!m_Pixels || !source.m_Pixels)
        return;
    prcore::Surface d = MakeSurface(*this);
    d.BlitImage(x, y, MakeSurface(source));
}

Image::Image(int width, int height, TextureFormat format) : ImageReference(width, height, format)
{
    Allocate();
}

Image::Image(int width, int height, int rowBytes, TextureFormat format, const void* source)
    : ImageReference(width, height, format)
{
    Allocate();
    if (source && m_Pixels)
        BlitImage(ImageReference(width, height, rowBytes, format, const_cast<void*>(source)), BLIT_COPY);
}

Image::~Image()
{
    Free();
}

void Image::Allocate()
{
    m_Pixels = nullptr;
    if (!CheckImageFormatValid(m_Width, m_Height, m_Format))
        return;
    const size_t bytes = size_t(m_RowBytes) * size_t(m_Height) + size_t(GetMaxBytesPerPixel(m_Format));
    m_Pixels = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemNewDelete, bytes, 16));
}

void Image::Free()
{
    if (m_Pixels)
        NERIN_FREE(kMemNewDelete, m_Pixels);
    m_Pixels = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool exact)
{
    const int64_t oldCapacity = int64_t(m_RowBytes) * m_Height + GetBytesFromTextureFormat(m_Format);
    const int newRowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t newNeed = int64_t(newRowBytes) * height + GetBytesFromTextureFormat(format);
    const bool reallocate = exact ? oldCapacity != newNeed : oldCapacity < newNeed;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = newRowBytes;
    if (reallocate || !m_Pixels)
    {
        Free();
        Allocate();
    }
    else if (!CheckImageFormatValid(width, height, format))
    {
        // The buffer stays allocated but the view must not expose it for an invalid format.
        Free();
    }
}

void Image::SetImage(const ImageReference& source, bool exact)
{
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(source, BLIT_COPY);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    Image target(width, height, format);
    target.BlitImage(source, mode);
    Free();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = target.m_RowBytes;
    m_Pixels = target.m_Pixels;
    target.m_Pixels = nullptr;
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (NeedsReformat(width, height, format))
        ReformatImage(*this, width, height, format, mode);
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    const int blocks = ((height + 3) / 4) * ((width + 3) / 4);
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatATC_RGB4: return blocks * 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATC_RGBA8: return blocks * 16;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return (std::max(height, 8) * std::max(width, 8) * 4 + 7) / 8;
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2: return (std::max(height, 8) * std::max(width, 16) * 2 + 7) / 8;
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return (std::max(height, 4) * std::max(width, 4) * 4 + 7) / 8;
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8: return std::max(height, 4) * std::max(width, 4);
        case kTexFormatFlashATF_RGB_DXT1:
        case kTexFormatFlashATF_RGBA_JPG:
        case kTexFormatFlashATF_RGB_JPG: return 0;
        default: return height * width * GetBytesFromTextureFormat(format);
    }
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int mipLevel)
{
    if (width == 0 || height == 0 || mipLevel <= 0)
        return 0;
    int offset = 0;
    for (int i = 0; i < mipLevel; ++i)
        offset += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return offset;
}

namespace
{
// ⌊log2(value)⌋ by a 16-entry table over successive halves; -1 for 0.
int HighestBit(int value)
{
    static const int gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    unsigned v = unsigned(value);
    int base = 0;
    if (v & 0xFFFF0000u) { base += 16; v >>= 16; }
    if (v & 0x0000FF00u) { base += 8; v >>= 8; }
    if (v & 0x000000F0u) { base += 4; v >>= 4; }
    const int low = gHighestBitLut[v & 0xF];
    return low < 0 ? (base == 0 ? -1 : base) : base + low;
}
} // namespace

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    if (width == 0 || height == 0)
        return 0;
    const int levels = HighestBit(std::max(width, height)) + 1;
    int size = 0;
    for (int i = 0; i < levels; ++i)
        size += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return size;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    return 1 + HighestBit(std::max(std::max(width, height), depth));
}

namespace
{
int WrapCoordinate(int c, int n, int wrap)
{
    if (wrap != 0)
        return (n < 1 || c < 0) ? 0 : std::min(c, n - 1);
    if (n <= 0)
        return 0;
    int64_t v = c;
    if (v < 0)
        v += (1 - v / n) * int64_t(n);
    return int(v % n);
}

inline void WrapIfOutside(int& x, int& y, int width, int height, int wrap)
{
    if (x < 0 || x >= width || y < 0 || y >= height)
    {
        x = WrapCoordinate(x, width, wrap);
        y = WrapCoordinate(y, height, wrap);
    }
}

inline int DXTBlockBytes(TextureFormat format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

void DecompressDXTBlockRun(TextureFormat format, const uint8_t* blocks, int blockCount, int destPitch, uint32_t* dest)
{
    const uint32_t* src = reinterpret_cast<const uint32_t*>(blocks);
    if (format == kTexFormatDXT1)
        DecompressDXT1(blockCount, 1, destPitch, src, dest);
    else if (format == kTexFormatDXT3)
        DecompressDXT3(blockCount, 1, destPitch, src, dest);
    else
        DecompressDXT5(blockCount, 1, destPitch, src, dest);
}

// Uncompressed pixels as bytes (R, G, B, A) for the readable formats; false for the others.
inline bool ReadUncompressed(const uint8_t* p, TextureFormat format, ColorRGBA32& out)
{
    switch (format)
    {
        case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
        case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
        case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
        case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
        case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
        default: return false;
    }
}

inline bool WriteUncompressed(uint8_t* p, TextureFormat format, const ColorRGBAf& c)
{
    switch (format)
    {
        case kTexFormatAlpha8: p[0] = NormalizedToByteClamped(c.a); return true;
        case kTexFormatRGB24:
            p[0] = NormalizedToByteClamped(c.r);
            p[1] = NormalizedToByteClamped(c.g);
            p[2] = NormalizedToByteClamped(c.b);
            return true;
        case kTexFormatRGBA32:
            p[0] = NormalizedToByteClamped(c.r);
            p[1] = NormalizedToByteClamped(c.g);
            p[2] = NormalizedToByteClamped(c.b);
            p[3] = NormalizedToByteClamped(c.a);
            return true;
        case kTexFormatARGB32:
            p[0] = NormalizedToByteClamped(c.a);
            p[1] = NormalizedToByteClamped(c.r);
            p[2] = NormalizedToByteClamped(c.g);
            p[3] = NormalizedToByteClamped(c.b);
            return true;
        default: return false;
    }
}

inline ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(ByteToNormalized(c.r), ByteToNormalized(c.g), ByteToNormalized(c.b), ByteToNormalized(c.a));
}

const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

bool CheckRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    const char* kBelowZero = "Texture rectangle is out of bounds (%d < 0)";
    const char* kPastEnd = "Texture rectangle is out of bounds (%d + %d > %d)";
    char message[160] = {0};
    if (x < 0)
        std::snprintf(message, sizeof(message), kBelowZero, x);
    if (y < 0)
        std::snprintf(message, sizeof(message), kBelowZero, y);
    if (int64_t(x) + blockWidth > width)
        std::snprintf(message, sizeof(message), kPastEnd, x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        std::snprintf(message, sizeof(message), kPastEnd, y, blockHeight, height);
    if (message[0] == 0)
        return true;
    ErrorString(static_cast<const char*>(message));
    return false;
}
} // namespace

ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrap, int x, int y)
{
    if (width <= 0 || height <= 0 || !data)
        return kOpaqueWhite;
    WrapIfOutside(x, y, width, height, wrap);
    if (IsDXTFormat(format))
    {
        const int blocksPerRow = (width + 3) / 4;
        const uint8_t* block = data + (size_t(y / 4) * blocksPerRow + x / 4) * DXTBlockBytes(format);
        uint32_t scratch[16];
        DecompressDXTBlockRun(format, block, 1, 4, scratch);
        ColorRGBA32 c;
        c.SetPacked(scratch[(y % 4) * 4 + (x % 4)]);
        return c;
    }
    ColorRGBA32 c;
    if (IsAnyCompressedTextureFormat(format) ||
        !ReadUncompressed(data + (size_t(y) * width + x) * GetBytesFromTextureFormat(format), format, c))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return kOpaqueWhite;
    }
    return c;
}

void SetImagePixel(ImageReference& image, int x, int y, int wrap, const ColorRGBAf& color)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    uint8_t* pixels = image.GetImageData();
    if (width <= 0 || height <= 0 || !pixels)
        return;
    WrapIfOutside(x, y, width, height, wrap);
    uint8_t* p = pixels + size_t(y) * image.GetRowBytes() + size_t(x) * GetBytesFromTextureFormat(image.GetFormat());
    if (!WriteUncompressed(p, image.GetFormat(), color))
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
}

bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* out)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;

    if (IsDXTFormat(format))
    {
        const int x0 = x & ~3, y0 = y & ~3;
        const int x1 = (x + blockWidth + 3) & ~3, y1 = (y + blockHeight + 3) & ~3;
        const int scratchWidth = x1 - x0, scratchHeight = y1 - y0;
        const size_t scratchBytes = size_t(scratchWidth) * size_t(scratchHeight) * 4;
        uint32_t stackScratch[500];
        uint32_t* scratch = scratchBytes < 2000 ? stackScratch : static_cast<uint32_t*>(NERIN_MALLOC(kMemRendererTemp, scratchBytes));
        const int blocksPerRow = (width + 3) / 4, blockBytes = DXTBlockBytes(format);
        for (int by = y0; by < y1; by += 4)
        {
            const uint8_t* run = data + (size_t(by / 4) * blocksPerRow + x0 / 4) * blockBytes;
            DecompressDXTBlockRun(format, run, scratchWidth / 4, scratchWidth, scratch + size_t(by - y0) * scratchWidth);
        }
        for (int j = 0; j < blockHeight; ++j)
            for (int i = 0; i < blockWidth; ++i)
            {
                ColorRGBA32 c;
                c.SetPacked(scratch[size_t(y - y0 + j) * scratchWidth + (x - x0 + i)]);
                out[size_t(j) * blockWidth + i] = ToFloat(c);
            }
        if (scratch != stackScratch)
            NERIN_FREE(kMemRendererTemp, scratch);
        return true;
    }

    const int bpp = GetBytesFromTextureFormat(format);
    ColorRGBA32 probe;
    if (IsAnyCompressedTextureFormat(format) || !ReadUncompressed(data, format, probe))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
    {
        const uint8_t* row = data + (size_t(y + j) * width + x) * bpp;
        for (int i = 0; i < blockWidth; ++i, row += bpp)
        {
            ColorRGBA32 c;
            ReadUncompressed(row, format, c);
            out[size_t(j) * blockWidth + i] = ToFloat(c);
        }
    }
    return true;
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    const int64_t needed = int64_t(blockWidth) * blockHeight;
    if (needed > INT32_MAX || colorCount < needed)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    const int bpp = GetBytesFromTextureFormat(format);
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32)
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
    {
        uint8_t* row = data + (size_t(y + j) * width + x) * bpp;
        for (int i = 0; i < blockWidth; ++i, row += bpp)
            WriteUncompressed(row, format, colors[size_t(j) * blockWidth + i]);
    }
    return true;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrap, float u, float v)
{
    const ColorRGBAf white(1.0F, 1.0F, 1.0F, 1.0F);
    if (width <= 0 || height <= 0 || !data)
        return white;
    // Coordinates far outside the image are limited so that the integer parts stay representable.
    const float kLimit = 1073741824.0F;
    float fx = std::clamp(float(width) * u, -kLimit, kLimit);
    float fy = std::clamp(float(height) * v, -kLimit, kLimit);
    if (fx != fx)
        fx = 0.0F;
    if (fy != fy)
        fy = 0.0F;
    const int ix = fx < 0.0F ? int(fx - 0.99999994F) : int(fx);
    const int iy = fy < 0.0F ? int(fy - 0.99999994F) : int(fy);
    const float tx = fx - float(ix), ty = fy - float(iy);

    ColorRGBAf s[4];
    const int sx[4] = {ix, ix + 1, ix, ix + 1};
    const int sy[4] = {iy, iy, iy + 1, iy + 1};
    if (IsDXTFormat(format))
    {
        if (ix >= 0 && ix + 1 < width && iy >= 0 && iy + 1 < height)
            GetImagePixelBlock(data, width, height, format, ix, iy, 2, 2, s);
        else
            for (int i = 0; i < 4; ++i)
                s[i] = ToFloat(GetImagePixel(data, width, height, format, wrap, sx[i], sy[i]));
    }
    else
    {
        const int bpp = GetBytesFromTextureFormat(format);
        ColorRGBA32 probe;
        if (IsAnyCompressedTextureFormat(format) || !ReadUncompressed(data, format, probe))
        {
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return white;
        }
        for (int i = 0; i < 4; ++i)
        {
            int x = sx[i], y = sy[i];
            WrapIfOutside(x, y, width, height, wrap);
            ColorRGBA32 c;
            ReadUncompressed(data + (size_t(y) * width + x) * bpp, format, c);
            s[i] = ToFloat(c);
        }
    }
    return (s[3] * tx + s[2] * (1.0F - tx)) * ty + (s[1] * tx + s[0] * (1.0F - tx)) * (1.0F - ty);
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    if (!data || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    const int levels = HighestBit(std::max(std::max(width, height), depth));
    uint8_t* scratch = nullptr;
    uint8_t* level = data;
    int w = width, h = height, d = depth;
    for (int k = 0; k < levels; ++k)
    {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = level + size_t(w) * h * d * bpp;
        if (d < 2)
        {
            ImageReference src(w, h, w * bpp, format, level);
            ImageReference dst(nw, nh, nw * bpp, format, next);
            dst.BlitImage(src, ImageReference::BLIT_BILINEAR_SCALE);
        }
        else
        {
            const size_t sliceBytes = size_t(nw) * nh * bpp;
            if (!scratch)
                scratch = static_cast<uint8_t*>(NERIN_MALLOC(kMemTextureTemp, (size_t(nw) * nh + 1) * bpp));
            for (int s = 0; s < nd; ++s)
            {
                uint8_t* slice = next + sliceBytes * s;
                ImageReference even(w, h, w * bpp, format, level + size_t(w) * h * bpp * (2 * s));
                ImageReference odd(w, h, w * bpp, format, level + size_t(w) * h * bpp * (2 * s + 1));
                ImageReference dst(nw, nh, nw * bpp, format, slice);
                ImageReference tmp(nw, nh, nw * bpp, format, scratch);
                dst.BlitImage(even, ImageReference::BLIT_BILINEAR_SCALE);
                tmp.BlitImage(odd, ImageReference::BLIT_BILINEAR_SCALE);
                for (size_t i = 0; i < sliceBytes; ++i)
                    slice[i] = uint8_t((scratch[i] + slice[i]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch)
        NERIN_FREE(kMemTextureTemp, scratch);
}

void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* pixels = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    if (!pixels || usedWidth <= 0 || usedHeight <= 0 || usedWidth > width || usedHeight > height)
        return;
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    const int rowBytes = image.GetRowBytes();
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = pixels + size_t(y) * rowBytes;
        const uint8_t* edge = row + size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bpp, edge, bpp);
    }
    const uint8_t* lastUsed = pixels + size_t(usedHeight - 1) * rowBytes;
    for (int y = usedHeight; y < height; ++y)
        std::memcpy(pixels + size_t(y) * rowBytes, lastUsed, size_t(width) * bpp);
}

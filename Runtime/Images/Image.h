#pragma once
// Image views over pixel memory. ImageReference is a copyable, non-owning view (format, size, row
// bytes, pixels); Image owns a 16-byte aligned buffer with 16 spare bytes past its end. Row 0 is the
// bottom row of a texture image. A view has pixels only for an uncompressed image format (1-8, 13, 37)
// with positive sizes; blits and clears on a view without pixels do nothing. Conversion and scaling
// are delegated to the prcore blitter; pixel reads decode DXT blocks on the fly. Plain synchronous
// code without global state: any thread may use it on memory it owns.

#include <cstdint>

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Math/Color.h"

namespace prcore
{
class PixelFormat;
}

// True for the formats that views hold pixels of: 1-8, 13 and 37.
bool IsUncompressedImageFormat(TextureFormat format);
// True for 10-12, 30-36 and 38-47.
bool IsAnyCompressedTextureFormat(TextureFormat format);
inline bool IsDXTFormat(TextureFormat format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

class ImageReference
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,
        BLIT_SCALE = 1,
        BLIT_BILINEAR_SCALE = 2
    };
    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_ALL = 3
    };

    ImageReference() = default;
    // Keeps the pointer only for an uncompressed image format with positive sizes.
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image);
    // Tight row bytes, no pixels.
    ImageReference(int width, int height, TextureFormat format);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }
    uint8_t* GetRowPtr(int y) const { return m_Pixels + y * m_RowBytes; }

    bool IsValidImage() const;
    bool NeedsReformat(int width, int height, TextureFormat format) const;
    // Same size, row bytes and format, and the same bytes (or both without pixels).
    bool operator==(const ImageReference& other) const;

    // A view of the sub-rectangle clipped to the image.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    void FlipImageY();
    void ClearImage(const ColorRGBA32& color, ClearMode mode = CLEAR_ALL);
    // Converts the source into this view; mode BLIT_SCALE or BLIT_BILINEAR_SCALE scales to this size.
    void BlitImage(const ImageReference& source, BlitMode mode = BLIT_COPY);
    // Copies the source unscaled with its first pixel at (x, y), clipped.
    void BlitImage(int x, int y, const ImageReference& source);

protected:
    TextureFormat m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

bool CheckImageFormatValid(int width, int height, TextureFormat format);

class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    // Allocates a tightly packed buffer and, when a source is given, converts it in with BLIT_COPY.
    Image(int width, int height, int rowBytes, TextureFormat format, const void* source);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New size and format; the content is not kept when the buffer is reallocated. With exact false the
    // buffer is kept whenever it is large enough.
    void SetImage(int width, int height, TextureFormat format, bool exact);
    void SetImage(const ImageReference& source, bool exact);
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);

private:
    void Allocate();
    void Free();
};

// The blitter's description of a texture format; all zero (an inert layout) for formats it cannot read.
prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format);

// Sizes in bytes.
int CalculateImageSize(int width, int height, TextureFormat format);
int CalculateMipMapOffset(int width, int height, TextureFormat format, int mipLevel);
int CalculateImageMipMapSize(int width, int height, TextureFormat format);
// 1 + ⌊log2(max(width, height, depth))⌋, 0 for three zeros.
int CalculateMipMapCount3D(int width, int height, int depth);

extern const char* const kUnsupportedGetPixelOpFormatMessage;
extern const char* const kUnsupportedSetPixelOpFormatMessage;

// Pixel access on level 0 at data; wrap 0 repeats, anything else clamps. Reads of an unsupported format
// log and return opaque white; images of zero size are never touched.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrap, int x, int y);
void SetImagePixel(ImageReference& image, int x, int y, int wrap, const ColorRGBAf& color);
// Row-major rectangle from (x, y) upward; false (and logged) when empty or out of bounds.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* out);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors);
// u, v in 0..1 across the image; no half-pixel offset.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrap, float u, float v);

// Fills levels 1 and up of the chain whose level 0 is at data, each level right behind the previous.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
// Extends the used area to the image's right and top edges by repeating its edge pixels.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);

// Channel conversions used by every pixel operation.
inline float ByteToNormalized(uint8_t b) { return b / 255.0F; }
inline uint8_t NormalizedToByteClamped(float v)
{
    if (!(v >= 0.0F))
        return 0; // also NaN
    if (v > 1.0F)
        return 255;
    return uint8_t(v * 255.0F + 0.5F);
}

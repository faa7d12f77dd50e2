#pragma once
// PNG and JPEG files in memory to texture pixels, and images to PNG. Loading fills the texture through
// ImageLoadTarget (Texture2D implements it), optionally compressing to DXT; data that neither decoder
// accepts turns the texture into an 8×8 placeholder (a red question mark on white) and the load
// reports false. Decoding runs on the calling thread; encoding may run on any thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Utilities/dynamic_array.h"

class ImageReference;

enum LoadImageCompression
{
    kLoadImageUncompressed = 0,
    kLoadImageDXTCompress = 1,
    kLoadImageDXTCompressDithered = 2
};

// What the loaders need of the 2D texture they fill.
class ImageLoadTarget
{
public:
    virtual ~ImageLoadTarget() {}
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual TextureFormat GetTextureFormat() const = 0;
    virtual bool HasMipMap() const = 0;
    virtual int CountDataMipmaps() const = 0;
    // Re-initialises storage for one image of the given size and format.
    virtual bool InitTexture(int width, int height, TextureFormat format, bool mipMaps, int imageCount) = 0;
    // First byte of level 0 of image 0, null when there is no pixel data.
    virtual uint8_t* GetRawImageData() = 0;
    virtual bool SupportsDXTCompression() const = 0;
    // Drops the pixel data after upload and never reloads it.
    virtual void MarkNonReadable() = 0;
    // Uploads; dontTouchMipmap keeps the stored levels instead of rebuilding them.
    virtual void UpdateImageData(bool dontTouchMipmap) = 0;
};

// False only when the placeholder was used (and a warning logged).
bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size,
                                 LoadImageCompression compression, bool markNonReadable);

// With compress set, the pixels are decoded into a new RGBA32 buffer (the whole mip chain when the
// texture has mip maps) handed back through rgbaBuffer under kMemTexture; the caller frees it, also
// after a failure. Without, they go straight into the texture.
bool LoadJpegIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& rgbaBuffer);
bool LoadPngIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& rgbaBuffer);

// Limits of temporary decode buffers: fewer than 2^27 pixels.
bool ImageSizeBoundCheck(unsigned width, unsigned height);

// RGB24 and RGB565 images are written as RGB, all others as RGBA; rows from the top of the image down.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& output);
bool ConvertImageToPNGFile(const ImageReference& image, const char* path);

// The placeholder's RGB24 pixels, row 0 (bottom) first.
extern const uint8_t kPlaceholderImageRGB24[8 * 8 * 3];

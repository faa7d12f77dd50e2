// Texture2D's pixel operations on the CPU copy: single pixels, bilinear samples, rectangles of float
// colours, whole levels of 32-bit colours, read-back of the current render target, PNG encoding,
// run-time DXT compression and resizing.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/DXTCompression.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const ColorRGBAf kPixelReadFailColor(1.0F, 1.0F, 1.0F, 1.0F);

int PixelLevelSide(int side, int mipLevel)
{
    return std::max(side >> mipLevel, 1);
}

// Whole levels in the two 32-bit layouts skip the general blitter: RGBA32 is the colours' own layout,
// ARGB32 the same bytes rotated by one. False for every other format.
bool CopyLevelToColors(const uint8_t* level, TextureFormat format, size_t pixels, ColorRGBA32* colors)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(colors);
    if (format == kTexFormatRGBA32)
    {
        std::memcpy(out, level, pixels * 4);
        return true;
    }
    if (format != kTexFormatARGB32)
        return false;
    for (size_t i = 0; i < pixels; ++i, level += 4, out += 4)
    {
        out[0] = level[1];
        out[1] = level[2];
        out[2] = level[3];
        out[3] = level[0];
    }
    return true;
}

bool CopyColorsToLevel(const ColorRGBA32* colors, TextureFormat format, size_t pixels, uint8_t* level)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(colors);
    if (format == kTexFormatRGBA32)
    {
        std::memcpy(level, in, pixels * 4);
        return true;
    }
    if (format != kTexFormatARGB32)
        return false;
    for (size_t i = 0; i < pixels; ++i, in += 4, level += 4)
    {
        level[0] = in[3];
        level[1] = in[0];
        level[2] = in[1];
        level[3] = in[2];
    }
    return true;
}

// Renderer kinds whose read-back also fills Alpha 8 images.
bool AcceptsAlpha8ReadPixels(GfxDeviceRenderer renderer)
{
    const int kind = int(renderer);
    return kind == 7 || kind == 8 || kind == 11;
}
} // namespace

bool Texture2D::CheckImageIndex(int image, const char* operation) const
{
    if (image >= 0 && image < m_ImageCount)
        return true;
    ErrorStringObject(Format("%s called on an undefined image (valid values are 0 - %d", operation, m_ImageCount - 1),
                      this);
    return false;
}

uint8_t* Texture2D::GetLevelData(int image, int mipLevel) const
{
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return nullptr;
    }
    return m_PixelData + size_t(image) * size_t(m_CompleteImageSize) +
           size_t(CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixel"))
        return kPixelReadFailColor;
    const uint8_t* data = m_PixelData + size_t(image) * size_t(m_CompleteImageSize);
    return ColorRGBAf(GetImagePixel(data, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixelBilinear"))
        return kPixelReadFailColor;
    const uint8_t* data = m_PixelData + size_t(image) * size_t(m_CompleteImageSize);
    return GetImagePixelBilinear(data, m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, u, v);
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "SetPixel"))
        return;
    ImageReference level;
    if (!GetWriteImageReference(&level, image, 0))
    {
        if (IsAnyCompressedTextureFormat(m_TextureFormat))
            ErrorStringObject(kUnsupportedSetPixelOpFormatMessage, this);
        else
            ErrorStringObject("Unable to retrieve image reference", this);
        return;
    }
    SetImagePixel(level, x, y, m_TextureSettings.m_WrapMode, color);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image) const
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixels"))
        return false;
    const uint8_t* data = GetLevelData(image, mipLevel);
    if (data == nullptr)
        return false;
    return GetImagePixelBlock(data, PixelLevelSide(m_Width, mipLevel), PixelLevelSide(m_Height, mipLevel), m_TextureFormat, x, y,
                              width, height, colors);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel,
                          int image)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckHasPixelData() || !CheckImageIndex(image, "SetPixels"))
        return;
    uint8_t* data = GetLevelData(image, mipLevel);
    if (data == nullptr)
        return;
    SetImagePixelBlock(data, PixelLevelSide(m_Width, mipLevel), PixelLevelSide(m_Height, mipLevel), m_TextureFormat, x, y, width,
                       height, colorCount, colors);
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors) const
{
    if (m_PixelData == nullptr || colors == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int width = PixelLevelSide(m_Width, mipLevel);
    const int height = PixelLevelSide(m_Height, mipLevel);
    const uint8_t* data = m_PixelData + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    if (CopyLevelToColors(data, m_TextureFormat, size_t(width) * size_t(height), colors))
        return true;
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, colors);
    if (!IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), m_TextureFormat,
                                    const_cast<uint8_t*>(data));
        destination.BlitImage(source, ImageReference::BLIT_COPY);
        return true;
    }
    // The decoders write whole blocks: a level that is not a multiple of the block size goes through a
    // scratch image of whole blocks, of which the level's part is copied.
    const int multiple = GetMinimumTextureMipSizeForFormat(m_TextureFormat);
    if (width % multiple == 0 && height % multiple == 0)
    {
        DecompressNativeTextureFormat(m_TextureFormat, width, height, data, width, height,
                                      reinterpret_cast<uint32_t*>(colors));
        return true;
    }
    Image scratch((width + multiple - 1) / multiple * multiple, (height + multiple - 1) / multiple * multiple,
                  kTexFormatRGBA32);
    if (DecompressNativeTextureFormat(m_TextureFormat, width, height, data, scratch.GetWidth(), scratch.GetHeight(),
                                      reinterpret_cast<uint32_t*>(scratch.GetImageData())))
        destination.BlitImage(scratch.ClipImage(0, 0, width, height), ImageReference::BLIT_COPY);
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount)
{
    ImageReference level;
    if (colors == nullptr || !GetWriteImageReference(&level, 0, mipLevel) ||
        int64_t(level.GetWidth()) * level.GetHeight() != colorCount)
        return;
    if (level.GetRowBytes() == level.GetWidth() * 4 &&
        CopyColorsToLevel(colors, m_TextureFormat, size_t(colorCount), level.GetImageData()))
        return;
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, ImageReference::BLIT_COPY);
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool recalculateMipMaps)
{
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    // Draws held back for merging belong in the pixels read.
    FlushDeferredDraws();
    const bool toBackBuffer = RenderTexture::GetActive() == nullptr;
    if (!device->IsInsideFrame() && toBackBuffer)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          this);
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1), this);
        return;
    }
    const bool alpha8 = m_TextureFormat == kTexFormatAlpha8 && AcceptsAlpha8ReadPixels(device->GetRenderer());
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 && !alpha8)
    {
        ErrorStringObject("Unsupported image format - the texture needs to be ARGB32 or RGB24", this);
        return;
    }
    ImageReference level;
    if (!GetWriteImageReference(&level, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", this);
        return;
    }
    if (toBackBuffer)
    {
        if (IRenderManager* manager = GetIRenderManager())
        {
            float originX = 0.0F, originY = 0.0F;
            manager->GetWindowOrigin(originX, originY);
            x = int(float(x) + originX);
            y = int(float(y) + originY);
        }
    }

    int readWidth = width + std::min(x, 0);
    if (readWidth + destX > m_Width)
        readWidth = m_Width - destX;
    int readHeight = height + std::min(y, 0);
    if (readHeight + destY > m_Height)
        readHeight = m_Height - destY;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Nothing lies inside the image: nothing to copy.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height || readWidth <= 0 || readHeight <= 0)
        return;

    device->ReadbackImage(level, x, y, readWidth, readHeight, destX, destY);
    if (flipped)
    {
        ImageReference copied = level.ClipImage(destX, destY, readWidth, readHeight);
        copied.FlipImageY();
    }
    if (recalculateMipMaps && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& output) const
{
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", this);
        return false;
    }
    ImageReference level;
    if (!GetImageReferenceInternal(&level, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", this);
        return false;
    }
    if (!ConvertImageToPNGBuffer(level, output))
    {
        ErrorStringObject("Failed to encode to PNG", this);
        return false;
    }
    return true;
}

void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        ErrorStringObject(Format("Texture '%s' is not readable, Compress will not work. You can make the texture readable "
                                 "in the Texture Import Settings.",
                                 GetName()),
                          this);
        return;
    }
    if (!gGraphicsCaps.hasS3TCCompression || IsAnyCompressedTextureFormat(m_TextureFormat))
        return;
    if (!CheckHasPixelData())
        return;

    const int width = GetDataWidth();
    const int height = GetDataHeight();
    const bool mipMaps = HasMipMap();
    const int levels = CountDataMipmaps();
    const size_t scratchSize = size_t(mipMaps ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                                              : CalculateImageSize(width, height, kTexFormatRGBA32));
    uint8_t* scratch = static_cast<uint8_t*>(NERIN_MALLOC(kMemTextureTemp, scratchSize + 16));
    for (int i = 0; i < levels; ++i)
    {
        ImageReference level(PixelLevelSide(width, i), PixelLevelSide(height, i), PixelLevelSide(width, i) * 4, kTexFormatRGBA32,
                             scratch + CalculateMipMapOffset(width, height, kTexFormatRGBA32, i));
        ExtractImageInternal(&level, false, 0);
    }

    const bool alpha = HasAlphaTextureFormat(m_TextureFormat);
    const TextureFormat compressed = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    if (!InitTexture(width, height, compressed, mipMaps ? int(kInitMipMaps) : 0, 1, 0))
    {
        NERIN_FREE(kMemTextureTemp, scratch);
        return;
    }
    for (int i = 0; i < levels; ++i)
        FastCompressImage(PixelLevelSide(width, i), PixelLevelSide(height, i),
                          scratch + CalculateMipMapOffset(width, height, kTexFormatRGBA32, i),
                          m_PixelData + CalculateMipMapOffset(width, height, compressed, i), alpha, highQuality);
    NERIN_FREE(kMemTextureTemp, scratch);
    UpdateImageDataDontTouchMipmap();
}

bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", this);
        return false;
    }
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringWithID("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, mipMaps ? int(kInitMipMaps) : 0, 1, 0);
}

#pragma once
// Texture2D: a texture whose texels live in main memory. The pixel data holds m_ImageCount images of
// the same size and format (one for a plain texture, six faces for a cube map), each with level 0 first
// and, with mip maps, every smaller level after it. Uploading copies the data to the device; when the
// device cannot take it as it is (a size that is not a power of two or not a multiple of the format's
// block size), the upload builds device-sized copies first: a scaled one under the texture's ID and a
// padded one under the unscaled ID. A texture that is not readable drops its pixel data after upload.
//
// Stored data is checked when it is read: a size outside 0..10000, an unknown format, or an image byte
// count that does not match the size, format, mip chain and image count fails the load with an error
// and leaves the texture without pixel data. Main thread only; the device reads the pixel buffer only
// during the upload call.

#include <cstdint>

#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

class ColorRGBAf;
class ColorRGBA32;

// Stored pixel data of the other byte order: formats 2, 7 and 13 are swapped as 16-bit words, format 6
// as 32-bit words, everything else is left alone. The write form copies first and with swapBlocks also
// swaps the 16-bit words of DXT1/3/5 blocks.
void ConvertTextureEndianessRead(TextureFormat format, uint8_t* data, size_t size);
void ConvertTextureEndianessWrite(TextureFormat format, const uint8_t* source, uint8_t* destination, size_t size,
                                  bool swapBlocks);

class Texture2D : public Texture, public ImageLoadTarget
{
    NERIN_DECLARE_OBJECT(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE(Texture2D)
public:
    // Option bits of InitTexture.
    enum
    {
        kInitMipMaps = 1,
        kInitKeepCurrentData = 4, // keep the pixel memory and device textures while re-initialising
        kInitUploadHint = 8       // adds upload flag 2
    };

    // A device-ready description of the images during an upload.
    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = kTexFormatARGB32;
        int imageSize = 0; // bytes of one image
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(sizeof(*this)); }

    TextureDimension GetDimension() const override { return TextureDimension(m_TextureDimension); }
    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTextureID : m_TextureID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    // Levels of the device image (1 without mip maps).
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Uploads the pixel data; reupload forces a complete (re)creation of the device texture.
    virtual void UploadTexture(bool reupload);
    // (Re)initialises the storage: sizes 0..10000, a valid format, options as above. With a non-zero
    // native handle no pixel memory is allocated and the device texture wraps the handle. The new
    // memory is not cleared. False, with the texture unchanged, on bad arguments.
    virtual bool InitTexture(int width, int height, TextureFormat format, int options, int imageCount,
                             intptr_t nativeTexture = 0);
    // Rebuilds the mip chains, then uploads.
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // After script edits: uploads, regenerating uncompressed mip chains when asked; with
    // makeNoLongerReadable the pixel data is dropped after the upload for good.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    // Pixel operations on the CPU copy (none uploads, except Compress): callers change pixels, then
    // Apply. Coordinates are pixels of the addressed level, origin at the bottom left; rectangles run
    // row-major upward. The image index selects a cube face (0 for a plain texture); an index outside
    // the images is reported and the operation does nothing. Failures are logged; colour reads then
    // give opaque white, bool results false.
    ColorRGBAf GetPixel(int image, int x, int y) const;
    // u, v in 0..1 across level 0.
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    // width × height colours; true without touching them for an empty rectangle.
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image = 0) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel,
                   int image = 0);
    // The whole level of image 0 (decompressed for DXT and ETC2); colors holds the level's pixel count.
    bool GetPixels32(int mipLevel, ColorRGBA32* colors) const;
    // Nothing (and no message) unless colorCount is the level's pixel count and the format is writable.
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount);
    // Copies a rectangle of the current render target (the back buffer when no render texture is
    // active) to (destX, destY) of level 0, clipped to the texture; formats RGB24 and ARGB32.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                    bool recalculateMipMaps);
    // Level 0 of image 0 as a PNG file in memory; uncompressed formats only.
    bool EncodeToPNG(dynamic_array<uint8_t>& output) const;
    // Recompresses every level to DXT5 (formats with alpha) or DXT1 and uploads; only one image stays.
    void Compress(bool highQuality);
    // Re-initialises to an uncompressed format; the new pixels are not initialised.
    bool ResizeWithFormat(int width, int height, TextureFormat format, bool mipMaps);

    // A view of one level of one image; false without pixel data, for compressed formats and for
    // indices outside the data.
    bool GetImageReferenceInternal(ImageReference* out, int imageIndex, int mipLevel) const;
    bool GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel);
    // True with pixel data; otherwise logs why there is none.
    bool CheckHasPixelData() const;
    // Levels of the pixel data (1 without mip maps).
    int CountDataMipmaps() const override;

    bool ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const;
    bool ExtractCompressedImageInternal(uint8_t* destination, int destWidth, int destHeight, int imageIndex) const;
    void ExtractMipLevel(TextureRepresentation* destination, int imageIndex, int mipLevel, bool compressedCopy,
                         bool scale) const;

    // ImageLoadTarget.
    TextureFormat GetTextureFormat() const override { return m_TextureFormat; }
    bool InitTexture(int width, int height, TextureFormat format, bool mipMaps, int imageCount) override;
    uint8_t* GetRawImageData() override { return m_PixelData; }
    bool SupportsDXTCompression() const override;
    void MarkNonReadable() override;
    void UpdateImageData(bool dontTouchMipmap) override;

    const uint8_t* GetRawImageData() const { return m_PixelData; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetInitFlags() const { return m_InitFlags; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsNoReload() const { return m_NoReload; }
    // Set: the texture system neither uploads the texture again from its pixel data nor unloads it from
    // the device unless forced (its contents live only on the device, as a dynamic font's glyphs do).
    void SetNoReload(bool noReload) { m_NoReload = noReload; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }

    // Cleared by a download that fails its cross-domain check; screen reads are refused afterwards.
    static bool s_ScreenReadAllowed;

protected:
    // Frees the pixel data, then deletes the device textures.
    void DestroyTexture();
    // Deletes the device textures that hold an upload; the pixel data stays.
    void DeleteGfxTexture();
    // The device size and texel size for the current size and format.
    void UpdateDeviceSize();

    uint8_t* m_PixelData;
    int m_Width;
    int m_Height;
    TextureFormat m_TextureFormat;
    int m_CompleteImageSize;
    TextureID m_UnscaledTextureID;
    int m_ImageCount;
    int m_TextureDimension;
    int m_GLWidth;
    int m_GLHeight;
    int m_InitFlags;
    bool m_MipMap;
    bool m_IsPowerOfTwo;
    bool m_Uploaded;
    bool m_UnscaledUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_NoReload;

private:
    // True for an index of the pixel data's images; otherwise logs "<operation> called on an undefined
    // image (valid values are 0 - <last>".
    bool CheckImageIndex(int image, const char* operation) const;
    // The level's data, or null for a level outside the data (logged as "Invalid mip level").
    uint8_t* GetLevelData(int image, int mipLevel) const;

    bool InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data, int options,
                             int imageCount);
    void InitTextureRepresentation(TextureRepresentation& rep, TextureFormat format, const char* tag);
    uint8_t* AllocateTextureData(size_t size, TextureFormat format);
    void DeallocateTextureData(uint8_t* data);
    MemLabelId GetPixelDataLabel() const;
    // Reading: checks the stored fields against the image byte count; logs and returns false when
    // they do not describe it.
    bool ValidateStoredLayout(int64_t storedByteCount) const;
    void ResetToEmptyAfterBadData();
    // After the stored fields: allocates and fills the pixel data.
    void FinishReadingImageData();
};

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
        transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kNotEditableMask);
        int32_t format = int32_t(m_TextureFormat);
        transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
        transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMask);
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", kNotEditableMask);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        int32_t usageMode = int32_t(m_LightmapFormat);
        transfer.Transfer(usageMode, "m_LightmapFormat");
        int32_t colorSpace = int32_t(m_ColorSpace);
        transfer.Transfer(colorSpace, "m_ColorSpace");

        int32_t byteCount = 0;
        if constexpr (!TransferFunction::IsReading())
            byteCount = m_PixelData != nullptr ? int32_t(int64_t(m_CompleteImageSize) * m_ImageCount) : 0;
        transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
        {
            m_TextureFormat = TextureFormat(format);
            m_LightmapFormat = TextureUsageMode(usageMode);
            m_ColorSpace = TextureColorSpace(colorSpace);
            DestroyTexture();
            if (!ValidateStoredLayout(byteCount))
            {
                transfer.TransferTypelessData(uint32_t(byteCount), nullptr);
                ResetToEmptyAfterBadData();
                return;
            }
            if (byteCount > 0)
                m_PixelData = AllocateTextureData(size_t(byteCount), m_TextureFormat);
            transfer.TransferTypelessData(uint32_t(byteCount), m_PixelData);
            FinishReadingImageData();
            if (transfer.ConvertEndianess() && m_PixelData != nullptr)
                ConvertTextureEndianessRead(m_TextureFormat, m_PixelData, size_t(byteCount));
        }
        else
        {
            transfer.TransferTypelessData(uint32_t(byteCount), m_PixelData);
        }
    }
}

// Whether the device takes a non-power-of-two size for a texture with or without mip maps.
bool IsNPOTTextureAllowed(bool mipMapped);
// Smallest power of two >= value; 0 for 0.
unsigned NextPowerOfTwo(unsigned value);
// Index of the highest set bit; -1 for 0.
int HighestBit(unsigned value);

void RegisterClass_Texture2D();

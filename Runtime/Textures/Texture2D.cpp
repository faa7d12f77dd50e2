#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Runtime/Images/ImageTransforms.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool Texture2D::s_ScreenReadAllowed = true;

namespace
{
const int kMaxTextureSize = 10000;

bool IsPowerOfTwoOrZero(int value)
{
    return (value & (value - 1)) == 0;
}

// The size of one side on the device: raised to the format's block multiple, then to a power of two
// when the device does not take other sizes.
int DeviceSize(int size, TextureFormat format, bool npotAllowed)
{
    const unsigned multiple = GetTextureSizeAllowedMultiple(format);
    unsigned value = (unsigned(size) + multiple - 1) / multiple * multiple;
    if (!npotAllowed)
        value = NextPowerOfTwo(value);
    return int(value);
}

int ImageSizeFor(int width, int height, TextureFormat format, bool mipMaps)
{
    return mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
}

// The source level that best fits a destination of the given size.
int BestFitLevel(int width, int height, int destWidth, int destHeight, int levelCount)
{
    const int dx = HighestBit(NextPowerOfTwo(unsigned(width))) - HighestBit(NextPowerOfTwo(unsigned(destWidth)));
    const int dy = HighestBit(NextPowerOfTwo(unsigned(height))) - HighestBit(NextPowerOfTwo(unsigned(destHeight)));
    const int level = std::max(0, std::max(dx, dy));
    return std::min(level, std::max(levelCount - 1, 0));
}

int LevelCount(int width, int height, bool mipMaps)
{
    return mipMaps ? CalculateMipMapCount3D(width, height, 1) : 1;
}

bool IsVariableSizeFormat(TextureFormat format)
{
    return format == kTexFormatFlashATF_RGB_DXT1 || format == kTexFormatFlashATF_RGBA_JPG ||
           format == kTexFormatFlashATF_RGB_JPG;
}
} // namespace

bool IsNPOTTextureAllowed(bool mipMapped)
{
    return gGraphicsCaps.npotSupport == kNPOTFull || (!mipMapped && gGraphicsCaps.npotSupport >= kNPOTRestricted);
}

unsigned NextPowerOfTwo(unsigned value)
{
    if (value == 0)
        return 0;
    --value;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return value + 1;
}

int HighestBit(unsigned value)
{
    static const int kHighestBitTable[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int base = 0;
    if (value & 0xFFFF0000u)
    {
        base += 16;
        value >>= 16;
    }
    if (value & 0x0000FF00u)
    {
        base += 8;
        value >>= 8;
    }
    if (value & 0x000000F0u)
    {
        base += 4;
        value >>= 4;
    }
    const int low = kHighestBitTable[value & 0xF];
    return low < 0 ? (base == 0 ? -1 : base) : base + low;
}

void ConvertTextureEndianessRead(TextureFormat format, uint8_t* data, size_t size)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        for (size_t i = 0; i + 2 <= size; i += 2)
            std::swap(data[i], data[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}

void ConvertTextureEndianessWrite(TextureFormat format, const uint8_t* source, uint8_t* destination, size_t size,
                                  bool swapBlocks)
{
    std::memcpy(destination, source, size);
    ConvertTextureEndianessRead(format, destination, size);
    if (swapBlocks && IsDXTFormat(format))
    {
        for (size_t i = 0; i + 2 <= size; i += 2)
            std::swap(destination[i], destination[i + 1]);
    }
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_PixelData(nullptr), m_Width(0), m_Height(0), m_TextureFormat(kTexFormatARGB32),
      m_CompleteImageSize(0), m_UnscaledTextureID(0), m_ImageCount(0), m_TextureDimension(kTexDimNone), m_GLWidth(0),
      m_GLHeight(0), m_InitFlags(0), m_MipMap(false), m_IsPowerOfTwo(true), m_Uploaded(false),
      m_UnscaledUploaded(false), m_IsReadable(true), m_ReadAllowed(true), m_NoReload(false)
{
    if (IsGfxDevice())
        m_UnscaledTextureID = GetUncheckedGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    DestroyTexture();
    Texture2D::MainThreadCleanup();
}

bool Texture2D::MainThreadCleanup()
{
    DeleteGfxTexture();
    if (m_UnscaledTextureID != 0 && IsGfxDevice())
        GetUncheckedGfxDevice().FreeTextureID(m_UnscaledTextureID);
    m_UnscaledTextureID = 0;
    return Super::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_PixelData == nullptr)
        return;
    UploadTexture(false);
}

int Texture2D::CountMipmaps() const
{
    return LevelCount(m_GLWidth, m_GLHeight, m_MipMap);
}
int Texture2D::CountDataMipmaps() const
{
    return LevelCount(m_Width, m_Height, m_MipMap);
}

MemLabelId Texture2D::GetPixelDataLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

uint8_t* Texture2D::AllocateTextureData(size_t size, TextureFormat format)
{
    const size_t slack = size_t(GetBytesFromTextureFormat(format));
    return static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(GetPixelDataLabel(), size + slack, 32));
}

void Texture2D::DeallocateTextureData(uint8_t* data)
{
    if (data != nullptr)
        NERIN_FREE(GetPixelDataLabel(), data);
}

void Texture2D::UpdateDeviceSize()
{
    const bool npotAllowed = IsNPOTTextureAllowed(m_MipMap);
    m_GLWidth = DeviceSize(m_Width, m_TextureFormat, npotAllowed);
    m_GLHeight = DeviceSize(m_Height, m_TextureFormat, npotAllowed);
    m_TexelSizeX = m_GLWidth > 0 ? 1.0F / float(m_GLWidth) : 1.0F;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0F / float(m_GLHeight) : 1.0F;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int options, int imageCount,
                            intptr_t nativeTexture)
{
    if (unsigned(width) > unsigned(kMaxTextureSize) || unsigned(height) > unsigned(kMaxTextureSize))
    {
        ErrorStringWithID("Texture has out of range widht / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringWithID("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    if (imageCount < 0)
        return false;
    const int64_t imageSize = ImageSizeFor(width, height, format, (options & kInitMipMaps) != 0);
    const int64_t total = imageSize * imageCount;
    if (total + GetBytesFromTextureFormat(format) > INT32_MAX)
        return false;

    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetGfxDeviceIfAny())
            TextureIdMap::UpdateTexture(EnsureTextureID(),
                                        intptr_t(device->CreateExternalTextureFromNative(nativeTexture)));
    }
    else
    {
        data = AllocateTextureData(size_t(total), format);
    }
    return InitTextureInternal(width, height, format, int(imageSize), data, options, imageCount);
}

bool Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data,
                                    int options, int imageCount)
{
    if ((options & kInitKeepCurrentData) == 0)
        DestroyTexture();
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_PixelData = data;
    m_MipMap = (options & kInitMipMaps) != 0;
    m_InitFlags = options;
    m_ImageCount = imageCount;
    m_IsPowerOfTwo = IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height);
    if (!m_IsPowerOfTwo && !m_MipMap && gGraphicsCaps.npotSupport == kNPOTRestricted)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    UpdateDeviceSize();
    return true;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, bool mipMaps, int imageCount)
{
    return InitTexture(width, height, format, mipMaps ? int(kInitMipMaps) : 0, imageCount, 0);
}

bool Texture2D::SupportsDXTCompression() const
{
    return gGraphicsCaps.hasS3TCCompression;
}

void Texture2D::MarkNonReadable()
{
    m_IsReadable = false;
    m_NoReload = true;
}

void Texture2D::UpdateImageData(bool dontTouchMipmap)
{
    if (dontTouchMipmap)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_NoReload = true;
    }
    if (updateMipmaps && !IsAnyCompressedTextureFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::RebuildMipMap()
{
    if (m_PixelData == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    for (int i = 0; i < m_ImageCount; ++i)
        CreateMipMap(m_PixelData + size_t(i) * m_CompleteImageSize, m_Width, m_Height, 1, m_TextureFormat);
}

bool Texture2D::GetImageReferenceInternal(ImageReference* out, int imageIndex, int mipLevel) const
{
    if (m_PixelData == nullptr || IsAnyCompressedTextureFormat(m_TextureFormat))
        return false;
    if (imageIndex < 0 || imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int width = std::max(m_Width >> mipLevel, 1);
    const int height = std::max(m_Height >> mipLevel, 1);
    uint8_t* data = m_PixelData + size_t(imageIndex) * m_CompleteImageSize +
                    CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    *out = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), m_TextureFormat, data);
    return true;
}

bool Texture2D::GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel)
{
    return GetImageReferenceInternal(out, imageIndex, mipLevel);
}

bool Texture2D::CheckHasPixelData() const
{
    if (m_PixelData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(Format("Texture '%s' has no data", GetName()), this);
    else
        ErrorStringObject(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                 "You can make the texture "
                                 "readable in the Texture Import Settings.",
                                 GetName()),
                          this);
    return false;
}

bool Texture2D::ExtractImage(ImageReference* destination, int imageIndex) const
{
    return ExtractImageInternal(destination, true, imageIndex);
}

bool Texture2D::ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const
{
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", this);
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    const int level =
        BestFitLevel(m_Width, m_Height, destination->GetWidth(), destination->GetHeight(), CountDataMipmaps());
    const int width = std::max(m_Width >> level, 1);
    const int height = std::max(m_Height >> level, 1);
    const uint8_t* source = m_PixelData + size_t(imageIndex) * m_CompleteImageSize +
                            CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);

    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        Image decoded((width + 3) & ~3, (height + 3) & ~3, kTexFormatRGBA32);
        if (!DecompressNativeTextureFormat(m_TextureFormat, width, height, source, decoded.GetWidth(),
                                           decoded.GetHeight(), reinterpret_cast<uint32_t*>(decoded.GetImageData())))
            return false;
        const ImageReference used = decoded.ClipImage(0, 0, width, height);
        if (scale)
            destination->BlitImage(used, ImageReference::BLIT_BILINEAR_SCALE);
        else
        {
            destination->BlitImage(used, ImageReference::BLIT_COPY);
            PadImageBorder(*destination, width, height);
        }
        return true;
    }

    const ImageReference view(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), m_TextureFormat,
                              const_cast<uint8_t*>(source));
    if (scale)
        destination->BlitImage(view, ImageReference::BLIT_BILINEAR_SCALE);
    else
    {
        destination->BlitImage(view, ImageReference::BLIT_COPY);
        PadImageBorder(*destination, width, height);
    }
    return true;
}

bool Texture2D::ExtractCompressedImageInternal(uint8_t* destination, int destWidth, int destHeight,
                                               int imageIndex) const
{
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("Texture data can not be accessed", this);
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    const int level = BestFitLevel(m_Width, m_Height, destWidth, destHeight, CountDataMipmaps());
    const int width = std::max(m_Width >> level, 1);
    const int height = std::max(m_Height >> level, 1);
    // The block copy needs a destination at least as large in blocks as the source.
    if ((width + 3) / 4 > (destWidth + 3) / 4 || (height + 3) / 4 > (destHeight + 3) / 4)
        return false;
    const uint8_t* source = m_PixelData + size_t(imageIndex) * m_CompleteImageSize +
                            CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
    BlitCopyCompressedImage(m_TextureFormat, source, width, height, destination, destWidth, destHeight, true);
    return true;
}

void Texture2D::ExtractMipLevel(TextureRepresentation* destination, int imageIndex, int mipLevel, bool compressedCopy,
                                bool scale) const
{
    if (destination->width == 0 || destination->height == 0)
        return;
    const int width = std::max(destination->width >> mipLevel, 1);
    const int height = std::max(destination->height >> mipLevel, 1);
    uint8_t* data = destination->data + size_t(imageIndex) * destination->imageSize +
                    CalculateMipMapOffset(destination->width, destination->height, destination->format, mipLevel);
    if (compressedCopy && IsAnyCompressedTextureFormat(destination->format))
    {
        ExtractCompressedImageInternal(data, width, height, imageIndex);
        return;
    }
    ImageReference view(width, height, GetRowBytesFromWidthAndFormat(width, destination->format), destination->format,
                        data);
    ExtractImageInternal(&view, scale, imageIndex);
}

void Texture2D::InitTextureRepresentation(TextureRepresentation& rep, TextureFormat format, const char*)
{
    const bool npotAllowed = IsNPOTTextureAllowed(m_MipMap);
    rep.format = format;
    rep.width = DeviceSize(m_Width, format, npotAllowed);
    rep.height = DeviceSize(m_Height, format, npotAllowed);
    rep.imageSize = ImageSizeFor(rep.width, rep.height, format, m_MipMap);
    const size_t total = size_t(rep.imageSize) * size_t(std::max(m_ImageCount, 0));
    rep.data = AllocateTextureData(total, format);
    std::memset(rep.data, 0, total);
}

void Texture2D::UploadTexture(bool reupload)
{
    // An empty texture (also one emptied after its damaged data was reported) has nothing to upload.
    if (m_Width == 0 || m_Height == 0)
        return;
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", this);
        return;
    }
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;

    TextureRepresentation scaled;
    scaled.data = m_PixelData;
    scaled.width = m_Width;
    scaled.height = m_Height;
    scaled.format = m_TextureFormat;
    scaled.imageSize = m_CompleteImageSize;
    TextureRepresentation padded = scaled;

    const unsigned multiple = GetTextureSizeAllowedMultiple(m_TextureFormat);
    const bool needsCopies = unsigned(m_Width) % multiple != 0 || unsigned(m_Height) % multiple != 0 ||
                             (!m_IsPowerOfTwo && !IsNPOTTextureAllowed(m_MipMap));
    if (needsCopies)
    {
        // The copies are device-sized: refuse sizes whose copies cannot be addressed.
        const bool mip = m_MipMap;
        const bool npotAllowed = IsNPOTTextureAllowed(mip);
        const int64_t copyTexels = int64_t(DeviceSize(m_Width, kTexFormatRGBA32, npotAllowed)) *
                                       DeviceSize(m_Height, kTexFormatRGBA32, npotAllowed) +
                                   int64_t(DeviceSize(m_Width, m_TextureFormat, npotAllowed)) *
                                       DeviceSize(m_Height, m_TextureFormat, npotAllowed);
        const int64_t bytesPerTexel = std::max(GetBytesFromTextureFormat(m_TextureFormat), 4);
        if (copyTexels * bytesPerTexel * (mip ? 2 : 1) * std::max(m_ImageCount, 1) > INT32_MAX)
        {
            ErrorStringObject(Format("Texture '%s' of %ix%i is too large to upload", GetName(), m_Width, m_Height),
                              this);
            return;
        }
        InitTextureRepresentation(
            scaled, IsAnyCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat, "tex.scaled");
        InitTextureRepresentation(padded, m_TextureFormat, "tex.padded");
        // A scaled copy may have fewer levels than the device image; only the levels it holds are filled.
        const int scaledLevels = LevelCount(scaled.width, scaled.height, m_MipMap);
        const int paddedLevels = LevelCount(padded.width, padded.height, m_MipMap);
        const int deviceLevels = CountMipmaps();
        for (int i = 0; i < m_ImageCount; ++i)
        {
            for (int j = 0; j < deviceLevels; ++j)
            {
                if (j < scaledLevels)
                    ExtractMipLevel(&scaled, i, j, false, true);
                if (j < paddedLevels)
                    ExtractMipLevel(&padded, i, j, true, false);
            }
        }
    }
    else
    {
        m_TexelSizeX = 1.0F / float(m_Width);
        m_TexelSizeY = 1.0F / float(m_Height);
    }

    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    const TextureDimension dimension = GetDimension();
    const TextureID textureID = EnsureTextureID();
    const int mipCount = std::min(CountMipmaps(), LevelCount(scaled.width, scaled.height, m_MipMap));
    const int skipLevels = std::clamp(Texture::GetMasterTextureLimit(), 0, mipCount - 1);
    uint32_t uploadFlags = (reupload || !m_Uploaded) ? 1u : 0u;
    if (m_InitFlags & kInitUploadHint)
        uploadFlags |= 2u;
    device->UploadTexture2D(textureID, dimension, scaled.data, scaled.imageSize * m_ImageCount, scaled.width,
                            scaled.height, scaled.format, mipCount, uploadFlags, skipLevels, m_LightmapFormat,
                            colorSpace);
    m_TextureSettings.Apply(textureID, dimension, m_MipMap, colorSpace);
    m_Uploaded = true;

    if (m_GLWidth != m_Width || m_GLHeight != m_Height)
    {
        uploadFlags = (reupload || !m_UnscaledUploaded) ? 1u : 0u;
        if (m_InitFlags & kInitUploadHint)
            uploadFlags |= 2u;
        m_UnscaledUploaded = true;
        if (m_UnscaledTextureID == 0 && IsGfxDevice())
            m_UnscaledTextureID = GetUncheckedGfxDevice().CreateTextureID();
        const int paddedMipCount = std::min(CountMipmaps(), LevelCount(padded.width, padded.height, m_MipMap));
        const int paddedSkip = std::clamp(Texture::GetMasterTextureLimit(), 0, paddedMipCount - 1);
        device->UploadTexture2D(GetUnscaledTextureID(), dimension, padded.data, padded.imageSize * m_ImageCount,
                                padded.width, padded.height, padded.format, paddedMipCount, uploadFlags, paddedSkip,
                                m_LightmapFormat, colorSpace);
        m_TextureSettings.Apply(GetUnscaledTextureID(), dimension, m_MipMap, colorSpace);
    }

    if (scaled.data != m_PixelData)
        DeallocateTextureData(scaled.data);
    if (padded.data != m_PixelData)
        DeallocateTextureData(padded.data);
    if (!m_IsReadable)
    {
        DeallocateTextureData(m_PixelData);
        m_PixelData = nullptr;
        m_CompleteImageSize = 0;
    }
}

void Texture2D::ApplySettings()
{
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(EnsureTextureID(), GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::DeleteGfxTexture()
{
    GfxDevice* device = GetGfxDeviceIfAny();
    if (m_Uploaded)
    {
        if (device)
            device->DeleteTexture(m_TextureID);
        m_Uploaded = false;
    }
    if (m_UnscaledUploaded)
    {
        if (device)
            device->DeleteTexture(m_UnscaledTextureID);
        m_UnscaledUploaded = false;
    }
}

void Texture2D::DestroyTexture()
{
    DeallocateTextureData(m_PixelData);
    m_PixelData = nullptr;
    DeleteGfxTexture();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_NoReload && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_NoReload)
        return;
    if (m_PixelData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Without pixel data the texture is rebuilt from its file: reading it awakes it, which uploads.
    IPersistentManager* manager = GetIPersistentManager();
    if (manager == nullptr)
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", this);
        return;
    }
    const TextureSettings saved = m_TextureSettings;
    manager->ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
}

bool Texture2D::ValidateStoredLayout(int64_t storedByteCount) const
{
    if (unsigned(m_Width) > unsigned(kMaxTextureSize) || unsigned(m_Height) > unsigned(kMaxTextureSize))
    {
        ErrorStringObject(
            Format("Texture '%s' has damaged data: size %ix%i is out of range", GetName(), m_Width, m_Height), this);
        return false;
    }
    if (!IsValidTextureFormat(m_TextureFormat))
    {
        ErrorStringObject(
            Format("Texture '%s' has damaged data: texture format %u is invalid", GetName(), unsigned(m_TextureFormat)),
            this);
        return false;
    }
    if (m_ImageCount < 0 || m_CompleteImageSize < 0)
    {
        ErrorStringObject(Format("Texture '%s' has damaged data: %i images of %i bytes", GetName(), m_ImageCount,
                                 m_CompleteImageSize),
                          this);
        return false;
    }
    // A texture stored without its CPU copy (dropped after upload) carries no image data at all.
    if (m_CompleteImageSize == 0 && storedByteCount == 0)
        return true;
    const int expected = ImageSizeFor(m_Width, m_Height, m_TextureFormat, m_MipMap);
    if (!IsVariableSizeFormat(m_TextureFormat) && m_CompleteImageSize != expected)
    {
        ErrorStringObject(Format("Texture '%s' has damaged data: an image of %ix%i in format %u %s mip maps takes %i "
                                 "bytes, %i are stored",
                                 GetName(), m_Width, m_Height, unsigned(m_TextureFormat), m_MipMap ? "with" : "without",
                                 expected, m_CompleteImageSize),
                          this);
        return false;
    }
    const int64_t total = int64_t(m_CompleteImageSize) * m_ImageCount;
    if (total != storedByteCount || total + GetBytesFromTextureFormat(m_TextureFormat) > INT32_MAX)
    {
        ErrorStringObject(Format("Texture '%s' has damaged data: %lld bytes of image data for %i images of %i bytes",
                                 GetName(), (long long)storedByteCount, m_ImageCount, m_CompleteImageSize),
                          this);
        return false;
    }
    return true;
}

void Texture2D::ResetToEmptyAfterBadData()
{
    m_Width = 0;
    m_Height = 0;
    m_CompleteImageSize = 0;
    m_ImageCount = 0;
    m_MipMap = false;
    if (!IsValidTextureFormat(m_TextureFormat))
        m_TextureFormat = kTexFormatARGB32;
    m_IsPowerOfTwo = true;
    UpdateDeviceSize();
}

void Texture2D::FinishReadingImageData()
{
    UpdateDeviceSize();
    m_IsPowerOfTwo = IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height);
    if (!m_IsPowerOfTwo && !m_MipMap && gGraphicsCaps.npotSupport == kNPOTRestricted)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

NERIN_IMPLEMENT_CLASS(Texture2D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
INSTANTIATE_TEMPLATE_TRANSFER(Texture2D)

#include "Runtime/Textures/Texture3D.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kMaxVolumeSide = 1024;
const TextureFormat kMaxVolumeFormat = kTexFormatAlphaLum16;

bool IsVolumeSidePowerOfTwoOrZero(int value)
{
    return (value & (value - 1)) == 0;
}

bool IsVolumeSideInRange(int side)
{
    return unsigned(side) <= unsigned(kMaxVolumeSide);
}

bool IsVolumeTextureFormat(TextureFormat format)
{
    return format >= 1 && format <= kMaxVolumeFormat && IsValidTextureFormat(format);
}

int VolumeLevelCount(int width, int height, int depth, bool mipMap)
{
    return mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
}

int VolumeLevelSide(int side, int level)
{
    return std::max(1, side >> level);
}
} // namespace

uint64_t CalculateTexture3DSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    const uint64_t bytesPerPixel = uint64_t(GetBytesFromTextureFormat(format));
    uint64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
        total += bytesPerPixel * uint64_t(VolumeLevelSide(width, level)) * uint64_t(VolumeLevelSide(height, level)) *
                 uint64_t(VolumeLevelSide(depth, level));
    return total;
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32), m_Data(nullptr),
      m_DataSize(0), m_MipMap(false), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    FreeBlock(m_Data);
    m_Data = nullptr;
    DeleteGfxTexture();
}

bool Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    return Super::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    Upload(!m_Uploaded);
}

int Texture3D::CountMipmaps() const
{
    return VolumeLevelCount(m_Width, m_Height, m_Depth, m_MipMap);
}

size_t Texture3D::GetLevelOffset(int mipLevel) const
{
    return size_t(CalculateTexture3DSize(m_Width, m_Height, m_Depth, m_Format, mipLevel));
}

uint8_t* Texture3D::AllocateBlock(uint64_t byteCount) const
{
    const uint64_t total = byteCount + uint64_t(GetBytesFromTextureFormat(m_Format));
    if (total > uint64_t(std::numeric_limits<uint32_t>::max()))
        return nullptr;
    return static_cast<uint8_t*>(
        malloc_internal(size_t(total), 32, kMemTexture, kAllocateOptionalMayFail, __FILE__, __LINE__));
}

void Texture3D::FreeBlock(uint8_t* block) const
{
    if (block != nullptr)
        NERIN_FREE(kMemTexture, block);
}

void Texture3D::DeleteGfxTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetGfxDeviceIfAny())
        device->DeleteTexture(m_TextureID);
    m_Uploaded = false;
}

void Texture3D::DestroyTexture()
{
    FreeBlock(m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    DeleteGfxTexture();
}

void Texture3D::SetTexelSizeFromSides()
{
    const float infinity = std::numeric_limits<float>::infinity();
    m_TexelSizeX = m_Width != 0 ? 1.0F / float(m_Width) : infinity;
    m_TexelSizeY = m_Height != 0 ? 1.0F / float(m_Height) : infinity;
}

bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap)
{
    if (!IsVolumeSidePowerOfTwoOrZero(width) || !IsVolumeSidePowerOfTwoOrZero(height) || !IsVolumeSidePowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", this);
        return false;
    }
    if (!IsVolumeTextureFormat(format))
    {
        ErrorStringObject("Invalid texture foramt for Texture3D", this);
        return false;
    }
    if (!IsVolumeSideInRange(width) || !IsVolumeSideInRange(height) || !IsVolumeSideInRange(depth))
    {
        ErrorStringObject("Texture3D has out of range widht / height / depth", this);
        return false;
    }
    const uint64_t total = CalculateTexture3DSize(width, height, depth, format, VolumeLevelCount(width, height, depth, mipMap));
    const TextureFormat oldFormat = m_Format;
    m_Format = format; // AllocateBlock adds one pixel of the new format
    uint8_t* block = AllocateBlock(total);
    m_Format = oldFormat;
    if (block == nullptr)
        return false;

    DestroyTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    m_Data = block;
    m_DataSize = uint32_t(total);
    SetTexelSizeFromSides();
    return true;
}

bool Texture3D::GetPixels(ColorRGBAf* destination, int mipLevel) const
{
    if (destination == nullptr)
        return true;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return false;
    }
    const int width = VolumeLevelSide(m_Width, mipLevel);
    const int rows = VolumeLevelSide(m_Height, mipLevel) * VolumeLevelSide(m_Depth, mipLevel);
    return GetImagePixelBlock(m_Data + GetLevelOffset(mipLevel), width, rows, m_Format, 0, 0, width, rows, destination);
}

void Texture3D::SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel)
{
    if (colorCount == 0 || colors == nullptr)
        return;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", this);
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return;
    }
    const int width = VolumeLevelSide(m_Width, mipLevel);
    const int rows = VolumeLevelSide(m_Height, mipLevel) * VolumeLevelSide(m_Depth, mipLevel);
    SetImagePixelBlock(m_Data + GetLevelOffset(mipLevel), width, rows, m_Format, 0, 0, width, rows, colorCount, colors);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    if (rebuildMipMaps)
        RebuildMipMap();
    Upload(!m_Uploaded);
}

void Texture3D::Upload(bool firstUpload)
{
    if (!gGraphicsCaps.has3DTextures || m_Data == nullptr)
        return;
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    device->UploadTexture3D(EnsureTextureID(), m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                            CountMipmaps(), firstUpload ? 1u : 0u);
    Texture::ApplySettings();
    m_Uploaded = true;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::UploadToGfxDevice()
{
    Upload(true);
}

bool Texture3D::ExtractImage(ImageReference* destination, int) const
{
    if (m_Data == nullptr)
        return false;
    const int width = VolumeLevelSide(m_Width, 0);
    const int height = VolumeLevelSide(m_Height, 0);
    const ImageReference slice(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format, m_Data);
    destination->BlitImage(slice, ImageReference::BLIT_BILINEAR_SCALE);
    return true;
}

bool Texture3D::ValidateStoredLayout(uint32_t byteCount) const
{
    if (!IsVolumeTextureFormat(m_Format))
    {
        ErrorStringObject(Format("Texture3D '%s' has damaged data: texture format %u is invalid", GetName(),
                                 unsigned(m_Format)),
                          this);
        return false;
    }
    if (!IsVolumeSideInRange(m_Width) || !IsVolumeSideInRange(m_Height) || !IsVolumeSideInRange(m_Depth))
    {
        ErrorStringObject(Format("Texture3D '%s' has damaged data: size %ix%ix%i is out of range", GetName(), m_Width,
                                 m_Height, m_Depth),
                          this);
        return false;
    }
    // Extra bytes are kept (and counted in m_DataSize); too few would let pixel access run past the block.
    const uint64_t expected = CalculateTexture3DSize(m_Width, m_Height, m_Depth, m_Format, CountMipmaps());
    if (expected > byteCount)
    {
        ErrorStringObject(Format("Texture3D '%s' has damaged data: %ix%ix%i in format %u %s mip maps takes %llu "
                                 "bytes, %u are stored",
                                 GetName(), m_Width, m_Height, m_Depth, unsigned(m_Format), m_MipMap ? "with" : "without",
                                 (unsigned long long)expected, byteCount),
                          this);
        return false;
    }
    return true;
}

void Texture3D::FinishReading(uint8_t* block, uint32_t byteCount, bool valid)
{
    if (!valid)
    {
        m_Width = m_Height = m_Depth = 0;
        m_MipMap = false;
        if (!IsVolumeTextureFormat(m_Format))
            m_Format = kTexFormatARGB32;
    }
    m_Data = block;
    m_DataSize = block != nullptr ? byteCount : 0;
    SetTexelSizeFromSides();
}

NERIN_IMPLEMENT_CLASS(Texture3D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
INSTANTIATE_TEMPLATE_TRANSFER(Texture3D)

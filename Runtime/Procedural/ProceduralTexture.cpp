#include "Runtime/Procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const TextureFormat kNoDataFormat = 48;
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SubstanceTextureUID(0)
    , m_Type(0)
    , m_AlphaSource(0)
    , m_Format(0)
    , m_BakedData(kMemTexture)
    , m_Owner(nullptr)
    , m_TextureFormat(kTexFormatDXT5)
    , m_UploadState(kUploadNothing)
    , m_Flags(0)
    , m_DataWidth(0)
    , m_DataHeight(0)
    , m_DataMipCount(0)
    , m_DataFormat(kNoDataFormat)
    , m_CloneSourceTextureID(0)
{
}

// Runs with the object-creation lock held; the procedural system is told without it, since it may wait for
// the owner's generation to end.
ProceduralTexture::~ProceduralTexture()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        if (m_Owner == nullptr)
        {
            Object* material = Object::IDToPointerNoThreadCheck(m_SubstanceMaterial.GetInstanceID());
            if (material != nullptr && material->IsDerivedFrom(ClassID(ProceduralMaterial)))
                m_Owner = static_cast<ProceduralMaterial*>(material);
        }
        UnlockObjectCreation();
        system->NotifyTextureDestruction(this);
        LockObjectCreation();
    }
}

bool ProceduralTexture::MainThreadCleanup()
{
    DeleteDeviceTexture();
    m_BakedData.clear_dealloc();
    return Super::MainThreadCleanup();
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_TextureFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeDidLoadThreadedBit) == 0)
        m_SubstanceMaterial.IsValid(); // loads the owning material when needed
    if (IsBaked())
    {
        if (m_UploadState <= kUploadWaiting)
            UploadBakedTexture();
    }
    else if (m_UploadState == kUploadNothing)
        UploadWaitingTexture();
    m_TextureFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner)
{
    if (m_Owner == nullptr)
        m_Owner = owner;
}

void ProceduralTexture::DeleteDeviceTexture()
{
    if ((m_Flags & TextureFlag_Uploaded) == 0)
        return;
    if (GfxDevice* device = GetGfxDeviceIfAny())
        device->DeleteTexture(GetTextureID());
    m_Flags &= ~uint32_t(TextureFlag_Uploaded);
}

void ProceduralTexture::ApplySamplingSettings(bool hasMipMaps)
{
    m_TextureSettings.Apply(EnsureTextureID(), kTexDim2D, hasMipMaps, GetActiveTextureColorSpace());
    NotifyMipBiasChanged();
}

void ProceduralTexture::UploadWaitingTexture()
{
    DeleteDeviceTexture();
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    uint8_t texel[4] = {255, 0, 0, 255};
    device->UploadTexture2D(EnsureTextureID(), kTexDim2D, texel, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, m_LightmapFormat,
                            kTexColorSpaceLinear);
    m_Flags |= TextureFlag_Uploaded;
    m_UploadState = kUploadWaiting;
    ApplySamplingSettings(false);
}

void ProceduralTexture::UploadBakedTexture()
{
    DeleteDeviceTexture();
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    const TextureParameters& baked = m_BakedParameters;
    // Stored sizes are checked against the bytes: levels that need more than is stored are never read.
    const int levels = std::max(baked.mipLevels, 1);
    const int64_t needed = (baked.width > 0 && baked.height > 0 && baked.width <= 16384 && baked.height <= 16384)
                               ? int64_t(CalculateMipMapOffset(baked.width, baked.height, TextureFormat(baked.textureFormat), levels))
                               : -1;
    if (needed <= 0 || needed > int64_t(m_BakedData.size()))
    {
        ErrorStringObject("ProceduralTexture: the baked pixels do not fit their stored size and format", this);
        UploadWaitingTexture();
        return;
    }
    device->UploadTexture2D(EnsureTextureID(), kTexDim2D, m_BakedData.data(), int(m_BakedData.size()), baked.width,
                            baked.height, TextureFormat(baked.textureFormat), baked.mipLevels, 1, 0, m_LightmapFormat,
                            GetActiveTextureColorSpace());
    m_Flags |= TextureFlag_Uploaded;
    m_UploadState = kUploadBaked;
    m_DataWidth = baked.width;
    m_DataHeight = baked.height;
    m_DataMipCount = baked.mipLevels;
    m_DataFormat = TextureFormat(baked.textureFormat);
    ApplySamplingSettings(baked.mipLevels != 1);
    m_BakedData.clear_dealloc();
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
    {
        // The pixels were given to the device: read the object again, which awakens and uploads it.
        if (IPersistentManager* manager = GetIPersistentManager())
            manager->ReloadFromDisk(this);
        return;
    }
    UploadBakedTexture();
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::Invalidate()
{
    m_DataWidth = 0;
    m_DataHeight = 0;
    m_DataMipCount = 0;
    m_DataFormat = kNoDataFormat;
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& result)
{
    if (result.mipmapCount == 0)
        result.mipmapCount = uint8_t(CalculateMipMapCount3D(result.level0Width, result.level0Height, 1));
    const int width = result.level0Width;
    const int height = result.level0Height;
    const int mipCount = result.mipmapCount;
    const bool sameShape = width == m_DataWidth && height == m_DataHeight && mipCount == m_DataMipCount &&
                           m_TextureFormat == m_DataFormat;
    if (!sameShape && (m_Flags & TextureFlag_Uploaded) != 0)
    {
        DeleteDeviceTexture();
        m_UploadState = kUploadNothing;
    }

    // Every level of the chain: the offset of the level after the last (one more would read past the pixels).
    const int size = CalculateMipMapOffset(width, height, m_TextureFormat, mipCount);
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device != nullptr)
    {
        const int skip = std::min(Texture::GetMasterTextureLimit(), mipCount - 1);
        device->UploadTexture2D(EnsureTextureID(), kTexDim2D, static_cast<uint8_t*>(result.buffer), size, width, height,
                                m_TextureFormat, mipCount, sameShape ? 0 : 1, std::max(skip, 0), m_LightmapFormat,
                                GetActiveTextureColorSpace());
        m_Flags |= TextureFlag_Uploaded;
    }
    m_DataWidth = width;
    m_DataHeight = height;
    m_DataMipCount = mipCount;
    m_DataFormat = m_TextureFormat;

    if (m_Owner != nullptr && m_Owner->IsFlagEnabled(ProceduralMaterial::Flag_Readable) &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32))
    {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        m_BakedData.resize_uninitialized(bytes);
        std::memcpy(m_BakedData.data(), result.buffer, bytes);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = mipCount;
        m_BakedParameters.textureFormat = int32_t(m_TextureFormat);
    }

    if ((m_Flags & TextureFlag_Rebind) != 0 && m_Owner != nullptr)
    {
        m_Owner->GetProperties();
        for (auto& entry : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            Texture* current = entry.second.m_Texture;
            if (current != nullptr && current->GetTextureID() == m_CloneSourceTextureID)
                m_Owner->SetTexture(entry.first, this);
        }
        m_Flags &= ~uint32_t(TextureFlag_Rebind);
    }

    ApplySamplingSettings(mipCount != 1);
    m_UploadState = kUploadGenerated;
}

bool ProceduralTexture::GetPixels32(int, int, int width, int height, ColorRGBA32* out) const
{
    const char* ownerName = m_Owner != nullptr ? m_Owner->GetName() : "";
    if (m_Format != 1)
    {
        WarningStringObject(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", ownerName), this);
        return false;
    }
    if (m_Owner == nullptr || !m_Owner->IsFlagEnabled(ProceduralMaterial::Flag_Readable))
    {
        WarningStringObject(Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.",
                                   ownerName),
                            this);
        return false;
    }
    const TextureFormat format = TextureFormat(m_BakedParameters.textureFormat);
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32))
        return false;
    const int imageWidth = m_BakedParameters.width;
    const int imageHeight = m_BakedParameters.height;
    if (imageWidth <= 0 || imageHeight <= 0 || int64_t(imageWidth) * imageHeight * 4 > int64_t(m_BakedData.size()))
        return false;
    // The whole level-0 image is converted: the array must hold it.
    const int64_t capacity = int64_t(std::max(width, 1)) * std::max(height, 1);
    if (out == nullptr || capacity < int64_t(imageWidth) * imageHeight)
    {
        WarningStringObject(Format("GetPixels32 needs an array of %d x %d pixels for the texture outputs of Substance %s.", imageWidth,
                                   imageHeight, ownerName),
                            this);
        return false;
    }
    ImageReference source(imageWidth, imageHeight, imageWidth * 4, format, const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference destination(imageWidth, imageHeight, imageWidth * 4, kTexFormatRGBA32, out);
    destination.BlitImage(source);
    return true;
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    ProceduralTexture* clone = NERIN_NEW(ProceduralTexture, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(clone);
    clone->Reset();
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(owner != nullptr ? owner->GetInstanceID() : 0);
    clone->m_Owner = owner;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_Format = m_Format;
    clone->m_TextureFormat = m_TextureFormat;
    clone->m_CloneSourceTextureID = GetTextureID();
    clone->SetName(GetName());
    clone->m_Flags |= TextureFlag_Rebind;
    clone->SetUsageMode(GetUsageMode());
    return clone;
}

NERIN_IMPLEMENT_CLASS(ProceduralTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
INSTANTIATE_TEMPLATE_TRANSFER(ProceduralTexture)

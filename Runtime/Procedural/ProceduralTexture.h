#pragma once
// ProceduralTexture: one output of a procedural material. Its device texture shows in turn a 1x1
// placeholder, the baked pixels stored with the asset, and the pixels the procedural kit generates. It
// remembers which output of which material it is, how its alpha is sourced, and the shape of its device
// texture. Main thread, except the format computed when it is read on the loading thread.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/dynamic_array.h"

class ColorRGBA32;
class ProceduralMaterial;
struct SubstanceTexture_;

// The shape of a block of baked pixels.
struct TextureParameters
{
    DECLARE_SERIALIZE_NO_PPTR(TextureParameters)
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 48;
};

class ProceduralTexture : public Texture
{
    NERIN_DECLARE_OBJECT(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(ProceduralTexture)
public:
    // What the device texture holds.
    enum UploadState { kUploadNothing = 0, kUploadWaiting = 1, kUploadBaked = 3, kUploadGenerated = 4 };
    enum Flags : uint32_t
    {
        TextureFlag_AlteredByInput = 0x1,
        TextureFlag_Uploaded = 0x2,
        TextureFlag_Rebind = 0x4,
    };

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool MainThreadCleanup() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return m_DataMipCount != 1; }
    int CountMipmaps() const override { return m_DataMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void UploadSubstanceTexture(SubstanceTexture_& result);
    void UploadBakedTexture();
    void UploadWaitingTexture();
    // Forgets the device shape, so that the next generation renders this output again.
    void Invalidate();
    bool IsBaked() const { return m_BakedParameters.width != 0 && !m_BakedData.empty(); }
    // The level-0 image as RGBA32 into `out`, which holds max(width, 1) x max(height, 1) pixels. Only raw,
    // readable outputs with pixels can be read; an array too small for the image is left as it is. False,
    // with a warning, when the pixels cannot be given.
    bool GetPixels32(int x, int y, int width, int height, ColorRGBA32* out) const;
    ProceduralTexture* Clone(ProceduralMaterial* owner);

    void SetOwner(ProceduralMaterial* owner);
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
    void SetSubstanceShuffledUID(unsigned uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetSubstanceTextureUID() const { return uint32_t(m_SubstanceTextureUID); }
    uint32_t GetSubstanceBaseTextureUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint64_t GetSubstanceTextureUID64() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID64(uint64_t uid) { m_SubstanceTextureUID = uid; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    // 0 compressed, 1 raw.
    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = (format == 0 || format == 1) ? format : 0; }
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    int GetUploadState() const { return m_UploadState; }
    uint32_t GetRuntimeFlags() const { return m_Flags.load(); }
    void SetRuntimeFlags(uint32_t flags) { m_Flags.store(flags); }
    // The substance thread marks what a link found while the main thread uploads and rebinds: each change
    // is one atomic step on the word, so neither loses the other's.
    void EnableRuntimeFlag(uint32_t flag, bool enable = true)
    {
        if (enable)
            m_Flags.fetch_or(flag);
        else
            m_Flags.fetch_and(~flag);
    }
    TextureID GetCloneSourceTextureID() const { return m_CloneSourceTextureID; }
    int GetDataMipCount() const { return m_DataMipCount; }
    TextureFormat GetDataFormat() const { return m_DataFormat; }
    dynamic_array<uint8_t>& GetBakedData() { return m_BakedData; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }

private:
    void DeleteDeviceTexture();
    void ApplySamplingSettings(bool hasMipMaps);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    uint64_t m_SubstanceTextureUID;
    int32_t m_Type;
    int32_t m_AlphaSource;
    int32_t m_Format;
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;

    ProceduralMaterial* m_Owner;
    TextureFormat m_TextureFormat;
    int m_UploadState;
    std::atomic<uint32_t> m_Flags;
    int m_DataWidth;
    int m_DataHeight;
    int m_DataMipCount;
    TextureFormat m_DataFormat;
    TextureID m_CloneSourceTextureID;
};

template <class TransferFunction> void TextureParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    int32_t usageMode = int32_t(m_LightmapFormat);
    transfer.Transfer(usageMode, "m_LightmapFormat");
    int32_t colorSpace = int32_t(m_ColorSpace);
    transfer.Transfer(colorSpace, "m_ColorSpace");
    if constexpr (TransferFunction::IsReading())
    {
        m_LightmapFormat = TextureUsageMode(usageMode);
        m_ColorSpace = TextureColorSpace(colorSpace);
    }
    if (m_Format != 0 && m_Format != 1)
        m_Format = 0;
}

void RegisterClass_ProceduralTexture();

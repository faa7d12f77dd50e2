#pragma once
// Texture3D: a volume texture of width × height × depth pixels in one uncompressed format (1 to 9),
// with an optional mip chain, kept in memory in full and uploaded to the device as one 3D texture.
// The pixel block holds the levels one after another, level 0 first; level i measures
// max(1, side >> i) along each side, and within a level pixels run along x, then rows along y, then
// slices along z (a level reads as a 2D image of its width and height × depth rows). The block is
// 32-byte aligned with room for one pixel past its end; its contents are undefined until written.
//
// Sizes are powers of two from 0 to 1024. Stored data is checked when it is read: a format outside 1
// to 9, a side outside 0 to 1024 or levels that need more bytes than are stored fail the load with an
// error and leave the texture without data. Pixel access changes memory only; UpdateImageData uploads.
// Without 3D texture support on the device uploads are skipped and the texture stays usable in memory.
// Main thread only; reading may run on the loading thread.

#include <cstdint>

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Math/Color.h"

class Texture3D : public Texture
{
    NERIN_DECLARE_OBJECT(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE(Texture3D)
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(m_DataSize); }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    // The first slice of level 0, scaled bilinearly into the destination; false without data.
    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    // 1 without mip maps, else one more than the base-2 logarithm of the largest side.
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Sizes the texture and allocates an uninitialised block. False, with the texture unchanged and a
    // logged error, for a side that is not a power of two or lies outside 0..1024, or a format outside
    // 1..9; false without a message when the block cannot be allocated.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap);
    // Level mipLevel as float colours in block order; the destination holds the level's pixel count.
    // True and nothing done for a null destination.
    bool GetPixels(ColorRGBAf* destination, int mipLevel) const;
    // Writes colorCount colours into level mipLevel; memory only.
    void SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel);
    // Optionally rebuilds levels 1 onward from level 0, then uploads.
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();

    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetImageData() { return m_Data; }
    bool IsUploaded() const { return m_Uploaded; }
    // Byte offset of a level in the block.
    size_t GetLevelOffset(int mipLevel) const;

private:
    void Upload(bool firstUpload);
    void DeleteGfxTexture();
    // Frees the block and drops the device texture.
    void DestroyTexture();
    void SetTexelSizeFromSides();
    // Reading: false (and logged) when the stored fields are invalid or their levels need more than
    // byteCount bytes.
    bool ValidateStoredLayout(uint32_t byteCount) const;
    // Installs the block read (null when it could not be allocated); without valid data the texture
    // becomes empty.
    void FinishReading(uint8_t* block, uint32_t byteCount, bool valid);
    // byteCount plus one pixel, 32-byte aligned; null when it cannot be allocated.
    uint8_t* AllocateBlock(uint64_t byteCount) const;
    void FreeBlock(uint8_t* block) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Depth;
    TextureFormat m_Format;
    uint8_t* m_Data;
    uint32_t m_DataSize;
    bool m_MipMap;
    bool m_Uploaded;
};

// Bytes of all levels of a volume texture (64-bit: sides up to 1024 in a 16-byte format do not fit 32).
uint64_t CalculateTexture3DSize(int width, int height, int depth, TextureFormat format, int mipCount);

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
        transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
        transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
        uint32_t format = uint32_t(m_Format);
        transfer.Transfer(format, "m_Format", kNotEditableMask);
        transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", kNotEditableMask);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");

        int32_t byteCount = 0;
        if constexpr (!TransferFunction::IsReading())
            byteCount = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
        {
            m_Format = TextureFormat(format);
            DestroyTexture();
            const bool valid = ValidateStoredLayout(uint32_t(byteCount));
            uint8_t* block = valid ? AllocateBlock(uint32_t(byteCount)) : nullptr;
            transfer.TransferTypelessData(uint32_t(byteCount), block);
            FinishReading(block, uint32_t(byteCount), valid);
        }
        else
        {
            transfer.TransferTypelessData(uint32_t(byteCount), m_Data);
        }
    }
}

void RegisterClass_Texture3D();

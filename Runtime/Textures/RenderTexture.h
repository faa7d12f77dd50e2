#pragma once
// RenderTexture: a texture the device renders into. It is a description (size, colour and depth
// format, anti-aliasing, dimension, mip maps, sRGB, random write) plus up to three device render
// surfaces (colour, resolved colour, depth) that exist only while the texture is created. Creation is
// lazy: Create makes the surfaces, explicitly or on first use as a render target (SetActive). While a
// texture is created its description is frozen: the setters refuse changes with an error; Release
// destroys the surfaces and lets the description change again.
//
// Every awoken render texture is listed (most recently awoken first) so that ReleaseAll can take all of
// them back to the released state when the device's resources go. The device keeps the active render
// texture (null: the back buffer) and counts the estimated bytes of created textures. Render textures
// are available when the device renders to textures and they are not switched off (SetEnabled).
// Main thread only.

#include <cstdint>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Texture.h"

class RenderTexture : public Texture
{
    NERIN_DECLARE_OBJECT(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE(RenderTexture)
public:
    // Flags of SetActive.
    enum
    {
        kSetActiveKeepViewport = 1,     // leave the viewport alone
        kSetActiveForceResolve = 2,     // resolve the previous target even when colour surface 0 stays
        kSetActiveDontRestoreColor = 4, // the colour contents need not be restored
        kSetActiveDontRestoreDepth = 8  // the depth contents need not be restored
    };

    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}
    void Reset() override;
    // The estimate of GetRuntimeMemorySize64, limited to the largest int.
    int GetRuntimeMemorySize() const override;

    TextureDimension GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Setters refuse a change while the texture is created (logged); see the table in the source.
    void SetWidth(int width);
    void SetHeight(int height);
    // 7 (default) becomes the device's default format.
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetMipMap(bool mipMap);
    // 1, 2, 4 or 8.
    void SetAntiAliasing(int antiAliasing);
    void SetVolumeDepth(int depth);
    void SetDimension(TextureDimension dimension);
    void SetEnableRandomWrite(bool enable);
    // Kept only in linear colour space and for formats other than the device's HDR default.
    void SetSRGBReadWrite(bool srgb);
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetPoolDepthFlag(bool flag) { m_PoolDepthFlag = flag; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    bool GetPoolDepthFlag() const { return m_PoolDepthFlag; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsSecondaryTextureIDUsed() const { return m_SecondaryTexIDUsed; }

    // Makes the surfaces; false (logged, except while render textures are unavailable) on failure.
    bool Create();
    // Clears the active texture when it is this one (logged), then destroys the surfaces.
    void Release();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // The device need not preserve the contents of the surfaces (nothing while not created).
    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    // Copies (x, y, width, height) of the current render target into the texture, clipped to the
    // texture; creates the texture first.
    void GrabPixels(int x, int y, int width, int height);
    // Sign of the texel height for devices with top-down texture coordinates.
    void CorrectVerticalTexelSize(bool positive);
    void UpdateTexelSize();
    // Binds the texture to the named global texture property and resets that property's matrix.
    void SetGlobalProperty(Tintcraft::FastPropertyName name);

    // Bytes of colour (by format, ×depth for volumes, ×6 for cube maps, +1/3 for mip maps) and depth of
    // one sample; in 64 bits, so large float, cube and anti-aliased targets do not wrap.
    static int64_t EstimateRenderTextureSize(int width, int height, int volumeDepth, RenderTextureFormat colorFormat,
                                             DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap);
    // The estimate of this texture times its anti-aliasing.
    int64_t GetRuntimeMemorySize64() const;

    // The texture with surfaces, creating it when needed; null when render textures are unavailable,
    // for null, or when creation fails.
    static RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture);
    // Targets the texture (created on demand; null or an uncreatable texture targets the back buffer).
    // True when the target changed.
    static bool SetActive(RenderTexture* texture, CubemapFace face = kCubeFaceUnknown, uint32_t flags = 0);
    // Targets the given surfaces (count of them, at least one entry) and records texture as active.
    static bool SetActive(int count, const RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          RenderTexture* texture, int viewportWidth, int viewportHeight, CubemapFace face,
                          uint32_t flags);
    static RenderTexture* GetActive();
    // Targets the back buffer, then destroys the surfaces of every listed texture.
    static void ReleaseAll();
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // The device has stencil and the depth format (of the texture, or of the back buffer for null) is 24-bit.
    static bool RenderTextureSupportsStencil(const RenderTexture* texture);
    // sRGB writes in linear colour space for the back buffer (null) or an sRGB texture.
    static void FindAndSetSRGBWrite(const RenderTexture* texture);

private:
    bool GetSupportedMipMapFlag(bool mipMap) const;
    bool IsNativeDepth() const;
    void DestroySurfaces();
    void ClearIfActive();
    // Reading: formats outside their enumerations are replaced by the defaults (logged).
    void SetStoredFormats(int32_t colorFormat, int32_t depthFormat);

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_AntiAliasing;
    int32_t m_VolumeDepth;
    RenderTextureFormat m_ColorFormat;
    DepthBufferFormat m_DepthFormat;
    TextureDimension m_Dimension;
    bool m_MipMap;
    bool m_SRGB;
    bool m_EnableRandomWrite;
    bool m_CreatedFromScript;
    bool m_PoolDepthFlag;
    bool m_SecondaryTexIDUsed;
    TextureID m_SecondaryTexID;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    // Bytes added to the device's counter when the surfaces were made.
    int64_t m_CountedBytes;
    ListNode<RenderTexture> m_RenderTexturesNode;
};

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        int32_t depthFormat = int32_t(m_DepthFormat);
        transfer.Transfer(depthFormat, "m_DepthFormat");
        int32_t colorFormat = int32_t(m_ColorFormat);
        transfer.Transfer(colorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        if constexpr (TransferFunction::IsReading())
            SetStoredFormats(colorFormat, depthFormat);
    }
}

void RegisterClass_RenderTexture();

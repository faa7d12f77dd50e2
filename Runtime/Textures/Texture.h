#pragma once
// Texture: the abstract base of every texture object. It owns the device handle (TextureID, taken from
// the device when the texture is constructed and freed at cleanup), the sampling settings, the stored
// colour space and usage mode, and the list of texture environments that point at it, which it tells
// about mip-bias and UV-scale changes. The class also holds the process-wide texture policies: the
// master texture limit (top mip levels skipped on upload) and the anisotropic-filtering mode with its
// limits, and the operations that re-apply or re-upload every texture when they change or when the
// device is lost. Everything here runs on the main thread.
//
// The texture environments of the shader library derive from its TexEnvLink, the part of them a
// texture reads and writes.

#include <cstdint>
#include <vector>

#include "External/tintcraft/Library/TexEnvLink.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/TextureSettings.h"

class ImageReference;
class Texture;
class GfxDevice;

class Texture : public NamedObject
{
    NERIN_DECLARE_OBJECT(Texture, NamedObject)
public:
    // Anisotropic-filtering modes of SetAnisoLimit.
    enum AnisoSetting
    {
        kAnisoDisable = 0,
        kAnisoPerTexture = 1,
        kAnisoForceEnable = 2
    };

    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // The base has no fields of its own in the stored layout; derived classes transfer the settings,
    // usage mode and colour space where their layout puts them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    bool MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    virtual TextureDimension GetDimension() const = 0;
    // Copies image imageIndex, at the mip level that best fits, into the destination view.
    virtual bool ExtractImage(ImageReference* destination, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TextureID; }
    // Size of the pixel data, and of the image on the device (larger when the device needs padding).
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    // Pushes the sampling settings to the device and the mip bias to every user.
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TextureID; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettings() { return m_TextureSettings; }

    // Each stores the value and applies the settings only when it differs from the stored one.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }

    void SetUsageMode(TextureUsageMode mode);
    TextureUsageMode GetUsageMode() const { return m_LightmapFormat; }
    void SetStoredColorSpace(TextureColorSpace space);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace space) { m_ColorSpace = space; }
    TextureColorSpace GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space while the player renders in linear space, else linear (0).
    TextureColorSpace GetActiveTextureColorSpace() const;

    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

    // The device's native handle of the texture; 0 without a device.
    intptr_t GetNativeTexturePtr() const;

    // The user list. Add links the environment to this texture at the end of the list; Remove takes
    // the environment at index out (the last one moves into its place) and clears its link.
    void AddTexEnvUser(TexEnvLink* user);
    void RemoveTexEnvUser(TexEnvLink* user, uint32_t index);
    size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }
    TexEnvLink* GetTexEnvUser(size_t index) const { return m_TexEnvUsers[index]; }
    void NotifyUVScaleChanged();
    void NotifyMipBiasChanged();

    // Number of top mip levels skipped on upload. With reloadTextures every texture is unloaded and
    // uploaded again; without, the limit applies from each texture's next upload.
    static int GetMasterTextureLimit();
    static void SetMasterTextureLimit(int limit, bool reloadTextures = true);
    // Mode 0 off, 1 per texture, 2 forced on (levels raised to the forced minimum); re-applies every
    // texture's settings when the mode changes.
    static int GetAnisoLimit();
    static void SetAnisoLimit(int mode);
    // -1 for either value stands for its default (9 for the forced minimum, 16 for the maximum).
    static void SetGlobalAnisoLimits(int forcedMinimum, int maximum);
    // Unloads and/or uploads every live texture in instance-ID order (device loss, recreation), then
    // hands the procedural textures to the procedural materials (IProceduralTextures), which regenerate
    // them.
    static void ReloadAll(bool unload = true, bool load = true, bool forceUnloadAll = false);


protected:
    // Device ID, taken on first use when no device existed at construction.
    TextureID EnsureTextureID();

    TextureSettings m_TextureSettings;
    TextureID m_TextureID;
    TextureUsageMode m_LightmapFormat;
    TextureColorSpace m_ColorSpace;
    float m_UVScaleX;
    float m_UVScaleY;
    float m_TexelSizeX;
    float m_TexelSizeY;

private:
    void ReleaseTextureIDAndUsers();
    static void ApplyAnisoSetting(int mode, bool force);

    std::vector<TexEnvLink*> m_TexEnvUsers;
};

// The installed device, or null when there is none.
GfxDevice* GetGfxDeviceIfAny();

void RegisterClass_Texture();

#pragma once
// RenderSettings (class 104): the per-level manager of a scene's global look: fog, ambient light, the
// default skybox material, the strength of halos and lens flares, the halo falloff texture and the
// default spot-light cookie. Loading and every fog setter push the fog into the device's built-in values
// (nerin_FogStart, nerin_FogEnd, nerin_FogDensity, nerin_FogColor) and the shader library's global fog
// mode (FogMode); the render loops read the ambient colour every frame (SetupAmbient). Its class hooks start and
// stop the light manager and generate the built-in textures. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"

class Texture2D;
namespace Nerin { class Material; }

class RenderSettings : public LevelGameManager
{
    NERIN_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(RenderSettings)
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);
    ~RenderSettings() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Each stores the value, then ApplyFog.
    void SetUseFog(bool fog);
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetAmbientLight(const ColorRGBAf& color);
    // Each stores the value, then ApplyFlareAndHaloStrength.
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetSkyboxMaterial(Nerin::Material* material);
    // Null when unset or unresolvable.
    Nerin::Material* GetSkyboxMaterial() const;

    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }

    void ApplyFog();
    void ApplyHaloTexture();
    void ApplyFlareAndHaloStrength();
    // The ambient light in the active colour space, halved, as the device's fixed-function ambient.
    void SetupAmbient() const;
    // 0 with fog off; else 1 - exp(-(density^2 x distance^2)) whatever the mode.
    float CalcFogFactor(float distance) const;
    // The spot cookie when set, else the built-in "Soft.psd" (looked up once found); null when neither.
    Texture2D* GetDefaultSpotCookie() const;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Nerin::Material> m_SkyboxMaterial;
};

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", TransferMetaFlags(0x800));
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", TransferMetaFlags(0x800));
    transfer.Transfer(m_FogMode, "m_FogMode", TransferMetaFlags(0x800));
    transfer.Transfer(m_FogDensity, "m_FogDensity", TransferMetaFlags(0x800));
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", TransferMetaFlags(0x800));
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", TransferMetaFlags(0x800));
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", TransferMetaFlags(0x800));
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", TransferMetaFlags(0x800));
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();
void RegisterClass_RenderSettings();

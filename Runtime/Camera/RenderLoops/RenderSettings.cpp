#include "Runtime/Camera/RenderLoops/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

NERIN_IMPLEMENT_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
INSTANTIATE_TEMPLATE_TRANSFER(RenderSettings)

namespace
{
    // The fallback cookie of spot lights without one; 0 until found.
    int s_DefaultSpotCookieID = 0;

    void RenderSettingsSetFogVector(BuiltinShaderParamValues& params, int index, float value)
    {
        params.SetVectorParam(index, Vector4f(value, value, value, value));
    }
}

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AmbientLight(0.2F, 0.2F, 0.2F, 1.0F)
    , m_HaloStrength(0.5F)
    , m_FlareStrength(1.0F)
    , m_Fog(false)
    , m_FogMode(kFogExp2)
    , m_FogColor(0.5F, 0.5F, 0.5F, 1.0F)
    , m_LinearFogStart(0.0F)
    , m_LinearFogEnd(300.0F)
    , m_FogDensity(0.01F)
{
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F);
    m_HaloStrength = 0.5F;
    m_FlareStrength = 1.0F;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F);
    m_LinearFogStart = 0.0F;
    m_LinearFogEnd = 300.0F;
    m_FogDensity = 0.01F;
    m_SpotCookie = PPtr<Texture2D>();
    m_HaloTexture = PPtr<Texture2D>();
    m_SkyboxMaterial = PPtr<Nerin::Material>();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::min(std::max(m_FogDensity, 0.0F), 1.0F);
    m_HaloStrength = std::min(std::max(m_HaloStrength, 0.0F), 1.0F);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Before the device is made only the fog mode applies: the device's arrival applies the settings again.
    if (IsGfxDevicePending())
    {
        Tintcraft::g_GlobalFogMode = m_Fog ? m_FogMode : kFogDisabled;
        return;
    }
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_LightTextureB0"), builtintex::GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

void RenderSettings::SetUseFog(bool fog) { m_Fog = fog; ApplyFog(); }
void RenderSettings::SetFogMode(int mode) { m_FogMode = mode; ApplyFog(); }
void RenderSettings::SetFogColor(const ColorRGBAf& color) { m_FogColor = color; ApplyFog(); }
void RenderSettings::SetFogDensity(float density) { m_FogDensity = density; ApplyFog(); }
void RenderSettings::SetLinearFogStart(float start) { m_LinearFogStart = start; ApplyFog(); }
void RenderSettings::SetLinearFogEnd(float end) { m_LinearFogEnd = end; ApplyFog(); }
void RenderSettings::SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; ApplyFog(); }
void RenderSettings::SetHaloStrength(float strength) { m_HaloStrength = strength; ApplyFlareAndHaloStrength(); }
void RenderSettings::SetFlareStrength(float strength) { m_FlareStrength = strength; ApplyFlareAndHaloStrength(); }

void RenderSettings::SetSkyboxMaterial(Nerin::Material* material)
{
    m_SkyboxMaterial = PPtr<Nerin::Material>(material);
}

Nerin::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(m_SkyboxMaterial) : nullptr;
}

void RenderSettings::ApplyFog()
{
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    Tintcraft::g_GlobalFogMode = mode;
    GfxDevice* device = GetGfxDeviceIfMade();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& params = device->GetBuiltinParamValues();
    const bool off = mode == kFogDisabled;
    RenderSettingsSetFogVector(params, kShaderVecFogStart, off ? 10000.0F : m_LinearFogStart);
    RenderSettingsSetFogVector(params, kShaderVecFogEnd, off ? 20000.0F : m_LinearFogEnd);
    RenderSettingsSetFogVector(params, kShaderVecFogDensity, off ? 0.0F : m_FogDensity);
    const ColorRGBAf color = GammaToActiveColorSpace(m_FogColor);
    params.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::ApplyHaloTexture()
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    Texture2D* halo = m_HaloTexture.GetInstanceID() != 0 ? static_cast<Texture2D*>(m_HaloTexture) : nullptr;
    Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_HaloFalloff"), halo != nullptr ? halo : builtintex::GetHaloTexture());
}

void RenderSettings::ApplyFlareAndHaloStrength()
{
    std::vector<int> lights;
    Object::FindAllDerivedObjects(ClassID(Light), &lights);
    for (int id : lights)
        if (Light* light = dynamic_cast<Light*>(Object::IDToPointerNoThreadCheck(id)))
        {
            light->SetupHalo();
            light->SetupFlare();
        }
}

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    const ColorRGBAf c = GammaToActiveColorSpace(m_AmbientLight);
    const float ambient[4] = {c.r * 0.5F, c.g * 0.5F, c.b * 0.5F, c.a * 0.5F};
    GetGfxDevice().SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0F;
    return 1.0F - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (m_SpotCookie.GetInstanceID() != 0)
        if (Texture2D* cookie = static_cast<Texture2D*>(m_SpotCookie))
            return cookie;
    if (s_DefaultSpotCookieID == 0)
        if (Object* soft = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd"))
            s_DefaultSpotCookieID = soft->GetInstanceID();
    return s_DefaultSpotCookieID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(s_DefaultSpotCookieID)) : nullptr;
}

void RenderSettings::InitializeClass()
{
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    LightManager::InitializeClass();
}

void RenderSettings::PostInitializeClass()
{
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    LightManager::CleanupClass();
    s_DefaultSpotCookieID = 0;
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}

// The render settings and quality settings members of the Graphics binding file (declared in
// GraphicsSettingsBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsSettingsBindings.h"

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"

// ---------------------------------------------------------------------------------------------------------
// RenderSettings

bool RenderSettings_Get_Custom_PropFog()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr && settings->GetUseFog();
}

void RenderSettings_Set_Custom_PropFog(unsigned char value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetUseFog(value != 0);
}

int RenderSettings_Get_Custom_PropFogMode()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogMode() : 0;
}

void RenderSettings_Set_Custom_PropFogMode(int value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogMode(value);
}

void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf& value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    value = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf& value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(value);
}

float RenderSettings_Get_Custom_PropFogDensity()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogDensity() : 0.0F;
}

void RenderSettings_Set_Custom_PropFogDensity(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogDensity(value);
}

float RenderSettings_Get_Custom_PropFogStartDistance()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogStart() : 0.0F;
}

void RenderSettings_Set_Custom_PropFogStartDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogStart(value);
}

float RenderSettings_Get_Custom_PropFogEndDistance()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0F;
}

void RenderSettings_Set_Custom_PropFogEndDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogEnd(value);
}

void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf& value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    value = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf& value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(value);
}

float RenderSettings_Get_Custom_PropHaloStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.0F;
}

void RenderSettings_Set_Custom_PropHaloStrength(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetHaloStrength(value);
}

float RenderSettings_Get_Custom_PropFlareStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 0.0F;
}

void RenderSettings_Set_Custom_PropFlareStrength(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFlareStrength(value);
}

ScriptingObjectPtr RenderSettings_Get_Custom_PropSkybox()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return ObjectToScriptingObjectImpl(settings != nullptr ? settings->GetSkyboxMaterial() : nullptr);
}

// A null or destroyed material clears the skybox.
void RenderSettings_Set_Custom_PropSkybox(ScriptingObjectPtr material)
{
    Nerin::Material* skybox = ResolveBindingObject<Nerin::Material>(material);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(skybox);
}

// ---------------------------------------------------------------------------------------------------------
// QualitySettings: getters read the current level's record, setters go through the manager.

static const QualitySettings::QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? &settings->GetCurrent() : nullptr;
}

ScriptingArrayPtr QualitySettings_Get_Custom_PropNames()
{
    std::vector<std::string> names;
    if (QualitySettings* settings = GetQualitySettingsPtr())
        names = settings->GetQualitySettingsNames();
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr || common->string == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(common->string, int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(array, i, CreateScriptingString(names[i].c_str()));
    return array;
}

int QualitySettings_CUSTOM_GetQualityLevel()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, applyExpensiveChanges != 0);
}

int QualitySettings_Get_Custom_PropCurrentLevel()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_Set_Custom_PropCurrentLevel(int index)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, true);
}

void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(settings->GetCurrentIndex() + 1, applyExpensiveChanges != 0);
}

void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(settings->GetCurrentIndex() - 1, applyExpensiveChanges != 0);
}

int QualitySettings_Get_Custom_PropPixelLightCount()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->pixelLightCount) : 0;
}

void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetPixelLightCount(value);
}

int QualitySettings_Get_Custom_PropShadowProjection()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->shadowProjection) : 0;
}

void QualitySettings_Set_Custom_PropShadowProjection(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowProjection(value);
}

int QualitySettings_Get_Custom_PropShadowCascades()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->shadowCascades) : 0;
}

void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowCascades(value);
}

float QualitySettings_Get_Custom_PropShadowDistance()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? float(current->shadowDistance) : 0.0F;
}

void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowDistance(value);
}

int QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->textureQuality) : 0;
}

void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetMasterTextureLimit(value);
}

float QualitySettings_Get_Custom_PropLodBias()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? float(current->lodBias) : 0.0F;
}

void QualitySettings_Set_Custom_PropLodBias(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetLODBias(value);
}

int QualitySettings_Get_Custom_PropMaximumLODLevel()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->maximumLODLevel) : 0;
}

void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetMaximumLODLevel(value);
}

int QualitySettings_Get_Custom_PropParticleRaycastBudget()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->particleRaycastBudget) : 0;
}

void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetParticleRaycastBudget(value);
}

bool QualitySettings_Get_Custom_PropSoftVegetation()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? current->softVegetation : false;
}

void QualitySettings_Set_Custom_PropSoftVegetation(unsigned char value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetSoftVegetation(value != 0);
}

int QualitySettings_Get_Custom_PropVSyncCount()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->vSyncCount) : 0;
}

void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetVSyncCount(value);
}

int QualitySettings_Get_Custom_PropAntiAliasing()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->antiAliasing) : 0;
}

void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetAntiAliasing(value);
}

int QualitySettings_Get_Custom_PropBlendWeights()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->blendWeights) : 0;
}

void QualitySettings_Set_Custom_PropBlendWeights(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetBlendWeights(value);
}

// The global anisotropic-filtering mode of textures, not a field of the record.
int QualitySettings_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}

int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : 0;
}

// Clamped to -1..10 before it reaches the device.
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    const int frames = value < -1 ? -1 : value > 10 ? 10 : value;
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(frames);
}

int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}

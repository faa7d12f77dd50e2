#pragma once
// The level's render settings (RenderSettings) and the quality settings (QualitySettings): entries of the
// Graphics binding file, defined in GraphicsSettingsBindings.cpp. Without a level's render settings or the
// global quality settings the getters read 0 and the setters change nothing.

#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingTypes.h"

bool RenderSettings_Get_Custom_PropFog();
void RenderSettings_Set_Custom_PropFog(unsigned char value);
int RenderSettings_Get_Custom_PropFogMode();
void RenderSettings_Set_Custom_PropFogMode(int value);
void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf& value);
void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf& value);
float RenderSettings_Get_Custom_PropFogDensity();
void RenderSettings_Set_Custom_PropFogDensity(float value);
float RenderSettings_Get_Custom_PropFogStartDistance();
void RenderSettings_Set_Custom_PropFogStartDistance(float value);
float RenderSettings_Get_Custom_PropFogEndDistance();
void RenderSettings_Set_Custom_PropFogEndDistance(float value);
void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf& value);
void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf& value);
float RenderSettings_Get_Custom_PropHaloStrength();
void RenderSettings_Set_Custom_PropHaloStrength(float value);
float RenderSettings_Get_Custom_PropFlareStrength();
void RenderSettings_Set_Custom_PropFlareStrength(float value);
ScriptingObjectPtr RenderSettings_Get_Custom_PropSkybox();
void RenderSettings_Set_Custom_PropSkybox(ScriptingObjectPtr material);
ScriptingArrayPtr QualitySettings_Get_Custom_PropNames();
int QualitySettings_CUSTOM_GetQualityLevel();
void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges);
int QualitySettings_Get_Custom_PropCurrentLevel();
void QualitySettings_Set_Custom_PropCurrentLevel(int index);
void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges);
void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges);
int QualitySettings_Get_Custom_PropPixelLightCount();
void QualitySettings_Set_Custom_PropPixelLightCount(int value);
int QualitySettings_Get_Custom_PropShadowProjection();
void QualitySettings_Set_Custom_PropShadowProjection(int value);
int QualitySettings_Get_Custom_PropShadowCascades();
void QualitySettings_Set_Custom_PropShadowCascades(int value);
float QualitySettings_Get_Custom_PropShadowDistance();
void QualitySettings_Set_Custom_PropShadowDistance(float value);
int QualitySettings_Get_Custom_PropMasterTextureLimit();
void QualitySettings_Set_Custom_PropMasterTextureLimit(int value);
float QualitySettings_Get_Custom_PropLodBias();
void QualitySettings_Set_Custom_PropLodBias(float value);
int QualitySettings_Get_Custom_PropMaximumLODLevel();
void QualitySettings_Set_Custom_PropMaximumLODLevel(int value);
int QualitySettings_Get_Custom_PropParticleRaycastBudget();
void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value);
bool QualitySettings_Get_Custom_PropSoftVegetation();
void QualitySettings_Set_Custom_PropSoftVegetation(unsigned char value);
int QualitySettings_Get_Custom_PropVSyncCount();
void QualitySettings_Set_Custom_PropVSyncCount(int value);
int QualitySettings_Get_Custom_PropAntiAliasing();
void QualitySettings_Set_Custom_PropAntiAliasing(int value);
int QualitySettings_Get_Custom_PropBlendWeights();
void QualitySettings_Set_Custom_PropBlendWeights(int value);
int QualitySettings_Get_Custom_PropAnisotropicFiltering();
void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value);
int QualitySettings_Get_Custom_PropMaxQueuedFrames();
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value);
int QualitySettings_Get_Custom_PropDesiredColorSpace();
int QualitySettings_Get_Custom_PropActiveColorSpace();

#pragma once
// Per-object and per-draw state that every render loop sets the same way: the object's lightmap
// (keywords, textures, scale and offset), its scale and level-of-detail fade, the quality options a pass
// may require, and the renderer's own property overrides. Each changes global state (the keyword mask,
// the device's built-in values), so a loop calls it immediately before the draw it prepares. Main thread.

#include <cstdint>

#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class GfxDevice;
class LightmapSettings;
class Shader;
namespace Nerin { class Material; }

// A LOD fade of exactly this value means the object is not fading.
const float kLODFadeNotFading = 0.999F;
// Bit 0 of the render options: the quality level has soft vegetation on.
const uint32_t kRenderOptionSoftVegetation = 1;

// True when the object is lightmapped (an index below the table size whose entry has a lightmap), after
// setting the lightmap keywords and, when lightmapped, the lightmap textures and values. Null settings:
// not lightmapped.
bool SetupObjectLightmaps(const LightmapSettings* settings, unsigned lightmapIndex, const Vector4f& scaleOffset, bool setTextureMatrix);
// nerin_Scale = (0, 0, lodFade, invScale) and "ENABLE_LOD_FADE" unless lodFade is exactly 0.999.
void SetObjectScale(GfxDevice& device, float lodFade, float invScale);
uint32_t GetCurrentRenderOptions();
// Whether a pass's option requirements (the low 16 bits of its pass options) are met.
bool ArePassOptionsMet(uint32_t passOptions, uint32_t renderOptions);
// Whether pass `passIndex` of the material's shader's active sub-shader may be drawn now.
bool CheckShouldRenderPass(int passIndex, Nerin::Material& material);
// The entries of the renderer's property block that the fixed-function state of the shader's sub-shader
// refers to (floats, colours and matrices) are set on the material, where fixed-function passes read
// them; then the device's property cache is invalidated. True when the renderer has a block. The block
// reaches the programs through the renderer's own Render, which hands it to the device for its draw.
bool ApplyCustomProperties(BaseRenderer& renderer, Nerin::Material* material, Shader* shader, int subShaderIndex);
// The keyword indices of the lightmap and LOD-fade keywords (interned on first use).
int GetLightmapOnKeyword();
int GetLightmapOffKeyword();
int GetDirLightmapOnKeyword();
int GetDirLightmapOffKeyword();
int GetLODFadeKeyword();

// Draws every pass of every loaded shader once (each keyword variant of its programs), with the shader's
// default properties and a degenerate triangle, so that the driver compiles the programs before they are
// needed. A pass or program shared by several shaders is drawn once. Logs the shaders and combinations
// warmed and the time taken; does nothing when the device has no dynamic vertex buffer room.
void WarmupAllShaders();

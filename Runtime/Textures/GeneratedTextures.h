#pragma once
// The textures the engine makes in code instead of loading: white, black, red, gray, a gray ramp, a
// flat normal map, a halo spot, a light-attenuation ramp, a random-rotation noise texture, the
// level-of-detail dither mask and one default texture per dimension for empty texture properties.
// GenerateBuiltinTextures makes them once per process, after the device exists; ReinitBuiltinTextures
// binds them to the device's built-in texture names again (after the device's resources are
// recreated). The objects live until the process ends. Main thread only.
//
// Volume textures (the default 3D texture and the dither mask) are made only on a device with volume
// textures. The device keeps one texture environment per built-in texture name, made on first binding;
// DestroyBuiltinTexEnvs frees them (shader clean-up).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/TextureFormat.h"

class Texture;
class Texture2D;

namespace builtintex
{
void GenerateBuiltinTextures();
void ReinitBuiltinTextures();

// Null before generation (the dither mask also when no volume texture could be made).
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
Texture* GetDitherMaskTexture();
// 0 before generation.
TextureID GetBlackTextureID();
// The default texture of a dimension; 0 for none, 1 and values outside 0..5.
TextureID GetDefaultTexture(TextureDimension dimension);

// Frees the device's built-in texture environments; nothing without a device.
void DestroyBuiltinTexEnvs();
} // namespace builtintex

#pragma once
// Fixed-function texture stages of a pass turned into texture-environment combine state. Each stage
// carries a colour and an alpha combiner word:
//   bits 0-1 source A, 2-7 operand A, 8-15 combine mode, 16-17 source B, 18-23 operand B, 24-31 scale.
// With bit 15 clear the mode byte is a function (replace, modulate, add, add signed, subtract,
// interpolate, dot3 rgb, dot3 rgba); with bit 15 set the word blends three arguments: bits 8-9 source C,
// 11-12 operand C, 13-14 blend kind (interpolate, B*C+A, B*C+A-0.5, B*C-A). Words are applied only when
// they differ from the unit's cached ones.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

namespace Tintcraft
{
struct TextureBinding;
class PropertySheet;
}
namespace Tintcraft { struct TexEnvData; }
struct DeviceStateGL;
class GfxDeviceGL;
class Vector4f;

struct TextureCombinersGL
{
    int count = 0;
    // The pass's bindings; borrowed, the pass outlives the object.
    const Tintcraft::TextureBinding* bindings = nullptr;

    // Null when there are more stages than texture units, a colour word is not supported, or (with a
    // property sheet) a stage's texture cannot be used. Freed by Destroy.
    static TextureCombinersGL* Create(int count, const Tintcraft::TextureBinding* bindings, const Tintcraft::PropertySheet* properties);
    static void Destroy(TextureCombinersGL* combiners);
    static bool IsCombineModeSupported(uint32_t word);
};

TextureCombinersGL* GetTextureCombinersGL(TextureCombinersHandle handle);

// Applies both words to the selected texture unit, each only when it differs from its cached value,
// and stores the applied words in the cache.
void ApplyCombinerGL(int& cachedColor, int& cachedAlpha, uint32_t color, uint32_t alpha);

// The device's SetTextureCombiners: flattens each stage's texture environment and constant colour from
// the sheet, then hands both arrays to SetTextureCombinersThreadable.
void SetTextureCombinersGL(GfxDeviceGL& device, TextureCombinersHandle handle, const Tintcraft::PropertySheet* properties);
// The stage part of SetTextureCombinersThreadable: binds each stage's texture environment on its unit,
// sets its constant colour and combiner words; returns the number of units set (the caller clears the
// rest).
int ApplyTextureCombinersGL(DeviceStateGL& state, TextureCombinersHandle handle, const Tintcraft::TexEnvData* texEnvData, const Vector4f* colors);

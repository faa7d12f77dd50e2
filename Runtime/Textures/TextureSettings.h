#pragma once
// How one texture is sampled: filter mode, anisotropic level, mip bias and wrap mode, a plain 16-byte
// value inside every texture. Apply hands the record to the installed device, clamping the anisotropic
// level to the two process-wide limits at the moment of the call; the mip bias does not go to the
// device (the texture passes it to its texture environments). Main thread only; the limits are plain
// globals without locking.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct TextureSettings
{
    DECLARE_SERIALIZE_NO_PPTR(GLTextureSettings)

    int32_t m_FilterMode; // TextureFilterMode: 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso;      // requested anisotropic level; 0 turns anisotropic filtering off
    float m_MipBias;
    int32_t m_WrapMode; // TextureWrapMode: 0 repeat, 1 clamp

    TextureSettings() { Reset(); }

    // Bilinear, level 1, bias 0, repeat.
    void Reset();
    // Clamps the filter mode into 0..2 and the wrap mode into 0..1; level and bias stay as they are.
    void CheckConsistency();
    // The level Apply sends: 1 when the level is 0 or filtering is point, else the level raised to the
    // minimum limit and lowered to the maximum limit.
    int GetEffectiveAnisoLevel() const;
    // SetTextureParams on the installed device (nothing when there is none).
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace) const;

    // Stores both limits as given, then logs "gUserMinAniso < 1" / "gUserMaxAniso > 16" for values out
    // of range. The limits start at 1 and 16.
    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);
};
static_assert(sizeof(TextureSettings) == 16, "four 32-bit fields back to back");

template <class TransferFunction> void TextureSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_FilterMode);
    TRANSFER(m_Aniso);
    TRANSFER(m_MipBias);
    TRANSFER(m_WrapMode);
}

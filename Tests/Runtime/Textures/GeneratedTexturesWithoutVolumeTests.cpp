// The built-in textures on a device without volume textures or cube maps: no default 3D or cube
// texture and no dither mask, and its built-in name is bound to nothing.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

TEST(GeneratedTexturesWithoutVolume, NoDitherMaskAndNoVolumeOrCubeDefaults)
{
    gGraphicsCaps = GraphicsCaps();
    gGraphicsCaps.npotSupport = kNPOTFull;
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlphaLum16] = false;
    TextureTestDevice* device = new TextureTestDevice();
    SetGfxDevice(device);
    TexEnvTexturesScope texEnvTextures;
    builtintex::GenerateBuiltinTextures();

    EXPECT_EQ(nullptr, builtintex::GetDitherMaskTexture());
    EXPECT_EQ(0u, builtintex::GetDefaultTexture(kTexDim3D));
    EXPECT_EQ(0u, builtintex::GetDefaultTexture(kTexDimCUBE));
    EXPECT_NE(0u, builtintex::GetDefaultTexture(kTexDim2D));
    EXPECT_EQ(10u, device->uploads.size());

    // Without a usable 16-bit alpha format the attenuation ramp is 8-bit.
    Texture2D* attenuation = builtintex::GetAttenuationTexture();
    ASSERT_NE(nullptr, attenuation);
    EXPECT_EQ(kTexFormatAlpha8, attenuation->GetTextureFormat());
    EXPECT_EQ(255, attenuation->GetRawImageData()[0]);

    int ditherIndex = -1, vectorIndex = -1;
    ASSERT_TRUE(IsTexEnvBuiltinParam("_DitherMaskLOD", &ditherIndex));
    ASSERT_TRUE(IsVectorBuiltinParam("_DitherMaskLOD_TexelSize", &vectorIndex));
    const Tintcraft::TexEnv* dither = device->GetBuiltinParamValues().GetTexEnvParam(ditherIndex);
    ASSERT_NE(nullptr, dither);
    EXPECT_FALSE(dither->HasTexture());
    const Vector4f& texelSize = device->GetBuiltinParamValues().GetVectorParam(vectorIndex);
    EXPECT_EQ(0.0F, texelSize.x);
    EXPECT_EQ(0.0F, texelSize.z);
    builtintex::DestroyBuiltinTexEnvs();
    EXPECT_EQ(nullptr, device->GetBuiltinParamValues().GetTexEnvParam(ditherIndex));
}

#include "Runtime/Textures/GeneratedTextures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
const int kBuiltinHideFlags = 13;

int gWhiteTex = 0;
int gBlackTex = 0;
int gAttenuationTex = 0;
int gHaloTex = 0;
int gDitherMaskTex = 0;
int s_RedTex = 0;
int s_GrayTex = 0;
int s_GrayRampTex = 0;
int s_NormalMapTex = 0;
int s_RandomRotationTex = 0;
TextureID gDefaultTextures[kTexDimCount] = {};
bool s_Generated = false;

// The engine's random sequence from its start state (seed 0): xorshift-128.
struct Xorshift128
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
Xorshift128 s_Random;

uint8_t ToByte(float value)
{
    return uint8_t(int(std::clamp(value, 0.0F, 1.0F) * 255.0F + 0.5F));
}

// The light falloff over normalized distance t, as lights evaluate it.
float AttenuateNormalized(float t)
{
    const float atten = 1.0F / (1.0F + 25.0F * t);
    if (t < 0.64000005F)
        return atten;
    if (t > 1.0F)
        return 0.0F;
    return atten * ((t - 0.64000005F) / -0.35999995F + 1.0F);
}

template <class T> T* ResolveBuiltin(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

template <class T> T* CreateBuiltinObject()
{
    T* texture = CreateObjectFromCode<T>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
    texture->SetHideFlags(kBuiltinHideFlags);
    return texture;
}

// A 2D texture filled by texel(bytes, x, y, width, height); mip maps are rebuilt from level 0.
template <class TexelFunction>
Texture2D* BuildTexture(int width, int height, TextureFormat format, bool mipMaps, TexelFunction texel)
{
    Texture2D* texture = CreateBuiltinObject<Texture2D>();
    texture->InitTexture(width, height, format, mipMaps ? int(Texture2D::kInitMipMaps) : 0, 1);
    texture->GetSettings().m_Aniso = 0;
    uint8_t* data = texture->GetRawImageData();
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    const int rows = std::min(texture->GetGLHeight(), height);
    const int columns = std::min(texture->GetGLWidth(), width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            texel(data + (size_t(y) * width + x) * bytesPerPixel, x, y, width, height);
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// A volume texture of the given texels (z, then y, then x), without mip maps, uploaded; null when it
// cannot be made.
Texture3D* BuildVolumeTexture(int width, int height, int depth, TextureFormat format, const uint8_t* texels,
                              int filterMode, int anisoLevel)
{
    Texture3D* texture = CreateBuiltinObject<Texture3D>();
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    std::memcpy(texture->GetImageData(), texels, texture->GetDataSize());
    texture->GetSettings().m_FilterMode = filterMode;
    texture->GetSettings().m_Aniso = anisoLevel;
    texture->UpdateImageData(false);
    return texture;
}

Texture2D* BuildSolidTexture(int size, bool mipMaps, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return BuildTexture(size, size, kTexFormatRGBA32, mipMaps,
                        [=](uint8_t* t, int, int, int, int)
                        {
                            t[0] = r;
                            t[1] = g;
                            t[2] = b;
                            t[3] = a;
                        });
}

// Face orientation of the cube texel directions.
const float kCubeXSign[6] = {-1, 1, 1, 1, 1, -1};
const float kCubeYSign[6] = {-1, -1, 1, -1, -1, -1};
const float kCubeZSign[6] = {1, -1, 1, -1, 1, -1};
const int kCubeXRemap[6] = {2, 2, 0, 0, 0, 0};
const int kCubeYRemap[6] = {1, 1, 2, 2, 1, 1};
const int kCubeZRemap[6] = {0, 0, 1, 1, 2, 2};

// A cube map filled by texel(bytes, direction); no mip maps, clamped.
template <class TexelFunction> Cubemap* BuildCubeTexture(int size, TextureFormat format, TexelFunction texel)
{
    Cubemap* cube = CreateBuiltinObject<Cubemap>();
    if (!cube->InitTexture(size, size, format, 0, 6))
        return cube;
    uint8_t* data = cube->GetRawImageData();
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    for (int f = 0; f < 6; ++f)
    {
        uint8_t* face = data + size_t(f) * cube->GetCompleteImageSize();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float u = (2.0F * float(x) / float(size) - 1.0F) * kCubeXSign[f];
                const float v = (2.0F * float(y) / float(size) - 1.0F) * kCubeYSign[f];
                float direction[3];
                direction[kCubeXRemap[f]] = u;
                direction[kCubeYRemap[f]] = v;
                direction[kCubeZRemap[f]] = kCubeZSign[f];
                texel(face + (size_t(y) * size + x) * bytesPerPixel, direction);
            }
    }
    cube->UpdateImageDataDontTouchMipmap();
    cube->GetSettings().m_WrapMode = kTexWrapClamp;
    cube->ApplySettings();
    return cube;
}

void ClampAndApply(Texture2D* texture)
{
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->ApplySettings();
}

struct BuiltinBinding
{
    const char* name;
    const int* instanceID;
};

const BuiltinBinding kBuiltinBindings[] = {
    {"white", &gWhiteTex},
    {"black", &gBlackTex},
    {"red", &s_RedTex},
    {"gray", &s_GrayTex},
    {"grey", &s_GrayTex},
    {"grayscaleRamp", &s_GrayRampTex},
    {"greyscaleRamp", &s_GrayRampTex},
    {"bump", &s_NormalMapTex},
    {"lightmap", &gBlackTex},
    {"nerin_Lightmap", &gBlackTex},
    {"nerin_LightmapInd", &gBlackTex},
    {"nerin_LightmapThird", &gBlackTex},
    {"_DitherMaskLOD", &gDitherMaskTex},
    {"nerin_RandomRotation16", &s_RandomRotationTex},
};

// Binds the device's built-in texture environment index to texture (null: to no texture).
void BindBuiltinTexEnv(GfxDevice& device, int index, Texture* texture)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Tintcraft::TexEnv* env = values.GetTexEnvParam(index);
    if (env == nullptr)
    {
        env = NERIN_NEW(Tintcraft::TexEnv, kMemShader)();
        values.SetTexEnvParam(index, env);
    }
    env->InitFromTexture(texture, nullptr, -1);
}
} // namespace

namespace builtintex
{
void DestroyBuiltinTexEnvs()
{
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 0; i < kShaderTexEnvBuiltinCount; ++i)
    {
        if (Tintcraft::TexEnv* env = values.GetTexEnvParam(i))
            NERIN_DELETE(env, kMemShader);
        values.SetTexEnvParam(i, nullptr);
    }
}

Texture2D* GetWhiteTexture()
{
    return ResolveBuiltin<Texture2D>(gWhiteTex);
}
Texture2D* GetBlackTexture()
{
    return ResolveBuiltin<Texture2D>(gBlackTex);
}
Texture2D* GetHaloTexture()
{
    return ResolveBuiltin<Texture2D>(gHaloTex);
}
Texture2D* GetAttenuationTexture()
{
    return ResolveBuiltin<Texture2D>(gAttenuationTex);
}
Texture* GetDitherMaskTexture()
{
    return ResolveBuiltin<Texture>(gDitherMaskTex);
}

TextureID GetBlackTextureID()
{
    Texture2D* black = GetBlackTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

TextureID GetDefaultTexture(TextureDimension dimension)
{
    if (dimension < 0 || dimension >= kTexDimCount)
        return 0;
    return gDefaultTextures[dimension];
}

void GenerateBuiltinTextures()
{
    // Their formats follow the device's capabilities: a device made later generates them on arrival.
    if (s_Generated || IsGfxDevicePending())
        return;
    s_Generated = true;

    s_NormalMapTex = BuildSolidTexture(4, false, 127, 127, 255, 127)->GetInstanceID();
    gWhiteTex = BuildSolidTexture(4, false, 255, 255, 255, 255)->GetInstanceID();
    gBlackTex = BuildSolidTexture(4, false, 0, 0, 0, 0)->GetInstanceID();

    const float angleScale = std::bit_cast<float>(0x34000001u); // one unit in the last place above 2^-23
    s_RandomRotationTex = BuildTexture(16, 16, kTexFormatRGBA32, false,
                                       [angleScale](uint8_t* t, int, int, int, int)
                                       {
                                           const float angle =
                                               float(s_Random.Next() & 0x7FFFFFu) * angleScale * 6.2831855F;
                                           const float s = std::sin(angle);
                                           const float c = std::cos(angle);
                                           t[0] = ToByte(c * 0.5F + 0.5F);
                                           t[1] = ToByte(-0.5F * s + 0.5F);
                                           t[2] = ToByte(s * 0.5F + 0.5F);
                                           t[3] = t[0];
                                       })
                              ->GetInstanceID();

    s_RedTex = BuildSolidTexture(4, true, 255, 0, 0, 0)->GetInstanceID();
    s_GrayTex = BuildSolidTexture(4, false, 127, 127, 127, 127)->GetInstanceID();

    Texture2D* ramp =
        BuildTexture(256, 2, kTexFormatRGBA32, false, [](uint8_t* t, int x, int, int, int) { std::memset(t, x, 4); });
    ClampAndApply(ramp);
    s_GrayRampTex = ramp->GetInstanceID();

    Texture2D* halo = BuildTexture(64, 64, kTexFormatAlpha8, false,
                                   [](uint8_t* t, int x, int y, int width, int height)
                                   {
                                       const int halfWidth = width / 2, halfHeight = height / 2;
                                       const float dx = float(x - halfWidth) / float(halfWidth);
                                       const float dy = float(y - halfHeight) / float(halfHeight);
                                       const float r = std::min(1.0F, dx * dx + dy * dy);
                                       t[0] = uint8_t(int((1.0F - r) * 255.0F + 0.5F));
                                   });
    ClampAndApply(halo);
    gHaloTex = halo->GetInstanceID();

    const bool sixteenBit = gGraphicsCaps.supportsTextureFormat[kTexFormatAlphaLum16];
    Texture2D* attenuation = BuildTexture(1024, 1, sixteenBit ? kTexFormatAlphaLum16 : kTexFormatAlpha8, false,
                                          [sixteenBit](uint8_t* t, int x, int, int width, int)
                                          {
                                              const float a = AttenuateNormalized(float(x) / float(width));
                                              if (sixteenBit)
                                              {
                                                  const uint16_t value = uint16_t(int(a * 65535.0F + 0.5F));
                                                  std::memcpy(t, &value, sizeof(value));
                                              }
                                              else
                                                  t[0] = uint8_t(int(a * 255.0F + 0.5F));
                                          });
    ClampAndApply(attenuation);
    gAttenuationTex = attenuation->GetInstanceID();

    Texture2D* default2D =
        BuildTexture(16, 16, kTexFormatRGBA32, false, [](uint8_t* t, int, int, int, int) { std::memset(t, 128, 4); });
    gDefaultTextures[kTexDim2D] = default2D->GetTextureID();

    const bool hasVolume = gGraphicsCaps.has3DTextures;
    if (hasVolume)
    {
        const uint8_t grey[4] = {128, 128, 128, 128};
        if (Texture3D* default3D = BuildVolumeTexture(1, 1, 1, kTexFormatRGBA32, grey, kTexFilterBilinear, 1))
            gDefaultTextures[kTexDim3D] = default3D->GetTextureID();
    }

    if (gGraphicsCaps.hasCubeTextures)
    {
        Cubemap* cube = BuildCubeTexture(1, kTexFormatRGBA32, [](uint8_t* t, const float*) { std::memset(t, 128, 4); });
        gDefaultTextures[kTexDimCUBE] = cube->GetTextureID();
    }

    if (hasVolume)
    {
        static const uint8_t kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
        uint8_t texels[16 * 16];
        for (int slice = 0; slice < 8; ++slice)
            for (int i = 0; i < 16; ++i)
            {
                const uint8_t value = kMask[i] < slice ? 255 : 0;
                texels[slice * 16 + i] = value;
                texels[(15 - slice) * 16 + i] = uint8_t(255 - value);
            }
        if (Texture3D* dither = BuildVolumeTexture(4, 4, 16, kTexFormatAlpha8, texels, kTexFilterNearest, 0))
            gDitherMaskTex = dither->GetInstanceID();
    }

    gDefaultTextures[kTexDimAny] = gDefaultTextures[kTexDim2D];
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    GfxDevice* device = GetGfxDeviceIfAny();
    for (const BuiltinBinding& binding : kBuiltinBindings)
    {
        Texture* texture = ResolveBuiltin<Texture>(*binding.instanceID);
        int texEnvIndex = -1;
        if (device != nullptr && IsTexEnvBuiltinParam(binding.name, &texEnvIndex))
            BindBuiltinTexEnv(*device, texEnvIndex, texture);
        int vectorIndex = -1;
        if (texture != nullptr && device != nullptr &&
            IsVectorBuiltinParam((std::string(binding.name) + "_TexelSize").c_str(), &vectorIndex))
            device->GetBuiltinParamValues().SetVectorParam(
                vectorIndex, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                                      float(texture->GetGLHeight())));
    }
}
} // namespace builtintex

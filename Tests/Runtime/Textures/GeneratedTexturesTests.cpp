// The built-in textures on a device with cube maps and volume textures: every texel against the
// formulas, written out here on their own, the generation order and its one-time run, the default
// texture per dimension, the volume textures (default 3D texture and dither mask), and the bindings of
// the built-in names.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
// One device for the whole run: the built-in textures live until the process ends.
TextureTestDevice* s_Device = nullptr;
TexEnvTexturesScope* s_TexEnvTextures = nullptr;

// The device's built-in environments that exist.
int CountBuiltinTexEnvs()
{
    int count = 0;
    for (int i = 0; i < kShaderTexEnvBuiltinCount; ++i)
        count += s_Device->GetBuiltinParamValues().GetTexEnvParam(i) != nullptr;
    return count;
}

class GeneratedTextures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gGraphicsCaps = GraphicsCaps();
        gGraphicsCaps.npotSupport = kNPOTFull;
        gGraphicsCaps.hasCubeTextures = true;
        gGraphicsCaps.has3DTextures = true;
        s_Device = new TextureTestDevice();
        SetGfxDevice(s_Device);
        s_TexEnvTextures = new TexEnvTexturesScope();
        builtintex::GenerateBuiltinTextures();
    }
    static const UploadCall& Upload(size_t i) { return s_Device->uploads.at(i); }
};

std::vector<uint8_t> Solid(int texels, std::initializer_list<uint8_t> rgba)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < texels; ++i)
        out.insert(out.end(), rgba);
    return out;
}

int TexEnvIndex(const char* name)
{
    int index = -1;
    EXPECT_TRUE(IsTexEnvBuiltinParam(name, &index)) << name;
    return index;
}

int VectorIndex(const char* name)
{
    int index = -1;
    EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
    return index;
}
} // namespace

TEST_F(GeneratedTextures, UploadsInGenerationOrderWithTheirTexels)
{
    // normal map, white, black, random rotation, red, gray, gray ramp, halo, attenuation, default 2D,
    // default cube (the volume textures are uploaded as such).
    ASSERT_EQ(11u, s_Device->uploads.size());
    struct Case
    {
        size_t index;
        int width, height;
        TextureFormat format;
        std::vector<uint8_t> level0;
    };
    std::vector<uint8_t> ramp;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.insert(ramp.end(), {uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)});
    const Case cases[] = {
        {0, 4, 4, kTexFormatRGBA32, Solid(16, {127, 127, 255, 127})},
        {1, 4, 4, kTexFormatRGBA32, Solid(16, {255, 255, 255, 255})},
        {2, 4, 4, kTexFormatRGBA32, Solid(16, {0, 0, 0, 0})},
        {4, 4, 4, kTexFormatRGBA32, Solid(16, {255, 0, 0, 0})},
        {5, 4, 4, kTexFormatRGBA32, Solid(16, {127, 127, 127, 127})},
        {6, 256, 2, kTexFormatRGBA32, ramp},
        {9, 16, 16, kTexFormatRGBA32, Solid(256, {128, 128, 128, 128})},
        {10, 1, 1, kTexFormatRGBA32, Solid(6, {128, 128, 128, 128})},
    };
    for (const Case& c : cases)
    {
        const UploadCall& u = Upload(c.index);
        EXPECT_EQ(c.width, u.width) << c.index;
        EXPECT_EQ(c.height, u.height) << c.index;
        EXPECT_EQ(c.format, u.format) << c.index;
        ASSERT_GE(u.data.size(), c.level0.size()) << c.index;
        EXPECT_EQ(c.level0, std::vector<uint8_t>(u.data.begin(), u.data.begin() + c.level0.size())) << c.index;
    }
    // Only the red texture has mip maps, rebuilt from its top level.
    EXPECT_EQ(3, Upload(4).mipCount);
    EXPECT_EQ(Solid(16 + 4 + 1, {255, 0, 0, 0}), Upload(4).data);
    EXPECT_EQ(1, Upload(1).mipCount);
    EXPECT_EQ(kTexDimCUBE, Upload(10).dimension);
}

TEST_F(GeneratedTextures, RandomRotationFollowsTheSeededSequence)
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    std::vector<uint8_t> expected;
    const float ulpAbove = std::bit_cast<float>(0x34000001u);
    auto byte = [](float v) { return uint8_t(int(std::min(std::max(v, 0.0F), 1.0F) * 255.0F + 0.5F)); };
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        if (i == 0)
        {
            EXPECT_EQ(0x714ACB3Fu ^ (0x714ACB3Fu >> 19), w);
        }
        const float angle = float(w & 0x7FFFFFu) * ulpAbove * 6.2831855F;
        const float s = std::sin(angle), c = std::cos(angle);
        const uint8_t r = byte(c * 0.5F + 0.5F);
        expected.insert(expected.end(), {r, byte(-0.5F * s + 0.5F), byte(s * 0.5F + 0.5F), r});
    }
    const UploadCall& u = Upload(3);
    EXPECT_EQ(16, u.width);
    EXPECT_EQ(expected, u.data);
}

TEST_F(GeneratedTextures, HaloIsARadialFalloff)
{
    Texture2D* halo = builtintex::GetHaloTexture();
    ASSERT_NE(nullptr, halo);
    EXPECT_EQ(kTexFormatAlpha8, halo->GetTextureFormat());
    const uint8_t* data = halo->GetRawImageData();
    EXPECT_EQ(255, data[32 * 64 + 32]);
    EXPECT_EQ(0, data[32 * 64 + 0]);
    EXPECT_EQ(0, data[0 * 64 + 32]);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = (x - 32) / 32.0F, dy = (y - 32) / 32.0F;
            const float r = std::min(1.0F, dx * dx + dy * dy);
            ASSERT_EQ(int((1.0F - r) * 255.0F + 0.5F), data[y * 64 + x]) << x << "," << y;
        }
    EXPECT_EQ(1, halo->GetWrapMode());
}

TEST_F(GeneratedTextures, AttenuationFollowsTheLightFalloff)
{
    Texture2D* attenuation = builtintex::GetAttenuationTexture();
    ASSERT_NE(nullptr, attenuation);
    ASSERT_EQ(kTexFormatAlphaLum16, attenuation->GetTextureFormat());
    EXPECT_EQ(1024, attenuation->GetDataWidth());
    const uint16_t* values = reinterpret_cast<const uint16_t*>(attenuation->GetRawImageData());
    EXPECT_EQ(65535, values[0]);
    for (int x = 0; x < 1024; ++x)
    {
        const float t = x / 1024.0F;
        float a = 1.0F / (1.0F + 25.0F * t);
        if (t >= 0.64000005F)
            a = t > 1.0F ? 0.0F : a * ((t - 0.64000005F) / -0.35999995F + 1.0F);
        ASSERT_EQ(int(a * 65535.0F + 0.5F), values[x]) << x;
    }
    // No jump where the ramp starts bending to zero.
    EXPECT_LT(std::abs(int(values[655]) - int(values[656])), 100);
    EXPECT_EQ(1, attenuation->GetWrapMode());
}

TEST_F(GeneratedTextures, DefaultTexturePerDimension)
{
    const TextureID twoD = builtintex::GetDefaultTexture(kTexDim2D);
    EXPECT_NE(0u, twoD);
    EXPECT_EQ(Upload(9).texture, twoD);
    EXPECT_EQ(twoD, builtintex::GetDefaultTexture(kTexDimAny));
    EXPECT_EQ(Upload(10).texture, builtintex::GetDefaultTexture(kTexDimCUBE));
    ASSERT_EQ(2u, s_Device->volumeUploads.size());
    EXPECT_EQ(s_Device->volumeUploads[0].texture, builtintex::GetDefaultTexture(kTexDim3D));
    for (int dimension : {0, 1, 6, -1, -2})
        EXPECT_EQ(0u, builtintex::GetDefaultTexture(TextureDimension(dimension))) << dimension;
    EXPECT_EQ(Upload(2).texture, builtintex::GetBlackTextureID());
}

TEST_F(GeneratedTextures, VolumeTexturesAreUploadedAsTexture3D)
{
    ASSERT_EQ(2u, s_Device->volumeUploads.size());
    const UploadCall& grey = s_Device->volumeUploads[0];
    EXPECT_EQ(1, grey.width * grey.height * grey.depth);
    EXPECT_EQ(kTexFormatRGBA32, grey.format);
    EXPECT_EQ(Solid(1, {128, 128, 128, 128}), grey.data);

    const UploadCall& upload = s_Device->volumeUploads[1];
    EXPECT_EQ(4, upload.width);
    EXPECT_EQ(4, upload.height);
    EXPECT_EQ(16, upload.depth);
    EXPECT_EQ(kTexFormatAlpha8, upload.format);
    EXPECT_EQ(1, upload.mipCount);
    Texture* ditherTexture = builtintex::GetDitherMaskTexture();
    ASSERT_NE(nullptr, ditherTexture);
    ASSERT_TRUE(ditherTexture->IsDerivedFrom(ClassID(Texture3D)));
    EXPECT_EQ(upload.texture, ditherTexture->GetTextureID());
    EXPECT_EQ(0, ditherTexture->GetFilterMode());
    EXPECT_EQ(0, ditherTexture->GetAnisoLevel());
    const std::vector<uint8_t>& texels = upload.data;
    ASSERT_EQ(256u, texels.size());
    const int litPerSlice[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t mask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int slice = 0; slice < 16; ++slice)
    {
        int lit = 0;
        for (int i = 0; i < 16; ++i)
        {
            const uint8_t v = texels[slice * 16 + i];
            ASSERT_TRUE(v == 0 || v == 255);
            lit += v == 255;
            if (slice < 8)
            {
                EXPECT_EQ(mask[i] < slice ? 255 : 0, v) << slice << " " << i;
            }
        }
        EXPECT_EQ(litPerSlice[slice], lit) << slice;
    }
    EXPECT_EQ(13, ditherTexture->GetHideFlags());
}

TEST_F(GeneratedTextures, MadeOnceAndMarkedAsEngineObjects)
{
    const size_t uploads = s_Device->uploads.size();
    const int textures = Object::DerivedObjectCount(ClassID(Texture));
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(uploads, s_Device->uploads.size());
    EXPECT_EQ(textures, Object::DerivedObjectCount(ClassID(Texture)));

    for (Texture2D* t : {builtintex::GetWhiteTexture(), builtintex::GetBlackTexture(), builtintex::GetHaloTexture(),
                         builtintex::GetAttenuationTexture()})
    {
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(13, t->GetHideFlags());
        EXPECT_EQ(0, t->GetAnisoLevel());
        EXPECT_TRUE(t->IsUploaded());
    }
}

TEST_F(GeneratedTextures, BuiltinNamesAreBoundWithTheirTexelSizes)
{
    const BuiltinShaderParamValues& values = s_Device->GetBuiltinParamValues();
    const Vector4f& white = values.GetVectorParam(VectorIndex("white_TexelSize"));
    EXPECT_EQ(0.25F, white.x);
    EXPECT_EQ(0.25F, white.y);
    EXPECT_EQ(4.0F, white.z);
    EXPECT_EQ(4.0F, white.w);
    const Vector4f& ramp = values.GetVectorParam(VectorIndex("greyscaleRamp_TexelSize"));
    EXPECT_EQ(1.0F / 256.0F, ramp.x);
    EXPECT_EQ(0.5F, ramp.y);
    EXPECT_EQ(256.0F, ramp.z);
    EXPECT_EQ(2.0F, ramp.w);
    EXPECT_EQ(16.0F, values.GetVectorParam(VectorIndex("nerin_RandomRotation16_TexelSize")).z);

    struct Case
    {
        const char* name;
        Texture* texture;
    };
    Texture2D* black = builtintex::GetBlackTexture();
    const Case cases[] = {{"white", builtintex::GetWhiteTexture()},
                          {"black", black},
                          {"lightmap", black},
                          {"nerin_LightmapThird", black},
                          {"_DitherMaskLOD", builtintex::GetDitherMaskTexture()}};
    EXPECT_EQ(14, CountBuiltinTexEnvs());
    auto checkBindings = [&] {
        for (const Case& c : cases)
        {
            const Tintcraft::TexEnv* env = values.GetTexEnvParam(TexEnvIndex(c.name));
            ASSERT_NE(nullptr, env) << c.name;
            ASSERT_NE(nullptr, c.texture) << c.name;
            EXPECT_EQ(c.texture->GetTextureID(), env->GetTextureID()) << c.name;
            EXPECT_EQ(c.texture->GetDimension(), env->GetTexDim()) << c.name;
        }
    };
    checkBindings();

    // Binding again after a device reset binds the same textures to the same environments.
    const Tintcraft::TexEnv* whiteEnv = values.GetTexEnvParam(TexEnvIndex("white"));
    builtintex::ReinitBuiltinTextures();
    EXPECT_EQ(14, CountBuiltinTexEnvs());
    EXPECT_EQ(whiteEnv, values.GetTexEnvParam(TexEnvIndex("white")));
    checkBindings();
}
